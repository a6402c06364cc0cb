/*
 * Keeps small notice windows in a mutex-guarded map and draws their contents by hand. Creation
 * ends in OnInitDialog, which files the window under its handle; ShowNotice then stores a record's
 * texts and forces a repaint, and can refill the same window with a later notice. A click on the
 * label opens the link or the notice page and then goes through WM_CLOSE, which posts the handle
 * to the owner. CloseNotice and CloseAllNotices delete the objects they find, so pop-ups must come
 * from new.
 */
#include "web/NewPopDlg.h"

#include <map>
#include <vector>

#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/MyCriticalSection.h"
#include "core/ScopedLock.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradePanelHelpers.h"
#include "web/WebMessage.h"

namespace {

constexpr COLORREF kNewPopBackground = RGB(26, 26, 26);
constexpr COLORREF kNewPopTitleColour = RGB(215, 215, 215);
constexpr COLORREF kNewPopTextColour = RGB(153, 153, 153);
constexpr COLORREF kNewPopLabelFill = RGB(73, 71, 73);

// The open pop-ups by window handle, and the placement slot the first one takes.
struct NewPopRegistry {
  CMyCriticalSection lock;
  std::map<HWND, CNewPopDlg*> popups;
  CNewPopDlg* placement = nullptr;
};

NewPopRegistry& Registry() {
  static NewPopRegistry registry;
  return registry;
}

DialogTemplate NewPopTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // 300 x 165 pixels in dialog units.
  t.rect = {0, 0, 200, 102};
  t.caption = u"最新公告2";
  t.fontFace = u"宋体";
  t.Add(u"Button", u"", 1, 0, 0, 10, 10, BS_PUSHBUTTON);
  return t;
}

// The pop-up wraps text to its own rectangles, so stored breaks are dropped before drawing;
// m_strText keeps them, and NewPopAdvance makes up for the difference.
CString NewPopWithoutBreaks(const CString& text) {
  CString out = text;
  out.Remove(u'\r');
  out.Remove(u'\n');
  return out;
}

// The stored position after `consumed` characters of the copy without line breaks, counted from
// `from`: the breaks the copy left out are stepped over, so no character is drawn twice.
int NewPopAdvance(const CString& text, int from, int consumed) {
  // With "ab", a line feed and "cd" as text, from 0 and consumed 3: a and b leave 1, the line feed
  // moves pos to 3 without counting, c brings consumed to 0, and 4 comes back, the index of d.
  int pos = from;
  while (pos < text.GetLength() && consumed > 0) {
    if (text[pos] != u'\r' && text[pos] != u'\n') --consumed;
    ++pos;
  }
  return pos;
}

}  // namespace

CString NoticeCategoryTitle(int category) {
  switch (category) {
    case 1: return LanguageText(u"重要公告", u"重要公告", u"Important notice");
    case 2: return LanguageText(u"交易时间安排", u"交易時間安排", u"Trading hours");
    case 3: return LanguageText(u"系统维护公告", u"系統維護公告", u"System maintenance");
    case 4: return LanguageText(u"最新优惠", u"最新優惠", u"Latest offers");
    case 5: return LanguageText(u"存取款通知", u"存取款通知", u"Deposits and withdrawals");
    case 6: return LanguageText(u"新闻早班车", u"新聞早班車", u"Morning news");
    case 7: return LanguageText(u"行情提醒", u"行情提醒", u"Market alert");
    case 8: return LanguageText(u"服务提示", u"服務提示", u"Service notice");
    case 9: return LanguageText(u"直播间快讯", u"直播間快訊", u"Live room news");
    case 99: return LanguageText(u"我的消息", u"我的消息", u"My messages");
    default: return LanguageText(u"最新公告", u"最新公告", u"Latest notice");
  }
}

CString NoticeHtmlToText(const CString& content) {
  CString text = content;
  text.Replace(u"<br/>", u"\n");
  text.Replace(u"<p>", u"");
  text.Replace(u"</p>", u"");
  text.Replace(u"&nbsp;", u" ");
  for (;;) {
    const int img = text.Find(u"<img");
    if (img < 0) break;
    const int end = text.Find(u"/>", img);
    // An image tag that never closes leaves the rest as it is.
    if (end < 0) break;
    // The 2 takes in the closing "/>": with img at 1 and end at 11, 12 characters go, those at 1
    // to 12.
    text.Delete(img, end + 2 - img);
  }
  const int anchor = text.Find(u"<a ");
  if (anchor >= 0) {
    const int end = text.Find(u">", anchor);
    if (end >= 0) text.Delete(anchor, end + 1 - anchor);
  }
  text.Replace(u"</a>", u"");
  return text;
}

