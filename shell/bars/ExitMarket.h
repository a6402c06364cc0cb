// CExitMarket: the small modal dialog that asks the user to confirm leaving the program. The
// main frame's close and the mini window show it; the program exits only on IDOK.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiPlus.h"

class CExitMarket : public CDialog {
 public:
  static constexpr UINT kTemplateId = 322;
  static constexpr UINT WM_EXIT_CONFIRM = 0x46F;
  static constexpr UINT WM_EXIT_CANCEL = 0x470;
  static constexpr UINT kPictureId = 695;

  explicit CExitMarket(CWnd* parent = nullptr);
  ~CExitMarket() override;

  // The two PNG buttons over the template's buttons, the title and the hidden template texts.
  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CPngButtonEx m_btnConfirm;
  CPngButtonEx m_btnCancel;
  CFont m_fontText;    // 14 px: the question
  CFont m_fontButton;  // 13 px: the buttons
  Gdiplus::Image* m_pPicture = nullptr;

 private:
  void OnPaint(CDC& dc, const CRect& client);
};
