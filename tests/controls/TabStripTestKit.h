// Text metrics whose advance follows the font's height (half of it), so a 14-px font measures
// wider than a 12-px one: the tab widths show which font measured them.
#pragma once

#include <cstdlib>

#include "platform/win/qt/TextMetrics.h"

class HeightTextMetrics : public ITextMetrics {
 public:
  static int Height(const LOGFONTW& f) { return f.lfHeight ? std::abs(int(f.lfHeight)) : 16; }
  static int Advance(const LOGFONTW& f) { return Height(f) / 2; }
  SIZE Extent(const LOGFONTW& font, std::u16string_view text) override {
    return SIZE{LONG(Advance(font) * int(text.size())), LONG(Height(font))};
  }
  TEXTMETRICW Metrics(const LOGFONTW& font) override {
    TEXTMETRICW tm{};
    tm.tmHeight = Height(font);
    tm.tmAscent = Height(font) * 4 / 5;
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmAveCharWidth = tm.tmMaxCharWidth = Advance(font);
    return tm;
  }
  int Fit(const LOGFONTW& font, std::u16string_view text, int maxWidth) override {
    return FitByExtents(*this, font, text, maxWidth);
  }
};
