/*
 * Forwards each notice to an exchangeable function; the atomic pointer is never null, so posting
 * needs no check or lock.
 */
#include "trading/NotifyPoster.h"

#include <atomic>

namespace {
bool PostNowhere(NotifyWindow, UINT, WPARAM, LPARAM) { return false; }

std::atomic<NotifyPostFn> g_poster{&PostNowhere};
}  // namespace

void SetNotifyPoster(NotifyPostFn fn) { g_poster.store(fn ? fn : &PostNowhere); }

bool PostNotify(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_poster.load()(wnd, msg, wParam, lParam);
}
