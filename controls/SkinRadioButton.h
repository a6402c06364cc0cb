// CMySkinRadioButton: the trade dialogs' radio button on the skinned button: four states
// (unchecked, checked, and both locked), a highlighted label when checked and a state image
// beside a white box. A click checks it and posts the notify message; locked ones ignore clicks.
// Radios joined in a keyboard group are one choice for the keyboard, as on the desktop: Tab
// reaches the checked one, the arrows move the choice, Space checks the radio that holds the keys.
#pragma once

#include <vector>

#include "controls/SkinButton.h"
#include "platform/win/qt/GdiPlus.h"

class CMySkinRadioButton : public CSkinButton {
 public:
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kUncheckedLocked = 2;
  static constexpr int kCheckedLocked = 3;

  // Checks or unchecks, keeping the locked half; nothing when it already has that value. The
  // keyboard group's tab stop follows.
  void SetCheck(BOOL check);
  BOOL IsChecked() const { return m_nState == kChecked || m_nState == kCheckedLocked; }

  // Joins the radios (created windows, in their order) into one keyboard group.
  static void JoinKeyGroup(const std::vector<CMySkinRadioButton*>& radios);
  // Tab stops the keyboard group: its checked radio, else its first. Owners that write m_nState
  // themselves call it after.
  void SyncKeyGroup();

  CBitmap m_bitmaps[4];                             // for the owner to load images into
  int m_nState = kUnchecked;
  Gdiplus::Image* m_pStateImages[4] = {};           // one per state, not owned
  COLORREF m_clrHighlight = 0x1E46BE;
  // m_bIndentText puts the box on the left.

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  // Space: the radio is chosen as by a click.
  void OnKeyClick() override;

 private:
  // Checks the radio and tells the owner, as a click on it does; nothing for a locked one.
  void Choose();
  // The arrow keys: the next (or previous) radio of the group that can be chosen takes the
  // keyboard and the choice.
  void MoveChoice(bool forward);
  std::vector<CMySkinRadioButton*> m_keyGroup;
};
