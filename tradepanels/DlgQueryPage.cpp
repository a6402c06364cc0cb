/*
 * Draws and runs a one-line pager strip whose four links are painted text, not child windows.
 * Mouse moves record the link under the pointer in m_nHover, and painting, cursor choice and
 * clicks read that array instead of testing the point again. A link release or the go button
 * changes m_nCurPage first and then sends kMsgQuery to the parent, so the parent finds the new
 * page already set. The code here only reads m_bBusy, m_nTotal and m_strStatus; whoever runs the
 * query has to set them.
 */
#include "tradepanels/DlgQueryPage.h"

#include "controls/MemDCLy.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/CursorService.h"

namespace {

constexpr UINT kTextFirst = 31354;  // first, previous, next, last: 31354 + 3 k
constexpr UINT kTextPageLabel = 31366;
constexpr UINT kDlgQueryPageTextGo = 14300;
constexpr UINT kGoBitmap = 1681;

// The wanted 400 by 27 pixels are converted to dialog units; a horizontal base unit of 8, for
// instance, would give 200 units.
DialogTemplate PagerTemplate() {
  DialogTemplate t;
  t.style = WS_CHILD | WS_CLIPCHILDREN;
  t.rect = {0, 0, 400 * 4 / kDialogBaseUnitX, 27 * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

}  // namespace

// The font is made here because OnInitDialog hands it to the go button by pointer and to the page
// box through SetFont; both go on using this one object.
CDlgQueryPage::CDlgQueryPage() : CDialog(kTemplateId, nullptr) {
  m_font.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 134, 0, 0, 0, 0, u"宋体");
}

CDlgQueryPage::~CDlgQueryPage() { m_font.DeleteObject(); }

void CDlgQueryPage::RegisterTemplate() { RegisterDialogTemplate(kTemplateId, &PagerTemplate); }

BOOL CDlgQueryPage::OnInitDialog() {
  CDialog::OnInitDialog();
  const CRect none(0, 0, 0, 0);
  // The controls start with an empty rectangle; the Layout call at the end gives them their first
  // real place.
  m_btnGo.Create(LoadTextRes(kDlgQueryPageTextGo), none, this, kGoButton, kMsgQuery);
  m_bmpGo.LoadBitmap(kGoBitmap);
  m_btnGo.SetPictureBitmap(m_bmpGo, 8, 8, FALSE);
  m_btnGo.m_pCustomFont = &m_font;
  m_editPage.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, none, this, kPageBox);
  m_editPage.m_bAllowPoint = FALSE;
  m_editPage.m_nDecimals = 0;
  m_editPage.m_dMinimum = 0;
  m_editPage.m_dMaximum = 1e9;
  m_editPage.SetFont(&m_font);
  CRect client;
  GetClientRect(&client);
  Layout(client.Width());
  return TRUE;
}

