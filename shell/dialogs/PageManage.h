// CPageManage: the page manager (template 162). In save mode it stores the current page of the
// main view under a name (a new page, or in place of an existing or the selected one); in manage
// mode it reorders the saved pages, deletes them, chooses the page to open at start and opens the
// page chosen (its button or a double click). It works
// on the main view's page list and the user's stored pages directly; the system page is the
// list's fixed first entry and no page of the list.
#pragma once

#include <vector>

#include "platform/storvik/StorvikTypes.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ListBox.h"

class CMainView;

class CPageManage : public CDialog {
 public:
  static constexpr UINT kTemplateId = 162;
  static constexpr UINT kListId = 998, kNameEditId = 997, kUpId = 996, kDownId = 1012, kDeleteId = 1008,
                        kDefaultId = 2017, kNameLabelId = 1049, kListLabelId = 1050, kOpenId = 1013;
  static constexpr int kMaxPages = 100;

  explicit CPageManage(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The refusal text of a name the user may not save under (0: the name is fine).
  static UINT CheckName(const CString& name);
  // Fills the list: the system page first, then the view's pages in their list order.
  void FillList();
  // The name of list entry `index` (the system page's shown name for entry 0).
  CString EntryName(int index) const;
  void MoveSelected(int step);
  void DeleteSelected();
  void SetSelectedAsDefault();
  // Manage mode: the selected page is to be opened (the list's changes kept, as OK keeps them)
  // and the dialog closes; the caller opens m_strOpenPage once the dialog is gone.
  void OpenSelected();

  BOOL m_bSaveMode = TRUE;
  CMainView* m_pMainView = nullptr;
  CListBox m_listPages;
  CString m_strPageName;
  BOOL m_bModified = FALSE;
  LayoutInfoList m_reordered;  // the order OK gave in manage mode
  CString m_strSystemName;
  int m_nSystemOrder = 0;
  BOOL m_bSystemSelected = FALSE;
  CString m_strOpenPage;  // the page the user chose to open (empty: none)

 private:
  // Save mode's OK: TRUE when the page was stored (the dialog may close).
  BOOL SaveCurrentPage();
  _LayoutInfo* FindPage(const CString& name);
  void DrawEntry(const DRAWITEMSTRUCT& dis);
};

// Registers template 162 (the dialog's constructor does it too).
void RegisterPageManageTemplate();
