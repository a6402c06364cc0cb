// The main frame's notification-area icon: added at creation and removed at the end, the clicks
// on it, what comes back from the tray, the picture menu of each environment and its commands.
#include <QAction>
#include <QImage>
#include <QPixmap>

#include <filesystem>
#include <QMenu>

#include "FrameTestKit.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "platform/lexora/TextRes.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/TrayIcon.h"
#include "shell/bars/ExitMarket.h"

class TrayIconTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The flag is static and outlives a frame, so without this reset a test would begin with the
    // environment remembered from the previous one.
    CMainFrame::s_nTrayDemoFlag = -1;
    SetTrayIconService([this](DWORD message, const NOTIFYICONDATAW& data) {
      calls.push_back({message, data.uID, data.uFlags, data.uCallbackMessage, CString(data.szTip), data.hIcon != nullptr});
      return TRUE;
    });
  }
  void TearDown() override {
    // Both hooks go before the base teardown: the icon recorder captures this fixture and must not
    // be called once it is gone. The demo flag sits in a singleton, so it is put back to 0 for the
    // next test.
    SetMenuChooser({});
    SetTrayIconService({});
    CConfig::GetInstance()->SetDemo(0);
    FrameTest::TearDown();
  }
  void Tray(bool on) {
    WritePrivateProfileStringW(u"system", u"tray", on ? u"1" : u"0", CString::FromUtf8(home.Path("config/zksvr.ini")));
  }
  // The ids of the tray menu's entries, as the right click tracks it.
  std::vector<UINT> RightClick(TestFrame& frame, UINT pick = 0) {
    // SendMessage returns only after the menu was tracked, so the ids are complete when it comes
    // back. With `pick` 0 the chooser returns null, as if the menu were dismissed; otherwise it
    // returns the entry with that id. The chooser refers to locals of this method and is therefore
    // removed before returning.
    std::vector<UINT> ids;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      for (QAction* a : menu.actions()) ids.push_back(MenuActionId(a));
      return pick ? FindMenuAction(menu, pick) : nullptr;
    });
    frame.SendMessage(WM_TRAY_NOTIFY, 128, WM_RBUTTONUP);
    SetMenuChooser({});
    return ids;
  }
  // The values are copied out of NOTIFYICONDATAW during the call, and the icon handle is reduced
  // to whether there was one.
  struct Call {
    DWORD message;
    UINT id, flags, callback;
    CString tip;
    bool icon;
  };
  std::vector<Call> calls;
};

TEST_F(TrayIconTest, TheIconComesWithTheFrameAndGoesWithIt) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].message, NIM_ADD);
  EXPECT_EQ(calls[0].id, 128u);
  // 7 is NIF_MESSAGE (1) + NIF_ICON (2) + NIF_TIP (4): the callback message, the icon and the tip
  // are all marked valid.
  EXPECT_EQ(calls[0].flags, 7u);
  EXPECT_EQ(calls[0].callback, 0x214Cu);
  // The title of the text library's language: the Chinese one only for language type 0.
  EXPECT_EQ(calls[0].tip, CTextRes::GetInstance()->GetLangType() == 0 ? u"VRM2 交易终端" : u"VRM2 Trading Terminal");
  EXPECT_TRUE(calls[0].icon);
  // Exit from the tray menu: the program ends without the exit dialog, the icon goes.
  const HWND hwnd = frame->m_hWnd;
  GetCorvaneApp()->m_bMainWindowShown = 1;
  frame->ShowWindow(SW_SHOW);
  int asked = 0;
  // Any modal dialog would be counted and confirmed here, so an exit question would show up as
  // `asked` being 1 rather than block the test.
  CDialog::SetModalAnswerer([&](CDialog&) {
    ++asked;
    return INT_PTR(IDOK);
  });
  const std::vector<UINT> ids = RightClick(*frame, 8528);
  EXPECT_EQ(ids, (std::vector<UINT>{8525, 8526, 8527, 8528}));
  PumpMessages();
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].message, NIM_DELETE);
  EXPECT_EQ(calls[1].id, 128u);
  // The frame's window is already destroyed, so the application must not keep pointing to it when
  // Exit() runs.
  app->m_pMainWnd = nullptr;
  Exit();
}