BOOL CDlgQueryPage::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area through a memory DC, so erasing first would only add
    // flicker.
    case WM_ERASEBKGND:
      if (result) *result = TRUE;
      return TRUE;
    case WM_SIZE: Layout(LOWORD(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(CPoint(lParam)); break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_LBUTTONDOWN: OnLButtonDown(CPoint(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(CPoint(lParam)); break;
    case WM_SETCURSOR:
      if (OnSetCursor()) {
        if (result) *result = TRUE;
        return TRUE;
      }
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case kMsgQuery: OnGo(); break;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = 0;
  return TRUE;
}

// Places everything from the right edge leftwards, each rectangle hanging on the one before it, so
// a changed width moves all that lies to its left. At width 800 and not English: label 770 to 790,
// page box 720 to 760, go 650 to 710, last 594 to 644, next 538 to 588, previous 482 to 532, first
// 436 to 476, pages 386 to 426, and the status gets 10 to 376.
void CDlgQueryPage::Layout(int width) {
  const bool english = CTextRes::GetInstance()->GetLangType() == 2;
  const int l = english ? 20 : 0;
  const int r = width;
  m_rcLabel.SetRect(r - 30 - l, 6, r - 10, 26);
  m_rcPageBox.SetRect(r - 30 - l - 50 - l, 4, r - 30 - l - 10, 26);
  m_rcGo.SetRect(english ? m_rcPageBox.left - 90 : m_rcPageBox.left - l - 70, 6, m_rcPageBox.left - 10, 24);
  m_rcLinks[kLast].SetRect(m_rcGo.left - 56 - l, 6, m_rcGo.left - 6, 26);
  m_rcLinks[kNext].SetRect(m_rcLinks[kLast].left - 56 - l, 6, m_rcLinks[kLast].left - 6, 26);
  m_rcLinks[kPrevious].SetRect(m_rcLinks[kNext].left - 56 - l, 6, m_rcLinks[kNext].left - 6, 26);
  const int previous = m_rcLinks[kPrevious].left;
  m_rcLinks[kFirst].SetRect(english ? previous - 86 : previous - 46 - l, 6, previous - 6, 26);
  m_rcPages.SetRect(m_rcLinks[kFirst].left - 10 - l - 40, 6, m_rcLinks[kFirst].left - 10, 26);
  m_rcStatus.SetRect(10, 6, m_rcPages.left - 10, 26);
  // WM_SIZE can arrive before OnInitDialog has created the controls, hence the window checks.
  if (m_btnGo.m_hWnd) m_btnGo.MoveWindow(&m_rcGo);
  if (m_editPage.m_hWnd) m_editPage.MoveWindow(&m_rcPageBox);
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgQueryPage::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, kBackground);
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(&m_font);
  for (int k = 0; k < kLinkCount; ++k) {
    dc.SetTextColor(m_nHover[k] == 0 ? (m_bPressed ? kPressedColour : kHoverColour) : 0x000000);
    CRect rc = m_rcLinks[k];
    dc.DrawText(LoadTextRes(kTextFirst + 3 * UINT(k)), &rc, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  dc.SetTextColor(0x000000);
  CString pages;
  pages.Format(u"%d/%d", m_nCurPage, m_nTotal);
  CRect rc = m_rcPages;
  dc.DrawText(pages, &rc, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  rc = m_rcLabel;
  dc.DrawText(LoadTextRes(kTextPageLabel), &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  rc = m_rcStatus;
  dc.DrawText(m_strStatus, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc.SelectObject(oldFont);
}

int CDlgQueryPage::LinkAt(CPoint point) const {
  for (int k = 0; k < kLinkCount; ++k)
    if (m_rcLinks[k].PtInRect(point)) return k;
  return -1;
}

int CDlgQueryPage::HoveredLink() const {
  for (int k = 0; k < kLinkCount; ++k)
    if (m_nHover[k] == 0) return k;
  return -1;
}

void CDlgQueryPage::OnMouseMove(CPoint point) {
  // TME_LEAVE tracking ends with the one WM_MOUSELEAVE it delivers; OnMouseLeave clears the flag
  // so that the next move asks for it again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bTracking = TRUE;
  }
  const int link = LinkAt(point);
  bool changed = false;
  for (int k = 0; k < kLinkCount; ++k) {
    const int hover = k == link ? 0 : -1;
    // Repaints only when some link's state differs, not on every mouse move.
    changed |= hover != m_nHover[k];
    m_nHover[k] = hover;
  }
  if (changed) Invalidate(FALSE);
}

void CDlgQueryPage::OnMouseLeave() {
  m_bTracking = FALSE;
  m_bPressed = FALSE;
  for (int& hover : m_nHover) hover = -1;
  Invalidate(FALSE);
}

void CDlgQueryPage::OnLButtonDown(CPoint) {
  if (HoveredLink() < 0) return;
  m_bPressed = TRUE;
  Invalidate(FALSE);
}

void CDlgQueryPage::OnLButtonUp(CPoint) {
  const int link = HoveredLink();
  m_bPressed = FALSE;
  // The release alone triggers the move; m_bPressed affects just the colour. On page 1 "previous"
  // leaves the page as it is, and on the last page "next" does, so no query is sent.
  if (link >= 0 && !m_bBusy) {
    int page = m_nCurPage;
    switch (link) {
      case kFirst: page = 1; break;
      case kPrevious: page = m_nCurPage > 1 ? m_nCurPage - 1 : m_nCurPage; break;
      case kNext: page = m_nCurPage < m_nTotal ? m_nCurPage + 1 : m_nCurPage; break;
      case kLast: page = m_nTotal; break;
    }
    if (page != m_nCurPage) {
      m_nCurPage = page;
      if (CWnd* parent = GetParent()) parent->SendMessage(kMsgQuery, 1, 0);
    }
  }
  Invalidate(FALSE);
}

BOOL CDlgQueryPage::OnSetCursor() {
  if (HoveredLink() < 0) return FALSE;
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  return TRUE;
}

void CDlgQueryPage::OnGo() {
  CString text;
  m_editPage.GetWindowText(text);
  const int page = _wtoi(text);
  // _wtoi gives 0 for an empty box, which the lower bound rejects. Unlike the links, the current
  // page's own number is accepted and queries that page again.
  if (page < 1 || page > m_nTotal || m_bBusy) return;
  m_nCurPage = page;
  Invalidate(FALSE);
  if (CWnd* parent = GetParent()) parent->SendMessage(kMsgQuery, 1, 0);
}
