/*
 * Runs the trade controller: a hidden-by-default panel window that owns the other trade windows,
 * opens the server session and routes its messages. Creation registers a window class, builds the
 * session, may start the connect at once, and only then makes the trade windows and subscribes to
 * data notices. Messages pass through WindowProc first and then OnWndMsg, which hand them to the
 * handlers; those read shared session flags, the trade store and the window slots. A slot can be
 * empty or hold an object without a window, so code tests it before use. Reset ends a login but
 * keeps the windows for the next one, while OnClose destroys them.
 */
#include "trading/PellantDlg.h"

#include <algorithm>

#include "controls/MemDCLy.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/CurrentUser.h"
#include "core/EnvironmentFiles.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "platform/pingbench/Pingbench.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/panelix/ScrollRes.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/Rgn.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/netmoor/ZkConSession.h"
#include "trading/InterfaceSymbol.h"
#include "trading/LoginDlg.h"
#include "trading/LoginSeam.h"
#include "trading/QuoteBoardSeam.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"
#include "trading/TradeStart.h"
#include "trading/UnansweredRequests.h"

CPellantDlg* g_pPellantDlg = nullptr;

namespace {

constexpr UINT kWmNcCalcSize = 0x0083;
constexpr UINT kWmNcPaint = 0x0085;
constexpr UINT kWmNcActivate = 0x0086;
constexpr UINT kWmNcLButtonDown = 0x00A1;
constexpr UINT kWmNcRButtonDown = 0x00A4;

constexpr COLORREF kFrameColour = RGB(212, 208, 199);
constexpr COLORREF kCaptionColour = RGB(50, 73, 165);

CString PellantDlgText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

// The template is measured in dialog units, so the pixel size is converted with 4 units per base
// width and 8 per base height. With a base width of 8, for instance, 400 pixels become 200 units.
// The integer division can lose a few pixels, which is why CreateTradeWindows later sets the exact
// pixel size.
DialogTemplate ControllerTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.exStyle = WS_EX_APPWINDOW;
  t.className = u"PellantDlg";
  t.rect = RECT{0, 0, CPellantDlg::kPanelWidth * 4 / kDialogBaseUnitX, CPellantDlg::kPanelHeight * 8 / kDialogBaseUnitY};
  return t;
}

// Creates the window of a slot that its subsystem made; a slot left empty has no window.
template <class T>
void CreateSlot(std::unique_ptr<T>& slot, std::unique_ptr<T> made, UINT templateId, HWND parent) {
  // The slot takes the new object before its window is made, and keeps it even if that fails. A
  // non-null slot therefore does not prove there is a window, and callers have to use HasWindow
  // before touching the handle.
  slot = std::move(made);
  if (slot && !slot->CreateTradeWindow(templateId, parent))
    WriteLog(1, u"ERR: trade window %u not created", templateId);
}

}  // namespace

CPellantDlg::CPellantDlg() : CDialog(kTemplateId) {}

// The session is closed and deleted before the window is destroyed, so the window it posts to
// outlives it. The handle is tested because OnClose may have destroyed the window already.
CPellantDlg::~CPellantDlg() {
  if (m_pSession) {
    m_pSession->Close();
    delete m_pSession;
  }
  if (m_hWnd) DestroyWindow();
  if (m_hIcon) DestroyIcon(m_hIcon);
}

// The static flag makes this run once per process, however many controllers are created. It must
// come before Create, because the template names the class that is registered here.
void CPellantDlg::RegisterClassAndTemplate() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSW wc;
  // Copying the system dialog class keeps the standard dialog procedure and extra bytes under a
  // name of its own. That name also keeps the controller out of CollectDialogWindow, which matches
  // only the standard class name.
  if (GetClassInfoW(nullptr, u"#32770", &wc)) {
    wc.lpszClassName = u"PellantDlg";
    RegisterClassW(&wc);
  }
  RegisterDialogTemplate(kTemplateId, &ControllerTemplate);
}

BOOL CPellantDlg::CreateController() {
  RegisterClassAndTemplate();
  m_pParentWnd = nullptr;
  return Create(kTemplateId, nullptr);
}

// ---------------------------------------------------------------- start-up

