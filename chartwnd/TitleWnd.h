// CTitleWnd: the tool bar across the top of a chart view. So far only what the K-line window
// tells it (its period, drawing style and mode changes); the bar itself comes with its own work.
#pragma once

#include "chartwnd/VirtualWnd.h"

class CTitleWnd : public CVirtualWnd {
 public:
  // The view's display mode, product or period changed: lay the tools out again.
  void RelayoutForMode() {}
  // Drawing style 0-6 as selected by the K-line window; others do nothing.
  void SetKlineType(int type) {
    if (type >= 0 && type <= 6) m_nKlineType = type;
  }
  // The period caption for a K-line period kind and custom count.
  void SetPeriodCaption(int periodKind, int count) {
    m_nPeriodKind = periodKind;
    m_nPeriodCount = count;
  }

  int m_nPeriodKind = 0;
  int m_nPeriodCount = 0;
  int m_nKlineType = -1;
};
