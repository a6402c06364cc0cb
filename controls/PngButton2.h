// CPngButton2: the login window's older PNG button: a push button drawn with GDI+ straight from
// an image file of equal state parts (normal, hover, pressed, disabled), read at every paint.
#pragma once

#include "platform/win/qt/Button.h"
#include "platform/win/qt/ToolTipCtrl.h"

struct PngImageSpec {
  CString path;
  int states = 1;
  BOOL vertical = TRUE;  // parts stacked from top to bottom; FALSE: left to right
};

class CPngButton2 : public CButton {
 public:
  // Stores the image and reads its size from the file (0 x 0 when it cannot be read).
  void SetImage(PngImageSpec spec);
  // The part the next paint draws: 3 (or 0 with fewer than 4 states) when disabled, else 2
  // pressed, 1 hovered, 0 otherwise.
  int CurrentPart() const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  BOOL m_bHover = FALSE;
  CString m_strImage;
  int m_nStates = 1;
  BOOL m_bVertical = TRUE;
  CToolTipCtrl m_toolTip;
  BOOL m_bPressed = FALSE;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  UINT m_nNotifyMessage = 0;
  COLORREF m_clrText = 0;
  COLORREF m_clrDisabledText = 0;
  CFont* m_pFont = nullptr;

 private:
  void OnPaint();
};
