/*
 * Builds the short code of a name from its ASCII letters and digits and the pinyin initials of
 * other characters. pinyinInitial looks a code point up in kBlocks, which splits the covered code
 * points into runs that each carry one letter per code point.
 */
#include "pinyin/ShortCode.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <iterator>

namespace {

struct InitialsBlock
{
    char32_t first;
    int length;
    const char *letters;   // one letter per code point, blank = no reading
};

// upper_bound in pinyinInitial needs these blocks sorted by first code point and not overlapping.
constexpr InitialsBlock kBlocks[] = {
#include "pinyin/PinyinInitials.inc"
};

}

char pinyinInitial(char32_t codePoint)
{
    // The block just before the first one starting after codePoint is the only block that can hold
    // it.
    auto after = std::upper_bound(std::begin(kBlocks), std::end(kBlocks), codePoint,
                                  [](char32_t cp, const InitialsBlock &b) { return cp < b.first; });
    if (after == std::begin(kBlocks))
        return 0;
    const InitialsBlock &block = *std::prev(after);
    const char32_t offset = codePoint - block.first;
    // A code point past the end of that block falls in a gap between blocks and has no reading.
    if (offset >= char32_t(block.length))
        return 0;
    const char letter = block.letters[offset];
    return letter == ' ' ? 0 : letter;
}

QString shortCode(const QString &name)
{
    QString code;
    // Decoding to UCS-4 turns surrogate pairs into one code point, so characters outside the BMP
    // are looked up whole.
    for (const char32_t cp : QStringView(name).toUcs4()) {
        if ((cp >= U'0' && cp <= U'9') || (cp >= U'A' && cp <= U'Z')) {
            code += QChar(char16_t(cp));
        } else if (cp >= U'a' && cp <= U'z') {
            code += QChar(char16_t(cp - U'a' + U'A'));
        } else if (const char letter = pinyinInitial(cp)) {
            code += QLatin1Char(letter);
        }
    }
    return code;
}
