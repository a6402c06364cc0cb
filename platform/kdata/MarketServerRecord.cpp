/*
 * Writes the market-server record as a flat run of bytes, reads such bytes back into a list, and
 * picks one server from that list. Writer and reader walk the fields in the same order, so a
 * change to one must be matched in the other and in the layout structs, whose size the reader's
 * bounds check uses. An address that is too long or has no terminating zero becomes empty, and the
 * choice then passes over that entry.
 */
#include "platform/kdata/MarketServerRecord.h"

#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/LogSink.h"

std::vector<BYTE> BuildMarketServerRecord(int environment, const std::vector<MarketServer>& servers) {
  ByteWriter w;
  w.I32(MarketServerRecordHead::kRecordKind);
  w.I32(environment);
  w.I32(int(servers.size()));
  for (const MarketServer& s : servers) {
    w.I32(s.kind);
    const std::u16string& text = s.address.Str();
    // The text and its terminating zero must fit; otherwise the entry stays unset.
    const bool fits = text.size() < MarketServerEntry::kAddressUnits;
    w.FixedWide(fits ? s.address : CString(), MarketServerEntry::kAddressUnits);
    w.I32(s.port);
  }
  return w.Take();
}

bool ParseMarketServerRecord(const void* record, std::size_t size, MarketServerList* out) {
  ByteReader r(record, size);
  MarketServerRecordHead head;
  head.recordKind = r.I32();
  head.environment = r.I32();
  head.count = r.I32();
  if (r.Failed()) {
    vlog::Write(1, u"Market-server record refused: %d bytes cannot hold its head", int(size));
    return false;
  }
  // Comparing the count with a quotient avoids a product that could overflow. With 5000 bytes
  // left, 5000 / 2056 gives 2, so a count of 3 is refused; spare bytes after the last entry are
  // accepted.
  if (head.count < 0 || std::size_t(head.count) > r.Remaining() / sizeof(MarketServerEntry)) {
    vlog::Write(1, u"Market-server record refused: %d servers announced in %d bytes", head.count, int(size));
    return false;
  }
  MarketServerList list;
  list.environment = head.environment;
  for (int i = 0; i < head.count; ++i) {
    MarketServer server;
    server.kind = r.I32();
    std::u16string address;
    bool terminated = false;
    // All 1024 units are consumed even after the zero, because the port lies behind the full
    // field; stopping early would misplace it and every later entry.
    for (std::size_t u = 0; u < MarketServerEntry::kAddressUnits; ++u) {
      const char16_t c = char16_t(r.U16());
      if (c == 0) terminated = true;
      if (!terminated) address.push_back(c);
    }
    if (terminated) server.address = CString(std::move(address));
    server.port = r.I32();
    list.servers.push_back(std::move(server));
  }
  if (r.Failed()) return false;  // cannot happen after the count check; kept as the reader's guard
  *out = std::move(list);
  return true;
}

// The result points into `list`, so it is valid only while that list lives and its vector is
// unchanged.
const MarketServer* ChooseMarketServer(const MarketServerList& list, int kind) {
  auto usable = [](const MarketServer& s) { return !s.address.IsEmpty() && s.port >= 1 && s.port <= 65535; };
  for (const MarketServer& s : list.servers) {
    if (s.kind == kind && usable(s)) return &s;
  }
  for (const MarketServer& s : list.servers) {
    if (usable(s)) return &s;
  }
  return nullptr;
}
