// CWebPageDlg1: the message centre "消息中心" (template 584, HTML resource 587): the user's private
// messages and the broker's public notices on the left, the chosen message on the right. Created
// hidden by the notice dialogs' set-up; ShowWebNoticePage shows it and starts its lists. This class
// parses and renders both lists, keeps the per-account keys of the messages already listed (so
// "new" survives a restart), follows theme and language, and decides what a link does. UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/HttpDownloadTask.h"
#include "web/DHtmlDialog.h"
#include "web/WebMessage.h"

class CWebPageDlg1 : public CDHtmlDialog {
 public:
  static constexpr UINT kTemplateId = 584;
  static constexpr int kMaxRows = 120;              // 20 private and 100 public messages
  static constexpr UINT kNotifyMessage = 0x5F6;     // to the notify window on "ButtonType1"
  static constexpr std::size_t kMaxReadKeys = 1000; // the newest keys kept in "LastReadId1"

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
  // Loads the centre's lists for the logged-in user, to open message `messageId` (0: none).
  void RequestWebLogin(std::int64_t messageId);

  CString m_strLang = u"zh";  // "zh" or "tw": the category labels' language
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

  std::unique_ptr<CHttpDownloadTask> m_pTask;
};

// The row label of a message category in a language code ("zh" or "tw").
CString CategoryLabel(int subcolumn, const CString& lang);
// The "new" image of an unread row.
CString NewMarkHtml();
// The message centre's key of a message: "|<dataid>|".
CString ReadKey(std::int64_t dataid);
// The keys of `text` ("|1||2|...") with only the newest `keep` left.
CString KeepNewestReadKeys(const CString& text, std::size_t keep);
// Milliseconds since 1970 as the user's local time "%Y-%m-%d %H:%M:%S" (the market side's zone);
// "" after 3001-01-01 07:59:59 UTC.
CString FormatTimestamp(std::int64_t ms);
// What the message centre does with a navigation.
enum class CentreLinkAction { kProceed, kCancel, kHide, kOpenOutside };
CentreLinkAction CentreLinkPolicy(const CString& url);
// The pages' two further command addresses.
inline constexpr char16_t kWebTypeMarker[] = u"http://zktype";
inline constexpr char16_t kWebShareService[] = u"http://zkshare";