// A pop-up that ShowNotice has not filled yet has shown-at 0 and so comes out as the oldest. The
// lock covers only the search: the pointer is good just until someone closes that pop-up.
CNewPopDlg* FindOldestNotice() {
  NewPopRegistry& r = Registry();
  CScopedLock lock(r.lock);
  CNewPopDlg* oldest = nullptr;
  for (const auto& [wnd, popup] : r.popups)
    if (!oldest || popup->m_dwShownAt < oldest->m_dwShownAt) oldest = popup;
  return oldest;
}

CNewPopDlg* FindNotice(HWND wnd) {
  NewPopRegistry& r = Registry();
  CScopedLock lock(r.lock);
  auto it = r.popups.find(wnd);
  return it == r.popups.end() ? nullptr : it->second;
}

void CloseNotice(HWND wnd) {
  CNewPopDlg* popup = nullptr;
  {
    NewPopRegistry& r = Registry();
    CScopedLock lock(r.lock);
    auto it = r.popups.find(wnd);
    if (it == r.popups.end()) return;
    popup = it->second;
    // Taken out of the map first: FindNotice can no longer hand it out while its window goes down,
    // a second request for the same handle returns early, and the destructor finds no entry to
    // erase.
    r.popups.erase(it);
  }
  // The window goes outside the lock: its destruction sends messages.
  if (popup->m_hWnd) popup->DestroyWindow();
  delete popup;
}

void CloseAllNotices() {
  std::map<HWND, CNewPopDlg*> popups;
  {
    NewPopRegistry& r = Registry();
    CScopedLock lock(r.lock);
    // The swap empties the registry in one step, so the loop runs without the lock, which the
    // destructors take again.
    popups.swap(r.popups);
  }
  for (const auto& [wnd, popup] : popups) {
    if (popup->m_hWnd) popup->DestroyWindow();
    delete popup;
  }
}

int RegisteredNoticeCount() {
  NewPopRegistry& r = Registry();
  CScopedLock lock(r.lock);
  return int(r.popups.size());
}

CNewPopDlg::CNewPopDlg() : CDialog(kTemplateId) {
  RegisterDialogTemplate(kTemplateId, &NewPopTemplate);
  m_fontBold.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontText.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontLabel.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_rgnLabel.CreateRoundRectRgn(kLabelRect.left, kLabelRect.top, kLabelRect.right, kLabelRect.bottom, 2, 2);
}

CNewPopDlg::~CNewPopDlg() {
  NewPopRegistry& r = Registry();
  {
    CScopedLock lock(r.lock);
    auto it = r.popups.find(m_hRegistered);
    // m_hRegistered keeps the key after m_hWnd has been cleared. Windows can give a destroyed
    // window's handle to a new one, so the entry is erased only if it still points to this object.
    if (it != r.popups.end() && it->second == this) r.popups.erase(it);
    if (r.placement == this) r.placement = nullptr;
  }
  m_nRegistryCount = -1;
  if (m_hWnd) DestroyWindow();
}

BOOL CNewPopDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* button = GetDlgItem(1)) button->ShowWindow(SW_HIDE);
  NewPopRegistry& r = Registry();
  {
    CScopedLock lock(r.lock);
    // Counted before the insertion: the first pop-up gets 0 and is moved to the corner below, a
    // second gets 1 and is not moved here.
    m_nRegistryCount = int(r.popups.size());
    r.popups[m_hWnd] = this;
    m_hRegistered = m_hWnd;
    if (!r.placement) r.placement = this;
  }
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // With a work area ending at 1920 by 1040 the window starts at 1620, 875. SWP_NOACTIVATE leaves
  // the input focus where it is.
  if (m_nRegistryCount < 1)
    SetWindowPos(nullptr, work.right - kWidth, work.bottom - kHeight, kWidth, kHeight,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  SetWindowText(u"最新公告2");
  return TRUE;
}

void CNewPopDlg::ShowNotice(const NoticeRecord& notice) {
  // A refilled pop-up counts as the newest again for FindOldestNotice.
  m_dwShownAt = GetTickCount();
  SetWindowText(NoticeCategoryTitle(notice.subColumn));
  // Must be set before HtmlToText, which picks the label by it.
  m_nTraditional = notice.language;
  m_nId = notice.dataId;
  m_strTitle = notice.title;
  HtmlToText(notice.description);
  m_strLink = notice.link;
  ModifyStyleEx(0, WS_EX_TOPMOST);
  SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Invalidate();
  UpdateWindow();
  ShowWindow(SW_SHOW);
}

