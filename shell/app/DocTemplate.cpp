/*
 * Builds one document, its frame and its view, and keeps the frame's bars and view laid out. The
 * template makes the document and hands it to LoadFrame in a context; WM_CREATE then leads through
 * OnCreate to OnCreateClient, which creates the view inside the frame. Layout requests end in
 * RepositionBars, at once or through a posted message. Frames and views must be allocated with
 * new, since each deletes itself once its window is gone.
 */
#include "shell/app/DocTemplate.h"

#include <algorithm>

#include "platform/win/qt/WinApp.h"
#include "shell/frame/ControlBar.h"

namespace {

// Posted to the frame itself by DelayRecalcLayout.
constexpr UINT WM_FRAME_LAYOUT_DUE = 0x0368;

}  // namespace

// Bars still listed may outlive the frame, so their pointers back to it are cleared.
CFrameWnd::~CFrameWnd() {
  for (CControlBar* bar : m_listControlBars) bar->m_pDockSite = nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  CREATESTRUCT cs;
  cs.style = LONG((style & ~WS_VISIBLE) | WS_POPUP);
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  cs.cx = 1024;
  cs.cy = 768;
  cs.lpszName = u"";
  if (!PreCreateWindow(cs)) {
    // No window exists yet, so PostNcDestroy will not run and the object has to be deleted here.
    delete this;
    return FALSE;
  }
  m_pContext = context;
  // Kept on the stack because the frame may already be deleted when CreateEx returns; a member
  // could not be read then.
  bool createSeen = false;
  m_pCreateSeen = &createSeen;
  // Turns position and size into edges: x = 100 with cx = 1024 gives a right edge of 1124.
  RECT rc{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  if (!CreateEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style) & ~WS_VISIBLE, rc, parent, 0)) {
    // After WM_CREATE the failed window was destroyed and took this object with it.
    if (!createSeen) delete this;
    return FALSE;
  }
  m_pContext = nullptr;
  m_pCreateSeen = nullptr;
  return TRUE;
}

BOOL CFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CREATE) {
    if (m_pCreateSeen) *m_pCreateSeen = true;
    *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return TRUE;
  }
  if (msg == WM_FRAME_LAYOUT_DUE) {
    // Cleared before the layout runs, so that a request made during it can post another message.
    m_bLayoutDue = false;
    RecalcLayout();
    if (result) *result = 0;
    return TRUE;
  }
  if (msg == WM_SIZE) {
    BOOL handled = CWnd::OnWndMsg(msg, wParam, lParam, result);
    // A minimized frame keeps its last layout instead of squeezing its children into an empty
    // client area.
    if (wParam != SIZE_MINIMIZED) RecalcLayout();
    return handled;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The view goes with its window before the frame does: only a live pane child is asked.
  HWND pane = ::GetDlgItem(m_hWnd, int(AFX_IDW_PANE_FIRST));
  if (m_pActiveView && pane && FromHandlePermanent(pane) == m_pActiveView &&
      m_pActiveView->OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CFrameWnd::PostNcDestroy() {
  if (CWinApp* app = AfxGetApp())
    if (app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  delete this;
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  // A bar listed twice would be given its strip of the client area twice.
  if (bar && std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  std::erase(m_listControlBars, bar);
}

void CFrameWnd::RecalcLayout(BOOL) { RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST); }

// Each bar cuts its height off `rest`. In an 800 x 600 client area, top bars of 30 and 25 and a
// bottom bar of 20 leave the view 800 x 525 at y = 55.
void CFrameWnd::RepositionBars(UINT first, UINT last, UINT leftOver) {
  if (!m_hWnd) return;
  CRect rest;
  GetClientRect(&rest);
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->m_hWnd || bar->IsFloating() || ::GetParent(bar->m_hWnd) != m_hWnd || !bar->IsVisibleBar()) continue;
    const UINT id = UINT(bar->GetDlgCtrlID());
    if (id < first || id > last) continue;
    const int height = std::max(0, int(bar->CalcFixedLayout(TRUE, TRUE).cy));
    if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
      bar->MoveWindow(rest.left, rest.bottom - height, rest.Width(), height);
      rest.bottom -= height;
    } else {
      bar->MoveWindow(rest.left, rest.top, rest.Width(), height);
      rest.top += height;
    }
  }
  if (leftOver == 0) return;
  if (HWND view = ::GetDlgItem(m_hWnd, int(leftOver))) {
    // Bars taller than the client area would give a negative height: 55 of bars in 40 leaves 0,
    // not -15.
    if (rest.bottom < rest.top) rest.bottom = rest.top;
    ::MoveWindow(view, rest.left, rest.top, rest.Width(), rest.Height(), TRUE);
  }
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (!bar || !bar->m_hWnd) return;
  bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (CMiniDockFrameWnd* floating = bar->GetFloatingFrame()) {
    floating->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A floating bar takes no room in the frame, so the docked layout stays as it is.
    return;
  }
  if (delay) DelayRecalcLayout();
  else RecalcLayout();
}

