// CDetailData: the tick store of the hub (ticks per code). The data interface feeds it from
// the K-line library; the hub drops the ticks of a market kind and empties it.
#pragma once

#include <cstdint>

#include "core/DataBase.h"
#include "platform/wire/MarketRecords.h"

// So far only the operations that the hub and the data interface call; they keep nothing yet.
class CDetailData : public CDataBase {
 public:
  // True when the packet shows that the ticks held for the code are out of date.
  bool IsTickDataStale(int codeId, const TickPacket* packet) { return false; }
  // Frees the code's ticks.
  void ClearCode(int codeId) {}
  // Ticks of a code. False: nothing stored.
  bool SaveTicks(int codeId, const TickPacket* packet) { return false; }
  // A live quote of the code: its tick (the quote store, after saving the push).
  virtual void AddLiveTick(int codeId, MarketQuoteRecord* quote) {}
  // Frees the ticks of every code of that product kind; called by the hub.
  virtual void ClearCodesOfKind(std::uint8_t kind) {}
  // Drops every tick at the end of a session.
  void Save() override {}
};
