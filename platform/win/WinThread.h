// Worker threads as the program starts them (AfxBeginThread), the plain waits Sleep and
// SwitchToThread, and a count of running workers that tests wait on instead of sleeping.
#pragma once

#include <functional>

#include "platform/win/WinTypes.h"

using AFX_THREADPROC = UINT (*)(LPVOID param);

// The thread object AfxBeginThread returns; it deletes itself when the thread function
// returns, so callers only test the pointer for null.
class CWinThread {
 public:
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC fn, LPVOID param);
  CWinThread() = default;
};

// Runs fn(param) on a new thread at once, at normal priority; null when no thread could be
// started. An exception escaping fn is caught and logged; the process goes on.
CWinThread* AfxBeginThread(AFX_THREADPROC fn, LPVOID param);

// Real waits on the calling thread (not the test clock).
void Sleep(DWORD ms);
BOOL SwitchToThread();

namespace vthread {
// Runs `body` on a worker as AfxBeginThread does (counted until it returns); false when no thread
// could be started. Every worker of the program goes through here or AfxBeginThread, so the
// count covers them all and nothing outlives a wait for it.
bool StartWorker(std::function<void()> body);
// Workers started by AfxBeginThread that have not yet returned.
int RunningWorkers();
// Blocks up to `ms` (INFINITE: no limit) until no worker runs; true when none runs.
bool WaitForWorkers(DWORD ms = INFINITE);
}  // namespace vthread
