// CKLineData: the K-line store of the hub (bars per code and period, the formula registry).
// The data interface feeds it from the K-line library; the hub loads and empties it.
#pragma once

#include "core/DataBase.h"
#include "platform/wire/MarketRecords.h"

// So far only the operations that the hub and the data interface call; they keep nothing yet.
class CKLineData : public CDataBase {
 public:
  // The start-up step of every login.
  bool Load() override { return true; }
  // Drops every bar at the end of a session.
  void Save() override {}
  // A live quote of the code: its newest bars (the quote store, last of the three). False:
  // nothing changed.
  virtual bool UpdateLiveBars(int codeId, MarketQuoteRecord* quote) { return false; }
  // Bars of a code and K-line type. False: nothing stored.
  bool SaveKLine(int codeId, int klineType, const KLinePacket* packet) { return false; }
};
