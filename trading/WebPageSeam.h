// The web-page windows that the trading controller owns or drives (three report pages, the notice
// pop-ups, the notice dialogs), as the web-page subsystem provides them. It registers its
// implementation at start-up (SetWebPageWindows); until then the controller has none of them.
#pragma once

#include <memory>

#include "trading/TradeWindow.h"

// A report page (template 493).
class IDlgReportHtml : public ITradeWindow {
 public:
  // Opens the page of `kind`.
  virtual void OpenPage(int kind) {}
  // Starts the page's web login of `kind`.
  virtual void RequestWebLogin(int kind) {}
  // Sets the page's flag that the next web login reads (report page 3, kind -1).
  virtual void SetLoginFlag() {}
  virtual int IsBusy() const { return 0; }
};

// The holder of the latest-notice and message-centre dialogs.
class INoticeDialogs {
 public:
  virtual ~INoticeDialogs() = default;
  virtual void ChangeLanguage() {}
  // Whether the message-centre window is visible (pushed notices then do not pop up).
  virtual bool IsMessageCentreVisible() const { return false; }
  // After a trade login: hides the message centre and reloads the latest-notice page.
  virtual void HideMessageCentreAndReload() {}
  // Whether both the latest-notice dialog and the message centre exist.
  virtual bool HasNoticeWindows() const { return false; }
  virtual void HideLatestNotice() {}
  virtual void ShowMessageCentre() {}
  // The message centre reads its last-read message id when it holds none yet.
  virtual void LoadLastReadId() {}
  virtual void SetMessageCentreOpened(int flag) {}
  // The message centre loads `page` for the logged-in user.
  virtual void RequestMessageCentreLogin(const CString& page, int kind) {}
};

// A notice the message server pushed (JSON "data").
struct NoticeRecord {
  int dataId = 0;
  int column = 0;
  int subColumn = 0;
  int language = 0;  // 0 "zh_CN", 1 "zh_TW", 2 "en"
  CString title;
  CString description;
  CString updateTime;
  CString link;
  CString spare;
};

class WebPageWindows {
 public:
  virtual ~WebPageWindows() = default;
  virtual std::unique_ptr<IDlgReportHtml> MakeReportPage() { return nullptr; }
  // Creates the notice dialogs' holder; null when there are none.
  virtual std::unique_ptr<INoticeDialogs> CreateNoticeDialogs(HWND parent) { return nullptr; }
  // Closes the notice pop-up whose window is `popup`; an unknown or dead handle closes nothing.
  virtual void ClosePopup(HWND popup) {}
  // Destroys every open notice pop-up.
  virtual void DestroyAllPopups() {}
  // The open notice pop-up, null when none; a new one (template 585, `parent` as parent).
  virtual HWND FindOpenPopup() { return nullptr; }
  virtual HWND CreatePopup(HWND parent) { return nullptr; }
  // Shows the notice in the pop-up with `title`, brings it to the top and activates it.
  virtual void ShowNotice(HWND popup, const NoticeRecord& notice, const CString& title) {}
};

// Null restores the defaults (no windows). The object must outlive its registration.
void SetWebPageWindows(WebPageWindows* windows);
WebPageWindows& GetWebPageWindows();
