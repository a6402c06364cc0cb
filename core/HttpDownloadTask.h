// CHttpDownloadTask: fetches a page or data file on a worker thread into a file and tells the
// waiting window with DownloadFinished. Used by the report, notice, message-centre and swap-rate
// dialogs, which own one task per kind of download. Tests stand in a recording task.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinThread.h"

// Sent (not posted) from the worker when a download ends: wParam 1 when the whole reply was
// written to the file, 0 when the fetch failed and the file was left as it was; lParam the tag.
constexpr UINT DownloadFinished = 0x4C8;

class CHttpDownloadTask {
 public:
  // Longest reply a download takes (every page, list and version reply these dialogs fetch is far
  // below it); a longer announced length fails before any of it is read.
  static constexpr long long kMaxDownload = 4LL * 1024 * 1024;

  CHttpDownloadTask() = default;
  // Never waits for a running worker: the worker works on its own copies.
  virtual ~CHttpDownloadTask() = default;

  // GET of `url` on a new worker (the environment's proxy variables apply; a proxy's 407 gets
  // one resend with empty credentials). The reply must be 200 with a Content-Length; then it is
  // written to `filePath` and `window` gets DownloadFinished (1, tag), else (0, tag).
  virtual void StartGet(const CString& url, const CString& filePath, HWND window, LPARAM tag);
  // POST (`post` non-zero) or GET of `url` with an empty body through CHttpClient on a new worker;
  // on success the reply up to its first zero byte is written to `filePath` and `window` gets
  // DownloadFinished (1, tag); a failed request sends (0, tag) and leaves the file as it was.
  virtual void StartPost(const CString& url, const CString& filePath, HWND window, int post, LPARAM tag);

  CString url;
  CString body;  // never filled: the workers send an empty body
  int postFlag = 0;
  CString filePath;
  HWND targetWindow = nullptr;
  LPARAM tag = 0;
  CWinThread* thread = nullptr;  // the last start's worker; it deletes itself, never dereferenced
};
