// CPellantDlg: the trading controller. One hidden dialog per process that owns the session
// object, the login progress window's partner state and every trade dialog, is the target of
// every message of the trading side, and closes, resets and relabels them all. Its own window is
// a small skinned status panel that only the copy-data request 1 shows.
// Created by StartTradingDialogs (TradeStart.h); other subsystems reach it through g_pPellantDlg.
#pragma once

#include <array>
#include <list>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "marketdata/MarketData.h"
#include "platform/netmoor/ZkConSessionHandler.h"
#include "platform/wire/SessionMessages.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ImageList.h"
#include "trading/LoginSeam.h"
#include "trading/OrderEntrySeam.h"
#include "trading/SkinSeam.h"
#include "trading/TradePanelSeam.h"
#include "trading/WebPageSeam.h"

class CZkConSession;
class IPingbench;
struct TradeMessage;
using TradeLogRecord = TradeMessage;
namespace vrm2 {
class CGroupSymbolListAckCmd;
class CGroupTradeTimeListAckCmd;
}  // namespace vrm2

class CPellantDlg : public CDialog, public IZkConSessionHandler {
  friend class PellantDispatchTarget;

 public:
  static constexpr UINT kTemplateId = 1402;
  static constexpr UINT kReconnectButtonId = 1521;
  static constexpr int kPanelWidth = 501;
  static constexpr int kPanelHeight = 164;
  static constexpr int kCaptionHeight = 20;

  CPellantDlg();
  ~CPellantDlg() override;
  // Registers the window class "PellantDlg" (a copy of the dialog class) and template 1402; once.
  static void RegisterClassAndTemplate();

  // Creates the hidden controller window with the desktop as parent; FALSE when it could not.
  BOOL CreateController();

  BOOL OnInitDialog() override;
  // Return and Escape never end the controller.
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // --- close, reset, language (UI thread)
  // Closes the trading side: progress and mini windows, trade windows, sessions, caches, speed
  // test, the controller window and the session library's list buffers, in that order.
  void OnClose();
  // Logs the session out, then closes as OnClose does.
  void LogoutAndClose();
  // Ends the open dialogs, stops the sessions and drops the session's data, in that order.
  void Reset();
  // Ends every open dialog of the program with code 2 but the progress window, the controller and
  // the program's message box; hides and clears every trade window.
  void CloseTradeWindows();
  // CloseTradeWindows for sessions that are going: a dialog waiting for an answer stays in view
  // with the unknown result; what left unanswered, and what a dialog withdrew unsent, is kept in
  // the account's file for its next login, and told then (no message now).
  void CloseTradeWindowsAfterLostAnswers();
  // A list of the session arrived in full; once positions, orders and deals all have, the requests
  // an earlier session of the account carried away unanswered are told (TellLostRequests).
  void OnTradeListLoaded();
  // Once the lists of the logged-in account are in and the main frame shows: its lost requests
  // (this run's and its file's, read once per login) are judged against the lists; one message box
  // owned by the main frame tells each whose outcome is known (a dialog still showing one's unknown
  // result tells it there instead; the batch close shows its closes' outcomes beside the box) and
  // each not known yet; the latter are judged again on every tick, as the lists change, until
  // their outcome is known (once the broker can no longer carry one out, from lists asked for
  // again: RecheckLists), and told then in a second box. Runs on timer 311 (never
  // inside the dispatcher: the box runs a modal loop), which stops when nothing is left to tell.
  void TellLostRequests();
  // The account's file of lost requests (its trade files' folder); false when it has none.
  static bool LostRequestsFile(CString* path);
  // Asks the broker for the account's positions, orders and today's deals again (nothing while
  // such a recheck is awaited, unless it has waited half a minute): a lost request is settled
  // short of executed only from lists asked for after its time with the broker ran out.
  void RecheckLists();
  // A page of the rechecked lists; once the three are in whole, the store, the order panel and
  // the dialogs in view are brought into line with them (each difference handled as the broker's
  // own news of it would have been) and they count as the lists of now.
  void OnListsRecheckPage(const std::vector<_st_Data2_Pos>& positions, bool last);
  void OnListsRecheckPage(const std::vector<VRM2_DATA_ORDER>& orders, bool last);
  void OnListsRecheckPage(const std::vector<VRM2_DATA_DEAL>& deals, bool last);
  bool RecheckingLists() const { return m_nListsRecheck != 0; }
  void ApplyRecheckedLists();
  // The first half of CloseTradeWindows alone.
  void EndOpenDialogs();
  void ResetSessionData();
  void ClearSessionCaches();
  void DestroyTradeWindows();
  // Relabels the controller and every trade window in the interface language now set.
  void ChangeTradeLanguage();

