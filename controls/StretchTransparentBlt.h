// StretchTransparentBlt: the nine-part stretch of skin bitmaps (borders keep their
// size, the middle stretches), drawn with a colour key, per-pixel alpha or a copy.
// Called by the grid cells and the skinned controls.
#pragma once

#include "platform/win/qt/DC.h"

// Draws `src` of the bitmap into `dst` on the target. Borders are clamped to half of
// the source and destination sizes, so nothing is drawn outside `dst`. Does nothing
// when the target or bitmap is missing.
void StretchTransparentBlt(CDC* dc, CBitmap* bitmap, const CRect& dst, const CRect& src, BOOL alpha,
                           int borderWidth, int borderHeight, BOOL transparent, COLORREF transparentColor);
