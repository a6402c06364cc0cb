// The order and position panel's frame: what its initialisation makes, the expanded flag, the
// floating size, the pages and their controls, the mouse, the layout table, the tab captions,
// showing, emptying, relabelling, re-colouring, the skins and the pictures.
#include <QImage>

#include "IndentPanelKit.h"
#include "controls/DialogToolTip.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/app/CorvaneApp.h"

namespace {

// Reads the window's own WS_VISIBLE bit and not IsWindowVisible, so the answer does not depend on
// whether the panel around the control is visible. A window that was not created counts as hidden,
// because the handle is tested before the style is asked for.
bool Shown(const CWnd& w) { return w.m_hWnd && (w.GetStyle() & WS_VISIBLE); }

CString Caption(const CWnd& w) {
  CString text;
  w.GetWindowText(text);
  return text;
}

// A position of XAUUSD in the store and its row in the panel's positions grid.
VRM2_CHICANG_INDENT GoldPosition(DWORD id, BYTE direction, double open) {
  // The key is the id in decimal, so 7001 becomes "7001", the text the tests also write in column
  // 11 of the positions grid to tie a row to its record. The product comes from the store, which
  // must therefore hold XAUUSD already.
  VRM2_CHICANG_INDENT p;
  p.key = FormatString(u"%u", id);
  p.symbol = "XAUUSD";
  p.volume = 0.10;
  p.direction = direction;
  p.openPrice = open;
  p.product = Store().FindProduct("XAUUSD");
  return p;
}

}  // namespace

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class IndentFrameTest : public IndentPanelTest {};

TEST_F(IndentFrameTest, InitialisationMakesTheGridsButtonsAndChildren) {
  // The file must be written before the panel is opened, because the headers are made then. The
  // columns marked -1 below expect this "Fee".
  home.Write("config/zkclt.ini", "[TEXT]\ncommission-name=Fee\n");
  delete CClientConfig::GetInstance();
  // Starting as a floating pane keeps the title strip hidden, so that the later change to docked
  // can be seen to bring it out.
  panes.m_nState = CPaneManager::kStateFloating;
  CDlgIndent& p = OpenWide();

  struct Header {
    const CtrlDll::CGridCtrl2* grid;
    std::vector<int> ids;
  };
  // Text ids in column order, one list for each grid. -1 marks the column whose caption comes from
  // the client configuration instead of the text table. An id may recur: 30174 heads a column in
  // both the deals and the pending grid.
  const Header headers[] = {
      {&p.m_gridPositions, {29264, 29267, 29270, 29273, 29276, 29279, 29282, -1, 29288, 29291, 29294, 29297}},
      {&p.m_gridDeals, {30087, 30174, 30090, 30093, 30096, 30099, 30102, -1, 30105, 30108, 61468}},
      {&p.m_gridPending, {30150, 30153, 30156, 30603, 30159, 30162, 30165, 30168, 30171, 30174}},
      {&p.m_gridProfit, {30210, 30213, 30216, 30219, 30222, 30225, -1, 30228, 30234, 30237, 30240, 30243}},
      {&p.m_gridMessages, {30060, 30063, 30066}},
      {&p.m_gridSummary[0], {25003, 25006, 25009, 25012, 25015}},
      {&p.m_gridSummary[1], {25100, 25103, 25106, 25109}},
      {&p.m_gridSummary[2], {25200, 25203, 25206}},
      {&p.m_gridSummary[3], {25300, 25203, 25306, 25309, 31372, 25312}},
  };
  for (const Header& h : headers) {
    // This has to stop the test when it fails, since the loop below reads one header cell for each
    // expected id and would run past the last column of a grid that is too short. The single row
    // expected next is the header.
    ASSERT_EQ(h.grid->GetColumnCount(), int(h.ids.size())) << h.grid->GetDlgCtrlID();
    EXPECT_EQ(h.grid->GetRowCount(), 1) << h.grid->GetDlgCtrlID();
    for (int c = 0; c < int(h.ids.size()); ++c)
      EXPECT_EQ(h.grid->GetItemText(0, c), h.ids[c] < 0 ? CString(u"Fee") : T(h.ids[c]))
          << h.grid->GetDlgCtrlID() << " column " << c;
  }
  // The account table: 9 rows of labels, hidden by the layout.
  ASSERT_EQ(p.m_gridAccount.GetRowCount(), 9);
  const int labels[] = {16018, 16021, 16024, 16027, 16030, 16033, 46156, 46159};
  // Row 0 is left out, so the label index runs one behind the row: row 1 has text 16018 and row 8
  // has text 46159.
  for (int row = 1; row < 9; ++row) EXPECT_EQ(p.m_gridAccount.GetItemText(row, 0), T(labels[row - 1]));
  EXPECT_EQ(p.m_gridAccount.GetColumnWidth(1), 138);
  EXPECT_FALSE(Shown(p.m_gridAccount));
  EXPECT_NE(FindDialogToolTip(p.m_hWnd), nullptr) << "the positions grid's tip";

  // Buttons: id, caption, shown on page 0 or hidden.
  struct Button {
    UINT id;
    CString caption;
    bool shown;
  };
  // The arrow on button 6001 is the one an expanded panel has, so this table holds only for a
  // panel that opened with its summaries showing on page 0.
  const Button buttons[] = {
      {5001, T(23340), false}, {6001, T(60900) + u"》", true}, {5002, T(46111), true}, {5003, T(46114), false},
      {5004, T(46117), false}, {5005, T(63505), true},         {5006, T(7678), false},  {5007, u"", true},
      {5008, u"", true},
  };
  for (const Button& b : buttons) {
    CWnd* w = p.GetDlgItem(b.id);
    ASSERT_NE(w, nullptr) << b.id;
    EXPECT_EQ(Caption(*w), b.caption) << b.id;
    EXPECT_EQ(Shown(*w), b.shown) << b.id;
  }
  EXPECT_TRUE(p.m_btnAccountHide.m_image.IsLoaded());
  EXPECT_TRUE(p.m_btnDeposit.m_image.IsLoaded()) << "the deposit image of the server settings";

  // The title strip shows only while the pane manager docks the panel; the report page is a true
  // child that nothing shows.
  ASSERT_TRUE(p.m_pTitle && p.m_pTitle->m_hWnd);
  EXPECT_FALSE(Shown(*p.m_pTitle));
  panes.m_nState = CPaneManager::kStateDocked;
  // The layout decides whether the title strip shows, so it is run again after the pane manager's
  // state has changed.
  p.LayoutControls();
  EXPECT_TRUE(Shown(*p.m_pTitle));
  CRect title;
  p.m_pTitle->GetWindowRect(&title);
  EXPECT_EQ(title.Height(), 25);
  ASSERT_EQ(web.reports.size(), 1u);
  FakeReportPage* report = web.reports.front();
  EXPECT_EQ(report->templateId_, CDlgIndent::kReportTemplate);
  EXPECT_EQ(::GetParent(report->GetTradeHwnd()), p.m_hWnd);
  // GetParent also returns the owner of a popup window, so the check above would pass for an owned
  // popup too. The WS_CHILD bit is what proves a real child.
  EXPECT_TRUE(::GetWindowLongW(report->GetTradeHwnd(), GWL_STYLE) & WS_CHILD);
  EXPECT_FALSE(::IsWindowVisible(report->GetTradeHwnd()));

  // The stores' notices reach the panel.
  PumpMessages();
  // The queue was emptied just before, so the messages gathered below can only come from these
  // three notices, one from each source.
  CConfig::GetInstance()->NotifyAll(23, 0);
  CUserUsageHabit::GetInstance()->NotifyAll(181, 0);
  Store().NotifyWindows(174, 0);
  std::vector<WPARAM> kinds;
  MSG m;
  while (PeekMessageW(&m, p.m_hWnd, WM_USER + 1, WM_USER + 1, PM_REMOVE)) kinds.push_back(m.wParam);
  // The message number is the same for the three, and wParam carries the kind. Posted messages
  // keep their order, so the kinds must come out as they were sent.
  EXPECT_EQ(kinds, (std::vector<WPARAM>{23, 181, 174}));
}

