// CTradeCell: one product of the tile board as a card: title with the tradable mark and name,
// last price and quote time, a sell button at the bid and a buy button at the ask with the
// prices in big digits, day low and high, the spread in points and, in quick-trade mode, a
// volume box. A click opens the order entry or sends a one-click order. The tile board creates
// the tiles, feeds them quotes (0xCF20) and paints them in its host window.
#pragma once

#include "controls/TradeCombobox.h"
#include "marketdata/MarketData.h"
#include "platform/win/qt/Rgn.h"
#include "quoteboard/SkinBtnEventHandler.h"
#include "quoteboard/VirtualSkinButton.h"
#include "quoteboard/VirtualWndBase.h"
#include "trading/TradeData.h"

// One quote as the tile keeps it. Assignment copies every field but the code and the previous
// close (so the previous quote's code stays 0).
struct QuoteSnapshot {
  int code = 0;
  CString codeText;
  CString codeText2;
  CString name = u"---";
  __int64 time = 0;
  double bid = 0;
  double ask = 0;
  double last = 0;
  double high = 0;
  double low = 0;
  double prevClose = 0;
  double spread = 0;  // in points
  int directions = 0; // low byte the ask side, next byte the bid side, signed

  QuoteSnapshot() = default;
  QuoteSnapshot(const QuoteSnapshot&) = default;
  QuoteSnapshot& operator=(const QuoteSnapshot& other);
  // Code 0, empty code texts, name "---", every number 0.
  void Reset();
};

class CTradeCell : public CVirtualWndBase, public ISkinBtnEventHandler, public ITradeComboboxMessageHandler {
 public:
  // The message the board sends with a MarketItem* in wParam.
  static constexpr UINT kQuoteMessage = 0xCF20;
  static constexpr int kSellButtonId = 2;
  static constexpr int kBuyButtonId = 1;
  static constexpr int kComboId = 55667;
  static constexpr int kWidth = 198;
  static constexpr int kHeight = 130;

  // The item rectangles (23 slots; the ones named carry something).
  enum Item {
    kTitle,
    kVolumeLabel,
    kVolumeCombo,
    kLastStrip,
    kTimeStrip,
    kSellArea,
    kBuyArea,
    kSellCaption,
    kBuyCaption,
    kSellPrice,
    kBuyPrice,
    kLow,
    kHigh,
    kSpreadBox,
    kItemCount = 23
  };

  // The two sides of the tile; the direction of an order on that side.
  enum Side { kSell = 0, kBuy = 1 };

  CTradeCell();
  // Destroys the volume box with the tile.
  ~CTradeCell() override;

  // The operations the board drives are virtual so that tests of the board can record them.

  // Builds the tile in the host: buttons, regions, volume box, layout. Always TRUE.
  BOOL Create(CWnd* host, int unused, int cx, int cy);

  // Back to dashes (code 0, digits 3, nothing tradable, the volume box moved away); nothing
  // when the tile already is in that state.
  virtual void Reset();
  // Repaints the title bar.
  virtual void Refresh();
  // Takes the quote of one product (see the board's distribution).
  void SetQuote(const MarketItem* item);
  // Enables both buttons with `enable` when the tile's product is tradable, else disables them.
  virtual void SetButtonsEnabled(BOOL enable);
  // Re-reads whether the store's product is enabled and tradable; the volume box follows.
  virtual void UpdateTradableState();
  // Re-reads the quick-trade mode and lays the tile out for it.
  virtual void ApplyTradeSettings();
  // Fills the volume box with the product's volume choices and shows its default volume.
  void FillVolumeList(const CString& codeText);
  // Puts the product's quick-trade lot into the volume box ("---" when not tradable).
  void ShowDefaultVolume();
  // Chooses both buttons' skins from the sides' last directions and repaints.
  virtual void ApplyButtonSkins();
  // The board's 2-second timer: re-skins the sides whose direction changed since.
  virtual void RefreshPendingSkins();
  // Whether the tile's product may be traded now (IsSymbolTradableByName).
  BOOL IsTradableSymbol() const;
  // Opens the order entry, or sends a one-click order, by the quick-trade mode.
  void StartOrder(BOOL singleClick, BOOL buy);
  // Where the product's name is drawn, in the tile: the title row left of the lots label while
  // the label shows (a longer name ends in "..." there).
  RECT GetNameRect() const;
  // Where the lots label is drawn, empty while the tile shows none.
  RECT GetLotsLabelRect() const;

