#pragma once
// Colours of the model are stored in the platform's 32-bit form: red in the
// low byte, blue in the third (so 0x800000 is navy), and system colours with
// the top bit set and the colour's index in the low byte. This is the one
// place that turns such a value into a QColor.

#include "core/KvorItems.h"

#include <QColor>

// A system colour (top bit set) comes from the application palette; an
// unknown system index gives the window text colour.
QColor ColorToQColor(TColor Color);

// Text colours of rows and cells ($00BBGGRR).
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clBlue = 0xFF0000;

// The system colours the program names.
inline constexpr TColor clHighlight = TColor(0xFF00000D);
inline constexpr TColor clHighlightText = TColor(0xFF00000E);
inline constexpr TColor clBtnFace = TColor(0xFF00000F);
inline constexpr TColor clBtnShadow = TColor(0xFF000010);
inline constexpr TColor clBtnHighlight = TColor(0xFF000014);
inline constexpr TColor clWindow = TColor(0xFF000005);
inline constexpr TColor clGrayText = TColor(0xFF000011);
inline constexpr TColor clInfoBk = TColor(0xFF000018);
