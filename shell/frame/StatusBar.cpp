/*
 * Keeps a list of text panes and derives their places from the client width each time they are
 * needed, so a resize leaves no stale rectangles. SetIndicators fills the list and the per-pane
 * setters change it afterwards. GetItemRect serves both the painting and the partial repaint of
 * SetPaneText, which keeps the two in step.
 */
#include "shell/frame/StatusBar.h"

#include <algorithm>

#include "core/LangPublic.h"

namespace {
constexpr int kGap = 2;
constexpr int kStatusBarHeight = 22;
}  // namespace

CStatusBar::CStatusBar() {
  m_nDefaultHeight = kStatusBarHeight;
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 134, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  // A zero count passes even with a null list and empties the bar.
  if (count > 0 && !ids) return FALSE;
  m_panes.clear();
  for (int i = 0; i < count; ++i) {
    Pane pane;
    pane.id = ids[i];
    if (pane.id != 0) pane.text = LoadLangString(pane.id);
    // The first pane takes the spare width, so its own width goes unused; the others are 100 wide
    // until SetPaneInfo changes them.
    pane.style = i == 0 ? SBPS_STRETCH : SBPS_NORMAL;
    pane.width = i == 0 ? 0 : 100;
    m_panes.push_back(pane);
  }
  if (m_hWnd) Invalidate(FALSE);
  return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& pane = m_panes[std::size_t(index)];
  pane.id = id;
  pane.style = style;
  pane.width = std::max(0, width);
  if (m_hWnd) Invalidate(FALSE);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  id = style = 0;
  width = 0;
  if (index < 0 || index >= GetCount()) return;
  const Pane& pane = m_panes[std::size_t(index)];
  id = pane.id;
  style = pane.style;
  width = pane.width;
}

UINT CStatusBar::GetItemID(int index) const { return index >= 0 && index < GetCount() ? m_panes[std::size_t(index)].id : 0; }

int CStatusBar::CommandToIndex(UINT id) const {
  // For a repeated id the first pane wins; 0 is matched like any other id.
  for (int i = 0; i < GetCount(); ++i)
    if (m_panes[std::size_t(i)].id == id) return i;
  return -1;
}

BOOL CStatusBar::SetPaneText(int index, const WCHAR* text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  m_panes[std::size_t(index)].text = text ? text : u"";
  if (update && m_hWnd) {
    CRect rc;
    GetItemRect(index, &rc);
    InvalidateRect(&rc, FALSE);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[std::size_t(index)].text : CString();
}

void CStatusBar::GetItemRect(int index, RECT* rc) const {
  *rc = RECT{};
  if (index < 0 || index >= GetCount()) return;
  CRect client;
  GetClientRect(&client);
  // The fixed panes sit at the right; the stretching ones share what is left from the left.
  int fixed = 0, stretching = 0;
  for (const Pane& pane : m_panes) {
    if (pane.style & SBPS_STRETCH) ++stretching;
    else fixed += pane.width + kGap;
  }
  // With a client 800 wide, one stretching pane and two fixed ones of 100, fixed is 204 and spare
  // 596, so the fixed panes span 596 to 696 and 698 to 798. In a window narrower than the fixed
  // panes spare is 0 and they run past the right edge.
  const int spare = std::max(0, client.Width() - fixed);
  const int share = stretching ? spare / stretching : 0;
  int x = client.left;
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& pane = m_panes[std::size_t(i)];
    const int width = (pane.style & SBPS_STRETCH) ? share : pane.width + kGap;
    if (i == index) {
      *rc = RECT{x, client.top, x + width - ((pane.style & SBPS_STRETCH) ? 0 : kGap), client.bottom};
      return;
    }
    x += width;
  }
}

void CStatusBar::OnPaintBar(CDC* dc, const CRect& client) {
  dc->FillSolidRect(&client, m_clrBackground);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_clrText);
  CFont* old = dc->SelectObject(&m_font);
  for (int i = 0; i < GetCount(); ++i) {
    CRect rc;
    GetItemRect(i, &rc);
    rc.DeflateRect(4, 0);
    // DT_NOPREFIX draws an ampersand in the text as it is.
    dc->DrawText(m_panes[std::size_t(i)].text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  dc->SelectObject(old);
}
