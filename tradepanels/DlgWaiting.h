// CDlgWaiting: the trading side's small busy indicator, an 80 x 80 dialog playing the
// installation's img/loading.gif while the controller waits for an answer (a real/demo switch).
// Return and Escape only hide it; it is never closed otherwise.
#pragma once

#include "controls/GifImage.h"
#include "platform/win/qt/Dialog.h"
#include "trading/TradePanelSeam.h"

class CDlgWaiting : public CDialog, public IDlgWaiting {
 public:
  static constexpr UINT kTemplateId = 1584;
  static constexpr int kSize = 80;

  CDlgWaiting();
  ~CDlgWaiting() override;
  static void RegisterTemplates();

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override {}
  void ApplySkin() override {}
  // --- IDlgWaiting: the picture's window first (the controller hides the dialog next).
  void HideAnimation() override;
  void ShowAnimation() override;

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override { ShowWindow(SW_HIDE); }
  void OnCancel() override { ShowWindow(SW_HIDE); }

  CGifImage m_picture;

 private:
  void OnPaint();
};
