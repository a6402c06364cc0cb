// The order lines under the mouse: hover arms a line (handles, tool tip, cursor), a press picks
// it up and a second press drops it at a new price, which opens the trading side's modify dialog
// (nothing is sent from here); a handle moves only the label; the set icons open the line and
// label menus. The preview and the handles are drawn NOT-XOR on the window so that drawing them
// again takes them off; the overlay pass draws them again after every repaint.
#include <vector>

#include "chartwnd/VirtualScreen.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/MenuModel.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "trading/TradeOrders.h"

namespace {

constexpr UINT_PTR kOrderDragTipToolId = 1;  // the view's one tool on its screen window
constexpr int kOrderDragBand = 2;            // pixels above and below a line that still hit it
// Menu ids of the line and label menus.
constexpr UINT kOrderDragAct = 1, kOrderDragModify = 2, kOrderDragLeft = 4, kOrderDragRight = 6;

// Edges included (the plot, the handles).
bool OrderDragInside(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
// Right and bottom edges excluded (the set icons).
bool OrderDragInIcon(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
// The icon is the left end of the label inside its one-pixel frame, 18 pixels wide: a label at
// left 40 has its icon from 41 up to, but not including, 59.
RECT OrderDragIconRect(const RECT& label) { return RECT{label.left + 1, label.top + 1, label.left + 19, label.bottom - 1}; }
RECT OrderDragInflated(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The "位置" sub-menu: left, centre, right with the current one checked (the menu owns it).
void AppendOrderDragPositionMenu(CMenu& menu, int current) {
  HMENU positions = ::CreatePopupMenu();
  const CString names[] = {LanguageText(u"左", u"左", u"Left"), LanguageText(u"中", u"中", u"Centre"),
                           LanguageText(u"右", u"右", u"Right")};
  // Position i gets the id kOrderDragLeft + i, so ids 4, 5 and 6 stand for 0, 1 and 2. The menus
  // get the position back by subtracting kOrderDragLeft, which needs the three ids to stay
  // consecutive.
  for (UINT i = 0; i < 3; ++i)
    ::AppendMenuW(positions, MF_STRING | (int(i) == current ? MF_CHECKED : 0), kOrderDragLeft + i, names[i].GetString());
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(positions), LanguageText(u"位置", u"位置", u"Position"));
}

}  // namespace

// ---------------------------------------------------------------- geometry

RECT CKLineOrderLines::PlotFromGeometry() const {
  // Asks the owner for its geometry as it is now; m_plot is the stored rectangle that the hit
  // tests and the drawing use.
  if (!m_pOwner) return RECT{};
  const int top = m_pOwner->GetPlotTop(0);
  return RECT{m_pOwner->GetKLineLeftAxisWidth(), top, m_pOwner->GetKLinePlotRight(), top + m_pOwner->GetPlotHeight(0)};
}

// Also hands the row back through y. A price that has no row, or a row on or beyond the plot's top
// or bottom edge, is out of the band.
bool CKLineOrderLines::InBand(const OrderLineItem& line, int* y) const {
  return PriceToY(line.price, y) && *y > m_pOwner->GetPlotTop(0) && *y < m_pOwner->GetPlotBottom(0);
}

POINT CKLineOrderLines::ToScreen(int x, int y) const {
  POINT p{x, y};
  // Without a screen the point comes back unchanged, in the window's own coordinates.
  if (!m_pOwner || !m_pOwner->m_pScreen) return p;
  m_pOwner->m_pScreen->ChildToHost(&p, m_pOwner, x, y);
  ::ClientToScreen(m_pOwner->m_pScreen->m_hWnd, &p);
  return p;
}

void CKLineOrderLines::InvalidateRect(int layer, const RECT& rect) const {
  // The owner is looked up first, because it has to be a node of the screen for its area to be
  // invalidated.
  if (m_pOwner && m_pOwner->m_pScreen && m_pOwner->m_pScreen->FindNode(m_pOwner))
    m_pOwner->m_pScreen->InvalidateChild(layer, m_pOwner, &rect);
}

DWORD CKLineOrderLines::OwnerCode() const { return DWORD(m_pOwner ? m_pOwner->m_nId : m_nProductId); }

// Each handle is a 6 by 6 square on the line, one near each end: a line from x 60 to 800 at y 200
// has them at 72 to 78 and 776 to 782, from 197 to 203.
RECT CKLineOrderLines::GetOrderLineHandleRect(const OrderLineItem& line, int handle) {
  if (handle == 0) return RECT{line.x1 + 12, line.y1 - 3, line.x1 + 18, line.y1 + 3};
  return RECT{line.x2 - 24, line.y2 - 3, line.x2 - 18, line.y2 + 3};
}

// The id alone does not identify a line; the kind has to match too. The pointer belongs to
// m_lines, so look it up again after anything that may change the list.
OrderLineItem* CKLineOrderLines::FindLine(DWORD id, WORD kind) {
  for (auto& line : m_lines)
    if (line->id == id && line->kind == kind) return line.get();
  return nullptr;
}

// ---------------------------------------------------------------- hit tests

OrderLineItem* CKLineOrderLines::HitTestLine(int x, int y) {
  // The first line within two pixels of the pointer wins, from its left end to the plot's right
  // edge. A hit also leaves a copy of the line in the shared state.
  if (!m_pOwner || !OrderDragInside(m_plot, x, y)) return nullptr;
  for (auto& line : m_lines) {
    int at = 0;
    if (!InBand(*line, &at)) continue;
    if (y >= line->y1 - kOrderDragBand && y <= line->y1 + kOrderDragBand && x >= line->x1) {
      Shared().armed = *line;
      return line.get();
    }
  }
  return nullptr;
}

OrderLineItem* CKLineOrderLines::HitTestSetIcon(int x, int y) {
  if (!m_pOwner) return nullptr;
  // A line out of the band is not drawn: its last label is gone from the screen.
  for (auto& line : m_lines) {
    int at = 0;
    if (InBand(*line, &at) && OrderDragInIcon(OrderDragIconRect(line->label), x, y)) return line.get();
  }
  return nullptr;
}

OrderLineAverage* CKLineOrderLines::HitTestAverageIcon(int x, int y) {
  if (!m_bShowAverageLine) return nullptr;
  // A side whose volume is below 0.001 counts as having no average line, so its label cannot be
  // hit.
  for (OrderLineAverage* a : {&m_buyAverage, &m_sellAverage})
    if (a->volume >= 0.001 && OrderDragInIcon(OrderDragIconRect(a->label), x, y)) return a;
  return nullptr;
}

// ---------------------------------------------------------------- drawing

void CKLineOrderLines::DrawHandles(CDC* dc, const OrderLineItem& line) {
  // The caller sets the drawing mode. OnMouseMove and DrawOverlay use NOT-XOR, so a second call
  // with the same line, clip and window content removes the handles.
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&m_plot);
  CPen pen(PS_SOLID, 1, kLineColour);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const RECT a = GetOrderLineHandleRect(line, 0), b = GetOrderLineHandleRect(line, 1);
  dc->Rectangle(&a);
  if (!::EqualRect(&a, &b)) dc->Rectangle(&b);
  // The old objects go back before the pen is destroyed at the end of the function; a pen must not
  // be deleted while it is selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->RestoreDC(saved);
}

void CKLineOrderLines::DrawPreview(CDC* dc) {
  // The shape follows from m_armedCopy, m_ptPress and m_ptLast alone. To take a preview off, this
  // has to run again before any of the three changes.
  OrderLineItem preview = m_armedCopy;
  preview.preview = 1;
  const int dy = m_ptLast.y - m_ptPress.y, dx = m_ptLast.x - m_ptPress.x;
  preview.x1 += dx, preview.x2 += dx;
  preview.y1 += dy;
  const int low = m_plot.top + 1, high = m_plot.bottom - 1;
  // Kept one pixel inside the plot: with a top of 20, a line at 50 dragged up by 40 is drawn at
  // 21, not 10.
  preview.y1 = preview.y1 < low ? low : preview.y1 > high ? high : preview.y1;
  preview.y2 = preview.y1;
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&m_plot);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  DrawLine(dc, &preview, kPreviewColour, TRUE);
  dc->SetROP2(oldRop);
  dc->RestoreDC(saved);
}