  // --- CVirtualWndBase
  void OnSize(int cx, int cy) override;
  void OnPaint(CDC* dc) override;
  BOOL OnSelect() override;
  BOOL OnUnselect() override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnTimer(int id) override {}
  void OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLanguageChanged() override;
  BOOL CanDrag(int x, int y) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  // --- ISkinBtnEventHandler
  void OnClick(int id) override { OnButtonClick(id); }
  void OnDblClick(int id) override { OnButtonDblClick(id); }
  void OnButtonClick(int id);
  void OnButtonDblClick(int id);

  // --- ITradeComboboxMessageHandler
  void OnTradeComboTextChanged(UINT controlId) override;
  void OnTradeComboKillFocus(UINT controlId) override {}

  // --- pure helpers
  // The item rectangles of a tile of that size.
  static void ComputeItemRects(int width, int height, RECT rects[kItemCount]);
  // The day's range row: where the low label, the low, the high label and the high begin
  // (x[0..3]) between `left` and `right`, for texts `widths` wide in that order. The labels come
  // first beside their prices and never under one; when all four do not fit side by side the
  // labels are left out (x[0] and x[2] -1), the prices keep the row's two ends, and the answer
  // is false.
  static bool LayOutRangeRow(int left, int right, int lowPriceFrom, int highLabelFrom, const int widths[4], int x[4]);
  // Splits a price text into the small head, the big digits and the small tail.
  static void SplitPrice(const CString& text, int pointFactor, CString* head, CString* big, CString* tail);
  // The price as the tile prints it: value + 10^-(digits+2) with `digits` decimals.
  static CString FormatPrice(double value, int digits);
  // Digits and point factor of a product the trading store does not know, by its code text.
  static void FallbackDigits(const CString& codeText, const CString& gold, const CString& silver, int* digits,
                             int* pointFactor);
  // (ask - bid) at `digits` in points of pointFactor x 10^-digits (1.0 when not positive).
  static double ComputeSpread(double ask, double bid, int digits, int pointFactor);
  // The button skin kind for a side's direction, by theme and colour set.
  static int ChooseSkinKind(Side side, int direction, bool lightTheme, int colourSet);

  // Colour kinds of CPublicDraw by direction (the colour set swaps rise and fall).
  int GetPriceColor(Side side) const;
  int GetSideLabelColor(Side side) const;
  int GetRangeColor(double price) const;
  int GetLastPriceColor() const;

  // Which of the depth window's colour sets applies (1 once built); tests override it.
  virtual int GetColourSet() const;
  // The text of the time strip.
  CString FormatQuoteTime() const;

  // --- state (the board and tests read it)
  int m_nLastDirection = 0;
  double m_dLastPriceSeen = 0;
  QuoteSnapshot m_prevQuote;
  QuoteSnapshot m_quote;
  RECT m_rcItems[kItemCount]{};
  CVirtualSkinButton m_btnSell;
  CVirtualSkinButton m_btnBuy;
  CTradeCombobox* m_pCombo = nullptr;  // a child of the host, destroyed with the tile
  int m_bForceReload = 1;
  int m_nAskDirection = 0;
  int m_nBidDirection = 0;
  int m_bAskSkinPending = 0;
  int m_bBidSkinPending = 0;
  int m_nDigits = 3;
  int m_nPointFactor = 10;
  double m_dVolume = 0;
  TradeSettings m_settings;
  int m_bSelected = 0;
  int m_bTradable = 0;
  // The skin kinds the buttons carry now (0 before the first choice).
  int m_nSellSkinKind = 0;
  int m_nBuySkinKind = 0;

 private:
  int QuickTradeMode() const { return m_settings.TradeMode; }
  void LayoutRects();
  void SetSideSkin(Side side);
  void InvalidateItem(Item item, BOOL erase);
  // The point in host client coordinates of the cursor, in tile coordinates.
  POINT CursorInTile() const;
  bool InButtonArea(POINT p) const;
  bool InSpreadBox(POINT p) const;
  void ShowHostTip(BOOL show, const CString& text, const RECT& rc);
  void DrawPrice(CDC* dc, double price, const RECT& rect);
  int PaintState() const;

  CRgn m_rgnSell;  // the buttons' click regions, in button coordinates
  CRgn m_rgnBuy;
};
