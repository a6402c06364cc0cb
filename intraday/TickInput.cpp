// The tick chart's mouse, wheel and keys: the time-strip drag that scrolls the ticks, the band,
// the cross cursor and its key stepping, indicator selection, the sub-pane title buttons, zoom and
// the keys the view acts on.
#include <algorithm>
#include <cmath>

#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "drawlines/TickDrawLineMgr.h"
#include "intraday/TickWnd.h"
#include "kline/KLineView.h"
#include "platform/win/qt/CursorService.h"

namespace {

constexpr UINT kTickInputIndicatorParamsCommand = 33416;
constexpr UINT kTickInputDeleteIndicatorCommand = 33415;

bool TickInputPtIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

CKLineView* TickInputViewOf(CVirtualScreen* screen) { return dynamic_cast<CKLineView*>(FindChartViewWnd(screen)); }

}  // namespace

void CTickWnd::PostToView(UINT command) {
  if (!m_pScreen || !m_pScreen->m_hWnd) return;
  if (HWND view = ::GetParent(m_pScreen->m_hWnd)) ::PostMessageW(view, WM_COMMAND, command, 0);
}

BOOL CTickWnd::OnSetCursor(int x, int y) {
  if (m_bLButtonDown ? m_bTimeDrag : OnTimeStrip(x, y)) {
    ::SetCursor(CKLineWnd::GetLeftRightCursor());
    return TRUE;
  }
  BOOL set = FALSE;
  for (int i = 0; i < kPaneCount; ++i)
    if (CTickDrawLineMgr* m = ShownManager(i)) set = m->OnSetCursor(x, y) || set;
  return set;
}

void CTickWnd::OnMouseEnter() {
  m_bMouseInside = TRUE;
  if (!m_pScreen || !m_pScreen->m_hWnd) return;
  for (int i = 0; i < kPaneCount; ++i) {
    const CTickDrawLineMgr* m = ShownManager(i);
    if (!m || !(m->isPlacing || m->isMoving || m->onHandle)) continue;
    // A gesture under way keeps the pointer on its pane's plot.
    const int top = GetPaneTitleHeight(i);
    POINT a{}, b{};
    m_pScreen->ChildToHost(&a, this, GetTickLeftAxisWidth(), top);
    m_pScreen->ChildToHost(&b, this, GetTickLeftAxisWidth() + m_nWidth - kAxisWidth,
                           top + m_panes[std::size_t(i)]->height - 19);
    ::ClientToScreen(m_pScreen->m_hWnd, &a);
    ::ClientToScreen(m_pScreen->m_hWnd, &b);
    const RECT clip{a.x, a.y, b.x, b.y};
    ::ClipCursor(&clip);
  }
}

void CTickWnd::OnMouseLeave() {
  m_bMouseInside = FALSE;
  ::ClipCursor(nullptr);
  Invalidate(2);
}

