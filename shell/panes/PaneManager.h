// CPaneManager: the dock host of the order and position panel, a child window along the bottom of
// the main view. The panel is docked in it (state 2), floating in the floating window (state 1)
// or closed (state 3); everybody who moves the panel posts the host's command message 0x66C, so
// the state changes in one place only. One host exists; callers reach it through Instance().
#pragma once

#include "platform/win/qt/Wnd.h"

// The pane commands sent to the dock host (float 1, dock 2, close 3, skin changed 180).
constexpr UINT WM_PANE_COMMAND = 0x66C;

class CDragWnd;

class CPaneManager : public CWnd {
 public:
  static constexpr int kStateFloating = 1;
  static constexpr int kStateDocked = 2;
  static constexpr int kStateClosed = 3;
  static constexpr int kCommandSkinChanged = 180;
  // The docked panel's height (and the host's minimum tracking size): compact or normal.
  static constexpr int kMinWidth = 1130, kCompactHeight = 220, kNormalHeight = 420;
  // The notice the panel hears where it now is (0x401 kind 133: 1 floating, 2 docked, 3 closed).
  static constexpr int kPlacementKind = 133;

  // Becomes the process-wide host.
  CPaneManager();
  ~CPaneManager() override;
  // The host; null when there is none.
  static CPaneManager* Instance();

  using CWnd::Create;
  // Creates the child window of the view (id 1) and registers it for the language notices.
  // FALSE when it could not be created.
  BOOL Create(CWnd* parent);
  int GetState() const { return m_nState; }
  int GetPreviousState() const { return m_nPrevState; }
  int GetHeight() const { return m_nHeight; }
  void SetHeight(int height) { m_nHeight = height; }
  HWND GetContent() const { return m_hContent; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The floating window takes the docked panel (or `panel` when nothing is docked).
  void FloatPanel(HWND panel);
  // Docks `panel` (nothing without one or while one is docked) and gives the view its height.
  void DockPanel(HWND panel);
  // The docked panel leaves; the view's bottom pane height becomes 0.
  void Undock();
  // Command 3: the floating window hides its panel, or the docked one is told and leaves.
  void ClosePanel();

  // The floating window, set by the drag controller.
  CDragWnd* m_pFloatWnd = nullptr;
  HWND m_hContent = nullptr;
  // The floating window's rectangle (screen) for the next float: its own when the panel left it,
  // else the panel's place with the user's floating size.
  RECT m_rcSaved{};
  int m_nState = kStateDocked;
  int m_nPrevState = kStateDocked;
  int m_nHeight = 0;
  // The panel's compact layout, copied to and from the floating window by the previous state;
  // the panel's title strip copies the panel's own flag into it before it asks to float or dock.
  int m_nCollapsed = 1;

 protected:
  // Where the keys were as a command came: the focus, and whether they were the panel's (in it or
  // in its floating window).
  struct PaneKeys {
    HWND focus = nullptr;
    HWND panel = nullptr;
    bool ours = false;
    bool handed = false;  // the focus came with the floating window's activation, not by the user
  };
  PaneKeys KeysBeforeCommand(HWND panel) const;
  // After a float, a dock or a close, whichever road asked for it: keys that were the panel's
  // land on a window that takes them, in the window that now holds the panel (the control that had
  // them, else the floating window's list or the page window of the main window) and that window
  // is made active.
  void PlaceKeysAfterCommand(const PaneKeys& keys);
  // The main view's bottom pane height (the view lays itself out again).
  virtual void SetViewBottomHeight(int height);
  void OnPaint();
  // The docked panel fills the client area.
  void PlaceContent();
  // A floating window's rectangle at the top-left of `place`, of the user's floating size.
  static RECT FloatRectAt(const RECT& place);
};

// The width and height the floating window adds around its panel (the height with 30 more for
// its title band); 0 and 0 without a floating window.
void GetFloatFrameExtent(int* extraWidth, int* extraHeight);
// Replaces the measure (tests); null restores the floating window's own.
using FloatFrameExtent = void (*)(int* extraWidth, int* extraHeight);
void SetFloatFrameExtent(FloatFrameExtent measure);

// Makes `panel` a child of `parent` (style changed from pop-up to child), as the host and the
// floating window hold it.
void RehostPanelWindow(HWND panel, HWND parent);
