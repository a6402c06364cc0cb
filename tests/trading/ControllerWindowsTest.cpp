// The controller's owned windows (creation, destruction), its message routing, copy-data
// requests, close, shutdown and reset.
#include <algorithm>

#include "platform/storvik/Storvik.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/qt/SystemInfo.h"
#include "trading/ControllerKit.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"

namespace {

// Screen coordinates; the rectangle stays all zero if the call fails.
RECT WindowRectOf(HWND h) {
  RECT rc{};
  GetWindowRect(h, &rc);
  return rc;
}

// Compares whole entries, so "skin" does not find "skin free".
bool Contains(const Journal& j, const std::string& what) { return std::find(j.begin(), j.end(), what) != j.end(); }

// An entry that is missing gives the journal's size, 5 for five entries. In an order check a
// missing first entry therefore fails, while a missing second one counts as last; use Contains to
// require that it is there.
std::ptrdiff_t IndexOf(const Journal& j, const std::string& what) {
  return std::find(j.begin(), j.end(), what) - j.begin();
}

}  // namespace

TEST_F(ControllerTest, TradeWindowsAreMadeFromTheirTemplatesAndHidden) {
  RecordingWindow panes;
  // Set before Start, because the command checked near the end of this test is given during the
  // start-up.
  shell.paneManager = panes.hwnd;
  Start(FALSE);
  CPellantDlg& c = *g_pPellantDlg;
  // The table keeps raw pointers to the objects in the controller's slots. They are used again
  // after DestroyTradeWindows, so that call may destroy the windows but has to leave the objects
  // in place. The three report pages share template 493.
  const struct {
    ITradeWindow* slot;
    UINT templateId;
  } rows[] = {{c.m_pDlgWaiting.get(), 1584},   {c.m_pDlgPingCang.get(), 1667}, {c.m_pDlgOdd.get(), 1657},
              {c.m_pDlgStopLose.get(), 466},   {c.m_pDlgReport[0].get(), 493}, {c.m_pDlgReport[1].get(), 493},
              {c.m_pDlgReport[2].get(), 493},  {c.m_pDlgIndent.get(), 1663},   {c.m_pDlgAccount.get(), 1684},
              {c.m_pDlgIntrest.get(), 1690},   {c.m_pDlgFlashTrade.get(), 504}, {c.m_pDlgLiveRoom.get(), 770}};
  for (const auto& row : rows) {
    ASSERT_TRUE(HasWindow(row.slot)) << row.templateId;
    EXPECT_FALSE(IsTradeWindowVisible(row.slot)) << row.templateId;
  }
  // The casts hold because the test kit supplies these fakes, which remember the template and the
  // parent they were created with.
  EXPECT_EQ(static_cast<FakeCloseDialog*>(c.m_pDlgPingCang.get())->templateId_, 1667u);
  EXPECT_EQ(static_cast<FakeCloseDialog*>(c.m_pDlgPingCang.get())->parent_, owner.m_hWnd);
  EXPECT_EQ(static_cast<FakeOrderPanel*>(c.m_pDlgIndent.get())->templateId_, 1663u);
  EXPECT_EQ(static_cast<FakeOrderPanel*>(c.m_pDlgIndent.get())->parent_, owner.m_hWnd);
  EXPECT_EQ(static_cast<FakeAccountDialog*>(c.m_pDlgAccount.get())->templateId_, 1684u);
  for (FakeReportPage* page : web.reports) {
    EXPECT_EQ(page->templateId_, 493u);
    EXPECT_EQ(page->parent_, owner.m_hWnd);
    // The page is created with the owner as its parent argument, yet ends up without a parent: a
    // free-standing window at the screen's top left corner, 1024 by 600.
    EXPECT_EQ(GetParent(page->GetTradeHwnd()), nullptr);
    RECT rc = WindowRectOf(page->GetTradeHwnd());
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 600);
  }
  EXPECT_EQ(c.m_pDlgTradeSetting, nullptr) << "the trade settings are not made by the controller";
  EXPECT_EQ(web.noticeDialogsMade, 1) << "the notice dialogs' holder is made once, with the other windows";
  EXPECT_NE(c.m_pNoticeDialogs, nullptr);

  ASSERT_TRUE(c.m_wndTrade.m_hWnd);
  EXPECT_EQ(c.m_wndTrade.GetDlgCtrlID(), 1361);
  EXPECT_EQ(c.m_wndTrade.ListId(), 1135u);
  EXPECT_EQ(GetWindowCString(c.m_wndTrade.m_hWnd), CString(u"T12000"));
  EXPECT_FALSE(c.m_wndTrade.IsWindowVisible());
  RECT panel = WindowRectOf(c.m_hWnd);
  EXPECT_EQ(panel.right - panel.left, CPellantDlg::kPanelWidth);
  EXPECT_EQ(panel.bottom - panel.top, CPellantDlg::kPanelHeight);
  EXPECT_EQ(GetWindowCString(c.m_hWnd), CString(u"T7111"));
  EXPECT_TRUE(Contains(journal, "top close"));
  EXPECT_LT(IndexOf(journal, "skin load"), IndexOf(journal, "create busy"));
  EXPECT_TRUE(Contains(journal, "toolbar reset"));

  // The command to the pane manager is seen after a pump. There must be exactly one, with code 3
  // and the order panel's handle.
  PumpMessages();
  auto commands = panes.Of(trademsg::kPaneCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 3u);
  EXPECT_EQ(HWND(commands[0].lParam), c.m_pDlgIndent->GetTradeHwnd());

  journal.clear();
  c.DestroyTradeWindows();
  for (const auto& row : rows) EXPECT_FALSE(HasWindow(row.slot)) << row.templateId;
  EXPECT_TRUE(Contains(journal, "destroy popups"));
  // The skin has to be the last thing freed, after the windows and pop-ups are gone.
  EXPECT_EQ(journal.back(), "skin free");
}

