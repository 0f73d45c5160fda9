/*
 * Reads and writes the stock-warning keys of section XTSZ through AppConfig. write() checks the
 * threshold before touching the file, then writes the pop-up flag and the threshold as two
 * separate writes, so a failure on the second leaves the flag already saved.
 */
#include "masterdata/StockWarningSettings.h"

#include "UserError.h"
#include "config/AppConfig.h"

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("XTSZ");
const QString kFloorKey = QStringLiteral("YJSL");
}

StockWarningSettings StockWarningSettings::read()
{
    return {AppConfig::warningPopupEnabled(), AppConfig::file().readString(kSection, kFloorKey)};
}

bool StockWarningSettings::isValidFloor(const QString &text)
{
    // all_of over an empty text is true; only ASCII digits pass, so "12a" fails.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void StockWarningSettings::writePopUpAfterLogin(bool popUp)
{
    if (!AppConfig::write(kSection, QStringLiteral("YJTS"), QString(), popUp, AppConfig::WriteBool))
        throw UserError(QStringLiteral("无法写入") + AppConfig::fileName());
}

void StockWarningSettings::write() const
{
    if (!isValidFloor(floor))
        throw UserError(QStringLiteral("商品预警底限只能输入数字"), QStringLiteral("提示"));
    writePopUpAfterLogin(popUpAfterLogin);
    if (!AppConfig::write(kSection, kFloorKey, floor, false, AppConfig::WriteString))
        throw UserError(QStringLiteral("无法写入") + AppConfig::fileName());
}
