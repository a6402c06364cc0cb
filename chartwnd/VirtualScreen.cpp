/*
 * Hosts a tree of windowless children in one real window and paints them through stacked
 * off-screen layers. Calls that add, move or show a child also mark rectangles dirty; WM_PAINT
 * then rebuilds the dirty layers from the lowest up, copies the top one to the window and lets the
 * children draw an overlay on it. OnWndMsg receives the mouse, keyboard, timer and scroll messages
 * and passes them to a child found by hit test, focus, timer id or control id. A layer must have
 * been added before its rectangles can be marked dirty.
 */
#include "chartwnd/VirtualScreen.h"

#include <algorithm>

#include "chartwnd/ChartView.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"

namespace {

bool RectsMeet(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

// IntersectRect empties its output when the two do not meet, so the caller gets an empty rectangle
// in that case.
RECT Intersection(const RECT& a, const RECT& b) {
  RECT out;
  IntersectRect(&out, &a, &b);
  return out;
}

}  // namespace

CVirtualScreen::CVirtualScreen() = default;

CVirtualScreen::~CVirtualScreen() {
  // Destroy while the tree and the layers still exist: the window's last messages may use them.
  if (m_hWnd) DestroyWindow();
  // The bitmaps and dirty regions are raw GDI handles, so FreeLayer releases them by hand before
  // the list goes.
  for (auto& layer : m_layers) FreeLayer(*layer);
}

// Without CS_DBLCLKS Windows sends a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK, and
// OnLButtonDblClk would not run.
const WCHAR* CVirtualScreen::WindowClassName() { return AfxRegisterWndClass(CS_DBLCLKS); }

BOOL CVirtualScreen::CreateScreen(CWnd* parent, const RECT& rect, UINT id) {
  return Create(WindowClassName(), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent,
                id);
}

// ------------------------------------------------------------------------------- the tree

VirtualWndNode* CVirtualScreen::Node(CVirtualWnd* wnd) const {
  auto it = m_nodeMap.find(wnd);
  return it == m_nodeMap.end() ? nullptr : it->second;
}

const VirtualWndNode* CVirtualScreen::FindNode(CVirtualWnd* wnd) const { return Node(wnd); }

// Visibility is inherited: one hidden ancestor hides the node. A null node, which is what Node
// gives for an unknown window, counts as hidden.
bool CVirtualScreen::IsShown(const VirtualWndNode* node) const {
  if (!node) return false;
  for (const VirtualWndNode* n = node; n; n = n->parent)
    if (!n->visible) return false;
  return true;
}

// Empty until the window exists, so layers added before that get no pixels and node rectangles
// clipped to it come out empty.
RECT CVirtualScreen::Client() const {
  RECT rc{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  return rc;
}

// A second add of the same window is ignored, its new rectangle included. A parent that is null or
// not in the tree makes the window a root. m_nodes owns the node; the map and the child lists hold
// plain pointers to it.
void CVirtualScreen::AddChild(CVirtualWnd* wnd, CVirtualWnd* parent, BOOL visible, const RECT& rect) {
  if (!wnd || Node(wnd)) return;
  auto owned = std::make_unique<VirtualWndNode>();
  VirtualWndNode* node = owned.get();
  node->wnd = wnd;
  node->parent = Node(parent);
  node->rect = rect;
  node->visible = visible;
  m_nodes.push_back(std::move(owned));
  m_nodeMap[wnd] = node;
  (node->parent ? node->parent->children : m_roots).push_back(node);
  // The node is already in the tree here, so a window can add its own children and controls from
  // its Create.
  wnd->Create(this, rect.right - rect.left, rect.bottom - rect.top);
  if (IsShown(node)) {
    RECT r;
    GetNodeRect(&r, node);
    InvalidateLayerRect(0, r);
  }
}

// The clipped rectangle is taken before and after the change and both are marked, so the place the
// child left is redrawn too. Real controls in the subtree are moved separately at the end, because
// repainting does not move them.
void CVirtualScreen::MoveChild(CVirtualWnd* wnd, const RECT& rect) {
  VirtualWndNode* node = Node(wnd);
  if (!node) return;
  RECT before, after;
  GetNodeRect(&before, node);
  node->rect = rect;
  GetNodeRect(&after, node);
  wnd->SetSize(rect.right - rect.left, rect.bottom - rect.top);
  if (IsShown(node)) {
    InvalidateLayerRect(0, before);
    InvalidateLayerRect(0, after);
  }
  RepositionControls(node);
}

void CVirtualScreen::ShowChild(CVirtualWnd* wnd, BOOL show) {
  VirtualWndNode* node = Node(wnd);
  if (!node) return;
  bool wasShown = IsShown(node);
  node->visible = show;
  if (!show) {
    // Hiding a window also hides its descendants, so any mark on one of them is dropped as well.
    // Otherwise keys, wheel turns or a release would still go to a window that cannot be seen.
    for (VirtualWndNode** mark : {&m_pressed, &m_lastClicked, &m_focus, &m_hover})
      if (*mark && !IsShown(*mark)) *mark = nullptr;
  }
  // Under a hidden parent only the node's own flag changes: it was not shown before and is not
  // now, so nothing is marked.
  if (wasShown != IsShown(node)) {
    RECT r;
    GetNodeRect(&r, node);
    InvalidateLayerRect(0, r);
  }
  RefreshControlVisibility(node);
}

void CVirtualScreen::SetDefaultFocus(CVirtualWnd* wnd) {
  // A focus already taken stays; the default only fills an empty place.
  if (!m_focus) m_focus = Node(wnd);
}

CVirtualWnd* CVirtualScreen::GetFocusChild() const { return m_focus ? m_focus->wnd : nullptr; }

// Adds up the offsets to the root without clipping, so a child that sticks out at the left or top
// keeps its real, possibly negative, origin. Drawing and mouse coordinates depend on that.
void CVirtualScreen::GetNodeOrigin(POINT* out, const VirtualWndNode* node) const {
  POINT p{};
  for (const VirtualWndNode* n = node; n; n = n->parent) p.x += n->rect.left, p.y += n->rect.top;
  *out = p;
}

// Walks up from the node, shifting the rectangle into each parent's coordinates and cutting it to
// that parent, then to the client area. A node at (10,10)-(60,40) in a root at (100,50)-(150,80)
// becomes (110,60)-(160,90) and is cut to (110,60)-(150,80).
void CVirtualScreen::GetNodeRect(RECT* out, const VirtualWndNode* node) const {
  if (!node) {
    *out = RECT{};
    return;
  }
  RECT r = node->rect;
  for (const VirtualWndNode* p = node->parent; p; p = p->parent) {
    OffsetRect(&r, p->rect.left, p->rect.top);
    r = Intersection(r, p->rect);
  }
  *out = Intersection(r, Client());
}

void CVirtualScreen::GetChildRect(RECT* out, CVirtualWnd* wnd) const {
  const VirtualWndNode* node = Node(wnd);
  *out = node ? node->rect : RECT{};
}

void CVirtualScreen::ChildToHost(POINT* out, CVirtualWnd* wnd, int x, int y) const {
  POINT o;
  GetNodeOrigin(&o, Node(wnd));
  *out = POINT{x + o.x, y + o.y};
}

void CVirtualScreen::HostToChild(POINT* out, CVirtualWnd* wnd, int x, int y) const {
  POINT o;
  GetNodeOrigin(&o, Node(wnd));
  *out = POINT{x - o.x, y - o.y};
}

// Children are tried before their parent and siblings from the first added on, the reverse of the
// painting order, so the window drawn on top gets the mouse. The clipped rectangle is tested, so a
// part cut off by a parent cannot be hit.
VirtualWndNode* CVirtualScreen::HitTest(int x, int y, const std::vector<VirtualWndNode*>& list) const {
  for (VirtualWndNode* node : list) {
    if (!node->visible) continue;
    if (VirtualWndNode* hit = HitTest(x, y, node->children)) return hit;
    RECT r;
    GetNodeRect(&r, node);
    if (PtInRect(&r, POINT{x, y})) return node;
  }
  return nullptr;
}

// --------------------------------------------------------------------------- invalidation

ScreenLayer* CVirtualScreen::Layer(int index) const {
  for (const auto& layer : m_layers)
    if (layer->index == index) return layer.get();
  return nullptr;
}

// The child's rectangle in host coordinates: a part is placed at the child's origin, then cut
// to what of the child is visible (a child cut at its left or top edge keeps its origin).
bool CVirtualScreen::ChildRect(CVirtualWnd* wnd, const RECT* part, RECT* out) const {
  VirtualWndNode* node = Node(wnd);
  if (!IsShown(node)) return false;
  RECT visible;
  GetNodeRect(&visible, node);
  if (!part) {
    *out = visible;
    return true;
  }
  POINT o;
  GetNodeOrigin(&o, node);
  RECT r = *part;
  OffsetRect(&r, o.x, o.y);
  *out = Intersection(r, visible);
  return true;
}

// Does nothing for a hidden or unknown child. Changes made while hidden still appear later,
// because ShowChild marks the whole visible rectangle when the child comes back.
void CVirtualScreen::InvalidateChild(int layer, CVirtualWnd* wnd, const RECT* part) {
  RECT r;
  if (ChildRect(wnd, part, &r)) InvalidateLayerRect(layer, r);
}

BOOL CVirtualScreen::IsChildRectDirty(int layer, CVirtualWnd* wnd, const RECT* part) const {
  RECT r;
  return ChildRect(wnd, part, &r) ? IsLayerRectDirty(layer, r) : FALSE;
}

// Marks the rectangle in this layer and in those above it, since each upper layer holds a copy of
// what lies below. With no layer of that index nothing is marked, not even the window.
void CVirtualScreen::InvalidateLayerRect(int layer, const RECT& rect) {
  auto first = std::find_if(m_layers.begin(), m_layers.end(), [&](const auto& l) { return l->index == layer; });
  if (first == m_layers.end()) return;
  if (m_invalidationObserver) m_invalidationObserver(layer, rect);
  // -1 stands for no dirty layer. Marking layer 2 and then layer 0 leaves 0, and the next paint
  // starts there.
  if (m_lowestDirty == -1 || m_lowestDirty > layer) m_lowestDirty = layer;
  // A cross-hair move marks most of its rectangles twice (where the marks were, where they go):
  // one already inside a dirty rectangle changes nothing.
  auto within = [&](const ScreenLayer& l) {
    return std::any_of(l.dirtyRects.begin(), l.dirtyRects.end(), [&](const RECT& d) {
      return d.left <= rect.left && d.top <= rect.top && rect.right <= d.right && rect.bottom <= d.bottom;
    });
  };
  // Must be asked before the loop, which adds the rectangle to the top layer; asked afterwards it
  // would be true and the window would not be told to repaint.
  const bool shownAlready = within(*m_layers.back());
  for (auto it = first; it != m_layers.end(); ++it) {
    ScreenLayer& l = **it;
    if (within(l)) continue;
    HRGN add = CreateRectRgnIndirect(&rect);
    // The first region becomes the layer's own and is freed after painting or by FreeLayer. Later
    // ones are merged into it and deleted at once.
    if (l.dirtyRegion) {
      CombineRgn(l.dirtyRegion, l.dirtyRegion, add, RGN_OR);
      DeleteObject(add);
    } else {
      l.dirtyRegion = add;
    }
    l.dirtyRects.push_back(rect);
  }
  // The top layer gathers every rectangle since the last paint, each passed on to the window.
  if (m_hWnd && !shownAlready) ::InvalidateRect(m_hWnd, &rect, TRUE);
}

// A missing layer is not dirty, but an existing layer without recorded rectangles counts as dirty
// everywhere, so a child asking in that state draws in full.
BOOL CVirtualScreen::IsLayerRectDirty(int layer, const RECT& rect) const {
  const ScreenLayer* l = Layer(layer);
  if (!l) return FALSE;
  if (l->dirtyRects.empty()) return TRUE;
  return std::any_of(l->dirtyRects.begin(), l->dirtyRects.end(), [&](const RECT& d) { return RectsMeet(d, rect); });
}

// Lets a Draw skip parts that need no repaint. Only the DC of the layer being painted is judged by
// its dirty rectangles; for another DC, such as the overlay's, the answer is TRUE.
BOOL CVirtualScreen::PaintReaches(CDC* dc, CVirtualWnd* wnd, const RECT& part) const {
  if (!m_paintingLayer || !dc || m_paintingLayer->dc.get() != dc) return TRUE;
  return IsChildRectDirty(m_paintingLayer->index, wnd, &part);
}

void CVirtualScreen::PaintRowSpans(CDC* dc, CVirtualWnd* wnd, int y, int x1, int x2,
                                   std::vector<std::pair<int, int>>* out) const {
  // The result is in the child's coordinates, with x2 exclusive. An empty or reversed span gives
  // no pieces, and a DC that is not the one being painted gets the whole span back uncut.
  out->clear();
  if (x1 >= x2) return;
  if (!m_paintingLayer || !dc || m_paintingLayer->dc.get() != dc || m_paintingLayer->dirtyRects.empty()) {
    out->emplace_back(x1, x2);
    return;
  }
  RECT row;
  const RECT part{x1, y, x2, y + 1};
  // The row is clipped like the child itself, so a row outside the visible part yields nothing.
  if (!ChildRect(wnd, &part, &row) || IsRectEmpty(&row)) return;
  POINT o;
  GetNodeOrigin(&o, Node(wnd));
  for (const RECT& d : m_paintingLayer->dirtyRects) {
    RECT piece;
    if (IntersectRect(&piece, &d, &row)) out->emplace_back(piece.left - o.x, piece.right - o.x);
  }
  // Dirty rectangles overlap: sorted and joined, each pixel is in one piece.
  std::sort(out->begin(), out->end());
  // Joins in place, with kept counting the finished pieces. (0,50), (40,80) and (80,90) become
  // (0,90), as touching pieces join too; (0,50) and (60,90) stay apart. Drawing a pixel twice
  // would matter for modes that combine with what is there.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out->size(); ++i) {
    if (kept > 0 && (*out)[i].first <= (*out)[kept - 1].second)
      (*out)[kept - 1].second = std::max((*out)[kept - 1].second, (*out)[i].second);
    else
      (*out)[kept++] = (*out)[i];
  }
  out->resize(kept);
}

// ------------------------------------------------------------------------------- layers

void CVirtualScreen::AddLayer(int index) {
  if (Layer(index)) return;
  auto layer = std::make_unique<ScreenLayer>();
  layer->index = index;
  RECT rc = Client();
  MakeLayerSurface(*layer, rc.right, rc.bottom);
  // The list stays sorted by index. OnPaint copies each layer from its neighbour in the list, and
  // InvalidateLayerRect marks everything from the found layer to the end, so both rely on this
  // order.
  auto at = std::find_if(m_layers.begin(), m_layers.end(), [&](const auto& l) { return l->index > index; });
  m_layers.insert(at, std::move(layer));
  InvalidateLayerRect(index, rc);
}

void CVirtualScreen::MakeLayerSurface(ScreenLayer& layer, int cx, int cy) {
  layer.dc = std::make_unique<CDC>();
  layer.dc->CreateCompatibleDC(nullptr);
  if (cx <= 0 || cy <= 0) return;  // no pixels until the next WM_SIZE
  BITMAPINFO info{};
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = -cy;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  layer.bitmap = CreateDIBSection(layer.dc->m_hDC, &info, DIB_RGB_COLORS, &layer.bits, nullptr, 0);
  // On failure the layer keeps its DC but has no pixels: SelectLayer selects nothing and
  // GetLayerBits returns a null pointer.
  if (!layer.bitmap) {
    layer.bits = nullptr;
    return;
  }
  layer.width = cx;
  layer.height = cy;
}

// The bitmap leaves the DC before it is deleted, because GDI does not delete a bitmap that is
// still selected. The CDC goes too and the counts return to zero, so a DC from GetChildDC must not
// be kept across a resize.
void CVirtualScreen::FreeLayer(ScreenLayer& layer) {
  if (layer.dc && layer.savedBitmap) layer.dc->SelectObject(layer.savedBitmap);
  layer.savedBitmap = nullptr;
  layer.selectCount = 0;
  layer.useCount = 0;
  layer.dc.reset();
  if (layer.bitmap) DeleteObject(layer.bitmap);
  layer.bitmap = nullptr;
  layer.bits = nullptr;
  layer.width = layer.height = 0;
  if (layer.dirtyRegion) DeleteObject(layer.dirtyRegion);
  layer.dirtyRegion = nullptr;
  layer.dirtyRects.clear();
}

// The layer bitmap stays in its DC only while someone draws: painting or a GetChildDC user.
void CVirtualScreen::SelectLayer(ScreenLayer& layer) {
  // Nested users only raise the count. The DC's former bitmap is saved by the first one alone, so
  // an inner call cannot overwrite it with the layer's own.
  if (layer.selectCount++ == 0 && layer.bitmap) layer.savedBitmap = layer.dc->SelectObject(layer.bitmap);
}

void CVirtualScreen::DeselectLayer(ScreenLayer& layer) {
  // The bitmap leaves the DC when the last user is done. A count already at zero, as after
  // FreeLayer, is left alone.
  if (layer.selectCount == 0 || --layer.selectCount > 0) return;
  if (layer.savedBitmap) layer.dc->SelectObject(layer.savedBitmap);
  layer.savedBitmap = nullptr;
}

void CVirtualScreen::GetLayerBits(int layer, LayerBits* out) {
  out->bits = nullptr;
  out->width = out->height = 0;
  const ScreenLayer* l = Layer(layer);
  if (!l || !l->bits) return;
  // GDI may still hold batched drawing calls; they must reach the bitmap before its memory is read
  // or written directly.
  GdiFlush();
  // One DWORD per pixel, top row first, so pixel (x, y) is at bits[y * width + x]. The pointer is
  // good only until the layer is freed, as on a resize.
  out->bits = static_cast<DWORD*>(l->bits);
  out->width = l->width;
  out->height = l->height;
}

// Gives a DC whose origin is the child's corner and whose clip is its visible part, for drawing
// outside a paint. Layer -1 is the window itself. Each call that returns a DC needs one
// ReleaseChildDC with the same layer number.
CDC* CVirtualScreen::GetChildDC(int layer, CVirtualWnd* wnd) {
  VirtualWndNode* node = Node(wnd);
  if (!node) return nullptr;
  RECT visible;
  GetNodeRect(&visible, node);
  POINT o;
  GetNodeOrigin(&o, node);
  if (layer == -1) {
    if (!m_hWnd) return nullptr;
    // These pixels are not in the top layer, so the next paint has to copy the whole box to cover
    // them.
    m_windowHoldsOverlay = true;
    CDC* dc = GetDC();
    dc->IntersectClipRect(&visible);
    dc->SetViewportOrg(o);
    return dc;
  }
  ScreenLayer* l = Layer(layer);
  if (!l || !l->dc) return nullptr;
  // Only the first user sets the clip and the origin; a nested call gets the DC as that first call
  // left it. The clip is set while the origin is still (0,0), because IntersectClipRect takes
  // logical coordinates and visible is in host coordinates.
  if (l->useCount++ == 0) {
    SelectLayer(*l);
    l->dc->SelectClipRgn(nullptr);
    l->dc->IntersectClipRect(&visible);
    l->dc->SetViewportOrg(o);
  }
  return l->dc.get();
}

void CVirtualScreen::ReleaseChildDC(int layer, CDC* dc) {
  if (layer == -1) {
    if (dc) ReleaseDC(dc);
    return;
  }
  ScreenLayer* l = Layer(layer);
  if (!l || !l->dc || l->useCount == 0) return;
  // Clip and origin are reset only by the last user, so an inner release does not disturb an outer
  // one that is still drawing.
  if (--l->useCount > 0) return;
  l->dc->SelectClipRgn(nullptr);
  l->dc->SetViewportOrg(0, 0);
  DeselectLayer(*l);
}

// ------------------------------------------------------------------------------- painting

void CVirtualScreen::OnPaint() {
  // Only what was invalidated needs to reach the window: a cross hair spans the whole client,
  // so the paint box would be all of it while its lines are a few rows and columns. The whole
  // box goes when the window holds pixels the top layer does not (an overlay drawn last time,
  // or drawing on the window outside painting): those must be covered before drawing again.
  CRgn update;
  update.CreateRectRgn(0, 0, 0, 0);
  // Must run before CPaintDC is built: BeginPaint validates the window, and the update region
  // would then read as empty.
  const bool exact = !m_windowHoldsOverlay && m_hWnd && ::GetUpdateRgn(m_hWnd, HRGN(update.m_hObject), FALSE) != ERROR;
  CPaintDC paint(this);
  RECT client = Client();
  if (m_lowestDirty != -1) {
    // Layers below the lowest dirty one still hold the pixels of the last paint; they are read as
    // a source but not redrawn.
    auto first = std::find_if(m_layers.begin(), m_layers.end(), [&](const auto& l) { return l->index >= m_lowestDirty; });
    for (std::size_t i = std::size_t(first - m_layers.begin()); i < m_layers.size(); ++i) {
      ScreenLayer& layer = *m_layers[i];
      if (!layer.dc) continue;
      // Each layer is the one below plus its own drawing: copy the dirty part up first.
      if (i > 0 && m_layers[i - 1]->dc) {
        ScreenLayer& below = *m_layers[i - 1];
        SelectLayer(below);
        SelectLayer(layer);
        int saved = layer.dc->SaveDC();
        layer.dc->SetViewportOrg(0, 0);
        ::SelectClipRgn(layer.dc->m_hDC, layer.dirtyRegion);
        // The clip limits the copy to the dirty region, so this layer's own drawing elsewhere
        // survives. The lowest layer has no source, so what its children do not cover keeps its
        // old pixels.
        layer.dc->BitBlt(0, 0, client.right, client.bottom, below.dc.get(), 0, 0, SRCCOPY);
        layer.dc->RestoreDC(saved);
        DeselectLayer(layer);
        DeselectLayer(below);
      }
      SelectLayer(layer);
      // Lets PaintReaches and PaintRowSpans recognise this layer's DC while the children draw.
      m_paintingLayer = &layer;
      PaintLayerTree(layer, m_roots);
      m_paintingLayer = nullptr;
      DeselectLayer(layer);
    }
  }
  // Cleared only after the drawing, which reads the dirty rectangles to skip clean children. A
  // rectangle marked from inside a Draw is dropped here as well.
  m_lowestDirty = -1;
  for (auto& layer : m_layers) {
    if (layer->dirtyRegion) DeleteObject(layer->dirtyRegion);
    layer->dirtyRegion = nullptr;
    layer->dirtyRects.clear();
  }
  if (!m_layers.empty() && m_layers.back()->dc) {
    ScreenLayer& top = *m_layers.back();
    SelectLayer(top);
    const int saved = paint.SaveDC();
    // The update region is in client coordinates, which match device units here, as the paint DC's
    // origin has not been moved yet.
    if (exact) paint.SelectClipRgn(&update);
    paint.BitBlt(0, 0, client.right, client.bottom, top.dc.get(), 0, 0, SRCCOPY);
    paint.RestoreDC(saved);
    DeselectLayer(top);
  }
  ::SetBoundsRect(paint.m_hDC, nullptr, DCB_RESET);
  PaintOverlayTree(&paint, m_roots);
  // The bounds were reset after the layer copy, so that what is read here concerns the overlay
  // pass and not the BitBlt. The result decides whether the next paint may copy just the update
  // region.
  m_windowHoldsOverlay = ::GetBoundsRect(paint.m_hDC, nullptr, DCB_RESET) == DCB_SET;
}

// Siblings are drawn last-added first, so the first added ends on top; a parent before its
// children. A node that is hidden or clean is skipped with its descendants.
void CVirtualScreen::PaintLayerTree(ScreenLayer& layer, const std::vector<VirtualWndNode*>& list) {
  for (std::size_t k = list.size(); k-- > 0;) {
    VirtualWndNode* node = list[k];
    // The test uses the parent's clipped rectangle, and descendants are clipped to it, so skipping
    // a clean parent cannot lose a dirty child.
    if (!node->visible || !IsChildRectDirty(layer.index, node->wnd, nullptr)) continue;
    RECT visible;
    GetNodeRect(&visible, node);
    POINT o;
    GetNodeOrigin(&o, node);
    CDC& dc = *layer.dc;
    // The clip is set in device units before the origin moves: it must not move with it.
    int saved = dc.SaveDC();
    dc.SetViewportOrg(0, 0);
    ::SelectClipRgn(dc.m_hDC, layer.dirtyRegion);
    dc.IntersectClipRect(&visible);
    dc.SetViewportOrg(o);
    node->wnd->Draw(layer.index, &dc);
    dc.RestoreDC(saved);
    PaintLayerTree(layer, node->children);
  }
}

// Passes layer -1 to Draw, so the children draw on the window over the copied top layer. There is
// no dirty test, as overlay pixels are kept nowhere and are drawn again at each paint, within the
// paint DC's clip.
void CVirtualScreen::PaintOverlayTree(CDC* dc, const std::vector<VirtualWndNode*>& list) {
  for (std::size_t k = list.size(); k-- > 0;) {
    VirtualWndNode* node = list[k];
    if (!node->visible) continue;
    RECT visible;
    GetNodeRect(&visible, node);
    POINT o;
    GetNodeOrigin(&o, node);
    int saved = dc->SaveDC();
    dc->SetViewportOrg(0, 0);
    dc->IntersectClipRect(&visible);
    dc->SetViewportOrg(o);
    node->wnd->Draw(-1, dc);
    dc->RestoreDC(saved);
    PaintOverlayTree(dc, node->children);
  }
}

// Every surface is replaced by one of the new size, losing its content, so the full client is
// marked from layer 0 upward. A size of zero leaves the layers without bitmaps until the next
// WM_SIZE.
void CVirtualScreen::OnSize(int cx, int cy) {
  for (auto& layer : m_layers) {
    FreeLayer(*layer);
    MakeLayerSurface(*layer, cx, cy);
  }
  InvalidateLayerRect(0, RECT{0, 0, cx, cy});
}

// ------------------------------------------------------------------------------- mouse

void CVirtualScreen::UpdateCursor() {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  // While a button is held, the window pressed decides the cursor even when the pointer is over
  // another. The question then climbs to the parents until one returns TRUE; if none does, the
  // arrow is set.
  VirtualWndNode* target = m_leftPending || m_rightPending ? m_pressed : HitTest(p.x, p.y, m_roots);
  for (VirtualWndNode* n = target; n; n = n->parent) {
    POINT o;
    GetNodeOrigin(&o, n);
    if (n->wnd->OnSetCursor(p.x - o.x, p.y - o.y)) return;
  }
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CVirtualScreen::OnMouseMove(POINT p) {
  // TrackMouseEvent reports one leave only, so it is asked for again after OnMouseGone has cleared
  // the flag.
  if (!m_trackingLeave) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    m_trackingLeave = TrackMouseEvent(&tme) != FALSE;
  }
  RECT client = Client();
  if (!m_mouseInside) {
    if (!PtInRect(&client, p)) {
      UpdateCursor();
      return;
    }
    m_mouseInside = true;
    // An impossible earlier point, so the first move after entering is reported even at the
    // position last seen.
    m_lastPoint = POINT{-1, -1};
  }
  VirtualWndNode* hit = HitTest(p.x, p.y, m_roots);
  if (hit != m_hover) {
    VirtualWndNode* old = m_hover;
    // m_hover changes before the callbacks because SetTipText looks at it. Leave comes before
    // enter: a button's leave clears the tip text and its enter sets it, so the other order would
    // wipe out the new tip.
    m_hover = hit;
    if (old) old->wnd->OnMouseLeave();
    if (hit) hit->wnd->OnMouseEnter();
  }
  // Windows also sends WM_MOUSEMOVE when the pointer has not moved; such repeats are not passed
  // on. During a press the moves go to the window pressed, which makes dragging beyond its edge
  // work.
  if (p.x != m_lastPoint.x || p.y != m_lastPoint.y) {
    VirtualWndNode* target = m_leftPending || m_rightPending ? m_pressed : m_hover;
    m_lastPoint = p;
    if (target) {
      POINT o;
      GetNodeOrigin(&o, target);
      target->wnd->OnMouseMove(p.x - o.x, p.y - o.y);
    }
  }
  if (!PtInRect(&client, p) && !m_leftPending && !m_rightPending) m_mouseInside = false;
  UpdateCursor();
}

void CVirtualScreen::OnButtonDown(bool left, POINT p) {
  if (left) ::SetFocus(m_hWnd);
  // A right press counts only once a move was seen over the screen.
  bool accepted = !m_leftPending && !m_rightPending && (left || m_mouseInside);
  // One press at a time: while either button is pending, a press of the other is ignored, and its
  // release later finds nothing pending.
  if (accepted) {
    (left ? m_leftPending : m_rightPending) = true;
    VirtualWndNode* hit = HitTest(p.x, p.y, m_roots);
    // Set before the callback, since a handler may open a box or menu, and the WM_CANCELMODE that
    // follows must find the press in order to end it.
    m_pressed = hit;
    if (hit) {
      // A window that does not want the focus leaves it where it was, so keys keep going to the
      // earlier one.
      if (hit->wnd->WantsFocus()) m_focus = hit;
      POINT o;
      GetNodeOrigin(&o, hit);
      if (left) hit->wnd->OnLButtonDown(p.x - o.x, p.y - o.y);
      else hit->wnd->OnRButtonDown(p.x - o.x, p.y - o.y);
    }
  }
  UpdateCursor();
}

void CVirtualScreen::OnButtonUp(bool left, POINT p) {
  bool& pending = left ? m_leftPending : m_rightPending;
  // A release without an accepted press, such as the one after a double click, reaches no window.
  if (pending) {
    pending = false;
    if (VirtualWndNode* pressed = m_pressed) {
      // The marks are updated before the callback, so code run from it sees the press as finished.
      // A press on empty space leaves m_lastClicked as it was.
      m_lastClicked = pressed;
      m_pressed = nullptr;
      POINT o;
      GetNodeOrigin(&o, pressed);
      if (left) pressed->wnd->OnLButtonUp(p.x - o.x, p.y - o.y);
      else pressed->wnd->OnRButtonUp(p.x - o.x, p.y - o.y);
    }
  }
  RECT client = Client();
  if (!PtInRect(&client, p) && !m_leftPending && !m_rightPending) m_mouseInside = false;
  UpdateCursor();
}

// A double click goes to the window that took the last release; nothing is pending, so the
// release that follows it reaches no window.
void CVirtualScreen::OnLButtonDblClk(POINT p) {
  if (VirtualWndNode* n = m_lastClicked) {
    POINT o;
    GetNodeOrigin(&o, n);
    n->wnd->OnLButtonDblClk(p.x - o.x, p.y - o.y);
  }
}

// The mouse left the screen (or onto one of its real controls), or the capture went away: a
// pending press is cancelled and the hover window is left.
void CVirtualScreen::OnMouseGone(bool leave) {
  // A lost capture does not end the leave tracking, so the flag is cleared only for a real leave
  // message.
  if (leave) m_trackingLeave = false;
  if (!m_mouseInside) return;
  m_mouseInside = false;
  // The press ends before the hover does, so the window gets its button-up before its leave.
  EndPendingPress();
  if (VirtualWndNode* hover = m_hover) {
    m_hover = nullptr;
    hover->wnd->OnMouseLeave();
  }
}

// A pending press is cancelled with an up at (-1, -1) to the window pressed.
void CVirtualScreen::EndPendingPress() {
  // Copied before the flags are cleared, as it chooses between the left and the right button-up
  // below.
  const bool left = m_leftPending;
  VirtualWndNode* pressed = nullptr;
  if (m_leftPending || m_rightPending) {
    m_leftPending = m_rightPending = false;
    pressed = m_pressed;
  }
  if (!pressed) return;
  m_lastClicked = pressed;
  m_pressed = nullptr;
  if (left) pressed->wnd->OnLButtonUp(-1, -1);
  else pressed->wnd->OnRButtonUp(-1, -1);
}

// ---------------------------------------------------------------- timers, messages, controls

UINT_PTR CVirtualScreen::SetChildTimer(CVirtualWnd* wnd, UINT localId, UINT elapse) {
  // Children number their timers freely: two windows may both use local id 1, and each gets its
  // own host id. The result is 0 for an unknown child or before the window exists.
  VirtualWndNode* node = Node(wnd);
  if (!node) return 0;
  // One host timer per (window, local id): setting it again restarts it.
  UINT hostId;
  if (auto it = node->localToHostTimer.find(localId); it != node->localToHostTimer.end()) {
    hostId = it->second;
  } else {
    hostId = m_nextTimerId++;
    node->localToHostTimer[localId] = hostId;
    node->hostToLocalTimer[hostId] = localId;
    m_timerNodes[hostId] = node;
  }
  return m_hWnd ? ::SetTimer(m_hWnd, hostId, elapse, nullptr) : 0;
}

BOOL CVirtualScreen::KillChildTimer(CVirtualWnd* wnd, UINT localId) {
  VirtualWndNode* node = Node(wnd);
  if (!node || !m_hWnd) return FALSE;
  auto it = node->localToHostTimer.find(localId);
  // The id pair stays mapped after the kill, so a later SetChildTimer for the same local id uses
  // the same host id again.
  return it != node->localToHostTimer.end() && ::KillTimer(m_hWnd, it->second);
}

void CVirtualScreen::OnTimer(UINT_PTR hostId) {
  auto it = m_timerNodes.find(UINT(hostId));
  if (it == m_timerNodes.end()) return;
  VirtualWndNode* node = it->second;
  // Turns the host id back into the number the child gave, so the child sees only its own ids.
  node->wnd->OnTimer(node->hostToLocalTimer[UINT(hostId)]);
}

BOOL CVirtualScreen::RegisterChildMessage(CVirtualWnd* wnd, UINT& message) {
  VirtualWndNode* node = Node(wnd);
  // Numbers below WM_USER belong to the system and are refused. Registering a number again hands
  // it to the later window.
  if (!node || message < WM_USER) return FALSE;
  m_messageNodes[message] = node;
  // The bound only grows: a later, lower number must not drop an earlier, higher one.
  m_messageBound = std::max(m_messageBound, message + 1);
  return TRUE;
}

bool CVirtualScreen::IsControlShown(const ChildControlRecord& record) const {
  return record.show && IsShown(record.owner);
}

void CVirtualScreen::PlaceControl(const ChildControlRecord& record) {
  if (!record.control || !record.control->m_hWnd) return;
  POINT o;
  GetNodeOrigin(&o, record.owner);
  const RECT& r = record.rect;
  // The control's rectangle is relative to its owner; the owner's unclipped origin turns it into
  // client coordinates of the screen.
  record.control->MoveWindow(r.left + o.x, r.top + o.y, r.right - r.left, r.bottom - r.top, TRUE);
}

// The record belongs to the node, but the control stays the caller's and must outlive its use
// here. It may lack a window at this point: placing and showing are then skipped, and a later move
// or show call applies them.
void CVirtualScreen::AddChildControl(CVirtualWnd* wnd, CWnd* control, UINT id, BOOL show, const RECT& rect) {
  VirtualWndNode* node = Node(wnd);
  if (!node || !control) return;
  auto owned = std::make_unique<ChildControlRecord>();
  ChildControlRecord* record = owned.get();
  record->owner = node;
  record->control = control;
  record->id = id;
  record->rect = rect;
  record->show = show;
  node->controls.push_back(std::move(owned));
  node->controlMap[control] = record;
  m_controlIds.emplace(id, record);  // ids are unique in a screen: the first record keeps it
  PlaceControl(*record);
  RefreshControl(*record);
}

ChildControlRecord* CVirtualScreen::Record(CVirtualWnd* wnd, CWnd* control) const {
  VirtualWndNode* node = Node(wnd);
  if (!node) return nullptr;
  auto it = node->controlMap.find(control);
  return it == node->controlMap.end() ? nullptr : it->second;
}

void CVirtualScreen::MoveChildControl(CVirtualWnd* wnd, CWnd* control, const RECT& rect) {
  if (ChildControlRecord* record = Record(wnd, control)) {
    record->rect = rect;
    PlaceControl(*record);
  }
}

void CVirtualScreen::ShowChildControl(CVirtualWnd* wnd, CWnd* control, BOOL show) {
  if (ChildControlRecord* record = Record(wnd, control)) {
    // The wish is stored even while the owner is hidden; RefreshControlVisibility applies it once
    // the owner is shown again.
    record->show = show;
    RefreshControl(*record);
  }
}

void CVirtualScreen::RefreshControl(const ChildControlRecord& record) {
  if (record.control && record.control->m_hWnd) record.control->ShowWindow(IsControlShown(record) ? SW_SHOW : SW_HIDE);
}

// Descendants are included because a control's position depends on the origins of all its
// ancestors, which the move has just shifted.
void CVirtualScreen::RepositionControls(VirtualWndNode* node) {
  for (std::size_t i = 0; i < node->children.size(); ++i) RepositionControls(node->children[i]);
  for (const auto& record : node->controls) PlaceControl(*record);
}

// Hidden ancestors do not hide a real control by themselves, as it is a child of the screen
// window, so the whole subtree has to be checked.
void CVirtualScreen::RefreshControlVisibility(VirtualWndNode* node) {
  for (const auto& record : node->controls) RefreshControl(*record);
  for (std::size_t i = 0; i < node->children.size(); ++i) RefreshControlVisibility(node->children[i]);
}

BOOL CVirtualScreen::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  auto it = m_controlIds.find(id);
  if (it == m_controlIds.end()) return FALSE;
  // The command goes to the window that added the control, not to the one with the focus. FALSE
  // for an unknown id tells the caller it was not handled here.
  return it->second->owner->wnd->OnCmdMsg(id, code, extra, handlerInfo);
}

