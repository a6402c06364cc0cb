// CUptrendData: the uptrend store of the hub (minute points per code and trading day). The data
// interface feeds it from the K-line library; the hub empties it.
#pragma once

#include "core/DataBase.h"
#include "platform/wire/MarketRecords.h"

// So far only the operations that the hub and the data interface call; they keep nothing yet.
class CUptrendData : public CDataBase {
 public:
  // Points of a code for the trading day `dayKey`. False: nothing stored.
  bool SaveUptrend(int codeId, DWORD dayKey, const UptrendPacket* packet) { return false; }
  // A live quote of the code: its minute point (the quote store, after the live tick).
  virtual void UpdateLiveUptrend(int codeId, MarketQuoteRecord* quote) {}
  // Drops every day at the end of a session.
  void Save() override {}
};
