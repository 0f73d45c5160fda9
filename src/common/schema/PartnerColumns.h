#pragma once

#include <QLatin1String>

#include <array>

// Customers (KH_XXB) and suppliers (GYS_XXB) share one shape: every column is
// the kind's prefix followed by one of these suffixes. The fields stand in
// the order of the partner list's columns; the derived short code, which the
// list does not show, comes last.
enum class PartnerField {
    Code,        // ID
    Name,        // NM
    Kind,        // LX, a value of DY_KH or DY_GYS
    Contact,     // LXR
    Phone,       // TEL
    Address,     // LXDZ
    Postcode,    // YB
    Fax,         // CZ
    Bank,        // KHYH, a value of DY_KHYH
    Account,     // YHZH
    WebSite,     // GSWZ
    Email,       // EMAIL
    TaxNumber,   // SH
    Remark,      // BZ
    ShortCode,   // JM
};

inline constexpr int PartnerFieldCount = 15;
// The list shows every field but the short code.
inline constexpr int PartnerListColumnCount = 14;

inline QLatin1String partnerSuffix(PartnerField field)
{
    static constexpr std::array<const char *, PartnerFieldCount> suffixes{
        "ID", "NM", "LX", "LXR", "TEL", "LXDZ", "YB", "CZ", "KHYH", "YHZH", "GSWZ", "EMAIL", "SH", "BZ", "JM"};
    return QLatin1String(suffixes[size_t(field)]);
}
