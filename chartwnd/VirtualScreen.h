// CVirtualScreen: the one real child window that hosts a tree of CVirtualWnd objects: it lays
// them out, paints them into cumulative back-buffer layers, routes input, timers, scroll bars,
// private messages and commands to them, places their real controls and shows one tooltip.
// The K-line and tick-list views each embed one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "chartwnd/VirtualWnd.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/Wnd.h"

struct VirtualWndNode;

// A real control (combo box, scroll bar) attached to a hosted window.
struct ChildControlRecord {
  VirtualWndNode* owner = nullptr;
  CWnd* control = nullptr;  // not owned
  UINT id = 0;
  RECT rect{};              // in the owner's coordinates
  BOOL show = FALSE;        // the owner's wish; shown only while the owner and its ancestors are visible
};

// One hosted window: its place in the tree and what the screen keeps for it.
struct VirtualWndNode {
  CVirtualWnd* wnd = nullptr;  // not owned
  VirtualWndNode* parent = nullptr;
  RECT rect{};  // in the parent's coordinates (host client coordinates at the top level)
  BOOL visible = FALSE;
  std::vector<VirtualWndNode*> children;  // in the order they were added
  std::vector<std::unique_ptr<ChildControlRecord>> controls;
  std::map<CWnd*, ChildControlRecord*> controlMap;
  std::map<UINT, UINT> localToHostTimer;
  std::map<UINT, UINT> hostToLocalTimer;
};

// One back-buffer layer: a memory DC and a 32-bit top-down DIB of the client size.
struct ScreenLayer {
  int index = 0;
  std::unique_ptr<CDC> dc;
  HBITMAP bitmap = nullptr;       // null while the client area is empty
  HGDIOBJ savedBitmap = nullptr;  // what the DC held before the layer bitmap was selected
  int selectCount = 0;            // painting and GetChildDC users holding the bitmap selected
  int useCount = 0;               // GetChildDC users
  void* bits = nullptr;
  int width = 0;                  // of the DIB: the client size at the last WM_SIZE
  int height = 0;
  HRGN dirtyRegion = nullptr;     // host client coordinates; null when clean
  std::vector<RECT> dirtyRects;   // added since the last paint
};

// The pixels of a layer for direct drawing: 32-bit, blue in the low byte, rows of exactly
// `width` pixels, top row first. The screen fills the first three; drawing routines put the
// child's offset into the origin.
struct LayerBits {
  DWORD* bits = nullptr;
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
};

class CVirtualScreen : public CWnd {
 public:
  CVirtualScreen();
  // Destroys the window; frees nodes and layers, never the hosted windows or their controls.
  ~CVirtualScreen() override;

  // The window class hosts create the screen with: double clicks, no cursor, no background.
  static const WCHAR* WindowClassName();
  // A visible child of `parent` with the clipping styles, of the class above.
  BOOL CreateScreen(CWnd* parent, const RECT& rect, UINT id);

  // --- the tree (a window passed to these must have been added; others are ignored)
  // Adds `wnd` under `parent` (the top level when null or unknown), calls its Create and marks
  // its visible rect dirty on layer 0 when it shows.
  void AddChild(CVirtualWnd* wnd, CVirtualWnd* parent, BOOL visible, const RECT& rect);
  // Moves and sizes the window (rect in its parent's coordinates), repaints the old and new
  // places on layer 0 and moves the real controls of the window and its descendants.
  void MoveChild(CVirtualWnd* wnd, const RECT& rect);
  // Hiding clears the pressed, last clicked, focus and hover windows inside it, without calls.
  void ShowChild(CVirtualWnd* wnd, BOOL show);
  // Makes wnd the focus window when there is none.
  void SetDefaultFocus(CVirtualWnd* wnd);
  CVirtualWnd* GetFocusChild() const;
  // Null for a window that was never added.
  const VirtualWndNode* FindNode(CVirtualWnd* wnd) const;
  // The node's origin in host client coordinates.
  void GetNodeOrigin(POINT* out, const VirtualWndNode* node) const;
  // The node's visible rect in host client coordinates (empty for null).
  void GetNodeRect(RECT* out, const VirtualWndNode* node) const;
  // The window's rect in its parent's coordinates.
  void GetChildRect(RECT* out, CVirtualWnd* wnd) const;
  void ChildToHost(POINT* out, CVirtualWnd* wnd, int x, int y) const;
  void HostToChild(POINT* out, CVirtualWnd* wnd, int x, int y) const;

  // --- layers and painting
  // Adds a layer of the client size (nothing when the index exists), all dirty.
  void AddLayer(int index);
  // Marks the window (or `part`, in its coordinates) dirty on the layer and the layers above;
  // nothing for an unknown window or layer, or a window that does not show.
  void InvalidateChild(int layer, CVirtualWnd* wnd, const RECT* part);
  // Whether that rectangle meets a dirty rectangle of the layer (TRUE while the layer has none).
  BOOL IsChildRectDirty(int layer, CVirtualWnd* wnd, const RECT* part) const;
  // Whether drawing `part` of the window (its coordinates) through `dc` can change what the
  // current paint shows: FALSE only while `dc` is the DC of the layer being painted and the part
  // misses that layer's dirty area. Any other DC (a printer, the window, a GetChildDC user) gets
  // TRUE. Lets a window skip laying out what the clip would throw away.
  BOOL PaintReaches(CDC* dc, CVirtualWnd* wnd, const RECT& part) const;
  // The pieces [from, to) of row y, x in [x1, x2) of the window (its coordinates), that the
  // current paint through `dc` can show, left to right; the whole row for any other DC.
  void PaintRowSpans(CDC* dc, CVirtualWnd* wnd, int y, int x1, int x2, std::vector<std::pair<int, int>>* out) const;
  // Marks a host rectangle dirty on the layer and the layers above and invalidates the window.
  void InvalidateLayerRect(int layer, const RECT& rect);
  // Tests watch what windows invalidate: every InvalidateLayerRect (layer, host rectangle) of a
  // known layer is reported, before the layers above are marked. Empty: nothing is reported.
  void SetInvalidationObserver(std::function<void(int layer, const RECT& rect)> observer) {
    m_invalidationObserver = std::move(observer);
  }
  // The layer's own pixels (never a copy); all zero for an unknown layer or an empty client area.
  void GetLayerBits(int layer, LayerBits* out);
  // A DC for drawing into the child outside painting: layer -1 is the window's DC, 0-2 a
  // layer's memory DC; clipped to the child, origin at the child. A second user of a layer
  // shares the first one's clip and origin. Null for an unknown layer or window.
  CDC* GetChildDC(int layer, CVirtualWnd* wnd);
  // Gives a DC of GetChildDC back; nothing for an unknown layer.
  void ReleaseChildDC(int layer, CDC* dc);