TEST_F(IndentFrameTest, TheExpandedFlagComesFromTheUsersDefaultIndentSection) {
  struct Case {
    const char* ini;
    int expanded;
  };
  const Case cases[] = {
      {nullptr, 1},                                // no section: the first run shows the summaries
      {"[DefaultIndent]\nother=1\n", 0},           // the section without the key
      {"[DefaultIndent]\nbtnExpand=1\n", 1},
      {"[DefaultIndent]\nbtnExpand=0\n", 0},
  };
  // The file is removed before each case so that the first one meets no file at all and no case
  // inherits the section of the one before.
  for (const Case& c : cases) {
    std::filesystem::remove(home.Path("UserData/80001/setting.ini"));
    if (c.ini) home.Write("UserData/80001/setting.ini", c.ini);
    // A new panel for each case, and no window is made: construction alone must read the file, set
    // the flag and hand the same value to the configuration.
    CDlgIndent p;
    EXPECT_EQ(p.m_bExpanded, c.expanded) << (c.ini ? c.ini : "none");
    EXPECT_EQ(CConfig::GetInstance()->GetOrderPanelExpanded(), c.expanded);
  }
}

TEST_F(IndentFrameTest, TheFloatingSizeAddsTheFramesWidthAndTakesOffItsHeight) {
  // A made-up frame of 16 by 40 pixels, so the two adjustments can be told apart in the numbers.
  // The saved 900 by 200 lies below the floor of 1130 by 320, so the window becomes 1130 + 16 =
  // 1146 wide and 320 - 40 = 280 high.
  SetFloatFrameExtent([](int* w, int* h) { *w = 16, *h = 40; });
  home.Write("UserData/80001/setting.ini", "[IndentInfo]\nFloatWidth=900\nFloatHeight=200\n");
  CDlgIndent& p = Open();
  CRect r;
  p.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 1130 + 16);
  EXPECT_EQ(r.Height(), 320 - 40);
  // The user's habits take the raised size without the frame adjustment: 1130 and not 1146, 320
  // and not 280.
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nIndentFloatWidth, 1130);
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nIndentFloatHeight, 320);
  // Wider than the test's screen, the panel starts at the work area's left edge (centred over its
  // owner it would start left of the screen).
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The left-edge check below has a meaning only where the 1146 pixels do not fit in the work
  // area, so the test stops on a wider screen.
  ASSERT_GT(r.Width(), work.right - work.left);
  EXPECT_EQ(r.left, work.left);

  // A saved size is what the screen holds: a width past it keeps the floor (this screen is
  // narrower than 1500), a height within it is taken.
  home.Write("UserData/80001/setting.ini", "[IndentInfo]\nFloatWidth=1500\nFloatHeight=400\n");
  // Reads the file again for the window that is already open. The height of 400 is accepted and
  // becomes 400 - 40 = 360, while the width falls back to 1130 before the frame's 16 are added.
  p.RestoreFloatSize();
  p.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 1130 + 16);
  EXPECT_EQ(r.Height(), 360);
  // A damaged file's sizes: never taller than the screen.
  home.Write("UserData/80001/setting.ini", "[IndentInfo]\nFloatWidth=999999999\nFloatHeight=999999999\n");
  p.RestoreFloatSize();
  p.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 1130 + 16);
  // The two directions end differently: a width that is too large returns to the floor, while a
  // height that is too large stops at the height of the whole virtual screen, with no 40 taken
  // off.
  EXPECT_EQ(r.Height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TEST_F(IndentFrameTest, EachPageShowsItsListSummaryAndButtons) {
  CDlgIndent& p = OpenWide();
  // summary1 and summary4 stand for m_gridSummary[0] and m_gridSummary[3]. The two grids between
  // them are checked apart, and closeMode also decides the batch button as modify also decides the
  // cancel button.
  struct Case {
    int page;
    bool expanded;
    bool summary1, summary4, expand, closeMode, modify;
    UINT toggleText;
  };
  const Case cases[] = {
      {0, true, true, false, true, true, false, 60900},    {0, false, false, false, true, true, false, 60900},
      {1, true, false, false, false, false, true, 60900},  {1, false, false, false, false, false, true, 60900},
      {2, true, false, false, false, false, false, 60900}, {3, true, false, true, true, false, false, 60903},
      {3, false, false, false, true, false, false, 60903}, {4, true, false, false, false, false, false, 60900},
  };
  for (const Case& c : cases) {
    // The flag and the page are set directly, without a click, so the two update calls below must
    // bring every control into line from these two values alone.
    p.m_bExpanded = c.expanded;
    // Summaries start shown so that the page switch is seen hiding the ones it must.
    for (auto& grid : p.m_gridSummary) grid.ShowWindow(c.expanded ? SW_SHOW : SW_HIDE);
    p.m_nCurPage = c.page;
    p.UpdatePageLayout();
    p.UpdateToggleCaption();
    const std::string at = "page " + std::to_string(c.page) + (c.expanded ? " expanded" : " collapsed");
    for (int page = 0; page < CDlgIndent::kPageCount; ++page) {
      // Control ids in page order, which is not their numeric order: page 1 has list 1372 and page
      // 2 has list 1371.
      const UINT ids[] = {1370, 1372, 1371, 1373, 1374};
      EXPECT_EQ(Shown(*p.GetDlgItem(ids[page])), page == c.page) << at << " list " << ids[page];
    }
    EXPECT_EQ(Shown(p.m_gridSummary[0]), c.summary1) << at;
    EXPECT_EQ(Shown(p.m_gridSummary[3]), c.summary4) << at;
    // Only the expanded cases say something about these two grids. All four summaries began shown
    // there, so one that is hidden now was hidden by the page switch, and one still shown was left
    // untouched.
    if (c.expanded) {
      EXPECT_EQ(Shown(p.m_gridSummary[1]), c.page == 1) << at << ": 2802 only left alone on its page";
      EXPECT_EQ(Shown(p.m_gridSummary[2]), c.page == 2) << at << ": 2803 only left alone on its page";
    }
    EXPECT_EQ(Shown(p.m_btnExpand), c.expand) << at;
    EXPECT_EQ(Shown(p.m_btnCloseMode), c.closeMode) << at;
    EXPECT_EQ(Shown(p.m_btnModify), c.modify) << at;
    EXPECT_EQ(Shown(p.m_btnCancel), c.modify) << at;
    EXPECT_EQ(Shown(p.m_btnBatch), c.closeMode) << at << ": the batch close stands beside the close mode";
    for (const CWnd* never : {static_cast<CWnd*>(&p.m_btnClose), static_cast<CWnd*>(&p.m_btnCloseOption)})
      EXPECT_FALSE(Shown(*never)) << at;
    // The caption is checked on every page, even where the button is hidden. Page 3 has a text of
    // its own, 60903, and the arrow follows the expanded flag alone.
    EXPECT_EQ(Caption(p.m_btnExpand), T(int(c.toggleText)) + (c.expanded ? u"》" : u"《")) << at;
  }
}

TEST_F(IndentFrameTest, TabsTakeTheHandAndClicksAndTheMessageStripOpensTheMessages) {
  CDlgIndent& p = Open();
  // Packs the centre of a rectangle the way mouse messages carry a point. The tab and strip
  // rectangles are in client coordinates already, so no conversion is needed.
  auto at = [](const CRect& r) { return MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y); };
  p.SendMessage(WM_MOUSEMOVE, 0, at(p.m_rcTabs[2]));
  // The hover number is one above the tab's index, 3 for m_rcTabs[2], while CurrentPage counts
  // from zero and gives 2 for the same tab.
  EXPECT_EQ(p.m_nHoverTab, 3);
  // The answer rests on the hover number set by the mouse move before it, so the move has to come
  // first. TRUE tells Windows that the panel has set the cursor itself.
  EXPECT_EQ(p.SendMessage(WM_SETCURSOR, WPARAM(p.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  p.SendMessage(WM_LBUTTONUP, 0, at(p.m_rcTabs[2]));
  EXPECT_EQ(p.CurrentPage(), 2);
  EXPECT_TRUE(Shown(p.m_gridDeals));

  // The current tab again: the page stays, its caption and picture are only redone.
  p.SendMessage(WM_LBUTTONUP, 0, at(p.m_rcTabs[2]));
  EXPECT_EQ(p.CurrentPage(), 2);

  // Off the tabs the cursor is the default one.
  CRect client;
  p.GetClientRect(&client);
  p.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 50, client.bottom - 60));
  EXPECT_EQ(p.m_nHoverTab, -1);
  // FALSE leaves the cursor to the default handling. The move before this line put the hover
  // number back to -1; without that the hand would stay.
  EXPECT_EQ(p.SendMessage(WM_SETCURSOR, WPARAM(p.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), FALSE);

  // The message strip: nothing while it is empty, page 4 once a message is in it.
  p.SendMessage(WM_LBUTTONUP, 0, at(p.m_rcStripText));
  EXPECT_EQ(p.CurrentPage(), 2);
  TradeMessage message;
  message.time = kServerTime;
  message.title = u"开仓";
  message.text = u"买入 XAUUSD 0.10";
  p.AddTradeLog(message);
  // The earlier click hit the strip's text and this one its right part, so a click on the right
  // part is shown to open the messages too.
  p.SendMessage(WM_LBUTTONUP, 0, at(p.m_rcStripRight));
  EXPECT_EQ(p.CurrentPage(), 4);
  EXPECT_TRUE(Shown(p.m_gridMessages));

  // The side edges of a floating panel do not size it; the top and bottom do.
  const std::pair<LRESULT, LRESULT> hits[] = {{HTLEFT, HTNOWHERE},       {HTRIGHT, HTNOWHERE},
                                              {HTTOPLEFT, HTNOWHERE},    {HTTOPRIGHT, HTNOWHERE},
                                              {HTBOTTOMLEFT, HTNOWHERE}, {HTBOTTOMRIGHT, HTNOWHERE},
                                              {HTTOP, HTTOP},            {HTBOTTOM, HTBOTTOM},
                                              {HTCLIENT, HTCLIENT}};
  // The corners are refused together with the sides because dragging one would change the width as
  // well as the height. Codes that have nothing to do with width come back unchanged.
  for (const auto& [hit, answer] : hits) EXPECT_EQ(CDlgIndent::PanelHitCode(hit), answer) << hit;

  // Zeroed first, so the minimum sizes read below cannot be leftovers. The smallest width while
  // dragging, 1024, is lower than the 1130 that a restored size is raised to.
  MINMAXINFO info{};
  p.SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 1024);
  EXPECT_EQ(info.ptMinTrackSize.y, 22);
}

TEST(IndentLayoutTest, RectanglesForTheClientAreaPlacementAndLanguage) {
  const CRect client(0, 0, 1280, 300);
  // After the client area come the placement (2 is docked), the expanded flag, the English flag
  // and whether the grids exist; a later call adds the width the positions list needs. The
  // function takes plain values and needs no window, hence the bare TEST.
  const IndentLayout docked = LayoutIndentPanel(client, 2, false, false, true);
  EXPECT_EQ(docked.titleHeight, 25);
  // The tabs start where the account band ends, at x = 240, and directly below the 25 pixel title
  // strip. They are 22 pixels high.
  EXPECT_EQ(docked.tabs[0], CRect(240, 25, 305, 47));
  EXPECT_EQ(docked.tabs[1], CRect(305, 25, 385, 47));
  // The collapsed positions list stops 40 pixels before the right edge to leave room for the 27
  // pixel expand bar, while the wide lists run to 5 pixels before the edge.
  EXPECT_EQ(docked.positions, CRect(250, 55, 1240, 290));
  EXPECT_EQ(docked.wideLists, CRect(250, 55, 1275, 290));
  EXPECT_EQ(docked.expandBar, CRect(1253, 45, 1280, 300)) << "below the tab row and its buttons";
  EXPECT_TRUE(docked.summaries.IsRectEmpty());
  EXPECT_EQ(docked.accountBand, CRect(0, 26, 240, 299));
  EXPECT_EQ(docked.accountLabels[0], CRect(7, 26, 97, 50));
  // The account rows are 24 pixels apart: the last one, index 7, starts at 26 + 7 * 24 = 194.
  EXPECT_EQ(docked.accountValues[7], CRect(97, 194, 219, 218));
  EXPECT_EQ(docked.accountHideButton, CRect(219, 28, 239, 48));
  EXPECT_EQ(docked.depositButton, CRect(219, 52, 239, 72));
  EXPECT_EQ(docked.closeModeButton, CRect(1020, 26, 1090, 46));
  EXPECT_EQ(docked.closeOptionButton, CRect(1100, 26, 1170, 46));
  EXPECT_EQ(docked.modifyButton, CRect(1110, 26, 1180, 46));
  EXPECT_EQ(docked.cancelButton, CRect(1190, 26, 1260, 46));
  EXPECT_EQ(docked.batchButton, CRect(930, 26, 1010, 46));
  // The caption starts at the same x as the close-option button and also covers the places of the
  // modify and cancel buttons. This works because the page switch never shows those buttons
  // together with the caption's page, so a change to that switch must keep them apart.
  EXPECT_EQ(docked.closeCaption, CRect(1100, 26, 1270, 46));

  const IndentLayout expanded = LayoutIndentPanel(client, 2, true, false, true);
  EXPECT_EQ(expanded.positions.right, 770);
  // The expanded bar stands 500 pixels from the right edge: 1280 - 500 = 780. The positions list
  // ends 10 pixels before it, and the summary begins where the 27 pixel bar ends, at 807.
  EXPECT_EQ(expanded.expandBar, CRect(780, 45, 807, 300));
  EXPECT_EQ(expanded.summaries, CRect(807, 55, 1275, 290));
  EXPECT_EQ(expanded.wideLists.right, 1275) << "the deals, pending and message lists keep their width";
  // In a narrower panel the expanded bar would cover the last tabs' texts: it starts below them.
  const IndentLayout narrow = LayoutIndentPanel(CRect(0, 0, 1024, 300), 2, true, false, true);
  // Again 500 pixels from the right edge, 1024 - 500 = 524, but the top is 47, the bottom of the
  // tabs, instead of 45.
  EXPECT_EQ(narrow.expandBar, CRect(524, 47, 551, 300));
  EXPECT_LT(narrow.expandBar.left, narrow.tabs[4].right);

  // The summary leaves the positions list the width its columns up to the profit need, and folds
  // away (the collapsed layout) when it would be narrower than 200 pixels.
  struct Need {
    int need;
    int positionsRight;
    CRect summaries;
  };
  // The list starts at x = 250. A need of 500 ends at 750, which is inside the usual 770, so
  // nothing moves. A need of 600 ends at 850; with 10 pixels of gap and 27 of bar the summary
  // starts at 887. A need of 788 leaves exactly 200 pixels, 1075 to 1275, which is still accepted.
  const Need needs[] = {
      {500, 770, CRect(807, 55, 1275, 290)},  // room for both: as designed
      {600, 850, CRect(887, 55, 1275, 290)},  // the summary narrows
      {788, 1038, CRect(1075, 55, 1275, 290)},
      {789, 1240, CRect()},                   // 199 pixels left for it: folded
  };
  for (const Need& n : needs) {
    const IndentLayout l = LayoutIndentPanel(client, 2, true, false, true, n.need);
    EXPECT_EQ(l.positions.right, n.positionsRight) << n.need;
    EXPECT_EQ(l.summaries, n.summaries) << n.need;
  }

  // Floating (placement 1) or closed: no title strip, everything 25 pixels higher.
  const IndentLayout floating = LayoutIndentPanel(client, 1, false, false, true);
  EXPECT_EQ(floating.titleHeight, 0);
  EXPECT_EQ(floating.tabs[0], CRect(240, 0, 305, 22));
  // Only the top moves up. The bottom stays at 290, so the list grows from 235 to 260 pixels.
  EXPECT_EQ(floating.positions, CRect(250, 30, 1240, 290));

  const IndentLayout english = LayoutIndentPanel(client, 2, false, true, true);
  const int widths[] = {120, 130, 120, 140, 140};
  // These are the widths before any caption has been measured; the English ones are larger from
  // the start.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(english.tabs[i].Width(), widths[i]) << i;

  const IndentLayout early = LayoutIndentPanel(client, 2, false, false, false);
  EXPECT_FALSE(early.placed) << "nothing but the tabs before the grids exist";

  // The pairs lie on both sides of the step. A text of up to 82 pixels gets the minimum of 83, and
  // from 83 on the tab is the text plus 20, so one more pixel of text takes the tab from 83 to
  // 103.
  const std::pair<int, int> tabWidths[] = {{60, 83}, {82, 83}, {83, 103}, {90, 110}};
  for (const auto& [text, tab] : tabWidths) EXPECT_EQ(IndentTabWidth(text), tab) << text;
}

TEST_F(IndentFrameTest, TabCaptionsCountTheDataRowsAndSizeTheTabs) {
  CDlgIndent& p = Open();
  EXPECT_EQ(p.BuildPositionsTabCaption(), T(16003));
  EXPECT_EQ(p.m_rcTabs[0].Width(), 83) << "\"T16003\" is 60 pixels";
  // A row number of -1 appends. The grid then has two rows, but the header is not counted, so the
  // caption says (1).
  p.m_gridPositions.InsertRow(u"1", -1);
  p.m_gridDeals.InsertRow(u"1", -1);
  p.m_gridDeals.InsertRow(u"2", -1);
  p.UpdateTabCaptions();
  EXPECT_EQ(p.m_strTabCaptions[0], T(16003) + u"(1)");
  EXPECT_EQ(p.m_strTabCaptions[2], T(16006) + u"(2)");
  // A list without data rows gets the bare name and not "(0)".
  EXPECT_EQ(p.m_strTabCaptions[4], T(16012));
  EXPECT_EQ(p.m_rcTabs[0].Width(), 110) << "\"T16003(1)\" is 90 pixels";
  // Each tab begins where the one before it ends, so a wider caption pushes all the later tabs to
  // the right.
  EXPECT_EQ(p.m_rcTabs[1].left, p.m_rcTabs[0].right);
  EXPECT_EQ(p.m_rcTabs[2].Width(), 110);
  EXPECT_EQ(p.m_rcTabs[4].Width(), 83);
  EXPECT_EQ(p.m_rcTabs[4].left, p.m_rcTabs[3].right);
}

TEST_F(IndentFrameTest, ShowingScrollsTheListsToTheTop) {
  CDlgIndent& p = Open();
  // Empties the queue, so the scroll messages found below come from the showing and not from the
  // opening. They are posted to the grids, which is why they can be picked up here before the
  // grids handle them.
  PumpMessages();
  p.ShowWindowEx(SW_SHOW);
  for (const CtrlDll::CGridCtrl2* grid : {&p.m_gridPositions, &p.m_gridDeals, &p.m_gridPending, &p.m_gridProfit,
                                          &p.m_gridMessages}) {
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, grid->m_hWnd, WM_VSCROLL, WM_VSCROLL, PM_REMOVE)) << grid->GetDlgCtrlID();
    EXPECT_EQ(m.wParam, WPARAM(SB_TOP));
    EXPECT_TRUE(PeekMessageW(&m, grid->m_hWnd, WM_HSCROLL, WM_HSCROLL, PM_REMOVE)) << grid->GetDlgCtrlID();
  }
  EXPECT_TRUE(p.IsWindowVisible());
}

