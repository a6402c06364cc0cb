// FakeDrawLineChart: a chart for the drawn-line tests: a plain light-weight window that answers
// what the managers and engines ask with the values a test sets.
#pragma once

#include "chartwnd/VirtualWnd.h"
#include "drawlines/DrawLineChart.h"

class FakeDrawLineChart : public CVirtualWnd, public IDrawLineChart {
 public:
  CVirtualWnd* Window() const override { return const_cast<FakeDrawLineChart*>(this); }
  CVirtualScreen* Screen() const override { return screen; }
  int ProductId() const override { return productId; }
  int PeriodCode() const override { return periodCode; }

  CVirtualScreen* screen = nullptr;
  int productId = 7;
  int periodCode = 0;
};
