// Faultcast: the crash reporter. Install arms handlers for the fatal signals; a crash then
// writes one record file under <program folder>/log/ before the process dies. Start-up calls it.
#pragma once

#include <functional>
#include <string>

#include "platform/win/String.h"

namespace Faultcast {

// Report options the program sets: the report's caption, whether to keep a mini dump, the
// product name written into the record.
constexpr int kOptionCaption = 2;
constexpr int kOptionMiniDump = 6;
constexpr int kOptionProduct = 9;

using CrashCallback = BOOL (*)(void* context);

// Arms the handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and makes sure log/ exists.
// `mailbox` and `subject` are the report's address and subject (at most 127 characters each
// are kept). No mail is sent: the record file is the report. TRUE when the handlers are armed.
BOOL Install(CrashCallback callback, const WCHAR* mailbox, const WCHAR* subject);
// A text option (caption, product); FALSE for an unknown option number.
BOOL SetReportOptions(int option, const WCHAR* text);
// A number option (mini dump on or off); FALSE for an unknown option number.
BOOL SetReportOptions(int option, int value);

// The record file a crash of this process would write (empty before Install).
std::string CrashRecordPath();

// Tests: while a recorder is set, every call is handed to it as one line ("Install(null,
// <mailbox>, <subject>)", "SetReportOptions(2, 错误报告)", ...) and no handler is armed.
using CallRecorder = std::function<void(const std::string& call)>;
void SetCallRecorder(CallRecorder recorder);

}  // namespace Faultcast
