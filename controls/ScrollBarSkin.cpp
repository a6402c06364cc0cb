/*
 * Keeps one scroll-bar skin for the whole process in a function-local static: creating replaces
 * its DC and colours, releasing drops only the DC.
 */
#include "controls/ScrollBarSkin.h"

namespace {

ScrollBarSkin& Skin() {
  static ScrollBarSkin skin;
  return skin;
}

}  // namespace

int CreateScrollBarSkinDC(int, HBITMAP bitmap, BOOL dark) {
  ScrollBarSkin& s = Skin();
  // DeleteDC does not delete the bitmap selected into the DC, so the bitmap's owner still has to
  // free it.
  if (s.dc) DeleteDC(s.dc);
  s.dc = CreateCompatibleDC(nullptr);
  if (s.dc && bitmap) SelectObject(s.dc, bitmap);
  s.loaded = 1;
  static const COLORREF darkColours[4] = {0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0x737373};
  static const COLORREF lightColours[4] = {0xEAE6F9, 0xD6D2F4, 0xC6C1F0, 0x827ED0};
  for (int i = 0; i < 4; ++i) s.colours[i] = dark ? darkColours[i] : lightColours[i];
  return 1;
}

int ReleaseScrollBarSkinDC(int) {
  ScrollBarSkin& s = Skin();
  if (!s.dc) return 0;
  DeleteDC(s.dc);
  // Cleared so that a second release neither deletes a freed DC nor claims one.
  s.dc = nullptr;
  return 1;
}

const ScrollBarSkin& GetScrollBarSkin() { return Skin(); }
