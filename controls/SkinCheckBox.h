// CSkinCheckBox: a CSkinButton that inverts its checked flag on every press (or Space while it
// holds the keyboard) and posts like the button; CMySkinCheckBox paints itself as a check image
// beside a label. Trade settings and the order dialogs use them.
#pragma once

#include "controls/SkinButton.h"
#include "platform/win/qt/ImageList.h"

class CSkinCheckBox : public CSkinButton {
 public:
  // Stores the check state and repaints the box without erasing.
  void SetCheck(int state) {
    m_bChecked = state != 0;
    if (m_hWnd) Invalidate(FALSE);
  }

  BOOL m_bChecked = FALSE;
  BOOL m_bBoxLeft = FALSE;    // the check image left of the label
  CImageList m_imgCheck;      // 0 unchecked, 1 checked
  COLORREF m_clrBk = 0x1A1A1A;
  COLORREF m_clrLabel = 0xD6D6D6;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnKeyClick() override;
};

class CMySkinCheckBox : public CSkinCheckBox {
 public:
  // The skin's look: both label colours from palette entry 112 and the check images (14 x 14,
  // keyed 0xFF00FF) from the skin's check-box strip (white) or bitmap 635 (black); repaints.
  // Nothing without a window.
  void ApplySkin(BOOL white);

 protected:
  // The background, the check image (18 px box) and the label on one line; the keyboard's mark
  // round them while the box holds the keyboard.
  void OnPaint() override;
};
