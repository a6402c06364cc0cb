// CWebPageDlg: the latest-notice page. For now it holds its download task and the version query
// the login window runs at every start: RequestVersionInfo asks the web message service, the reply
// comes back to the receiver as DownloadFinished (lParam 102), and ReadVersionReply reads it and
// writes the version notes page updateInfo.html that the updater shows.
#pragma once

#include <memory>
#include <string>

#include "core/HttpDownloadTask.h"
#include "platform/win/String.h"

class CWebPageDlg {
 public:
  static constexpr int kVersionRequestId = 102;

  CWebPageDlg();
  ~CWebPageDlg();

  // Starts the query "<real news redirect>/queryVersion?plat_type_key=ploq2&company_id=<id>" into
  // config/MsgVersion.txt: a plain GET for an http:// address, the libcurl path otherwise. The
  // receiver gets DownloadFinished (1 ok, 0 failed; lParam 102). Nothing without a configured
  // redirect. Never blocks; any thread.
  void RequestVersionInfo(HWND receiver);

 private:
  std::unique_ptr<CHttpDownloadTask> m_pTask;  // made by the first request, reused after
};

// The reply of request `id`: FALSE unless the id is 102 and config/MsgVersion.txt exists (then the
// file is deleted whatever it holds) and the text starts with {"code":"success" and its "data" is
// an object. On TRUE: the version, the download address, the force flag (the integer value of
// "isForce", 0 when empty or absent) and the comment "updateInfo.html", after the notes page was
// written beside the program from the version and the comment (CR LF become "<p/>"). UI thread.
BOOL ReadVersionReply(int id, CString& version, CString& comment, CString& url, int& force);
// Writes the 77-line notes page (UTF-8, no BOM, CR LF) to `path`; the version is HTML-escaped, the
// comment is inserted as the HTML it is. A file that cannot be written is left out quietly.
void WriteVersionNotesPage(const CString& path, const CString& version, const CString& comment);
// The text as UTF-8 bytes.
std::string WideToUtf8Buffer(const CString& text);
