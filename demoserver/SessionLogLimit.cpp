/*
 * Reports what a session's log quota held back.
 */
#include "demoserver/SessionLogLimit.h"

namespace demo {

void SessionLogLimit::Forget(SessionId session) {
  const auto it = entries_.find(session);
  if (it == entries_.end()) return;
  // Write has already reported whole multiples: after 20000 nothing is due here, after 20001 the
  // total is. Zero also passes silently.
  if (it->second.unwritten % kCountEvery != 0) Count(session, it->second.unwritten);
  entries_.erase(it);
}

void SessionLogLimit::Count(SessionId session, std::uint64_t unwritten) const {
  vlog::Write(1, u"%s: %llu more log lines of session %u not written", server_,
              static_cast<unsigned long long>(unwritten), session);
}

}  // namespace demo