TEST_F(ControllerTest, WindowProcRoutesItsMessages) {
  RecordingWindow panes;
  shell.paneManager = panes.hwnd;
  HWND h = Start(FALSE);
  CPellantDlg& c = *g_pPellantDlg;
  RecordingWindow popup;

  // A result of 1 shows that the controller answers these two messages itself.
  EXPECT_EQ(SendMessageW(h, 0xAE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(h, 0xAF, 0, 0), 1);

  TradeMessage record;
  record.time = 1709600822;
  record.kind = 7;
  record.title = u"deal";
  // The percent sign is deliberate test data: "% f" is a valid printf conversion, so a text used
  // as a format string would come out garbled. The log line must hold "100% filled" unchanged.
  record.text = u"100% filled";
  journal.clear();
  // SendMessageW returns only after the record has been handled, so a pointer to a local record is
  // enough here.
  SendMessageW(h, trademsg::kTradeLog, WPARAM(&record), 0);
  EXPECT_EQ(journal, (Journal{"log 7 panel", "status log"}));
  EXPECT_NE(Log().find("add log:time=1709600822,logtype=7,type=deal,content=100% filled"), std::string::npos);

  // 0x71F: ClosePane 0 and FloatPane 1 float the panel, FloatPane 0 docks it, ClosePane 1 does nothing.
  const struct {
    const char* setting;
    int sent;
  } paneRows[] = {{"[IndentInfo]\nClosePane=0\nFloatPane=1\n", 1},
                  {"[IndentInfo]\nClosePane=0\nFloatPane=0\n", 2},
                  {"[IndentInfo]\nClosePane=1\nFloatPane=1\n", 0}};
  // The account selects the folder of the setting file, so it must be set before the first
  // request; the file below is written under the same number.
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  for (const auto& row : paneRows) {
    // The file changes between the requests while the controller stays the same, so the settings
    // have to be read afresh for each request.
    home.Write("UserData/80001/setting.ini", row.setting);
    panes.received.clear();
    SendMessageW(h, trademsg::kPaneRequest, 0, 0);
    // There is no pump before this check: the command has to reach the pane manager while the
    // request is still being handled.
    auto sent = panes.Of(trademsg::kPaneCommand);
    if (row.sent == 0) {
      EXPECT_TRUE(sent.empty()) << row.setting;
    } else {
      ASSERT_EQ(sent.size(), 1u) << row.setting;
      EXPECT_EQ(int(sent[0].wParam), row.sent) << row.setting;
      EXPECT_EQ(HWND(sent[0].lParam), c.m_pDlgIndent->GetTradeHwnd());
    }
  }

  // 0x5F4 closes the pop-up of the handle it carries; WM_CLOSE is never read as a key.
  SendMessageW(h, trademsg::kPushClose, WPARAM(popup.hwnd), 0);
  // A zero handle must be ignored; the list of closed windows holds just the one pop-up.
  SendMessageW(h, trademsg::kPushClose, 0, 0);
  EXPECT_EQ(web.closed, (std::vector<HWND>{popup.hwnd}));
  EXPECT_NE(Log().find("CPellantDlg::WindowProc WM_PUSH_CLOSE"), std::string::npos);

  // Every message of the real/demo switch reaches the controller without effect for now.
  for (UINT msg : {0x7F0u, 0x7F1u, 0x7F2u, 0x14CDu, 0x14CEu, 0x2215u, 0x2216u, 0x2217u, 0x2218u})
    SendMessageW(h, msg, 0, 0);
  EXPECT_TRUE(IsWindow(h));

  // WM_CLOSE with a non-zero wParam reaches the framework and closes the controller.
  web.closed.clear();
  // The wParam carries the pop-up's handle on purpose: it must not be taken for a request to close
  // that pop-up, so the closed list stays empty while the controller's own window goes.
  SendMessageW(h, WM_CLOSE, WPARAM(popup.hwnd), 0);
  EXPECT_TRUE(web.closed.empty());
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(ControllerTest, CopyDataRequests) {
  HWND h = Start(FALSE);
  CPellantDlg& c = *g_pPellantDlg;
  COPYDATASTRUCT cds{};

  EXPECT_TRUE(SendMessageW(h, WM_COPYDATA, 0, 0) == 0) << "a null record changes nothing";
  // A code without a meaning here leaves the window hidden.
  cds.dwData = 9;
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&cds));
  EXPECT_FALSE(IsWindowVisible(h));

  cds.dwData = 1;
  RECT before = WindowRectOf(h);
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&cds));
  RECT after = WindowRectOf(h);
  EXPECT_TRUE(IsWindowVisible(h));
  // Code 1 puts the window 50 pixels below the top with its right edge on the screen's right edge.
  // It is moved, not resized, so the width and height from before must remain.
  EXPECT_EQ(after.top, 50);
  EXPECT_EQ(after.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

  cds.dwData = 3;
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&cds));
  MSG m{};
  // The message is looked at but left in the queue (PM_NOREMOVE), so the text behind its wParam
  // can be read first and TakeQueued can still count the message.
  ASSERT_TRUE(PeekMessageW(&m, h, trademsg::kStatusText, trademsg::kStatusText, PM_NOREMOVE));
  EXPECT_EQ(*reinterpret_cast<CString*>(m.wParam), CString(u"T32024"));
  EXPECT_EQ(TakeQueued(h, trademsg::kStatusText), 1);
  c.m_nSessionState[0] = 3;
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&cds));
  EXPECT_EQ(TakeQueued(h, trademsg::kStatusText), 0) << "nothing while session 0 is logged in";

  // Code 4 opens the order panel and code 5 the interest window, both without a parent. The cast
  // gives the two branches of the conditional one common pointer type.
  for (int code : {4, 5}) {
    ITradeWindow* w = code == 4 ? static_cast<ITradeWindow*>(c.m_pDlgIndent.get()) : c.m_pDlgIntrest.get();
    cds.dwData = ULONG_PTR(code);
    SendMessageW(h, WM_COPYDATA, 0, LPARAM(&cds));
    EXPECT_TRUE(IsTradeWindowVisible(w)) << code;
    EXPECT_EQ(GetParent(w->GetTradeHwnd()), nullptr) << code;
  }

  // Code 0 destroys the controller, so it has to be the last request of the test.
  cds.dwData = 0;
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&cds));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(ControllerTest, CloseRunsInOrderAndShutdownFreesEverything) {
  HWND h = Start(FALSE);
  CCurrentUser::GetInstance()->account = u"80001";
  // Non-zero hand information gives the shutdown something to save; the file is checked at the
  // end.
  g_pPellantDlg->m_nHandInfo[0] = 12;
  g_pPellantDlg->m_nHandInfo[1] = 34;
  CTradeData::GetInstance()->SetLoginAccount(u"80001");
  journal.clear();
  // The handles are copied first, because the shutdown deletes the objects that hold them and the
  // pointers can't be used afterwards.
  HWND progress = g_pLoginDlg->m_hWnd;
  HWND mini = g_pMiniMode->GetTradeHwnd();

  ShutdownTrade();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(progress));
  EXPECT_FALSE(IsWindow(mini));
  EXPECT_EQ(g_pPellantDlg, nullptr);
  EXPECT_EQ(g_pLoginDlg, nullptr);
  EXPECT_TRUE(CTradeData::GetInstance()->LoginAccount().IsEmpty()) << "the store was reset in place";
  // Both entries are required before their order is compared, as IndexOf gives the journal's size
  // for a missing one.
  ASSERT_TRUE(Contains(journal, "skin free"));
  ASSERT_TRUE(Contains(journal, "speed test release"));
  EXPECT_LT(IndexOf(journal, "destroy popups"), IndexOf(journal, "speed test release"));
  EXPECT_TRUE(home.Exists("DATA/tradeinfo.db")) << "the hand information was saved";
}

