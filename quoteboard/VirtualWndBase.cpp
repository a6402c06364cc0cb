/*
 * Keeps a tree of rectangles inside one real host window and gives them painting, mouse routing
 * and visibility. Painting walks down the tree, while invalidation turns local rectangles into
 * host ones by summing m_rect up the parent chain. Moves choose the hover child, a press makes it
 * the pressed child, and the release goes there. Real windows inside an element are listed in
 * m_hostedWnds and m_hostedMap, which share the same records. A child element needs both Init, for
 * its host and parent, and the parent's AddChild, for painting and mouse events.
 */
#include "quoteboard/VirtualWndBase.h"

#include <algorithm>

#include "quoteboard/VirtualWndHost.h"

CVirtualWndBase::~CVirtualWndBase() = default;

// Sets no position: m_cx and m_cy are kept apart from m_rect, which Width and Height read.
void CVirtualWndBase::Init(CWnd* host, int cx, int cy, CVirtualWndBase* parent) {
  m_pHost = host;
  m_cx = cx;
  m_cy = cy;
  m_pParent = parent;
}

void CVirtualWndBase::RemoveAll() {
  for (HostedWndRecord* record : m_hostedWnds) {
    if (record->wnd && record->wnd->m_hWnd) {
      record->wnd->DestroyWindow();
      delete record->wnd;
    }
    delete record;
  }
  m_hostedWnds.clear();
  m_hostedMap.clear();
  for (CVirtualWndBase* child : m_children) delete child;
  m_children.clear();
  // Forgotten with the list, so that no later mouse event reaches a deleted child.
  m_pPressedChild = m_pHoverChild = nullptr;
}

void CVirtualWndBase::OnSize(int cx, int cy) {
  m_cx = cx;
  m_cy = cy;
  // Passes each child its own stored size, so children are told of the change but are not resized
  // by it.
  for (CVirtualWndBase* child : m_children) child->OnSize(child->m_cx, child->m_cy);
}

void CVirtualWndBase::OnPaint(CDC* dc) {
  for (CVirtualWndBase* child : m_children) {
    if (!child->m_bVisible) continue;
    const CPoint saved = dc->GetViewportOrg();
    const POINT origin = child->AbsoluteOrigin();
    // The origin is absolute, not added to the saved one: a tile at (6, 6) with a child at (20,
    // 100) gives (26, 106). The DC must therefore have its zero point at the host's client corner.
    dc->SetViewportOrg(origin.x, origin.y);
    child->OnPaint(dc);
    dc->SetViewportOrg(saved);
  }
}

void CVirtualWndBase::InvalidateRect(const RECT* local, BOOL erase) {
  if (!local || !m_pHost || !m_pHost->m_hWnd) return;
  RECT rc = *local;
  LocalRectToHost(&rc);
  ::InvalidateRect(m_pHost->m_hWnd, &rc, erase);
}

void CVirtualWndBase::Invalidate(BOOL erase) {
  if (!IsVisibleInTree()) return;
  const RECT whole{0, 0, Width(), Height()};
  InvalidateRect(&whole, erase);
}

void CVirtualWndBase::OnMouseLeave() {
  if (m_pHoverChild) m_pHoverChild->OnMouseLeave();
  m_pHoverChild = nullptr;
}

void CVirtualWndBase::OnMouseMove(int x, int y) {
  const POINT p{x, y};
  if (m_pHoverChild && !PtInRect(&m_pHoverChild->m_rect, p)) {
    m_pHoverChild->OnMouseLeave();
    m_pHoverChild = nullptr;
  }
  // The hover child keeps receiving moves and the walk goes past it; the first other child
  // under the point becomes the hover child and ends the walk.
  for (CVirtualWndBase* child : m_children) {
    if (!child->m_bVisible || !PtInRect(&child->m_rect, p)) continue;
    // A new hover child gets this move before its OnMouseEnter.
    child->OnMouseMove(x - child->m_rect.left, y - child->m_rect.top);
    if (child == m_pHoverChild) continue;
    m_pHoverChild = child;
    child->OnMouseEnter();
    break;
  }
}