void CNewPopDlg::HtmlToText(const CString& content) {
  // 2 gives the English label, 0 the simplified one and any other value the traditional one.
  m_strLabel = m_nTraditional == 2 ? u"Details" : m_nTraditional ? u"查看詳情" : u"查看详情";
  m_strText = NoticeHtmlToText(content);
}

void CNewPopDlg::OnPaint() {
  CPaintDC dc(this);
  const RECT whole{0, 0, kWidth, kHeight};
  dc.FillSolidRect(&whole, kNewPopBackground);
  dc.SetBkMode(TRANSPARENT);

  CFont* old = dc.SelectObject(&m_fontBold);
  dc.SetTextColor(kNewPopTitleColour);
  RECT title = kTitleRect;
  dc.DrawText(NewPopWithoutBreaks(m_strTitle), &title, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);

  dc.SelectObject(&m_fontText);
  dc.SetTextColor(kNewPopTextColour);
  // pos indexes m_strText with its breaks, while each pass draws from a copy without them; a text
  // that ends early leaves the remaining lines blank.
  int pos = 0;
  for (int line = 0; line < 3; ++line) {
    CString rest = NewPopWithoutBreaks(m_strText.Mid(pos));
    if (rest.IsEmpty()) break;
    // The last line is cut by count: at most 20 characters, shortened to the last space if that
    // lies at 11 to 19, then the dots. A space at 15 leaves 15 characters; one at 8 is ignored and
    // 20 stay.
    if (line == 2) {
      rest = rest.Left(20);
      const int space = rest.ReverseFind(u' ');
      if (space >= 11 && space <= 19) rest = rest.Left(space);
      rest += u"...";
    }
    RECT rc = kLineRects[line];
    DRAWTEXTPARAMS params;
    // Edit-control mode: only whole lines show, so the consumed count is that of the first line.
    dc.DrawTextEx(rest, &rc, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL, &params);
    pos = NewPopAdvance(m_strText, pos, int(params.uiLengthDrawn));
  }

  CBrush fill(kNewPopLabelFill);
  dc.FillRgn(&m_rgnLabel, &fill);
  dc.SelectObject(&m_fontLabel);
  dc.SetTextColor(kNewPopTitleColour);
  RECT label = kLabelRect;
  dc.DrawText(m_strLabel, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.SelectObject(old);
}

void CNewPopDlg::OnLabelClick() {
  const CString value = FormatString(u"%lld", static_cast<long long>(m_nId));
  // Only web addresses leave the program; any other link counts as none.
  if (IsHttpAddress(m_strLink)) {
    ShellExecuteW(nullptr, u"open", m_strLink, nullptr, nullptr, SW_SHOWNORMAL);
    GetTradeShellServices().TrackUsageEvent(u"Main", u"ClickPush", value, m_strLink);
  } else {
    // The notice page opens only if the main dialog exists with its notice flag set; the usage
    // event is recorded either way.
    if (g_pPellantDlg && g_pPellantDlg->m_bNoticeFlag) ShowWebNoticePage(m_nId, CString());
    GetTradeShellServices().TrackUsageEvent(u"Main", u"ClickPush", value, CString());
  }
  SendMessage(WM_CLOSE);
}

void CNewPopDlg::OnCloseMessage() {
  // The owner learns the handle itself: the pop-up may be gone when the message is read.
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner && g_pPellantDlg) owner = g_pPellantDlg->m_hWnd;
  // Posted, not sent: OnLabelClick and OnWndMsg of this object may still be on the stack, and a
  // CloseNotice run inside the call would delete it under them.
  if (owner) ::PostMessageW(owner, WM_PUSH_CLOSE, WPARAM(m_hWnd), 0);
}

BOOL CNewPopDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      if (result) *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      // Reports the background as erased: OnPaint fills the whole area itself, and a separate
      // erase would flicker.
      if (result) *result = TRUE;
      return TRUE;
    case WM_SETCURSOR: {
      POINT pt{};
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      ::SetCursor(::LoadCursorW(nullptr, PtInRect(&kLabelRect, pt) ? IDC_HAND : IDC_ARROW));
      // TRUE ends the handling; otherwise the default would put the class cursor back.
      if (result) *result = TRUE;
      return TRUE;
    }
    case WM_LBUTTONUP: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&kLabelRect, pt)) OnLabelClick();
      if (result) *result = 0;
      return TRUE;
    }
    case WM_CLOSE:
      // Runs before the base class handles the message, while the window can still be asked for
      // its owner.
      OnCloseMessage();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    default:
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}
