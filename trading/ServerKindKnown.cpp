/*
 * Holds one atomic flag that starts false and needs no lock.
 */
#include "trading/ServerKindKnown.h"

#include <atomic>

namespace {
std::atomic<bool> g_known{false};
}

void SetServerKindKnown(bool known) { g_known.store(known); }
bool IsServerKindKnown() { return g_known.load(); }