void CKLineOrderLines::DrawOverlay(CDC* dc) {
  if (!dc || !m_pOwner) return;
  // The flags tell what was on the window before the repaint wiped it, so one drawing brings it
  // back. A label move has no preview.
  if (m_bDragging && m_bPreviewDrawn && !m_bLabelMove) DrawPreview(dc);
  if (m_bHandlesShown) {
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    DrawHandles(dc, m_armedCopy);
    dc->SetROP2(oldRop);
  }
}

// ---------------------------------------------------------------- moves

void CKLineOrderLines::ClearHoverIcon() {
  if (m_nHoverKind == 0 && m_nHoverId == 0) return;
  // The hovered line is remembered by id and kind and looked up again, since it may have been
  // removed in the meantime. If it has, there is no icon left to repaint.
  const OrderLineItem* line = FindLine(m_nHoverId, m_nHoverKind);
  m_nHoverKind = 0;
  m_nHoverId = 0;
  if (line) InvalidateRect(1, OrderDragIconRect(line->label));
}

BOOL CKLineOrderLines::OnMouseMove(int x, int y) {
  m_bOverHandle = FALSE;
  CVirtualScreen* screen = m_pOwner ? m_pOwner->m_pScreen : nullptr;
  // This DC is handed back at the end of the method, so a return added in between has to release
  // it as well.
  CDC* dc = screen ? screen->GetChildDC(-1, m_pOwner) : nullptr;
  if (!dc) return FALSE;

  ClearHoverIcon();
  if (const OrderLineItem* icon = HitTestSetIcon(x, y)) {
    m_nHoverKind = icon->kind;
    m_nHoverId = icon->id;
    InvalidateRect(1, OrderDragIconRect(icon->label));
  }

  // Uses the copy the handles were drawn from, so it has to run before m_armedCopy takes on
  // another line.
  const auto eraseHandles = [&] {
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    DrawHandles(dc, m_armedCopy);
    dc->SetROP2(oldRop);
    m_bHandlesShown = FALSE;
  };
  if (!m_bDragging) {
    if (const OrderLineItem* hit = HitTestLine(x, y)) {
      // Handles shown for another line (or the same line since moved) come off first.
      const bool moved = hit->id != m_armedCopy.id || hit->kind != m_armedCopy.kind || hit->x1 != m_armedCopy.x1 ||
                         hit->y1 != m_armedCopy.y1 || hit->x2 != m_armedCopy.x2;
      if (m_bHandlesShown && moved) eraseHandles();
      m_bArmed = TRUE;
      m_armedCopy = *hit;
      // Handles already on the window for this same line must not be drawn again, because the
      // second drawing would erase them.
      if (!m_bHandlesShown) {
        const int oldRop = dc->SetROP2(R2_NOTXORPEN);
        DrawHandles(dc, m_armedCopy);
        dc->SetROP2(oldRop);
        m_bHandlesShown = TRUE;
      }
      for (int h : {0, 1})
        if (OrderDragInside(GetOrderLineHandleRect(m_armedCopy, h), x, y)) m_bOverHandle = TRUE;
      UpdateToolTip(TRUE, x, y);
    } else {
      // Off all lines, the armed state goes together with the tool tip, and the handles come off.
      if (m_bArmed) {
        m_bArmed = FALSE;
        UpdateToolTip(FALSE, x, y);
      }
      if (m_bHandlesShown) {
        eraseHandles();
        Invalidate(1);
      }
    }
  } else if (m_bLabelMove) {
    if (OrderLineItem* line = FindLine(m_armedCopy.id, m_armedCopy.kind)) {
      // Marks the label as placed by hand, at a ratio that follows the pointer. Choosing a
      // position in the line's menu sets custom back to 0.
      line->custom = 1;
      line->labelRatio = float(DivideRounded(0, x, m_plot.right - m_plot.left));
      int at = 0;
      // A strip of ten pixels above and below the line, over the plot's whole width, covers the
      // label's old and new place.
      if (PriceToY(line->price, &at)) InvalidateRect(1, RECT{m_plot.left, at - 10, m_plot.right, at + 10});
    }
    UpdateToolTip(FALSE, x, y);
  } else {
    // The order is fixed: take off the preview at the old point, store the new point, draw again.
    // Storing first would leave the old preview behind and add a stray one.
    if (m_bPreviewDrawn) DrawPreview(dc);  // the last preview comes off
    m_ptLast = POINT{x, y};
    DrawPreview(dc);
    m_bPreviewDrawn = TRUE;
    if (m_bHandlesShown) eraseHandles();
    UpdateToolTip(FALSE, x, y);
  }
  screen->ReleaseChildDC(-1, dc);
  return m_bArmed || m_bDragging;
}

