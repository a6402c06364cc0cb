#include "shell/panes/PaneManager.h"

#include <algorithm>

BOOL CPaneManager::Create(CWnd* parent) {
  return CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, RECT{0, 0, 0, 0}, parent, 0);
}

namespace {
// Our own follow-up, a message of this window class only (the panes' commands stay what they sent).
constexpr UINT kPaneManagerRaiseAgain = 0x8000 + 0x66C;  // the private range of a window class
}  // namespace

BOOL CPaneManager::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == kPaneManagerRaiseAgain) {
    const HWND pane = reinterpret_cast<HWND>(lParam);
    if (pane && ::IsWindow(pane) && ::IsWindowVisible(pane)) ::BringWindowToTop(pane);
    if (result) *result = 0;
    return TRUE;
  }
  if (msg != WM_PANE_COMMAND) return CWnd::OnWndMsg(msg, wParam, lParam, result);
  if (result) *result = 0;
  const HWND pane = reinterpret_cast<HWND>(lParam);
  if (!pane || !::IsWindow(pane)) return TRUE;
  if (wParam == 1 || wParam == 2) {
    if (::GetParent(pane)) ::SetParent(pane, nullptr);
    // Where the docked pane would sit: along the bottom of the view, from its left edge (at the
    // pane's own size, so its lists keep their columns).
    RECT pr{}, vr{};
    HWND view = ::GetParent(m_hWnd);
    if (view && ::GetWindowRect(pane, &pr) && ::GetWindowRect(view, &vr)) {
      const int height = std::min(int(pr.bottom - pr.top), int(vr.bottom - vr.top));
      ::SetWindowPos(pane, nullptr, std::max(0, int(vr.left)), std::max(0, int(vr.bottom) - height), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(pane, SW_SHOW);
    ::SetForegroundWindow(pane);
    // The window that had the activation before (the dialog that asked) may hand it back to its
    // owner once it hides, which raises the owner over the pane: raise the pane once more after.
    PostMessage(kPaneManagerRaiseAgain, 0, lParam);
  } else if (wParam == 3) {
    ::ShowWindow(pane, SW_HIDE);
  }
  return TRUE;
}

namespace {

// Until the dock host floats panes in frames of its own: a thin border and a 30-pixel title.
void FixedFloatFrameExtent(int* extraWidth, int* extraHeight) {
  *extraWidth = 6;
  *extraHeight = 36;
}

FloatFrameExtent g_floatFrameExtent = &FixedFloatFrameExtent;

}  // namespace

void GetFloatFrameExtent(int* extraWidth, int* extraHeight) {
  int w = 0, h = 0;
  g_floatFrameExtent(&w, &h);
  if (extraWidth) *extraWidth = w;
  if (extraHeight) *extraHeight = h;
}

void SetFloatFrameExtent(FloatFrameExtent measure) {
  g_floatFrameExtent = measure ? measure : &FixedFloatFrameExtent;
}
