/*
 * Keeps an ordered set of named pages, draws them as a row of equally wide tabs and turns clicks
 * and scroll messages into a current page and a first visible page. m_names supplies the drawn
 * text by index, while m_mapPages supplies name and id by position, so the two have to agree.
 * Painting, hit testing and the probe's spots each walk the slots from FirstSlotLeft in steps of
 * kSlotWidth; a change to that geometry must reach all three. Adding a page ends in RecalcTabs,
 * which refreshes the count and goes back to page 0.
 */
#include "controls/PageWnd.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/Log.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/UiProbe.h"

namespace {

COLORREF Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// Slack of the fit test and what each measured name adds.
constexpr int kFitSlack = 5;
// Counts in the estimate of RecalcTabs alone; a drawn tab is kSlotWidth wide however long its name
// is.
constexpr int kNamePadding = 30;

}  // namespace

CPageWnd::CPageWnd() {
  // The arrays have no initialisers of their own. RecalcTabs later puts the same values back for
  // the pages present.
  std::fill(std::begin(m_nPageViewPos), std::end(m_nPageViewPos), 1);
  std::fill(std::begin(m_nPageViewSel), std::end(m_nPageViewSel), 0);
  std::fill(std::begin(m_bPageViewSaved), std::end(m_bPageViewSaved), FALSE);
  m_bmpScrollFirst.LoadBitmap(675);
  m_bmpScrollLast.LoadBitmap(674);
}

CPageWnd::~CPageWnd() {
  if (m_hWnd) {
    // The spot source registered in OnCreate captures `this`, so it is removed before the window
    // and the object go.
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
}

BOOL CPageWnd::Create(const WCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent) {
  const WCHAR* cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                         GetSysColorBrush(COLOR_WINDOW));
  return CWnd::Create(cls, windowName, style, rect, parent, PAGE_STRIP_ID);
}

void CPageWnd::AddPage(int position, const CString& name, int id) {
  // The per-position arrays hold 20 pages.
  if (int(m_names.size()) >= kMaxPages) {
    WriteLog(2, u"ERR: page strip full, page refused: %s", name);
    return;
  }
  // Names come from the ini files and user-named watch lists: logged as data.
  WriteLog(1, u"%s", name);
  m_names.push_back(name);
  SetPageState(id, DefaultState(id));
  // Taken before the name is appended to the list: with three names present the new page gets
  // position 3, which is also its index in m_names.
  if (position == -1) position = int(m_lstNames.size());
  // emplace leaves a page already at that position in place, so an explicit position should be
  // free and equal to the new index in m_names.
  m_mapPages.emplace(position, PageInfo{name, id});
  m_lstNames.push_back(name);
  RecalcTabs();
}

// The sort states survive, but AddPage resets the state of each id it adds. The page count is not
// refreshed here, so RecalcTabs or AddPage has to follow before the strip is drawn again.
void CPageWnd::RemoveAllPages() {
  m_names.clear();
  m_mapPages.clear();
  m_lstNames.clear();
}

