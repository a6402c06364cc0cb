// CDragCellMoveWnd: the quote board's drag window. A translucent copy of a dragged row or tile
// follows the cursor; dropped on a window of a registered drop-target class (the K-line view) it
// slides onto that window's centre while fading and then hands the window to the handler's
// DropOnWindow; dropped elsewhere it slides back to where it was picked up. The quote board view
// owns one, arms it on a press and forwards the drag to it.
#pragma once

#include <functional>
#include <vector>

#include "controls/DragMoveCellHander.h"
#include "controls/grid/DragShowWnd.h"

class CDragCellMoveWnd : public CDragShowWnd {
 public:
  static constexpr UINT_PTR kSlideTimer = 100;
  static constexpr UINT kSlideMs = 15;
  // The slide fades from this percentage of opacity.
  static constexpr int kSlideStartPercent = 70;

  CDragCellMoveWnd() = default;
  ~CDragCellMoveWnd() override = default;

  // Whether a window object is one that takes a drop.
  using DropTargetTest = std::function<bool(CWnd*)>;
  void AddDropTarget(DropTargetTest isTarget);
  // Registers a window class (matched with dynamic_cast, derived classes too).
  template <class T>
  void AddDropTarget() {
    AddDropTarget([](CWnd* wnd) { return dynamic_cast<T*>(wnd) != nullptr; });
  }
  void SetHandler(IDragMoveCellHander* handler) { m_pHandler = handler; }

  // A press that may start a drag (screen cursor, its offset inside the item): hides the window,
  // restores its alpha, stops a running slide, and arms.
  void Arm(int x, int y, int offsetX, int offsetY);
  // FALSE while not armed or within 5 px of the press; the move that starts the drag stops a
  // running slide; from the next move on the window follows the cursor, never activated.
  BOOL DragMove(int x, int y);
  // Cancel: hides the window. A drop after the drag started slides the window to the drop
  // target found under (x, y), or back to where the item was picked up. Disarms in every case.
  void EndDrag(BOOL cancel, int x, int y);

  // The first registered class's window under the screen point among the main view's direct
  // children (visible and enabled ones only); null when none or without a main view.
  HWND FindAnyDropTarget(int x, int y) const;
  HWND FindDropTarget(const DropTargetTest& isTarget, int x, int y) const;
  // Starts the slide towards the window position `destination` (screen).
  void StartSlide(POINT destination);
  // One tick of the slide (timer 100).
  void SlideStep();

  // The slide's state.
  HWND dropTarget = nullptr;
  int stepX = 0;
  int stepY = 0;
  int alphaStep = 0;
  int tick = 0;

 protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::vector<DropTargetTest> m_dropTargets;
  IDragMoveCellHander* m_pHandler = nullptr;
};
