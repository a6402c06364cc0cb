// CWebPageDlg1: the message centre (template 584), created hidden by the notice dialogs' set-up
// and shown by ShowWebNoticePage. For now an empty page: its lists come later.
#pragma once

#include <cstdint>

#include "web/DHtmlDialog.h"

class CWebPageDlg1 : public CDHtmlDialog {
 public:
  static constexpr UINT kTemplateId = 584;

  CWebPageDlg1();
  ~CWebPageDlg1() override;

  BOOL OnInitDialog() override;

  // Reads the account's listed-message keys while none are held.
  void LoadReadIds();
  // Loads the centre's lists for the logged-in user, for message `messageId` (0: none).
  void RequestWebLogin(std::int64_t messageId);
  void RefreshLanguage();

  CString m_strReadIds;
  CString m_strAccount;
  int m_nOpened = 0;  // the list is wanted (set when the centre is opened)
};
