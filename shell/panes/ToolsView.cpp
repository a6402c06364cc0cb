/*
 * Runs a thin bar whose icon strip appears when the pointer comes near. The strip is a sibling
 * window under the same parent, so its position is worked out from the bar's screen rectangle on
 * each resize and again on each show. Mouse moves over the bar and a tracking message with wParam
 * 0 both end in ShowStrip, while a nonzero wParam may hide the strip. Without a strip window,
 * placing and showing do nothing.
 */
#include "shell/panes/ToolsView.h"

#include "platform/win/qt/CursorService.h"

namespace {
int g_toolsViewLive = 0;
}  // namespace

int CToolsView::LiveCount() { return g_toolsViewLive; }

CToolsView::CToolsView() {
  ++g_toolsViewLive;
  fixedHeight = kHeight;
}

CToolsView::~CToolsView() {
  // The strip is a child of the main view, not of the bar: it goes with the bar.
  m_pStrip.reset();
  --g_toolsViewLive;
}

void CToolsView::PlaceToolWindow(const RECT& screen) {
  if (!m_pStrip || !m_pStrip->m_hWnd) return;
  CWnd* view = GetParent();
  if (!view) return;
  CRect rc(screen);
  view->ScreenToClient(&rc);
  // With the parent's client origin at screen (100, 50), a bar at (100, 80) to (900, 83) puts the
  // strip at (0, 31), 800 wide.
  m_pStrip->MoveWindow(rc.left, rc.top + 1, rc.Width(), CToolsWnd::kHeight, TRUE);
}

void CToolsView::ShowStrip() {
  if (!m_pStrip || !m_pStrip->m_hWnd) return;
  CRect rc;
  GetWindowRect(&rc);
  PlaceToolWindow(rc);
  m_pStrip->ShowWindow(SW_SHOW);
  // The zeros are ignored because of the no-move and no-size flags; only the stacking order
  // changes, and activation stays where it was.
  m_pStrip->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BusinessWndLayoutRecord* CToolsView::GetLayoutRecord() {
  BusinessWndLayoutRecord* record = IBusinessWnd::GetLayoutRecord();
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindToolStrip);
  return record;
}

int CToolsView::OnCreate() {
  if (IBusinessWnd::OnCreate() == -1) return -1;
  m_bShowCaptionButtons = FALSE;
  if (m_btnMax.m_hWnd) m_btnMax.ShowWindow(SW_HIDE);
  m_pStrip = std::make_unique<CToolsWnd>();
  // A failed strip is dropped but the bar is still created, and GetToolsWnd then returns the bar's
  // own window.
  if (!m_pStrip->Create(GetParent())) m_pStrip.reset();
  UpdateCaptionButtons();
  return 0;
}

void CToolsView::UpdateCaptionButtons() {
  if (m_pStrip) m_pStrip->UpdateSkin();
  IBusinessWnd::UpdateCaptionButtons();
}

BOOL CToolsView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_SIZE: {
      const BOOL done = IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
      CRect rc;
      GetWindowRect(&rc);
      PlaceToolWindow(rc);
      return done;
    }
    case WM_MOUSEMOVE:
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
        Invalidate(FALSE);
      }
      ShowStrip();
      if (result) *result = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      if (result) *result = 0;
      return TRUE;
    case WM_TOOLS_STRIP_TRACK:
      // The main view follows the pointer near the bar: near, the strip shows; away, it goes
      // unless the pointer is on the strip itself (which hides when the pointer leaves it).
      m_tracks.push_back(wParam);
      if (wParam == 0) {
        ShowStrip();
      } else if (m_pStrip && m_pStrip->m_hWnd && m_pStrip->IsWindowVisible()) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect strip;
        m_pStrip->GetWindowRect(&strip);
        // PtInRect leaves out the right and bottom edges: for a strip from y 81 to 105, a pointer
        // at 104 keeps it and 105 hides it.
        if (!strip.PtInRect(cursor)) m_pStrip->ShowWindow(SW_HIDE);
      }
      if (result) *result = 0;
      return TRUE;
    default: break;
  }
  return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
}
