// IndicatorResultSet: the lines of one indicator run, filled by the K-line store's RunFormula and
// drawn by the K-line, intraday and tick charts, which keep one set per shown indicator.
#pragma once

#include <array>
#include <memory>

#include "formula/ARRAY_BE.h"
#include "platform/win/String.h"

// One result line: its series (values, begin, end, name, drawing data) and how it is drawn. The
// values cover [begin, end); the line owns them.
class IndicatorLine : public ARRAY_BE {
 public:
  // Makes sure the values hold at least `count` doubles: the buffer is kept while it is large enough,
  // else replaced by one of exactly `count`. Throws std::bad_alloc when that does not fit.
  void Reserve(int count);
  // Frees the values.
  void Release();
  // Takes `buffer` of `count` doubles as the values; returns the buffer held before (of the
  // capacity the line had), for the caller to keep or free.
  std::unique_ptr<double[]> Adopt(std::unique_ptr<double[]> buffer, int count);
  int Capacity() const { return capacity; }

  int style = 0;    // 0 line, 1 volstick ... 6 colorstick, 107 buycase, 108 sellcase
  int width = 1;    // 1-7, plus 100 for a dotted line
  int colour = -1;  // COLORREF, -1: the chart's own
  int capacity = 0;
  double minimum = 0;
  double maximum = 0;
  int noIncremental = 0;  // 1: a chart repaints this line's pane whole when a bar changes

 private:
  std::unique_ptr<double[]> buffer_;
};

class IndicatorResultSet {
 public:
  static constexpr int kMaxLines = 64;

  // Frees every line's values and sets the line count to 0.
  void Clear();

  CString name;  // the indicator's formula name
  int valid = 0;  // 1 when some line has values
  double minimum = 0;
  double maximum = 0;
  int lineCount = 0;
  std::array<IndicatorLine, kMaxLines> lines;
};
