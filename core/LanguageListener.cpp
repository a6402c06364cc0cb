/*
 * Keeps the registered listener in one pointer; the slot's test reads it when called, so later
 * registrations count.
 */
#include "core/LanguageListener.h"

#include "core/UnboundSeam.h"

namespace {
ILanguageListener* g_listener = nullptr;
const SeamSlot kLanguageListenerSlot("ILanguageListener", [] { return g_listener != nullptr; });
}

void SetLanguageListener(ILanguageListener* listener) { g_listener = listener; }
ILanguageListener* GetLanguageListener() { return g_listener; }
