#pragma once

class QApplication;

// The look shared by the three programs: Fusion style, the skin style sheet
// from the program folder, Chinese standard buttons, and the CJK font (without
// an explicit family Qt picks the Japanese glyph variants).
void applyAppStyle(QApplication &app);
