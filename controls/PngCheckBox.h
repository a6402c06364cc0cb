// CPngCheckBox: the check-box form of the PNG button: a press (or Space while it holds the
// keyboard) toggles it, its strip shows unchecked, checked or disabled, and its label sits centred
// at the owner's label top.
#pragma once

#include "controls/PngButtonEx.h"

class CPngCheckBox : public CPngButtonEx {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Its own checked flag (the button's toggles apart from it): inverted on every press, even
  // while disabled.
  BOOL m_bBoxChecked = FALSE;
  // The top of the label's 23-px band; negative (or at or below the bottom) uses the whole height.
  int m_nLabelTop = -1;

 protected:
  void DrawButton(CDC* dc, const CRect& rc) override;
  void OnKeyClick() override;
};
