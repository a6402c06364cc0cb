/*
 * Draws a small pop-up at the bottom left of the screen that announces a scheduled live show and
 * can open into a larger panel. SetSchedule stores the entry and two flags, and OnPaint,
 * ClassifyHover and UpdateButtonImages decide from these flags and m_bSmall what is drawn, what
 * reacts to the mouse and whether the browser view shows. A change of size goes through
 * UpdateButtonImages, which moves the window, and then OnSize, which recomputes m_layout for
 * painting and hit testing alike. Hot spots that are not child windows work through m_nHover,
 * refreshed on mouse moves and again on button release.
 */
#include "tradepanels/DlgLiveRoom.h"

#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Rgn.h"
#include "platform/win/qt/SystemInfo.h"

namespace dlgliveroom {

constexpr COLORREF kLiveRoomText = RGB(72, 72, 72);
constexpr COLORREF kLiveRoomFrame = RGB(153, 153, 153);
constexpr COLORREF kLiveRoomAccent = RGB(187, 143, 48);
constexpr COLORREF kLiveRoomLink = RGB(0, 0, 255);
constexpr COLORREF kLiveRoomNoticeFrame = RGB(181, 145, 48);
constexpr COLORREF kLiveRoomNoticeTitle = RGB(155, 112, 132);
constexpr COLORREF kLiveRoomNoticeButton = RGB(223, 100, 0);

// The texts of the pop-up (Lexora).
constexpr UINT kLiveRoomCaption = 52000;
constexpr UINT kLiveRoomNoticeText = 52003;
constexpr UINT kLiveRoomNoticeTopic = 52006;
constexpr UINT kLiveRoomNoticeEnter = 52009;
constexpr UINT kLiveRoomNoticeLater = 52012;
constexpr UINT kLiveRoomStartLabel = 52015;
constexpr UINT kLiveRoomEnterLink = 52018;
constexpr UINT kLiveRoomTopicLabel = 52021;

// The size is converted from pixels to dialog units with integer division, which can lose a few
// pixels; OnInitDialog therefore sets the exact pixel size afterwards.
DialogTemplate LiveRoomTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, CDlgLiveRoom::kSmallWidth * 4 / kDialogBaseUnitX, CDlgLiveRoom::kSmallHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  t.Add(u"Static", u"", CDlgLiveRoom::kHiddenStatics[0], 5, 5, 40, 10, 0);
  t.Add(u"Static", u"", CDlgLiveRoom::kViewPlaceholder, 3, 20, 160, 40, 0);
  t.Add(u"Static", u"", CDlgLiveRoom::kHiddenStatics[1], 50, 5, 40, 10, 0);
  return t;
}

// Schedule entries carry their texts as GBK bytes, while drawing needs wide strings.
CString LiveRoomText(const std::string& gbk) { return CString(GbkToWide(gbk)); }

}  // namespace dlgliveroom

// Works from the client size alone, without a window. For the small card of 260 x 90, m is 35, so
// the start time row spans y 35 to 55 and the title row 65 to 85. For the large panel of 820 x 420
// the notice, 343 x 154, gets left 238 and top 26 + 133 = 159; the 26 pushes it below the true
// centre to make room for the caption strip.
CDlgLiveRoom::Layout CDlgLiveRoom::ComputeLayout(int w, int h) {
  Layout l;
  const int m = (h - 20) / 2;
  l.caption.SetRect(10, 5, w / 2 + 10, 31);
  l.toggle.SetRect(w - 51, 5, w - 28, 28);
  l.close.SetRect(w - 28, 5, w - 5, 28);
  l.smallLabel.SetRect(10, m, 80, m + 20);
  l.smallStart.SetRect(80, m, 140, m + 20);
  l.smallLink.SetRect(w - 105, m, w - 5, m + 20);
  l.smallTitleLabel.SetRect(10, m + 30, 50, m + 50);
  l.smallTitle.SetRect(50, m + 30, w - 10, m + 50);
  l.captionStrip.SetRect(0, 0, w, 31);
  const int left = (w - 343) / 2, top = 26 + (h - 154) / 2;
  const CRect f(left, top, left + 343, top + 154);
  l.noticeFrame = f;
  l.noticeText.SetRect(f.left, f.top, f.right, f.top + 28);
  l.noticeTitleLabel.SetRect(f.left + 10, f.top + 48, f.left + 86, f.top + 73);
  l.noticeTitle.SetRect(f.left + 87, f.top + 48, f.right - 5, f.top + 73);
  l.noticeEnter.SetRect(f.left + 73, f.bottom - 41, f.left + 171, f.bottom - 10);
  l.noticeLater.SetRect(f.left + 191, f.bottom - 41, f.left + 289, f.bottom - 10);
  return l;
}

