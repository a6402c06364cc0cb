// CSkinButton: the workhorse owner-drawn button of the dialogs, bars and panels: a state image
// from a strip stretched keyed over the button, or flat colours; posts its notify message to
// the parent on a click released while hovered. Check boxes and radio buttons derive from it.
#pragma once

#include "controls/OwnerDrawButton.h"

class CSkinButton : public COwnerDrawButton {
 public:
  // Creates the window; a click posts (notify, 0, 0) to the parent. FALSE when the window
  // cannot be created.
  BOOL Create(const WCHAR* text, const RECT& rect, CWnd* parent, UINT id, UINT notify) {
    return COwnerDrawButton::Create(text, rect, parent, id, notify);
  }

  // Gives the button its state strip: null clears only the strip; a bitmap sets the strip,
  // its size, both caps and the four-state flag.
  void SetPictureBitmap(HBITMAP bitmap, int leftCap, int rightCap, BOOL fourStates);

  BOOL m_bVerticalText = FALSE;           // one character under another
  COLORREF m_clrBkPair[2] = {0x1A1A1A, 0x1A1A1A};  // kept for owners; not drawn
  BOOL m_bFourState = FALSE;              // the strip holds a disabled image too

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyClick() override { PostNotify(); }
  // The state image (or flat face), the text and the keyboard's mark, into the buffer.
  void DrawButton(CDC* dc, const CRect& client);
  void DrawButtonText(CDC* dc, const CRect& client, ButtonState state);
};
