// CDlgMessage: the program's message box (template 700): a caption, a message of one or more
// lines and one or two buttons chosen by the style flags. Every question and error goes through it.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgMessage : public CDialog {
 public:
  static constexpr UINT kTemplateId = 700;

  // The labels replace the two button texts only when both are given.
  explicit CDlgMessage(CWnd* parent = nullptr, const WCHAR* yesLabel = nullptr, const WCHAR* noLabel = nullptr);

  CString m_strCaption;
  CString m_strText;
  UINT m_nStyle = 0;
};
