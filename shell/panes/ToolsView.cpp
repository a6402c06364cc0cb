#include "shell/panes/ToolsView.h"

namespace {
int g_live = 0;
}  // namespace

int CToolsView::LiveCount() { return g_live; }

CToolsView::CToolsView() {
  ++g_live;
  fixedHeight = kHeight;
}

CToolsView::~CToolsView() { --g_live; }

BOOL CToolsView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_TOOLS_STRIP_TRACK) {
    m_tracks.push_back(wParam);
    if (result) *result = 0;
    return TRUE;
  }
  return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
}
