/*
 * Runs the right end of the title bar: caption buttons, trade-panel and account buttons, and an
 * advertisement picture. Each button is created with its own message, and OnWndMsg turns these
 * into system commands for the frame, the account menu or calls through the trade side's function
 * pointers. RecalcLayout stores the rectangles in m_layout, which painting, hit testing, the
 * account menu and the advertisement all read. LoadAd needs the window to exist, and the
 * destructor removes the picture file it was given.
 */
#include "shell/bars/TopLogoWnd.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "login/websvc/LoginImageCache.h"
#include "platform/win/Files.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/ShellOpen.h"
#include "marketdata/State.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/TitlBar.h"
#include "shell/view/BusinessWnd.h"
#include "platform/win/qt/UiProbe.h"

namespace {
constexpr UINT kTopLogoWndId = 1;
constexpr int kTopLogoBackgroundEntry = 6;  // the title bar's background (see CTitlBar)
constexpr COLORREF kTopLogoAccountText = 0xFFFFFF;
// Blue is the high byte of a COLORREF, so this is red 5A, green 9D, blue CC: a light blue.
constexpr COLORREF kTopLogoAccountBack = 0xCC9D5A;
constexpr UINT kTopLogoTextReal = 7160;
constexpr UINT kTopLogoTextDemo = 7163;
constexpr WPARAM kTopLogoKindLanguage = 23;

// The images of the buttons: light skin, dark skin (three 25 x 25 states stacked).
struct TopLogoImages {
  UINT id;
  UINT light, dark;
};
// The maximise button is left out because its picture also depends on the frame's state;
// SetMaximizeGlyph chooses it.
constexpr TopLogoImages kTopLogoImages[] = {
    {CTopLogoWnd::kMiniModeId, 663, 664},
    {CTopLogoWnd::kCloseId, 668, 5670},
    {CTopLogoWnd::kMinimizeId, 666, 5672},
    {CTopLogoWnd::kTradePanelId, 688, 687},
};
constexpr UINT kTopLogoMaximizeLight = 667, kTopLogoMaximizeDark = 5669;
constexpr UINT kTopLogoRestoreLight = 665, kTopLogoRestoreDark = 5671;
// Resource 687 is also a menu bitmap of the chart title: the trade-panel button's dark picture is
// a file of the program folder instead.
constexpr UINT kTopLogoFileImage = 687;

// Loads three stacked states, from the file for id 687 and from the resource otherwise. The
// background is read again on each call, so a skin change brings the new colour along with the new
// picture.
void TopLogoSetImage(CPngButtonEx& button, UINT id) {
  if (id == kTopLogoFileImage) {
    const CString path = GetAppDirectory() + u"img/toplogo-tradepanel-dark.png";
    button.m_image.SetImage(path.GetString(), 3, CImageObj::kStacked, u"png");
  } else {
    button.m_image.SetImage(id, 3, CImageObj::kStacked, u"png");
  }
  button.m_clrBackground = button.m_clrPressedBackground =
      CColorManager::GetInstance()->GetColor(kTopLogoBackgroundEntry);
  if (button.m_hWnd) button.Invalidate(FALSE);
}
}  // namespace

