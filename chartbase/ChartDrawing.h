// Drawing pieces the intraday and tick chart painters share: one of the configuration's chart
// fonts selected for a scope, and the rounded value and time tags.
#pragma once

#include <functional>

#include "platform/win/String.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Font.h"

// Chart font `index` of the configuration (0 titles and the cursor box, 1 axes and tags),
// selected into the DC for the life of the object.
class ChartFont {
 public:
  ChartFont(CDC* dc, int index);
  ~ChartFont();
  ChartFont(const ChartFont&) = delete;
  ChartFont& operator=(const ChartFont&) = delete;

 private:
  CDC* dc_;
  CFont font_;
  CFont* old_ = nullptr;
};

// A rounded tag (2 x 2 corners) in the palette's tag border (69) and the scheme's tag fill (20)
// with the text in the tag text colour (52), aligned by `align` (DT_LEFT, DT_CENTER).
void DrawChartTag(CDC* dc, const RECT& r, const CString& text, UINT align);

class IndicatorLine;

// Whether (x, y) is within `distance` pixels of `line` as the charts draw it over points
// [from, to): `pointX` gives a point's x, `valueY` a value's y in the line's pane; sticks reach
// to `zeroY`. Style 1 lines of a volume set are drawn as volume bars and are not hit here.
bool HitIndicatorLine(const IndicatorLine& line, int from, int to, int x, int y, int zeroY, bool volumeSet, int distance,
                      const std::function<int(int)>& pointX, const std::function<int(float)>& valueY);