  // --- helpers other subsystems call
  void ShowIndentPanel();
  // Creates the trade settings dialog the first time and shows it centred, with the stored settings.
  void ShowTradeSettings();
  static constexpr UINT kTradeSettingTemplate = 1701;
  // Opens a report page: -2, -1, 0..99 (page kinds), 100 (risk control), above 100 (web login kind).
  void OpenTradeWebPage(int kind);
  void ShowProductSpecifications(int productId);
  // Adds a trade log record to the order panel's and the status bar's logs.
  void AddTradeLog(const TradeLogRecord& record);

  // --- sessions (connect, login, failover)
  // Opens the session object (once) and chooses the first servers.
  virtual void OpenSession();
  // Chooses the counting list and the first server of both sessions.
  void LoadServerSelection();
  // After a trade server was chosen by hand (the configuration's flag; nothing without it): the
  // sessions stop, the servers are chosen again (the chosen one first) and the trade login starts
  // over.
  void ReconnectAfterServerChoice();
  // The 1-based index of the login window's chosen trade server in the list (random when absent).
  int FindTradeServerIndex();
  // Connects session 1 to its current message server.
  void ConnectMessageServer();
  // The trade login record of the account and password.
  VRM2_USERLOGIN BuildLoginRecord(const CString& account, const CString& password) const;
  void StopSessions();
  // Stops a session by its state (logging session 0 out when logged in) and drops its queued
  // messages with their payloads.
  void StopSession(int session);
  void CloseSessions();

  // --- session library callbacks (its I/O thread): each only copies what it keeps and posts one
  // message to the controller's window; none touches another field.
  void OnConnected(int session) override;
  void OnConnectFailed(int session) override;
  void OnDisconnected(int session) override;
  void OnStatusCode(int code) override;
  void OnLoginResult(int session, BYTE result) override;
  void OnKeepAlive(int session) override;
  void OnDataArrived() override;
  void OnLoginInfo(int session, DWORD reserved, const LoginInfoRecord* info) override;
  void OnPushMessage(int kind, char* buffer) override;

  // 0x5C7: drains the trading store's answer queue through the dispatcher; 0.
  LRESULT DispatchServerCommands();

  // --- login information, symbol and trade-time lists, the main window (PellantDlgLists.cpp)
  // The login information answer: list state reset, the client store opened for the environment,
  // then OnLoginInfo, its log line, timer 310.
  void OnLoginInfoAnswer(const VRM2_USERLOGININFO& info);
  // The login information (null: a failed login reported by a simple response): account, user and
  // token stored and the session reset for the lists (ret 0), or the attempt ended.
  void OnLoginInfo(BYTE ret, const VRM2_USERLOGININFO* info);
  // The list versions: cached lists used when current, the others requested.
  void OnListVersion(const VRM2_GROUP_LIST_VERSION_ITEM& version);
  void OnSymbolListPage(vrm2::CGroupSymbolListAckCmd& page);
  void OnTradeTimeListPage(vrm2::CGroupTradeTimeListAckCmd& page);
  // Stores the gathered list in the client store.
  void SaveSymbolList();
  void SaveTradeTimeList();
  // Applies the symbols; with `finished` asks for positions, orders and deals and starts the rest.
  void LoadAllSymbol(const std::vector<VRM2_DATA_SYMBOL>& symbols, BOOL finished);
  // One symbol into the registry, the store and the specification map (single: a pushed change).
  void ApplySymbol(const VRM2_DATA_SYMBOL& symbol, BOOL single);
  void RemoveSymbol(DWORD symbolId);
  // Shows the trading layout once symbols, positions and orders are in; once per login.
  void ShowMainWindow();
  void CompleteAccountSwitch();
  void InitSpeedTest();

