// CDialogLOGGSSM: the text dialog (template 139) in which the formula editor shows and edits a
// formula's long texts: its parameter guide or its explanation.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/win/qt/Dialog.h"

class CDialogLOGGSSM : public CDialog {
 public:
  static constexpr UINT kTemplateId = 139;
  static constexpr UINT kTextEditId = 1000;
  static constexpr UINT kGuideCaptionText = 4074;
  static constexpr UINT kExplanationCaptionText = 4078;

  explicit CDialogLOGGSSM(CWnd* parent = nullptr);

  // Shows the text (read-only when the flag is 1) under caption 4078 (explanation) or 4074 (guide).
  BOOL OnInitDialog() override;
  // Takes the edited text back into m_strText and closes with IDOK.
  void OnOK() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_nReadOnly = 1;
  bool m_bExplanation = false;  // the caption choice
  CString m_strText;
  CPngButtonEx m_btnOk;
  CPngButtonEx m_btnCancel;
  CFont m_font;  // 13 px "宋体"
};

void RegisterTextDialogTemplate();