TEST_F(IndentFrameTest, ClearEmptiesTheListsButKeepsTheAccountTable) {
  CDlgIndent& p = Open();
  CtrlDll::CGridCtrl2* lists[] = {&p.m_gridPositions, &p.m_gridDeals,      &p.m_gridPending,
                                  &p.m_gridProfit,    &p.m_gridMessages,   &p.m_gridSummary[0],
                                  &p.m_gridSummary[1], &p.m_gridSummary[2], &p.m_gridSummary[3]};
  for (CtrlDll::CGridCtrl2* grid : lists) grid->InsertRow(u"x", -1);
  // Brings the counts into the captions first. Without it the first caption would be the bare name
  // already, and the check after Clear would prove nothing.
  p.UpdateTabCaptions();
  p.Clear();
  for (CtrlDll::CGridCtrl2* grid : lists) EXPECT_EQ(grid->GetRowCount(), 1) << grid->GetDlgCtrlID();
  EXPECT_EQ(p.m_gridAccount.GetRowCount(), 9);
  EXPECT_EQ(p.m_strTabCaptions[0], T(16003));
  EXPECT_NE(Log().find("Clear Indent List."), std::string::npos);
}

TEST_F(IndentFrameTest, TheSeamReadsTheCellsOfItsFiveGrids) {
  CDlgIndent& p = Open();
  const std::pair<IDlgIndent::Grid, CtrlDll::CGridCtrl2*> grids[] = {
      {IDlgIndent::kPositions, &p.m_gridPositions}, {IDlgIndent::kTodayProfit, &p.m_gridProfit},
      {IDlgIndent::kTodayDeals, &p.m_gridDeals},    {IDlgIndent::kLiveEvents, &p.m_gridMessages},
      {IDlgIndent::kPendingOrders, &p.m_gridPending}};
  for (const auto& [name, grid] : grids) {
    const int row = grid->InsertRow(u"", -1);
    // The text contains the grid's own control id, so a grid name that led to the wrong list would
    // show up as a different text. Each grid had only its header, so the new row is row 1, the one
    // read back through the seam.
    grid->SetItemText(row, 2, FormatString(u"cell of %d", grid->GetDlgCtrlID()));
    EXPECT_EQ(p.GetItemText(name, 1, 2), FormatString(u"cell of %d", grid->GetDlgCtrlID()));
    EXPECT_EQ(p.GetItemText(name, 0, 0), grid->GetItemText(0, 0)) << "row 0 is the header";
  }
}

