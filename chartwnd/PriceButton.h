// CPriceButton: a clickable price field of the price ladder: a three-state bitmap (normal,
// hover, pressed, stacked) with a centred text in a font and colour of the configuration's
// tables. It reports a click to its owner only when the button comes up over it.
#pragma once

#include "chartwnd/VirtualWnd.h"
#include "platform/win/String.h"
#include "platform/win/qt/Bitmap.h"

class CPriceButtonEventHandler {
 public:
  virtual ~CPriceButtonEventHandler() = default;
  virtual void OnClick(int id) = 0;
};

// What both price buttons share: host, size, id, the pressed and hovered states, the bitmap,
// the hand cursor and the mouse rules; the click goes to the button's own handler.
class CPriceButtonBase : public CVirtualWnd {
 public:
  static constexpr COLORREF kTransparentKey = RGB(255, 0, 255);

  // Stores host and size and clears pressed and hovered.
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  BOOL WantsFocus() override { return FALSE; }
  BOOL OnSetCursor(int x, int y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  // Reports the click when the button is still hovered; (-1, -1), the host's lost capture, never.
  void OnLButtonUp(int x, int y) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nId = 0;
  BOOL m_bPressed = FALSE;
  BOOL m_bHover = FALSE;
  CBitmap m_bitmap;

 protected:
  virtual void ReportClick() = 0;
  void Redraw();
};

class CPriceButton : public CPriceButtonBase {
 public:
  // Layer 0: the bitmap state (row 2h pressed and hovered, h hovered only, else 0) keyed on
  // magenta, then the text centred.
  void Draw(int layer, CDC* dc) override;

  CPriceButtonEventHandler* m_pHandler = nullptr;  // not owned
  int m_nFontIndex = 0;   // the configuration's font table
  int m_nColorIndex = 0;  // the configuration's colour table
  CString m_strText;

 protected:
  void ReportClick() override;
};

// The source row of a three-state strip of state height h: 2h pressed and hovered, h hovered
// only, 0 otherwise.
int PriceButtonStateRow(BOOL pressed, BOOL hovered, int h);
