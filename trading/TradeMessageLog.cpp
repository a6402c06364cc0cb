#include "trading/TradeMessageLog.h"

#include "core/ScopedLock.h"

TradeMessageLog* TradeMessageLog::GetInstance() {
  static TradeMessageLog* log = new TradeMessageLog;  // kept for the run: windows may post at exit
  return log;
}

void TradeMessageLog::AddWnd(HWND wnd) {
  CScopedLock lock(&lock_);
  wnds_.push_back(wnd);
}

std::vector<HWND> TradeMessageLog::Windows() const {
  CScopedLock lock(&lock_);
  return wnds_;
}

void TradeMessageLog::ClearLists() {
  CScopedLock lock(&lock_);
  lines_.clear();
  pending_.clear();
}

std::size_t TradeMessageLog::LineCount() const {
  CScopedLock lock(&lock_);
  return lines_.size();
}

std::size_t TradeMessageLog::PendingCount() const {
  CScopedLock lock(&lock_);
  return pending_.size();
}

void TradeMessageLog::AddDealLine(const VRM2_DATA_DEAL&) {
  CScopedLock lock(&lock_);
  ++deals_;
}

std::size_t TradeMessageLog::DealCount() const {
  CScopedLock lock(&lock_);
  return deals_;
}
