/*
 * Keeps a list of window handles it does not own and stacks those windows in caption order, and
 * holds a process-wide lookup that turns symbols into names. Adding a window only records it;
 * positions change when SortAllTradeWnd runs.
 */
#include "platform/panelix/RivenalWnd.h"

#include "platform/panelix/GameNameLookup.h"

#include <algorithm>
#include <charconv>

#include "platform/lexora/TextRes.h"

BOOL CRivenalWnd::CreateContainer(CWnd* parent, const RECT& rc, UINT id, UINT listId, UINT textId) {
  textId_ = textId;
  listId_ = listId;
  CString caption = CTextRes::GetInstance()->LoadStringW(textId, 1);
  return CreateEx(0, nullptr, caption.GetString(), WS_CHILD | WS_CLIPCHILDREN, rc, parent, id);
}

void CRivenalWnd::AddTradeWnd(HWND wnd) {
  if (!wnd || std::find(wnds_.begin(), wnds_.end(), wnd) != wnds_.end()) return;
  wnds_.push_back(wnd);
}

void CRivenalWnd::SortAllTradeWnd() {
  // Handles of destroyed windows go first, before any caption or size is read from them.
  wnds_.erase(std::remove_if(wnds_.begin(), wnds_.end(), [](HWND h) { return !IsWindow(h); }), wnds_.end());
  std::stable_sort(wnds_.begin(), wnds_.end(),
                   [](HWND a, HWND b) { return GetWindowCString(a).Compare(GetWindowCString(b)) < 0; });
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  // Each window keeps its height and takes the full client width: heights 40 and 60 put the tops
  // at 0 and 40.
  int y = 0;
  for (HWND h : wnds_) {
    RECT rc{};
    ::GetWindowRect(h, &rc);
    int height = rc.bottom - rc.top;
    ::MoveWindow(h, 0, y, client.right, height, TRUE);
    y += height;
  }
}

void CRivenalWnd::RemoveAllTradeWnd() { wnds_.clear(); }

void CRivenalWnd::ChangeLange() {
  if (m_hWnd) SetWindowText(CTextRes::GetInstance()->LoadStringW(textId_, 1));
}

CString CRivenalWnd::FormatPrice(double value, int digits) {
  // to_chars never looks at the locale, which Qt sets from the environment.
  char buffer[400];
  // The largest double has 309 digits before the point; with sign, point and 30 decimals that is
  // 341 characters, so 400 are enough.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(digits, 0, 30));
  if (r.ec != std::errc()) return CString();
  return CString(std::u16string(buffer, r.ptr));
}

namespace {
GameNameLookup g_gameNameLookup = nullptr;
}  // namespace

void SetGameNameLookup(GameNameLookup lookup) { g_gameNameLookup = lookup; }
GameNameLookup GetGameNameLookup() { return g_gameNameLookup; }

CString CRivenalWnd::GetGameName(const CString& symbol) {
  if (!g_gameNameLookup) return symbol;
  CString name = g_gameNameLookup(symbol);
  return name.IsEmpty() ? symbol : name;
}
