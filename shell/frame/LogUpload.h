// The log upload of the help menu's "上传日志" (command 40026): the daily logs of the last days are
// packed into log/log.zip and posted as a multipart form to the broker's support service; the
// archive is deleted when the service accepts it. CMainFrame::UploadLogs collects what the upload
// needs on the UI thread and runs the rest on a worker, whose results reach only the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/String.h"

// What one upload needs, read on the UI thread.
struct LogUploadJob {
  CString programFolder;  // ends with "/"
  std::int64_t nowUtcMs = 0;
  std::string url;         // the service's address + "/public/app/uploadLog" (ANSI)
  std::string phone;       // the phone-login user's number (ANSI)
  std::string appVerCode;  // the announced version text (ANSI)
};

// The reply of one post as it arrives, and the archive to delete when it holds the success marker.
struct UploadReply {
  std::string text;
  std::string archivePath;  // native
  bool accepted = false;
  static constexpr std::size_t kMaxReply = 64 * 1024;  // a longer reply ends the transfer
};

// The daily logs to send, relative to the program folder ("log/2024-3-5.txt", then the day's
// "_con.txt"), from today backwards while at most 3 are listed and fewer than ten days were seen.
std::vector<CString> ChooseLogFiles(const CString& programFolder, std::int64_t nowUtcMs);

// Posts the archive with the form fields of the upload. Returns libcurl's result code, -1 when no
// transfer could be made. Logs the result at level 2.
int PostLogArchive(UploadReply& reply, const std::string& archivePath, const std::string& url,
                   const std::string& phone, const std::string& appVerCode);

// libcurl's write function of the post: appends to the UploadReply `reply`, deletes the archive
// once the whole reply so far holds "\"code\":\"0\"", logs the reply. Returns the bytes taken.
std::size_t OnUploadReply(char* data, std::size_t size, std::size_t count, void* reply);

// Packs and posts on the calling thread.
void RunLogUpload(const LogUploadJob& job);
// Runs RunLogUpload on a worker thread. False, with a log line, while an upload still runs.
bool StartLogUpload(const LogUploadJob& job);
bool IsLogUploadRunning();