BOOL CPageWnd::HasName(const CString& name) const {
  return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

// The current position is 0 even when there are no pages, so callers need to check for id -1.
PageInfo CPageWnd::GetCurPage() const {
  auto it = m_mapPages.find(m_nCurPage);
  return it == m_mapPages.end() ? PageInfo{CString(), -1} : it->second;
}

void CPageWnd::SetCurPage(int position) {
  // The position is not checked: one without a page highlights no tab, and GetCurPage then returns
  // id -1.
  m_nCurPage = position;
  RedrawNow();
}

void CPageWnd::SelectPageByName(const CString& name) {
  for (const auto& [position, page] : m_mapPages) {
    // Skipping the current page lets repeated calls reach a namesake: with the same name at 0 and
    // 2 and page 0 current, page 2 is picked. If the sole match is already current, nothing is
    // redrawn or posted.
    if (page.name != name || position == m_nCurPage) continue;
    m_nCurPage = position;
    RedrawNow();
    ::PostMessageW(::GetParent(m_hWnd), WM_PAGE_SELECTED, WPARAM(position), 0);
    return;
  }
}

// A key of 0x120305 matches a page id of 0x120905, since both have 0x05 in byte 0 and 0x12 in byte
// 2.
void CPageWnd::SelectPageByKey(const CString& name, int key) {
  for (const auto& [position, page] : m_mapPages) {
    // Bytes 0 and 2 of the market key; byte 1 is not compared.
    if ((page.id & 0xFF) != (key & 0xFF) || ((page.id >> 16) & 0xFF) != ((key >> 16) & 0xFF)) continue;
    if (position != m_nCurPage) {
      m_nCurPage = position;
      RedrawNow();
      if (m_bOverflow) {
        // DrawTabs fills the whole client rectangle, including the area of the scroll buttons, so
        // they are asked to paint again.
        m_btnScrollFirst.Invalidate(FALSE);
        m_btnScrollLast.Invalidate(FALSE);
      }
    }
    return;
  }
  // Byte 3 of the key is dropped from the stored id. AddPage leaves page 0 current, not the page
  // just appended.
  AddPage(-1, name, key & 0xFFFFFF);
}

void CPageWnd::SetPageState(int id, const PageSortState& state) {
  auto it = m_mapPageState.find(id);
  if (it == m_mapPageState.end()) {
    // The first call for an id stores the default and ignores the state passed in, so a saved sort
    // order has to be applied after the page was added.
    m_mapPageState.emplace(id, DefaultState(id));
    return;
  }
  it->second.sortColumn = state.sortColumn;
  it->second.sortOrder = state.sortOrder;
}

void CPageWnd::GetPageState(PageSortState& out, int id) const {
  out.id = id;
  // find, unlike operator[], adds no entry for an unknown id.
  auto it = m_mapPageState.find(id);
  if (it != m_mapPageState.end()) out = it->second;
}

void CPageWnd::LoadBitmaps() {
  // A CBitmap has to be empty before it can load another resource, so the old pictures are deleted
  // first; the buttons are then given the new ones.
  m_bmpScrollFirst.DeleteObject();
  m_bmpScrollLast.DeleteObject();
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  m_bmpScrollFirst.LoadBitmap(white ? 675 : 676);
  m_bmpScrollLast.LoadBitmap(white ? 674 : 677);
  m_btnScrollFirst.SetPictureBitmap(m_bmpScrollFirst, 8, 8, TRUE);
  m_btnScrollLast.SetPictureBitmap(m_bmpScrollLast, 8, 8, TRUE);
  if (m_btnScrollFirst.m_hWnd) m_btnScrollFirst.Invalidate(FALSE);
  if (m_btnScrollLast.m_hWnd) m_btnScrollLast.Invalidate(FALSE);
}

// The fit is judged by text: four names of 36 px count 4 x (36 + 30) = 264, which overflows a 260
// px client because 264 > 255. OnSize has a test of its own, based on the slot width.
void CPageWnd::RecalcTabs() {
  m_nCurPage = 0;
  m_nFirstVisible = 0;
  m_nPageCount = int(m_names.size());
  // Without a window there is no DC to measure with; the count and positions above are still
  // brought up to date.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetWindowDC();
  CFont* old = dc->SelectObject(&m_fontNormal);
  int sum = 0;
  for (int i = 0; i < m_nPageCount; ++i) {
    CRect measured(0, 0, 0, 0);
    // DT_CALCRECT grows the empty rectangle to the size of the name and draws nothing.
    dc->DrawText(m_names[std::size_t(i)], &measured, DT_CALCRECT);
    sum += measured.Width() + kNamePadding;
    if (i < kMaxPages) {
      m_nPageViewPos[i] = 1;
      m_nPageViewSel[i] = 0;
      m_bPageViewSaved[i] = FALSE;
    }
  }
  dc->SelectObject(old);
  ReleaseDC(dc);
  if (m_nPageCount == 0) return;
  if (sum > client.Width() - kFitSlack) {
    m_bOverflow = TRUE;
    m_btnScrollFirst.ShowWindow(SW_SHOW);
    m_btnScrollLast.ShowWindow(SW_SHOW);
    // The view was just put back to page 0, so there is nothing further to the left.
    m_btnScrollFirst.EnableButton(FALSE);
  } else {
    m_bOverflow = FALSE;
    m_btnScrollFirst.ShowWindow(SW_HIDE);
    m_btnScrollLast.ShowWindow(SW_HIDE);
  }
}

// Draws at once through a client DC, without waiting for WM_PAINT; before the window exists it
// does nothing.
void CPageWnd::RedrawNow() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawTabs(&dc);
}