BOOL CPellantDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString icon = CClientConfig::GetInstance()->GetPicturePath(9);
  if (icon.IsEmpty()) icon = GetAppDirectory() + u"img\\main.ico";
  m_hIcon = HICON(LoadImageW(nullptr, icon.GetString(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  m_bmpButton.LoadBitmap(33527);
  CreateReconnectButton();
  InitSessionState();
  // The handle is published before the session is opened, so whatever the session posts through it
  // already has a target.
  m_hPostTarget.store(m_hWnd);
  OpenSession();
  // The trade server first: making the trade windows below takes most of the login click, and
  // nothing of the session's answers is handled before this step ends. Without a listed server
  // the connect stays a posted step, so its failover runs with the windows made, as before.
  if (m_bConnectOnCreate && m_nServerCount[0] >= 1 && CurrentServerListed(0)) {
    OnStartConnect(0);
    m_bConnectedOnCreate = true;
  }
  CreateTradeWindows();
  SetTimer(trademsg::kTimerSecond, 1000);
  // Swapping these styles takes the controller off the taskbar, since a tool window gets no button
  // there.
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  RegisterForNotices();
  StartSpeedTest();
  CheckSummarySwitch();
  InstallRealDemoCallbacks();
  return TRUE;
}

// The button starts hidden and stays so until a reconnect is offered. If its window cannot be made
// the pointer is reset, so a plain null test is enough for the code that shows, hides or moves it.
void CPellantDlg::CreateReconnectButton() {
  m_pReconnectButton = GetTradeSkinServices().MakeButton();
  if (m_pReconnectButton &&
      !m_pReconnectButton->Create(m_hWnd, kReconnectButtonId, trademsg::kReconnectClicked, 33527, RGB(255, 255, 0),
                                  RGB(128, 128, 128)))
    m_pReconnectButton.reset();
  if (m_pReconnectButton) ::ShowWindow(m_pReconnectButton->GetHwnd(), SW_HIDE);
}

void CPellantDlg::InitSessionState() {
  // Dividing and multiplying by 1000 cuts the clock to a whole second: 1700000000999 becomes
  // 1700000000000.
  g_nCurrentTimeMs = vclock::NowUtcMs() / 1000 * 1000;
  m_nPressed = 0;
  m_bInMessageBox = FALSE;
  m_nHandInfo[0] = m_nHandInfo[1] = 0;
  m_dwLastKeepAlive[0] = m_dwLastKeepAlive[1] = 0;
  m_bBusy = FALSE;
  m_bPositionsReceived = m_bOrdersReceived = m_bDealsReceived = FALSE;
  m_bExpanded = TRUE;
  CTradeData::GetInstance()->ResetAccountFigures();
}

// Called after CreateTradeWindows, so the panels that a notice handler may want to update have
// been set up by the time this window is on the notice lists.
void CPellantDlg::RegisterForNotices() {
  CData* hub = CData::GetInstance();
  if (CMarketData* quotes = hub->GetMarketData()) quotes->AddWnd(m_hWnd);
  if (CDict* dict = hub->GetDict()) dict->AddWnd(m_hWnd);
  CState::GetInstance()->AddWnd(m_hWnd);
  TradeMessageLog::GetInstance()->AddWnd(m_hWnd);
  hub->AddWnd(m_hWnd);
}

void CPellantDlg::StartSpeedTest() { InitSpeedTest(); }

void CPellantDlg::InstallRealDemoCallbacks() { GetTradeLoginServices().InstallRealDemoCallbacks(m_hWnd); }

// Builds everything the trade windows share first (skin, scroll bars, fonts), then the windows,
// and finally hides them until a command or a login shows them. A window that fails to be created
// is logged or dropped, and start-up goes on without it.
void CPellantDlg::CreateTradeWindows() {
  TradeSkinServices& skin = GetTradeSkinServices();
  skin.LoadSkinResources();
  LoadScrollRes();
  // The scroll-bar skin from the program folder's bitmap, dark colours.
  skin.ReleaseScrollBarSkinDC();
  // The old skin DC was released just above because a bitmap cannot be deleted while it is
  // selected into a DC. Keep that order if this is ever called again with a skin loaded.
  if (m_hScrollBarBitmap) DeleteObject(m_hScrollBarBitmap);
  m_hScrollBarBitmap = HBITMAP(LoadImageW(nullptr, (GetAppDirectory() + u"ScrollBar.bmp").GetString(), IMAGE_BITMAP, 0,
                                          0, LR_LOADFROMFILE));
  if (m_hScrollBarBitmap) skin.CreateScrollBarSkinDC(m_hScrollBarBitmap, TRUE);

  m_fontBold.CreateFont(13, 0, 0, 0, FW_BOLD, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontUnderline.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 1, 0, 136, 0, 0, 0, 0, u"宋体");
  SetWindowText(PellantDlgText(7111).GetString());

  HWND owner = g_hTradeOwner;
  TradePanelWindows& panels = GetTradePanelWindows();
  OrderEntryWindows& orders = GetOrderEntryWindows();
  WebPageWindows& web = GetWebPageWindows();
  CreateSlot(m_pDlgWaiting, panels.MakeBusyDialog(), 1584, owner);
  m_pInfoTip = skin.MakeInfoTip();
  if (m_pInfoTip && !m_pInfoTip->Create(m_hWnd, HFONT(GetStockObject(DEFAULT_GUI_FONT)), 1598)) m_pInfoTip.reset();
  m_imageList1.Create(33522, 16, 0, RGB(255, 255, 255));
  m_imageList2.Create(450, 16, 0, RGB(255, 255, 255));

  RECT client{};
  GetClientRect(&client);
  RECT inset{client.left + 8, client.top + 45, client.right - 10, client.bottom - 10};
  m_wndTrade.CreateContainer(this, inset, 1361, 1135, 12000);
  m_wndTrade.ShowWindow(SW_HIDE);
  // Sets the exact pixel size that the dialog units could only approximate. A change of size comes
  // back as WM_SIZE, so OnSize cuts the window region again and lays out the container made just
  // before.
  SetWindowPos(nullptr, 0, 0, kPanelWidth, kPanelHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  CreateSlot(m_pDlgPingCang, orders.MakeCloseDialog(), 1667, owner);
  CreateSlot(m_pDlgOdd, orders.MakeOrderDialog(), 1657, owner);
  CreateSlot(m_pDlgStopLose, orders.MakeStopLossDialog(), 466, owner);
  for (auto& page : m_pDlgReport) CreateSlot(page, web.MakeReportPage(), 493, owner);
  // The latest-notice page and the message centre live as long as the controller.
  if (!m_pNoticeDialogs) m_pNoticeDialogs = web.CreateNoticeDialogs(m_hWnd);
  CreateSlot(m_pDlgIndent, panels.MakeOrderPanel(), 1663, owner);
  m_pDlgTradeSetting = panels.MakeTradeSettings();  // created by its own command, not here
  CreateSlot(m_pDlgAccount, panels.MakeAccountDialog(), 1684, owner);
  CreateSlot(m_pDlgIntrest, panels.MakeSwapTable(), 1690, owner);
  CreateSlot(m_pDlgFlashTrade, orders.MakeOneClickPanel(), 504, owner);
  CreateSlot(m_pDlgLiveRoom, panels.MakeLiveRoom(), 770, owner);
  GetTradeShellServices().ResetToolBarTradeButtons();

  // The report pages are created with an owner like the others, then given a fixed size and
  // detached to the desktop, so they act as independent top-level windows. The move is done
  // without a repaint, as they are about to be hidden.
  for (auto& page : m_pDlgReport) {
    if (!HasWindow(page.get())) continue;
    ::MoveWindow(page->GetTradeHwnd(), 0, 0, 1024, 600, FALSE);
    ::SetParent(page->GetTradeHwnd(), nullptr);
  }
  ITradeWindow* dialogs[] = {m_pDlgWaiting.get(),  m_pDlgPingCang.get(), m_pDlgOdd.get(),     m_pDlgStopLose.get(),
                             m_pDlgReport[0].get(), m_pDlgReport[1].get(), m_pDlgReport[2].get(), m_pDlgIndent.get(),
                             m_pDlgAccount.get(),  m_pDlgIntrest.get(),  m_pDlgFlashTrade.get(), m_pDlgLiveRoom.get()};
  // The trade settings are not in this list: their window does not exist until ShowTradeSettings
  // first makes it.
  for (ITradeWindow* w : dialogs) ShowTradeWindow(w, SW_HIDE);
  // Posted, not sent, so the pane manager deals with the panel only after this start-up step has
  // returned to the message loop.
  if (HWND panes = GetTradeShellServices().GetPaneManager(); panes && HasWindow(m_pDlgIndent.get()))
    ::PostMessageW(panes, trademsg::kPaneCommand, 3, LPARAM(m_pDlgIndent->GetTradeHwnd()));
  if (HasWindow(m_pDlgPingCang.get())) m_pDlgPingCang->ScrollToTopLeft();
}

// Destroys the windows but leaves the objects in their slots until the controller itself goes.
// Code that runs after this still sees non-null slots and depends on its HasWindow tests. The
// shared image lists and skin resources are freed last, after the windows are gone.
void CPellantDlg::DestroyTradeWindows() {
  ITradeWindow* dialogs[] = {m_pDlgWaiting.get(),  m_pDlgOdd.get(),       m_pDlgPingCang.get(),  m_pDlgAccount.get(),
                             m_pDlgIndent.get(),   m_pDlgIntrest.get(),   m_pDlgStopLose.get(),  m_pDlgFlashTrade.get(),
                             m_pDlgReport[0].get(), m_pDlgReport[1].get(), m_pDlgReport[2].get(), m_pDlgLiveRoom.get()};
  for (ITradeWindow* w : dialogs) DestroyTradeWindow(w);
  DestroyTradeWindow(m_pDlgTradeSetting.get());
  if (m_pInfoTip && IsWindow(m_pInfoTip->GetHwnd())) ::DestroyWindow(m_pInfoTip->GetHwnd());
  m_imageList1.DeleteImageList();
  m_imageList2.DeleteImageList();
  ReleaseScrollRes();
  GetWebPageWindows().DestroyAllPopups();
  GetTradeSkinServices().FreeSkinResources();
}

// ---------------------------------------------------------------- messages

LRESULT CPellantDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that break out of this switch still go on to the base class, which passes them to
  // OnWndMsg. Only the first two cases return at once and so never reach the default processing.
  switch (msg) {
    case 0xAE:
    case 0xAF:
      return 1;
    // Both values are cleared together: a press left standing after the mouse has gone would paint
    // the next hovered button with its pressed face.
    case WM_MOUSELEAVE:
      m_nHoverItem = -1;
      m_nPressed = 0;
      break;
    case trademsg::kPaneRequest:
      OnPaneRequest();
      break;
    case trademsg::kTradeLog:
      if (wParam) AddTradeLog(*reinterpret_cast<const TradeMessage*>(wParam));
      break;
    case trademsg::kPushClose:
      // wParam is the pop-up's window handle as a value; WM_CLOSE is never read as a key.
      OnPushClose(reinterpret_cast<HWND>(wParam));
      break;
    case trademsg::kRealDemoStep0:
    case trademsg::kRealDemoStep1:
    case trademsg::kRealDemoStep2:
    case trademsg::kSwitchLogin0:
    case trademsg::kSwitchLogin1:
    case trademsg::kRealDemoResult0:
    case trademsg::kRealDemoResult1:
    case trademsg::kRealDemoAccounts:
    case trademsg::kRealDemoResult3:
      OnRealDemoMessage(msg, wParam, lParam);
      break;
    default:
      break;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

LRESULT CPellantDlg::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // OnNcHitTest reports the caption as non-client, so a click there arrives as one of these
  // messages. The activation (2 is WA_CLICKACTIVE) is sent first because the default processing of
  // a caption press enters the move loop and returns only when the button is released.
  if (msg == kWmNcLButtonDown || msg == kWmNcRButtonDown) SendMessage(WM_ACTIVATE, 2, 0);
  return CDialog::DefWindowProc(msg, wParam, lParam);
}

// Returning TRUE ends the processing with *result as the answer, which is 0 unless a case sets it.
// A case that breaks instead goes on to the base class, as the timer and a cursor outside the
// buttons do.
BOOL CPellantDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); return TRUE;
    case trademsg::kQueryDragIcon: *result = LRESULT(m_hIcon); return TRUE;
    case WM_SIZE: OnSize(); return TRUE;
    case WM_NCHITTEST: *result = OnNcHitTest(CPoint(lParam)); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(CPoint(lParam)); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(CPoint(lParam)); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(CPoint(lParam)); return TRUE;
    case WM_SETCURSOR:
      if (!OnSetCursor()) break;
      *result = TRUE;
      return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_COPYDATA: *result = OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam)); return TRUE;
    case trademsg::kReconnectClicked: OnReconnectClicked(); return TRUE;
    case trademsg::kShowController: return TRUE;  // accepted; the controller stays hidden
    case trademsg::kStartConnect: OnStartConnect(wParam); return TRUE;
    case trademsg::kConnect0: OnConnect(0, lParam); return TRUE;
    case trademsg::kConnect1: OnConnect(1, lParam); return TRUE;
    case trademsg::kDisconnect0: OnDisconnect(0); return TRUE;
    case trademsg::kDisconnect1: OnDisconnect(1); return TRUE;
    case trademsg::kLoginInfo0: OnLogin(0, lParam); return TRUE;
    case trademsg::kLoginResult1: OnLogin(1, lParam); return TRUE;
    case trademsg::kKickOut: OnKickOut(wParam, lParam); return TRUE;
    case trademsg::kStatusText: OnStatusText(wParam); return TRUE;
    case trademsg::kPushNotice: OnNoticePushed(wParam, lParam); return TRUE;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      break;  // every tick ends in the default processing
    case trademsg::kKeepAlive: OnKeepAliveMessage(wParam, lParam); return TRUE;
    case trademsg::kDataChanged: OnDataUpdate(wParam, lParam); return TRUE;
    case trademsg::kOrderRequest: OnOrderRequest(wParam, lParam); return TRUE;
    case trademsg::kDataArrived: DispatchServerCommands(); return TRUE;
    case trademsg::kSpeedTestResult: OnSpeedTestResult(wParam, lParam); return TRUE;
    case trademsg::kDownloadFinished: OnDownloadFinished(wParam, lParam); return TRUE;
    case kWmNcPaint:
    case kWmNcCalcSize:
      return TRUE;  // no frame: the client area is the whole window
    case WM_COMMAND:
      if (LOWORD(wParam) == trademsg::kCommandNoOp) return TRUE;
      break;
    // Saying TRUE to the erase request without drawing avoids a flash of background, which is fine
    // because PaintPanel covers the whole client area. Answering the activation message here also
    // stops Windows from drawing a standard caption over the panel.
    case kWmNcActivate:
    case WM_ERASEBKGND:
    case WM_HELP:
      *result = TRUE;
      return TRUE;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