CDlgLiveRoom::CDlgLiveRoom() : CDialog(kTemplateId, nullptr) {
  m_fontBold.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontRegular.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  // The images lie in pairs, toggle then close, first for the small card and then for the large
  // panel. UpdateButtonImages relies on this order when it picks indexes 0 and 1 or 2 and 3.
  for (int i = 0; i < 4; ++i) m_bmpImages[i].LoadBitmap(kImages[i]);
  // Gives m_layout the small card's rectangles, matching the initial m_bSmall, until the first
  // OnSize measures the real client area.
  m_layout = ComputeLayout(kSmallWidth, kSmallHeight);
}

CDlgLiveRoom::~CDlgLiveRoom() {
  // The window goes first, while this object's overrides and members still exist to answer the
  // messages that destruction sends.
  if (m_hWnd) DestroyWindow();
  m_fontBold.DeleteObject();
  m_fontRegular.DeleteObject();
  for (CBitmap& image : m_bmpImages) image.DeleteObject();
}

void CDlgLiveRoom::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &dlgliveroom::LiveRoomTemplate); }

// Registers the template before each creation, so callers need no earlier RegisterTemplates call.
// Create can find the template here under kTemplateId.
BOOL CDlgLiveRoom::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  return Create(templateId, CWnd::FromHandle(parent));
}

CString CDlgLiveRoom::BlankPageUrl() {
  CString dir = GetAppDirectory();
  if (!dir.IsEmpty() && dir[dir.GetLength() - 1] == u'/') dir = dir.Left(dir.GetLength() - 1);
  return u"file://" + dir + u"/htmlpage/blank.html";
}

