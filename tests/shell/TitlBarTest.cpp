// The title bar alone in a frame window of known size: the layout of its parts and of the top
// logo bar, the presses that drag the frame, the double clicks that maximise it, the system menu,
// the caption buttons, the account label and its menu, the skins and the logo pictures.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "marketdata/State.h"
#include "login/websvc/LoginImageCache.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/TitlBar.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"

namespace {

// The frame: records the system commands and caption presses it is sent, and acts on none.
class TitlBarTestFrame : public CWnd {
 public:
  // Message and wParam in order of arrival; the tests clear it before each step they check.
  std::vector<std::pair<UINT, WPARAM>> got;
  // Returning TRUE keeps the two messages from CWnd, so a recorded SC_CLOSE does not destroy the
  // frame and SC_MAXIMIZE does not zoom it. Tests that need a zoomed frame call ShowWindow
  // themselves.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_SYSCOMMAND || msg == WM_NCLBUTTONDOWN) {
      got.push_back({msg, wParam});
      if (result) *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
};

// Gives each test a frame 1000 wide, a temporary program folder with the language files, a fixed
// font size and a trading side whose calls land in `calls`. The bar is not created here, because
// some tests must first write the configuration or pictures it reads when it is made.
class TitlBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    namespace fs = std::filesystem;
    // The language files must be in place before SetLanguage reads them.
    fs::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), fs::copy_options::recursive);
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"title.txt"));
    g_nLogLevel = 1;
    // Drops a text library that an earlier test may have left, so that the language is loaded
    // afresh.
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 1000, 600}, nullptr, 0));
    // The window callbacks read the members when they are called, so a test changes `controller`
    // or `mini` between steps without setting the trading side again.
    side.controllerWindow = [this] { return controller; };
    side.miniModeWindow = [this] { return mini; };
    side.showMiniMode = [this](int flag) { calls.push_back("ShowMiniMode(" + std::to_string(flag) + ")"); };
    side.showIndentPanel = [this] { calls.push_back("ShowIndentPanel"); };
    side.switchDemoToReal = [this] { calls.push_back("switchdemo2real"); };
    side.switchRealToDemo = [this] { calls.push_back("switchreal2demo"); };
    SetAppTradeSide(side);
  }
  // The bar goes before the frame that is its parent. The trading side is cleared because its
  // callbacks point at this fixture, and the singletons return to their defaults for the next
  // test.
  void TearDown() override {
    SetMenuChooser(nullptr);
    bar.DestroyWindow();
    frame.DestroyWindow();
    PumpMessages();
    SetAppTradeSide({});
    SetGuestMode(0);
    CConfig::GetInstance()->SetDemo(0);
    CConfig::GetInstance()->SetStyle(0);
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    delete CClientConfig::GetInstance();
    g_nLogLevel = 0;
  }
  // At 1000 by 30 the bar fills the frame's width, and the expected rectangles of the layout test
  // rest on this size.
  void Make() {
    ASSERT_TRUE(bar.Create(&frame));
    bar.MoveWindow(0, 0, 1000, 30);
    PumpMessages();
  }
  // A press or double click as the message loop hands it to the bar's filters.
  static MSG Mouse(CWnd& wnd, UINT message, CPoint client) {
    // The position is given twice, as a real message carries it: in client coordinates in lParam
    // and in screen coordinates in pt.
    MSG m;
    m.hwnd = wnd.m_hWnd;
    m.message = message;
    m.lParam = MAKELPARAM(client.x, client.y);
    m.pt = client;
    wnd.ClientToScreen(&m.pt);
    return m;
  }
  // Reads the log and cuts the three bracketed fields at the start of a line, so "[1] [a] [b]
  // text" gives "text". Lines without that prefix are left out.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> out;
    std::istringstream in(home.Read("log/title.txt"));
    static const std::regex prefix(R"(^\[\d+\] \[[^\]]*\] \[[^\]]*\] (.*)$)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_match(line, m, prefix)) out.push_back(m[1]);
    return out;
  }

  // The order of the members matters, as they are destroyed in reverse: the folder outlives the
  // windows that use its files, `metrics` outlives `useMetrics`, which holds a pointer to it, and
  // the frame outlives the bar.
  TempHome home;
  // Text measures the same on every machine, which keeps widths derived from text stable.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  TitlBarTestFrame frame;
  CTitlBar bar;
  AppTradeSide side;
  HWND controller = nullptr, mini = nullptr;
  std::vector<std::string> calls;
};