void CPageWnd::DrawTabs(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, Palette(90));
  CPen pen(PS_SOLID, 1, Palette(166));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(client.left, client.top);
  dc->LineTo(client.right, client.top);
  CRect inner = client;
  inner.DeflateRect(1, 1);
  // With the client at 0 and overflow on, the first slot starts at 0 + 1 + 15 = 16, clear of the
  // left scroll button, and ends at 75 with its separator at x = 74.
  int x = FirstSlotLeft(client);
  for (int position = m_nFirstVisible; position < m_nPageCount; ++position, x += kSlotWidth) {
    CRect slot(x, inner.top, x + kSlotWidth, inner.bottom);
    const bool current = position == m_nCurPage;
    if (current) dc->FillSolidRect(&slot, Palette(91));
    dc->MoveTo(slot.right - 1, slot.top);
    dc->LineTo(slot.right - 1, slot.bottom);
    CFont* oldFont = dc->SelectObject(current ? &m_fontBold : &m_fontNormal);
    dc->SetTextColor(Palette(current ? 47 : 46));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(m_names[std::size_t(position)], &slot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(OPAQUE);
    dc->SelectObject(oldFont);
  }
  // The pen is a local object, so it must leave the DC before it is destroyed.
  dc->SelectObject(oldPen);
}

BOOL CPageWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE: answer = OnCreate(); break;
    case WM_SIZE: OnSize(); break;
    case WM_PAINT: {
      CPaintDC paint(this);
      CRect client;
      GetClientRect(&client);
      CMemDCLy dc(&paint, &client);
      DrawTabs(&dc);
      break;
    }
    // DrawTabs fills the whole client itself, so a separate erase would just add flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_LBUTTONDOWN: OnLButtonDown(CPoint(lParam)); break;
    case WM_LBUTTONUP:
      ReleaseCapture();
      Default();
      break;
    case WM_HSCROLL: break;
    // This message and the next are the notify values OnCreate gave the two scroll buttons, which
    // reach the strip as their parent.
    case WM_PAGE_SCROLL_FIRST:
      OnScrollFirst();
      answer = 1;
      break;
    case WM_PAGE_SCROLL_LAST:
      OnScrollLast();
      answer = 1;
      break;
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

int CPageWnd::OnCreate() {
  if (Default() == -1) return -1;
  // The pages on view ("page:<position>" with the page's name), for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    CRect client;
    GetClientRect(&client);
    CRect inner = client;
    inner.DeflateRect(1, 1);
    int x = FirstSlotLeft(client);
    // Uses the slots of DrawTabs, but stops at the right edge so that tabs out of view are not
    // reported.
    for (int position = m_nFirstVisible; position < m_nPageCount && x < client.right; ++position, x += kSlotWidth)
      spots.push_back({"page:" + std::to_string(position), CRect(x, inner.top, x + kSlotWidth, inner.bottom),
                       m_names[std::size_t(position)]});
    return spots;
  });
  CRect client;
  GetClientRect(&client);
  // These places are provisional: OnSize moves the buttons to the two ends of the strip once there
  // are pages.
  m_btnScrollFirst.Create(u"", CRect(client.left, client.top, client.left + 16, client.bottom), this,
                          PAGE_SCROLL_FIRST_ID, WM_PAGE_SCROLL_FIRST);
  m_btnScrollLast.Create(u"", CRect(client.left + 16, client.top, client.left + 32, client.bottom), this,
                         PAGE_SCROLL_LAST_ID, WM_PAGE_SCROLL_LAST);
  // Runs after both buttons are created, so that their pictures are set and their windows
  // invalidated in one go.
  LoadBitmaps();
  m_btnScrollFirst.ShowWindow(SW_HIDE);
  m_btnScrollLast.ShowWindow(SW_HIDE);
  m_fontNormal.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 134, 0, 0, 0, 0, u"宋体");
  m_fontBold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 134, 0, 0, 0, 0, u"宋体");
  return 0;
}

