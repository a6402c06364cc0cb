/*
 * Floats a balloon with three status lines: the two market links and the trading connection. State
 * notices set each link's dot counter, where 0 means the link is up and 1 to 4 is the animation
 * phase. The dots timer advances the counters and rebuilds the texts, and the hide timer takes the
 * tip away once everything is connected. The same outline shapes the window and its painting, so
 * the two have to change together.
 */
#include "login/dialogs/DlgNetTip.h"

#include <cstdint>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Rgn.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WinApp.h"
#include "shell/app/CorvaneApp.h"

namespace dlgnettip {

// Texts, dots and hiding all use this test, so they agree on which states count as up.
bool NetTipLinkUp(int state) { return state == 1 || state == 3; }
// The first market link is the quote library's (server type 1), the second the K-line library's,
// which reports itself with a non-zero kind.
int NetTipFirstLink() { return CState::GetInstance()->GetNetState(); }
int NetTipSecondLink() { return CState::GetInstance()->GetKindNetState(); }
COLORREF NetTipPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The trading connection counts as up while the controller has its window and its session is
// logged in.
bool NetTipTradingUp() {
  const AppTradeSide& side = GetAppTradeSide();
  // Either hook may be unset, which counts as not connected.
  HWND controller = side.controllerWindow ? side.controllerWindow() : nullptr;
  // A handle kept after its window was destroyed fails here before the session is asked.
  if (!controller || !::IsWindow(controller)) return false;
  return side.sessionState && side.sessionState() == 3;
}

}  // namespace dlgnettip

CDlgNetTip::CDlgNetTip() { m_font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体"); }

CDlgNetTip::~CDlgNetTip() {
  // The window is destroyed before the font and bitmap that it and its close button draw with.
  if (m_hWnd) DestroyWindow();
  m_font.DeleteObject();
  m_bmpClose.DeleteObject();
}

BOOL CDlgNetTip::Create(CWnd* parent) {
  const WCHAR* tipClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                              reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1)));
  if (!CreateEx(WS_EX_LAYERED, tipClass, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 500, 36),
                parent, 0))
    return FALSE;
  // A layered window shows nothing until its attributes are set. Pixels in the key colour become
  // fully transparent and the rest get the common alpha.
  SetLayeredWindowAttributes(m_hWnd, kColorKey, kAlpha, LWA_COLORKEY | LWA_ALPHA);
  m_bmpClose.LoadBitmap(kCloseBitmap);
  m_btnClose.Create(u"", CRect(0, 0, 0, 0), this, kCloseId, kMsgClose);
  if (m_bmpClose.GetSafeHandle()) m_btnClose.SetPictureBitmap(HBITMAP(m_bmpClose.m_hObject), 0, 0, FALSE);
  // Hidden until Layout finds room for it.
  m_btnClose.ShowWindow(SW_HIDE);
  CState::GetInstance()->AddWnd(m_hWnd);
  // Only now do the bitmap and button exist, and the layout needs both.
  Layout();
  return TRUE;
}

// The caller owns the tip; null means that the window could not be created.
CDlgNetTip* CDlgNetTip::CreateTip(CWnd* owner) {
  auto* tip = new CDlgNetTip;
  if (!tip->Create(owner)) {
    delete tip;
    return nullptr;
  }
  return tip;
}

// Gives one dot fewer than the counter: 1 yields none, 4 yields three, and 0 yields none as well.
CString CDlgNetTip::GetDots(int counter) {
  CString dots;
  for (int i = 1; i < counter; ++i) dots += u".";
  return dots;
}

// Asks for the trade server's state, not a logged-in session, so a trading login still pending
// does not hold the tip open.
bool CDlgNetTip::AllConnected() {
  CState* state = CState::GetInstance();
  return state->GetTradeServerState() != 0 && dlgnettip::NetTipLinkUp(dlgnettip::NetTipFirstLink()) &&
         dlgnettip::NetTipLinkUp(dlgnettip::NetTipSecondLink());
}

void CDlgNetTip::UpdateTexts() {
  CState* state = CState::GetInstance();
  m_strLine[2] = LoadLangString(state->GetTradeServerState() != 0 && !dlgnettip::NetTipTradingUp() ? 50217 : 50272);
  m_strLine[0] = dlgnettip::NetTipLinkUp(dlgnettip::NetTipFirstLink()) ? LoadLangString(50273)
                                                                 : LoadLangString(50274) + GetDots(m_nDots[0]);
  m_strLine[1] = dlgnettip::NetTipLinkUp(dlgnettip::NetTipSecondLink()) ? LoadLangString(50275)
                                                                      : LoadLangString(50276) + GetDots(m_nDots[1]);
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgNetTip::ShowTip(BOOL show, BOOL delayedHide) {
  if (show) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && main->IsIconic()) return;
    if (!m_hWnd) return;
    UpdateTexts();
    // Showing without activation keeps the keyboard focus where the user is working.
    ShowWindow(SW_SHOWNOACTIVATE);
    // A hide still pending from an earlier call must not close the tip just shown.
    KillTimer(kTimerHide);
    SetTimer(kTimerDots, kDotsStepMs, nullptr);
    return;
  }
  // A request to hide is ignored while the first link is down; the second link is not asked here.
  if (!dlgnettip::NetTipLinkUp(dlgnettip::NetTipFirstLink()) || !m_hWnd) return;
  if (delayedHide) {
    // Setting a running timer again restarts its delay, so repeated requests push the hiding back.
    SetTimer(kTimerHide, kHideDelayMs, nullptr);
  } else {
    ShowWindow(SW_HIDE);
    KillTimer(kTimerDots);
  }
}

