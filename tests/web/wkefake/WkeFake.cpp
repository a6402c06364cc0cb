// A counting stand-in for the engine plug-in: it records each call and its arguments.
// Built twice: complete, and without wkeLoadURL (WKE_FAKE_NO_LOAD_URL).
#include <string>

#define WKE_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

struct WkeFakeCounts {
  int initialize = 0, create = 0, show = 0, load = 0, finalize = 0;
  int type = -1, x = -1, y = -1, width = -1, height = -1;
  void* parent = nullptr;
  std::string url;
};

namespace {
WkeFakeCounts g_counts;
int g_view = 0;
}  // namespace

WKE_FAKE_EXPORT WkeFakeCounts* wkeFakeCounts() { return &g_counts; }
WKE_FAKE_EXPORT void wkeInitializeEx(const void*) { ++g_counts.initialize; }
WKE_FAKE_EXPORT void* wkeCreateWebWindow(int type, void* parent, int x, int y, int width, int height) {
  ++g_counts.create;
  g_counts.type = type, g_counts.parent = parent, g_counts.x = x, g_counts.y = y;
  g_counts.width = width, g_counts.height = height;
  return &g_view;
}
WKE_FAKE_EXPORT void wkeShowWindow(void*, bool) { ++g_counts.show; }
#ifndef WKE_FAKE_NO_LOAD_URL
WKE_FAKE_EXPORT void wkeLoadURL(void*, const char* url) {
  ++g_counts.load;
  g_counts.url = url ? url : "";
}
#endif
WKE_FAKE_EXPORT void wkeFinalize() { ++g_counts.finalize; }
