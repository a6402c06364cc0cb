// WebPages: the web-page subsystem's answers to the trading controller: the report pages
// (CDlgReportHtml), the notice pop-up (CNewPopDlg and its registry) and the notice dialogs'
// holder. RegisterWebPageWindows registers one at start-up.
#pragma once

#include "trading/WebPageSeam.h"

class WebPages : public WebPageWindows {
 public:
  std::unique_ptr<IDlgReportHtml> MakeReportPage() override;
  std::unique_ptr<INoticeDialogs> CreateNoticeDialogs(HWND parent) override;
  void ClosePopup(HWND popup) override;
  void DestroyAllPopups() override;
  HWND FindOpenPopup() override;
  HWND CreatePopup(HWND parent) override;
  // Without a pop-up the notice is logged, so a pushed notice is never dropped unseen. The title
  // follows the notice's category; `title` is not used.
  void ShowNotice(HWND popup, const NoticeRecord& notice, const CString& title) override;
};

void RegisterWebPageWindows();