void CPellantDlg::AddTradeLog(const TradeLogRecord& record) {
  if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->AddTradeLog(record);
  GetTradeShellServices().AddStatusBarLog(record);
  WriteLog(3, u"add log:time=%lld,logtype=%d,type=%s,content=%s", record.time, int(record.kind), record.title,
           record.text);
}

void CPellantDlg::OnPaneRequest() {
  HWND panes = GetTradeShellServices().GetPaneManager();
  if (!panes || !HasWindow(m_pDlgIndent.get())) return;
  // The user's saved choice wins: a pane they closed is not brought back. Otherwise FloatPane
  // picks the command, 1 when it is set and 2 when it is not.
  if (GetUserSettingInt(u"IndentInfo", u"ClosePane", 0) != 0) return;
  int floating = GetUserSettingInt(u"IndentInfo", u"FloatPane", 0);
  ::SendMessageW(panes, trademsg::kPaneCommand, floating ? 1 : 2, LPARAM(m_pDlgIndent->GetTradeHwnd()));
}

void CPellantDlg::OnPushClose(HWND popup) {
  if (popup) GetWebPageWindows().ClosePopup(popup);
  WriteLog(2, u"CPellantDlg::WindowProc WM_PUSH_CLOSE");
}

// The dwData value selects the command sent by another window. An unknown value is still answered
// with TRUE; only a null structure gets FALSE.
LRESULT CPellantDlg::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  switch (data->dwData) {
    case 0:
      OnClose();
      break;
    case 1:
      if (!IsWindowVisible()) {
        RECT rc{};
        GetWindowRect(&rc);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        // Puts the panel against the right edge of the primary screen, 50 pixels down. On a screen
        // 1920 wide a panel of 400 starts at x = 1520. A panel already in view is not moved.
        MoveWindow(GetSystemMetrics(SM_CXSCREEN) - w, 50, w, h);
        ShowWindow(SW_SHOW);
        BringWindowToTop();
      }
      break;
    case 3:
      // The text is a heap copy because the message is handled after this call has returned. Its
      // ownership travels with the message, and the deleter goes along to free it.
      if (m_nSessionState[0] != sessionstate::kLoggedIn)
        ::PostMessageW(m_hWnd, trademsg::kStatusText, WPARAM(new CString(PellantDlgText(32024))), 0, &DeleteWParam<CString>);
      break;
    case 4:
    case 5: {
      // Code 4 means the order panel and code 5 the interest table. A window already in view is
      // left alone, so a panel docked in a pane is not torn out of it by a repeated request.
      ITradeWindow* w = data->dwData == 4 ? static_cast<ITradeWindow*>(m_pDlgIndent.get()) : m_pDlgIntrest.get();
      if (HasWindow(w) && !IsTradeWindowVisible(w)) {
        ::SetParent(w->GetTradeHwnd(), nullptr);
        ::ShowWindow(w->GetTradeHwnd(), SW_SHOW);
        ::BringWindowToTop(w->GetTradeHwnd());
      }
      break;
    }
    default:
      break;
  }
  return TRUE;
}

