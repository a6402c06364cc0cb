/*
 * Turns mouse, key and menu input on a chart pane into placing, moving, reshaping, editing and
 * deleting lines. Flags on the manager (isPlacing, isHovering, onHandle, isMoving) tell which
 * gesture is running, while the chosen tool is shared by the panes of a chart family. OnMouseMove
 * finds the line under the pointer and draws temporary outlines; presses and releases are counted,
 * even ones starting a step and odd ones finishing it. A finished placement, move or reshape
 * updates the manager's items, captures their anchors, rebuilds the shapes and saves. Ready must
 * succeed before Coords is used in a handler.
 */
#include "drawlines/DrawLineGestures.h"

#include <algorithm>
#include <cstdlib>

#include "chartwnd/VirtualScreen.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "shell/view/BusinessWnd.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "drawlines/DrawLineTools.h"
#include "kline/KLineWnd.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Wnd.h"

// The menu items start without text; OnRButtonUp fills them in each time the menu opens, so they
// follow the current language.
LineGestureCore::LineGestureCore(CDrawLineMgr& manager) : m(manager) {
  inputFont.lfHeight = -12;
  inputFont.lfWeight = 400;
  inputFont.lfCharSet = 134;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 727, u"");
  menu.AppendMenu(MF_STRING, 729, u"");
  menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
  menu.AppendMenu(MF_STRING, 728, u"");
}

// Asks the screen to redraw the whole chart window on layer 1; does nothing while the chart is not
// on a screen.
void LineGestureCore::Repaint() {
  const IDrawLineChart* chart = m.Chart();
  if (chart && chart->Screen()) chart->Screen()->InvalidateChild(1, chart->Window(), nullptr);
}


