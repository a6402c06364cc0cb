// RecordingDownloadTask: a download task that starts no worker. It records each start; the test
// then writes the reply into the start's file and delivers DownloadFinished to its window, as the
// worker would (a send, handled at once on this thread).
#pragma once

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "core/HttpDownloadTask.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paths.h"

class RecordingDownloadTask : public CHttpDownloadTask {
 public:
  struct Start {
    bool get = false;  // StartGet; otherwise StartPost with `post`
    CString url;
    CString file;
    HWND window = nullptr;
    int post = -1;
    LPARAM tag = 0;
  };

  void StartGet(const CString& u, const CString& f, HWND w, LPARAM t) override {
    starts.push_back({true, u, f, w, -1, t});
    if (onStart) onStart(starts.back());
  }
  void StartPost(const CString& u, const CString& f, HWND w, int post, LPARAM t) override {
    starts.push_back({false, u, f, w, post, t});
    if (onStart) onStart(starts.back());
  }

  // Writes `bytes` as the reply of start `i`, as a finished worker leaves it.
  void WriteReply(std::size_t i, const std::string& bytes) const {
    const std::filesystem::path path(ResolvePath(starts.at(i).file));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Sends DownloadFinished (ok, tag of start `i`) to its window.
  LRESULT Deliver(std::size_t i, WPARAM ok = 1) const {
    return SendMessageW(starts.at(i).window, DownloadFinished, ok, starts.at(i).tag);
  }
  // Both, for the last start.
  LRESULT Complete(const std::string& bytes) {
    WriteReply(starts.size() - 1, bytes);
    return Deliver(starts.size() - 1);
  }

  std::vector<Start> starts;
  std::function<void(const Start&)> onStart;  // called at each start (to look at state then)
};