void CPellantDlg::OnReconnectClicked() {
  if (m_pReconnectButton) ::ShowWindow(m_pReconnectButton->GetHwnd(), SW_HIDE);
  OnStartConnect(0);
  Invalidate();
}

// ---------------------------------------------------------------- close and reset

void CPellantDlg::OnClose() {
  // The order matters from here on: windows first, then the sessions, then the caches that both of
  // them read, and the controller's own window near the end.
  if (g_pLoginDlg && IsWindow(g_pLoginDlg->m_hWnd)) g_pLoginDlg->DestroyWindow();
  DestroyTradeWindow(g_pMiniMode.get());
  DestroyTradeWindows();
  CloseSessions();
  ClearSessionCaches();
  // Uninit has to come before the release, and clearing the pointer keeps a second pass from
  // releasing the interface twice.
  if (m_pBench) {
    m_pBench->Uninit();
    ReleasePingbenchInterface(m_pBench);
    m_pBench = nullptr;
  }
  DestroyWindow();
  // The session library's gathered list buffers go last.
  vrm2::CGroupSymbolListAckCmd::ResetList();
  vrm2::CGroupTradeTimeListAckCmd::ResetList();
}

void CPellantDlg::ClearSessionCaches() {
  m_wndTrade.RemoveAllTradeWnd();
  // Saved under the current account before the session data is cleared, so the figures are kept
  // for that user.
  CStorvik::GetInstance()->SaveUserHandInfo(CCurrentUser::GetInstance()->account, m_nHandInfo[0], m_nHandInfo[1]);
  CTradeData::GetInstance()->ClearSessionData();
  // Product entries may still point into the registry: it is emptied, never deleted.
  CInterfaceSymbol::GetInstance()->Clear();
  // Market-data threads may still hold the store: it is reset in place.
  CTradeData::TeardownInstance();
}

