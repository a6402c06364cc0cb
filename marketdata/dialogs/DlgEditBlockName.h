// CDlgEditBlockName: asks for the name of a new watch-list block (mode 0) or a new name for one
// (mode 1). Letters, digits and characters above code 128 only, at most 12, and no name a block
// or a quote-board page already has (in mode 1 the old name itself is accepted).
#pragma once

#include <functional>

#include "platform/win/qt/Dialog.h"

class CDlgEditBlockName : public CDialog {
 public:
  static constexpr UINT kTemplateId = 371;
  static constexpr UINT kNameEditId = 986;
  static constexpr UINT kNameLabelId = 1051;
  static constexpr int kMaxNameChars = 12;
  static constexpr int kModeNew = 0, kModeRename = 1;

  explicit CDlgEditBlockName(CWnd* owner = nullptr);

  // The name entered; valid after DoModal answered IDOK.
  CString GetName() const { return m_strName; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The edit's text changed: a name longer than 12 characters is cut back.
  void OnNameChanged();

  CString m_strName;
  CString m_strCaption;
  CString m_strOldName;
  int m_nMode = kModeNew;
};

// Whether a page of the quote board already carries the name; the shell registers it. Without
// one only block names are checked.
using BlockPageNameCheck = std::function<bool(const CString& name)>;
void SetBlockPageNameCheck(BlockPageNameCheck check);

// Whether every character may stand in a block name: 0-9, a-z, A-Z or above code 128.
bool IsAllowedBlockName(const CString& name);
