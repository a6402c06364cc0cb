#include "trading/NotifyPoster.h"

#include <atomic>

namespace {
bool PostToWindow(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(wnd, msg, wParam, lParam) != FALSE;
}

std::atomic<NotifyPostFn> g_poster{&PostToWindow};
}  // namespace

void SetNotifyPoster(NotifyPostFn fn) { g_poster.store(fn ? fn : &PostToWindow); }

bool PostNotify(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_poster.load()(wnd, msg, wParam, lParam);
}