// The sessions are about to go: no answer to a request in flight will ever come. Each order dialog
// waiting for one ends its wait and stays in view with the unknown result; the trade windows close
// as always. Every request that went unanswered is told once, when the lists of the next login
// show what became of it (TellLostRequests): a message now would only say it again, without
// knowing more.
void CPellantDlg::CloseTradeWindowsAfterLostAnswers() {
  CTradeData* store = CTradeData::GetInstance();
  // This is a copy taken before any dialog gives up its wait. TakeLost compares it with the live
  // store, so a request withdrawn in between is still in the copy and can be accounted for.
  const std::map<DWORD, int> registered = store->CopyRequests();
  std::vector<IOrderDialogBase*> abandoned;
  IOrderDialogBase* dialogs[] = {m_pDlgOdd.get(), m_pDlgPingCang.get(), m_pDlgStopLose.get(), m_pDlgFlashTrade.get()};
  // AbandonAnswer tells whether the dialog was really waiting. Only those dialogs are remembered,
  // to be shown again further down.
  for (IOrderDialogBase* d : dialogs)
    if (d && d->AbandonAnswer()) abandoned.push_back(d);
  // What left and was not answered, and what a dialog withdrew unsent, is kept apart from any
  // dialog (the road back to the login window closes them all) for the account's next login.
  const DWORD account = DWORD(store->GetUserInfo().accountNumber);
  CUnansweredRequests& lost = CUnansweredRequests::Instance();
  CString file;
  lost.TakeLost(account, registered, *store);
  // Written to disk at once so the requests survive the end of the program. Without a file path
  // they are held in memory only.
  if (lost.Holds(account) && LostRequestsFile(&file)) lost.Save(account, file);
  // Hiding withdraws what was never sent: what stays registered went out and is unanswered.
  CloseTradeWindows();
  // This has to follow CloseTradeWindows, which hides these same dialogs.
  for (IOrderDialogBase* d : abandoned) ShowTradeWindow(d, SW_SHOW);
  if (store->CountRequests() > 0)
    WriteLog(3, u"【结果未知】%u request(s) without an answer", unsigned(CTradeData::GetInstance()->CountRequests()));
}

void CPellantDlg::OnTradeListLoaded() {
  // The three lists can arrive in any order, and each arrival may call this; only the one that
  // completes the set gets past the test. Calling SetTimer again with the same id restarts the
  // timer and does not add a second one.
  if (!m_bPositionsReceived || !m_bOrdersReceived || !m_bDealsReceived) return;
  SetTimer(trademsg::kTimerLostRequests, 1000);
}

bool CPellantDlg::LostRequestsFile(CString* path) { return GetUserFilePath(CUnansweredRequests::kFileName, *path, true); }

// Runs on each tick of the lost-request timer until nothing is held for the account. A tick that
// finds the main frame not ready, or nothing yet to tell, simply returns and leaves the timer
// running for another try.
void CPellantDlg::TellLostRequests() {
  // The message box below runs a message loop of its own, so timer ticks keep arriving while it is
  // open. This flag stops them from opening a second box.
  if (m_bTellingLost) return;  // its box is up: the next tick after it
  if (m_nSessionState[0] != sessionstate::kLoggedIn || !m_bPositionsReceived || !m_bOrdersReceived || !m_bDealsReceived) {
    // The next login's lists start it again.
    KillTimer(trademsg::kTimerLostRequests);
    return;
  }
  CTradeData* store = CTradeData::GetInstance();
  const DWORD account = DWORD(store->GetUserInfo().accountNumber);
  CUnansweredRequests& lost = CUnansweredRequests::Instance();
  CString file;
  const bool hasFile = LostRequestsFile(&file);
  // The file is read once per login, and ResetSessionData clears the flag for the next one. The
  // flag is set even when there is no path, so the read is not tried again on every tick.
  if (!m_bLostFileRead) {
    m_bLostFileRead = TRUE;
    if (hasFile) lost.Load(account, file);
  }
  if (!lost.Holds(account)) {
    KillTimer(trademsg::kTimerLostRequests);
    return;
  }
  // Told on the window the user is on once the lists are in: the main frame.
  HWND frame = GetTradeShellServices().GetMainWindow();
  if (!frame || !::IsWindow(frame) || !::IsWindowVisible(frame)) return;
  const __int64 now = GetServerTime();
  bool listsWanted = false;
  // Takes out only the requests whose fate can be told now; the others stay held for a later tick.
  // The call may also ask for fresh lists through listsWanted, and that is acted on even when
  // nothing can be told yet.
  std::vector<LostTradeRequest> told = lost.TakeTellable(account, *store, now, m_llListsAskedAt, &listsWanted);
  if (listsWanted) RecheckLists();
  if (told.empty()) return;
  // Saved before the box opens, so requests already taken out are not told again if the program
  // ends while the box is still up.
  if (hasFile) lost.Save(account, file);
  // A dialog still showing a request's unknown result tells what became of it there (not known
  // yet while the broker may carry it out); the batch close shows its closes' outcomes beside the
  // message that tells them.
  IOrderDialogBase* dialogs[] = {m_pDlgOdd.get(), m_pDlgPingCang.get(), m_pDlgStopLose.get(), m_pDlgFlashTrade.get()};
  // Each request goes to the first dialog that accepts its outcome and then leaves the list. What
  // remains is told in one message box, and if nothing remains no box appears.
  std::erase_if(told, [&](const LostTradeRequest& r) {
    for (IOrderDialogBase* d : dialogs)
      if (d && d->TakeLostOutcome(r.outcome)) return true;
    return false;
  });
  if (told.empty()) return;
  m_bTellingLost = TRUE;
  GetTradeShellServices().ShowMessageBox(CUnansweredRequests::MessageOf(told, *store, now), 0, frame);
  m_bTellingLost = FALSE;
}

// The three steps depend on their order. The first needs the account number and the registered
// requests, which the last one wipes, and the sessions are stopped in between so the data is
// cleared after they have ended.
void CPellantDlg::Reset() {
  WriteLog(1, u"Reset.");
  CloseTradeWindowsAfterLostAnswers();
  StopSessions();
  ResetSessionData();
}

namespace {

struct DialogList {
  std::vector<HWND> found;
};

BOOL CollectDialogWindow(HWND h, LPARAM lParam) {
  WCHAR name[16] = {};
  GetClassNameW(h, name, 16);
  // The buffer holds 15 characters and the terminator. A longer class name is cut short, but it
  // still cannot equal the seven-character name looked for here.
  if (CString(name) == u"#32770") reinterpret_cast<DialogList*>(lParam)->found.push_back(h);
  return TRUE;
}

}  // namespace

