// Process and thread identity and the executable's own path.
#pragma once

#include "platform/win/String.h"

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
// Full path of the running executable; returns its length (0 on failure), the text cut to size - 1.
DWORD GetModuleFileNameW(void* module, WCHAR* buf, DWORD size);
CString GetExecutablePath();

#include <functional>
#include <string>
#include <vector>

// Ends the running process at once with `code` (the design's TerminateProcess on itself): no
// static destructors, no framework exit code. The real service is _exit; tests replace it with
// a recorder, after which the call returns.
void TerminateCurrentProcess(int code);
using ProcessExitService = std::function<void(int code)>;
// An empty function restores _exit.
void SetProcessExitService(ProcessExitService service);

// Starts `program` with the argument vector `args` (never through a shell; args[0] is not the
// program name, it is added). Returns the new process id, or -1 when it could not be started.
// The program gets only the standard descriptors (0, 1, 2) of this process, and once it ends it
// is reaped here: nobody waits for it, and no zombie stays.
int StartProgram(const std::string& program, const std::vector<std::string>& args);
// Marks every descriptor above the standard ones close-on-exec: those this process was given by
// whoever started it (a shell, a launcher) and any a library opened without the flag, so that a
// program started through another road than StartProgram (the toolkit's opener) gets none of them
// either. Called first thing in main.
void MakeDescriptorsCloseOnExec();
// Whether a program StartProgram started (its id) still runs; false once it ended, and for an id
// it did not start.
bool ProgramRunning(int pid);
using ProcessStartService = std::function<int(const std::string& program, const std::vector<std::string>& args)>;
// Tests record the starts instead; an empty function restores posix_spawn.
void SetProcessStartService(ProcessStartService service);

// Splits a command-line text into arguments as the C runtime does for main(): blanks and tabs
// separate arguments; double quotes group words (a "" inside quotes is one literal quote); 2n
// backslashes before a quote become n backslashes and the quote groups, 2n + 1 become n and a
// literal quote; other backslashes stay as they are. No argument is made for leading or trailing
// blanks; "" alone is one empty argument.
std::vector<CString> SplitCommandLine(const CString& line);