void CFrameWnd::DelayRecalcLayout() {
  if (m_bLayoutDue || !m_hWnd) return;
  // Stays false when posting fails, so a later call can try again.
  m_bLayoutDue = PostMessage(WM_FRAME_LAYOUT_DUE, 0, 0) != FALSE;
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT at) {
  if (!bar || !bar->m_hWnd) return;
  CMiniDockFrameWnd* floating = bar->GetFloatingFrame();
  if (!floating) {
    floating = new CMiniDockFrameWnd;
    if (!floating->Create(this, bar, at)) {
      delete floating;
      return;
    }
  } else {
    floating->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (bar->IsVisibleBar()) floating->ShowWindow(SW_SHOWNOACTIVATE);
  // The layout skips floating bars, so this closes the gap the bar left.
  RecalcLayout();
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) { return OnCreateClient(cs, m_pContext) ? 0 : -1; }

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // A frame without a view factory is still created successfully.
  if (!context || !context->newView) return TRUE;
  CView* view = context->newView();
  if (!view) return FALSE;
  view->m_pDocument = context->m_pCurrentDoc;
  RECT rc{};
  GetClientRect(&rc);
  CREATESTRUCT viewCs;
  viewCs.style = LONG(WS_CHILD | WS_VISIBLE);
  bool deleted = false;
  view->m_pDeletedFlag = &deleted;
  if (!view->PreCreateWindow(viewCs) ||
      !view->Create(nullptr, u"", DWORD(viewCs.style), rc, this, AFX_IDW_PANE_FIRST)) {
    // A view whose creation failed after WM_CREATE went with its window.
    if (!deleted) delete view;
    return FALSE;
  }
  // The flag is a local of this function; the view must not write to it after the return.
  view->m_pDeletedFlag = nullptr;
  SetActiveView(view);
  return TRUE;
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_nResourceId(resourceId), m_makeDoc(std::move(doc)), m_makeFrame(std::move(frame)), m_makeView(std::move(view)) {}

CSingleDocTemplate::~CSingleDocTemplate() = default;

CDocument* CSingleDocTemplate::OpenDocumentFile(const WCHAR*) {
  if (m_pFrame) return m_pDocument.get();  // one document in this program
  std::unique_ptr<CDocument> doc(m_makeDoc ? m_makeDoc() : nullptr);
  if (!doc) return nullptr;
  CFrameWnd* frame = m_makeFrame ? m_makeFrame() : nullptr;
  if (!frame) return nullptr;
  CCreateContext context;
  context.m_pCurrentDoc = doc.get();
  context.newView = m_makeView;
  // A failed LoadFrame has already deleted the frame; only the document is left, and `doc` frees
  // it.
  if (!frame->LoadFrame(m_nResourceId, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  if (!doc->OnNewDocument()) {
    // Takes the frame and view down while the document they point to still exists; `doc` frees it
    // on return.
    frame->DestroyWindow();
    return nullptr;
  }
  m_pFrame = frame;
  m_pDocument = std::move(doc);
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = frame;
  // Runs last, so the view can already reach the document, the frame and the main window.
  if (CView* view = frame->GetActiveView()) view->OnInitialUpdate();
  return m_pDocument.get();
}
