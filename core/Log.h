// The program log: one daily file under log/ that every thread may write to.
// Start-up names the file; WriteLog writes one whole line per call when its level
// is at or below the configured level.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/win/String.h"

// The configured log level: a line is written when its level is at or below it.
// Start-up and the login assign it directly (g_nLogLevel = 1).
extern std::atomic<int> g_nLogLevel;

// Sets the log file to <program folder>/log/<name>. Refuses (false, old path kept)
// a null name or one without "."; creates no folder.
bool SetLogFileName(const WCHAR* name);
// The current log file path; empty until SetLogFileName succeeded.
CString GetLogFilePath();

// Writes the finished text as one line with the prefix; the text is not taken as
// a format again. Returns the characters written, 0 when the line was dropped.
int WriteLogText(int level, const CString& text);

// Formats with the Windows wide printf rules and writes one line. Above the
// configured level it returns at once: nothing is formatted and no lock is taken.
template <class... A>
int WriteLog(int level, const char16_t* fmt, const A&... args) {
  if (level > g_nLogLevel.load(std::memory_order_relaxed)) return 0;
  return WriteLogText(level, FormatString(fmt, args...));
}
template <class... A>
int WriteLog(int level, const wchar_t* fmt, const A&... args) {
  if (level > g_nLogLevel.load(std::memory_order_relaxed)) return 0;
  return WriteLogText(level, FormatString(fmt, args...));
}

// What a log line shows of a reply or other outside text (UTF-8): at most kLogExcerptChars
// characters, and when it was longer "... (<n> bytes)" after them. A huge reply never becomes a
// huge line.
constexpr int kLogExcerptChars = 300;
CString LogExcerpt(std::string_view utf8);

// The lock that serialises the writing of lines (held around open, write and close).
class CMyCriticalSection;
CMyCriticalSection& GetLogLock();

// Routes the platform libraries' log lines (storvik, netmoor, kdata, messages) here.
void InstallLogSink();
