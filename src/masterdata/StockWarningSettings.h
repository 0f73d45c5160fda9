#pragma once

#include <QString>

// The stock warning of config.ini, section XTSZ: whether the warning pops up
// after login, and the quantity at or below which goods count as short. The
// main window reads the threshold once at start, so a saved value takes
// effect at the next start.
struct StockWarningSettings
{
    bool popUpAfterLogin = false;   // YJTS
    QString floor;                  // YJSL as typed; empty is read as 0 at start

    // As stored, without the start-up default for an empty threshold.
    static StockWarningSettings read();
    // Digits only; empty is allowed.
    static bool isValidFloor(const QString &text);
    // Throws UserError for a threshold that is not digits or a file that cannot be written.
    void write() const;
    // YJTS alone, as the warning pop-up's "以后不再提示" sets it. Throws
    // UserError when the file cannot be written.
    static void writePopUpAfterLogin(bool popUp);
};
