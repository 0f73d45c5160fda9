#pragma once

#include <QChar>

class QLineEdit;

// Hides what is typed behind the given character (the password boxes of the
// system each have their own).
void maskPassword(QLineEdit *edit, QChar mask);