TEST_F(TitlBarTest, LayoutOfTheTitleBarAndItsTopLogoBar) {
  Make();
  frame.ShowWindow(SW_SHOW);
  // Without a menu bar the menu part is an empty strip at the logo's right edge, x 220. Enlarged
  // by 1 on each side it becomes 219 to 221 and -1 to 31, while the top logo bar still begins at
  // 220.
  const struct {
    const char* part;
    CRect got, want;
  } rows[] = {
      {"logo", bar.GetLogoRect(), CRect(0, 0, 220, 30)},
      {"menu, no menu bar, enlarged by 1", bar.GetMenuRect(), CRect(219, -1, 221, 31)},
      {"top logo from the menu's edge", bar.GetTopLogoRect(), CRect(220, 0, 1000, 30)},
      {"system menu", bar.GetSystemMenuRect(), CRect(3, 0, 19, 30)},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.part;
  CRect logo, top;
  // The child windows report screen positions. Turned into the bar's client coordinates they must
  // match the computed layout, which shows that the layout was really applied.
  bar.GetTitleLogo().GetWindowRect(&logo);
  bar.GetTopLogo().GetWindowRect(&top);
  bar.ScreenToClient(&logo);
  bar.ScreenToClient(&top);
  EXPECT_EQ(logo, bar.GetLogoRect());
  EXPECT_EQ(top, bar.GetTopLogoRect());

  // The top logo bar 1000 wide.
  CTopLogoWnd& t = bar.GetTopLogo();
  // Widened from the 780 it has beside the logo, which gives the parts below round numbers to
  // count from.
  t.MoveWindow(0, 0, 1000, 30);
  const CTopLogoWnd::Layout& l = t.GetLayout();
  // The parts are laid out from the right edge. One pixel stays free, then come four buttons of
  // 25, from 999 down to 899, and the account label of 80 down to 819. After a gap of 4 the trade
  // panel takes 26, from 815 to 789. The picture is 210 wide and ends at 745.
  const struct {
    const char* part;
    CRect got, want;
    UINT id;
  } parts[] = {
      {"close", l.close, CRect(974, 0, 999, 29), CTopLogoWnd::kCloseId},
      {"maximise", l.maximize, CRect(949, 0, 974, 30), CTopLogoWnd::kMaximizeId},
      {"minimise", l.minimize, CRect(924, 0, 949, 30), CTopLogoWnd::kMinimizeId},
      {"mini mode", l.miniMode, CRect(899, 0, 924, 30), CTopLogoWnd::kMiniModeId},
      {"account", l.account, CRect(819, 0, 899, 30), CTopLogoWnd::kAccountId},
      {"trade panel", l.tradePanel, CRect(789, 0, 815, 30), CTopLogoWnd::kTradePanelId},
      {"ad", l.ad, CRect(535, 0, 745, 25), 0},
  };
  for (const auto& p : parts) {
    EXPECT_EQ(p.got, p.want) << p.part;
    // The picture has no button, which its id of 0 marks, so its placement is not checked here.
    if (!p.id) continue;
    CRect placed;
    t.Button(p.id).GetWindowRect(&placed);
    t.ScreenToClient(&placed);
    EXPECT_EQ(placed, p.want) << p.part;
    EXPECT_TRUE(t.Button(p.id).IsWindowVisible()) << p.part;
  }
}

TEST_F(TitlBarTest, PressesDragDoubleClicksMaximiseAndTheLeftEdgeOpensTheSystemMenu) {
  Make();
  std::vector<UINT> offered;
  // Stands in for the user: it notes the commands offered and picks Close, so that a system menu
  // that opens ends in an SC_CLOSE at the frame.
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* close = nullptr;
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) {
        offered.push_back(MenuActionId(a));
        if (MenuActionId(a) == SC_CLOSE) close = a;
      }
    return close;
  });
  CTopLogoWnd& t = bar.GetTopLogo();
  // Gives the top logo bar the place the title bar computed for it before points are taken from
  // its layout.
  t.MoveWindow(&bar.GetTopLogoRect());
  const CPoint empty(t.GetLayout().ad.left - 20, 10);  // in the top logo bar, on no button
  // The logo reaches to x 220 and the system menu strip from 3 to 19. So x 100 drags, x 10 drags
  // and then opens the menu, and x 230 lies outside both and does nothing on this window. In the
  // top logo bar a press on a button must not drag the frame.
  const struct {
    const char* name;
    CWnd* wnd;
    UINT message;
    CPoint at;
    std::vector<std::pair<UINT, WPARAM>> frameGets;
    bool systemMenu;
  } rows[] = {
      {"press in the logo", &bar, WM_LBUTTONDOWN, {100, 10}, {{WM_NCLBUTTONDOWN, HTCAPTION}}, false},
      {"press at x 10", &bar, WM_LBUTTONDOWN, {10, 10}, {{WM_NCLBUTTONDOWN, HTCAPTION}, {WM_SYSCOMMAND, SC_CLOSE}}, true},
      {"double click in the logo", &bar, WM_LBUTTONDBLCLK, {100, 10}, {{WM_SYSCOMMAND, SC_MAXIMIZE}}, false},
      {"press right of the logo", &bar, WM_LBUTTONDOWN, {230, 10}, {}, false},
      {"press on the empty top bar", &t, WM_LBUTTONDOWN, empty, {{WM_NCLBUTTONDOWN, HTCAPTION}}, false},
      {"double click on it", &t, WM_LBUTTONDBLCLK, empty, {{WM_SYSCOMMAND, SC_MAXIMIZE}}, false},
      {"press on the close button", &t, WM_LBUTTONDOWN, t.GetLayout().close.CenterPoint(), {}, false},
      {"press on the account label", &t, WM_LBUTTONDOWN, t.GetLayout().account.CenterPoint(), {}, false},
      {"press on the trade-panel button", &t, WM_LBUTTONDOWN, t.GetLayout().tradePanel.CenterPoint(), {}, false},
  };
  for (const auto& r : rows) {
    frame.got.clear();
    offered.clear();
    MSG m = Mouse(*r.wnd, r.message, r.at);
    // The filter is called directly, as the message loop would do it. The pump afterwards delivers
    // what was posted to the frame.
    r.wnd->PreTranslateMessage(&m);
    PumpMessages();
    EXPECT_EQ(frame.got, r.frameGets) << r.name;
    // The commands are compared in menu order; separators were skipped when they were collected.
    if (r.systemMenu) EXPECT_EQ(offered, (std::vector<UINT>{SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}));
    else EXPECT_TRUE(offered.empty()) << r.name;
  }
}

