// LineCoords: the bridge between a drawn line's anchors (a time, an offset in data steps and a
// price per anchor) and its pixel points on the K-line, intraday and tick charts: where a click
// is snapped, where the data ends, how anchors are taken from points, how points are rebuilt
// from anchors after every change of the chart's mapping, how an offset is folded into a time,
// how a typed time is moved onto a data point and how moved points stay over the data. A line
// outside the visible data is neither drawn nor hit, but kept as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlines/DrawLineChart.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineItem.h"
#include "drawlines/DrawLineShape.h"

class CFenShiDrawLine;

class LineCoords {
 public:
  LineCoords(LineFamily family, const IDrawLineChart& chart, int pane) : m_family(family), m_chart(chart), m_pane(pane) {}

  // Whether the chart shows any data point.
  bool HasData() const { return m_chart.DataCount() > 0; }
  // The x a click at x is snapped to: the centre of the K-line bar under it, the minute point or
  // tick at or left of it (the next one within 0.01 of a step).
  int SnapX(int x) const;
  // The x beyond the data: nothing new starts right of it.
  int EndX() const;
  void ClampToEnd(POINT* p) const { p->x = EndX(); }
  // Moves the shape sideways so that its first point lies on EndX.
  void ShiftToEnd(DrawLineShape& shape) const;
  // Keeps moved points over the visible data; a whole-line move keeps the line's width.
  void ClampMovedPoints(bool oneAnchor, POINT* p1, POINT* p2, bool oneEnd) const;
  // Both anchors from the line's points.
  void CaptureAnchors(DrawLineItem& line) const;
  // Folds the whole steps of the offset into the time; false (both kept) when the time is not a
  // data point of the chart or the walk runs off its start.
  bool NormaliseAnchor(std::int32_t& time, double& offset) const;
  // Moves a time that is not a data point onto one: forward in the period's steps, held at the
  // first and last visible point.
  void SnapTimeToBar(std::int64_t& t) const;
  // Whether a time is one of the chart's data points (K-line: a stored bar).
  bool IsDataTime(std::int64_t t) const;

  // Rebuilds the engine's shapes from the lines' anchors and writes each shown line's points;
  // `shown` gets one flag per line. False without data: the shapes stay as they were.
  bool UpdateLinePoints(std::vector<DrawLineItem>& lines, CFenShiDrawLine& engine, std::vector<char>* shown) const;
  // K-line: cycle lines shown on the pane are put back on a bar centre with a span of whole bars
  // and anchored there again.
  void CycleSnap(std::vector<DrawLineItem>& lines, const std::vector<char>& shown) const;

  // The colour the engine draws a line with: arrows (and the intraday and tick texts) are XOR-ed
  // over the chart, so they get their colour XOR the chart background; the K-line engine XORs its
  // texts itself.
  static COLORREF DrawColourOf(LineFamily family, const DrawLineItem& line);
  // The background the family's chart paints under its lines: the K-line chart its own palette
  // entry (48), the intraday and tick charts the palette's first entry.
  static COLORREF ChartBackground(LineFamily family);

 private:
  double Step() const { return m_chart.BarStep(); }
  std::int32_t FirstTime() const { return m_chart.TimeOf(m_chart.FirstIndex()); }
  std::int32_t LastTime() const { return m_chart.TimeOf(m_chart.FirstIndex() + m_chart.DataCount() - 1); }
  // The index of a visible data point with this time, -1 when there is none.
  int FindVisible(std::int32_t time) const;
  // The index of the data point of a time (K-line: counted in the store), -1 when not available.
  int IndexOfTime(std::int32_t time) const;
  std::int64_t TimeStep() const;
  void Anchor(int x, int y, std::int32_t* time, double* offset, float* price) const;
  // The price an anchor on row y keeps: the value at the row's height, as the nearest float that
  // the chart draws on that row again (the value itself when none within a few float steps is).
  float PriceOfRow(int y) const;
  bool PointOf(std::int32_t time, double offset, float price, POINT* p) const;

  LineFamily m_family;
  const IDrawLineChart& m_chart;
  int m_pane;
};
