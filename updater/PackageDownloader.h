// CPackageDownloader and QueryPackageSize: the updater's two network operations on libcurl. The
// package job asks a package's announced size, then downloads it with progress; the target file
// appears only when every announced byte has arrived. Both block the calling worker thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/win/String.h"

// Called after every block of at most 8192 bytes with (reported total, bytes counted so far).
using DownloadProgressFn = std::function<void(int total, int done)>;

// What every transfer of the updater is held to. Certificates are always verified; `caFile`
// (when set) names the certificates to trust instead of the system's.
struct PackageDownloadOptions {
  long connectTimeoutMs = 10000;
  long stallTimeoutMs = 60000;  // no byte for this long fails the transfer (code 4)
  long connectRetryDelayMs = 1000;  // before the one retry of a refused or timed-out connect
  std::string caFile;
  const std::atomic<bool>* cancel = nullptr;  // set by another thread to end a download
};

class CPackageDownloader {
 public:
  // Error codes besides an HTTP status.
  enum { kErrorFile = 1, kErrorShortBody = 2, kErrorTransfer = 4 };

  CPackageDownloader() = default;
  explicit CPackageDownloader(PackageDownloadOptions options) : options_(std::move(options)) {}

  // Downloads `url` into `file` through "<file>.part" beside it. TRUE when every announced byte was
  // written; FALSE with `m_nError` = the final HTTP status (0 for a status line without a number),
  // 1 (file not writable), 2 (no length or a short body) or 4 (transfer error or cancel). Never throws; never leaves a partial file.
  // `total` -1: progress counts against the package's length; otherwise against `total`, starting
  // at `offset`.
  BOOL Download(const CString& url, const CString& file, const DownloadProgressFn& callback, int total = -1,
                int offset = 0);

  CString m_strAddress;
  CString m_strTargetFile;
  int m_nError = 0;
  bool m_bCancelled = false;  // the last download ended because the cancel flag was set

 private:
  PackageDownloadOptions options_;
};

// The announced length of `url` (a GET that stops after the headers): 0 when none is announced,
// -1 on failure with `*error` = the final HTTP status or 4. Never throws.
int QueryPackageSize(const CString& url, int* error, const PackageDownloadOptions& options = {});
