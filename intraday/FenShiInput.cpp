// The intraday chart's mouse, wheel and keys: the drawn-line cursors and pointer confinement, the
// cross cursor and its key stepping, indicator selection, the sub-pane title buttons, the day
// keys and the keys the view acts on.
#include <algorithm>

#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "intraday/FenShiWnd.h"
#include "kline/KLineView.h"
#include "platform/win/qt/CursorService.h"

namespace {

constexpr UINT kFenShiInputIndicatorParamsCommand = 33416;
constexpr UINT kFenShiInputDeleteIndicatorCommand = 33415;
constexpr int kIntradayFamily = 1;
constexpr int kEraserTool = 33;

bool FenShiInputPtIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

CKLineView* FenShiInputViewOf(CVirtualScreen* screen) { return dynamic_cast<CKLineView*>(FindChartViewWnd(screen)); }

}  // namespace

int IntradayCursorFor(BOOL onHandle, BOOL isMoving, BOOL isHovering, int tool) {
  if (onHandle) return CFenShiDrawLineMgr::kSelectCursor;
  if (tool == kEraserTool && isHovering) return CFenShiDrawLineMgr::kEraseCursor;
  if (isMoving) return CFenShiDrawLineMgr::kMoveCursor;
  if (isHovering) return CFenShiDrawLineMgr::kHoverCursor;
  if (tool >= 0 && tool <= 32) return CFenShiDrawLineMgr::kDrawCursor;
  return -1;
}

CFenShiDrawLineMgr* CFenShiWnd::ShownManager(int pane) const {
  if (!m_ppDrawLineMgrs || pane < 0 || pane >= kPaneCount || !m_panes[std::size_t(pane)]->shown) return nullptr;
  return m_ppDrawLineMgrs[pane];
}

void CFenShiWnd::PostToView(UINT command) {
  if (!m_pScreen || !m_pScreen->m_hWnd) return;
  if (HWND view = ::GetParent(m_pScreen->m_hWnd)) ::PostMessageW(view, WM_COMMAND, command, 0);
}

BOOL CFenShiWnd::OnSetCursor(int, int) {
  const int tool = GetKLineWndShared().currentTool[kIntradayFamily];
  BOOL set = FALSE;
  for (int i = 0; i < kPaneCount; ++i) {
    const CFenShiDrawLineMgr* m = ShownManager(i);
    if (!m) continue;
    const int which = IntradayCursorFor(m->onHandle, m->isMoving, m->isHovering, tool);
    if (which < 0) continue;
    // A later pane's cursor wins; a cursor the tools have not loaded leaves the shape alone.
    if (HCURSOR cursor = CFenShiDrawLineMgr::GetCursor(CFenShiDrawLineMgr::Cursor(which))) {
      ::SetCursor(cursor);
      set = TRUE;
    }
  }
  return set;
}

void CFenShiWnd::OnMouseEnter() {
  m_bMouseInside = TRUE;
  if (!m_pScreen || !m_pScreen->m_hWnd) return;
  for (int i = 0; i < kPaneCount; ++i) {
    const CFenShiDrawLineMgr* m = ShownManager(i);
    if (!m || !(m->isPlacing || m->isMoving || m->onHandle)) continue;
    // A gesture under way keeps the pointer on its pane's plot.
    const int top = GetPaneTitleHeight(i);
    POINT a{}, b{};
    m_pScreen->ChildToHost(&a, this, kAxisWidth, top);
    m_pScreen->ChildToHost(&b, this, m_nWidth - kAxisWidth, top + m_panes[std::size_t(i)]->height - 19);
    ::ClientToScreen(m_pScreen->m_hWnd, &a);
    ::ClientToScreen(m_pScreen->m_hWnd, &b);
    const RECT clip{a.x, a.y, b.x, b.y};
    ::ClipCursor(&clip);
  }
}

void CFenShiWnd::OnMouseLeave() {
  m_bMouseInside = FALSE;
  ::ClipCursor(nullptr);
  Invalidate(2);
}

void CFenShiWnd::OnMouseMove(int x, int y) {
  if (!m_bData || m_points.empty() || (x == m_nMouseX && y == m_nMouseY)) return;
  for (int i = 0; i < kPaneCount; ++i)
    if (CFenShiDrawLineMgr* m = ShownManager(i)) m->OnMouseMove(x, y);
  std::vector<RECT> rects;
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown) continue;
    for (TitleButton& b : m_panes[std::size_t(i)]->titleButtons) {
      const BYTE inside = FenShiInputPtIn(b.rect, x, y) ? 1 : 0;
      if (b.highlighted == inside) continue;
      b.highlighted = inside;
      rects.push_back(b.rect);
    }
  }
  CollectCursorMarks(rects);
  m_nMouseX = x;
  m_nMouseY = y;
  m_dMouseX = x;
  m_dMouseY = y;
  BuildCursorInfo();
  CollectCursorMarks(rects);
  if (m_pScreen && m_pScreen->FindNode(this))
    for (const RECT& r : rects) m_pScreen->InvalidateChild(2, this, &r);
}

void CFenShiWnd::OnMouseWheel(int delta) {
  if (std::int16_t(delta) > 0) StepUp();
  else if (delta & 0x8000) StepDown();
}