  // The latest quote of the code's product (0: of every product with a symbol record and a
  // quote) applied: prices, profits, the order dialogs and panel; then the account figures shown.
  virtual void ApplyQuoteToProducts(int code);
  // First quotes once the dictionary is there: products without prices quoted, the panel's fills,
  // every product recalculated and its quote handed to the order dialogs and panel, the account
  // totals computed anew, positions linked to their products.
  virtual void FirstReqTick();
  // Each position display record joins its product's position list (once).
  virtual void LinkPositionsToProducts();
  // Every trade dialog with a window, then the mini window, re-reads its skin.
  virtual void ApplyTradeDialogSkins();
  // Session 0 counts as lost and connects again, so every list is requested anew.
  void RequestAllIndentList();

  // --- order traffic (PellantDlgOrders.cpp, TradeOrders.h)
  // True unless the order entry, the stop-loss dialog or the close dialog is showing.
  bool NoTradeDialogOpen() const;
  // Shows and raises the first showing one of those three.
  void BringTradeDialogToTop();
  // The window the controller's message boxes belong to: the main frame while it is shown, else
  // the window the user works in; never the controller's own hidden window (nullptr: none).
  HWND VisibleOwner() const;
  // Posts 0x58F with the text (the controller shows it in the message box and frees it).
  void PostStatusText(const CString& text);
  // The server's answers to orders, matched to the requests by their request ids.
  void OnOrderAdded(const VRM2_DATA_ORDER& order);
  void OnOrderUpdated(const VRM2_DATA_ORDER& order);
  // A cancel answer (requestId: the cancel's, 0 when the system cancelled).
  void OnOrderCancelled(DWORD orderId, const VRM2_DATA_ORDER& order, BYTE bySystem, DWORD requestId);
  void OnSimpleResponse(const VRM2_SIMPLE_RESPONSE& response);
  // A market close refused without a registered request.
  void OnOrderSystem(DWORD id, int result, const CString& comment);

  // A deal the store took as new (dispatcher, update-balance set) or a replayed one (flag clear):
  // message line, order-panel lists, close dialog, balance, summary lines.
  void OnDealAdded(const VRM2_DATA_DEAL& deal, DWORD requestId, BOOL updateBalance);

  // --- position upkeep (PellantDlgPositions.cpp)
  // A new position: its display record into the store and the panel, the account figures and
  // product totals grown, the order dialog waiting for it completed. A position whose record the
  // store already holds only has its figures updated (the totals move by the change).
  void OnPositionAdded(const _st_Data2_Pos& position, DWORD seq = 0);
  // A position answer by its status: 2 closed, 1 changed (stops line when they changed), 5 partly
  // closed, 6 and 8 stop events (cancelled-stops line); then a stops request it answers completes.
  void OnPositionUpdated(const _st_Data2_Pos& position, DWORD seq);
  void OnPositionChanged(const _st_Data2_Pos& position, DWORD seq = 0);
  // The record leaves the store, the panel and the totals; no record left: both figures 0.
  void OnPositionClosed(const _st_Data2_Pos& position, DWORD seq = 0);
  // The order panel's pending orders, today's deals and positions, each once per login.
  void FillPendingOrderRowsOnce();
  void FillDealRowsOnce();
  void FillPositionRowsOnce();

  // The trade summary file "output.txt" of the program folder, written only while "openoutput.txt"
  // exists there (looked up once per controller). WriteTradeSummary rewrites it for the status text
  // of an open, a close or a cancel and empties that text; AppendSummaryLine adds one GBK line
  // (with the local time when `withTime`).
  virtual bool IsSummaryEnabled() const;
  virtual void WriteTradeSummary();
  virtual void AppendSummaryLine(const CString& line, int withTime);
  void ClearSummaryFile();

  // --- real/demo switching, mini mode, trade-window mode (PellantDlgSwitch.cpp; UI thread)
  // The switches of the account menu and the order panel's registration: each asks the account
  // web service and returns at once; nothing starts while a switch runs (the busy dialog shows).
  void switchdemo2real();
  void switchreal2demo();
  void toolbarClickRegisterRealAccount();
  // The phone lookup of the query type (a leading "86" dropped once) for `window`.
  void querybindaccount(CString phone, const CString& password, int queryType, HWND window);
  // No real account: unless opening without asking, the open-real question; then the opening page
  // with the account query (only an http(s) address goes to the shell).
  void _HandlerNoRealAccount(const CString& phone, const CString& uuid, int openWithoutAsking);
  // Logs out and logs in again with the account in the real (bReal non-zero) or demo environment.
  void SwitchLoginEx(int bReal, const CString& account, const CString& password);
  void SwitchLoginEnvironment(int toDemo, const CString& account, const CString& password);
  // Enters (TRUE) or leaves mini mode; entering is refused while a foreign dialog is open.
  void SwitchMiniMode(BOOL mini);
  // Flips the controller between 501 x 164 and 501 x 90.
  void ToggleTradeWndMode();
  // Saves the configuration before a logout of the switch or the return to login.
  void SaveConfiguration();
  // The busy dialog with its animation, shown or hidden.
  void ShowBusyDialog();
  void HideBusyDialog();
  int m_nTradeWndMode = 1;  // 1 the full panel (501 x 164), 0 the short one (501 x 90)