TEST_F(TrayIconTest, ClicksOnTheIcon) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CDlgLogin* login = Login();
  ASSERT_NE(login, nullptr);
  login->ShowWindow(SW_HIDE);
  // Another icon's message is not the frame's; a move does nothing; a left click brings the login
  // window back before login; a right click builds and tracks the menu.
  EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, 127, WM_LBUTTONUP), 1);
  EXPECT_FALSE(login->IsWindowVisible());
  EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, 128, WM_MOUSEMOVE), 0);
  EXPECT_FALSE(login->IsWindowVisible());
  // The menu is built on demand: neither the start nor a mouse move has created it yet.
  EXPECT_EQ(frame->m_trayMenu.m_hMenu, nullptr);
  EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, 128, WM_LBUTTONUP), 0);
  EXPECT_TRUE(login->IsWindowVisible());
  EXPECT_EQ(RightClick(*frame).size(), 4u);
  Exit();
}

TEST_F(TrayIconTest, WhatComesBackFromTheTray) {
  struct Case {
    const char* name;
    int firstRun, mainShown;
    const char* frameState;  // "min", "hidden", "shown"
    int mini;
    bool tray, controllerVisible;
    bool frameVisible;        // afterwards
    std::string miniCall;     // the ShowMiniMode call made, "" for none
  } cases[] = {
      {"first-run dialog up", 1, 1, "hidden", 0, true, false, false, ""},
      {"minimised", 0, 1, "min", 0, false, false, true, ""},
      {"minimised in mini mode", 0, 1, "min", 1, false, false, false, "trade: ShowMiniMode(1)"},
      {"hidden, tray mode off", 0, 1, "hidden", 0, false, false, false, ""},
      {"hidden, tray mode on", 0, 1, "hidden", 0, true, false, true, ""},
      {"hidden in mini mode", 0, 1, "hidden", 1, true, false, false, "trade: ShowMiniMode(1)"},
      {"mini mode, controller shown", 0, 1, "hidden", 1, true, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoginWindowHolder::ReviveForTests();
    Tray(c.tray);
    TestFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    GetCorvaneApp()->m_bMainWindowShown = c.mainShown;
    frame->m_bFirstRunDialog = c.firstRun;
    trade->miniMode = c.mini;
    if (c.controllerVisible) trade->controller.ShowWindow(SW_SHOW);
    else trade->controller.ShowWindow(SW_HIDE);
    if (std::string(c.frameState) == "min") frame->ShowWindow(SW_MINIMIZE);
    else if (std::string(c.frameState) == "shown") frame->ShowWindow(SW_SHOW);
    else frame->ShowWindow(SW_HIDE);
    // Discards the notes of the start and the setup, so that those taken after RestoreFromTray are
    // its own.
    Take();
    frame->RestoreFromTray();
    const std::vector<std::string> notes = Take();
    // A minimised window still counts as visible, hence the second condition.
    EXPECT_EQ(frame->IsWindowVisible() && !frame->IsIconic(), c.frameVisible);
    const bool miniShown = std::find(notes.begin(), notes.end(), "trade: ShowMiniMode(1)") != notes.end();
    EXPECT_EQ(miniShown, !c.miniCall.empty());
    frame->DestroyWindow();
    app->m_pMainWnd = nullptr;
    PumpMessages();
    Exit();
    exited = false;
  }
}

TEST_F(TrayIconTest, TheMenuOfEachEnvironmentAndItsReuse) {
  // The pictures as the installation has them, in a folder spelled otherwise than asked.
  home.MakeDir("img");
  for (const char* name : {"main_icon.png", "contact_icon.png", "deposit_icon.png", "exit_icon.png"}) {
    QImage picture(18, 18, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(home.Path(std::string("img/") + name))));
  }
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  struct Case {
    int demo;
    std::vector<UINT> ids;
  } cases[] = {{0, {8525, 8526, 8527, 8528}}, {1, {8525, 8528}}, {3, {8525, 8528}}, {2, {8525, 8526, 8527, 8528}}};
  for (const Case& c : cases) {
    CConfig::GetInstance()->SetDemo(c.demo);
    frame->ShowTrayMenu();
    frame->ShowTrayMenu();  // the environment changed since the last build: built again
    std::vector<UINT> ids;
    for (const tagPNGMENUITEM* record : frame->m_trayMenu.m_items) ids.push_back(UINT(record->id));
    EXPECT_EQ(ids, c.ids) << "demo flag " << c.demo;
    EXPECT_EQ(frame->m_trayMenu.m_pFirstItem, frame->m_trayMenu.m_items.front());
    EXPECT_EQ(frame->m_trayMenu.m_pLastItem, frame->m_trayMenu.m_items.back());
    for (const tagPNGMENUITEM* record : frame->m_trayMenu.m_items)
      EXPECT_NE(record->icon, nullptr) << "the picture of " << record->id << " (found whatever the case)";
  }
  // The same environment: the menu is kept as it is.
  frame->m_trayMenu.m_items.front()->text = u"kept";
  frame->ShowTrayMenu();
  EXPECT_EQ(frame->m_trayMenu.m_items.front()->text, u"kept");
  // The first two right clicks after the start both build it (the remembered flag starts at -1).
  CMainFrame::s_nTrayDemoFlag = -1;
  // Together with the flag at -1 this restores the state after a start, when no menu exists.
  frame->m_trayMenu.DestroyMenu();
  CConfig::GetInstance()->SetDemo(0);
  frame->ShowTrayMenu();
  frame->m_trayMenu.m_items.front()->text = u"first";
  frame->ShowTrayMenu();
  EXPECT_NE(frame->m_trayMenu.m_items.front()->text, u"first");
  Exit();
}

