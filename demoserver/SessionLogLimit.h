// SessionLogLimit: how many log lines one connection may cause. The first few lines of a session
// are written; the rest are only counted, and the count is written every so often and when the
// session ends, so a client that floods a server with bad requests cannot flood its log. Each
// server keeps one, under the broker's lock.
#pragma once

#include <cstdint>
#include <map>

#include "demoserver/BrokerOutput.h"
#include "platform/win/LogSink.h"

namespace demo {

class SessionLogLimit {
 public:
  static constexpr int kFirstLines = 5;
  static constexpr std::uint64_t kCountEvery = 10000;  // a count line after this many more

  // `server` names the server in the count lines ("Trade server").
  explicit SessionLogLimit(const char16_t* server) : server_(server) {}

  // Writes one line of `session` at `level` unless the session has used its lines; then counts it.
  template <class... A>
  void Write(SessionId session, int level, const char16_t* fmt, const A&... args) {
    if (!vlog::Enabled(level)) return;
    Entry& e = entries_[session];
    if (e.written < kFirstLines) {
      ++e.written;
      vlog::Write(level, fmt, args...);
      return;
    }
    if (++e.unwritten % kCountEvery == 0) Count(session, e.unwritten);
  }
  // The session ended: its count of lines not written, if any, is written.
  void Forget(SessionId session);

 private:
  struct Entry {
    int written = 0;
    std::uint64_t unwritten = 0;
  };
  void Count(SessionId session, std::uint64_t unwritten) const;

  const char16_t* server_;
  std::map<SessionId, Entry> entries_;
};

}  // namespace demo
