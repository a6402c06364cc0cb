/*
 * Stacks the price ladder, a separator, the quote panel, another separator and the tick list in
 * one column, with one helper computing the rectangles for both first placement and later moves.
 * Null parts are skipped.
 */
#include "chartwnd/TradeWnd.h"

#include <algorithm>

#include "chartwnd/MarketWnd.h"
#include "chartwnd/PriceWnd.h"
#include "chartwnd/VirtualScreen.h"

void CTradeWnd::Places(RECT out[5]) const {
  const int n = m_pPriceWnd ? m_pPriceWnd->GetRowCount() : 0;
  const int m = m_pMarketWnd ? m_pMarketWnd->GetHeight() : 0;
  const int w = m_nWidth;
  const int ladder = 40 * n + 40;
  const int y = ladder + 1 + m;
  out[0] = RECT{0, 0, w, ladder};
  out[1] = RECT{0, ladder, w, ladder + 1};
  out[2] = RECT{0, ladder + 1, w, y};
  out[3] = RECT{0, y, w, y + 1};
  // Ten rows and a panel 249 high end the ladder at 440 and the panel at 690, so the list starts
  // at 691. A shorter column gives it zero height.
  out[4] = RECT{0, y + 1, w, std::max(m_nHeight, y + 1)};
}

void CTradeWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  RECT places[5];
  Places(places);
  CVirtualWnd* parts[5] = {m_pPriceWnd, &m_separator1, m_pMarketWnd, &m_separator2, m_pTickList};
  for (int i = 0; i < 5; ++i)
    if (parts[i]) screen->AddChild(parts[i], this, TRUE, places[i]);
}

void CTradeWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  Layout();
}

void CTradeWnd::Layout() {
  if (!m_pScreen) return;
  RECT places[5];
  Places(places);
  CVirtualWnd* parts[5] = {m_pPriceWnd, &m_separator1, m_pMarketWnd, &m_separator2, m_pTickList};
  for (int i = 0; i < 5; ++i)
    if (parts[i]) m_pScreen->MoveChild(parts[i], places[i]);
}
