// The market-server record: the one registration record that the login window builds from its
// tested market servers and hands to slot 0 of both market-data libraries, which read it here to
// choose the server each connects to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// The record's layout (little-endian, packed): a head, then `count` server entries of 2056 bytes.
struct MarketServerRecordHead {
  static constexpr int kRecordKind = 2;
  int recordKind = kRecordKind;
  int environment = 0;  // 0 real, 1 demo
  int count = 0;        // server entries that follow, including unset ones
};

struct MarketServerEntry {
  static constexpr std::size_t kAddressUnits = 1024;
  int kind = 0;  // 1 quote server, 2 K-line server
  char16_t address[kAddressUnits] = {};  // UTF-16, zero-terminated; empty when unset
  int port = 0;
};

static_assert(sizeof(MarketServerRecordHead) == 12);
static_assert(sizeof(MarketServerEntry) == 2056 && offsetof(MarketServerEntry, address) == 4 &&
              offsetof(MarketServerEntry, port) == 2052);

// One server as the login window lists it, and as a library reads it back.
struct MarketServer {
  int kind = 0;
  CString address;  // empty: unset (the text did not fit its field)
  int port = 0;
  friend bool operator==(const MarketServer&, const MarketServer&) = default;
};

struct MarketServerList {
  int environment = 0;
  std::vector<MarketServer> servers;  // in record order, unset entries included
};

// The record for `servers`: 12 + 2056 x servers bytes. An address of 1024 characters or more does
// not fit its field and leaves the entry's address empty (unset); the entry still counts.
std::vector<BYTE> BuildMarketServerRecord(int environment, const std::vector<MarketServer>& servers);

// Reads a record of `size` bytes. False (logged, `out` untouched) when the bytes cannot hold the
// head or the entries its count announces; never reads past `size`. An address without a zero in
// its field is read as unset.
bool ParseMarketServerRecord(const void* record, std::size_t size, MarketServerList* out);

// The server a library of `kind` connects to: the first usable entry of that kind, else the first
// usable entry of any kind, else null. Usable: an address is set and the port is 1-65535.
const MarketServer* ChooseMarketServer(const MarketServerList& list, int kind);