  // --- timers, private messages, controls, tooltip
  // Starts (or restarts) the window's timer `localId`; OnTimer(localId) follows. Returns the
  // result of SetTimer.
  UINT_PTR SetChildTimer(CVirtualWnd* wnd, UINT localId, UINT elapse);
  // Stops the window's timer `localId`; FALSE when it was not running.
  BOOL KillChildTimer(CVirtualWnd* wnd, UINT localId);
  // Messages numbered `message` (1024 or more) posted to the screen reach wnd's OnMessage
  // before any other processing. FALSE for a lower number or an unknown window.
  BOOL RegisterChildMessage(CVirtualWnd* wnd, UINT& message);
  // `control` is an existing child window of the screen; rect is in wnd's coordinates.
  void AddChildControl(CVirtualWnd* wnd, CWnd* control, UINT id, BOOL show, const RECT& rect);
  void MoveChildControl(CVirtualWnd* wnd, CWnd* control, const RECT& rect);
  void ShowChildControl(CVirtualWnd* wnd, CWnd* control, BOOL show);
  // The one tip of the screen: empty hides it; ignored while no window is under the mouse.
  void SetTipText(const CString& text);

  // --- the window
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  VirtualWndNode* Node(CVirtualWnd* wnd) const;
  ScreenLayer* Layer(int index) const;
  bool IsShown(const VirtualWndNode* node) const;
  bool ChildRect(CVirtualWnd* wnd, const RECT* part, RECT* out) const;
  BOOL IsLayerRectDirty(int layer, const RECT& rect) const;
  bool IsControlShown(const ChildControlRecord& record) const;
  ChildControlRecord* Record(CVirtualWnd* wnd, CWnd* control) const;
  void RefreshControl(const ChildControlRecord& record);
  void PlaceControl(const ChildControlRecord& record);
  void RepositionControls(VirtualWndNode* node);
  void RefreshControlVisibility(VirtualWndNode* node);
  VirtualWndNode* HitTest(int x, int y, const std::vector<VirtualWndNode*>& list) const;
  void PaintLayerTree(ScreenLayer& layer, const std::vector<VirtualWndNode*>& list);
  void PaintOverlayTree(CDC* dc, const std::vector<VirtualWndNode*>& list);
  void UpdateCursor();
  void EnsureToolTip();
  void MakeLayerSurface(ScreenLayer& layer, int cx, int cy);
  void FreeLayer(ScreenLayer& layer);
  void SelectLayer(ScreenLayer& layer);
  void DeselectLayer(ScreenLayer& layer);
  RECT Client() const;

  void OnPaint();
  void OnSize(int cx, int cy);
  void OnMouseMove(POINT p);
  void OnButtonDown(bool left, POINT p);
  void OnButtonUp(bool left, POINT p);
  void OnLButtonDblClk(POINT p);
  void OnMouseGone(bool leave);
  void EndPendingPress();
  void OnTimer(UINT_PTR hostId);
  void OnScroll(UINT code, int trackPos, HWND bar);

  std::vector<std::unique_ptr<VirtualWndNode>> m_nodes;  // creation order
  std::unordered_map<CVirtualWnd*, VirtualWndNode*> m_nodeMap;
  std::vector<VirtualWndNode*> m_roots;

  VirtualWndNode* m_pressed = nullptr;
  VirtualWndNode* m_lastClicked = nullptr;
  VirtualWndNode* m_focus = nullptr;
  VirtualWndNode* m_hover = nullptr;
  bool m_trackingLeave = false;
  bool m_mouseInside = false;
  bool m_leftPending = false;
  bool m_rightPending = false;
  POINT m_lastPoint{-1, -1};

  std::map<UINT, ChildControlRecord*> m_controlIds;
  std::map<UINT, VirtualWndNode*> m_timerNodes;
  UINT m_nextTimerId = 1;
  std::map<UINT, VirtualWndNode*> m_messageNodes;
  UINT m_messageBound = WM_USER;

  std::vector<std::unique_ptr<ScreenLayer>> m_layers;  // ascending index
  int m_lowestDirty = -1;
  ScreenLayer* m_paintingLayer = nullptr;  // while its windows draw in OnPaint
  // The window shows pixels that are not the top layer's (an overlay or a window DC drew):
  // the next paint copies its whole box, not only the update region.
  bool m_windowHoldsOverlay = true;

  CToolTipCtrl m_toolTip;
  CString m_tipText;
  std::function<void(int, const RECT&)> m_invalidationObserver;
};
