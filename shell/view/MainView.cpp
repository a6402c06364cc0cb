#include "shell/view/MainView.h"

CMainView::CMainView() = default;

CWnd* CMainView::GetActiveBusinessWnd(int* kind) const {
  if (kind) *kind = 0;
  return nullptr;
}
