// CDlgFormularFugai: the name-clash question of an import (template 436): overwrite the formula of
// that name, overwrite it and every later clash, skip it, or stop the import.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgFormularFugai : public CDialog {
 public:
  static constexpr UINT kTemplateId = 436;
  static constexpr UINT kOverwriteId = 2063, kOverwriteAllId = 3, kSkipId = 4, kStopId = 2064;
  enum Choice { kOverwrite = 0, kOverwriteAll = 1, kSkip = 2, kStop = 3 };

  explicit CDlgFormularFugai(const CString& name, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnCancel() override;  // closing the window stops the import
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The line "5121 name 5122" and the band it is drawn in (above the overwrite-all button).
  CString QuestionText() const;
  CRect QuestionRect() const;

  CString m_strName;
  int m_nChoice = kStop;
};

void RegisterFormulaClashTemplate();