void CVirtualScreen::OnScroll(UINT code, int trackPos, HWND bar) {
  // Windows passes a null handle for a window's own standard scroll bars; only scroll bar controls
  // are served here.
  if (!bar) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(bar, SB_CTL, &si)) return;
  int pos = si.nPos;
  switch (int(code)) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= int(si.nPage); break;
    case SB_PAGEDOWN: pos += int(si.nPage); break;
    case SB_THUMBTRACK: pos = trackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  pos = std::min(pos, si.nMax - int(si.nPage));
  // The lower bound comes last and wins when the page is larger than the range: nMin 0, nMax 5 and
  // nPage 10 give -5 first and then 0.
  pos = std::max(pos, si.nMin);
  // The owner hears of real changes only. End-of-scroll and other codes that leave the position
  // alone stop here.
  if (pos == si.nPos) return;
  ::SetScrollPos(bar, SB_CTL, pos, TRUE);
  UINT id = UINT(::GetDlgCtrlID(bar));
  if (auto it = m_controlIds.find(id); it != m_controlIds.end()) it->second->owner->wnd->OnScroll(id, pos);
}

BOOL CVirtualScreen::PreTranslateMessage(MSG* msg) {
  // The tooltip has to see the mouse messages to time its appearance, so it is served before a
  // control's owner can swallow one.
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  // Only direct child windows of the screen count. The owner of the control gets the message
  // first, and its TRUE keeps the message from being dispatched.
  if (msg->hwnd && m_hWnd && ::GetParent(msg->hwnd) == m_hWnd) {
    auto it = m_controlIds.find(UINT(::GetDlgCtrlID(msg->hwnd)));
    if (it != m_controlIds.end() && it->second->owner->wnd->PreTranslateMessage(msg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// ------------------------------------------------------------------------------- tooltip

void CVirtualScreen::EnsureToolTip() {
  // May be called again: an existing tooltip is kept, and a failed creation leaves SetTipText
  // without effect.
  if (m_toolTip.m_hWnd || !m_toolTip.Create(this, TTS_ALWAYSTIP)) return;
  // The whole screen is one tool, as the children have no windows of their own; its text is
  // swapped as the hover changes.
  m_toolTip.AddTool(this, u"");
  m_toolTip.SetMaxTipWidth(200);
  m_toolTip.Activate(TRUE);
  m_toolTip.SetDelayTime(500);
}

void CVirtualScreen::SetTipText(const CString& text) {
  if (!m_hWnd || !m_toolTip.m_hWnd) return;
  // Without a hovered window the text is cleared whatever was passed. An unchanged text is not
  // sent again.
  if (text.IsEmpty() || !m_hover) {
    m_toolTip.UpdateTipText(u"", this);
    m_tipText.Empty();
  } else if (m_tipText != text) {
    m_toolTip.UpdateTipText(text.GetString(), this);
    m_tipText = text;
  }
}

// ------------------------------------------------------------------------------- messages

// Private messages are taken before anything else, the message map included.
LRESULT CVirtualScreen::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The bound spares the map lookup for most numbers. A registered message ends here with result 0
  // and is not seen by the message map.
  if (msg >= WM_USER && msg < m_messageBound) {
    if (auto it = m_messageNodes.find(msg); it != m_messageNodes.end()) {
      it->second->wnd->OnMessage(msg, wParam, lParam);
      return 0;
    }
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CVirtualScreen::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The coordinates are signed, since a captured mouse can be left of or above the client area.
  // They are meaningful only for the client mouse messages below.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE:
      EnsureToolTip();
      break;
    case WM_SIZE:
      *result = DefWindowProc(msg, wParam, lParam);
      // The default processing has already run, so the layers are rebuilt as the last step for the
      // new size.
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = TRUE;  // the top layer covers everything: no flicker
      return TRUE;
    case WM_SETCURSOR:
      *result = FALSE;  // only UpdateCursor sets the cursor
      return TRUE;
    case WM_MOUSELEAVE:
      OnMouseGone(true);
      *result = 0;
      return TRUE;
    case WM_CAPTURECHANGED:
      OnMouseGone(false);
      break;
    case WM_CANCELMODE:
      // A box or menu a press opened took its release: the next press is a press of its own.
      EndPendingPress();
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnButtonDown(msg == WM_LBUTTONDOWN, p);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnButtonUp(msg == WM_LBUTTONUP, p);
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(p);
      break;
    case WM_MOUSEWHEEL:
      // The wheel follows the focus rather than the pointer; without a focused window it falls
      // through to the default processing.
      if (m_focus) m_focus->wnd->OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      break;
    case WM_CHAR:
      if (m_focus) m_focus->wnd->OnChar(UINT(wParam));
      break;
    case WM_KEYUP:
      if (m_focus) m_focus->wnd->OnKeyUp(UINT(wParam));
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The keyboard's menu keys (the Menu key, Shift+F10) open the chart's own menu, as a
      // right click on it does.
      const bool shiftF10 = wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 &&
                            GetKeyState(VK_MENU) >= 0;
      // Every other key, and a menu key on a screen without a chart view, takes the ordinary CWnd
      // route.
      IChartView* view = wParam == VK_APPS || shiftF10 ? FindChartView(this) : nullptr;
      if (!view) return CWnd::OnWndMsg(msg, wParam, lParam, result);
      view->ShowContextMenu();
      *result = 0;
      return TRUE;
    }
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(LOWORD(wParam), HIWORD(wParam), HWND(lParam));
      break;
    default:
      // Only this default case and ordinary key-downs reach CWnd::OnWndMsg; a message handled by a
      // case above is not offered to the message map from here.
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  // The handled message's default processing runs after the screen's own work.
  *result = DefWindowProc(msg, wParam, lParam);
  return TRUE;
}
