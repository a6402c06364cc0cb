#include "core/LoginIdentity.h"

namespace {
ILoginIdentity* g_pIdentity = nullptr;
}

void SetLoginIdentity(ILoginIdentity* identity) { g_pIdentity = identity; }
ILoginIdentity* GetLoginIdentity() { return g_pIdentity; }