namespace {

// Indexed by LineFamily, then by the number CursorIndex returns. Entries stay null until
// LoadDrawLineCursors has run for the family.
HCURSOR g_lineCursors[3][5] = {};

constexpr UINT kMsgMessageBox = 0x5F4;
constexpr UINT kMsgTextInput = 0x5F5;
constexpr UINT kMsgToolDone = 0x659;
constexpr UINT kNeedsMainPaneText = 50234;

// Frees the string a message carries in its WPARAM when the message cannot be handed over.
void LineMgrFreeString(WPARAM w, LPARAM) { delete reinterpret_cast<CString*>(w); }

bool LineMgrSamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Returns a reference into the shared state: assigning through it changes the tool for the other
// panes of the family too.
int& LineGestureCore::Tool() const { return GetKLineWndShared().currentTool[int(m.Family())]; }

// Dereferences the engine's chart, so callers must have checked that there is one, as Ready does.
LineCoords LineGestureCore::Coords() {
  CFenShiDrawLine* engine = m.Engine();
  return LineCoords(m.Family(), *engine->Chart(), m.m_nPane);
}

bool LineGestureCore::Ready() {
  CFenShiDrawLine* engine = m.Engine();
  if (!engine->Chart()) return false;
  engine->RefreshPlot();
  return true;
}

// Maps the plot's corners from chart window to host window to screen, the coordinates ClipCursor
// expects. The clip applies to the whole desktop, so each way out of a gesture has to call
// ReleaseCursor.
void LineGestureCore::ConfineCursor() {
  const IDrawLineChart* chart = m.Chart();
  CVirtualScreen* screen = chart ? chart->Screen() : nullptr;
  if (!screen || !screen->m_hWnd) return;
  const RECT plot = m.Engine()->Plot();
  POINT a{}, b{};
  screen->ChildToHost(&a, chart->Window(), plot.left, plot.top);
  screen->ChildToHost(&b, chart->Window(), plot.right, plot.bottom);
  ::ClientToScreen(screen->m_hWnd, &a);
  ::ClientToScreen(screen->m_hWnd, &b);
  const RECT clip{a.x, a.y, b.x, b.y};
  ::ClipCursor(&clip);
}

void LineGestureCore::ReleaseCursor() { ::ClipCursor(nullptr); }

// Posts to the parent of the screen's window. Without such a window the payload is disposed of
// here, so the caller gives up ownership in both cases and must not touch it afterwards.
void LineGestureCore::PostToView(UINT msg, WPARAM w, LPARAM l, PayloadDisposer dispose) {
  const IDrawLineChart* chart = m.Chart();
  CVirtualScreen* screen = chart ? chart->Screen() : nullptr;
  HWND view = screen && screen->m_hWnd ? ::GetParent(screen->m_hWnd) : nullptr;
  if (!view) {
    if (dispose) dispose(w, l);
    return;
  }
  ::PostMessageW(view, msg, w, l, dispose);
}

void LineGestureCore::NotifyToolDone(int tool) { PostToView(kMsgToolDone, WPARAM(linetool::ToolCommand(tool)), 0); }

// Matches the hot shape to its item by type and both end points, so it works only while the items
// still hold the points the shape was built from. Of identical lines the first is returned. The
// pointer goes stale as soon as m_lines grows or shrinks.
DrawLineItem* LineGestureCore::SelectedLine() {
  const DrawLineShape& hot = m.Engine()->HotShape();
  for (DrawLineItem& l : m.m_lines)
    if (l.type == hot.type && LineMgrSamePoint(l.points[0], hot.P1()) && LineMgrSamePoint(l.points[1], hot.P2()))
      return &l;
  return nullptr;
}

// A DC obtained here has to go back through GiveBackDC with the same layer, also on early returns.
CDC* LineGestureCore::BorrowDC(int layer) {
  const IDrawLineChart* chart = m.Chart();
  CVirtualScreen* screen = chart ? chart->Screen() : nullptr;
  return screen ? screen->GetChildDC(layer, chart->Window()) : nullptr;
}

void LineGestureCore::GiveBackDC(int layer, CDC* dc) {
  const IDrawLineChart* chart = m.Chart();
  if (dc && chart && chart->Screen()) chart->Screen()->ReleaseChildDC(layer, dc);
}

// Chosen for R2_NOTXORPEN, which yields NOT (background XOR pen). On white the pen colour itself
// appears. On black, red 0x0000FF is inverted to 0xFFFF00, and NOT (0 XOR 0xFFFF00) gives 0x0000FF
// again.
COLORREF LineGestureCore::RubberBandColour() const {
  return CConfig::GetInstance()->IsWhiteStyle() ? lineColor : (lineColor ^ 0xFFFFFF);
}

// Handles three kinds of press: placing a new line, picking up or dropping a hovered line, and
// gripping an end. A single-anchor tool finishes with one press, the others with two.
BOOL LineGestureCore::OnLButtonDown(int x, int y) {
  int& tool = Tool();
  if (tool == linetool::kNone && !m.isHovering && !m.onHandle) return FALSE;
  if (!Ready()) return FALSE;
  CFenShiDrawLine* engine = m.Engine();
  const LineCoords coords = Coords();
  Repaint();
  if (!m.isHovering && !m.onHandle) {
    // Only a new line is held to the pane and the chart's end; a press on an existing line is
    // taken as it is.
    if (x > coords.EndX()) x = coords.EndX();
    if (!engine->IsInPane(x, y)) return FALSE;
  }
  if (linetool::IsSingleAnchorTool(tool)) {
    placeP1 = {coords.SnapX(x), y};
    m.isPlacing = TRUE;
    if (tool == linetool::kText) {
      // The text is still to be asked for, so the line is not added yet. InputText later calls
      // AddLine, which relies on placeP1 and isPlacing as set here.
      PostToView(kMsgTextInput, WPARAM(m.m_nPane), 0);
      return TRUE;
    }
    AddLine();
    return TRUE;
  }
  // An even count is the first press of a pair, an odd one the second.
  const int c = placeClicks++;
  if (c % 2 == 0) {
    if (m.m_nPane != 0 && (tool == 11 || tool == 12 || tool == 13)) {
      // Takes the count back, so the refused press does not turn the next one into a second press.
      placeClicks = c;
      PostToView(kMsgMessageBox, WPARAM(new CString(LoadLangString(kNeedsMainPaneText))), 0, LineMgrFreeString);
      return TRUE;
    }
    m.isPlacing = TRUE;
    ConfineCursor();
  } else if (!m.isHovering) {
    // A new line ends at placeP2 as the last mouse move left it. When an end is being dragged this
    // call merely ends the placing state; the release that follows puts the end down.
    AddLine();
    return TRUE;
  }
  // Both points start at the press: placeP1 stays as the origin, placeP2 follows the pointer in
  // OnMouseMove.
  placeP1 = placeP2 = {x, y};
  if (m.isHovering) {
    // Moving has its own count: even picks the line up, odd drops it.
    const int moves = moveClicks++;
    if (moves % 2 == 0) {
      if (tool == linetool::kEraser) {
        m.isPlacing = FALSE;
        DeleteSelected();
        PostToView(kMsgToolDone, 726, 0);
        return FALSE;
      }
      ConfineCursor();
      dragP1 = {x, y};
      m.isMoving = TRUE;
      // Remembered with the press position so that OnLButtonUp can tell a drag from a click.
      pressedPickUp = kPickedLine;
      pressAt = {x, y};
    } else {
      pressedPickUp = kPickedNothing;
      if (!DropMovedLine(x, y)) return FALSE;
    }
    // The shared press count above may have set isPlacing; a line being moved must not also run
    // the placing branch of OnMouseMove.
    m.isPlacing = FALSE;
  } else if (m.onHandle && m.isPlacing && c % 2 == 0) {
    pressedPickUp = kPickedHandle;
    pressAt = {x, y};
  }
  return TRUE;
}

// Puts the moved line down and returns false when both of its ends would lie outside the pane. In
// that case the item is left as it was and a repaint removes the outline.
bool LineGestureCore::DropMovedLine(int x, int y) {
  CFenShiDrawLine* engine = m.Engine();
  const LineCoords coords = Coords();
  dragP2 = {x, y};
  // Both ends of the drag go through SnapX, so the shift is measured between snapped positions
  // rather than raw pixels.
  dragP1.x = coords.SnapX(dragP1.x);
  dragP2.x = coords.SnapX(dragP2.x);
  POINT a = current.P1(), b = current.P2();
  engine->MoveShape(&a, &b, dragP1.x, dragP1.y, dragP2.x, dragP2.y);
  if (!engine->IsInPane(a.x, a.y) && !engine->IsInPane(b.x, b.y)) {
    m.isMoving = m.isHovering = m.isPlacing = FALSE;
    outlineShown = FALSE;
    ReleaseCursor();
    Repaint();
    return false;
  }
  // Looked up before the shape is removed and the points change, because the lookup compares
  // exactly those two.
  DrawLineItem* selected = SelectedLine();
  if (selected && engine->RemoveShape(engine->HotShape())) {
    DrawLineShape moved = current;
    moved.x1 = a.x, moved.y1 = a.y, moved.x2 = b.x, moved.y2 = b.y;
    if (moved.x1 > coords.EndX()) coords.ShiftToEnd(moved);
    engine->AddShape(moved.P1(), moved.P2(), moved.type, moved.colour, moved.hasText, &moved);
    POINT p1 = moved.P1(), p2 = moved.P2();
    coords.ClampMovedPoints(linetool::IsSingleAnchorTool(moved.type), &p1, &p2, false);
    selected->points[0] = p1;
    selected->points[1] = p2;
    // The file stores times, offsets and prices, not pixels, so the new points must be turned into
    // anchors before SaveLines.
    coords.CaptureAnchors(*selected);
    m.UpdateLinePoints();
    m.SaveLines();
  }
  m.isMoving = outlineShown = FALSE;
  ReleaseCursor();
  m.isHovering = FALSE;
  Repaint();
  return true;
}

// Adds the line described by the tool and the placing points, then resets the tool. Nothing
// happens, and the gesture stays open, when layer 1 lends no DC.
void LineGestureCore::AddLine() {
  CDC* dc = BorrowDC(1);
  if (!dc) return;
  int& tool = Tool();
  const LineCoords coords = Coords();
  if (m.isPlacing && linetool::IsDrawingTool(tool)) {
    DrawLineItem line;
    line.type = tool;
    POINT p1 = placeP1, p2 = placeP2;
    if (!linetool::IsSingleAnchorTool(tool)) {
      p1.x = coords.SnapX(p1.x);
      p2.x = coords.SnapX(p2.x);
      // Fans, regression tools and cycle lines on the K-line chart start at their left point.
      const bool leftFirst = tool == 5 || tool == 7 || tool == 11 || tool == 12 || tool == 14;
      if (m.Family() == LineFamily::kKLine && leftFirst && p1.x > p2.x) std::swap(p1, p2);
      if (m.Family() == LineFamily::kIntraday) {
        const IDrawLineChart& chart = *m.Engine()->Chart();
        // Index of the last minute: with first index 0 and 240 points it is 239. The second end is
        // held at that point's x.
        const int lastX = int(chart.IndexToX(chart.FirstIndex() + chart.DataCount() - 1));
        p2.x = std::min(p2.x, lastX);
      }
    }
    line.points[0] = p1;
    line.points[1] = p2;
    // The palette's colour for new lines; a text keeps the colour chosen with it. What the engine
    // draws with follows from it and the skin whenever the shapes are rebuilt.
    line.Color() = m.m_clrDraw;
    if (tool == linetool::kText) {
      line.text = inputText;
      line.font = inputFont;
      line.Color() = inputTextColor;
    }
    line.DrawColor() = LineCoords::DrawColourOf(m.Family(), line);
    coords.CaptureAnchors(line);
    m.m_lines.push_back(line);
    m.UpdateLinePoints();
    m.SaveLines();
    // Must come before the reset below: tool refers to the shared value, and the command is
    // derived from it.
    NotifyToolDone(tool);
    tool = linetool::kNone;
    m.isPlacing = FALSE;
    ReleaseCursor();
  } else if (m.isPlacing) {
    // Reached when a press pair ends without a drawing tool, for example two eraser presses on
    // empty space or the second press of an end drag.
    if (tool == linetool::kEraser) PostToView(kMsgToolDone, 726, 0);
    tool = linetool::kNone;
    m.isPlacing = FALSE;
    ReleaseCursor();
  }
  if (!m.isMoving) Repaint();
  GiveBackDC(1, dc);
}

// Works in two phases. With no gesture running it looks for a line under the pointer and updates
// the hover state; otherwise it moves the temporary outline. Outlines are drawn with R2_NOTXORPEN,
// so drawing the same one twice restores the pixels beneath.
void LineGestureCore::OnMouseMove(int x, int y) {
  if (!Ready()) return;
  CDC* dc = BorrowDC(-1);
  if (!dc) return;
  CFenShiDrawLine* engine = m.Engine();
  const int tool = Tool();
  if (!m.isPlacing && !m.isMoving) {
    if (engine->HitTest(x, y)) {
      GetKLineWndShared().selectedLinePane[int(m.Family())] = m.m_nPane;
      // Keeps a copy of the line as it was found; outlines and drops are computed from it, not
      // from the previous outline.
      current = engine->HotShape();
      m.isHovering = TRUE;
      handlesShown = TRUE;
      engine->DrawHandles(dc, engine->HotShape());
      const BOOL wasOnHandle = m.onHandle;
      m.onHandle = engine->HitHandle(&handleIndex, engine->HotShape(), POINT{x, y});
      if (m.onHandle) {
        // isHovering and onHandle exclude each other, so a press on an end does not pick up the
        // whole line.
        m.isHovering = FALSE;
        // A fresh grip starts counting releases at zero, so its first release is even and its
        // second finishes the drag.
        handleReleases = 0;
        ConfineCursor();
        // Loads both ends, as only the gripped one will follow the pointer and the other must keep
        // its place.
        dragP1 = current.P1();
        dragP2 = current.P2();
      } else if (wasOnHandle) {
        ReleaseCursor();
      }
      ShowValueTip(TRUE, x, y);
    } else {
      if (m.isHovering) {
        m.isHovering = FALSE;
        ShowValueTip(FALSE, 0, 0);
      }
      if (m.onHandle) {
        m.onHandle = FALSE;
        ReleaseCursor();
      }
      if (handlesShown) {
        // Erases the handles at the line that was last under the pointer; they are drawn once, so
        // the flag prevents a second pass from bringing them back.
        engine->DrawHandlesXor(dc, current);
        Repaint();
        handlesShown = FALSE;
      }
    }
  }
  if (m.isPlacing) {
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    if (m.onHandle) {
      DrawLineShape outline = current;
      outline.colour = lineColor;
      auto place = [&] {
        if (handleIndex == 0) outline.x1 = dragP1.x, outline.y1 = dragP1.y;
        else outline.x2 = dragP2.x, outline.y2 = dragP2.y;
      };
      place();
      // handlesShown still set means this is the first move since the grip: no outline exists yet,
      // and drawing one to erase it would leave it standing.
      if (!handlesShown) engine->DrawShape(dc, outline);
      if (handleIndex == 0) dragP1 = {x, y};
      else dragP2 = {x, y};
      place();
      engine->DrawShape(dc, outline);
      dc->SetROP2(oldRop);
      if (handlesShown) {
        engine->DrawHandlesXor(dc, current);
        handlesShown = FALSE;
      }
      GiveBackDC(-1, dc);
      ShowValueTip(FALSE, 0, 0);
      outlineShown = TRUE;
      return;
    }
    if (tool != linetool::kNone && !linetool::IsSingleAnchorTool(tool)) {
      const COLORREF band = RubberBandColour();
      // Erases the band to the old end before placeP2 changes, then draws it to the new one.
      linedraw::Segment(dc, engine->Plot(), placeP1, placeP2, band);
      placeP2 = {x, y};
      linedraw::Segment(dc, engine->Plot(), placeP1, placeP2, band);
    }
    dc->SetROP2(oldRop);
  }
  if (m.isMoving) {
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    // Same first-move rule as for an end: the old outline is erased only if one was drawn, and the
    // handles go instead on the first move.
    if (!handlesShown) engine->DrawShape(dc, MovedOutline(placeP2));
    placeP2 = {x, y};
    engine->DrawShape(dc, MovedOutline(placeP2));
    dc->SetROP2(oldRop);
    if (handlesShown) {
      engine->DrawHandlesXor(dc, current);
      handlesShown = FALSE;
    }
    ShowValueTip(FALSE, 0, 0);
    // Tells DrawOverlay that an outline has to be put back after a repaint.
    outlineShown = TRUE;
  }
  GiveBackDC(-1, dc);
}

// Shifts from the press point to the given point, always starting from the untouched copy in
// current. Going from (100, 50) to (130, 45) passes that one pair to MoveShape, so moves in
// between add no error.
DrawLineShape LineGestureCore::MovedOutline(POINT to) {
  DrawLineShape outline = current;
  outline.colour = lineColor;
  POINT a = current.P1(), b = current.P2();
  m.Engine()->MoveShape(&a, &b, placeP1.x, placeP1.y, to.x, to.y);
  outline.x1 = a.x, outline.y1 = a.y, outline.x2 = b.x, outline.y2 = b.y;
  return outline;
}

BOOL LineGestureCore::OnLButtonUp(int x, int y) {
  // A press that picked a line or an end up, then a drag: the release puts it down where the
  // pointer is, as a second click would (a release where the press was leaves it following the
  // pointer until that click).
  const int picked = pressedPickUp;
  // Cleared on each release, so one press can lead to one drag at most.
  pressedPickUp = kPickedNothing;
  // Movement of exactly kDragSlop in both directions still counts as a click.
  const bool dragged = picked != kPickedNothing && (std::abs(x - pressAt.x) > kDragSlop || std::abs(y - pressAt.y) > kDragSlop);
  if (dragged && picked == kPickedLine && m.isMoving) {
    if (!Ready()) return FALSE;
    DropMovedLine(x, y);
    m.isPlacing = FALSE;
    // The drag used one press for pick-up and drop. Zeroing the counts makes the next press a
    // first one again.
    placeClicks = moveClicks = handleReleases = 0;
    return TRUE;
  }
  if (Tool() == linetool::kNone && !m.isHovering && !m.onHandle) return FALSE;
  if (!Ready()) return FALSE;
  CDC* dc = BorrowDC(1);
  if (!dc) return FALSE;
  CFenShiDrawLine* engine = m.Engine();
  const LineCoords coords = Coords();
  if (m.onHandle) {
    // For two clicks, r is 0 at the release of the gripping press and the end keeps following the
    // pointer; r is 1 at the second release, which puts it down. A drag finishes at r 0.
    const int r = handleReleases++;
    const bool draggedEnd = dragged && picked == kPickedHandle && m.isPlacing;
    if (draggedEnd) {
      // The end follows the pointer to the release.
      if (handleIndex == 0) dragP1 = {x, y};
      else dragP2 = {x, y};
      placeClicks = moveClicks = handleReleases = 0;
    }
    if (r % 2 == 1 || draggedEnd) {
      // For these two types the first end alone decides whether the line is still in the pane;
      // others need one of their ends inside.
      const bool level = current.type == linetool::kHorizontal || current.type == linetool::kVertical;
      const bool in1 = engine->IsInPane(dragP1.x, dragP1.y), in2 = engine->IsInPane(dragP2.x, dragP2.y);
      if ((!in1 && !in2) || (level && !in1)) {
        m.onHandle = m.isPlacing = FALSE;
        outlineShown = FALSE;
        ReleaseCursor();
        Repaint();
        // Takes this release back from the count, since it did not put the end down.
        if (!draggedEnd) handleReleases = r;
        GiveBackDC(1, dc);
        return FALSE;
      }
      dragP1.x = coords.SnapX(dragP1.x);
      dragP2.x = coords.SnapX(dragP2.x);
      // The item is found while its points still match the hot shape, then the shape is replaced
      // and the item gets the new points, anchors and saved state.
      DrawLineItem* selected = SelectedLine();
      if (selected && engine->RemoveShape(engine->HotShape())) {
        if (dragP1.x > coords.EndX()) coords.ClampToEnd(&dragP1);
        engine->AddShape(dragP1, dragP2, current.type, current.colour, current.hasText, &current);
        m.isPlacing = FALSE;
        ReleaseCursor();
        POINT p1 = dragP1, p2 = dragP2;
        coords.ClampMovedPoints(linetool::IsSingleAnchorTool(current.type), &p1, &p2, true);
        selected->points[0] = p1;
        selected->points[1] = p2;
        coords.CaptureAnchors(*selected);
        m.UpdateLinePoints();
        m.SaveLines();
      }
      m.isPlacing = FALSE;
      m.onHandle = outlineShown = FALSE;
      ReleaseCursor();
    }
  }
  if (!m.isMoving) Repaint();
  GiveBackDC(1, dc);
  return TRUE;
}

// Puts the temporary marks back after the chart has been redrawn. They must match what OnMouseMove
// drew last, in the same raster mode, because its next step erases them by drawing them again.
void LineGestureCore::DrawOverlay(CDC* dc) {
  if (!dc || !Ready()) return;
  CFenShiDrawLine* engine = m.Engine();
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  if (outlineShown) {
    if (m.isMoving) {
      engine->DrawShape(dc, MovedOutline(placeP2));
    } else if (m.onHandle) {
      DrawLineShape outline = current;
      outline.colour = lineColor;
      outline.x1 = dragP1.x, outline.y1 = dragP1.y, outline.x2 = dragP2.x, outline.y2 = dragP2.y;
      engine->DrawShape(dc, outline);
    }
  }
  if (m.isPlacing && !m.onHandle && !linetool::IsSingleAnchorTool(Tool()))
    linedraw::Segment(dc, engine->Plot(), placeP1, placeP2, RubberBandColour());
  if (m.isHovering) engine->DrawHandles(dc, engine->HotShape());
  dc->SetROP2(oldRop);
}

// Sets the cursor clip again when the pointer comes back during a gesture or on a handle.
BOOL LineGestureCore::OnMouseEnter() {
  if (!(m.isPlacing || m.isMoving || m.onHandle)) return FALSE;
  if (Ready()) ConfineCursor();
  return TRUE;
}

// The order of the tests matters: isHovering stays set while a line is moved, so moving is tested
// before hovering, and the eraser before both. The numbers are positions in the name list of
// LoadDrawLineCursors; -1 means no cursor of its own.
int LineGestureCore::CursorIndex() const {
  const int tool = Tool();
  if (m.onHandle) return 2;
  if (tool == linetool::kEraser && m.isHovering) return 3;
  if (m.isMoving) return 1;
  if (m.isHovering) return 0;
  if (linetool::IsDrawingTool(tool)) return 4;
  return -1;
}

// Ends the running gesture and resets the tool too, so the eraser removes one line per choice. The
// shape is removed even when no item matches, but the file is rewritten only when one does.
void LineGestureCore::DeleteSelected() {
  ReleaseCursor();
  m.isPlacing = m.isMoving = m.onHandle = FALSE;
  Tool() = linetool::kNone;
  placeClicks = moveClicks = handleReleases = 0;
  CFenShiDrawLine* engine = m.Engine();
  DrawLineItem* selected = SelectedLine();
  engine->RemoveShape(engine->HotShape());
  ShowValueTip(FALSE, 0, 0);
  if (selected) {
    // The distance from the start of the vector is the item's index. The pointer must not be used
    // after this.
    m.m_lines.erase(m.m_lines.begin() + (selected - m.m_lines.data()));
    m.SaveLines();
  }
  Repaint();
}

BOOL LineGestureCore::DeleteOnKey() {
  if (!(m.isHovering || m.isMoving || m.onHandle)) return FALSE;
  DeleteSelected();
  PostToView(kMsgToolDone, 726, 0);
  return TRUE;
}

void LineGestureCore::DeleteAll() {
  m.isPlacing = m.isMoving = FALSE;
  ReleaseCursor();
  Tool() = linetool::kNone;
  m.Engine()->ClearShapes();
  // The K-line and intraday charts share one calendar switch; the tick chart has its own.
  if (m.Family() != LineFamily::kTick) GetKLineWndShared().snailCalendarOn = 0;
  else GetKLineWndShared().tickCalendarOn = 0;
  m.m_lines.clear();
  m.SaveLines();
  Repaint();
}

BOOL LineGestureCore::OnSetCursor() {
  const int which = CursorIndex();
  if (which < 0) return FALSE;
  // Null when the cursor file did not load; FALSE is then returned and the cursor is left alone.
  HCURSOR cursor = DrawLineCursor(m.Family(), which);
  if (!cursor) return FALSE;
  ::SetCursor(cursor);
  return TRUE;
}

void LoadDrawLineCursors(LineFamily family) {
  static const char16_t* const kNames[5] = {u"hover.cur", u"hmove.cur", u"hselect.cur", u"herase.cur", u"hdraw.cur"};
  for (int i = 0; i < 5; ++i) {
    const CString path = GetProgramFolder() + u"/cursor/" + kNames[i];
    g_lineCursors[int(family)][i] = ::LoadCursorFromFileW(path.GetString());
  }
}

HCURSOR DrawLineCursor(LineFamily family, int which) {
  return which >= 0 && which < 5 ? g_lineCursors[std::clamp(int(family), 0, 2)][which] : nullptr;
}

// ---------------------------------------------------------------- line commands

namespace {

// One callback for the whole program, created at first use so that it exists whenever
// SetLineTextInput is called.
LineTextInput& LineTextInputSlot() {
  static LineTextInput input;
  return input;
}

constexpr UINT kLineMenuDelete = 50104, kLineMenuDeleteAll = 50105, kLineMenuProperties = 50252;
constexpr UINT kLineTipValue = 50253;

}  // namespace

void SetLineTextInput(LineTextInput input) { LineTextInputSlot() = std::move(input); }

// Returns a language text number, or 0 for a type without a name, such as 6 or 13; ShowValueTip
// then leaves the title empty.
UINT LineToolNameText(int type) {
  switch (type) {
    case 0: return 4944;
    case 1: return 4946;
    case 2: return 4947;
    case 3: return 5127;
    case 4: return 4945;
    case 5: return 4950;
    case 7: return 4949;
    case 8: return 4952;
    case 10: return 4951;
    case 11: return 4953;
    case 12: return 4954;
    case 14: return 4956;
    case 15: return 4955;
    case 19: return 4958;
    case 20: return 4957;
    case 21: return 4960;
    case 22: return 4959;
    case 23: return 5132;
    case 24: return 4943;
    case 25: return 5128;
    case 26: return 5129;
    case 27: return 5130;
    case 28: return 5131;
    case 29: return 5133;
    case 30: return 5134;
    case 31: return 5135;
    case 32: return 5136;
    default: return 0;
  }
}

// Takes the click whenever a line or handle is under the pointer, even if the menu cannot be
// shown.
BOOL LineGestureCore::OnRButtonUp(int x, int y) {
  if (!m.isHovering && !m.onHandle) return FALSE;
  const IDrawLineChart* chart = m.Chart();
  CVirtualScreen* screen = chart ? chart->Screen() : nullptr;
  if (!screen || !screen->m_hWnd || !menu.m_hMenu) return TRUE;
  POINT at{};
  screen->ChildToHost(&at, chart->Window(), x, y);
  ::ClientToScreen(screen->m_hWnd, &at);
  menu.ModifyMenu(727, MF_BYCOMMAND | MF_STRING, 727, LoadLangString(kLineMenuDelete) + u"(&E)");
  menu.ModifyMenu(729, MF_BYCOMMAND | MF_STRING, 729, LoadLangString(kLineMenuDeleteAll) + u"(&A)");
  menu.ModifyMenu(728, MF_BYCOMMAND | MF_STRING, 728, LoadLangString(kLineMenuProperties) + u"(&P)");
  // The page window's command handler gets the choice and sends it to the chart's managers.
  IBusinessWnd* owner = GetActiveBusinessWnd();
  menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, owner ? owner->m_hWnd : screen->m_hWnd);
  return TRUE;
}