void CPellantDlg::EndOpenDialogs() {
  // Collect first, then end: ending a dialog changes the window list.
  DialogList list;
  EnumWindows(&CollectDialogWindow, LPARAM(&list));
  HWND progress = g_pLoginDlg ? g_pLoginDlg->m_hWnd : nullptr;
  for (HWND h : list.found) {
    TradeShellServices& shell = GetTradeShellServices();
    // Ending one dialog can destroy another that is later in the list, so each handle is tested
    // again just before use. The login window, its progress window and the program's message boxes
    // must survive, because a reset may be leading back to the login.
    if (h == progress || h == m_hWnd || !IsWindow(h) || shell.IsProgramMessageBox(h) || shell.IsLoginWindow(h)) continue;
    if (!::EndDialog(h, 2)) ::ShowWindow(h, SW_HIDE);
  }
}

// Hides and empties the windows without destroying them, so the next login finds them ready. Open
// dialogs are ended first, since one of them may be running on top of a window hidden here.
void CPellantDlg::CloseTradeWindows() {
  EndOpenDialogs();
  m_wndTrade.ShowWindow(SW_HIDE);
  m_wndTrade.RemoveAllTradeWnd();
  ShowTradeWindow(m_pDlgOdd.get(), SW_HIDE);
  if (m_pDlgIndent) {
    m_pDlgIndent->Clear();
    HWND panes = GetTradeShellServices().GetPaneManager();
    if (HasWindow(m_pDlgIndent.get()) && panes) {
      ::PostMessageW(m_pDlgIndent->GetTradeHwnd(), WM_SIZE, 0, 0);
      ::SendMessageW(panes, trademsg::kPaneCommand, 2, LPARAM(m_pDlgIndent->GetTradeHwnd()));
    }
  }
  if (m_pDlgPingCang) {
    m_pDlgPingCang->Clear();
    m_pDlgPingCang->ScrollToTopLeft();
  }
  ITradeWindow* hide[] = {m_pDlgPingCang.get(), m_pDlgFlashTrade.get(), m_pDlgAccount.get(),  m_pDlgIntrest.get(),
                          m_pDlgStopLose.get(), m_pDlgReport[0].get(),  m_pDlgReport[1].get(), m_pDlgReport[2].get(),
                          m_pDlgLiveRoom.get()};
  for (ITradeWindow* w : hide) ShowTradeWindow(w, SW_HIDE);
  GetTradeShellServices().ClearOpenTradeDialog();
}

// Brings the store, the panels and the flags back to the state before a login. The account figures
// are reset first so that the status bar and the account dialog repaint with the cleared values
// and not the old ones.
void CPellantDlg::ResetSessionData() {
  TradeMessageLog::GetInstance()->ClearLists();
  CTradeData* store = CTradeData::GetInstance();
  store->ResetAccountFigures();
  GetTradeShellServices().RepaintStatusBar();
  if (HasWindow(m_pDlgAccount.get())) m_pDlgAccount->RefreshAccount();
  if (m_pDlgTradeSetting) m_pDlgTradeSetting->Reset();
  CInterfaceSymbol::GetInstance()->Clear();
  store->ClearSessionLists();
  store->ClearSessionData();
  m_bPositionsReceived = m_bOrdersReceived = m_bDealsReceived = FALSE;
  // Lets the next login read its own file of unanswered requests, as the account may be a
  // different one.
  m_bLostFileRead = FALSE;
  m_llListsAskedAt = 0;
  m_nListsRecheck = 0;
  m_nListRequestState = 0;
  m_dwLastKeepAlive[0] = m_dwLastKeepAlive[1] = 0;
}

// The client type and the text language are switched before any window is touched, because the
// captions are loaded from the shared text resources. Relabelling first would only load the old
// language again.
void CPellantDlg::ChangeTradeLanguage() {
  int language = GetCurrentLanguage();
  g_nClientType = ClientTypeOfLanguage(language);
  SetClientType(g_nClientType);
  CClientConfig::GetInstance()->SetClientType(g_nClientType);
  CTextRes::GetInstance()->SetLangType(language);
  SetWindowText(PellantDlgText(7111).GetString());
  m_wndTrade.ChangeLange();
  ITradeWindow* relabel[] = {m_pDlgReport[0].get(), m_pDlgReport[1].get(), m_pDlgReport[2].get(),
                             m_pDlgPingCang.get(),  m_pDlgIndent.get(),    m_pDlgAccount.get(),
                             m_pDlgStopLose.get(),  m_pDlgOdd.get(),       m_pDlgFlashTrade.get()};
  for (ITradeWindow* w : relabel)
    if (HasWindow(w)) w->ChangeLanguage();
  if (m_pNoticeDialogs) m_pNoticeDialogs->ChangeLanguage();
  if (HasWindow(m_pDlgIntrest.get())) m_pDlgIntrest->ChangeLanguage();
  // Windows that can stay open across a switch: the trade settings and the live-show pop-up.
  if (HasWindow(m_pDlgTradeSetting.get())) m_pDlgTradeSetting->ChangeLanguage();
  if (HasWindow(m_pDlgLiveRoom.get())) m_pDlgLiveRoom->ChangeLanguage();
  // The caption buttons are wider in English, so the panel is laid out and repainted as a whole.
  // ItemRect works out the new positions from the client type each time it is asked.
  LayoutPanel();
  Invalidate();
}

// ---------------------------------------------------------------- helpers

void CPellantDlg::ShowIndentPanel() {
  if (!HasWindow(m_pDlgIndent.get())) return;
  HWND panel = m_pDlgIndent->GetTradeHwnd();
  ::SetParent(panel, nullptr);
  HWND panes = GetTradeShellServices().GetPaneManager();
  // The layout mode decides both the command and whether the panel is shown directly. Mode 1 shows
  // it and sends 2, mode 2 shows it and sends 1, mode 3 only sends 2, and any other mode only
  // sends 1.
  int mode = GetTradeShellServices().GetPaneLayoutMode();
  WPARAM command = 1;
  if (mode == 1 || mode == 2) {
    ::ShowWindow(panel, SW_SHOW);
    command = mode == 1 ? 2 : 1;
  } else if (mode == 3) {
    command = 2;
  }
  if (panes) ::PostMessageW(panes, trademsg::kPaneCommand, command, LPARAM(panel));
  ::BringWindowToTop(panel);
}

