// DrawLineGestures: how a pane's drawn-line manager turns clicks into lines: a two-anchor line is
// placed with two clicks and a rubber band between them, a one-anchor line with one click, a line
// is moved by clicking it, moving and clicking again, one end by clicking its handle, moving and
// clicking again, and the eraser deletes the line clicked. During a gesture the pointer is held
// on the pane's plot; every change rewrites the pane's file and the family's tool goes back to
// "no tool" after each line. The chart view makes its managers of all three families with it.
#pragma once

#include <cstdint>
#include <functional>

#include "drawlines/DrawLineMgr.h"
#include "drawlines/LineCoords.h"
#include "platform/win/MenuModel.h"
#include "platform/win/WinMessages.h"

// The five drawing cursors of a family, from the "cursor" folder of the program (loaded when the
// main view is made), and one of them (0 hover, 1 move, 2 handle, 3 erase, 4 draw; null when it
// could not be loaded).
void LoadDrawLineCursors(LineFamily family);
HCURSOR DrawLineCursor(LineFamily family, int which);

// The text tool's input dialog: the text, its font and its colour in and out; true on OK. The
// program binds the text input dialog at start-up; while none is bound no text is placed.
using LineTextInput = std::function<bool(CString& text, LOGFONTW& font, COLORREF& colour)>;
void SetLineTextInput(LineTextInput input);
// The tool names of the value tip by tool code (0 for a tool without one).
UINT LineToolNameText(int type);

// The gesture state and rules of one manager; the manager's chart, engine, lines and flags are
// the manager's own.
class LineGestureCore {
 public:
  explicit LineGestureCore(CDrawLineMgr& manager);

  BOOL OnLButtonDown(int x, int y);
  BOOL OnLButtonUp(int x, int y);
  void OnMouseMove(int x, int y);
  void DrawOverlay(CDC* dc);
  BOOL OnMouseEnter();
  BOOL OnSetCursor();
  // The Delete key: deletes the line under the pointer; TRUE when there was one.
  BOOL DeleteOnKey();
  // Deletes the line under the pointer (the hot shape's), rewriting the file.
  void DeleteSelected();
  // Deletes every line of the pane, leaving an empty file.
  void DeleteAll();
  // A right-button release over a line or its handle: the line menu (delete, delete all,
  // properties), owned by the active page window; FALSE elsewhere.
  BOOL OnRButtonUp(int x, int y);
  // The text tool's click: the text dialog; OK places the text at the clicked point, cancel
  // releases the tool.
  void InputText();
  // The selected line's properties dialog; OK moves and recolours the line.
  void EditProperties();
  // Moves the lines equal to the hot shape onto the times (snapped to data points), colour and
  // prices; rewrites the file.
  void ApplyProperties(std::int64_t beginTime, COLORREF colour, std::int64_t endTime, double beginPrice,
                       double endPrice);
  // The tool's name and the value under the pointer in the view's tip; hidden with show FALSE.
  void ShowValueTip(BOOL show, int x, int y);
  // The skin changed: the lines' drawing colours follow their own colours on the new background.
  void OnSkinChanged();
  // Ends a placing gesture: stores the line placed at placeP1 (and placeP2).
  void AddLine();
  void ReleaseCursor();
  // The cursor of the state (0 hover, 1 move, 2 handle, 3 erase, 4 draw), -1 for none.
  int CursorIndex() const;
  // The family's current tool (34 none, 33 the eraser).
  int& Tool() const;

  POINT placeP1{}, placeP2{};  // the line being placed; a whole-line move's press and current point
  POINT dragP1{}, dragP2{};    // an end move's two points; a whole-line move's pick-up and drop
  BOOL handlesShown = FALSE;
  BOOL outlineShown = FALSE;
  DrawLineShape current;       // the hot shape as the pointer found it
  int handleIndex = 0;
  int placeClicks = 0, moveClicks = 0, handleReleases = 0;
  // What the last press picked up (a whole line or one end) and where, so that its release after
  // a drag puts it down; a release within kDragSlop pixels of the press is a click.
  enum : int { kPickedNothing, kPickedLine, kPickedHandle };
  static constexpr int kDragSlop = 3;
  int pressedPickUp = kPickedNothing;
  POINT pressAt{};
  // Outlines and rubber bands (new lines take the manager's colour for new lines).
  COLORREF lineColor = 0xFF00FF;
  // What the text input confirmed last; its colour becomes the text line's own.
  CString inputText;
  LOGFONTW inputFont{};
  COLORREF inputTextColor = 0x0000FF;
  CMenu menu;  // the line menu: 727, 729, a separator, 728

 private:
  LineCoords Coords();
  bool Ready();
  void Repaint();
  void ConfineCursor();
  // Posts to the chart view (the parent of the chart's host window); without one the payload is
  // disposed of at once.
  void PostToView(UINT msg, WPARAM w, LPARAM l, PayloadDisposer dispose = nullptr);
  void NotifyToolDone(int tool);
  // The first line whose tool and points are the hot shape's; null when none is.
  DrawLineItem* SelectedLine();
  CDC* BorrowDC(int layer);
  void GiveBackDC(int layer, CDC* dc);
  COLORREF RubberBandColour() const;
  DrawLineShape MovedOutline(POINT to);
  // Puts the line being moved down with the pointer at (x, y): stored at its new place, or left
  // where it was (false) when both its points would lie outside the pane.
  bool DropMovedLine(int x, int y);

  CDrawLineMgr& m;
};

// A family's manager with the gestures.
template <class Manager>
class DrawLineGestures : public Manager {
 public:
  DrawLineGestures() : gestures(*this) {}

  void DrawOverlay(CDC* dc) override { gestures.DrawOverlay(dc); }
  BOOL OnLButtonDown(int x, int y) override { return gestures.OnLButtonDown(x, y); }
  BOOL OnLButtonUp(int x, int y) override { return gestures.OnLButtonUp(x, y); }
  BOOL OnMouseMove(int x, int y) override {
    gestures.OnMouseMove(x, y);
    return FALSE;
  }
  BOOL OnMouseEnter() override { return gestures.OnMouseEnter(); }
  BOOL OnSetCursor(int, int) override { return gestures.OnSetCursor(); }
  void ReleaseCursorClip() override { gestures.ReleaseCursor(); }
  BOOL DeleteOnKey() override { return gestures.DeleteOnKey(); }
  void DeleteSelectedLine() override { gestures.DeleteSelected(); }
  void DeleteAllLines() override { gestures.DeleteAll(); }
  BOOL OnRButtonUp(int x, int y) override { return gestures.OnRButtonUp(x, y); }
  void BeginTextEntry() override { gestures.InputText(); }
  void EditLineProperties() override { gestures.EditProperties(); }
  void OnSkinChanged() override { gestures.OnSkinChanged(); }

  LineGestureCore gestures;
};
