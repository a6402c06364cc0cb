// CKLineWnd: the K-line window inside a chart view. For now the calls the main view's pages make
// (period, indicator recalculation, the shared resources), recorded; the chart itself comes with
// its own work.
#pragma once

#include <string>
#include <vector>

class CKLineWnd {
 public:
  // The K-line window's cursor and images, loaded once by the main view's creation.
  static void LoadResources();
  static int ResourceLoads();

  // Changes the period kind (custom kinds take their length from the configuration).
  virtual void SetPeriod(int kind, int takeCustom);
  // Recomputes the indicators of the visible range.
  virtual void RecalcAllIndicators();
  virtual ~CKLineWnd() = default;

  int m_nPeriod = 4;  // the day period until a page sets another
  std::vector<std::string> m_calls;  // what the pages asked, in order
};
