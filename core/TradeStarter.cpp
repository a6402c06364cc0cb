/*
 * Keeps the registered starter in one atomic pointer, so no lock is needed.
 */
#include "core/TradeStarter.h"

#include <atomic>

namespace {
std::atomic<TradeStarter> g_starter{nullptr};
}

void SetTradeStarter(TradeStarter starter) { g_starter.store(starter); }
TradeStarter GetTradeStarter() { return g_starter.load(); }
