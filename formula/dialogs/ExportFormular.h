// CExportFormular: the export dialog (template 214). The user ticks formulas in the tree of every
// formula (a folder's box ticks all below it), sees the selected one's description, explanation and
// body, may give a password to the formulas that have none, and exports the ticked ones to a file.
#pragma once

#include <array>

#include "controls/PngButtonEx.h"
#include "formula/dialogs/KlineTreeCtl.h"
#include "platform/win/qt/Dialog.h"

class CExportFormular : public CDialog {
 public:
  static constexpr UINT kTemplateId = 214;
  static constexpr UINT kPasswordId = 1000, kTreeId = 1001, kDescriptionId = 1002, kExplanationId = 1230,
                        kBodyId = 1004, kSetPasswordId = 1086, kFullEncryptionId = 1087;
  static constexpr UINT kLabelDescription = 1054, kLabelExplanation = 1055;

  explicit CExportFormular(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Exports the ticked formulas; with none ticked says so (4940) and stays open.
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  void OnSelectionChanged();
  // A folder's box: every item below it takes the folder's state.
  void OnItemChecked(HTREEITEM item);

  CKlineTreeCtl m_tree;
  CString m_strPassword, m_strDescription, m_strExplanation, m_strBody;
  int m_nSetPassword = 0;
  int m_nFullEncryption = 0;  // shown and read; no step of the export uses it
  CPngButtonEx m_btnExport;
  CPngButtonEx m_btnClose;
  CFont m_font;

 private:
  std::map<HTREEITEM, BOOL> m_checks;  // the boxes as last seen, to tell which one the user clicked
  CBrush m_background;
};

void RegisterExportFormularTemplate();
