// CSkinButtonEx: the login window's bitmap button: a strip with keyed caps and a stretched
// middle over the cap background, or copied unkeyed; id 100002, posts 0x467 to its parent
// when the left button is released inside it.
#pragma once

#include "controls/OwnerDrawButton.h"

constexpr UINT SKIN_BUTTON_EX_ID = 100002;
constexpr UINT WM_SKIN_BUTTON_EX_CLICK = 0x467;

class CSkinButtonEx : public COwnerDrawButton {
 public:
  CSkinButtonEx() { m_nNotify = WM_SKIN_BUTTON_EX_CLICK; }
  // Creates the window with id 100002 and notify message 0x467; FALSE when it cannot be created.
  BOOL Create(const WCHAR* text, const RECT& rect, CWnd* parent) {
    return COwnerDrawButton::Create(text, rect, parent, SKIN_BUTTON_EX_ID, WM_SKIN_BUTTON_EX_CLICK);
  }

  COLORREF m_clrBk = 0x1A1A1A;   // fill under a strip without caps
  COLORREF m_clrBk2 = 0x1A1A1A;  // kept for owners; not drawn
  int m_nStateHeight = 0;        // height of one image of the strip
  // The cap background is m_clrBase (0x525152).

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyClick() override { PostNotify(); }
  // The strip image of the state, then the text; the updater's copy overrides the strip part.
  virtual void DrawStrip(CDC* dc, const CRect& client, ButtonState state);
};
