#include "web/WebPages.h"

#include "core/Log.h"

std::unique_ptr<IDlgReportHtml> WebPages::MakeReportPage() { return nullptr; }
std::unique_ptr<INoticeDialogs> WebPages::CreateNoticeDialogs(HWND) { return nullptr; }
void WebPages::ClosePopup(HWND) {}
void WebPages::DestroyAllPopups() {}
HWND WebPages::FindOpenPopup() { return nullptr; }
HWND WebPages::CreatePopup(HWND) { return nullptr; }

void WebPages::ShowNotice(HWND, const NoticeRecord& notice, const CString& title) {
  WriteLog(1, u"notice %d \"%s\": %s", notice.dataId, title, notice.title);
}

void RegisterWebPageWindows() {
  static WebPages pages;
  SetWebPageWindows(&pages);
}
