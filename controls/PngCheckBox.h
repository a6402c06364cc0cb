// CPngCheckBox: the check-box form of the PNG button: a press (or Space while it holds the
// keyboard) toggles it, its strip shows unchecked, checked or disabled, and its label sits centred
// at the owner's label top.
// Boxes joined in a keyboard group are one choice for the keyboard, as radios are: Tab reaches
// the checked one, the arrows move the choice (each box the arrows reach is clicked).
#pragma once

#include <vector>

#include "controls/PngButtonEx.h"

class CPngCheckBox : public CPngButtonEx {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Joins the boxes (created windows, in their order) into one keyboard group; their owner keeps
  // one of them checked.
  static void JoinKeyGroup(const std::vector<CPngCheckBox*>& boxes);
  // Tab stops the keyboard group: its checked box, else its first. Owners that write
  // m_bBoxChecked themselves call it after.
  void SyncKeyGroup();

  // Its own checked flag (the button's toggles apart from it): inverted on every press, even
  // while disabled.
  BOOL m_bBoxChecked = FALSE;
  // The top of the label's 23-px band; negative (or at or below the bottom) uses the whole height.
  int m_nLabelTop = -1;

 protected:
  void DrawButton(CDC* dc, const CRect& rc) override;
  void OnKeyClick() override;

 private:
  std::vector<CPngCheckBox*> m_keyGroup;
};
