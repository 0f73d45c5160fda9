#pragma once

#include <QString>

// An input method in full-width mode, and a scanner behind it, type digits,
// letters and signs as their full-width forms (U+FF01-U+FF5E) and the space
// as U+3000. Numbers, codes and barcodes are compared and parsed as ASCII, so
// those fields read every such form as its ASCII twin; names and remarks keep
// what was typed.
QString toAsciiForms(const QString &text);
