// CMySkinRadioButton: the trade dialogs' radio button on the skinned button: four states
// (unchecked, checked, and both locked), a highlighted label when checked and a state image
// beside a white box. A click checks it and posts the notify message; locked ones ignore clicks.
#pragma once

#include "controls/SkinButton.h"
#include "platform/win/qt/GdiPlus.h"

class CMySkinRadioButton : public CSkinButton {
 public:
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kUncheckedLocked = 2;
  static constexpr int kCheckedLocked = 3;

  // Checks or unchecks, keeping the locked half; nothing when it already has that value.
  void SetCheck(BOOL check);

  CBitmap m_bitmaps[4];                             // for the owner to load images into
  int m_nState = kUnchecked;
  Gdiplus::Image* m_pStateImages[4] = {};           // one per state, not owned
  COLORREF m_clrHighlight = 0x1E46BE;
  // m_bIndentText puts the box on the left.

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
};
