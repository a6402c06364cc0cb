/*
 * Measures contrast from linearised colour channels and, when a text falls short, moves it in
 * twentieths towards black or white until it reaches the minimum. ReadableTextColourAt reads the
 * background from a pixel and leaves the rest to ReadableTextColour.
 */
#include "controls/TextContrast.h"

#include <algorithm>
#include <cmath>

#include "platform/win/qt/DC.h"

namespace {

double TextContrastChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double TextContrastLuminance(COLORREF c) {
  return 0.2126 * TextContrastChannel(GetRValue(c)) + 0.7152 * TextContrastChannel(GetGValue(c)) +
         0.0722 * TextContrastChannel(GetBValue(c));
}

// `c` moved a fraction `t` of the way to `target`.
COLORREF TextContrastMix(COLORREF c, COLORREF target, double t) {
  auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
  return RGB(mix(GetRValue(c), GetRValue(target)), mix(GetGValue(c), GetGValue(target)),
             mix(GetBValue(c), GetBValue(target)));
}

}  // namespace

double TextContrastRatio(COLORREF a, COLORREF b) {
  const double la = TextContrastLuminance(a), lb = TextContrastLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF ReadableTextColour(COLORREF text, COLORREF back, double minimum) {
  text &= 0xFFFFFF;
  back &= 0xFFFFFF;
  if (TextContrastRatio(text, back) >= minimum) return text;
  // Towards the end of the scale that stands out more from the background.
  const COLORREF target = TextContrastRatio(0x000000, back) >= TextContrastRatio(0xFFFFFF, back) ? 0x000000 : 0xFFFFFF;
  // White on white with a minimum of 3 heads for black: step 8 gives grey 153 at about 2.8, step 9
  // gives grey 140 at about 3.4 and is returned.
  for (int step = 1; step <= 20; ++step) {
    const COLORREF shade = TextContrastMix(text, target, step / 20.0);
    if (TextContrastRatio(shade, back) >= minimum) return shade;
  }
  // Reached when even pure black or white misses the minimum; it is then the best there is.
  return target;
}

COLORREF ReadableTextColourAt(CDC* dc, COLORREF text, POINT at, double minimum) {
  if (!dc) return text;
  const COLORREF under = dc->GetPixel(at.x, at.y);
  return under == CLR_INVALID ? text : ReadableTextColour(text, under, minimum);
}