// The system menu's words follow the interface language.
TEST_F(TitlBarTest, TheSystemMenuReadsInTheInterfaceLanguage) {
  Make();
  const int before = CTextRes::GetInstance()->GetLangType();
  std::vector<std::string> texts;
  // Returning null closes the menu without a choice, so this test sends no system command to the
  // frame.
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    texts.clear();
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    return nullptr;
  });
  const struct {
    int language;
    std::vector<std::string> words;
  } rows[] = {
      {0, {"还原(&R)", "最小化(&N)", "最大化(&X)", "关闭(&C)\tAlt+F4"}},
      {1, {"還原(&R)", "最小化(&N)", "最大化(&X)", "關閉(&C)\tAlt+F4"}},
      {2, {"&Restore", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"}},
  };
  for (const auto& r : rows) {
    // The language changes while the bar exists, so the words have to be taken from the text
    // library when the menu opens and not when the bar is made.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(r.language));
    MSG m = Mouse(bar, WM_LBUTTONDOWN, {10, 10});
    bar.PreTranslateMessage(&m);
    PumpMessages();
    EXPECT_EQ(texts, r.words) << r.language;
  }
  SetMenuChooser(nullptr);
  // Puts back the language the fixture chose, after the chooser that refers to the local list has
  // been removed.
  CLangPublic::GetInstance()->SetLanguage(before);
}

// Sends the top logo bar the messages of its buttons and checks what follows from each. The
// maximise message has two outcomes, depending on whether the frame is zoomed. Mini mode calls the
// trading side when its window exists and does nothing visible without it.
TEST_F(TitlBarTest, CaptionButtonsMiniModeAndTradePanel) {
  Make();
  CTopLogoWnd& t = bar.GetTopLogo();
  const struct {
    const char* name;
    UINT message;
    bool zoomed;
    HWND miniWindow;
    std::vector<std::pair<UINT, WPARAM>> frameGets;
    std::vector<std::string> calls;
  } rows[] = {
      {"minimise", CTopLogoWnd::WM_TOPLOGO_MINIMIZE, false, nullptr, {{WM_SYSCOMMAND, SC_MINIMIZE}}, {}},
      {"maximise", CTopLogoWnd::WM_TOPLOGO_MAXIMIZE, false, nullptr, {{WM_SYSCOMMAND, SC_MAXIMIZE}}, {}},
      {"restore", CTopLogoWnd::WM_TOPLOGO_MAXIMIZE, true, nullptr, {{WM_SYSCOMMAND, SC_RESTORE}}, {}},
      {"close", CTopLogoWnd::WM_TOPLOGO_CLOSE, false, nullptr, {{WM_SYSCOMMAND, SC_CLOSE}}, {}},
      {"mini mode", CTopLogoWnd::WM_TOPLOGO_MINI_MODE, false, frame.m_hWnd, {}, {"ShowMiniMode(1)"}},
      {"mini mode without its window", CTopLogoWnd::WM_TOPLOGO_MINI_MODE, false, nullptr, {}, {}},
      {"trade panel", CTopLogoWnd::WM_TOPLOGO_TRADE_PANEL, false, nullptr, {}, {"ShowIndentPanel"}},
  };
  for (const auto& r : rows) {
    // The frame records commands without obeying them, so the zoomed state has to be set here.
    frame.ShowWindow(r.zoomed ? SW_MAXIMIZE : SW_SHOWNORMAL);
    mini = r.miniWindow;
    frame.got.clear();
    calls.clear();
    // Both flags start opposite to what mini mode sets, so a change in either one shows.
    CState::GetInstance()->SetReturnedFromMiniMode(1);
    CState::GetInstance()->SetInMiniMode(0);
    // The checks follow without a pump, so the command has to reach the frame before SendMessage
    // returns.
    EXPECT_EQ(t.SendMessage(r.message, 0, 0), 0) << r.name;
    EXPECT_EQ(frame.got, r.frameGets) << r.name;
    EXPECT_EQ(calls, r.calls) << r.name;
    // Closing and mini mode both clear the returned flag, and mini mode also sets the other one.
    // This holds even without a mini window, where ShowMiniMode is not called.
    const bool flagsChange = r.message == CTopLogoWnd::WM_TOPLOGO_MINI_MODE || r.message == CTopLogoWnd::WM_TOPLOGO_CLOSE;
    EXPECT_EQ(CState::GetInstance()->GetReturnedFromMiniMode(), flagsChange ? 0 : 1) << r.name;
    EXPECT_EQ(CState::GetInstance()->GetInMiniMode(), r.message == CTopLogoWnd::WM_TOPLOGO_MINI_MODE ? 1 : 0) << r.name;
  }
  // The flags live in a singleton, so they are reset for later tests.
  frame.ShowWindow(SW_SHOWNORMAL);
  CState::GetInstance()->SetReturnedFromMiniMode(0);
  CState::GetInstance()->SetInMiniMode(0);
}

TEST_F(TitlBarTest, TheMaximiseButtonShowsTheGlyphOfTheFramesStateInTheSkin) {
  Make();
  CTopLogoWnd& t = bar.GetTopLogo();
  const struct {
    int skin;
    bool zoomed;
    UINT image;
  } rows[] = {{1, false, 667}, {1, true, 665}, {0, false, 5669}, {0, true, 5671}};
  for (const auto& r : rows) {
    // The frame's state is set before ApplySkin, since the picture depends on both: in skin 1 it
    // is 667 for maximise and 665 for restore, in skin 0 it is 5669 and 5671.
    frame.ShowWindow(r.zoomed ? SW_MAXIMIZE : SW_SHOWNORMAL);
    t.ApplySkin(r.skin);
    EXPECT_EQ(t.GetMaximizeImage(), r.image) << r.skin << r.zoomed;
  }
  frame.ShowWindow(SW_SHOWNORMAL);
}

// The caption buttons draw the usual window marks: each button's picture, as drawn, compared
// pixel by pixel with the mark drawn by hand ('X' the mark's white, '.' the button's grey) in
// the 9 x 9 box centred in its 13 x 13 face.
TEST_F(TitlBarTest, TheCaptionButtonsDrawTheWindowMarks) {
  Make();
  frame.ShowWindow(SW_SHOWNORMAL);
  CTopLogoWnd& t = bar.GetTopLogo();
  // The colours compared below, white on grey, are those of skin 1.
  t.ApplySkin(1);
  const struct {
    const char* name;
    bool zoomed;
    // A function rather than a rectangle, because the layout is read after the frame's state and
    // the skin have been set for the row.
    CRect (*where)(const CTopLogoWnd::Layout&);
    const char* mark[9];
  } rows[] = {
      {"close", false, [](const CTopLogoWnd::Layout& l) { return l.close; },
       {"X.......X", ".X.....X.", "..X...X..", "...X.X...", "....X....", "...X.X...", "..X...X..", ".X.....X.", "X.......X"}},
      {"minimise", false, [](const CTopLogoWnd::Layout& l) { return l.minimize; },
       {".........", ".........", ".........", ".........", ".........", ".........", ".........", "XXXXXXXXX", "XXXXXXXXX"}},
      {"maximise", false, [](const CTopLogoWnd::Layout& l) { return l.maximize; },
       {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.......X", "X.......X", "X.......X", "XXXXXXXXX"}},
      {"restore", true, [](const CTopLogoWnd::Layout& l) { return l.maximize; },
       {"..XXXXXXX", "..X.....X", "XXXXXXX.X", "X.....X.X", "X.....X.X", "X.....X.X", "X.....XXX", "X.....X..", "XXXXXXX.."}},
      {"mini mode", false, [](const CTopLogoWnd::Layout& l) { return l.miniMode; },
       {"XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X...XXXXX", "X...XXXXX", "X...XXXXX", "X...XXXXX", "XXXXXXXXX"}},
  };
  for (const auto& r : rows) {
    frame.ShowWindow(r.zoomed ? SW_MAXIMIZE : SW_SHOWNORMAL);
    t.ApplySkin(1);
    // The buttons are child windows, so they are included in the redraw; it is done at once so
    // that the picture below shows the new state.
    t.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    const QImage shot = RenderWindow(t.m_hWnd);
    const CRect button = r.where(t.GetLayout());
    // The face: the first grey pixel, scanning the button's rows from the top.
    const QColor grey(0x7A, 0x7A, 0x7A);
    CPoint face(-1, -1);
    // The outer loop ends once a pixel is found. The first grey one is the upper left corner of
    // the face, and the mark's box is measured from there.
    for (int y = button.top; y < button.bottom && face.x < 0; ++y)
      for (int x = button.left; x < button.right; ++x)
        if (QColor(shot.pixel(x, y)) == grey) {
          face = CPoint(x, y);
          break;
        }
    // Stops here if no grey was found, since the pixels below would otherwise be read from a false
    // position.
    ASSERT_GE(face.x, 0) << r.name;
    std::string drawn, expected;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        // The box of 9 in a face of 13 leaves 2 on each side, so the mark covers offsets 2 to 10
        // from the corner.
        const QColor c(shot.pixel(face.x + 2 + x, face.y + 2 + y));
        // Another colour becomes '?', which matches no expected mark, so a smoothed edge fails as
        // well.
        drawn += c == QColor(255, 255, 255) ? 'X' : c == grey ? '.' : '?';
      }
      drawn += '\n';
      // Built line by line like the drawn text, so a failure prints the two marks as small
      // pictures.
      expected += std::string(r.mark[y]) + '\n';
    }
    EXPECT_EQ(drawn, expected) << r.name;
  }
  frame.ShowWindow(SW_SHOWNORMAL);
  const QImage shot = RenderWindow(t.m_hWnd);
  EXPECT_TRUE(shot.scaled(shot.width() * 4, shot.height() * 4)
                  .save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/caption-buttons-x4.png")));
}

TEST_F(TitlBarTest, TheAccountLabelItsMenuAndTheSwitch) {
  // The menu offers the other kind of account: 1825 leads from demo to real, 1826 back. A guest
  // gets no menu, and the command sent anyway must do nothing. Without a controller window the
  // menu still appears, but the command neither calls the trading side nor logs.
  const struct {
    const char* name;
    int demo;
    int guest;
    bool controllerExists;
    CString text;
    std::vector<UINT> menu;
    std::vector<std::string> calls;
    const char* line;
  } rows[] = {
      {"demo", 1, 0, true, CString(u"模拟账户"), {1825}, {"switchdemo2real"},
       "[realdemo] maindlg::switchaccountlogin 'demo->real' start"},
      {"real", 0, 0, true, CString(u"真实账户"), {1826}, {"switchreal2demo"},
       "[realdemo] maindlg::switchaccountlogin 'real->demo' start"},
      {"guest", 1, 1, true, u"游客", {}, {}, nullptr},
      {"no controller", 1, 0, false, CString(u"模拟账户"), {1825}, {}, nullptr},
  };
  Make();
  CTopLogoWnd& t = bar.GetTopLogo();
  std::vector<UINT> offered;
  std::vector<QString> texts;
  // Collects the entries and chooses none; the command is sent by hand afterwards, which also
  // covers the guest, who has no entry to choose.
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) offered.push_back(MenuActionId(a)), texts.push_back(a->text());
    return nullptr;
  });
  for (const auto& r : rows) {
    CConfig::GetInstance()->SetDemo(r.demo);
    SetGuestMode(r.guest);
    controller = r.controllerExists ? frame.m_hWnd : nullptr;
    // The label is set again after the account kind and the guest mode have changed; the guest
    // text wins although demo is 1.
    t.UpdateAccountText();
    EXPECT_EQ(t.GetAccountText(), r.text) << r.name;
    offered.clear();
    texts.clear();
    t.SendMessage(CTopLogoWnd::WM_TOPLOGO_ACCOUNT, 0, 0);
    EXPECT_EQ(offered, r.menu) << r.name;
    if (!r.menu.empty()) { EXPECT_EQ(texts.front(), r.demo ? QString("真实") : QString("模拟")) << r.name; }
    calls.clear();
    // The last log line counts as new only if the log has grown, so a line of an earlier row is
    // not taken for this one.
    const std::size_t before = LogTexts().size();
    t.SendMessage(WM_COMMAND, r.demo ? 1825 : 1826, 0);
    EXPECT_EQ(calls, r.calls) << r.name;
    const std::vector<std::string> lines = LogTexts();
    const bool logged = lines.size() > before && r.line && lines.back() == r.line;
    EXPECT_EQ(logged, r.line != nullptr) << r.name;
  }
  // The language change (kind 23) sets the text again.
  SetGuestMode(0);
  CConfig::GetInstance()->SetDemo(1);
  t.SendMessage(WM_USER + 1, 23, 0);
  EXPECT_EQ(t.GetAccountText(), CString(u"模拟账户"));
}

