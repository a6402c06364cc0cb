#include "shell/bars/FloatingToolbar.h"

CFloatingToolbar::~CFloatingToolbar() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFloatingToolbar::Create(CWnd* parent) {
  if (!CreateEx(0, nullptr, u"", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, RECT{0, 0, kWidth, kHeight}, nullptr, 0))
    return FALSE;
  if (parent)
    if (CWnd* top = parent->GetTopLevelParent()) ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, LONG_PTR(top->m_hWnd));
  return TRUE;
}

void CFloatingToolbar::CenterIn(int left, int right) {
  if (!IsWindowVisible()) return;
  CRect rc;
  GetWindowRect(&rc);
  SetWindowPos(nullptr, (left + right - kWidth) / 2, rc.top, kWidth, rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
