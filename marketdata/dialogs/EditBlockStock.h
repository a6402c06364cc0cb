// CEditBlockStock: the watch-list block editor. The user picks a block and moves products into it
// (from a category or a code search), out of it, and reorders them on working copies that reach
// the store and the user's stored lists only on OK; blocks are created, deleted and renamed at
// once.
#pragma once

#include <map>
#include <vector>

#include "core/MarketData.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ListCtrl.h"

class CEditBlockStock : public CDialog {
 public:
  static constexpr UINT kTemplateId = 176;
  static constexpr UINT kBlockNameEditId = 986, kSearchEditId = 1001, kCategoryComboId = 993;
  static constexpr UINT kAvailableListId = 988, kBlockListId = 1014, kBlockComboId = 2060;
  static constexpr UINT kAddId = 981, kAddAllId = 975, kRemoveId = 978, kRemoveAllId = 1009;
  static constexpr UINT kUpId = 1010, kDownId = 1011, kTopId = 1013, kEndId = 1012;
  static constexpr UINT kNextPageId = 2002, kPrevPageId = 2003;
  static constexpr UINT kNewBlockId = 2057, kDeleteBlockId = 2058, kRenameBlockId = 1229;
  static constexpr UINT kCommitId = 2065, kCancelId = 2066;
  static constexpr UINT kBlockNameLabelId = 2047, kSearchLabelId = 2048, kBlockListLabelId = 2049;
  static constexpr UINT kAvailableLabelId = 2050, kBlockComboLabelId = 2059, kCategoryLabelId = 2061;
  static constexpr UINT kHintId = 2062;
  static constexpr int kCategoryRows = 12;
  static constexpr int kMaxProducts = 50;

  // The category rows: the text shown and the key of the category's codes.
  struct CategoryRow {
    UINT textId;
    std::uint32_t key;
  };
  static const CategoryRow kCategories[kCategoryRows];

  explicit CEditBlockStock(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The block of the selected block row (its position among the store's names); empty when none.
  CString CurrentBlock() const;
  void ShowBlockProducts();
  void ShowCategory();
  void OnCategoryChanged();
  void OnSearchChanged();
  void OnBlockChanged();
  void OnAddSelected();
  void OnAddAll();
  void OnRemoveSelected();
  void OnRemoveAll();
  void OnMoveUp();
  void OnMoveDown();
  void OnMoveTop();
  void OnMoveEnd();
  void OnNewBlock();
  void OnDeleteBlock();
  void OnRenameBlock();
  // The store's block notice: the block rows are built again from the store's names.
  void OnBlocksChanged();
  void OnCommit();

  // The category lists are kept for the program's run; a test starts from none.
  static void ForgetCategoryCache();

  CComboBox m_comboCategory;
  CComboBox m_comboBlock;
  CListCtrl m_listAvailable;
  CListCtrl m_listBlock;
  std::map<CString, std::vector<CodeDictItem>> m_workingCopies;
  std::vector<int> m_removedCodes;
  int m_nCategory = 0;
  int m_nRememberedRow = 0;
  CString m_strLastSearch;
  CString m_strBlockName;

 private:
  std::vector<CodeDictItem>* CurrentCopy();
  // Adds the rows of the available list to the current block's copy: true when the limit stopped it.
  bool AddRows(const std::vector<int>& rows, bool* added);
  void FillBlockCombo(bool builtInTexts);
  void MakeMissingCopies();
  void AddListRow(CListCtrl& list, const CodeDictItem& item);
  std::vector<int> SelectedRows(const CListCtrl& list) const;
  void SelectBlockRow(int row, bool scroll);
  void EnableControl(UINT id, bool enable);
};

// Runs the block editor over the owner window: the main view's command for editing the watch lists.
INT_PTR RunWatchBlockEditor(CWnd* owner);