BOOL CDlgLiveRoom::OnInitDialog() {
  CDialog::OnInitDialog();
  const CRect none(0, 0, 0, 0);
  // The buttons start with empty rectangles; OnSize gives them their places. A click comes back to
  // OnWndMsg as kMsgToggle or kMsgClose.
  m_btnToggle.Create(u"", none, this, kToggleId, kMsgToggle);
  m_btnClose.Create(u"", none, this, kCloseId, kMsgClose);
  for (CSkinButton* button : {&m_btnToggle, &m_btnClose}) button->m_clrText = dlgliveroom::kLiveRoomAccent;
  LeaveOutOfTabWalk({&m_btnToggle, &m_btnClose});  // the caption's buttons
  m_btnToggle.SetPictureBitmap(HBITMAP(m_bmpImages[0].GetSafeHandle()), 0, 0, FALSE);
  m_btnClose.SetPictureBitmap(HBITMAP(m_bmpImages[1].GetSafeHandle()), 0, 0, FALSE);
  // Without a browser the pop-up still works: the large panel then shows only its caption.
  if (m_view.CreateFromControl(kViewPlaceholder, this)) {
    m_view.ShowWindow(SW_HIDE);
    // Links of a live page leave the program only as web addresses (the view's own rule).
    m_view.m_bOpenLinksExternally = TRUE;
  }
  for (UINT id : kHiddenStatics)
    if (HWND item = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(item, SW_HIDE);
  SetWindowPos(nullptr, 0, 0, kSmallWidth, kSmallHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Called directly because SetWindowPos sends no WM_SIZE when the window already has this size,
  // and the buttons would then keep their empty rectangles.
  OnSize();
  return TRUE;
}

// Only the value 1 forces the large panel, whereas drawing and hit testing take any nonzero
// noticeShown as a notice on display. With 0 the current size stays. The flags must be stored
// before UpdateButtonImages runs, since it reads m_nNoticeShown to decide whether the view is
// visible. Without a window the values are just kept for later.
void CDlgLiveRoom::SetSchedule(int linkHidden, int noticeShown, const LiveScheduleItem& entry) {
  m_entry = entry;
  m_nLinkHidden = linkHidden;
  m_nNoticeShown = noticeShown;
  m_strStartTime = dlgliveroom::LiveRoomText(entry.startTime);
  m_strLecturer = dlgliveroom::LiveRoomText(entry.lecturer);
  m_strTitle = dlgliveroom::LiveRoomText(entry.title);
  if (noticeShown == 1) {
    m_bSmall = FALSE;
    UpdateButtonImages();
  }
  if (m_hWnd) Invalidate(FALSE);
}

// Loads the blank page instead of destroying the view, so the same view can be shown again later.
void CDlgLiveRoom::UnloadView() {
  if (m_view.m_hWnd) m_view.Navigate2(BlankPageUrl());
}

// Brings the window in line with m_bSmall. SetStateFlag changes only the flag, so a caller that
// uses it must call this as well, or the old size and pictures stay on screen.
void CDlgLiveRoom::UpdateButtonImages() {
  if (!m_hWnd) return;
  const int base = m_bSmall ? 0 : 2;
  m_btnToggle.SetPictureBitmap(HBITMAP(m_bmpImages[base].GetSafeHandle()), 0, 0, FALSE);
  m_btnClose.SetPictureBitmap(HBITMAP(m_bmpImages[base + 1].GetSafeHandle()), 0, 0, FALSE);
  m_btnToggle.Invalidate();
  m_btnClose.Invalidate();
  if (m_view.m_hWnd) {
    if (m_bSmall) {
      m_view.ShowWindow(SW_HIDE);
      UnloadView();
    } else {
      // The view is a child window and would cover the notice painted beneath it, so it stays
      // hidden until the notice is answered.
      m_view.ShowWindow(m_nNoticeShown ? SW_HIDE : SW_SHOW);
    }
  }
  RECT place{};
  ComputePlacement(&place);
  MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  // Makes OnSize run even when MoveWindow left the size unchanged. The zero size in the message
  // does no harm there, because OnSize measures the client area itself.
  PostMessage(WM_SIZE, 0, 0);
}

int CDlgLiveRoom::TaskBarHeight() const {
  // No task-bar window here: what the work area leaves of the screen's height.
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 0;
  // With a screen 1080 high and a work area of 1040 the result is 40. A task bar at the side takes
  // no height and gives 0, as does a failed query.
  const int taskBar = GetSystemMetrics(SM_CYSCREEN) - (work.bottom - work.top);
  return taskBar > 0 ? taskBar : 0;
}

void CDlgLiveRoom::ComputePlacement(RECT* out) const {
  if (!out) return;
  const int w = m_bSmall ? kSmallWidth : kLargeWidth;
  const int h = m_bSmall ? kSmallHeight : kLargeHeight;
  // For the small card on a screen 1080 high with a task bar of 40, top is 1080 - 40 - 90 - 25 =
  // 925. The card then ends at 1015, which is 25 above the task bar's edge at 1040.
  const int top = GetSystemMetrics(SM_CYSCREEN) - TaskBarHeight() - h - 25;
  *out = RECT{5, top, 5 + w, top + h};
}

RECT CDlgLiveRoom::GetPopupRect() const {
  RECT rc{};
  ComputePlacement(&rc);
  return rc;
}

void CDlgLiveRoom::ChangeLanguage() {
  if (m_hWnd) Invalidate(FALSE);
}

// The single place where m_layout follows the window. Painting and hit testing read the stored
// rectangles, so they must be renewed here before anything is moved or redrawn.
void CDlgLiveRoom::OnSize() {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  m_layout = ComputeLayout(w, h);
  if (m_btnToggle.m_hWnd) {
    m_btnToggle.MoveWindow(&m_layout.toggle);
    m_btnToggle.ShowWindow(SW_SHOW);
  }
  if (m_btnClose.m_hWnd) {
    m_btnClose.MoveWindow(&m_layout.close);
    m_btnClose.ShowWindow(SW_SHOW);
  }
  // Leaves 36 above the view for the caption and 5 on the other sides, hence 41 off the height.
  // The test keeps width and height above zero in a very small window.
  if (m_view.m_hWnd && w > 10 && h > 41) m_view.MoveWindow(5, 36, w - 10, h - 41);
  CRect window;
  GetWindowRect(&window);
  // The region is measured from the window's corner, so it uses the window size and not the client
  // size. After SetWindowRgn the system owns the region, and it must not be deleted here.
  SetWindowRgn(::CreateRoundRectRgn(0, 0, window.Width(), window.Height(), 3, 3), TRUE);
  Invalidate(FALSE);
}

// Tests only the hot spots of the layout on display. In the 260 x 90 card the point (100, 70) lies
// in the title row and gives kHoverTitle; in the large panel the same point gives kHoverNone.
int CDlgLiveRoom::ClassifyHover(CPoint p) const {
  const Layout& l = m_layout;
  if (m_bSmall) {
    if (l.close.PtInRect(p)) return kHoverSmallClose;
    if (l.toggle.PtInRect(p)) return kHoverSmallToggle;
    if (l.smallTitle.PtInRect(p)) return kHoverTitle;
    // A hidden link is no hot spot.
    if (!m_nLinkHidden && l.smallLink.PtInRect(p)) return kHoverLink;
    return kHoverNone;
  }
  if (l.close.PtInRect(p)) return kHoverLargeClose;
  if (l.toggle.PtInRect(p)) return kHoverLargeToggle;
  // The notice's buttons answer only while the notice is drawn.
  if (m_nNoticeShown && l.noticeEnter.PtInRect(p)) return kHoverNoticeEnter;
  if (m_nNoticeShown && l.noticeLater.PtInRect(p)) return kHoverNoticeLater;
  return kHoverNone;
}

LRESULT CDlgLiveRoom::HitTest(CPoint p) const {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  auto in = [&p](int l, int t, int r, int b) { return CRect(l, t, r, b).PtInRect(p); };
  // On the small card just the caption left of the toggle button drags the window. At a width of
  // 260 the toggle begins at 209, so x from 2 to 206 answers HTCAPTION. No edge is reported, so
  // the card cannot be resized with the mouse.
  if (m_bSmall) return in(2, 2, m_layout.toggle.left - 2, 31) ? HTCAPTION : HTCLIENT;
  // The order makes the top strip a caption and the top-left corner a left edge.
  if (in(5, 0, w - 5, 31)) return HTCAPTION;
  if (in(0, 0, 5, h - 5)) return HTLEFT;
  if (in(w - 5, 5, w, h - 5)) return HTRIGHT;
  if (in(5, 0, w - 5, 5)) return HTTOP;
  if (in(5, h - 5, w - 5, h)) return HTBOTTOM;
  if (in(w - 5, h - 5, w, h)) return HTBOTTOMRIGHT;
  if (in(0, h - 5, 5, h)) return HTBOTTOMLEFT;
  if (in(0, 0, 5, 5)) return HTTOPLEFT;
  if (in(w - 5, 0, w, 5)) return HTTOPRIGHT;
  return HTCLIENT;
}

void CDlgLiveRoom::UpdateHover(CPoint client) {
  const int code = ClassifyHover(client);
  // Mouse moves arrive in great numbers; repainting only when the code changes avoids needless
  // redraws.
  if (code == m_nHover) return;
  m_nHover = code;
  Invalidate(FALSE);
}

BOOL CDlgLiveRoom::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE && m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // A move may be addressed to a child, whose message holds coordinates of that child. The
    // cursor's screen position converts to dialog coordinates in either case.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    UpdateHover(CPoint(cursor));
    // The caption buttons still see their moves: they only answer a click released while
    // hovered. Every other move stops here; the view never sees one.
    const bool button = msg->hwnd == m_btnToggle.m_hWnd || msg->hwnd == m_btnClose.m_hWnd;
    return button ? CDialog::PreTranslateMessage(msg) : TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

// Works the hover code out again from the cursor, so the click counts for the place of release
// even if no move came before it.
void CDlgLiveRoom::OnLButtonUp(CPoint) {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  UpdateHover(CPoint(cursor));
  // Opening from the card's title or link, or from the notice's first button, leads to the same
  // state: large, with no notice. Both flags are cleared before UpdateButtonImages, which then
  // shows the view.
  if ((m_bSmall && (m_nHover == kHoverTitle || m_nHover == kHoverLink)) || (!m_bSmall && m_nHover == kHoverNoticeEnter)) {
    m_nLinkHidden = 0;
    m_nNoticeShown = 0;
    m_bSmall = FALSE;
    UpdateButtonImages();
  } else if (!m_bSmall && m_nHover == kHoverNoticeLater) {
    // Clears the notice but keeps the large size in m_bSmall, so the pop-up is still large when it
    // is next shown unless a caller changes the flag.
    m_nLinkHidden = 0;
    m_nNoticeShown = 0;
    ShowWindow(SW_HIDE);
  }
}

void CDlgLiveRoom::OnToggle() {
  m_bSmall = !m_bSmall;
  UpdateButtonImages();
}

void CDlgLiveRoom::OnClose() {
  // The page is unloaded because hiding a window does not by itself stop a page running in it.
  UnloadView();
  ShowWindow(SW_HIDE);
}

BOOL CDlgLiveRoom::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    // Reports the background as erased, since OnPaint fills the whole client area; a separate
    // erase would flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      // Lays out after the base class has handled the message. The parameters are not used for the
      // layout.
      OnSize();
      return handled;
    }
    case WM_NCHITTEST: {
      CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ScreenToClient(&p);
      const LRESULT hit = HitTest(p);
      // Plain client points are left to the base class; only caption and edge codes are answered
      // here, which lets the system drag or resize the window.
      if (hit == HTCLIENT) return CDialog::OnWndMsg(msg, wParam, lParam, result);
      answer = hit;
      break;
    }
    case WM_LBUTTONUP:
      OnLButtonUp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case kMsgToggle: OnToggle(); break;
    case kMsgClose: OnClose(); break;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CDlgLiveRoom::OnPaint() {
  using namespace dlgliveroom;
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Declared after the paint DC and so destroyed before it, while that DC is still open.
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  dc.Draw3dRect(&client, kLiveRoomFrame, kLiveRoomFrame);
  dc.SetBkMode(TRANSPARENT);
  const Layout& l = m_layout;
  const UINT line = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  // Takes the rectangle by value, so DrawText gets a copy to work on and m_layout stays as
  // computed.
  auto text = [&dc](UINT id, CRect rc, UINT format) {
    const CString s = LoadTextRes(id);
    dc.DrawText(s, &rc, format);
  };
  CFont* oldFont = dc.SelectObject(&m_fontBold);
  dc.SetTextColor(kLiveRoomText);
  text(kLiveRoomCaption, l.caption, line);
  if (m_bSmall) {
    dc.SelectObject(&m_fontRegular);
    text(kLiveRoomStartLabel, l.smallLabel, line);
    CRect start = l.smallStart;
    dc.DrawText(m_strStartTime, &start, line);
    if (!m_nLinkHidden) {
      dc.SelectObject(&m_fontBold);
      dc.SetTextColor(m_nHover == kHoverLink ? kLiveRoomLink : kLiveRoomAccent);
      text(kLiveRoomEnterLink, l.smallLink, line);
      dc.SelectObject(&m_fontRegular);
    }
    dc.SetTextColor(kLiveRoomText);
    text(kLiveRoomTopicLabel, l.smallTitleLabel, line);
    dc.SetTextColor(m_nHover == kHoverTitle ? kLiveRoomLink : kLiveRoomText);
    CRect title = l.smallTitle;
    dc.DrawText(m_strTitle, &title, line);
  } else if (m_nNoticeShown) {
    // The strip gives up one pixel at the left, top and right so that the window frame drawn
    // earlier stays visible.
    CRect strip = l.captionStrip;
    strip.DeflateRect(1, 1, 1, 0);
    dc.FillSolidRect(&strip, kLiveRoomAccent);
    dc.SetTextColor(RGB(255, 255, 255));
    // Drawn a second time, now in white, because the strip has just covered the first caption.
    text(kLiveRoomCaption, l.caption, line);
    dc.Draw3dRect(&l.noticeFrame, kLiveRoomNoticeFrame, kLiveRoomNoticeFrame);
    dc.SetTextColor(RGB(0, 0, 0));
    text(kLiveRoomNoticeText, l.noticeText, line | DT_CENTER);
    dc.SelectObject(&m_fontRegular);
    dc.SetTextColor(kLiveRoomText);
    text(kLiveRoomNoticeTopic, l.noticeTitleLabel, line);
    dc.SetTextColor(kLiveRoomNoticeTitle);
    CRect title = l.noticeTitle;
    dc.DrawText(m_strTitle, &title, line);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, kLiveRoomNoticeButton);
    CPen* oldPen = dc.SelectObject(&pen);
    // With the null brush RoundRect draws just the outline and leaves the white background inside.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    for (auto [rc, id, code] : {std::tuple{l.noticeEnter, kLiveRoomNoticeEnter, int(kHoverNoticeEnter)},
                                std::tuple{l.noticeLater, kLiveRoomNoticeLater, int(kHoverNoticeLater)}}) {
      dc.RoundRect(&rc, CPoint(3, 3));
      dc.SetTextColor(m_nHover == code ? kLiveRoomNoticeButton : kLiveRoomText);
      text(id, rc, line | DT_CENTER);
    }
    // The pen is a local object and must leave the DC before it is destroyed at the end of this
    // block.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
  }
  dc.SelectObject(oldFont);
}
