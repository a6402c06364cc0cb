// CPriceWnd: the price ladder beside the K-line chart: the product's name, the sell prices above
// the buy prices (one row per side for the kinds 4 and 8, five otherwise, of which only level 1
// has a source), coloured against the previous close; a click on a price opens the order entry.
// The chart trade panel places it; the K-line view drives it through that panel.
#pragma once

#include "chartwnd/PriceButton.h"
#include "chartwnd/VirtualWnd.h"
#include "marketdata/MarketData.h"

class CPriceWnd : public CVirtualWnd, public CPriceButtonEventHandler {
 public:
  static constexpr int kLevels = 5;
  static constexpr int kTitleHeight = 40, kRowHeight = 20;
  static constexpr int kButtonWidth = 54, kButtonHeight = 20;

  CPriceWnd();
  // Cancels the quote request of a product the dictionary holds.
  ~CPriceWnd() override;

  // Stores host and size, clears the state and adds the ten buttons as hidden children.
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: background (palette 82), separators, title and row labels and volumes.
  void Draw(int layer, CDC* dc) override;
  BOOL WantsFocus() override { return FALSE; }
  // Price ids 0-4 open the buy order entry, 5-9 the sell one.
  void OnClick(int id) override;

  // Makes the ladder active whatever the argument (its callers only call it when they show it)
  // and refreshes a set product.
  void SetActive(BOOL active);
  void SetProduct(int productId);
  // A change of the product (id -1: of any product): refresh and redraw.
  void UpdateData(int id, BOOL newRequest);
  void UpdateButtons();
  void InvalidateAll();
  // The buttons' skin bitmaps: 580 in the white skin, 442 otherwise.
  void ApplySkin();
  // 1 for the kinds 4 and 8, 5 otherwise (also without a product).
  int GetRowCount() const;
  void LayoutButtons();
  void ShowRows();
  BOOL RefreshQuote(BOOL newRequest);
  // 35 rise, 37 fall, 36 level: the configuration's colour entries by the product's decimals.
  int GetChangeColorIndex(float price, float reference) const;

  struct Level {
    float price = 0;
    float volume = 0;
  };

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bHasProduct = FALSE;
  int m_nProductId = 0;
  int m_nDecimals = 0;
  MarketItem m_quote;
  Level m_buy[kLevels];
  Level m_sell[kLevels];
  int m_nRequestId = 0;
  CPriceButton m_lower[kLevels];  // ids 0-4: buy prices, level 1 on top
  CPriceButton m_upper[kLevels];  // ids 5-9: sell prices, level 1 at the bottom

 private:
  void Redraw();
};
