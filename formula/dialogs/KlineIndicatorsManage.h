// CKlineIndicatorsManage: the formula manager (template 146). In its full mode it lists the formulas
// by category or as flat lists (all, common, user-made) and creates, changes, deletes, marks as
// common, imports and exports them; reduced to adding a common indicator (one flat list, OK marks
// the selected formula) or removing one (the common list, delete clears the flag). The mode is the
// caption text, set before DoModal.
#pragma once

#include <array>

#include "controls/PngButtonEx.h"
#include "controls/TabCtlBarEx.h"
#include "formula/dialogs/KlineTreeCtl.h"
#include "platform/win/qt/Dialog.h"

class CKlineIndicatorsManage : public CDialog {
 public:
  static constexpr UINT kTemplateId = 146;
  static constexpr UINT kTabBarId = 1226, kTreeId = 1001, kNotesId = 994;
  static constexpr UINT kTabMessage = 1124;
  static constexpr UINT kOkId = IDOK, kExitId = IDCANCEL, kCommonId = 4, kModifyId = 1126, kNewId = 999,
                        kDeleteId = 1127, kImportId = 3, kExportId = 879;
  // The skinned buttons in creation order: id, text (text library), message.
  struct SkinnedButton {
    UINT id, text, message;
  };
  static constexpr std::array<SkinnedButton, 8> kButtons = {{{kOkId, 4046, 1135},
                                                             {kExitId, 4153, 1136},
                                                             {kCommonId, 4055, 1137},
                                                             {kModifyId, 4053, 1138},
                                                             {kNewId, 4052, 1139},
                                                             {kDeleteId, 4054, 1140},
                                                             {kImportId, 4057, 1141},
                                                             {kExportId, 4056, 1142}}};
  enum ButtonIndex { kOkButton, kExitButton, kCommonButton, kModifyButton, kNewButton, kDeleteButton, kImportButton,
                     kExportButton };
  enum Mode { kFullMode, kAddMode, kRemoveMode };

  explicit CKlineIndicatorsManage(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // The mode of the caption text, compared with texts 63513, 4151 and 4154.
  Mode GetMode() const;
  // The list type shown: the tab in the full mode, 1 in the add mode, 2 in the remove mode.
  int ListTypeShown() const;

  void OnTreeSelChanged();
  void OnTreeDblClk();
  void OnTabChanged();
  void OnNewFormula();
  void OnModifyFormula();
  void OnDeleteFormula();
  void OnToggleCommon();
  void OnImportFormulas();
  void OnExportFormulas();

  CString m_strMode;  // the caption; text 63513 (full manager) unless the caller sets another
  CKlineTreeCtl m_tree;
  CTabCtlBarEx m_tabBar;
  std::array<CPngButtonEx, 8> m_buttons;
  CString m_strNotes;
  bool m_bSelectionHandling = true;
  CFont m_font;

 private:
  void EnableButton(ButtonIndex button, bool enable);
  void ShowNotes(const CString& text);
  CWnd* Placeholder(UINT id) const;
  CBrush m_background;
};

// The process-wide opener the frame's commands run: mode 0 full (33333, 51061), 1 add a common
// indicator (33265), 2 remove one (33266).
void RegisterFormulaManager();
void RunFormulaManager(CWnd* owner, int mode);
