/*
 * Keeps one process-wide flag that loading sets, releasing clears and the query returns.
 */
#include "platform/panelix/ScrollRes.h"

#include "platform/win/qt/Resources.h"

namespace {
bool g_loaded = false;
}

bool LoadScrollRes() {
  g_loaded = true;
  return g_loaded;
}

void ReleaseScrollRes() { g_loaded = false; }

bool ScrollResLoaded() { return g_loaded; }
