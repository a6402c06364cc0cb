// The log hook of the platform libraries: storvik, netmoor, kdata and the message
// layer write to the program log through it without including core. Core's log
// registers itself at start-up; with nothing registered, lines are dropped.
#pragma once

#include "platform/win/String.h"

namespace vlog {
struct Sink {
  bool (*enabled)(int level) = nullptr;          // is a line of this level written?
  void (*write)(int level, const CString& text) = nullptr;  // writes one finished line
};
void SetSink(const Sink& sink);
bool Enabled(int level);
void WriteLine(int level, const CString& text);

// Formats (Windows wide printf rules) only when the level is written.
template <class... A>
void Write(int level, const char16_t* fmt, const A&... args) {
  if (!Enabled(level)) return;
  WriteLine(level, FormatString(fmt, args...));
}
}  // namespace vlog
