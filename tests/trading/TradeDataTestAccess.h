// TradeDataTestAccess: the trading store's insides for tests (filling collections, reading
// fields without getters), plus a counting answer type and a dump of every model value.
#pragma once

#include <atomic>
#include <string>

#include "core/ScopedLock.h"
#include "trading/TradeData.h"

struct TradeDataTestAccess {
  using Model = CTradeData::Model;

  static Model& Get(CTradeData& s) { return s.model_; }
  static CMyCriticalSection& ModelLock(CTradeData& s) { return s.modelLock_; }
  static std::map<DWORD, VRM2_SYMBOL_MARGIN_LEVEL>& MarginLevels(CTradeData& s) { return s.marginLevels_; }
  static std::size_t NotifyCount(CTradeData& s) {
    CScopedLock lock(s.storeLock_);
    return s.notifyWnds_.size();
  }
  static std::size_t QueueSize(CTradeData& s) { return s.queue_.Size(); }

  // The semaphore's count, found by taking every unit without waiting and giving them back.
  static int SemaphoreCount(CTradeData& s) {
    CScopedLock lock(s.queue_.lock_);
    int n = 0;
    while (s.queue_.semaphore_.Lock(0)) ++n;
    if (n > 0) s.queue_.semaphore_.Unlock(n);
    return n;
  }
  static void ReleaseUnits(CTradeData& s, int n) { s.queue_.semaphore_.Unlock(n); }
  static bool TakeUnit(CTradeData& s) { return s.queue_.semaphore_.Lock(0); }
};

// An answer that counts its living instances; cmd and seq carry a producer and an index.
struct TestCommand : vrm2::CAckCmdBase {
  static inline std::atomic<int> live{0};
  TestCommand(WORD cmd, DWORD seq) : vrm2::CAckCmdBase(cmd, seq) { ++live; }
  ~TestCommand() override { --live; }
};

// Every value of the model in one text, so "unchanged" and "as constructed" compare whole.
std::string DumpModel(CTradeData& store);
// Fills every collection and value of the model (and the margin levels) with one or two records.
void FillModel(CTradeData& store);
