// CFullScreenTishi: the small hint shown before full screen starts. It tells which key leads
// back (the user's full-screen hot key, "F11" by default) and offers to stop showing itself:
// the choice is stored as the user's "fullscreen" setting when the user confirms.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CFullScreenTishi : public CDialog {
 public:
  static constexpr UINT kTemplateId = 218;
  static constexpr UINT kIconPlaceId = 1062;
  static constexpr UINT kKeyTextId = 1063;
  static constexpr UINT kShowAgainId = 1086;
  static constexpr UINT kLeadTextId = 2052;
  static constexpr UINT kTrailTextId = 2053;
  static constexpr UINT kShowAgainLabelId = 2054;
  static constexpr UINT WM_TISHI_OK = 0x46F;
  static constexpr UINT WM_TISHI_CANCEL = 0x470;
  static constexpr int kFullScreenHotKey = 40;  // the hot-key list's full-screen item

  explicit CFullScreenTishi(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  int m_nShowAgain = 1;          // the check box: show the hint again
  CString m_strKey = u"F11";     // the key that leads back
  CPngButtonEx m_btnOk;
  CPngButtonEx m_btnCancel;
  CFont m_font;

 private:
  void OnPaint(CDC& dc, const CRect& client);
  void OnOk();
  CBrush m_brBackground;
};
