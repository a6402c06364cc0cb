// CDialogGSGLMM: the password prompt (template 154) of a protected formula, shown before its
// editor opens by the formula manager and the K-line chart. Only the right password closes it
// with IDOK.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDialogGSGLMM : public CDialog {
 public:
  static constexpr UINT kTemplateId = 154;
  static constexpr UINT kPasswordEditId = 1000;
  static constexpr UINT kLabelId = 2049;
  static constexpr UINT kWrongPasswordText = 4728;

  explicit CDialogGSGLMM(CWnd* parent = nullptr);

  // Texts in the interface language, the focus in the edit; FALSE (it set the focus).
  BOOL OnInitDialog() override;
  // IDOK when the typed password equals the expected one exactly (case counts); otherwise says so
  // (text 4728) and keeps the prompt open with the focus in the edit.
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_strExpected;  // set by the caller
  CString m_strTyped;
};

void RegisterPasswordTemplate();
