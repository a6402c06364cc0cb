// IPalettePort: where the simple layer windows read the current skin's palette entries. The
// colour manager answers unless something else was bound (tests bind a fake).
#pragma once

#include "platform/win/WinTypes.h"

class IPalettePort {
 public:
  virtual ~IPalettePort() = default;
  // Entry `entry` (0-177) of the current skin's palette.
  virtual COLORREF GetColor(int entry) const = 0;
};

// The bound port: the colour manager until another port is bound.
IPalettePort& PalettePort();
// Binds `port` (not owned; it must outlive its use); null binds the colour manager again.
void BindPalettePort(IPalettePort* port);
