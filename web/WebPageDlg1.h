// CWebPageDlg1: the message centre "消息中心" (template 584, HTML resource 587): the user's private
// messages and the broker's public notices on the left, the chosen message on the right. Created
// hidden by the notice dialogs' set-up; ShowWebNoticePage shows it and starts its conversation with
// the web message service: sign-on (busy page meanwhile), private list, the requested message,
// 100 ms later the public list; each row click fetches that message and shows it in the frame.
// This class also keeps the per-account keys of the messages already listed (so "new" survives a
// restart), follows theme and language, and decides what a link does. UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/HttpDownloadTask.h"
#include "web/DHtmlDialog.h"
#include "web/WebMessage.h"
#include "web/WebSignOn.h"

class CWebPageDlg1 : public CDHtmlDialog {
 public:
  static constexpr UINT kTemplateId = 584;
  static constexpr int kMaxRows = 120;              // 20 private and 100 public messages
  static constexpr UINT kNotifyMessage = 0x5F6;     // to the notify window on "ButtonType1"
  static constexpr std::size_t kMaxReadKeys = 1000; // the newest keys kept in "LastReadId1"
  static constexpr UINT_PTR kPublicListTimer = 20151021;
  static constexpr UINT kPublicListDelay = 100;     // ms after the private list
  static constexpr int kPrivateListId = 2;
  static constexpr int kPublicListId = 3;
  static constexpr int kDetailId = 1;

  CWebPageDlg1();
  ~CWebPageDlg1() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override { OnClose(); }

  // WM_CLOSE: forgets the pending position and hides the dialog (it is not destroyed).
  void OnClose();
  // The data-change notification (0x401): 23 and 40 reload the lists when visible, 181 the page.
  virtual void OnDataChanged(WPARAM kind);
  // Loads the page file of the current theme, then the lists when visible.
  void ReloadPage();
  // The language code, the caption, and the lists again when visible.
  void RefreshLanguage();

  // A click on row `position` (ButtonList<position>).
  void OnListButtonN(int position);
  // Shows the message of row `position`.
  virtual void OnListButton(int position);
  // The detail pane: the message, or the no-message page (record null, flag 1).
  virtual void WriteDetailPage(const MessageRecord* record, int flag);
  void OnButtonType1();

  // The account's listed-message keys, read while none are held.
  void LoadReadIds();
  // Replaces the private list; renders it alone; returns the number of elements of "data".
  int ParsePrivateList(const char* reply);
  // Replaces the public list; renders both; returns private count + public count.
  int ParsePublicList(const char* reply);
  BOOL BuildPrivateListHtml();
  int BuildMessageListHtml();
  // The placeholder row (and the no-message page when visible).
  void ShowInitialList();
  // Clears the new mark of row `position`; FALSE for no such row or a row already read.
  BOOL MarkRowRead(int position);
  // Signs on to the web message service (busy page meanwhile); the lists follow when wanted and
  // message `messageId` (0: the first) opens. Returns an empty text.
  CString RequestWebLogin(std::int64_t messageId);
  // DownloadFinished: the reply of request `id` (0 and multiples of 100 sign-on, 2 and 3 lists,
  // 1 and the other ids above 100 details); a failed download (wParam 0) is ignored.
  void LoginWeb(WPARAM wParam, LPARAM id);
  void OnTimer(UINT_PTR id);
  CString QueryPublicList(int skip);
  // Shows the first message of a detail reply.
  BOOL ShowDetail(const char* reply);

  // Tests: the task that carries the requests (made at creation when none is set).
  void SetDownloadTask(std::unique_ptr<CHttpDownloadTask> task);

  CString m_strLang = u"zh";  // "zh", "tw" or "en": the category labels' language
  CString m_strAccount;
  HWND m_hNotifyWnd = nullptr;  // nothing in the program sets it
  std::vector<MessageRecord> m_private;
  std::vector<MessageRecord> m_public;
  int m_nPendingPos = -1;        // 1-based row of the message to open, -1 none
  CString m_strReadIds;          // "LastReadId1"
  std::int64_t m_nPendingId = 0; // the message ShowWebNoticePage wants opened
  std::int64_t m_nSignOnExpiry = 0;
  int m_nOpened = 0;             // the lists are wanted
  int m_nPublicSkip = 0;

 protected:
  BOOL OnBeforeNavigate(const CString& url) override;

 private:
  // Fills `list` from the reply's "data"; the number of its elements, -1 when not JSON.
  int ParseList(const char* reply, std::vector<MessageRecord>& list, bool privateList, std::vector<CString>& newKeys);
  void StoreNewKeys(int result, const std::vector<CString>& newKeys);
  CString RowTitle(const MessageRecord& record) const;
  CString RowHtml(int position, const MessageRecord& record) const;
  CString EmptyRowHtml() const;
  static bool NoticeDialogsExist();
  void QueryPrivateList();
  void Fetch(const CString& url, bool detail, int id);
  void OnSignOnReply(int id);
  void OnListReply(int id);
  void OnDetailReply(int id);
  void MakeSignOn();

  std::unique_ptr<CHttpDownloadTask> m_pTask;
  std::unique_ptr<WebSignOn> m_pSignOn;
  CString m_strFrameSource;  // the frame's address WriteDetailPage set last
};

// The row label of a message category in a language code ("zh", "tw" or "en").
CString CategoryLabel(int subcolumn, const CString& lang);
// The "new" image of an unread row.
CString NewMarkHtml();
// The message centre's key of a message: "|<dataid>|".
CString ReadKey(std::int64_t dataid);
// The keys of `text` ("|1||2|...") with only the newest `keep` left.
CString KeepNewestReadKeys(const CString& text, std::size_t keep);
// Milliseconds since 1970 as UTC plus the user's hours (the market side's zone), "%Y-%m-%d
// %H:%M:%S"; "" after 3001-01-01 07:59:59 UTC. Independent of the process time zone.
CString FormatTimestamp(std::int64_t ms);
// What the message centre does with a navigation.
WebLinkAction CentreLinkPolicy(const CString& url);
// The pages' two further command addresses.
inline constexpr char16_t kWebTypeMarker[] = u"http://zktype";
inline constexpr char16_t kWebShareService[] = u"http://zkshare";
