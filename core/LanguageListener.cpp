#include "core/LanguageListener.h"

namespace {
ILanguageListener* g_listener = nullptr;
}

void SetLanguageListener(ILanguageListener* listener) { g_listener = listener; }
ILanguageListener* GetLanguageListener() { return g_listener; }