void CTickWnd::DragTimeStrip(int x) {
  const int k = int(std::trunc((x - m_nDragLastX) / UsableStep(m_dTickStep)));
  if (k == 0 || (k < 0 && !m_bDragOlder && KeyOf(First()) == m_nDragFirstKey)) return;
  m_nDragLastX += int(std::trunc(k * m_dTickStep));
  m_bDragOlder = k > 0;
  m_nDragFirstKey = KeyOf(First());
  const int first = First(), last = Last();
  if (k > 0) {
    // Older ticks come in from the left.
    if (m_nRightBlankTicks > 0) {
      m_nRightBlankTicks = std::max(0, m_nRightBlankTicks - k);
      // Never before the earliest tick the store kept.
      BOOL loaded = SetTickAnchor(KeyOf(KeptIndex(first - k)), FALSE, TRUE);
      if (!loaded) loaded = SetTickAnchor(-1, FALSE, FALSE);
      Reload(loaded);
      if (m_pScreen && m_pScreen->FindNode(this))
        if (CDC* dc = m_pScreen->GetChildDC(0, this)) {
          DrawTickLine(dc);
          m_pScreen->ReleaseChildDC(0, dc);
        }
      return;
    }
    if (k >= VisibleCount()) ScrollPageLeft();
    else {
      Reload(SetTickAnchor(KeyOf(last - k), FALSE, FALSE));
      Invalidate(0);
    }
    return;
  }
  // Newer ticks come in from the right.
  if (m_nAnchorKey == -1) {
    m_nRightBlankTicks += -k;
    const int capacity = GetTickCapacity();
    if (m_nRightBlankTicks <= 0) return;
    if (m_nRightBlankTicks >= capacity) {
      m_nRightBlankTicks = capacity - 2;
      return;
    }
    BOOL loaded = FALSE;
    // Past the newest tick the chart follows it.
    if (first - k <= last) loaded = SetTickAnchor(KeyOf(first - k), FALSE, TRUE);
    if (!loaded) loaded = SetTickAnchor(-1, FALSE, FALSE);
    Reload(loaded);
    Invalidate(0);
    return;
  }
  if (-k >= VisibleCount()) {
    ScrollPageRight();
  } else {
    Reload(SetTickAnchor(KeyOf(first - k), FALSE, TRUE));
    Invalidate(0);
  }
}

void CTickWnd::OnMouseMove(int x, int y) {
  if (!m_bData || !HasTicks() || (x == m_nMouseX && y == m_nMouseY)) return;
  if (m_bTimeDrag) {
    DragTimeStrip(x);
    return;
  }
  if (m_bBand) {
    std::vector<RECT> rects;
    CollectBandRects(rects);
    m_ptBandCurrent = POINT{x, y};
    CollectBandRects(rects);
    if (m_pScreen && m_pScreen->FindNode(this))
      for (const RECT& r : rects) m_pScreen->InvalidateChild(2, this, &r);
    return;
  }
  for (int i = 0; i < kPaneCount; ++i)
    if (CTickDrawLineMgr* m = ShownManager(i)) m->OnMouseMove(x, y);
  std::vector<RECT> rects;
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown) continue;
    for (TitleButton& b : m_panes[std::size_t(i)]->titleButtons) {
      const BYTE inside = TickInputPtIn(b.rect, x, y) ? 1 : 0;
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

void CTickWnd::OnMouseWheel(int delta) {
  if (std::int16_t(delta) > 0) ZoomIn();
  else if (delta & 0x8000) ZoomOut();
}

void CTickWnd::OnLButtonDblClk(int x, int y) {
  m_bCrossCursor = m_bCrossCursor ? FALSE : TRUE;
  SaveState(nullptr);
  BuildCursorInfo();
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  int pane = 0, part = 0;
  if (m_bData && HasTicks() && HitTest(m_nMouseX, m_nMouseY, &pane, &part) && pane > 0) {
    IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
    if (HitTestIndicator(set, pane, x, y)) {
      m_nSelectedPane = pane;
      m_pSelectedSet = set;
      PostToView(kTickInputIndicatorParamsCommand);
    }
    m_nCurrentSubPane = pane;
    if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
  }
  Invalidate(0);
}

void CTickWnd::OnLButtonDown(int x, int y) {
  m_bLButtonDown = TRUE;
  if (!m_bData || !HasTicks()) return;
  if (OnTimeStrip(x, y)) {
    m_bTimeDrag = TRUE;
    m_nDragLastX = x;
    m_nDragFirstKey = 0;
    return;
  }
  SelectAt(x, y);
  BOOL taken = FALSE;
  for (int i = 0; i < kPaneCount; ++i)
    if (CTickDrawLineMgr* m = ShownManager(i)) taken = m->OnLButtonDown(x, y) || taken;
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown) continue;
    for (TitleButton& b : m_panes[std::size_t(i)]->titleButtons) {
      if (!TickInputPtIn(b.rect, x, y)) continue;
      b.lineShown = b.lineShown ? 0 : 1;
      if (b.header) {
        m_nSelectedPane = i;
        m_pSelectedSet = m_subSets[std::size_t(i - 1)].get();
        PostToView(kTickInputIndicatorParamsCommand);
        break;
      }
      if (m_pScreen && m_pScreen->FindNode(this)) m_pScreen->InvalidateChild(2, this, &b.rect);
      Invalidate(0);
    }
  }
  if (!taken) {
    m_bBand = TRUE;
    m_ptBandStart = m_ptBandCurrent = POINT{x, y};
    Invalidate(0);
  }
}

