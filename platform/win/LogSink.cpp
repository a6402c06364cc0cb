#include "platform/win/LogSink.h"

#include <atomic>

namespace {
// Kept as plain atomics, never destroyed: worker threads may log during exit.
std::atomic<bool (*)(int)> g_enabled{nullptr};
std::atomic<void (*)(int, const CString&)> g_write{nullptr};
}  // namespace

namespace vlog {
void SetSink(const Sink& sink) {
  g_enabled = sink.enabled;
  g_write = sink.write;
}

bool Enabled(int level) {
  auto fn = g_enabled.load();
  return fn && g_write.load() && fn(level);
}

void WriteLine(int level, const CString& text) {
  if (auto fn = g_write.load()) fn(level, text);
}
}  // namespace vlog