  // --- panel
  // The status line below the caption as the panel draws it now.
  CString StatusLineText() const;
  // The rectangle of caption item 0 (close) or 11..16 (caption buttons).
  RECT ItemRect(int item) const;
  void LayoutPanel();

  // --- fields (UI thread)
  HICON m_hIcon = nullptr;
  CZkConSession* m_pSession = nullptr;
  CString m_strEnvironment;  // "Real" or "Demo"
  // Set by the start of the trading side before the controller is made: the trade server is asked
  // as soon as the session is open, before the trade windows are made. Its answers come as posted
  // messages, handled only after the step that makes the windows, so they always meet them made.
  bool m_bConnectOnCreate = false;
  bool m_bConnectedOnCreate = false;  // the connect above was issued
  int m_nLinkState = 0;      // 0 idle, 1 connecting, 2 main window shown
  int m_nSessionState[2] = {0, 0};
  int m_nServerIndex[2] = {0, 0};
  int m_nServerCount[2] = {0, 0};
  int m_nServersTried[2] = {0, 0};
  int m_nAutoReconnect = 0;
  int m_nKicked = 0;
  int m_nKickKind = 0;
  int m_nReconnectCountdown = 0;
  int m_nMsgSvrCountdown = 30;
  RequestSlot m_quoteSlot;  // the controller's quote reads
  CString m_strLoginToken;
  DWORD m_dwLastKeepAlive[2] = {0, 0};
  int m_nHoverItem = -1;
  int m_nPressed = 0;
  int m_nHandInfo[2] = {0, 0};
  BOOL m_bInMessageBox = FALSE;
  BOOL m_bBusy = FALSE;
  BOOL m_bExpanded = TRUE;
  BOOL m_bPositionsReceived = FALSE;
  BOOL m_bOrdersReceived = FALSE;
  BOOL m_bDealsReceived = FALSE;
  BOOL m_bLostFileRead = FALSE;  // the account's file of lost requests was read for this login
  BOOL m_bTellingLost = FALSE;   // the box of lost requests is up
  // The broker's time at which the lists the store holds were asked for (0: not yet this login).
  __int64 m_llListsAskedAt = 0;
  // A recheck of the lists: the lists still awaited (1 positions, 2 orders, 4 deals), when it was
  // asked for, and the pages so far.
  int m_nListsRecheck = 0;
  __int64 m_llRecheckAskedAt = 0;
  std::vector<_st_Data2_Pos> m_recheckPositions;
  std::vector<VRM2_DATA_ORDER> m_recheckOrders;
  std::vector<VRM2_DATA_DEAL> m_recheckDeals;
  int m_nListRequestState = 0;
  DWORD m_dwAccountId = 0;   // the logged-in account and its group (login information)
  DWORD m_dwGroupId = 0;
  // Notices may open the message centre; set from the start, so the broker's trade notices are
  // seen unless something turns them off.
  BOOL m_bNoticeFlag = TRUE;
  CString m_strStatusText;   // the last trade status text (the summary output searches it)
  mutable int m_nSummarySwitch = 0;  // 0 not looked up, 1 on, -1 off
  int m_nSummaryState = 0;           // 1000 writing, -1000 off, else not decided
  std::list<LiveScheduleItem> m_liveSchedule;
  LiveScheduleItem m_liveEntry;      // the next live show, handed to the live room when it starts
  VRM2_GROUP_LIST_VERSION_ITEM m_versionItem;
  BOOL m_bListVersionMode = FALSE;
  BOOL m_bSymbolListComplete = FALSE;
  BOOL m_bTradeTimeListComplete = FALSE;
  BOOL m_bSymbolsLoaded = FALSE;
  BOOL m_bMainWindowShown = FALSE;
  BOOL m_bPositionRowsFilled = FALSE;
  BOOL m_bOrderRowsFilled = FALSE;
  BOOL m_bDealRowsFilled = FALSE;
  BOOL m_bAccountSwitch = FALSE;  // set by the real/demo switch
  // The band flag: with quick close on and this clear, the close dialog closes with range 0.
  // The trade settings set it and message 0x604 toggles it.
  BYTE m_byBandFlag = 0;
  IPingbench* m_pBench = nullptr;
  // The window the session callbacks post to: set before the session opens, never changed while
  // the session object lives (the callbacks run on the library's thread).
  std::atomic<HWND> m_hPostTarget{nullptr};

