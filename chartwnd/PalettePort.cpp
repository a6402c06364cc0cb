/*
 * Chooses the port anew on each PalettePort() call, so a reference kept from before a bind still
 * leads to the former port.
 */
#include "chartwnd/PalettePort.h"

#include "controls/ColorManager.h"

namespace {

class ColorManagerPalette : public IPalettePort {
 public:
  COLORREF GetColor(int entry) const override { return CColorManager::GetInstance()->GetColor(entry); }
};

IPalettePort* g_palette = nullptr;

}  // namespace

IPalettePort& PalettePort() {
  static ColorManagerPalette real;
  return g_palette ? *g_palette : real;
}

void BindPalettePort(IPalettePort* port) { g_palette = port; }