// The window is made on first use and then kept, so closing and reopening does not create it
// again. If creation fails the error is logged, and the next command can try once more.
void CPellantDlg::ShowTradeSettings() {
  ITradeWindow* dialog = m_pDlgTradeSetting.get();
  if (!dialog) return;
  if (HasWindow(dialog)) {
    // Shown again: the pages start from what the store holds now.
    m_pDlgTradeSetting->Reset();
  } else if (!dialog->CreateTradeWindow(kTradeSettingTemplate, g_hTradeOwner)) {
    WriteLog(1, u"ERR: trade window %u not created", kTradeSettingTemplate);
    return;
  }
  const HWND window = dialog->GetTradeHwnd();
  CWnd::FromHandle(window)->CenterWindow();
  ::ShowWindow(window, SW_SHOW);
  ::BringWindowToTop(window);
}

// The kind picks both the page and the way it is opened. For example, 4 opens on page 1, 7 opens
// on page 2, and 100 or 150 asks page 0 for a web login with that number. Negative kinds other
// than -1 and -2 also go to page 0.
void CPellantDlg::OpenTradeWebPage(int kind) {
  // Gives null when the page has no window, so each branch below does nothing instead of using a
  // page that could not be made.
  auto page = [this](int n) { return HasWindow(m_pDlgReport[n].get()) ? m_pDlgReport[n].get() : nullptr; };
  if (kind == -2) {
    if (auto* p = page(0)) p->RequestWebLogin(0);
  } else if (kind == -1) {
    if (auto* p = page(2)) {
      p->SetLoginFlag();
      // The sign-on's ticket opens the trade-record page only on a page of that type: the page
      // type is set before the sign-on starts (OpenPage(0) starts it).
      p->OpenPage(0);
    }
  } else if (kind >= 0 && kind <= 99) {
    if (auto* p = page(kind == 4 ? 1 : 2)) p->OpenPage(kind);
  } else if (kind == 100) {
    GetTradeShellServices().TrackUsageEvent(u"RiskControl", u"ClickIncomeMoney", u"1", u"");
    if (auto* p = page(0)) p->RequestWebLogin(100);
  } else {
    if (auto* p = page(0)) p->RequestWebLogin(kind);
  }
}

void CPellantDlg::ShowProductSpecifications(int productId) {
  std::string sheet;
  // No dialog appears when the store cannot build the text, for instance for a product it does not
  // know.
  if (CTradeData::GetInstance()->BuildProductInfoText(productId, &sheet)) RunSpecificationsDialog(productId, sheet, m_hWnd);
}

// ---------------------------------------------------------------- panel

RECT CPellantDlg::ItemRect(int item) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (item == 0) return RECT{client.right - 19, 4, client.right - 4, 19};
  // An item outside the known range gets an empty rectangle, which PtInRect never matches.
  if (item < 11 || item > 16) return RECT{};
  // Buttons from the left of the close button leftwards: 16 nearest, 11 farthest.
  bool english = g_nClientType == 1;
  int width = item == 16 ? 18 : (english ? 70 : 52);
  int right = client.right - 24;
  // Steps over each button to the right of the wanted one, plus a gap of 2. With a client width of
  // 400 and the narrower buttons, item 16 covers 358 to 376, item 15 covers 304 to 356 and item 14
  // covers 250 to 302.
  for (int i = 16; i > item; --i) right -= (i == 16 ? 18 : (english ? 70 : 52)) + 2;
  return RECT{right - width, 3, right, 19};
}

// The buttons are tested first because they lie inside the caption. Any other point in the caption
// counts as 0, not just the close box, so a caller that needs the box itself has to check
// ItemRect(0), as OnNcHitTest does.
int CPellantDlg::ItemAt(POINT p) const {
  for (int item = 11; item <= 16; ++item) {
    RECT rc = ItemRect(item);
    if (PtInRect(&rc, p)) return item;
  }
  if (p.y >= 0 && p.y < kCaptionHeight) return 0;
  return -1;
}

void CPellantDlg::LayoutPanel() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  // WM_SIZE can arrive before the container or the reconnect button exists, so each is tested on
  // its own.
  if (m_wndTrade.m_hWnd) {
    int height = m_bExpanded ? 136 : 66;
    int top = kCaptionHeight + 4;
    // The 18 is the left margin of 8 plus 10 on the right, so a client width of 400 leaves 382.
    // The height is the expanded or collapsed one, cut to what fits below the caption.
    m_wndTrade.MoveWindow(8, top, std::max(0, int(client.right) - 18), std::min(height, int(client.bottom) - top));
  }
  if (m_pReconnectButton && IsWindow(m_pReconnectButton->GetHwnd()))
    ::MoveWindow(m_pReconnectButton->GetHwnd(), (client.right - 69) / 2, client.bottom / 2 + 9, 69, 23, TRUE);
}

void CPellantDlg::OnSize() {
  RECT client{};
  GetClientRect(&client);
  CRgn region;
  region.CreateRectRgn(0, 0, client.right, client.bottom);
  // Windows owns the region once it has been set. Detach lets go of the handle so the local CRgn
  // does not delete it on the way out.
  SetWindowRgn(HRGN(region.Detach()), TRUE);
  LayoutPanel();
  Invalidate();
}

// The busy flag wins over everything else, then the state of session 0 decides. When that session
// is idle, a running reconnect countdown comes before the kick-out text, and the login window's
// own text is used only when neither applies.
CString CPellantDlg::StatusLineText() const {
  if (m_bBusy) return PellantDlgText(8839);
  switch (m_nSessionState[0]) {
    case sessionstate::kIdle: {
      if (m_nAutoReconnect) {
        CString text;
        text.Format(PellantDlgText(23221).GetString(), m_nReconnectCountdown);
        return text;
      }
      if (!m_nKicked) return g_pLoginDlg ? g_pLoginDlg->stateText : CString();
      // Of the kick-out kinds only 2 has a text here; the others leave the line empty.
      return m_nKickKind == 2 ? PellantDlgText(12012) : CString();
    }
    case sessionstate::kConnecting: return PellantDlgText(12015);
    case sessionstate::kConnected: return PellantDlgText(12018);
    case sessionstate::kLoggedIn: return PellantDlgText(8839);
    default: return CString();
  }
}

