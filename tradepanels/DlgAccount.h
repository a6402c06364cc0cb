// CDlgAccount: the account summary: a small skinned dialog whose only content is a read-only
// 5 x 4 grid of label and value pairs (account, currency, balance, equity, margin, stop-out
// margin, free margin, floating profit, margin level). The trading controller owns it and
// refreshes it whenever the account figures change; it also follows the store's account notice.
// It sounds the margin warning once per descent of equity to the stop-out amount, with a latch of
// its own.
#pragma once

#include <functional>

#include "controls/BaseSkinDialog.h"
#include "controls/GridCtrl2.h"
#include "controls/SkinButton.h"
#include "platform/win/qt/Font.h"
#include "trading/TradePanelSeam.h"

class CDlgAccount : public IBaseSkinDialog, public IDlgAccount {
 public:
  // The controller creates it from its own slot's template; registered under both numbers.
  static constexpr UINT kTemplateId = 1684;
  static constexpr UINT kGridId = 1806;
  static constexpr UINT kButton1 = 4058;
  static constexpr UINT kButton2 = 4059;
  static constexpr UINT kMsgButton1 = 0x46F;
  static constexpr UINT kMsgButton2 = 0x470;
  static constexpr int kWidth = 550;
  static constexpr int kHeight = 250;
  static constexpr int kRows = 5;
  static constexpr int kColumns = 4;

  CDlgAccount();
  ~CDlgAccount() override;
  static void RegisterTemplates();

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override { UpdateLang(); }
  void ApplySkin() override { UpdateSkin(); }

  // --- IDlgAccount
  // Refreshes the mini window's summary first, then every value cell from the store; hidden, only
  // the margin warning follows and the cells are filled when the dialog is shown.
  void RefreshAccount() override;

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Only the Return key is swallowed (a dialog must not end on it); every other message goes on.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The title (16015) and the nine labels from the text tables of the language now set.
  void UpdateLang();
  // Grid and rows in palette entry 140, value texts 141, label texts 142.
  void UpdateSkin();
  // The grid inside the client area: shrunk by 15 and 20, then 5 pixels lower.
  void LayoutGrid();

  // The mini window's account refresh; the mini window registers it while it exists.
  static void SetMiniWindowRefresh(std::function<void()> refresh);
  // The dialog's margin-warning latch (process-wide; separate from the panel's).
  static BYTE s_marginWarned;

  CtrlDll::CGridCtrl2 m_grid;
  CSkinButton m_btn1;
  CSkinButton m_btn2;
  CFont m_font14;
  CFont m_font12;
  CFont m_fontBold13;
  CFont m_font12b;
  bool m_bRefreshed = false;
  bool m_bCellsStale = false;  // an account refresh came while the dialog was hidden

 private:
  void InitGrid();
  // The refresh; `showing` fills the cells of a dialog that is about to be shown.
  void Refresh(bool showing);
  void OnPaint();
  void SetCell(int row, int column, const CString& text);
};
