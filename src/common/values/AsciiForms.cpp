/*
 * Maps each full-width ASCII sign to its ASCII form by subtracting one fixed offset, and the
 * ideographic space to a plain space; other characters pass through unchanged.
 */
#include "values/AsciiForms.h"

namespace {
constexpr char16_t kFullWidthFirst = 0xFF01;   // ！
constexpr char16_t kFullWidthLast = 0xFF5E;    // ～
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kFullWidthOffset = kFullWidthFirst - u'!';
}

QString toAsciiForms(const QString &text)
{
    QString ascii = text;
    for (QChar &c : ascii) {
        const char16_t u = c.unicode();
        // For example U+FF21 minus 0xFEE0 gives U+0041, 'A'.
        if (u >= kFullWidthFirst && u <= kFullWidthLast)
            c = QChar(char16_t(u - kFullWidthOffset));
        else if (u == kIdeographicSpace)
            c = QLatin1Char(' ');
    }
    return ascii;
}