void CFenShiWnd::OnLButtonDblClk(int x, int y) {
  m_bCrossCursor = m_bCrossCursor ? FALSE : TRUE;
  SaveState(nullptr);
  BuildCursorInfo();
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  int pane = 0, part = 0;
  if (m_bData && HasDays() && !m_points.empty() && HitTest(m_nMouseX, m_nMouseY, &pane, &part)) {
    IndicatorResultSet* hit = nullptr;
    if (pane == 0 && part == 1) {
      HitTestMainTitle(&hit, x, y);
    } else if (pane == 0 && part == 2) {
      for (const auto& set : m_mainSets)
        if (HitTestIndicator(set.get(), 0, x, y)) {
          hit = set.get();
          break;
        }
    } else if (pane > 0) {
      IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
      if (HitTestIndicator(set, pane, x, y)) hit = set;
      m_nCurrentSubPane = pane;
      if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
    }
    if (hit) {
      m_nSelectedPane = pane;
      m_pSelectedSet = hit;
      PostToView(kFenShiInputIndicatorParamsCommand);
    }
  }
  Invalidate(0);
}

void CFenShiWnd::OnLButtonDown(int x, int y) {
  if (!m_bData || m_points.empty()) return;
  SelectIndicatorAt(x, y);
  BOOL taken = FALSE;
  for (int i = 0; i < kPaneCount; ++i)
    if (CFenShiDrawLineMgr* m = ShownManager(i)) taken = m->OnLButtonDown(x, y) || taken;
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown) continue;
    for (TitleButton& b : m_panes[std::size_t(i)]->titleButtons) {
      if (!FenShiInputPtIn(b.rect, x, y)) continue;
      b.lineShown = b.lineShown ? 0 : 1;
      if (b.header) {
        m_nSelectedPane = i;
        m_pSelectedSet = m_subSets[std::size_t(i - 1)].get();
        PostToView(kFenShiInputIndicatorParamsCommand);
        break;
      }
      if (m_pScreen && m_pScreen->FindNode(this)) m_pScreen->InvalidateChild(2, this, &b.rect);
      Invalidate(0);
    }
  }
  if (!taken) Invalidate(0);
}

void CFenShiWnd::OnLButtonUp(int x, int y) {
  if (!m_bData || m_points.empty()) return;
  for (int i = 0; i < kPaneCount; ++i)
    if (CFenShiDrawLineMgr* m = ShownManager(i)) m->OnLButtonUp(x, y);
}

void CFenShiWnd::OnRButtonDown(int x, int y) {
  SelectIndicatorAt(x, y);
  Invalidate(0);
}

void CFenShiWnd::OnRButtonUp(int x, int y) {
  BOOL taken = FALSE;
  if (m_bData && !m_points.empty())
    for (int i = 0; i < kPaneCount; ++i)
      if (CFenShiDrawLineMgr* m = ShownManager(i)) taken = m->OnRButtonUp(x, y) || taken;
  if (taken) return;
  if (CKLineView* view = FenShiInputViewOf(m_pScreen)) view->ShowContextMenu();
}

void CFenShiWnd::OnKeyDown(UINT key) {
  CKLineView* view = FenShiInputViewOf(m_pScreen);
  switch (key) {
    case VK_UP: StepUp(); break;
    case VK_DOWN: StepDown(); break;
    case VK_ESCAPE:
      if (m_bData && m_bCrossCursor) {
        m_bCrossCursor = FALSE;
        SaveState(nullptr);
        BuildCursorInfo();
        Invalidate(0);
      } else if (view) {
        view->LeaveChartByEscape();
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: StepCrossCursor(key == VK_LEFT); break;
    case VK_RETURN:
      if (view) view->ToggleChartMode();
      break;
    case VK_PRIOR:
      if (view) view->StepProduct(FALSE);
      break;
    case VK_NEXT:
      if (view) view->StepProduct(TRUE);
      break;
    case VK_DELETE:
      if (m_pSelectedSet) {
        PostToView(kFenShiInputDeleteIndicatorCommand);
      } else {
        for (int i = 0; i < kPaneCount; ++i)
          if (CFenShiDrawLineMgr* m = ShownManager(i)) m->DeleteOnKey();
      }
      break;
    default: break;
  }
}

void CFenShiWnd::StepCrossCursor(bool left) {
  if (!m_bData || m_points.empty()) return;
  const int n = PointCount();
  int i;
  if (m_bCrossCursor) {
    const int k = XToIndex(m_dMouseX);
    if (k < 0 || k > n - 1) {
      i = n - 1;
    } else if (left) {
      if (k == 0) return;
      i = k - 1;
    } else {
      if (k == n - 1) return;
      i = k + 1;
    }
  } else {
    m_bCrossCursor = TRUE;  // shown by a key: no snapshot
    i = left ? n - 1 : 0;
  }
  m_dMouseX = i * m_dMinuteStep + kAxisWidth;
  m_dMouseY = ValueToY(Point(i).price, 0);
  m_nMouseX = int(m_dMouseX);
  m_nMouseY = int(m_dMouseY);
  BuildCursorInfo();
  Invalidate(0);
  if (!m_pScreen || !m_pScreen->m_hWnd || !m_pScreen->FindNode(this)) return;
  POINT p{};
  m_pScreen->ChildToHost(&p, this, m_nMouseX, m_nMouseY);
  ::ClientToScreen(m_pScreen->m_hWnd, &p);
  ::SetCursorPos(p.x, p.y);
}
