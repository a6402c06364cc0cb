// CDlgMiniProduct: the modal chooser of the products of the custom watch list (template 633):
// category tabs from [SELECTBLOCK], the category's products not yet chosen on the left, the chosen
// ones (at most 20 more may be added) on the right, "->" and "<-" or double clicks between them;
// OK writes the choice into the watch lists. The mini window's bottom button opens it.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "controls/PngButtonEx.h"
#include "controls/TabCtlBarEx.h"
#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/Dialog.h"

class CDlgMiniProduct : public CDialog {
 public:
  static constexpr UINT kTemplateId = 633;
  static constexpr UINT kTabBarId = 4080;
  static constexpr UINT kCategoryListId = 4081;
  static constexpr UINT kChosenListId = 4082;
  static constexpr UINT kAddId = 981;
  static constexpr UINT kRemoveId = 978;
  static constexpr UINT kRemoveAllId = 746;  // in the template, never used
  static constexpr UINT kMsgTabChanged = 0x464;
  static constexpr UINT kMsgOk = 0x46F;
  static constexpr UINT kMsgCancel = 0x470;
  static constexpr UINT kMsgAdd = 0x471;
  static constexpr UINT kMsgRemove = 0x472;
  static constexpr int kMaxChosen = 20;
  static constexpr int kOffered = 100;  // the first members of a category offered

  explicit CDlgMiniProduct(CWnd* parent = nullptr);
  ~CDlgMiniProduct() override;
  static void RegisterTemplate();

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // The chosen list from the watch list's tradable products (all of them, even more than 20).
  void FillChosenList();
  // The current tab's category: its first 100 members, less the chosen, unknown, foreign and
  // untradable ones.
  void FillCategoryList();
  // Appends a chosen row; FALSE when the code is there already or 20 are chosen.
  BOOL AddChosenRow(int codeId);
  // Deletes the chosen row carrying the code; FALSE when none does.
  BOOL RemoveChosenRow(int codeId);
  void OnAdd();
  void OnRemove();
  void OnTabChanged();
  // The number of data rows of the chosen list.
  int ChosenCount() const;

  CTabCtlBarEx m_tabBar;
  CGridCtrl m_listCategory;
  CGridCtrl m_listChosen;
  CPngButtonEx m_btnAdd, m_btnRemove, m_btnOk, m_btnCancel;
  CFont m_font;
  CString m_strTitle;
  int m_nCurTab = 0;
  int m_nFirstItem = 0;
  // The category of each tab; grows with the configuration.
  std::vector<std::uint32_t> m_aTabBlock;
  std::list<int> m_chosenCodes;
  CRect m_rcCategory, m_rcChosen;

 private:
  void InitChooserGrid(CGridCtrl& grid);
  void LoadTabs();
  void AppendRow(CGridCtrl& grid, int codeId, const CString& code, const CString& name);
  void OnSize();
  void OnPaint();
  CBrush m_background;
};
