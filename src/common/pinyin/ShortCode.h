#pragma once

#include <QString>

// The short code (简码) of a name: the pinyin initial of every Chinese
// character, ASCII letters (upper-cased) and digits as they are, everything
// else dropped. "苹果" -> "PG", "A4纸" -> "A4Z".
QString shortCode(const QString &name);

// The initial letter of one character's Mandarin reading, or 0 when it has none.
char pinyinInitial(char32_t codePoint);