  CRivenalWnd m_wndTrade;
  std::unique_ptr<INoticeDialogs> m_pNoticeDialogs;
  std::unique_ptr<ISkinButton> m_pReconnectButton;
  std::unique_ptr<IInfoTip> m_pInfoTip;
  CFont m_fontBold;
  CFont m_fontUnderline;
  CImageList m_imageList1;
  CImageList m_imageList2;
  CBitmap m_bmpButton;
  HBITMAP m_hScrollBarBitmap = nullptr;

  // Owned dialogs (an empty slot, or one whose window is gone, has no window).
  std::unique_ptr<IDlgWaiting> m_pDlgWaiting;
  std::unique_ptr<IDlgPingCang> m_pDlgPingCang;
  std::unique_ptr<IDlgOdd> m_pDlgOdd;
  std::unique_ptr<IDlgSettingStopLoseWin> m_pDlgStopLose;
  std::array<std::unique_ptr<IDlgReportHtml>, 3> m_pDlgReport;
  std::unique_ptr<IDlgIndent> m_pDlgIndent;
  std::unique_ptr<IDlgTradeSetting> m_pDlgTradeSetting;
  std::unique_ptr<IDlgAccount> m_pDlgAccount;
  std::unique_ptr<IDlgIntrest> m_pDlgIntrest;
  std::unique_ptr<IDlgFlashTradeShow> m_pDlgFlashTrade;
  std::unique_ptr<IDlgLiveRoom> m_pDlgLiveRoom;

 protected:
  // The start-up steps of OnInitDialog, in order.
  virtual void CreateReconnectButton();
  virtual void InitSessionState();
  virtual void CreateTradeWindows();
  virtual void RegisterForNotices();
  virtual void StartSpeedTest();
  virtual void CheckSummarySwitch();
  virtual void InstallRealDemoCallbacks();

  // --- handlers of the message map
  void OnPaint();
  void OnSize();
  LRESULT OnNcHitTest(POINT screen);
  void OnMouseMove(POINT p);
  BOOL OnSetCursor();
  void OnLButtonDown(POINT p);
  void OnLButtonUp(POINT p);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnReconnectClicked();
  void OnPaneRequest();
  void OnPushClose(HWND popup);