void CPageWnd::OnSize() {
  Default();
  if (m_names.empty()) return;
  CRect client;
  GetClientRect(&client);
  m_btnScrollFirst.MoveWindow(client.left, client.top, kButtonWidth, client.Height());
  m_btnScrollLast.MoveWindow(client.right - kButtonWidth, client.top, kButtonWidth, client.Height());
  // Five pages need 5 x 59 = 295 px, so a 280 px strip overflows and a 300 px one does not.
  if (kSlotWidth * int(m_names.size()) > client.Width()) {
    m_btnScrollFirst.ShowWindow(SW_SHOW);
    m_btnScrollLast.ShowWindow(SW_SHOW);
    m_bOverflow = TRUE;
    // A strip that is already scrolled keeps its position and its buttons' enabled states.
    if (m_nFirstVisible == 0) {
      m_btnScrollFirst.EnableButton(FALSE);
      m_btnScrollLast.EnableButton(TRUE);
    }
  } else {
    // When all tabs fit, the view returns to the start; otherwise the leading tabs would stay
    // hidden with no button left to reach them.
    m_nFirstVisible = 0;
    m_btnScrollFirst.ShowWindow(SW_HIDE);
    m_btnScrollLast.ShowWindow(SW_HIDE);
    m_bOverflow = FALSE;
  }
}

void CPageWnd::OnLButtonDown(CPoint point) {
  CRect client;
  GetClientRect(&client);
  CRect inner = client;
  inner.DeflateRect(1, 1);
  int x = FirstSlotLeft(client);
  for (int position = m_nFirstVisible; position < m_nPageCount; ++position, x += kSlotWidth) {
    // PtInRect leaves out the right and bottom edges, so a point on a border belongs to one slot.
    // The slots must be those of DrawTabs, or a click would pick a different tab from the one
    // under the pointer.
    if (!CRect(x, inner.top, x + kSlotWidth, inner.bottom).PtInRect(point)) continue;
    // Set before the message is posted, so the parent finds the new page through GetCurPage. A
    // click on the current tab is posted as well.
    m_nCurPage = position;
    ::PostMessageW(::GetParent(m_hWnd), WM_PAGE_SELECTED, WPARAM(position), 0);
    Invalidate(TRUE);
    break;
  }
}

void CPageWnd::OnScrollFirst() {
  m_nFirstVisible = 0;
  Invalidate(FALSE);
  m_btnScrollFirst.EnableButton(FALSE);
  m_btnScrollLast.EnableButton(TRUE);
}

void CPageWnd::OnScrollLast() {
  CRect client;
  GetClientRect(&client);
  const int shown = (client.Width() - kFitSlack) / kSlotWidth;
  // In a 310 px client 305 / 59 gives 5 tabs, so with 8 pages the view starts at 3. The inner
  // limit keeps the last page in view when not even one slot fits, and the outer one stops at 0
  // when there are fewer pages than slots.
  m_nFirstVisible = std::max(0, std::min(m_nPageCount - shown, m_nPageCount - 1));
  Invalidate(FALSE);
  if (m_nPageCount == 0) return;
  // In that example the remaining 5 x 59 = 295 px are less than 305, so the end is reached and the
  // last button is disabled.
  if (kSlotWidth * (m_nPageCount - m_nFirstVisible) < client.Width() - kFitSlack) {
    m_btnScrollLast.EnableButton(FALSE);
    m_btnScrollFirst.EnableButton(TRUE);
  } else if (!m_btnScrollFirst.IsWindowEnabled()) {
    m_btnScrollFirst.EnableButton(TRUE);
  }
}
