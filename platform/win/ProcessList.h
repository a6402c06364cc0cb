// The running processes as a process snapshot gives them: id and executable path, read from the
// /proc tree. Start-up's instance count walks it; any thread may call it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/String.h"

struct RunningProcess {
  DWORD pid = 0;
  CString exePath;  // the full path of the process's executable
};

// Every process below `procRoot` whose executable link can be read, in no particular order.
// Entries that cannot be read (processes of other users, kernel threads, processes that ended
// meanwhile) are left out; a missing tree gives none. A program file replaced while it runs keeps
// its path (the " (deleted)" mark is dropped).
std::vector<RunningProcess> ListRunningProcesses(const std::string& procRoot = "/proc");
