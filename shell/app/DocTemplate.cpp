#include "shell/app/DocTemplate.h"

#include "platform/win/qt/WinApp.h"

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  m_pContext = context;
  bool createSeen = false;
  m_pCreateSeen = &createSeen;
  RECT rc{0, 0, 1024, 768};
  if (!CreateEx(0, nullptr, u"", (style & ~WS_VISIBLE) | WS_POPUP, rc, parent, 0)) {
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
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) { return OnCreateClient(cs, m_pContext) ? 0 : -1; }

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (!context || !context->newView) return TRUE;
  CView* view = context->newView();
  if (!view) return FALSE;
  view->m_pDocument = context->m_pCurrentDoc;
  RECT rc{};
  GetClientRect(&rc);
  if (!view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, rc, this, AFX_IDW_PANE_FIRST)) {
    delete view;
    return FALSE;
  }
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
  if (!frame->LoadFrame(m_nResourceId, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  if (!doc->OnNewDocument()) {
    frame->DestroyWindow();
    return nullptr;
  }
  m_pFrame = frame;
  m_pDocument = std::move(doc);
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = frame;
  if (CView* view = frame->GetActiveView()) view->OnInitialUpdate();
  return m_pDocument.get();
}