TEST_F(IndentFrameTest, ALanguageChangeRelabelsHeadersAndRowNamesAndRebuildsTheMessages) {
  CDlgIndent& p = Open();
  VRM2_CHICANG_INDENT* position = new VRM2_CHICANG_INDENT(GoldPosition(7001, 1, 2300.5));
  Store().AddPositionEntry(position);
  const int row = p.m_gridPositions.InsertRow(u"", 1);
  p.m_gridPositions.SetItemText(row, 0, u"old name");
  p.m_gridPositions.SetItemText(row, 1, u"old side");
  p.m_gridPositions.SetItemText(row, 3, u"2300.50");
  // Column 11 holds the position's key. Through it the row finds its record in the store, from
  // which the name and the side are written anew.
  p.m_gridPositions.SetItemText(row, 11, u"7001");
  TradeMessage message;
  message.title = u"开仓";
  message.titleTrad = u"開倉";
  message.text = u"简体";
  message.textTrad = u"繁體";
  message.titleEng = u"Open";
  message.textEng = u"English";
  // The message goes into the log as well as the grid, because a rebuild empties the grid and
  // fills it again from the log. A message that was only in the grid would be lost.
  TradeMessageLog::GetInstance()->Append(message);
  p.AddTradeMessageRow(message);
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 2), CString(u"简体"));

  // The language is held in two places, and both have to be set before the panel is told. Here 0
  // is simplified Chinese, 1 traditional Chinese and 2 English, and the table's texts begin with
  // T, F and E accordingly.
  CLangPublic::GetInstance()->SetLanguage(1);
  CTextRes::GetInstance()->SetLangType(1);
  p.ChangeLanguage();
  EXPECT_EQ(p.m_gridPositions.GetItemText(0, 0), CString(u"F29264"));
  EXPECT_EQ(p.m_gridSummary[3].GetItemText(0, 5), CString(u"F25312"));
  EXPECT_EQ(p.m_gridPositions.GetItemText(row, 1), CString(u"F23558"));
  EXPECT_NE(p.m_gridPositions.GetItemText(row, 0), CString(u"old name"));
  EXPECT_EQ(p.m_gridPositions.GetItemText(row, 3), CString(u"2300.50")) << "other cells stay";
  EXPECT_EQ(p.m_strTabCaptions[0], CString(u"F16003(1)"));
  EXPECT_EQ(Caption(p.m_btnCloseMode), CString(u"F63505"));
  // The header and one message: the rebuild must replace the old row and not add a second one
  // below or above it.
  ASSERT_EQ(p.m_gridMessages.GetRowCount(), 2);
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 2), CString(u"繁體")) << "the messages are rebuilt in the new language";
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 1), CString(u"開倉"));

  CLangPublic::GetInstance()->SetLanguage(2);
  CTextRes::GetInstance()->SetLangType(2);
  p.ChangeLanguage();
  ASSERT_EQ(p.m_gridMessages.GetRowCount(), 2);
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 1), CString(u"Open"));
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 2), CString(u"English")) << "English, not the traditional line";
  // The summary toggle's arrow is a Latin one in English (the Chinese bracket is CJK).
  const CString toggle = Caption(p.m_btnExpand);
  ASSERT_FALSE(toggle.IsEmpty());
  const char16_t arrow = toggle[toggle.GetLength() - 1];
  EXPECT_TRUE(arrow == u'«' || arrow == u'»') << toggle.ToUtf8();
}

