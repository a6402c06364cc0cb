// ISkinPalette: the current skin's palette as core reads it (price colours, the backgrounds of
// the default colour schemes). The colour manager in controls/ registers itself as the source.
#pragma once

#include "platform/win/WinTypes.h"

class ISkinPalette {
 public:
  // The palette entry of the unchanged price.
  static constexpr int kUnchangedPrice = 174;

  virtual ~ISkinPalette() = default;
  // Entry `entry` (0-177) of the current skin's palette.
  virtual COLORREF GetColor(int entry) const = 0;
  // The price colour of a rise, and of a fall, when red means a rise (redIsUp) or not.
  virtual COLORREF GetRiseColor(BOOL redIsUp) const = 0;
  virtual COLORREF GetFallColor(BOOL redIsUp) const = 0;
};

// Where the palette comes from: a function that hands out the palette in force.
using SkinPaletteSource = ISkinPalette* (*)();
// Registers the source (null: none). The colour manager registers itself; tests may register a fake.
void SetSkinPaletteSource(SkinPaletteSource source);
// The palette in force; null when no source is registered. Never creates anything in core.
ISkinPalette* SkinPalette();