void CKLineOrderLines::UpdateToolTip(BOOL show, int x, int y) {
  CString text;
  RECT rect{};
  if (show && OrderDragInside(m_plot, x, y)) {
    // The handle's text comes before the line's. A position line has no text of its own, in
    // keeping with OnLButtonDown, which lets only its label move.
    if (m_bOverHandle) text = LoadTextRes(33475);
    else if (m_armedCopy.kind != kOrderLinePosition) text = LoadTextRes(33466);
    if (!text.IsEmpty()) {
      POINT origin{};
      if (m_pOwner && m_pOwner->m_pScreen) m_pOwner->m_pScreen->GetNodeOrigin(&origin, m_pOwner->m_pScreen->FindNode(m_pOwner));
      // The area reaches 100 pixels to each side of the pointer, shifted by the owner's origin
      // into the screen window's coordinates.
      rect = RECT{x - 100 + origin.x, y - 100 + origin.y, x + 100 + origin.x, y + 100 + origin.y};
    }
  }
  OrderLineShared& shared = Shared();
  // The tip is touched only when its text changes, not on each mouse move. The last text is kept
  // in the shared state.
  if (text != shared.lastTip) SetTip(text, rect);
  shared.lastTip = text;
}

void CKLineOrderLines::SetTip(const CString& text, const RECT& rect) {
  if (!m_pToolTip || !m_pToolTip->m_hWnd || !m_pOwner || !m_pOwner->m_pScreen) return;
  m_pToolTip->UpdateTipText(text, m_pOwner->m_pScreen, kOrderDragTipToolId);
  m_pToolTip->SetToolRect(m_pOwner->m_pScreen, kOrderDragTipToolId, &rect);
}