void CVirtualWndBase::OnLButtonDblClk(int x, int y) {
  if (!m_pHoverChild) return;
  m_pPressedChild = m_pHoverChild;
  m_pPressedChild->OnLButtonDblClk(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

// Needs an earlier OnMouseMove: without a hover child the press goes nowhere.
void CVirtualWndBase::OnLButtonDown(int x, int y) {
  if (!m_pHoverChild) return;
  m_pPressedChild = m_pHoverChild;
  m_pPressedChild->OnLButtonDown(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnLButtonUp(int x, int y) {
  if (!m_pPressedChild) return;
  CVirtualWndBase* pressed = m_pPressedChild;
  // Forgotten before the call, so nothing here is touched after the child's handler runs. The
  // child may get coordinates outside itself, such as -10 for a release at x 90 when its left is
  // 100, and has to test them.
  m_pPressedChild = nullptr;
  pressed->OnLButtonUp(x - pressed->m_rect.left, y - pressed->m_rect.top);
}

void CVirtualWndBase::OnRButtonDown(int x, int y) {
  if (!m_pHoverChild) return;
  m_pPressedChild = m_pHoverChild;
  m_pPressedChild->OnRButtonDown(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnRButtonUp(int x, int y) {
  if (!m_pPressedChild) return;
  CVirtualWndBase* pressed = m_pPressedChild;
  m_pPressedChild = nullptr;
  pressed->OnRButtonUp(x - pressed->m_rect.left, y - pressed->m_rect.top);
}

void CVirtualWndBase::OnLanguageChanged() {
  for (CVirtualWndBase* child : m_children) child->OnLanguageChanged();
}

POINT CVirtualWndBase::AbsoluteOrigin() const {
  POINT p{0, 0};
  for (const CVirtualWndBase* e = this; e; e = e->m_pParent) {
    p.x += e->m_rect.left;
    p.y += e->m_rect.top;
  }
  return p;
}

void CVirtualWndBase::HostToLocal(POINT* out, int x, int y) const {
  const POINT o = AbsoluteOrigin();
  *out = POINT{x - o.x, y - o.y};
}

void CVirtualWndBase::LocalToHost(POINT* out, int x, int y) const {
  const POINT o = AbsoluteOrigin();
  *out = POINT{x + o.x, y + o.y};
}

void CVirtualWndBase::LocalRectToHost(RECT* rect) const {
  const POINT o = AbsoluteOrigin();
  OffsetRect(rect, o.x, o.y);
}

void CVirtualWndBase::GetClientRect(RECT* rect) const { *rect = RECT{0, 0, Width(), Height()}; }

BOOL CVirtualWndBase::AddChild(CVirtualWndBase* child, const RECT* rect) {
  // A second entry would paint the child twice and make RemoveAll delete it twice.
  if (!child || std::find(m_children.begin(), m_children.end(), child) != m_children.end()) return FALSE;
  if (rect) child->m_rect = *rect;
  m_children.push_back(child);
  return TRUE;
}

// Call it once per window: duplicates are not checked as in AddChild, and RemoveAll deletes the
// window of each record.
void CVirtualWndBase::AddHostedWnd(CWnd* wnd, const RECT& rect) {
  if (!wnd) return;
  auto* record = new HostedWndRecord;
  record->wnd = wnd;
  record->id = kHostedWndId;
  record->rect = rect;
  record->wantVisible = 0;
  m_hostedWnds.push_back(record);
  m_hostedMap[wnd] = record;
}

HostedWndRecord* CVirtualWndBase::FindHostedWnd(CWnd* wnd) const {
  auto it = m_hostedMap.find(wnd);
  return it == m_hostedMap.end() ? nullptr : it->second;
}

void CVirtualWndBase::PlaceHostedWnd(CWnd* wnd, const RECT& rect) {
  HostedWndRecord* record = FindHostedWnd(wnd);
  if (!record) return;
  // Stored even when the window has no handle yet or stays hidden, so a later PlaceHostedWnds uses
  // the newest place.
  record->rect = rect;
  if (!wnd->m_hWnd) return;
  if (IsVisibleInTree() && record->wantVisible && IsRectInHostView(&rect)) {
    RECT target = rect;
    LocalRectToHost(&target);
    CRect now;
    wnd->GetWindowRect(&now);
    // GetWindowRect answers in screen coordinates, while target is in the host's client
    // coordinates, which MoveWindow takes for a child of the host.
    if (m_pHost && m_pHost->m_hWnd) m_pHost->ScreenToClient(&now);
    // Only a change of the top-left moves the window: moving it on every paint makes it flicker
    // and steal the focus; a change of size alone waits for the next move. A window hidden in
    // place shows again without a move.
    if (now.left == target.left && now.top == target.top) {
      if (!wnd->IsWindowVisible()) wnd->ShowWindow(SW_SHOW);
      return;
    }
    wnd->MoveWindow(target.left, target.top, target.right - target.left, target.bottom - target.top, FALSE);
    wnd->ShowWindow(SW_SHOW);
    wnd->UpdateWindow();
  } else if (wnd->IsWindowVisible()) {
    wnd->ShowWindow(SW_HIDE);
  }
}

// Covers this element's own windows only; those of child elements need a call on the child.
void CVirtualWndBase::PlaceHostedWnds() {
  for (HostedWndRecord* record : m_hostedWnds)
    if (record->wnd && record->wnd->m_hWnd) PlaceHostedWnd(record->wnd, record->rect);
}

int CVirtualWndBase::SetVisible(int show, BOOL allowWindows) {
  for (HostedWndRecord* record : m_hostedWnds) {
    if (!record->wnd || !record->wnd->m_hWnd) continue;
    record->wnd->ShowWindow(show && record->wantVisible && allowWindows ? SW_SHOW : SW_HIDE);
  }
  // Each child takes the same flag, so one hidden on its own shows again when its parent is shown.
  // The caller's allowWindows stops at this element.
  for (CVirtualWndBase* child : m_children) child->SetVisible(show, TRUE);
  const int previous = m_bVisible;
  m_bVisible = show;
  return previous;
}

int CVirtualWndBase::IsVisibleInTree() const {
  for (const CVirtualWndBase* e = m_pParent; e; e = e->m_pParent)
    if (!e->m_bVisible) return 0;
  return m_bVisible;
}

BOOL CVirtualWndBase::IsPointFree(int x, int y) const {
  const POINT p{x, y};
  // A hosted window counts while it has a handle, even when hidden.
  for (const HostedWndRecord* record : m_hostedWnds)
    if (record->wnd && record->wnd->m_hWnd && PtInRect(&record->rect, p)) return FALSE;
  for (const CVirtualWndBase* child : m_children)
    if (PtInRect(&child->m_rect, p)) return FALSE;
  return TRUE;
}

BOOL CVirtualWndBase::IsRectInHostView(const RECT* local) const {
  if (!local || !m_pHost || !m_pHost->m_hWnd) return FALSE;
  RECT rc = *local;
  LocalRectToHost(&rc);
  CRect client;
  m_pHost->GetClientRect(&client);
  auto* host = dynamic_cast<const IVirtualWndHost*>(m_pHost);
  // With a client width of 500 and the bar shown the view ends at 484, so a rectangle starting at
  // 488 is out of view; one overlapping pixel is enough to be in it.
  if (host && host->IsVScrollBarVisible()) client.right -= kScrollBarWidth;
  RECT meet;
  return IntersectRect(&meet, &rc, &client);
}
