// ScreenTestKit: what the window-layer tests share: a hosted window that records every call
// (with its layer or coordinates) into one log and fills its layers with chosen colours, and a
// fixture with a host window, a screen with layers 0-2 and helpers that drive the screen with
// numbered messages and probe the pixels of the window and of the layers. Qt stays in
// ScreenTestKit.cpp, so the test files compile without its headers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "chartwnd/VirtualScreen.h"
#include "platform/win/Clock.h"
#include "platform/win/String.h"
#include "platform/win/qt/CursorService.h"

// The one application object of the test program (offscreen).
void EnsureTestApp();
// Moves the real pointer to a client point of h, as the user would (the window must show).
void MovePointer(HWND h, int x, int y);
// A 32-bit pixel of a layer (blue in the low byte) as a colour.
constexpr COLORREF ColourOfPixel(DWORD pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

using CallLog = std::vector<std::string>;

// A tracked pop-up menu as the user would see it: entries with their command ids (0 for sub-menu
// entries and separators), texts, check marks, pictures and sub-menus, and the screen point it
// was shown at.
struct MenuEntry {
  UINT id = 0;
  CString text;
  bool checked = false;
  bool picture = false;
  bool enabled = true;
  bool separator = false;
  std::vector<MenuEntry> children;  // a sub-menu's entries
};
struct TrackedMenu {
  std::vector<MenuEntry> entries;
  POINT at{};
  // The ids of the entries at this level, in order (0 for sub-menus and separators).
  std::vector<UINT> Ids() const;
  // The entry of a command id at any depth; null when none.
  const MenuEntry* Find(UINT id) const;
};
// While it lives, every tracked pop-up is recorded into `menus` and answered with the command
// `pick` returns for it (0: nothing chosen).
class ScriptedMenus {
 public:
  explicit ScriptedMenus(std::function<UINT(const TrackedMenu&)> pick = nullptr);
  ~ScriptedMenus();
  std::vector<TrackedMenu> menus;

 private:
  std::function<UINT(const TrackedMenu&)> pick_;
};

class RecordingVirtualWnd : public CVirtualWnd {
 public:
  RecordingVirtualWnd(std::string name, CallLog* log) : name(std::move(name)), log(log) {}

  void Create(CVirtualScreen* s, int w, int h) override {
    screen = s;
    width = w, height = h;
    Add("Create " + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetSize(int w, int h) override {
    width = w, height = h;
    Add("Size " + std::to_string(w) + "x" + std::to_string(h));
  }
  void Draw(int layer, CDC* dc) override {
    Add("Draw " + std::to_string(layer));
    if (auto it = fill.find(layer); it != fill.end()) dc->FillSolidRect(0, 0, width, height, it->second);
    if (draw) draw(layer, dc);
  }
  BOOL WantsFocus() override { return wantsFocus; }
  BOOL OnSetCursor(int x, int y) override {
    if (logCursor) Add("Cursor " + Pt(x, y));
    if (setsCursor) ::SetCursor(LoadCursor(nullptr, IDC_HAND));
    return setsCursor;
  }
  void OnMouseEnter() override { Add("Enter"); }
  void OnMouseLeave() override { Add("Leave"); }
  void OnMouseMove(int x, int y) override { Add("Move " + Pt(x, y)); }
  void OnMouseWheel(int delta) override { Add("Wheel " + std::to_string(delta)); }
  void OnLButtonDblClk(int x, int y) override { Add("DblClk " + Pt(x, y)); }
  void OnLButtonDown(int x, int y) override { Add("LDown " + Pt(x, y)); }
  void OnLButtonUp(int x, int y) override { Add("LUp " + Pt(x, y)); }
  void OnRButtonDown(int x, int y) override { Add("RDown " + Pt(x, y)); }
  void OnRButtonUp(int x, int y) override { Add("RUp " + Pt(x, y)); }
  void OnKeyUp(UINT key) override { Add("KeyUp " + std::to_string(key)); }
  void OnChar(UINT ch) override { Add("Char " + std::to_string(ch)); }
  void OnScroll(UINT id, int pos) override { Add("Scroll " + std::to_string(id) + " " + std::to_string(pos)); }
  void OnTimer(UINT id) override { Add("Timer " + std::to_string(id)); }
  void OnMessage(UINT m, WPARAM, LPARAM) override { Add("Message " + std::to_string(m)); }
  BOOL OnCmdMsg(UINT id, int code, void*, void*) override {
    Add("Command " + std::to_string(id) + " " + std::to_string(code));
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    Add("PreTranslate " + std::to_string(msg->message));
    return eatsMessages;
  }

  std::string name;
  CallLog* log;
  CVirtualScreen* screen = nullptr;
  int width = 0, height = 0;
  std::map<int, COLORREF> fill;  // layer -> colour of the whole window
  std::function<void(int, CDC*)> draw;
  BOOL wantsFocus = TRUE;
  BOOL setsCursor = FALSE;
  bool logCursor = false;  // the cursor is asked after every mouse message
  BOOL eatsMessages = FALSE;

 private:
  static std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  void Add(const std::string& s) {
    if (log) log->push_back(name + " " + s);
  }
};

class ScreenTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  void SetUp() override {
    EnsureTestApp();
    vclock::SetTestClock(1709600822045LL, 100000);
    CCursorService::Instance().Reset();
    DWORD style = WS_POPUP | (VisibleHost() ? WS_VISIBLE : 0);
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", style, 100, 100, kWidth, kHeight, nullptr, 0));
    ASSERT_TRUE(screen.CreateScreen(&host, RECT{0, 0, kWidth, kHeight}, 1));
    for (int layer : {0, 1, 2}) screen.AddLayer(layer);
  }
  void TearDown() override {
    // The test's windows are gone by now: nothing queued for the screen may reach them.
    screen.DestroyWindow();
    PumpMessages();
    vclock::UseRealClock();
  }
  // Tests that need real input or control visibility show the host.
  virtual bool VisibleHost() const { return false; }

  std::unique_ptr<RecordingVirtualWnd> Add(const std::string& name, const RECT& rc, CVirtualWnd* parent = nullptr,
                                           BOOL visible = TRUE) {
    auto w = std::make_unique<RecordingVirtualWnd>(name, &log);
    screen.AddChild(w.get(), parent, visible, rc);
    return w;
  }
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return screen.SendMessage(msg, wParam, lParam); }
  LRESULT Mouse(UINT msg, int x, int y) { return Send(msg, 0, MAKELPARAM(WORD(x), WORD(y))); }
  // Paints what is invalid now, as the window would on its next WM_PAINT.
  void Paint() { UpdateWindow(screen.m_hWnd); }
  // Paints everything that is pending and forgets the calls it made.
  void Settle() {
    Paint();
    log.clear();
  }
  // Where GetCursorPos says the pointer is, in screen client coordinates.
  void PointerAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(screen.m_hWnd, &p);
    CCursorService::Instance().SetPosition(p);
  }
  // What the window shows at a client point.
  COLORREF WindowPixel(int x, int y) {
    HDC dc = ::GetDC(screen.m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(screen.m_hWnd, dc);
    return c;
  }
  // Reads the layer's own pixels (never a copy of its image, which would make it detach).
  COLORREF LayerPixel(int layer, int x, int y) {
    LayerBits bits;
    screen.GetLayerBits(layer, &bits);
    if (!bits.bits || x < 0 || y < 0 || x >= bits.width || y >= bits.height) return CLR_INVALID;
    return ColourOfPixel(bits.bits[std::size_t(y) * std::size_t(bits.width) + std::size_t(x)]);
  }
  void Wait(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }
  // The screen's tip window (a pop-up it owns).
  HWND ToolTip() {
    struct Search {
      HWND owner;
      HWND found = nullptr;
    } search{screen.m_hWnd};
    EnumWindows(
        [](HWND h, LPARAM p) {
          auto* s = reinterpret_cast<Search*>(p);
          if (GetWindow(h, GW_OWNER) == s->owner) s->found = h;
          return s->found ? FALSE : TRUE;
        },
        LPARAM(&search));
    return search.found;
  }
  // The calls of one kind ("Timer", "Draw", ...) of all windows.
  CallLog Calls(const std::string& kind) const {
    CallLog out;
    for (const std::string& s : log)
      if (s.find(" " + kind + " ") != std::string::npos) out.push_back(s);
    return out;
  }
  // The calls of one window, without its name.
  CallLog Of(const std::string& name) const {
    CallLog out;
    for (const std::string& s : log)
      if (s.rfind(name + " ", 0) == 0) out.push_back(s.substr(name.size() + 1));
    return out;
  }

  // Windows made for one step of a table stay alive with the test: the tree keeps every node.
  template <class T, class... Args>
  T& Make(Args&&... args) {
    auto w = std::make_unique<T>(std::forward<Args>(args)...);
    T& made = *w;
    kept.push_back(std::move(w));
    return made;
  }

  CallLog log;
  CWnd host;
  CVirtualScreen screen;
  std::vector<std::unique_ptr<CVirtualWnd>> kept;
};