void CDlgNetTip::OnStateNotify(int kind) {
  if (kind != kKindNetStateChanged && kind != kKindTradeServerState) return;
  // Notices that come before the main window has been shown are dropped.
  if (!CConfig::GetInstance()->IsMainWindowShown()) return;
  CWnd* main = AfxGetMainWnd();
  if (main && main->m_hWnd && !main->IsWindowVisible()) {
    ShowWindow(SW_HIDE);
    return;
  }
  // A running animation keeps its phase; a link that just went down starts at 1.
  for (int line = 0; line < 2; ++line) {
    const int net = line == 0 ? dlgnettip::NetTipFirstLink() : dlgnettip::NetTipSecondLink();
    if (dlgnettip::NetTipLinkUp(net)) m_nDots[line] = 0;
    else if (m_nDots[line] == 0) m_nDots[line] = 1;
  }
  if (AllConnected()) SetTimer(kTimerHide, kHideDelayMs, nullptr);
}

void CDlgNetTip::OnTimer(UINT_PTR id) {
  if (id == kTimerHide) {
    // Tested again because a link may have dropped during the delay; the tip then stays.
    if (AllConnected()) {
      ShowWindow(SW_HIDE);
      KillTimer(kTimerDots);
    }
    // Windows timers repeat, so this one is stopped after its first tick whatever the outcome.
    KillTimer(kTimerHide);
  } else if (id == kTimerDots) {
    // The frame may have gone (a return to the login window) without a state change after it:
    // the tip does not stay on the desktop alone.
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && !main->IsWindowVisible()) {
      ShowWindow(SW_HIDE);
      KillTimer(kTimerDots);
      return;
    }
    // Counters run 1, 2, 3, 4 and back to 1, while 0 stays put because that link is up.
    for (int& dots : m_nDots)
      if (dots != 0) dots = dots >= 4 ? 1 : dots + 1;
    UpdateTexts();
  }
}

// Builds a rounded body that stops 20 pixels above the bottom, with a pointer to the lower right
// corner. At 500 by 36 the body is 16 high and the pointer joins (460, 14), (485, 14) and (500,
// 36). Starting the pointer 2 pixels inside the body keeps the union in one piece. `rgn` must not
// hold a region yet.
void CDlgNetTip::MakeBalloonRgn(CRgn& rgn, int w, int h) {
  rgn.CreateRoundRectRgn(0, 0, w, h - 20, 10, 10);
  CRgn pointer;
  const POINT triangle[3] = {{w - 40, h - 22}, {w - 15, h - 22}, {w, h}};
  pointer.CreatePolygonRgn(triangle, 3, ALTERNATE);
  rgn.CombineRgn(&rgn, &pointer, RGN_OR);
}

void CDlgNetTip::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  BITMAP bm{};
  if (m_bmpClose.GetSafeHandle()) m_bmpClose.GetBitmap(&bm);
  // The bitmap stacks three button states, so one state is a third of its height. Without a bitmap
  // the sizes are zero and the button stays empty.
  if (m_btnClose.m_hWnd && bm.bmWidth + 5 < w && bm.bmHeight / 3 + 5 < h) {
    m_btnClose.MoveWindow(w - bm.bmWidth - 5, 5, bm.bmWidth, bm.bmHeight / 3);
    m_btnClose.ShowWindow(SW_SHOW);
  }
  // The window's shape is the balloon the paint draws: nothing outside it shows or takes input.
  if (w > 0 && h > 20) {
    CRgn shape;
    MakeBalloonRgn(shape, w, h);
    // The system owns the region once it is set, so it is detached to keep `shape` from deleting
    // it.
    SetWindowRgn(HRGN(shape.Detach()), TRUE);
  }
}

void CDlgNetTip::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, dlgnettip::NetTipPalette(19));
  if (h > 20) {
    CRgn balloon;
    MakeBalloonRgn(balloon, w, h);
    CBrush fill(dlgnettip::NetTipPalette(19));
    CBrush frame(dlgnettip::NetTipPalette(20));
    dc.FillRgn(&balloon, &fill);
    dc.FrameRgn(&balloon, &frame, 1, 1);
  }
  CFont* old = dc.SelectObject(&m_font);
  dc.SetTextColor(dlgnettip::NetTipPalette(81));
  dc.SetBkMode(TRANSPARENT);
  for (int line = 0; line < 3; ++line) {
    // Rows start at 10, 35 and 60 and the last ends at 80, so the client must be at least 100 high
    // for all three to fit inside the balloon's body.
    CRect box(10, 10 + 25 * line, w, 30 + 25 * line);
    dc.DrawText(m_strLine[line], &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  dc.SelectObject(old);
}

BOOL CDlgNetTip::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kDataChangeMessage: OnStateNotify(int(wParam)); break;
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); break;
    case kMsgClose: ShowWindow(SW_HIDE); break;
    case WM_PAINT: OnPaint(); break;
    // Reported as erased because OnPaint fills the whole client, which avoids a flash of the class
    // background.
    case WM_ERASEBKGND: answer = 1; break;
    case WM_SIZE: {
      // The base class handles the new size first, and its own result is returned in place of the
      // shared answer below.
      const BOOL handled = CWnd::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      return handled;
    }
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
