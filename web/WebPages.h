// WebPages: the web-page subsystem's answers to the trading controller. The report pages, the
// notice pop-up and the notice dialogs are not built yet: the makers answer null (the controller's
// slots stay empty), no pop-up is ever open, so closing or showing one finds none.
// RegisterWebPageWindows registers one at start-up.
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
  // Without a pop-up the notice is logged, so a pushed notice is never dropped unseen.
  void ShowNotice(HWND popup, const NoticeRecord& notice, const CString& title) override;
};

void RegisterWebPageWindows();
