// CDlgZhibiaoSetting: the indicator bar setting dialog (template 735). The user chooses which
// formulas the strip under a chart lists on its common tab (mode 0: each formula's isCommon) or on
// its user tab (mode 1: each user formula's user-tab flag), moving them between "all" and "shown".
// It works on copies and writes the flags into the registered formulas only on OK. The indicator
// switch strip opens it from its settings cell.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controls/PngButtonEx.h"
#include "formula/FormularContent.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ListCtrl.h"

class CDlgZhibiaoSetting : public CDialog {
 public:
  static constexpr UINT kTemplateId = 735;
  static constexpr UINT kSearchLabelId = 736;
  static constexpr UINT kSearchEditId = 737;
  static constexpr UINT kSearchId = 738;
  static constexpr UINT kAllLabelId = 739;
  static constexpr UINT kShownLabelId = 740;
  static constexpr UINT kAllListId = 741;
  static constexpr UINT kShownListId = 742;
  static constexpr UINT kShowAllId = 743;
  static constexpr UINT kShowSelectedId = 744;
  static constexpr UINT kHideSelectedId = 745;
  static constexpr UINT kHideAllId = 746;
  static constexpr UINT kRestoreId = 747;
  // The messages the skinned buttons post, in the order of kButtonIds.
  static constexpr UINT kFirstButtonMessage = 1135;
  static constexpr std::array<UINT, 8> kButtonIds = {IDOK, IDCANCEL, kSearchId, kShowAllId, kShowSelectedId,
                                                     kHideSelectedId, kHideAllId, kRestoreId};
  static constexpr int kMaxShown = 30;

  CDlgZhibiaoSetting();
  ~CDlgZhibiaoSetting() override;

  BOOL OnInitDialog() override;
  // Writes the mode's flag of every copy into the registered formula of the same name; IDOK.
  void OnOK() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Return in the search box is the search button's click, not OK.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // The item alone selected and focused, scrolled into view; nothing for a bad index.
  void SelectListItem(CListCtrl& list, int index);
  // Every item whose label begins with `name` selected and focused, the others cleared; the last
  // of them scrolled into view.
  void SelectListItemsByName(CListCtrl& list, const CString& name);

  void OnSearch();
  void OnShowAll();
  void OnAddSelected();
  void OnRemoveSelected();
  void OnRemoveAll();
  void OnRestoreDefaults();
  void OnAllListDblClk();
  void OnShownListDblClk();

  // "name(category)description".
  static CString LabelOf(const CFormularContent& formula);

  int m_nMode = 0;  // 0 the common tab, 1 the user tab; set before DoModal
  std::vector<std::unique_ptr<CFormularContent>> m_workList;  // one copy of every formula, registry order
  std::vector<CFormularContent*> m_userList;                  // the user formulas among them (same objects)
  CListCtrl m_listAll;
  CListCtrl m_listShown;
  std::array<CPngButtonEx, 8> m_buttons;  // in the order of kButtonIds
  CFont m_font;

 private:
  // Copies of the registered formulas (or of the pristine copies), then the lists.
  void LoadFormulas(bool pristine);
  void FillLists();
  void SetFlag(CFormularContent& copy, bool on) const;
  bool FlagOf(const CFormularContent& copy) const;
  // The mode's list: every copy in mode 0, the user copies in mode 1.
  std::vector<CFormularContent*> ModeList() const;
  // Moves the selected items of `from` (only the first with `firstOnly`) to the other list.
  void Move(CListCtrl& from, bool show, bool firstOnly);
  void SetModeTexts();
  void PlaceButtons();
  void OnPaint();
  CBrush m_background;
};

// Puts the dialog behind the indicator strip's settings cell.
void RegisterIndicatorBarSettingDialog();
