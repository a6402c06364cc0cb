// CToolTipCtrl: the program's tool tips: a small tip window driven by the layer's timers (so
// tests run on the test clock). Tools are windows or rectangles of a window; moves relayed
// into a tool show its tip after the initial delay; a click, Pop or leaving the tool hides it.
#pragma once

#include "platform/win/qt/Wnd.h"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr DWORD TTS_CLOSE = 0x80;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

constexpr UINT TTI_NONE = 0;
constexpr UINT TTI_INFO = 1;
constexpr UINT TTI_WARNING = 2;
constexpr UINT TTI_ERROR = 3;

constexpr UINT TTN_GETDISPINFOW = UINT(-530);
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOW;
constexpr UINT TTN_SHOW = UINT(-521);
constexpr UINT TTN_POP = UINT(-522);

// The text of a tool whose owner answers TTN_GETDISPINFO.
inline WCHAR* const LPSTR_TEXTCALLBACKW = reinterpret_cast<WCHAR*>(std::intptr_t(-1));

struct TOOLINFOW {
  UINT cbSize = sizeof(TOOLINFOW);
  UINT uFlags = 0;
  HWND hwnd = nullptr;
  UINT_PTR uId = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  WCHAR* lpszText = nullptr;
  LPARAM lParam = 0;
};
using TOOLINFO = TOOLINFOW;

struct NMTTDISPINFOW {
  NMHDR hdr;
  WCHAR* lpszText = nullptr;
  WCHAR szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};

class CToolTipCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(CWnd* parent, DWORD style = 0);
  // Without a rectangle and id the whole window is the tool; otherwise the rectangle of
  // `wnd`'s client area with the id.
  BOOL AddTool(CWnd* wnd, const WCHAR* text = LPSTR_TEXTCALLBACKW, const RECT* toolRect = nullptr, UINT_PTR toolId = 0);
  BOOL AddTool(const TOOLINFOW* info);
  void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
  // Changes the text, at once when the tip shows it.
  void UpdateTipText(const WCHAR* text, CWnd* wnd, UINT_PTR toolId = 0);
  void SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect);
  // Mouse messages of the tools' windows (WM_MOUSEMOVE, button messages).
  void RelayEvent(MSG* msg);
  void Pop();
  void Activate(BOOL activate);
  // Longer texts wrap at this width (-1: no wrapping); returns the previous width.
  int SetMaxTipWidth(int width);
  int GetMaxTipWidth() const;
  // The automatic delay: initial = ms, autopop = 10 x ms, reshow = ms / 5.
  void SetDelayTime(UINT ms);
  void SetDelayTime(DWORD which, int ms);
  int GetDelayTime(DWORD which) const;
  BOOL SetTitle(UINT icon, const WCHAR* title);
  // The title's icon (TTI_*), and its text when asked.
  UINT GetTitle(CString* title = nullptr) const;
  // FALSE after Activate(FALSE) (and for a tip without a window).
  BOOL IsActive() const;
  void SetTipBkColor(COLORREF color);
  void SetTipTextColor(COLORREF color);
  int GetToolCount() const;
};