void LineGestureCore::InputText() {
  CString text;
  // The callback edits local copies, so a cancelled input leaves the last font in place. The font
  // starts from the previous choice, the colour from red each time.
  LOGFONTW font = inputFont;
  COLORREF colour = 0x0000FF;
  const LineTextInput& input = LineTextInputSlot();
  if (input && input(text, font, colour)) {
    inputText = text;
    inputFont = font;
    inputTextColor = colour;
    AddLine();
    return;
  }
  int& tool = Tool();
  // Reported before the tool is reset, while its command can still be derived.
  if (linetool::IsDrawingTool(tool)) NotifyToolDone(tool);
  tool = linetool::kNone;
  m.isPlacing = FALSE;
  ReleaseCursor();
}

void LineGestureCore::EditProperties() {
  CFenShiDrawLine* engine = m.Engine();
  const DrawLineItem* found = engine->Chart() ? SelectedLine() : nullptr;
  // A copy, because the list may change while the modal dialog runs. Without a selected line the
  // dialog shows defaults, and ApplyProperties then finds no line to change.
  const DrawLineItem line = found ? *found : DrawLineItem{};
  CDlgDrawlineProprety dialog;
  dialog.m_nLineType = line.type;
  dialog.m_dBeginPrice = line.beginPrice;
  dialog.m_dEndPrice = line.endPrice;
  if (engine->Chart()) dialog.m_nDigits = GetSymbolDigits(engine->Chart()->ProductId());
  // The dialog shows and returns the line's own colour; what the engine draws with follows.
  dialog.m_color = line.Color();
  if (found) {
    const LineCoords coords = Coords();
    std::int32_t time = line.beginTime;
    double offset = line.beginOffset;
    // The dialog has no field for an offset, so time and offset are normalised together and the
    // resulting time alone is shown.
    coords.NormaliseAnchor(time, offset);
    dialog.m_nBeginTime = time;
    if (!linetool::IsSingleAnchorTool(line.type)) {
      time = line.endTime;
      offset = line.endOffset;
      coords.NormaliseAnchor(time, offset);
      dialog.m_nEndTime = time;
    }
  }
  if (dialog.DoModal() != IDOK) return;
  ApplyProperties(dialog.m_nBeginTime, dialog.m_color, dialog.m_nEndTime, dialog.m_dBeginPrice, dialog.m_dEndPrice);
}