TEST_F(TitlBarTest, TheLogoOfTheStyleFromTheConfiguredOrTheDefaultFile) {
  // Saves a picture in one plain colour. The widths of 100, 110 and 120 tell the files apart,
  // since the loaded image does not give its name.
  auto picture = [&](const std::string& name, int width) {
    QImage image(width, 20, QImage::Format_ARGB32);
    image.fill(qRgb(200, 150, 50));
    home.MakeDir("img");
    ASSERT_TRUE(image.save(QString::fromStdString(home.Path("img/" + name)), "PNG"));
  };
  picture("main-logo.png", 100);
  picture("main-logo-white.png", 110);
  picture("brand.png", 120);
  const struct {
    const char* pic;  // the [PIC] section
    int style;
    int width;        // 0: nothing drawn
  } rows[] = {
      {"", 0, 100}, {"", 1, 110}, {"[PIC]\nmain-logo=brand.png\n", 0, 120}, {"[PIC]\nmain-logo=gone.png\n", 0, 0},
  };
  for (const auto& r : rows) {
    home.Write("config/zkclt.ini", r.pic);
    // The configuration is read when its instance is made, so the old one must go for the new file
    // to count.
    delete CClientConfig::GetInstance();
    CConfig::GetInstance()->SetStyle(r.style);
    CTitleLogo logo;
    Gdiplus::Image* shown = logo.CurrentLogo();
    EXPECT_EQ(shown ? int(shown->GetWidth()) : 0, r.width) << r.pic << " style " << r.style;
  }
  // The white style shows the light logo at the next paint, at (5, 2) (the logos are read when
  // the bar is made).
  home.Write("config/zkclt.ini", "");
  delete CClientConfig::GetInstance();
  CTitlBar made;
  ASSERT_TRUE(made.Create(&frame));
  made.MoveWindow(0, 0, 1000, 30);
  frame.ShowWindow(SW_SHOW);
  // Changed after the bar was made, so it is the paint that has to choose the light logo.
  CConfig::GetInstance()->SetStyle(1);
  made.GetTitleLogo().Invalidate(FALSE);
  made.GetTitleLogo().UpdateWindow();
  const QImage shot = RenderWindow(made.GetTitleLogo().m_hWnd);
  // Drawn from (5, 2), a logo 110 wide covers x 5 to 114. So 6 is inside it, 4 lies to its left,
  // and 116 is past its right edge and must have the same background as 200.
  EXPECT_EQ(QColor(shot.pixel(6, 3)), QColor(200, 150, 50));
  EXPECT_EQ(QColor(shot.pixel(6 + 110, 3)), QColor(shot.pixel(200, 3))) << "110 wide: the light logo";
  EXPECT_NE(QColor(shot.pixel(4, 3)), QColor(200, 150, 50));
  EXPECT_TRUE(RenderWindowToPng(made.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/titlebar-light.png"));
  made.DestroyWindow();
}

TEST_F(TitlBarTest, ThePromotionalPictureOfTheLoginImageCache) {
  // A one-frame GIF and a PNG of the cache's picture folder.
  home.MakeDir("ad");
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
                               0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
  home.Write("ad/101.GIF", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  QImage png(210, 25, QImage::Format_ARGB32);
  png.fill(qRgb(10, 200, 30));
  // The local name consists of the record's number, "(demo)" for the demo account and the
  // extension of the source, so a.GIF is found as 101.GIF and b.png as 101(demo).png.
  ASSERT_TRUE(png.save(QString::fromStdString(home.Path("ad/101(demo).png")), "PNG"));
  std::vector<CString> opened;
  // Takes the place of the system's open call, so a click is noted here and starts no browser.
  SetOpenService([&](const CString& target) {
    opened.push_back(target);
    return true;
  });
  const struct {
    int demo;
    const char* source;
    const char* link;
    int mode;
  } rows[] = {{0, "http://ads/a.GIF", "https://broker.example/promo", 2}, {1, "http://ads/b.png", "", 1}};
  // The GIF is expected in mode 2 and has a link; the PNG is expected in mode 1 and has none.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.source);
    // The records are kept apart for the demo and the real account, so this flag has to agree with
    // SetDemo below.
    LoginImageCache::GetInstance()->SetRecordsForTests(r.demo == 1, LoginImageCache::kTopLogoPicture,
                                                      {{r.link, "caption", r.source}});
    CConfig::GetInstance()->SetDemo(r.demo);
    CTitlBar made;
    ASSERT_TRUE(made.Create(&frame));
    made.MoveWindow(0, 0, 1000, 30);
    CTopLogoWnd& top = made.GetTopLogo();
    // The same width as in the layout test, so the picture is expected in the same rectangle.
    top.MoveWindow(0, 0, 1000, 30);
    PumpMessages();
    // Called once the bar has its final size and the cache has its record, as both decide what is
    // shown and where.
    top.LoadAd();
    EXPECT_EQ(top.GetAdMode(), r.mode);
    EXPECT_EQ(top.GetAdLink(), CString::FromUtf8(r.link));
    const CRect& ad = top.GetLayout().ad;
    EXPECT_EQ(ad, CRect(535, 0, 745, 25));
    ASSERT_TRUE(top.GetAdWindow());
    top.UpdateWindow();
    CRect placed;
    ::GetWindowRect(top.GetAdWindow(), &placed);
    top.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), ad.TopLeft());
    EXPECT_EQ(placed.Size(), CSize(210, 25));
    // The hand and the click only with a link.
    opened.clear();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // The cursor was just set to the arrow, so a hand left over from the first row cannot pass for
    // one in the second.
    const CPoint in = ad.CenterPoint();
    top.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(in.x, in.y));
    EXPECT_EQ(::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND), r.link[0] != 0);
    top.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(in.x, in.y));
    EXPECT_EQ(opened.size(), r.link[0] ? 1u : 0u);
    // Asked while the bar still exists; the file must be there until the window is destroyed.
    const CString file = top.GetAdFile();
    EXPECT_TRUE(std::filesystem::exists(file.ToUtf8()));
    made.DestroyWindow();
  }
  // The bar deletes its local picture when it goes.
  EXPECT_FALSE(std::filesystem::exists(home.Path("ad/101(demo).png")));
  EXPECT_FALSE(std::filesystem::exists(home.Path("ad/101.GIF")));
  // The service refers to the local list `opened`, so it is removed before the test returns. The
  // records of both account kinds are emptied too, as the cache is shared.
  SetOpenService(nullptr);
  LoginImageCache::GetInstance()->SetRecordsForTests(false, LoginImageCache::kTopLogoPicture, {});
  LoginImageCache::GetInstance()->SetRecordsForTests(true, LoginImageCache::kTopLogoPicture, {});
}

}  // namespace