// ---------------------------------------------------------------- presses

void CKLineOrderLines::ClipToPlot(bool labelRow) {
  RECT clip = PlotFromGeometry();
  // For a label move the pointer is held in a row one pixel high at the line, so it can go
  // sideways only, and 100 pixels inside each edge: a plot from 60 to 860 leaves 160 to 760.
  if (labelRow) clip = RECT{m_plot.left + 100, m_armedCopy.y1, m_plot.right - 100, m_armedCopy.y1 + 1};
  // ClipCursor takes screen coordinates, so both corners are converted first.
  const POINT a = ToScreen(clip.left, clip.top), b = ToScreen(clip.right, clip.bottom);
  const RECT onScreen{a.x, a.y, b.x, b.y};
  ::ClipCursor(&onScreen);
}

bool CKLineOrderLines::ChooseLineAt(int x, int y) {
  // Holds copies, so the entries stay valid while the menu is open even if m_lines changes.
  std::vector<OrderLineItem> candidates;
  for (const auto& line : m_lines) {
    int at = 0;
    if (line->kind != kOrderLinePosition && InBand(*line, &at) && y >= line->y1 - kOrderDragBand &&
        y <= line->y1 + kOrderDragBand && x >= line->x1)
      candidates.push_back(*line);
  }
  // With one line or none under the pointer there is nothing to ask, and m_armedCopy stays as it
  // is.
  if (candidates.size() < 2) return true;
  CMenu menu;
  UINT chosen = 0;
  if (menu.CreatePopupMenu()) {
    // Ids start at 1, because TrackPopupMenu returns 0 when the menu is closed without a choice.
    for (std::size_t i = 0; i < candidates.size(); ++i) AddLineChoiceItem(menu, candidates[i], UINT(i + 1));
    const POINT at = ToScreen(x, y);
    chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y,
                                      m_pOwner && m_pOwner->m_pScreen ? m_pOwner->m_pScreen->m_hWnd : nullptr));
  }
  if (chosen >= 1 && chosen <= candidates.size()) {
    Shared().armed = m_armedCopy = candidates[chosen - 1];
    return true;
  }
  // Closing the menu drops the whole operation. The even click count makes the next press a
  // pick-up again.
  m_bDragging = m_bPreviewDrawn = m_bLabelMove = m_bArmed = FALSE;
  ::ClipCursor(nullptr);
  m_nClicks = 2;
  return false;
}

void CKLineOrderLines::AddLineChoiceItem(CMenu& menu, const OrderLineItem& line, UINT id) {
  CString text = LoadTextRes(line.kind <= kOrderLinePositionRecord ? 16003 : 16009);
  // The side as the line's label names it (a buy is "buy"; stop-loss and take-profit by name).
  text += u"|" + TagText(line.direction, line.kind);
  // Two decimals, then the line's id: volume 0.1 and id 123 add "|0.10|#123".
  text += FormatString(u"|%0.2f", line.volume);
  text += FormatString(u"|#%u", line.id);
  menu.AppendMenu(MF_STRING, id, text);
}

