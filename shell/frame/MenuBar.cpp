/*
 * Shows a menu's top-level entries as a row of text controls and opens their pop-ups beneath them.
 * Refresh turns the entries, without separators, into m_controls with a text and a width, and
 * painting and hit testing work from that list. Pop-ups and mnemonics are looked up in the menu
 * itself by counting non-separators, so Refresh must run again after the menu's entries change or
 * the indices drift apart. A left press goes through HitTest to TrackControl, which stays in its
 * loop while the user steps to neighbouring entries.
 */
#include "shell/frame/MenuBar.h"

#include "controls/BufferedPaint.h"
#include "controls/HotItem.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/UiProbe.h"

namespace {
// Added once per entry; centred text leaves half of it, 8 pixels, on either side.
constexpr int kPadding = 16;

WCHAR UpperAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - u'a' + u'A') : c; }
}  // namespace

// Cuts at the tab and resolves the ampersands: "&Open\tCtrl+O" becomes "Open" and "A && B" becomes
// "A & B".
CString MenuDisplayText(const CString& text) {
  CString out;
  const int n = text.GetLength();
  for (int i = 0; i < n; ++i) {
    const WCHAR c = text[i];
    if (c == u'\t') break;
    if (c == u'&') {
      if (i + 1 < n && text[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += c;
  }
  return out;
}

// Returns 0 without a mnemonic. A doubled ampersand is stepped over as a pair, so "R&&D &x" gives
// 'X' and not 'D'.
WCHAR MenuMnemonic(const CString& text) {
  const int n = text.GetLength();
  for (int i = 0; i + 1 < n && text[i] != u'\t'; ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return UpperAscii(text[i + 1]);
  }
  return 0;
}

CMenuBar::CMenuBar() {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 134, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CMenuBar::~CMenuBar() {
  // The spot source captures `this`, so it is removed while the window handle is still valid.
  if (m_hWnd) CUiProbe::SetSpotSource(m_hWnd, nullptr);
  if (m_hWnd) DestroyWindow();
}

BOOL CMenuBar::Create(CWnd* parent, CWnd* site, const WCHAR* title, UINT id) {
  m_pSite = site;
  m_strTitle = title ? title : u"";
  // Without WS_VISIBLE the bar starts hidden at a token 10 x 10 size; placing and showing it is
  // left to the caller.
  if (!CreateEx(0, nullptr, m_strTitle, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 10, 10), parent, id)) return FALSE;
  // The entries for a driver of the real display: "menubar:<index>" with its text.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    for (int i = 0; i < GetControlCount(); ++i)
      spots.push_back({"menubar:" + std::to_string(i), GetControlRect(i), GetControlText(i)});
    return spots;
  });
  return TRUE;
}

void CMenuBar::SetMenu(HMENU menu) {
  m_hMenu = menu;
  Refresh();
}

void CMenuBar::Refresh() {
  const int before = GetTotalWidth();
  m_controls.clear();
  const std::vector<MenuItem>* items = m_hMenu ? GetMenuItems(m_hMenu) : nullptr;
  if (items) {
    CClientDC dc(nullptr);  // measuring only
    // The font OnPaint uses, so that the measured widths fit the drawn text.
    CFont* old = dc.SelectObject(&m_font);
    for (const MenuItem& item : *items) {
      if (item.flags & MF_SEPARATOR) continue;
      Control c;
      c.text = MenuDisplayText(item.text);
      c.width = int(dc.GetTextExtent(c.text).cx) + kPadding;
      m_controls.push_back(c);
    }
    dc.SelectObject(old);
  }
  // The old index could now mean a different entry or none.
  m_nHot = -1;
  if (m_hWnd) Invalidate(FALSE);
  // Comes last so that the callback already sees the new controls and their total width.
  if (GetTotalWidth() != before && m_onWidthChanged) m_onWidthChanged();
}

CString CMenuBar::GetControlText(int index) const {
  return index >= 0 && index < GetControlCount() ? m_controls[std::size_t(index)].text : CString();
}

int CMenuBar::GetControlWidth(int index) const {
  return index >= 0 && index < GetControlCount() ? m_controls[std::size_t(index)].width : 0;
}

// Sums the widths to the left: with widths 40, 52 and 36, index 2 spans x 92 to 128 from the
// client's left edge. An unknown index gives an empty rectangle.
CRect CMenuBar::GetControlRect(int index) const {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  int x = client.left;
  for (int i = 0; i < GetControlCount(); ++i) {
    const int w = m_controls[std::size_t(i)].width;
    if (i == index) return CRect(x, client.top, x + w, client.bottom);
    x += w;
  }
  return CRect();
}

int CMenuBar::GetTotalWidth() const {
  int total = 0;
  for (const Control& c : m_controls) total += c.width;
  return total;
}

int CMenuBar::FindMnemonic(WCHAR letter) const {
  const std::vector<MenuItem>* items = m_hMenu ? GetMenuItems(m_hMenu) : nullptr;
  // Letter 0 is refused because MenuMnemonic returns 0 for an entry without a mnemonic and would
  // match it.
  if (!items || !letter) return -1;
  const WCHAR wanted = UpperAscii(letter);
  int control = -1;
  for (const MenuItem& item : *items) {
    if (item.flags & MF_SEPARATOR) continue;
    ++control;
    if (MenuMnemonic(item.text) == wanted) return control;
  }
  return -1;
}

int CMenuBar::HitTest(POINT p) const {
  for (int i = 0; i < GetControlCount(); ++i)
    if (GetControlRect(i).PtInRect(p)) return i;
  return -1;
}

HMENU CMenuBar::ControlPopup(int index) const {
  // The controls skip separators; find the entry of the control's position.
  const std::vector<MenuItem>* items = m_hMenu ? GetMenuItems(m_hMenu) : nullptr;
  if (!items) return nullptr;
  int control = -1;
  for (const MenuItem& item : *items) {
    if (item.flags & MF_SEPARATOR) continue;
    // A plain command entry gives null, just as an index past the end does.
    if (++control == index) return (item.flags & MF_POPUP) ? item.subMenu : nullptr;
  }
  return nullptr;
}

BOOL CMenuBar::TrackControl(int index) {
  const int count = GetControlCount();
  if (!m_hMenu || index < 0 || index >= count || !ControlPopup(index)) return FALSE;
  HWND owner = m_pSite && m_pSite->m_hWnd ? m_pSite->m_hWnd : m_hWnd;
  // Left and Right in the pop-up open the neighbouring entry's, round the bar.
  for (int tries = 0; tries <= count; ++tries) {
    HMENU popup = ControlPopup(index);
    if (!popup) break;
    CRect rc = GetControlRect(index);
    ClientToScreen(&rc);
    int step = 0;
    ::TrackMenuBarPopup(popup, rc.left, rc.bottom, owner, &step);
    // The window may have been destroyed while the pop-up was open, so it is checked before the
    // bar is used again.
    if (!step || !IsWindow(m_hWnd)) break;
    // Adding count keeps the remainder from going negative: with 4 entries, step -1 from 0 gives
    // 3. Entries without a pop-up are passed over, and coming back to `index` ends the search.
    int next = index;
    do next = (next + step + count) % count;
    while (next != index && !ControlPopup(next));
    index = next;
  }
  return TRUE;
}

BOOL CMenuBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  switch (msg) {
    case WM_MOUSEMOVE:
      SetHotItem(*this, m_nHot, HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
      break;
    case WM_MOUSELEAVE:
      m_nHot = -1;
      Invalidate(FALSE);
      break;
    case WM_LBUTTONDOWN:
      // A press beside the entries gives -1, which TrackControl turns down; the message counts as
      // handled either way.
      TrackControl(HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
      if (result) *result = 0;
      return TRUE;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CMenuBar::OnPaint(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, m_clrBackground);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_clrText);
  CFont* old = dc.SelectObject(&m_font);
  for (int i = 0; i < GetControlCount(); ++i) {
    CRect rc = GetControlRect(i);
    if (i == m_nHot) dc.FillSolidRect(&rc, m_clrHot);
    // MenuDisplayText has already resolved the ampersands, so DT_NOPREFIX keeps a remaining one
    // from being taken as a mnemonic mark.
    dc.DrawText(m_controls[std::size_t(i)].text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc.SelectObject(old);
}
