// IBaseSkinDialog: the borderless dialog base of the order, account, interest, trade-setting
// and report dialogs: draws its frame, title strip and close box, is dragged by the strip,
// and hides (never ends) on the close box, OK, Cancel, Enter and Escape.
#pragma once

#include "controls/MemDCLy.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class IBaseSkinDialog : public CDialog {
 public:
  IBaseSkinDialog(UINT templateId, CWnd* parent);
  ~IBaseSkinDialog() override;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnInitDialog() override;
  // Hide the dialog; the object and its window stay for the next show.
  void OnOK() override;
  void OnCancel() override;
  // The close box clicked (released over itself): hides the dialog.
  virtual void OnCloseBox();

  // The frame, title strip and close box into `dc`, with an inner black panel when asked.
  // The interest dialog's paint handler calls it too.
  void DrawFrame(CMemDCLy* dc, int unused, COLORREF background, BOOL drawPanel);
  void DrawTitleBar(CDC* dc, const CRect& client);

  // HTCAPTION inside the top 19 client rows outside the close box; else the default answer.
  LRESULT OnNcHitTest(CPoint screen);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();

  // 0 while the cursor is over the close box, -1 otherwise. Dialogs with spin boxes keep the
  // number of the arrow under the cursor here (see DrawComboButtonFrame).
  int m_nCloseHover = -1;
  BOOL m_bTracking = FALSE;
  CRect m_rcClose;
  BOOL m_bClosePressed = FALSE;
  CFont m_font;  // 8 px, 700, "宋体", for the subclasses
  // A press by the pointer on a skin control leaves the keyboard where it is (in the box the
  // trader types in), so that the window's Return still confirms: the trade windows set it.
  BOOL m_bPressesLeaveKeys = FALSE;
};