BOOL CKLineOrderLines::OnLButtonDown(int x, int y) {
  // The icon menus open only while no line is armed; over an armed line the press belongs to the
  // line.
  if (!m_bArmed) {
    if (const OrderLineItem* line = HitTestSetIcon(x, y)) {
      ShowLineMenu(*line);
      return TRUE;
    }
    if (OrderLineAverage* average = HitTestAverageIcon(x, y)) {
      ShowAverageLabelMenu(*average);
      return TRUE;
    }
  }
  // Recorded before the armed check. For a pick-up this is the point from which DrawPreview
  // measures the shift.
  m_ptPress = m_ptLast = POINT{x, y};
  if (!m_bArmed) return FALSE;
  // An even click count means pick up, an odd one drop: from 2 the pick-up makes it 3, and the
  // drop makes it 4.
  const bool pickUp = m_nClicks % 2 == 0;
  // Only a pick-up asks which of several lines: a drop belongs to the line carried.
  if (pickUp && !ChooseLineAt(x, y)) return TRUE;
  ++m_nClicks;

  if (pickUp) {
    // The handles are hit one pixel beyond their drawn edge. A press there moves the label, one
    // elsewhere on the line moves the price.
    const bool onHandle = OrderDragInside(OrderDragInflated(GetOrderLineHandleRect(m_armedCopy, 0), 1), x, y) ||
                          OrderDragInside(OrderDragInflated(GetOrderLineHandleRect(m_armedCopy, 1), 1), x, y);
    m_bLabelMove = onHandle ? TRUE : FALSE;
    if (!onHandle && m_armedCopy.kind == kOrderLinePosition) {
      // Takes back the count from above; otherwise the next press would be taken for a drop.
      --m_nClicks;  // a position line itself is not moved
      return TRUE;
    }
    ClipToPlot(onHandle);
    m_bDragging = TRUE;
    return TRUE;
  }

  // The drop price comes from the pointer's row at this press, not from the preview.
  const double price = m_pOwner ? double(m_pOwner->YToValue(y, 0)) : 0.0;
  const bool labelMove = m_bLabelMove != FALSE;
  if (labelMove) {
    if (OrderLineItem* line = FindLine(m_armedCopy.id, m_armedCopy.kind)) {
      line->custom = 1;
      line->labelRatio = float(DivideRounded(0, x, m_plot.right - m_plot.left));
    }
    Invalidate(1);
  }
  // The state is cleared and the pointer set free before LineDropped, so the dialog does not open
  // with the cursor still confined to the plot.
  m_bLabelMove = m_bDragging = m_bPreviewDrawn = m_bArmed = FALSE;
  ::ClipCursor(nullptr);
  if (!labelMove) LineDropped(OwnerCode(), m_armedCopy.id, m_armedCopy.kind, price);
  return TRUE;
}

BOOL CKLineOrderLines::OnLButtonUp(int, int) {
  // Releasing the button does not end a carry, since the line follows the pointer until the second
  // press. The release is still claimed while a line is armed.
  if (!m_bArmed) return FALSE;
  if (!m_bDragging) Invalidate(1);
  return TRUE;
}

void CKLineOrderLines::CancelCarry(bool restoreLabel) {
  // Ends the carry without a drop. The even click count makes the next press a pick-up.
  m_bDragging = m_bPreviewDrawn = FALSE;
  ::ClipCursor(nullptr);
  m_bArmed = FALSE;
  m_nClicks = 2;
  // The repaint takes the preview and the handles off the window.
  m_bHandlesShown = FALSE;
  Invalidate(1);
  // m_armedCopy still holds the label's place from before the move, so it serves as the undo.
  // m_bLabelMove is tested here and therefore cleared last.
  if (m_bLabelMove && restoreLabel)
    if (OrderLineItem* line = FindLine(m_armedCopy.id, m_armedCopy.kind)) {
      line->labelRatio = m_armedCopy.labelRatio;
      line->custom = m_armedCopy.custom;
    }
  m_bLabelMove = FALSE;
}

