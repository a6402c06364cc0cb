// What makes a text readable on its background: the contrast ratio of two colours by their
// relative luminance, and the text colour to paint with when the one a palette or a style gives
// is too close to the fill below it (a colour chosen for the dark theme on the light one).
#pragma once

#include "platform/win/WinTypes.h"

// The contrast ratio of two colours, 1 (the same) to 21 (black on white).
double TextContrastRatio(COLORREF a, COLORREF b);
// The least contrast a text keeps with its background (the measure's minimum for legible
// interface text).
constexpr double kReadableContrast = 3.0;
// `text` when it reaches `minimum` against `back`; otherwise `text` darkened (on a light
// background) or lightened (on a dark one) just enough, its hue kept, black or white at worst.
COLORREF ReadableTextColour(COLORREF text, COLORREF back, double minimum = kReadableContrast);

class CDC;
// ReadableTextColour against the pixel the device context shows at `at` now, before the text
// goes on (the fill or picture under a label); `text` itself when the point shows nothing.
COLORREF ReadableTextColourAt(CDC* dc, COLORREF text, POINT at, double minimum = kReadableContrast);