  // Session connect, login, failover and kick-out (0x591; 0x594/0x5B9 with lParam 0 connected,
  // 1 failed; 0x595/0x5BA lost; 0x596 login record / 0x5BB login result; 0x597).
  void OnStartConnect(WPARAM wParam);
  void OnConnect(int session, LPARAM failed);
  void OnDisconnect(int session);
  void OnLogin(int session, LPARAM lParam);
  void OnKickOut(WPARAM wParam, LPARAM lParam);
  // Status text and pushed notices (0x58F with a heap CString in wParam, 0x5C8).
  void OnStatusText(WPARAM wParam);
  void OnNoticePushed(WPARAM kind, LPARAM buffer);
  // Timers, keep-alive, data updates, order requests (WM_TIMER, 0x592, 0x401, 0x46F). 0x46F's
  // lParam is a heap OrderOpenRequest that the handler frees.
  void OnTimer(UINT_PTR id);
  void OnKeepAliveMessage(WPARAM wParam, LPARAM lParam);
  void OnDataUpdate(WPARAM wParam, LPARAM lParam);
  void OnOrderRequest(WPARAM wParam, LPARAM lParam);
  // The speed-test results (0x4DE).
  void OnSpeedTestResult(WPARAM wParam, LPARAM lParam);
  // A finished download (0x4C8).
  void OnDownloadFinished(WPARAM wParam, LPARAM lParam);
  // The end-of-list rules of session 0: connect failed (full), lost during login (short), login
  // time-out.
  enum class FailRule { kFull, kShort, kTimeout };
  bool ConnectCurrent(int session);
  // Whether the environment list has an address for the chosen server of `session` (and which).
  bool CurrentServerListed(int session, CString* host = nullptr, int* port = nullptr) const;
  void ConnectWithProxy(int session, const CString& host, WORD port);
  void FailoverStep(int session, FailRule rule);
  void AllServersFailed(int session, FailRule rule);
  void StartReconnectCountdown();
  void PassLinkState();
  void ShowReconnectButton(UINT textId);
  void ResetAfterLoss();
  bool TryMessageServerLogin();
  // The configuration holds a message-server login token.
  bool HasMessageLoginToken() const;
  void LogOut();
  void DeleteWebMessageFiles();
  // The controller's other timers: clocks, keep-alives, live room, device registration, 401, 501.
  void OnTimerTick(UINT_PTR id);
  // Timers 204 and 205: the session's keep-alive request, then the silence rule.
  void OnKeepAliveTick(int session);
  // Timer 310: the device registration, posted by a worker of its own.
  void RegisterDevice();
  // Timer 300: the live-room schedule.
  void OnLiveScheduleTimer();
  // 0x401 kind 2: every product with a symbol record and no quote yet gets one or is subscribed.
  void RunQuotePass();
  // The quote into the product, its profits recalculated, the order dialogs and panel told.
  void ApplyQuote(ProductEntry* product, const MarketItem& quote, bool pendingRowsThroughHelper);
  // The order panel's account line rewritten and the panel repainted.
  void RefreshPanelAccountLine();
  // The order panel's pending-order rows of the symbol from its latest quote.
  void RefreshPendingRows(const std::string& symbol);
  // The summary state decided on first use: true while writing is on.
  bool SummaryOn();
  // The live-room schedule: the file read, timer 300 set for the next entry, the room popped up
  // or handed the entry.
  bool LoadLiveList();
  void StartLiveTimer(const LiveScheduleItem& next, int now);
  void ShowLiveRoomPopup();
  void LiveRoomCheck();
  // Real/demo switching steps, requests and web results.
  void OnRealDemoMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // The replies of the switch; each owns and frees its record before it opens a box or dialog.
  void _handlerloginconfigcenterresult(UINT message, int queryType, DownloadResult* record);
  void OnPhoneAccountResult(AccountListResult* record);
  void handlerswitchdemo2real(AccountListResult* record);
  void handlerswitchreal2demo(DemoListResult* record);
  void handlernewdemo(NewDemoResult* record);
  void OnSwitchLoginRecord(UINT message, WPARAM status, BindResult* record);
  // The login-configuration request of the three entry points.
  void StartLoginConfigRequest(int real, UINT message, int queryType);
  // The password confirmation of the switch; a result other than 1 hides the busy dialog.
  void RunPasswordConfirmation(const ConfirmPasswordRequest& request);
  // Logs out and goes back to the login window (the user chose to log in again).
  void ReturnToLoginForSwitch();
  // True (logged) while a switch runs: a new one is not started then.
  bool SwitchRunning(const char16_t* entry);
  // The mini window's product action (caption item 16).
  void MiniProductAction();
  // The stored display record of the position takes the record's figures (the totals move by the
  // change when it was stored); panel row and chart lines told.
  void UpdatePositionFigures(VRM2_CHICANG_INDENT& record, DWORD positionId);
  // The order entry's margin for its lots and the chart's order lines after a position change.
  void AfterPositionChange();

 private:
  void PaintPanel(CDC* dc, const RECT& client);
  void SetHoverItem(int item);
  int ItemAt(POINT p) const;
};

// The notice record of a pushed notice's UTF-8 JSON; malformed text, a missing "data" or members of
// another type read as absent (empty, 0, language 0). Never throws.
NoticeRecord ParseNotice(const char* json);

// The device registration's JSON object: "phone", "loginname", "appName", "appVersion",
// "deviceType" in that order, every value escaped as JSON text (UTF-8).
std::string BuildDeviceRegistrationBody(const CString& phone, const CString& loginName, const std::string& version);

// The trading controller (null before StartTradingDialogs and after ShutdownTrade).
extern CPellantDlg* g_pPellantDlg;
