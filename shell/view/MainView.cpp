#include "shell/view/MainView.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "platform/storvik/Storvik.h"
#include "shell/frame/MainFrame.h"

namespace {
CWnd* g_mainView = nullptr;
}  // namespace

CWnd* GetMainViewInstance() { return g_mainView; }
void SetMainViewInstance(CWnd* view) { g_mainView = view; }
CMainView* GetMainView() { return dynamic_cast<CMainView*>(g_mainView); }

CMainView::CMainView() { g_mainView = this; }

CMainView::~CMainView() {
  if (g_mainView == this) g_mainView = nullptr;
}

CWnd* CMainView::GetActiveBusinessWnd(int* kind) const {
  if (kind) *kind = 0;
  return nullptr;
}

void CMainView::UpdateMenus() {
  if (CMainFrame* frame = GetMainFrame())
    if (CMenuBar* bar = frame->GetMenuBar()) bar->SetMenu(GetMainMenu());
}

BOOL CMainView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      if (result) *result = TRUE;
      return TRUE;
    case WM_PAINT: {
      // The page's background: palette entry 0 of the current skin.
      CPaintDC paint(this);
      CRect client;
      GetClientRect(&client);
      CMemDCLy dc(&paint, &client);
      dc.FillSolidRect(&client, CColorManager::GetInstance()->GetColor(0));
      if (result) *result = 0;
      return TRUE;
    }
    default:
      return CView::OnWndMsg(msg, wParam, lParam, result);
  }
}

int CMainView::GetPageOrder(const CString& name) const {
  for (const _LayoutInfo& page : m_pageList)
    if (page.name == name) return page.order;
  return int(m_pageList.size());
}

BOOL CMainView::DeletePage(const CString& name) {
  CStorvik* store = CStorvik::GetInstance();
  return store && store->DelUserLayoutBlobInfo(1, name);
}