// Writes the edited values to each line that coincides with the hot shape, so two identical lines
// on top of each other both change. Nothing is saved when none matches.
void LineGestureCore::ApplyProperties(std::int64_t beginTime, COLORREF colour, std::int64_t endTime,
                                      double beginPrice, double endPrice) {
  CFenShiDrawLine* engine = m.Engine();
  if (!engine->Chart()) return;
  const LineCoords coords = Coords();
  // Copied, so that the comparison does not depend on the engine's shape while the items are
  // edited.
  const DrawLineShape hot = engine->HotShape();
  // A typed time between two data points goes onto the next one.
  if (!coords.IsDataTime(beginTime)) coords.SnapTimeToBar(beginTime);
  if (!linetool::IsSingleAnchorTool(hot.type) && !coords.IsDataTime(endTime)) coords.SnapTimeToBar(endTime);
  bool changed = false;
  for (DrawLineItem& l : m.m_lines) {
    if (l.type != hot.type || !LineMgrSamePoint(l.points[0], hot.P1()) || !LineMgrSamePoint(l.points[1], hot.P2()))
      continue;
    l.beginTime = std::int32_t(beginTime);
    l.endTime = std::int32_t(endTime);
    l.Color() = colour;
    l.DrawColor() = LineCoords::DrawColourOf(m.Family(), l);
    // The times now name data points themselves, so an old offset would push the anchors away from
    // them.
    l.beginOffset = l.endOffset = 0;
    l.beginPrice = float(beginPrice);
    l.endPrice = float(endPrice);
    changed = true;
  }
  if (!changed) return;
  // The line left the place its handles were drawn at; the next move finds it again.
  m.isHovering = FALSE;
  handlesShown = FALSE;
  m.UpdateLinePoints();
  m.SaveLines();
  Repaint();
}

