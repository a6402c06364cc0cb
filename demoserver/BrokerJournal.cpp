/*
 * Records connections and requests in one bounded queue and searches it. Opened, Request and
 * Closed each build an entry and pass it to Add, the one place that enforces the limit.
 */
#include "demoserver/BrokerJournal.h"

#include <algorithm>

namespace demo {

// Evicts before appending, so the queue never exceeds kMaxEntries.
void BrokerJournal::Add(JournalEntry entry) {
  if (entries_.size() >= kMaxEntries) {
    entries_.pop_front();
    ++dropped_;
  }
  entries_.push_back(std::move(entry));
}

void BrokerJournal::Opened(ServerKind server, SessionId session) {
  JournalEntry e;
  e.kind = JournalEntry::Kind::kOpened;
  e.server = server;
  e.session = session;
  Add(std::move(e));
}

// The entry's kind is left at its default, which is a request.
void BrokerJournal::Request(ServerKind server, SessionId session, WORD command, DWORD sequence,
                            const std::vector<std::uint8_t>& payload) {
  JournalEntry e;
  e.server = server;
  e.session = session;
  e.command = command;
  e.sequence = sequence;
  // A payload of 3000 bytes keeps its first 2048.
  e.payload.assign(payload.begin(), payload.begin() + std::ptrdiff_t(std::min(payload.size(), kMaxPayload)));
  Add(std::move(e));
}

void BrokerJournal::Closed(ServerKind server, SessionId session, bool byBroker) {
  JournalEntry e;
  e.kind = JournalEntry::Kind::kClosed;
  e.server = server;
  e.session = session;
  e.byBroker = byBroker;
  Add(std::move(e));
}

std::vector<JournalEntry> BrokerJournal::Requests(ServerKind server, WORD command) const {
  std::vector<JournalEntry> out;
  for (const JournalEntry& e : entries_) {
    if (e.kind == JournalEntry::Kind::kRequest && e.server == server && e.command == command) out.push_back(e);
  }
  return out;
}

// The command is ignored for opens and closes. Positions shift when Add evicts an entry, so
// compare only those taken without additions in between.
long BrokerJournal::IndexOf(JournalEntry::Kind kind, SessionId session, WORD command) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const JournalEntry& e = entries_[i];
    if (e.kind == kind && e.session == session && (kind != JournalEntry::Kind::kRequest || e.command == command)) {
      return long(i);
    }
  }
  return -1;
}

void BrokerJournal::Clear() {
  entries_.clear();
  dropped_ = 0;
}

}  // namespace demo