TEST_F(ControllerTest, ShutdownWithoutAWindowDoesNothing) {
  Start(FALSE);
  // The window is destroyed but the controller object stays. ShutdownTrade must go by the window,
  // not the pointer, and so leave both objects and the text library alone.
  g_pPellantDlg->DestroyWindow();
  CTextRes* texts = CTextRes::GetInstance();
  ShutdownTrade();
  EXPECT_NE(g_pPellantDlg, nullptr);
  EXPECT_NE(g_pLoginDlg, nullptr);
  EXPECT_EQ(CTextRes::GetInstance(), texts) << "the text library stays";
}

TEST_F(ControllerTest, ResetEndsOpenDialogsButSparesItsOwn) {
  HWND h = Start(FALSE);
  RecordingWindow unused;
  RegisterDialogTemplate(4711, &BareTradeTemplate);
  CDialog box(4711);
  ASSERT_TRUE(box.Create(4711));
  // The shell is told of this dialog, and of the login window below, because Reset recognises the
  // windows it must spare by the shell's handles. Both are visible, so hiding or closing them
  // would show.
  shell.messageBox = box.m_hWnd;
  box.ShowWindow(SW_SHOW);
  CDialog login(4711);  // stands for the login window, to which a refused login goes back
  ASSERT_TRUE(login.Create(4711));
  shell.loginWindow = login.m_hWnd;
  login.ShowWindow(SW_SHOW);
  CTradeData::GetInstance()->SetLoginAccount(u"80001");

  CDialog modal(4711);
  INT_PTR result = -1;
  // The answerer runs inside DoModal in place of a user. It calls Reset while the dialog is open
  // and then answers 1. The result must still be 2, which shows that Reset ended the dialog first
  // and that the later answer did not replace its result. The starting value -1 differs from both.
  CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
    g_pPellantDlg->Reset();
    return 1;
  });
  result = modal.DoModal();
  // The answerer is static, so it would also answer modal dialogs opened later if it were not
  // removed.
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(IsWindow(g_pLoginDlg->m_hWnd));
  EXPECT_TRUE(box.IsWindowVisible()) << "the program's message box stays";
  EXPECT_TRUE(login.IsWindowVisible()) << "the login window stays";
  EXPECT_TRUE(Contains(journal, "clear panel"));
  EXPECT_TRUE(Contains(journal, "refresh account"));
  EXPECT_TRUE(Contains(journal, "clear open dialog"));
  // The open dialog is cleared before the status line is repainted.
  EXPECT_LT(IndexOf(journal, "clear open dialog"), IndexOf(journal, "status repaint"));
  EXPECT_NE(Log().find("Reset."), std::string::npos);
  box.DestroyWindow();
  login.DestroyWindow();
}

namespace {

// A controller that records the WM_ACTIVATE it sends itself.
class ActivationSpy : public CPellantDlg {
 public:
  std::vector<WPARAM> activations;
  // The activation is noted before the base handles it, so it is recorded whatever the base does
  // with it.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_ACTIVATE) activations.push_back(wParam);
    return CPellantDlg::OnWndMsg(msg, wParam, lParam, result);
  }
};

}  // namespace

TEST_F(ControllerTest, NonClientButtonsActivateTheControllerFirst) {
  ActivationSpy spy;
  ASSERT_TRUE(spy.CreateController());
  // 0xA1 and 0xA4 must each cause exactly one WM_ACTIVATE; 0xA2 and a plain mouse move must cause
  // none.
  const struct {
    UINT msg;
    std::size_t activations;
  } rows[] = {{0xA1, 1}, {0xA4, 1}, {0xA2, 0}, {WM_MOUSEMOVE, 0}};
  for (const auto& row : rows) {
    spy.activations.clear();
    SendMessageW(spy.m_hWnd, row.msg, 0, 0);
    // The count is asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(spy.activations.size(), row.activations) << row.msg;
    if (row.activations) { EXPECT_EQ(spy.activations[0], 2u); }
  }
  spy.DestroyWindow();
}