void CTickWnd::OnLButtonUp(int x, int y) {
  m_bLButtonDown = FALSE;
  if (m_bTimeDrag) {
    m_bTimeDrag = FALSE;
    Invalidate(0);
  }
  if (!m_bData || !HasTicks()) return;
  if (m_bBand) {
    // Releasing a band only erases it.
    std::vector<RECT> rects;
    CollectBandRects(rects);
    m_bBand = FALSE;
    if (m_pScreen && m_pScreen->FindNode(this))
      for (const RECT& r : rects) m_pScreen->InvalidateChild(2, this, &r);
    return;
  }
  for (int i = 0; i < kPaneCount; ++i)
    if (CTickDrawLineMgr* m = ShownManager(i)) m->OnLButtonUp(x, y);
}

void CTickWnd::OnRButtonDown(int x, int y) {
  SelectAt(x, y);
  Invalidate(0);
}

void CTickWnd::OnRButtonUp(int x, int y) {
  BOOL taken = FALSE;
  if (m_bData && HasTicks())
    for (int i = 0; i < kPaneCount; ++i)
      if (CTickDrawLineMgr* m = ShownManager(i)) taken = m->OnRButtonUp(x, y) || taken;
  if (taken) return;
  if (CKLineView* view = TickInputViewOf(m_pScreen)) view->ShowContextMenu();
}

void CTickWnd::OnKeyDown(UINT key) {
  CKLineView* view = TickInputViewOf(m_pScreen);
  switch (key) {
    case VK_UP: ZoomIn(); break;
    case VK_DOWN: ZoomOut(); break;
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
        PostToView(kTickInputDeleteIndicatorCommand);
      } else {
        for (int i = 0; i < kPaneCount; ++i)
          if (CTickDrawLineMgr* m = ShownManager(i)) m->DeleteOnKey();
      }
      break;
    default: break;
  }
}

void CTickWnd::StepCrossCursor(bool left) {
  if (!m_bData || !HasTicks()) return;
  int i;
  if (m_bCrossCursor) {
    const int k = XToIndex(m_dMouseX);
    if (k < First() || k > Last()) {
      i = Last();
    } else if (left && k == First()) {
      if (m_nAnchorKey == 0) return;
      const BOOL moved = VisibleCount() > 1 ? SetTickAnchor(KeyOf(Last() - 1), FALSE, FALSE)
                                            : SetTickAnchor(KeyOf(Last()), TRUE, FALSE);
      if (!moved) return;
      i = First();
    } else if (!left && k == Last()) {
      if (m_nAnchorKey == -1) return;
      const BOOL moved = VisibleCount() > 1 ? SetTickAnchor(KeyOf(First() + 1), FALSE, TRUE)
                                            : SetTickAnchor(KeyOf(First()), TRUE, TRUE);
      if (!moved) return;
      i = Last();
    } else {
      i = left ? k - 1 : k + 1;
    }
  } else {
    m_bCrossCursor = TRUE;
    SaveState(nullptr);
    i = left ? Last() : First();
  }
  if (!HasTicks()) return;
  m_dMouseX = IndexToX(i);
  m_dMouseY = ValueToY(Tick(i).price, 0);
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