TEST_F(TrayIconTest, AccountPagesNeedTheController) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  trade->hasController = false;
  // Without a controller neither page opens and nothing fails; the main entry restores.
  for (UINT id : {8526u, 8527u}) frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  CDlgLogin* login = Login();
  login->ShowWindow(SW_HIDE);
  // The login window was hidden just before, so only this command can have made it visible.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(8525, 0), 0);
  EXPECT_TRUE(login->IsWindowVisible());
  Exit();
}

TEST_F(TrayIconTest, PicturesOfTheMenuInBothEnvironments) {
  home.MakeDir("img");
  const std::pair<const char*, Qt::GlobalColor> pictures[] = {{"main_icon.png", Qt::darkBlue},
                                                              {"contact_icon.png", Qt::darkGreen},
                                                              {"deposit_icon.png", Qt::darkYellow},
                                                              {"exit_icon.png", Qt::darkRed}};
  for (const auto& [name, colour] : pictures) {
    QImage picture(18, 18, QImage::Format_ARGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(home.Path(std::string("img/") + name))));
  }
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  // QPixmap::save does not create missing folders.
  std::filesystem::create_directories(VRM2_TEST_OUTPUT_DIR "/shell");
  for (int demo : {0, 1}) {
    CConfig::GetInstance()->SetDemo(demo);
    // Stays false if the chooser is never reached, so the check below also covers the right click
    // tracking a menu.
    bool saved = false;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      menu.adjustSize();
      const std::string file = std::string(VRM2_TEST_OUTPUT_DIR "/shell/tray-menu-") + (demo ? "demo" : "real") + ".png";
      saved = menu.grab().save(QString::fromStdString(file));
      return nullptr;
    });
    frame->SendMessage(WM_TRAY_NOTIFY, 128, WM_RBUTTONUP);
    SetMenuChooser({});
    EXPECT_TRUE(saved) << demo;
  }
  Exit();
}

TEST_F(TrayIconTest, TheTipIsCutAtOneHundredTwentySevenCharacters) {
  // The tip field of NOTIFYICONDATAW holds 128 characters with the terminating null, so 127 of
  // these 200 remain.
  const CString longTitle = CString(std::u16string(200, u'题').c_str());
  const CString file = CString::FromUtf8(home.Path("config/zkclt.ini"));
  // Both keys get the same title, so the result does not depend on which of them is read.
  for (const char16_t* key : {u"main-title", u"main-titlew"}) WritePrivateProfileStringW(u"TEXT", key, longTitle, file);
  // Drops the configuration object so that the title just written is read at the start.
  delete CClientConfig::GetInstance();
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].tip, longTitle.Left(127));
  Exit();
}

TEST_F(TrayIconTest, BeforeLoginTheStatementKeepsTheLoginWindowAway) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLogin* login = Login();
  CDlgLoginSM* statement = holder->GetLoginSMDlg();
  ASSERT_NE(statement, nullptr);
  login->ShowWindow(SW_HIDE);
  statement->ShowWindow(SW_SHOW);
  frame->SendMessage(WM_TRAY_NOTIFY, 128, WM_LBUTTONUP);
  EXPECT_FALSE(login->IsWindowVisible()) << "the statement is up";
  statement->ShowWindow(SW_HIDE);
  // The same click as before; only the statement's visibility has changed, so that alone decides
  // whether the login window returns.
  frame->SendMessage(WM_TRAY_NOTIFY, 128, WM_LBUTTONUP);
  EXPECT_TRUE(login->IsWindowVisible());
  Exit();
}