CTopLogoWnd::CTopLogoWnd() {
  // The TRUE is the underline argument: the account text looks like a link.
  m_fontAccount.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CTopLogoWnd::~CTopLogoWnd() {
  // The probe's callback captures this object and must not outlive it.
  if (m_hWnd) CUiProbe::SetSpotSource(m_hWnd, nullptr);
  // Both pictures are released before the file is deleted, since a file still held open could not
  // be removed.
  m_adImage.Release();
  m_adGif.Release();
  if (!m_strAdFile.IsEmpty()) ::DeleteFileW(m_strAdFile.GetString());
}

// Fetches the picture for the present environment and shows it in one of two child windows.
// m_nAdMode records which: 0 none, 1 still picture, 2 animated GIF. With no path or no window
// nothing changes.
void CTopLogoWnd::LoadAd() {
  std::string text, link, path;
  LoginImageCache::GetInstance()->GetImage(LoginImageCache::kTopLogoPicture, CConfig::GetInstance()->IsDemo() ? 1 : 0,
                                           text, link, path);
  if (path.empty() || !m_hWnd) return;
  m_strAdLink = CString::FromUtf8(link);
  m_strAdFile = CString::FromUtf8(path);
  m_nAdMode = 1;
  // Brings m_layout.ad up to date before the picture window is created at its corner.
  RecalcLayout();
  const CRect& ad = m_layout.ad;
  m_adImage.Release();
  m_adGif.Release();
  // Lowers a copy, so an ending such as .GIF matches while the stored path keeps its spelling.
  if (CString(m_strAdFile).MakeLower().Right(4) == u".gif") {
    m_adGif.LoadImage(m_strAdFile.GetString());
    m_adGif.Create(m_hWnd, ad.left, ad.top, 210, 25);
    m_nAdMode = 2;
  } else {
    m_adImage.LoadImage(m_strAdFile.GetString());
    m_adImage.Create(m_hWnd, ad.left, ad.top, 210, 25);
  }
  Invalidate(FALSE);
}

// The parent is the title bar and its parent is the frame. The result can be null, so callers test
// it.
CWnd* CTopLogoWnd::Frame() const {
  CWnd* bar = GetParent();
  return bar ? bar->GetParent() : nullptr;
}

CPngButtonEx& CTopLogoWnd::Button(UINT id) {
  switch (id) {
    case kMinimizeId: return m_btnMinimize;
    case kMaximizeId: return m_btnMaximize;
    case kCloseId: return m_btnClose;
    case kMiniModeId: return m_btnMiniMode;
    case kTradePanelId: return m_btnTradePanel;
    // Any id not listed above gives the account button.
    default: return m_btnAccount;
  }
}

BOOL CTopLogoWnd::Create(CWnd* parent) {
  if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, CRect(),
                parent, kTopLogoWndId))
    return FALSE;
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  const struct {
    CPngButtonEx* button;
    UINT id;
    UINT message;
  } buttons[] = {
      {&m_btnMiniMode, kMiniModeId, WM_TOPLOGO_MINI_MODE}, {&m_btnClose, kCloseId, WM_TOPLOGO_CLOSE},
      {&m_btnMaximize, kMaximizeId, WM_TOPLOGO_MAXIMIZE},  {&m_btnMinimize, kMinimizeId, WM_TOPLOGO_MINIMIZE},
      {&m_btnTradePanel, kTradePanelId, WM_TOPLOGO_TRADE_PANEL}, {&m_btnAccount, kAccountId, WM_TOPLOGO_ACCOUNT},
  };
  // The last argument is the message that reaches OnWndMsg for a click. The empty rectangles are
  // filled in by RecalcLayout.
  for (const auto& b : buttons) b.button->Create(u"", CRect(), this, b.id, b.message);
  for (CPngButtonEx* caption : {&m_btnMiniMode, &m_btnClose, &m_btnMaximize, &m_btnMinimize, &m_btnTradePanel})
    caption->m_bImageNaturalSize = TRUE;
  // The light pictures are the starting set; ApplySkin replaces them.
  for (const TopLogoImages& images : kTopLogoImages) TopLogoSetImage(Button(images.id), images.light);
  SetMaximizeGlyph(true);
  m_btnAccount.m_pFont = &m_fontAccount;
  m_btnAccount.m_clrText = kTopLogoAccountText;
  m_btnAccount.m_clrBackground = m_btnAccount.m_clrPressedBackground = kTopLogoAccountBack;
  UpdateAccountText();
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The frame's state as the caption buttons see it, for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    CWnd* frame = Frame();
    const bool zoomed = frame && frame->m_hWnd && frame->IsZoomed();
    const bool iconic = frame && frame->m_hWnd && frame->IsIconic();
    return std::vector<UiProbeSpot>{
        {"toplogo-frame", RECT{}, iconic ? CString(u"iconic") : zoomed ? CString(u"zoomed") : CString(u"normal")},
        {"toplogo-ad", m_layout.ad, m_nAdMode ? m_strAdLink : CString()}};
  });
  return TRUE;
}

// The picture shows what a click would do: restore while the frame is maximised, maximise
// otherwise. It has to be called again after each change of the frame's state.
void CTopLogoWnd::SetMaximizeGlyph(bool light) {
  CWnd* frame = Frame();
  const bool zoomed = frame && frame->m_hWnd && frame->IsZoomed();
  m_nMaximizeImage = zoomed ? (light ? kTopLogoRestoreLight : kTopLogoRestoreDark)
                            : (light ? kTopLogoMaximizeLight : kTopLogoMaximizeDark);
  TopLogoSetImage(m_btnMaximize, m_nMaximizeImage);
}

CString CTopLogoWnd::GetAccountText() const {
  CString text;
  if (m_btnAccount.m_hWnd) m_btnAccount.GetWindowText(text);
  return text;
}

void CTopLogoWnd::UpdateAccountText() {
  if (!m_btnAccount.m_hWnd) return;
  CString text;
  // Guest mode comes before the real or demo text.
  if (GuestMode()) text = LanguageText(u"游客", u"遊客", u"Guest");
  else text = LoadLangString(CConfig::GetInstance()->IsDemo() ? kTopLogoTextDemo : kTopLogoTextReal);
  m_btnAccount.SetWindowText(text);
  m_btnAccount.Invalidate(FALSE);
}

