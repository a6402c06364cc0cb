// CMarketWnd: the quote information panel beside the chart: two label/value pairs per 20-pixel
// line, 8 to 14 rows chosen by the product's kind, each value formatted and coloured by its rule.
// The chart trade panel sizes it (GetHeight); the K-line view drives it through that panel.
#pragma once

#include <vector>

#include "chartwnd/VirtualWnd.h"
#include "marketdata/MarketData.h"
#include "platform/win/String.h"

// One label and its value.
struct MarketRow {
  CString label;
  CString value;
  COLORREF colour = 0;
};

class CMarketWnd : public CVirtualWnd {
 public:
  static constexpr int kLineHeight = 20;

  // Cancels the subscription of a product the dictionary holds.
  ~CMarketWnd() override;

  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: background (palette 82), then the rows in two columns.
  void Draw(int layer, CDC* dc) override;
  BOOL WantsFocus() override { return FALSE; }

  // Makes the panel active whatever the argument (its callers only call it when they show it),
  // refreshes a set product and redraws.
  void SetActive(BOOL active);
  // The product and its rows; the caller redraws.
  void SetProduct(int productId);
  // A change of the product (id -1: of any product): the subscription is renewed with
  // newRequest or when the quote's time is a whole hour (0 included); rows survive a failed read.
  void UpdateData(int id, BOOL newRequest);
  void BuildRows();
  // 20 x ((n + 1) / 2) for the n rows of the product's kind; 0 without a product in the dictionary.
  int GetHeight() const;
  BOOL RefreshQuote(BOOL subscribe);
  // The configuration's colour 35 (rise), 37 (fall) or 36 (level) by the product's decimals.
  COLORREF GetChangeColor(float value, float reference) const;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bHasProduct = FALSE;
  int m_nProductId = 0;
  int m_nDecimals = 0;
  MarketItem m_quote;
  int m_nRequestId = 0;
  std::vector<MarketRow> m_rows;

 private:
  void Redraw();
};