// Hiding uses an empty text and an empty rectangle. The last text is kept per chart family, and a
// call with the same text returns before touching the tooltip.
void LineGestureCore::ShowValueTip(BOOL show, int x, int y) {
  CString text;
  RECT rect{};
  const IDrawLineChart* chart = m.Chart();
  CVirtualScreen* screen = chart ? chart->Screen() : nullptr;
  if (show && chart) {
    const UINT name = LineToolNameText(m.Engine()->HotShape().type);
    const CString title = name ? LoadLangString(name) + u"（" + LoadLangString(kLineTipValue) + u"）" : CString();
    text = FormatString(u"%s\r\n%.4f", title.GetString(), chart->ValueAtY(m.m_nPane, y));
    POINT a{}, b{};
    if (screen) {
      // The tip's area reaches 100 pixels each way: for a pointer at (300, 200) it spans (200,
      // 100) to (400, 300), then mapped to the host window.
      screen->ChildToHost(&a, chart->Window(), x - 100, y - 100);
      screen->ChildToHost(&b, chart->Window(), x + 100, y + 100);
    }
    rect = RECT{a.x, a.y, b.x, b.y};
  }
  CString& last = GetLineFamilyState(m.Family()).lastTipText;
  if (text == last) return;
  CToolTipCtrl* tip = m.m_pToolTip;
  if (tip && tip->m_hWnd && screen && screen->m_hWnd) {
    constexpr UINT_PTR kValueTipTool = 1;
    tip->UpdateTipText(text, screen, kValueTipTool);
    tip->SetToolRect(screen, kValueTipTool, &rect);
  }
  last = text;
}

// Recomputes the draw colours from the lines' own colours, which stay unchanged, so there is
// nothing to save.
void LineGestureCore::OnSkinChanged() {
  for (DrawLineItem& l : m.m_lines) l.DrawColor() = LineCoords::DrawColourOf(m.Family(), l);
  m.UpdateLinePoints();
  Repaint();
}