// The summaries' rows follow a language switch: a trader who turns the panel English reads no
// Chinese product or side left over in the positions, pending and deal summaries.
TEST_F(IndentFrameTest, ALanguageChangeRelabelsTheSummaryRows) {
  CDlgIndent& p = Open();
  // A gold buy row of the positions summary, then its totals row (a refresh for no product only
  // adds the totals while positions are held).
  Store().AddPositionEntry(new VRM2_CHICANG_INDENT(GoldPosition(7002, 1, 2300.5)));
  p.WriteProductSummaryRow(1, "XAUUSD", 0.10, 2300.5, 5.0, 0);
  // Whatever its name says, this call works on the positions summary, m_gridSummary[0], whose row
  // count is checked further down.
  p.RefreshPendingOrderRows(0, "");
  VRM2_DATA_ORDER order{};
  order.symbol = CString(u"XAUUSD");
  order.direction = 1;
  order.volume = 0.20;
  p.UpdatePendingSummary(1, order);
  VRM2_DATA_DEAL deal{};
  deal.Symbol = CString(u"XAUUSD");
  deal.direction = 1;
  deal.Reason = 1;
  deal.volume = 0.30;
  p.UpdateDealSummary(deal);
  // Unlike the other summaries, the pending one shows the side as a plain word and not as a
  // numbered text of the table. That is why "Buy" is expected after the switch, where the others
  // expect "E23558".
  EXPECT_EQ(p.m_gridSummary[1].GetItemText(1, 1), CString(u"买入"));
  ASSERT_EQ(p.m_gridSummary[0].GetRowCount(), 3) << "one product row and the totals row";

  CLangPublic::GetInstance()->SetLanguage(2);
  CTextRes::GetInstance()->SetLangType(2);
  p.ChangeLanguage();
  // The fixture's text table writes English texts as "E" and their number.
  EXPECT_EQ(p.m_gridSummary[0].GetItemText(1, 1), CString(u"E23558")) << "the positions summary's side";
  EXPECT_EQ(p.m_gridSummary[0].GetItemText(2, 0), CString(u"E31396")) << "the positions summary's totals";
  EXPECT_EQ(p.m_gridSummary[1].GetItemText(1, 1), CString(u"Buy")) << "the pending summary's side";
  EXPECT_EQ(p.m_gridSummary[2].GetItemText(1, 1), CString(u"E23558")) << "the deal summary's side";
  EXPECT_EQ(p.m_gridSummary[2].GetItemText(1, 0), CString(u"Gold")) << "the deal summary's product";
}

