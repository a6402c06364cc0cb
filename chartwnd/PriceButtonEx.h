// CPriceButtonEx: the sell and buy buttons of the one-click trade panel: an image strip (or a
// three-state bitmap), a disabled look, a tooltip, its own font and colour, and a two-part
// "label + price" text; it reports clicks and double clicks to its owner.
#pragma once

#include "chartwnd/PriceButton.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiPlus.h"

class CPriceButtonExEventHandler {
 public:
  virtual ~CPriceButtonExEventHandler() = default;
  virtual void OnClick(int id) = 0;
  virtual void OnDblClick(int id) = 0;
};

class CPriceButtonEx : public CPriceButtonBase {
 public:
  static constexpr COLORREF kDisabledText = 0xCCCCCC;

  CPriceButtonEx();

  // Layer 0: the image frame ((frames - 1) h disabled, (frames - 2) h pressed or hovered, else 0)
  // or the bitmap state, then the text: "label + price" when asked for and the text holds no
  // "---", else centred in the button's font and colour (grey when disabled).
  void Draw(int layer, CDC* dc) override;
  // Also hand the tip text to the host's tooltip (and take it away).
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonDblClk(int x, int y) override;
  // The text as label and price (SplitPriceText), in the small font and the medium or small one,
  // by the price layout. A price too wide for its place beside the label takes a smaller font;
  // one that no font fits there goes under the label across the button: never over the label.
  void DrawPriceText(CDC* dc, const CString& text);
  // The least space between the label and the price.
  static constexpr int kPriceGap = 4;
  // A price text's label and price: "卖出2341.04" gives "卖" and "2341.04", "Sell2341.04" gives
  // "Sell" and "2341.04"; a text without a price keeps its first character as the label.
  static void SplitPriceText(const CString& text, CString& label, CString& price);

  CPriceButtonExEventHandler* m_pHandler = nullptr;  // not owned
  CString m_strText;
  Gdiplus::Image* m_pImage = nullptr;  // not owned; frames stacked, each m_nHeight high
  int m_nFrameCount = 2;
  CString m_strTipText;
  CFont* m_pFont = nullptr;  // not owned; null keeps the DC's font
  COLORREF m_clrText = 0xFFFFFF;
  BOOL m_bEnabled = TRUE;
  BOOL m_bPriceText = FALSE;
  int m_nPriceLayout = 0;
  CFont m_smallFont;   // "Microsoft Sans Serif", 18
  CFont m_mediumFont;  // "Microsoft Sans Serif", 24
  BOOL m_bMediumPriceFont = TRUE;
  CFont m_smallerFont;   // 14 and 11: for prices of many decimals
  CFont m_smallestFont;

 protected:
  void ReportClick() override;

 private:
  // Selects into `dc` the largest price font (from the layout's own down) whose text of `price`
  // is at most `room` wide, or the smallest; its width.
  int FitPriceFont(CDC* dc, const CString& price, int room, CFont** chosen);
};
