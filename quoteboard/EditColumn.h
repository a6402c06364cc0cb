// CEditColumn: the quote board's modal column editor (template 177): one tab per board tab, the
// columns shown and those that can be added, moved between the lists and reordered. The board's
// command 50009 opens it and, after OK, has it write every tab's columns into the shared sets.
#pragma once

#include <map>
#include <vector>

#include "controls/PageWnd.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ListCtrl.h"
#include "platform/win/qt/TabCtrl.h"

class CEditColumn : public CDialog {
 public:
  static constexpr UINT kTemplateId = 177;
  static constexpr UINT kTabId = 933;
  static constexpr UINT kNameLabelId = 1051;
  static constexpr UINT kNameEditId = 1000;
  static constexpr UINT kChosenLabelId = 1052;
  static constexpr UINT kAvailableLabelId = 2046;
  static constexpr UINT kChosenListId = 1014;
  static constexpr UINT kAvailableListId = 992;
  static constexpr UINT kAddId = 981;
  static constexpr UINT kDeleteId = 978;
  static constexpr UINT kUpId = 1010;
  static constexpr UINT kDownId = 1011;
  // The lots column: never moved by the editor.
  static constexpr int kLotsColumn = 30;

  // The tab the board shows now is the first one shown.
  CEditColumn(CWnd* parent, int currentTab);
  ~CEditColumn() override;

  // The board's tabs (position -> {name, block key}); builds each tab's two column lists.
  // Without a call the trading store's tabs are used.
  void SetTabs(const std::map<int, PageInfo>& tabs);
  // Writes every tab's chosen columns, with the common set's widths, into the set of its type.
  // Call after IDOK while the dialog object lives.
  void SaveColumns();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  void OnAdd();
  void OnDelete();
  void OnMoveUp();
  void OnMoveDown();
  void OnTabChange();
  void OnChosenClick();
  void OnAvailableClick();

  // One entry per board tab, in the map's order; any number of tabs.
  struct Tab {
    CString name;
    int typeCode = 0;  // the tab's block key
    std::vector<CString> chosen;
    std::vector<CString> available;
  };
  std::vector<Tab> m_tabs;
  int m_nCurTab = 0;
  CString m_strSetName;
  CTabCtrl m_tabCtrl;
  CListCtrl m_listChosen;
  CListCtrl m_listAvailable;

 private:
  void BuildAllColumnLists();
  void BuildChosenColumnLists();
  void RemoveChosenFromAll(Tab& tab);
  // Takes the selected names out of the source list into `moved`; false (nothing changed) when
  // `check` finds the lots column among them.
  bool MoveSelection(bool fromAvailable, bool check, std::vector<CString>* moved);
  // The selected rows of one list to the end of the other; lots refused with a message.
  void MoveToOtherList(bool fromAvailable);
  // The chosen list's selected rows taken out and put back, still selected, from row `at`.
  void ReinsertChosenSelection(int at);
  // The current tab's arrays follow the two lists.
  void CopyListsToArrays();
  void FillList(CListCtrl& list, const std::vector<CString>& names);
  void ShowTab(int tab);
  void EnableMoveButtons(BOOL enable);
  bool ChosenSelectionHasLots() const;
  std::vector<int> Selected(const CListCtrl& list) const;
  bool m_bTabsGiven = false;
  CBrush m_labelBrush;
};
