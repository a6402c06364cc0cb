// BrokerJournal: what the demo broker received, in the order it saw it: connections opened and
// closed and every request frame, per server. Tests read it to check what a client sent and when
// (a login-time request, a logout's fields, an old connection closed before the next opened).
// Kept by Broker under its lock; bounded, the oldest entries go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "demoserver/BrokerOutput.h"
#include "platform/win/WinTypes.h"

namespace demo {

enum class ServerKind { kTrade, kMessage, kMarket };

struct JournalEntry {
  enum class Kind { kOpened, kRequest, kClosed };
  Kind kind = Kind::kRequest;
  ServerKind server = ServerKind::kTrade;
  SessionId session = 0;
  WORD command = 0;   // requests only
  DWORD sequence = 0;
  std::vector<std::uint8_t> payload;  // requests only, cut at kMaxPayload bytes
  bool byBroker = false;              // closes only: the broker dropped the connection
};

class BrokerJournal {
 public:
  static constexpr std::size_t kMaxEntries = 2048;
  static constexpr std::size_t kMaxPayload = 2048;

  void Opened(ServerKind server, SessionId session);
  void Request(ServerKind server, SessionId session, WORD command, DWORD sequence,
               const std::vector<std::uint8_t>& payload);
  void Closed(ServerKind server, SessionId session, bool byBroker);

  // Every entry kept, oldest first.
  const std::deque<JournalEntry>& Entries() const { return entries_; }
  // The requests of `command` on `server`, oldest first.
  std::vector<JournalEntry> Requests(ServerKind server, WORD command) const;
  // Position of the first entry of `kind` for `session` (and `command` for requests); -1 if none.
  long IndexOf(JournalEntry::Kind kind, SessionId session, WORD command = 0) const;
  // Entries pushed out by the budget since the start or the last Clear.
  std::size_t Dropped() const { return dropped_; }
  void Clear();

 private:
  void Add(JournalEntry entry);

  std::deque<JournalEntry> entries_;
  std::size_t dropped_ = 0;
};

}  // namespace demo
