// Canvas: a small memory DC over a 32-bit bitmap with a known fill, for pixel tests
// of the drawing layer and of the program's painters.
#pragma once

#include <QImage>

#include <set>
#include <utility>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"
#include "support/GuiApp.h"

using PixelSet = std::set<std::pair<int, int>>;

class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) {
    EnsureGuiApp();
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, fill);
    dc.SetBkColor(RGB(255, 255, 255));
  }
  ~Canvas() { dc.SelectObject(old); }
  QImage& Image() { return *vgdi::ImageOf(bmp.m_hObject); }
  // The colour at (x, y) from the low 24 bits of the pixel.
  COLORREF At(int x, int y) { return vgdi::ColorOf(Image().pixel(x, y)); }
  PixelSet Where(COLORREF c) {
    PixelSet out;
    for (int y = 0; y < Image().height(); ++y)
      for (int x = 0; x < Image().width(); ++x)
        if (At(x, y) == c) out.insert({x, y});
    return out;
  }
  std::set<COLORREF> Colours() {
    std::set<COLORREF> out;
    for (int y = 0; y < Image().height(); ++y)
      for (int x = 0; x < Image().width(); ++x) out.insert(At(x, y));
    return out;
  }

  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
};

// The width of `text` in the font a recorded DrawText call drew it in, measured on `dc`.
inline int WidthInDrawnFont(CDC& dc, const LOGFONTW& drawnFont, const CString& text) {
  CFont font;
  font.CreateFontIndirect(&drawnFont);
  CFont* old = dc.SelectObject(&font);
  const int width = dc.GetTextExtent(text).cx;
  dc.SelectObject(old);
  return width;
}
