#include "shell/view/MainView.h"

namespace {
CWnd* g_mainView = nullptr;
}  // namespace

CWnd* GetMainViewInstance() { return g_mainView; }
void SetMainViewInstance(CWnd* view) { g_mainView = view; }

CMainView::CMainView() { g_mainView = this; }

CMainView::~CMainView() {
  if (g_mainView == this) g_mainView = nullptr;
}

CWnd* CMainView::GetActiveBusinessWnd(int* kind) const {
  if (kind) *kind = 0;
  return nullptr;
}
