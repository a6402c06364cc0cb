// CTradeDraw: the process-wide painter that hands out a fixed set of fonts by index. The
// server speed-test dialog draws its texts with them; the tool bar creates it at start.
#pragma once

#include <array>

#include "platform/win/qt/Font.h"

class CTradeDraw {
 public:
  static constexpr int kFontCount = 7;

  // Creates the seven fonts.
  CTradeDraw();
  virtual ~CTradeDraw();
  CTradeDraw(const CTradeDraw&) = delete;
  CTradeDraw& operator=(const CTradeDraw&) = delete;

  // The font of `index` (0-6); null for any other index. The first argument is not read.
  CFont* GetFont(int unused, int index);

 private:
  std::array<CFont, kFontCount> m_fonts;
};

// Creates the process-wide painter once (it lives until the process ends); a failed creation
// is tried again by the next call. UI thread.
void EnsureTradeDraw();
// The painter, null until EnsureTradeDraw made it.
CTradeDraw* GetTradeDraw();