TEST_F(IndentFrameTest, RecolouringUsesTheSignWithAThresholdOfZero) {
  CDlgIndent& p = Open();
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(FALSE);
  const COLORREF fall = CColorManager::GetInstance()->GetFallColor(FALSE);
  struct Case {
    const char16_t* profit;
    COLORREF colour;
  };
  // One hundredth on either side of zero is the smallest step a two-decimal text can show, so any
  // threshold above zero would give these cells the neutral colour 174.
  const Case cases[] = {{u"0.00", PaletteEntry(174)}, {u"-0.01", fall}, {u"0.01", rise}};
  for (const Case& c : cases) {
    const int row = p.m_gridProfit.InsertRow(u"", -1);
    p.m_gridProfit.SetItemText(row, 7, c.profit);
  }
  // A buy and a sell position: the close-price cell by the sign of the price difference.
  Store().AddPositionEntry(new VRM2_CHICANG_INDENT(GoldPosition(7001, 1, 2300.00)));
  Store().AddPositionEntry(new VRM2_CHICANG_INDENT(GoldPosition(7002, 2, 2300.00)));
  // The two rows hold the same prices, 2300.00 at opening and 2300.50 now. Only the direction of
  // the record behind the key differs: +0.50 is a gain for direction 1 and a loss for direction 2.
  for (const char16_t* id : {u"7001", u"7002"}) {
    const int row = p.m_gridPositions.InsertRow(u"", -1);
    p.m_gridPositions.SetItemText(row, 3, u"2300.00");
    p.m_gridPositions.SetItemText(row, 4, u"2300.50");
    p.m_gridPositions.SetItemText(row, 9, u"0.00");
    p.m_gridPositions.SetItemText(row, 11, id);
  }
  // The rows were filled by hand, so the colours checked below can only come from this call, which
  // works from the cell texts and the store's directions.
  p.RecolourLists();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.m_gridProfit.GetItemFgColour(i + 1, 7), cases[i].colour) << i;
  EXPECT_EQ(p.m_gridPositions.GetItemFgColour(1, 4), rise) << "a buy gains when the price rose";
  EXPECT_EQ(p.m_gridPositions.GetItemFgColour(2, 4), fall) << "a sell loses";
  EXPECT_EQ(p.m_gridPositions.GetItemFgColour(1, 9), PaletteEntry(174));
}

