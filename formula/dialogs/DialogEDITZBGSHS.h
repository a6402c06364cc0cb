// CDialogEDITZBGSHS: the insert-function dialog (template 140). A tree lists every built-in
// function of the function help table, once sorted by name and once by category, with the help
// text of the selected one; the formula editor inserts the chosen row's title.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/TreeCtrl.h"

class CDialogEDITZBGSHS : public CDialog {
 public:
  static constexpr UINT kTemplateId = 140;
  static constexpr UINT kHelpEditId = 1000;
  static constexpr UINT kTreeId = 1001;
  static constexpr UINT kCaptionText = 4076;
  static constexpr UINT kAllFunctionsText = 4933;
  static constexpr UINT kNothingChosenText = 4727;

  explicit CDialogEDITZBGSHS(CWnd* parent = nullptr);

  // Fills the tree from the help table in the current language and makes the skinned buttons,
  // OK disabled until a function is chosen.
  BOOL OnInitDialog() override;
  // Closes with IDOK when a row was chosen; otherwise says so (text 4727) and stays open.
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  void DoDataExchange(CDataExchange* dx) override;

  HTREEITEM m_hSelected = nullptr;
  CString m_strSelected;  // the chosen row's title: what the caller reads after IDOK
  CTreeCtrl m_tree;
  CString m_strHelp;
  CPngButtonEx m_btnOk;
  CPngButtonEx m_btnCancel;
  CFont m_font;  // 13 px "宋体"

 private:
  void OnSelectionChanged(HTREEITEM item);
  // OK, when OK is enabled.
  void ChooseIfEnabled();
  CBrush m_background;
};

void RegisterInsertFunctionTemplate();
