/*
 * Keeps the registered identity as a bare pointer, never deleted here; the slot's test reports
 * whether one is set.
 */
#include "core/LoginIdentity.h"

#include "core/UnboundSeam.h"

namespace {
ILoginIdentity* g_pIdentity = nullptr;
const SeamSlot kLoginIdentitySlot("ILoginIdentity", [] { return g_pIdentity != nullptr; });
}

void SetLoginIdentity(ILoginIdentity* identity) { g_pIdentity = identity; }
ILoginIdentity* GetLoginIdentity() { return g_pIdentity; }