TEST_F(IndentFrameTest, TheSkinSetsPicturesColoursAndTellsAFloatingPanesManager) {
  struct Case {
    int light;
    int placement;
    int hide;
    UINT hideImage;
    int hideStates;
    bool posted;
  };
  // The two themes differ in the hide button's picture: only the light one with the account hidden
  // has three states, the others have four. Of the placements, only 1, floating, makes the panel
  // post to its pane's manager.
  const Case cases[] = {
      {1, 1, 0, 654, 4, true}, {1, 2, 1, 662, 3, false}, {0, 1, 0, 659, 4, true}, {0, 3, 1, 659, 4, false}};
  CDlgIndent& p = Open();
  for (const Case& c : cases) {
    SetTheme(c.light);
    panes.m_nState = c.placement;
    p.m_nAccountHide = c.hide;
    // The same panel takes all the skins in turn, so the commands of the round before must go, or
    // the count below would add them up.
    panes.commands.clear();
    p.ApplySkin();
    // The command is posted and not sent; it reaches the manager's list only once the messages
    // have been pumped.
    PumpMessages();
    const std::string at = (c.light ? "light" : "dark") + std::string(" placement ") + std::to_string(c.placement);
    EXPECT_EQ(p.m_btnAccountHide.m_image.GetStateCount(), c.hideStates) << at;
    EXPECT_EQ(p.m_btnDeposit.m_image.GetStateCount(), 4) << at;
    EXPECT_EQ(p.m_btnCloseMode.m_clrBackground, PaletteEntry(90)) << at;
    EXPECT_EQ(p.m_btnCloseOption.m_clrText, PaletteEntry(89)) << at;
    // The light theme borrows the colour manager's shared bitmap for the hover row, while the dark
    // theme uses one the panel holds itself.
    if (c.light) EXPECT_EQ(p.m_gridPositions.hoverBitmap, HBITMAP(*CColorManager::GetInstance()->GetBitmap(22))) << at;
    else EXPECT_EQ(p.m_gridPositions.hoverBitmap, HBITMAP(p.m_bmpHover)) << at;
    EXPECT_EQ(p.PriceLeftImage(), c.light ? p.m_imgPriceLeftLight.get() : p.m_imgPriceLeftDark.get()) << at;
    ASSERT_EQ(panes.commands.size(), c.posted ? 1u : 0u) << at;
    if (c.posted) {
      EXPECT_EQ(panes.commands[0].wParam, 180);
      EXPECT_EQ(HWND(panes.commands[0].lParam), p.m_hWnd);
    }
  }
}