void CTopLogoWnd::ApplySkin(int skin) {
  // Skin 1 is the light one; any other value takes the dark pictures.
  const bool light = skin == 1;
  // Buttons without a window are skipped.
  for (const TopLogoImages& images : kTopLogoImages)
    if (Button(images.id).m_hWnd) TopLogoSetImage(Button(images.id), light ? images.light : images.dark);
  if (m_btnMaximize.m_hWnd) SetMaximizeGlyph(light);
  if (m_hWnd) Invalidate(FALSE);
}

// Everything is measured from the right edge, so the buttons keep their places while the bar grows
// to the left. With a client width of 600, close spans 574 to 599, maximise 549 to 574, the
// account 419 to 499 and the advertisement 135 to 345. The advertisement's 210 x 25 matches the
// size LoadAd creates its window with.
void CTopLogoWnd::RecalcLayout() {
  CRect c;
  GetClientRect(&c);
  const int r = c.right;
  Layout& l = m_layout;
  l.close = CRect(r - 26, c.top, r - 1, c.bottom - 1);
  l.maximize = CRect(r - 51, c.top, r - 26, c.bottom);
  l.minimize = CRect(r - 76, c.top, r - 51, c.bottom);
  l.miniMode = CRect(r - 101, c.top, r - 76, c.bottom);
  l.account = CRect(r - 181, c.top, r - 101, c.bottom);
  l.tradePanel = CRect(r - 211, c.top, r - 185, c.bottom);
  l.ad = CRect(r - 465, 0, r - 255, 25);
  const std::pair<CPngButtonEx*, const CRect*> placed[] = {
      {&m_btnClose, &l.close},       {&m_btnMaximize, &l.maximize}, {&m_btnMinimize, &l.minimize},
      {&m_btnMiniMode, &l.miniMode}, {&m_btnAccount, &l.account},   {&m_btnTradePanel, &l.tradePanel},
  };
  for (const auto& [button, rc] : placed) {
    // WM_SIZE can arrive before the buttons have been created.
    if (!button->m_hWnd) continue;
    button->MoveWindow(rc);
    button->ShowWindow(SW_SHOW);
    button->Invalidate(FALSE);
  }
}

void CTopLogoWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  CTitlBar::FillBackground(&dc, client);
  // The picture windows are not among the controls RecalcLayout moves; each paint puts the active
  // one at the current corner.
  const CPoint corner = m_layout.ad.TopLeft();
  constexpr UINT kKeep = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (m_nAdMode == 1 && m_adImage.m_hWnd) {
    ::SetWindowPos(m_adImage.m_hWnd, nullptr, corner.x, corner.y, 0, 0, kKeep);
    if (m_adGif.m_hWnd) ::ShowWindow(m_adGif.m_hWnd, SW_HIDE);
  } else if (m_nAdMode == 2 && m_adGif.m_hWnd) {
    ::SetWindowPos(m_adGif.m_hWnd, nullptr, corner.x, corner.y, 0, 0, kKeep);
    ::ShowWindow(m_adGif.m_hWnd, SW_SHOW);
  }
}

// Offers only the environment that is not in use, so the menu has a single item. The menu is
// rebuilt at each opening because that item changes with the environment. Guests get no menu.
void CTopLogoWnd::ShowAccountMenu() {
  if (GuestMode()) return;
  m_menuAccount.DestroyMenu();
  if (!m_menuAccount.CreatePopupMenu()) return;
  if (CConfig::GetInstance()->IsDemo())
    m_menuAccount.AppendMenu(MF_STRING, kSwitchToReal, LanguageText(u"真实", u"真實", u"Real").GetString());
  else m_menuAccount.AppendMenu(MF_STRING, kSwitchToDemo, LanguageText(u"模拟", u"模擬", u"Demo").GetString());
  CPoint at(m_layout.account.left, m_layout.account.bottom);
  ClientToScreen(&at);
  m_menuAccount.TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, this);
}

void CTopLogoWnd::SwitchEnvironment(UINT command) {
  const AppTradeSide& side = GetAppTradeSide();
  // The trade side's entries are function pointers that may be empty, so each is tested before its
  // call. Without a controller window no switch is started.
  const HWND controller = side.controllerWindow ? side.controllerWindow() : HWND(nullptr);
  if (GuestMode() || !controller) return;
  if (command == kSwitchToReal) {
    WriteLog(1, u"[realdemo] maindlg::switchaccountlogin 'demo->real' start");
    // The switch itself is carried out by the trade side; this window starts it and writes the log
    // line.
    if (side.switchDemoToReal) side.switchDemoToReal();
  } else {
    WriteLog(1, u"[realdemo] maindlg::switchaccountlogin 'real->demo' start");
    if (side.switchRealToDemo) side.switchRealToDemo();
  }
}

