// What the two tick lists (the one beside the one-click panel and the full-window one) do alike:
// a double click switches the tick-detail view they sit in, a list that leaves its product cancels
// the product's tick request, and both draw with the caption style's header, time and value fonts.
#pragma once

#include "platform/win/qt/Font.h"

class CVirtualScreen;
class ICaptionStylePort;

// Switches the tick-detail view hosting `screen` to its other display state; nothing elsewhere.
void ToggleTickDetailState(const CVirtualScreen* screen);
// Cancels tick request `requestId` of product `productId` (nothing when the product is unknown).
void CancelProductTickRequest(int productId, int requestId);

// The three fonts of a tick list's rows, made from the caption style.
struct TickListFonts {
  explicit TickListFonts(ICaptionStylePort& style);
  CFont header, time, value;
};
