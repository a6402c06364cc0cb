// The web-page windows that the trading controller owns or drives (three report pages, the notice
// pop-ups, the notice dialogs), as the web-page subsystem provides them. It registers its
// implementation at start-up (SetWebPageWindows).
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include <cstdint>
#include <memory>

#include "trading/TradeWindow.h"

// A report page (template 493).
class IDlgReportHtml : public ITradeWindow {
 public:
  // Opens the page of `kind`.
  virtual void OpenPage(int kind) = 0;
  // Starts the page's web login of `kind`.
  virtual void RequestWebLogin(int kind) = 0;
  // Sets the page's flag that the next web login reads (report page 3, kind -1).
  virtual void SetLoginFlag() = 0;
  virtual int IsBusy() const = 0;
};

// The holder of the latest-notice and message-centre dialogs.
class INoticeDialogs {
 public:
  virtual ~INoticeDialogs() = default;
  virtual void ChangeLanguage() = 0;
  // Whether the message-centre window is visible (pushed notices then do not pop up).
  virtual bool IsMessageCentreVisible() const = 0;
  // After a trade login: hides the message centre and reloads the latest-notice page.
  virtual void HideMessageCentreAndReload() = 0;
  // Whether both the latest-notice dialog and the message centre exist.
  virtual bool HasNoticeWindows() const = 0;
  virtual void HideLatestNotice() = 0;
  virtual void ShowMessageCentre() = 0;
  // The message centre reads its last-read message id when it holds none yet.
  virtual void LoadLastReadId() = 0;
  virtual void SetMessageCentreOpened(int flag) = 0;
  // The message centre loads `page` for the logged-in user.
  virtual void RequestMessageCentreLogin(const CString& page, std::int64_t kind) = 0;
};

// A notice the message server pushed (JSON "data").
struct NoticeRecord {
  std::int64_t dataId = 0;  // message ids are 64-bit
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
  virtual std::unique_ptr<IDlgReportHtml> MakeReportPage() = 0;
  // Creates the notice dialogs' holder; null when there are none.
  virtual std::unique_ptr<INoticeDialogs> CreateNoticeDialogs(HWND parent) = 0;
  // Closes the notice pop-up whose window is `popup`; an unknown or dead handle closes nothing.
  virtual void ClosePopup(HWND popup) = 0;
  // Destroys every open notice pop-up.
  virtual void DestroyAllPopups() = 0;
  // The open notice pop-up, null when none; a new one (template 585, `parent` as parent).
  virtual HWND FindOpenPopup() = 0;
  virtual HWND CreatePopup(HWND parent) = 0;
  // Shows the notice in the pop-up with `title`, brings it to the top and activates it.
  virtual void ShowNotice(HWND popup, const NoticeRecord& notice, const CString& title) = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no windows).
void SetWebPageWindows(WebPageWindows* windows);
WebPageWindows& GetWebPageWindows();
