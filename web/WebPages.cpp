/*
 * Forwards the trading controller's calls to free functions for report pages, notice dialogs and
 * the pop-up registry; pop-ups are passed around as window handles and looked up again when a
 * notice is shown.
 */
#include "web/WebPages.h"

#include "core/Log.h"
#include "web/DlgReportHtml.h"
#include "web/NewPopDlg.h"
#include "web/NoticeDialogs.h"

std::unique_ptr<IDlgReportHtml> WebPages::MakeReportPage() { return MakeReportHtmlPage(); }

std::unique_ptr<INoticeDialogs> WebPages::CreateNoticeDialogs(HWND) { return ::CreateNoticeDialogs(); }

void WebPages::ClosePopup(HWND popup) { CloseNotice(popup); }

void WebPages::DestroyAllPopups() { CloseAllNotices(); }

HWND WebPages::FindOpenPopup() {
  CNewPopDlg* popup = FindOldestNotice();
  return popup ? popup->m_hWnd : nullptr;
}

HWND WebPages::CreatePopup(HWND parent) {
  // This function deletes the pop-up only when Create fails; after success the caller holds just
  // the handle, which ShowNotice resolves through FindNotice.
  auto* popup = new CNewPopDlg;
  if (!popup->Create(CNewPopDlg::kTemplateId, CWnd::FromHandle(parent))) {
    delete popup;
    WriteLog(1, u"ERR: notice pop-up not created");
    return nullptr;
  }
  return popup->m_hWnd;
}

void WebPages::ShowNotice(HWND wnd, const NoticeRecord& notice, const CString&) {
  CNewPopDlg* popup = FindNotice(wnd);
  if (!popup) {
    WriteLog(1, u"notice %lld: %s", static_cast<long long>(notice.dataId), notice.title);
    return;
  }
  popup->ShowNotice(notice);
  popup->BringWindowToTop();
  popup->SetForegroundWindow();
}

void RegisterWebPageWindows() {
  // Static, so the registered pointer stays valid after this function returns.
  static WebPages pages;
  SetWebPageWindows(&pages);
}