// Makes the area outside the buttons act as a caption: a press starts moving the frame, a double
// click posts the maximise message. The message then continues on its normal way.
BOOL CTopLogoWnd::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) && m_hWnd) {
    CPoint at = msg->pt;
    ScreenToClient(&at);
    const Layout& l = m_layout;
    // The buttons keep their own presses (the trade-panel button's too); the rest is a caption.
    const bool onButton = l.close.PtInRect(at) || l.maximize.PtInRect(at) || l.minimize.PtInRect(at) ||
                          l.miniMode.PtInRect(at) || l.account.PtInRect(at) || l.tradePanel.PtInRect(at);
    CRect client;
    GetClientRect(&client);
    if (!onButton && client.PtInRect(at)) {
      if (msg->message == WM_LBUTTONDOWN) {
        if (CWnd* frame = Frame()) frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
      } else {
        PostMessage(WM_TOPLOGO_MAXIMIZE, 0, 0);
      }
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

// The caption buttons take the focus with their click; the frame's switches they start (mini
// window, minimised, maximised) leave the keyboard with the page window the user works in, which
// gets it back when the frame is active again.
static void TopLogoFocusPage() {
  if (IBusinessWnd* page = GetActiveBusinessWnd(); page && page->m_hWnd) page->SetFocus();
}

// Cases that end with break return `answer` through `result`, 0 unless set; the others leave the
// result to the base class.
BOOL CTopLogoWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  CWnd* frame = Frame();
  switch (msg) {
    case WM_SIZE:
      CWnd::OnWndMsg(msg, wParam, lParam, result);
      // After the base class has seen the new size, the buttons and the advertisement's rectangle
      // follow it.
      RecalcLayout();
      if (GuestMode() && m_btnAccount.m_hWnd) m_btnAccount.SetWindowText(LanguageText(u"游客", u"遊客", u"Guest"));
      return TRUE;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_ERASEBKGND:
      // OnPaint covers the whole client area, so erasing first would only flicker.
      answer = TRUE;
      break;
    case WM_MOUSEMOVE:
      // A leave notice comes once per request, so WM_MOUSELEAVE clears the flag and the next move
      // asks again.
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = true;
        Invalidate(FALSE);
      }
      // The hand appears only over an advertisement that has a link, the same test a press uses
      // before opening it.
      if (m_nAdMode && !m_strAdLink.IsEmpty() && m_layout.ad.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      break;
    case WM_LBUTTONDOWN:
      if (m_nAdMode && !m_strAdLink.IsEmpty() && m_layout.ad.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        ::ShellExecuteW(nullptr, u"open", m_strAdLink.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_MOUSELEAVE:
      m_bTracking = false;
      Invalidate(FALSE);
      break;
    case WM_SETCURSOR:
      // Answered here because the default handling would set the class cursor again and undo the
      // hand.
      answer = TRUE;
      break;
    case WM_USER + 1:
      if (wParam == kTopLogoKindLanguage) {
        UpdateAccountText();
        Invalidate(FALSE);
      }
      break;
    case WM_TOPLOGO_MINIMIZE:
      TopLogoFocusPage();
      if (frame) frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case WM_TOPLOGO_MAXIMIZE:
      TopLogoFocusPage();
      if (frame) {
        // Sent, not posted: the frame has changed its state by the time SetMaximizeGlyph reads it
        // on the next line.
        frame->SendMessage(WM_SYSCOMMAND, frame->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
        SetMaximizeGlyph(CUserUsageHabit::GetInstance()->m_nTheme == 1);
      }
      break;
    case WM_TOPLOGO_CLOSE:
      if (frame) frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      CState::GetInstance()->SetReturnedFromMiniMode(0);
      break;
    case WM_TOPLOGO_MINI_MODE: {
      TopLogoFocusPage();
      const AppTradeSide& side = GetAppTradeSide();
      const HWND mini = side.miniModeWindow ? side.miniModeWindow() : HWND(nullptr);
      if (mini && side.showMiniMode) side.showMiniMode(1);
      CState::GetInstance()->SetInMiniMode(1);
      CState::GetInstance()->SetReturnedFromMiniMode(0);
      break;
    }
    case WM_TOPLOGO_TRADE_PANEL: {
      const AppTradeSide& side = GetAppTradeSide();
      if (side.showIndentPanel) side.showIndentPanel();
      break;
    }
    case WM_TOPLOGO_ACCOUNT:
      ShowAccountMenu();
      break;
    case WM_COMMAND:
      // The low word of wParam holds the command id. SwitchEnvironment treats anything but
      // kSwitchToReal as a switch to demo, so other commands must be kept from it here.
      if (LOWORD(wParam) == kSwitchToReal || LOWORD(wParam) == kSwitchToDemo) {
        SwitchEnvironment(LOWORD(wParam));
        break;
      }
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    default:
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
