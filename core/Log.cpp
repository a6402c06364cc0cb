#include "core/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/MyCriticalSection.h"
#include "core/ScopedLock.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/LogSink.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

std::atomic<int> g_nLogLevel{0};

namespace {

struct LogState {
  CMyCriticalSection lock;
  CString path;
};

// Created on first use and never destroyed: worker threads may still log while
// the process exits, and a destroyed lock would crash them.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

}  // namespace

CMyCriticalSection& GetLogLock() { return State().lock; }

bool SetLogFileName(const WCHAR* name) {
  if (!name) return false;
  CString n(name);
  if (n.Find(u'.') < 0) return false;
  LogState& st = State();
  CScopedLock guard(st.lock);
  st.path = GetProgramFolder() + u"log/" + n;
  return true;
}

CString GetLogFilePath() {
  LogState& st = State();
  CScopedLock guard(st.lock);
  return st.path;
}

CString LogExcerpt(std::string_view utf8) {
  // Four bytes hold any character: the cut is made on the bytes first, at a character's start.
  std::size_t cut = std::min(utf8.size(), std::size_t(kLogExcerptChars) * 4);
  while (cut < utf8.size() && cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  CString text = CString::FromUtf8(std::string(utf8.substr(0, cut)));
  if (cut == utf8.size() && text.GetLength() <= kLogExcerptChars) return text;
  text = text.Left(kLogExcerptChars);
  text += FormatString(u"... (%I64u bytes)", static_cast<unsigned long long>(utf8.size()));
  return text;
}

int WriteLogText(int level, const CString& text) {
  if (level > g_nLogLevel.load(std::memory_order_relaxed)) return 0;
  // The message is finished outside the lock. Only the first upper-case "ZK" of the line is
  // rewritten; the prefix never holds one and ends in a blank, so the message's first is the line's.
  CString message = text;
  int zk = message.Find(u"ZK");
  if (zk >= 0) {
    message.SetAt(zk, u'Q');
    message.SetAt(zk + 1, u'N');
  }
  message += u'\n';
  const std::string body = WideToUtf8(message.Str());

  LogState& st = State();
  CScopedLock guard(st.lock);
  if (st.path.IsEmpty()) return 0;
  FILE* f = std::fopen(ResolvePath(st.path).c_str(), "abe");
  if (!f) return 0;  // no log folder, or not writable: the line is dropped
  // The time is read under the lock, so the times of the file's lines never go backwards.
  SYSTEMTIME t;
  GetLocalTime(&t);
  CString prefix;
  prefix.Format(u"[%d] [0x%x:0x%x] [%d-%02d-%02d %02d:%02d:%02d %03d] ", level, GetCurrentProcessId(),
                GetCurrentThreadId(), t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  const std::string head = WideToUtf8(prefix.Str());
  std::fwrite(head.data(), 1, head.size(), f);
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  return prefix.GetLength() + message.GetLength();
}

namespace {
bool SinkEnabled(int level) { return level <= g_nLogLevel.load(std::memory_order_relaxed); }
void SinkWrite(int level, const CString& text) { WriteLogText(level, text); }
}  // namespace

void InstallLogSink() { vlog::SetSink(vlog::Sink{&SinkEnabled, &SinkWrite}); }