void CPellantDlg::OnPaint() {
  CPaintDC paint(this);
  RECT client{};
  GetClientRect(&client);
  if (IsIconic()) {
    if (m_hIcon) paint.DrawIcon((client.right - 32) / 2, (client.bottom - 32) / 2, m_hIcon);
    return;
  }
  CMemDCLy mem(&paint, &client);
  PaintPanel(&mem, client);
}

// Draws the panel from back to front: border and background, caption bar, title, buttons, then the
// status line. The position of every button comes from ItemRect, so painting and hit testing
// agree.
void CPellantDlg::PaintPanel(CDC* dc, const RECT& client) {
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush frame(kFrameColour);
  CPen* oldPen = dc->SelectObject(&black);
  CBrush* oldBrush = dc->SelectObject(&frame);
  dc->Rectangle(&client);
  CPen framePen(PS_SOLID, 1, kFrameColour);
  CBrush caption(kCaptionColour);
  dc->SelectObject(&framePen);
  dc->SelectObject(&caption);
  dc->Rectangle(1, 2, client.right - 1, 22);
  // The local pens and brushes are destroyed at the end of the method, and GDI cannot delete an
  // object that is still selected. The originals therefore have to be back in the DC before then.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);

  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&m_fontBold);
  dc->SetTextColor(RGB(255, 255, 255));
  RECT title{6, 2, client.right / 2, 22};
  dc->DrawText(PellantDlgText(12000), &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);

  // Caption buttons: normal, hover (lighter) and pressed (darker) faces.
  const UINT texts[] = {12003, 12006, 12009, 12066, UINT(g_nMiniMode ? 40363 : 40360), 0};
  for (int item = 11; item <= 16; ++item) {
    RECT rc = ItemRect(item);
    COLORREF face = RGB(70, 95, 190);
    // There is a single pressed flag for the whole panel, so the dark face follows the hovered
    // button while the mouse button is down.
    if (item == m_nHoverItem) face = m_nPressed ? RGB(35, 52, 120) : RGB(95, 120, 215);
    CBrush brush(face);
    dc->FillRect(&rc, &brush);
    if (texts[item - 11]) dc->DrawText(PellantDlgText(texts[item - 11]), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    else dc->DrawText(CString(u"▾"), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  RECT close = ItemRect(0);
  dc->DrawText(CString(u"×"), &close, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

  dc->SelectObject(&m_fontUnderline);
  dc->SetTextColor(RGB(0, 0, 0));
  RECT status{10, 26, client.right - 10, 44};
  dc->DrawText(StatusLineText(), &status, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SelectObject(oldFont);
}

// Repaints only when the item changes, so moving the mouse within one button costs nothing. The
// value kept here also decides what OnLButtonUp does.
void CPellantDlg::SetHoverItem(int item) {
  if (item == m_nHoverItem) return;
  m_nHoverItem = item;
  Invalidate(FALSE);
}

void CPellantDlg::OnMouseMove(POINT p) { SetHoverItem(ItemAt(p)); }

// Gives a hand over the text buttons, 11 to 15. FALSE elsewhere makes OnWndMsg fall back to the
// default handling, which sets the normal cursor.
BOOL CPellantDlg::OnSetCursor() {
  if (m_nHoverItem < 11 || m_nHoverItem > 15) return FALSE;
  ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

void CPellantDlg::OnLButtonDown(POINT p) {
  int item = ItemAt(p);
  if (item == 0 || (item >= 11 && item <= 16)) m_nPressed = 1;
  SetFocus();
  Invalidate(FALSE);
}

// The action follows the item under the mouse at release, taken from m_nHoverItem, and not the one
// that was pressed. Dragging off the buttons before letting go therefore cancels the click. The
// panels open only while session 0 is logged in.
void CPellantDlg::OnLButtonUp(POINT p) {
  m_nPressed = 0;
  bool loggedIn = m_nSessionState[0] == sessionstate::kLoggedIn;
  switch (m_nHoverItem) {
    case 0:
      // In normal mode the close box only hides the controller, which goes on running. In mini
      // mode it asks the main window to close.
      if (!g_nMiniMode) ShowWindow(SW_HIDE);
      else if (HWND main = GetTradeShellServices().GetMainWindow()) ::PostMessageW(main, WM_CLOSE, 0, 0);
      break;
    case 11:
      if (loggedIn) ShowIndentPanel();
      break;
    case 13:
      if (loggedIn && HasWindow(m_pDlgReport[0].get())) ShowTradeWindow(m_pDlgReport[0].get(), SW_SHOW);
      break;
    case 14:
      if (loggedIn && HasWindow(m_pDlgAccount.get())) ShowTradeWindow(m_pDlgAccount.get(), SW_SHOW);
      break;
    case 15:
      SwitchMiniMode(g_nMiniMode ? FALSE : TRUE);
      break;
    case 16:
      MiniProductAction();
      break;
    default:
      break;
  }
  Invalidate(FALSE);
}

LRESULT CPellantDlg::OnNcHitTest(POINT screen) {
  POINT p = screen;
  ScreenToClient(&p);
  // Reporting the bare caption as HTCAPTION lets Windows drag the window. The buttons and the
  // close box stay client area, because otherwise their clicks would not arrive as ordinary mouse
  // messages.
  if (p.y >= 0 && p.y < kCaptionHeight && ItemAt(p) == 0) {
    RECT close = ItemRect(0);
    if (!PtInRect(&close, p)) {
      // Over a non-client area no WM_MOUSEMOVE comes in, so the highlight of the last button would
      // stay lit unless it is cleared here.
      if (m_nHoverItem != -1) SetHoverItem(-1);
      return HTCAPTION;
    }
  }
  return HTCLIENT;
}
