// CTradeWnd: the column beside the K-line chart: price ladder, a line, quote panel, a line and
// the tick list, each placed from the product's row count and panel height. The K-line view
// owns the ladder, the panel and the tick list, hands their pointers over before adding the
// column, and calls Layout after a product change.
#pragma once

#include "chartwnd/VirtualBorderWnd.h"
#include "chartwnd/VirtualWnd.h"

class CPriceWnd;
class CMarketWnd;

class CTradeWnd : public CVirtualWnd {
 public:
  // Adds the five parts as visible children at their places.
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Moves the five parts to their places: ladder 40 n + 40 high, a line, the panel, a line, the
  // tick list down to the bottom.
  void Layout();

  CPriceWnd* m_pPriceWnd = nullptr;  // not owned
  CVirtualBorderWnd m_separator1;
  CMarketWnd* m_pMarketWnd = nullptr;  // not owned
  CVirtualBorderWnd m_separator2;
  CVirtualWnd* m_pTickList = nullptr;  // not owned
  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;

 private:
  // The five rectangles in the column's coordinates, in stacking order.
  void Places(RECT out[5]) const;
};