BOOL CKLineOrderLines::OnRButtonUp(int, int) {
  // A right click is taken only while a line is armed, and then cancels the carry; otherwise the
  // caller may go on to its context menu.
  if (!m_bArmed) return FALSE;
  CancelCarry(true);
  return TRUE;
}

BOOL CKLineOrderLines::OnSetCursor(int, int) {
  const OrderLineShared& s = Shared();
  // The label-move and handle cursor comes first, then the carry, then the hover. An armed
  // position line away from its handles gets none, as it cannot be moved.
  if (m_bLabelMove || m_bOverHandle) ::SetCursor(s.select);
  else if (m_bDragging) ::SetCursor(s.move);
  else if (m_bArmed && m_armedCopy.kind != kOrderLinePosition) ::SetCursor(s.hover);
  else return FALSE;
  return TRUE;
}

void CKLineOrderLines::OnMouseEnter() {
  // OnMouseLeave gives up the clip even in the middle of a carry, so it is set again when the
  // pointer comes back.
  if (m_bDragging) ClipToPlot(false);
}

void CKLineOrderLines::OnMouseLeave() {
  ::ClipCursor(nullptr);
  // The hover highlight goes too, as no further move would clear it.
  ClearHoverIcon();
}

// ---------------------------------------------------------------- menus

void CKLineOrderLines::ShowLineMenu(const OrderLineItem& shown) {
  // The menu runs its own loop, in which a trade notice may free the line: keep what it needs.
  const DWORD id = shown.id;
  const WORD kind = shown.kind;
  const int position = shown.labelPos;
  const POINT at = ToScreen(shown.label.left + 1, shown.label.bottom);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Both entries share one id. The line has one kind, so at most one of them appears, and the kind
  // is passed on with the choice.
  if (kind == kOrderLinePending) menu.AppendMenu(MF_STRING, kOrderDragAct, LanguageText(u"删除挂单", u"刪除掛單", u"Delete Order"));
  if (kind == kOrderLinePosition) menu.AppendMenu(MF_STRING, kOrderDragAct, LanguageText(u"市价平仓", u"市價平倉", u"Close at Market"));
  menu.AppendMenu(MF_STRING, kOrderDragModify, LanguageText(u"修改止盈止损", u"修改止盈止損", u"Modify Stops"));
  AppendOrderDragPositionMenu(menu, position);
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y,
                                               m_pOwner && m_pOwner->m_pScreen ? m_pOwner->m_pScreen->m_hWnd : nullptr));
  if (chosen >= kOrderDragLeft && chosen <= kOrderDragRight) {
    // Looked up again by id and kind, because the line may have gone while the menu was open; then
    // there is nothing to set.
    if (OrderLineItem* line = FindLine(id, kind)) {
      line->labelPos = int(chosen - kOrderDragLeft);
      // The chosen position replaces a label place set by hand.
      line->custom = 0;
    }
    Invalidate(1);
  } else if (chosen == kOrderDragAct) {
    // The action gets the product, id and kind instead of a pointer, so it does not depend on the
    // line still being in m_lines.
    ActOnLine(OwnerCode(), id, kind);
  } else if (chosen == kOrderDragModify) {
    ModifyLine(OwnerCode(), id, kind);
  }
}

void CKLineOrderLines::ShowAverageLabelMenu(OrderLineAverage& average) {
  const POINT at = ToScreen(average.label.left + 1, average.label.bottom);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // The average lines are members of this object, not entries of m_lines, so the reference
  // outlives the menu and needs no new lookup.
  AppendOrderDragPositionMenu(menu, average.labelPos);
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y,
                                               m_pOwner && m_pOwner->m_pScreen ? m_pOwner->m_pScreen->m_hWnd : nullptr));
  // A closed menu returns 0, which lies outside this range and leaves the label where it is.
  if (chosen >= kOrderDragLeft && chosen <= kOrderDragRight) {
    average.labelPos = int(chosen - kOrderDragLeft);
    Invalidate(1);
  }
}

// ---------------------------------------------------------------- the trading side

void CKLineOrderLines::LineDropped(DWORD code, DWORD id, WORD kind, double price) {
  EditTradeLineAtPrice(code, id, kind, price);
}

void CKLineOrderLines::ModifyLine(DWORD code, DWORD id, WORD kind) { EditTradeLine(code, id, kind); }

void CKLineOrderLines::ActOnLine(DWORD code, DWORD id, WORD kind) { CloseOrCancelTradeLine(code, id, kind); }
