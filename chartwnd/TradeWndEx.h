// CTradeWndEx: the one-click trade panel at the top of the tick-detail view: the product's name,
// last price with its direction arrow, change and ratio, a sell and a buy button with the current
// prices, the trade-mode button, a volume edit with spin arrows and volume presets, a range edit,
// a table of high, low, open, previous close and the two interest rates, and the expiry of
// futures-like products. In trade mode 0 a price click opens the order entry; in mode 1 a click,
// in mode 2 a double click, sends a one-click order. The tick-detail view drives it.
#pragma once

#include <memory>

#include "chartwnd/PriceButtonEx.h"
#include "chartwnd/VirtualBorderWnd.h"
#include "chartwnd/VirtualWnd.h"
#include "marketdata/MarketData.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiPlus.h"

struct ProductEntry;

class CTradeWndEx : public CVirtualWnd, public CPriceButtonExEventHandler {
 public:
  static constexpr int kSellId = 6500, kBuyId = 6501, kModeId = 6502;
  static constexpr UINT kVolumeEditId = 6510, kRangeEditId = 6511;
  static constexpr int kFirstPresetId = 6601, kPresetCount = 8;

  CTradeWndEx();
  // Frees the fonts, pictures and buttons and destroys the two edits.
  ~CTradeWndEx() override;

  // Adds the separators, creates the presets (hidden), the two edits and the three buttons. The
  // owner sets m_pContent before; the panel keeps the pointer and neither adds nor moves it.
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: background, band, title, quote head, lot label, expiry, info table, edit frame.
  void Draw(int layer, CDC* dc) override;
  BOOL WantsFocus() override { return FALSE; }
  // The spin arrows of the volume edit.
  void OnLButtonDown(int x, int y) override;
  // Price buttons (6500 sell, 6501 buy), the mode button (6502) and the presets (6601-6608).
  void OnClick(int id) override;
  void OnDblClick(int id) override;

  virtual void SetProduct(int productId);
  // Makes the panel active whatever the argument and refreshes a set product.
  virtual void SetActive(BOOL active);
  // A quote change of the product (id -1: of any product).
  virtual void UpdateData(int id);
  // The symbol list changed: a range above the product's limit comes down to it when the
  // product belongs to `groupId`.
  virtual void OnSymbolsChanged(int groupId);
  // Mode 1 for a product with a validity window (its symbol type 2), else 0; the text is the
  // expiry time when the product has both times, else empty.
  virtual void RefreshExpiryText(int mode);
  virtual void OnLanguageChanged();
  // The presets' picture by the theme: PNG 586 in the light theme, 637 otherwise.
  virtual void ApplySkin();
  void Layout();
  // The product's name as the title draws it (by the name mode); empty without a product.
  CString TitleText() const;
  // The last price as the head draws it in m_rcLast (empty while it draws none).
  CString HeadPriceText() const;

  BOOL RefreshQuote(BOOL newRequest);
  void UpdatePriceButtons();
  void LoadSymbolInfo();
  void LoadDefaults();
  void ClearPresets();
  // The mode button's text and the price buttons' tips for the current trade mode.
  void UpdateModeButton();
  // The volume edit and the presets are enabled in modes 1 and 2 only.
  void UpdateModeState();
  // 0 -> 2 -> 1 -> 0, written to the trade settings and saved.
  void CycleTradeMode();
  void TradeByMode(bool buy);
  void DoubleClickTrade(bool buy);
  // Before a one-click order: the volume box (and `withRange`, the range box) that refused what
  // the trader typed and still reads what it read before stops it; the trader is told which, the
  // box gets the keys, and true comes back (nothing is sent).
  bool TellRefusedInput(bool withRange);
  void StepVolume(bool up);
  // The colour (palette 174 level; 172/173 rise and fall swapped by the up/down colour mode)
  // and the direction (1 rise, 2 fall, 0 level) of a value against a reference.
  COLORREF CompareWithReference(float value, float reference, int* direction) const;
  // The price button's bitmap after a price move: 0 when the price did not move.
  int GetPriceBitmap(float current, float previous) const;
  // The arrow picture of a direction (1 rise, 2 fall) by the theme flag and the up/down colour
  // mode; 0 for level.
  static int ArrowResource(int direction, int theme, int colourMode);
  // The trade mode of the trading store's settings.
  static int CurrentTradeMode();

  CVirtualBorderWnd m_separator1;
  CVirtualBorderWnd m_separator2;
  CPriceButtonEx m_btnSell;
  CPriceButtonEx m_btnBuy;
  CPriceButtonEx m_btnMode;
  CPriceButtonEx m_presets[kPresetCount];
  CTradeEdit2 m_editVolume;
  CTradeEdit2 m_editRange;

  CVirtualWnd* m_pContent = nullptr;  // the tick list, not owned
  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;

  int m_nProductId = 0;
  int m_nDecimals = 0;
  BOOL m_bHasProduct = FALSE;
  BOOL m_bActive = FALSE;

  MarketItem m_quote;
  int m_nRequestId = 0;
  float m_fPreviousBuy = 0;
  float m_fPreviousSell = 0;

  CString m_strMargin1;
  CString m_strMargin2;
  double m_dVolumeStep = 0.01;
  double m_dVolumeMin = 0.01;
  double m_dVolumeMax = 100;
  int m_nRangeLimit = 1;
  int m_nPresetCount = 0;
  double m_presetValues[kPresetCount] = {};

  CFont m_fontTitle;  // 25 bold
  CFont m_fontLast;   // 22 bold
  CFont m_fontLabel;  // 12: labels, presets, mode button
  CFont m_fontEdit;   // 13
  CFont m_fontPrice;  // 16: price buttons
  CFont m_fontTable;  // 12 bold: table, expiry, change and ratio

  CRect m_rcLast, m_rcArrow, m_rcChange, m_rcRatio, m_rcVolumeLabel, m_rcVolumeEdit, m_rcSpinUp, m_rcSpinDown,
      m_rcRangeEdit, m_rcExpiryLabel, m_rcExpiryText;
  CRect m_rcPresets[kPresetCount];
  CRect m_rcTable[3][4];

  int m_nExpiryMode = 0;
  CString m_strExpiry;

 private:
  const ProductEntry* Product() const;
  void Redraw();
  void DrawTitle(CDC* dc);
  void DrawQuoteHead(CDC* dc);
  void DrawLotLabel(CDC* dc);
  void DrawExpiry(CDC* dc);
  void DrawInfoTable(CDC* dc);
  void DrawEditFrame(CDC* dc);
  void ShowMode(int mode);
  Gdiplus::Image* Arrow(int direction) const;

  std::unique_ptr<Gdiplus::Image> m_arrows[8];  // by ArrowResource
  std::unique_ptr<Gdiplus::Image> m_presetImage;
  std::unique_ptr<Gdiplus::Image> m_modeImage;
  CBitmap m_spinUp;    // 690
  CBitmap m_spinDown;  // 689
};
