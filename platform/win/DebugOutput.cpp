/*
 * Hands a debug line to one atomically stored sink or, without one, writes it to stderr.
 */
#include "platform/win/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<DebugOutputSink> g_sink{nullptr};
}

void SetDebugOutputSink(DebugOutputSink sink) { g_sink.store(sink); }

void OutputDebugStringW(const WCHAR* text) {
  if (!text) return;
  // Loaded once, so clearing the sink meanwhile cannot make this call null.
  if (DebugOutputSink sink = g_sink.load()) {
    sink(CString(text));
    return;
  }
  if (const char* on = std::getenv("VRM2_DEBUG"); on && *on) {
    std::string utf8 = CString(text).ToUtf8();
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  }
}
