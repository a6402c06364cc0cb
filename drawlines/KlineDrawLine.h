// CKlineDrawLine: the line-tool engine of one pane of a K-line chart. It draws and hit-tests as the
// intraday engine does, on the K-line chart's pixels (its bars as the data, the bar pitch as the
// step, the bars' closes, highs and lows as the regression points, the pane's own axis for level
// prices), with three differences: fans, cycle lines and the regression tools may be dragged in
// either direction; texts show in the colour they are given (the engine XORs the chart background
// in itself); and the main pane's engine draws the snail calendar while it is switched on.
#pragma once

#include <array>
#include <cstdint>

#include "drawlines/FenShiDrawLine.h"

// The snail calendar: four columns of nine dates at fixed day counts from a base date.
namespace snailcalendar {

inline constexpr int kWidth = 212, kHeight = 144;
inline constexpr int kColumns = 4, kRows = 9;
// The column headings and each row's step in days from the previous row of its column.
const std::array<const char16_t*, kColumns>& Headings();
const std::array<std::array<int, kRows>, kColumns>& DaySteps();

// The texts of the table for a base time (seconds; 0 is the current time): the base's local date
// and each cell's, as "yy-mm-dd". A cell lies whole calendar days after the base's local date, so
// a change of the clocks between them moves no date.
struct Texts {
  CString title;
  std::array<std::array<CString, kRows>, kColumns> cells;
};
Texts Make(std::int64_t base);

}  // namespace snailcalendar

class CKlineDrawLine : public CFenShiDrawLine {
 public:
  CKlineDrawLine(IDrawLineChart* chart, int pane);

  // The snail calendar first (main pane, while it is switched on), then the shapes.
  void DrawAll(CDC* dc) override;
  void DrawTool(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour, const DrawLineShape* text) override;
  // The text in `colour` XOR the chart background, so it shows on the chart in `colour`.
  void DrawXorText(CDC* dc, POINT at, const CString& text, const LOGFONTW* font, COLORREF colour) override;
  void DrawHandles(CDC* dc, const DrawLineShape& shape) override;
  BOOL HitTestShape(const DrawLineShape& shape, int x, int y) const override;

  // The table (212 x 144) at the plot's top-left corner in `colour`, counted from `base` (0: now);
  // nothing unless the box meets the part of layer 1 being repainted.
  void DrawSnailCalendar(CDC* dc, std::int64_t base, COLORREF colour);
  // The configured colour of the snail calendar.
  static COLORREF SnailCalendarColour();

 protected:
  COLORREF LabelTextColour(COLORREF colour) const override { return colour; }

 private:
  // The shape with its points in the order the intraday rules expect (fans, cycles and regression
  // tools from their left point).
  static DrawLineShape LeftFirst(const DrawLineShape& shape);
};
