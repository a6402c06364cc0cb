// The price and sign colours of the quote tiles, trade panels and order dialogs: rise, fall or
// unchanged from the current colour scheme or the colour manager. UI thread.
#pragma once

#include "platform/win/WinTypes.h"

// Entry 35 (rise), 37 (fall) or 36 (unchanged) of the current colour scheme, by the sign of
// the change beyond 0.000001.
COLORREF GetSignColor(float change);
// The rise or fall colour of `value` against `reference` beyond 10^-(digits + 1), else 0;
// 0x7F7F7F whenever the reference is below that tolerance (no reference price). Red means a
// rise when the user's usage settings say so.
COLORREF GetPriceColor(int digits, float value, float reference);
// As GetPriceColor, with the unchanged-price colour instead of 0.
COLORREF GetPriceColorWithFlat(int digits, float value, float reference);
// The rule of both, with the red-for-rise setting given.
COLORREF PriceColorOf(int digits, float value, float reference, bool redIsUp, bool withFlat);