TEST_F(IndentFrameTest, AGuestLoginMasksTheAccountOnceWithoutWritingFromThePaint) {
  // The guest mode has to be set before the panel opens, because it is on opening that the panel
  // masks the account and saves that.
  SetGuestMode(1);
  CDlgIndent& p = Open();
  EXPECT_NE(UserSetting().find("AccountHide=1"), std::string::npos) << "written when the panel learns of the guest";
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nAccountHide, 1);
  // With the file gone, any write during the painting would create it again, which is what the
  // check below looks for.
  std::filesystem::remove(home.Path("UserData/80001/setting.ini"));
  std::vector<std::u16string> drawn;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
  RenderWindow(p.m_hWnd);
  // The hook refers to the local list, so it must be taken off before the list goes out of scope.
  SetDrawTextHook(nullptr);
  EXPECT_FALSE(home.Exists("UserData/80001/setting.ini")) << "painting writes nothing";
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"游   客"), drawn.end());
}

// Beside the batch-close and close-mode buttons the positions page says how positions close in
// one plain caption ("平仓：可成交价格"), right of the buttons and over none of them.
TEST_F(IndentFrameTest, ThePositionsPageCaptionsItsCloseOptionInOneText) {
  CDlgIndent& p = Open();
  p.ShowPositionsPage();
  p.LayoutControls();
  std::vector<DrawTextCall> calls;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
  RenderWindow(p.m_hWnd);
  SetDrawTextHook(nullptr);
  CRect closeMode, batch;
  p.m_btnCloseMode.GetWindowRect(&closeMode);
  // GetWindowRect gives screen coordinates, while the recorded texts carry the panel's client
  // coordinates, so the button rectangles are converted before they are compared.
  p.ScreenToClient(&closeMode);
  p.m_btnBatch.GetWindowRect(&batch);
  p.ScreenToClient(&batch);
  std::vector<DrawTextCall> row;  // the panel's own texts on the buttons' row, right of the tabs
  for (const DrawTextCall& call : calls)
    if (call.rect.top == closeMode.top && call.rect.left >= p.m_rcTabs[4].right) row.push_back(call);
  // A failure prints the texts that were found, since the count alone would not tell which extra
  // caption was drawn.
  ASSERT_EQ(row.size(), 1u) << "the row's texts: " << [&] {
    std::string s;
    for (const DrawTextCall& c : row) s += " [" + CString(c.text.c_str()).ToUtf8() + "]";
    return s;
  }();
  EXPECT_EQ(row[0].text, std::u16string(u"T63509：T7678"));
  const CRect caption(row[0].rect);
  CRect overlap;
  EXPECT_FALSE(overlap.IntersectRect(caption, closeMode)) << "over the close-mode button";
  EXPECT_FALSE(overlap.IntersectRect(caption, batch)) << "over the batch-close button";
  EXPECT_GE(caption.left, closeMode.right);
}

TEST_F(IndentFrameTest, PicturesOfThePagesInBothSkins) {
  for (int light : {0, 1}) {
    // The theme is set before the panel is made, and the panel is destroyed at the end of the
    // round, so each skin is seen on a panel that was opened under it.
    SetTheme(light);
    CDlgIndent& p = Open();
    const std::string skin = light ? "light" : "dark";
    p.m_strAccount[0] = u"80001(USD)";
    p.m_strAccount[1] = u"100000.00";
    for (int page : {0, 1}) {
      for (int expanded : {1, 0}) {
        // The pending page is pictured only expanded, which makes three pictures for each skin
        // before the masked one.
        if (page == 1 && !expanded) continue;
        p.m_bExpanded = expanded;
        if (page == 0) p.ShowPositionsPage();
        else p.ShowPendingOrdersPage();
        p.LayoutControls();
        p.UpdateTabCaptions();
        const QImage image = RenderWindow(p.m_hWnd);
        ASSERT_FALSE(image.isNull());
        const std::string name = "tradepanels/indent-" + skin + "-page" + std::to_string(page) +
                                 (expanded ? "-expanded" : "-collapsed") + ".png";
        image.save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR "/") + name));
        // Probes: the background, the tab strip, the current tab, the frame.
        auto pixel = [&](int x, int y) {
          // QRgb keeps red in the high colour byte and COLORREF keeps it in the low one, so the
          // channels are swapped: 0xFF112233 becomes 0x332211.
          const QRgb c = image.pixel(x, y);
          return COLORREF(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
        };
        const CRect tab = p.m_rcTabs[page];
        CRect closeMode;
        p.m_btnCloseMode.GetWindowRect(&closeMode);
        p.ScreenToClient(&closeMode);
        // Ten pixels left of the close-mode button is the gap after the batch button, so the probe
        // meets the strip's own colour on both pages.
        EXPECT_EQ(pixel(closeMode.left - 10, tab.top + 2), PaletteEntry(90)) << name << " tab strip";
        EXPECT_EQ(pixel(tab.left + 3, tab.top + 3), PaletteEntry(91)) << name << " current tab";
        EXPECT_EQ(pixel(0, image.height() - 1), PaletteEntry(166)) << name << " frame";
        // This point lies in the margin between the account band and the lists, and below where
        // the lists end, so no control covers it.
        EXPECT_EQ(pixel(p.m_rcAccountBand.right + 5, image.height() - 3), PaletteEntry(0)) << name << " background";
      }
    }
    // Masked values.
    p.m_nAccountHide = 1;
    std::vector<DrawTextCall> calls;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
    p.ShowPositionsPage();
    RenderWindowToPng(p.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/indent-") + skin + "-masked.png");
    SetDrawTextHook(nullptr);
    int masked = 0;
    for (const DrawTextCall& call : calls)
      if (call.text == u"******") {
        ++masked;
        EXPECT_EQ(call.textColor, COLORREF(0x999999));
      }
    // One mask for each of the eight account lines. The count would also reveal a value painted
    // twice or left readable.
    EXPECT_EQ(masked, 8);
    panel.reset();
  }
}
