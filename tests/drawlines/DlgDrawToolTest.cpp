// The drawing-tool palette: its button table and layout, the commands it posts to the active
// K-line view for scripted clicks, the colour and close buttons, the tips, the drag strip, the
// theme change and a picture of it in both themes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "drawlines/DlgDrawTool.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/view/BusinessWnd.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

// The active business window of a kind, recording the commands and colours posted to it.
class PaletteTestView : public IBusinessWnd {
 public:
  // Can be changed by a test, so the same window can pose as a page that is not a chart.
  int kind = kBusinessKindKLine;
  std::vector<LoggedMsg> got;
  int GetKind() override { return kind; }
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
    // These two messages are recorded and go no further, so no real chart code acts on them; the
    // rest are handled by the base class.
    if (msg == WM_COMMAND || msg == CDlgDrawTool::kLineColourMessage) {
      got.push_back({msg, w, l});
      if (result) *result = 0;
      return TRUE;
    }
    return IBusinessWnd::OnWndMsg(msg, w, l, result);
  }
  // Picks the command ids out of the log in the order they came, leaving out the colour messages.
  std::vector<UINT> Commands() const {
    std::vector<UINT> out;
    for (const LoggedMsg& m : got)
      if (m.message == WM_COMMAND) out.push_back(UINT(m.wParam));
    return out;
  }
};

POINT PaletteCentre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Sets up an owner window, a recording chart registered as the active page, and the palette, over
// a temporary home with the language files and icons. Clicks go to the palette, and the tests read
// the outcome from the messages the owner and the chart recorded.
class DlgDrawToolTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    namespace fs = std::filesystem;
    fs::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), fs::copy_options::recursive);
    // The palette's icons as the build draws them, in both skin folders.
    for (const char* skin : {"white", "black"}) {
      home.MakeDir(std::string("img/") + skin);
      for (const auto& entry : fs::directory_iterator(fs::path(VRM2_PROGRAM_DIR) / "img" / skin)) {
        const std::string name = entry.path().filename().string();
        // Only the palette's own icons are copied, those that start with "tool-" and the close
        // cross.
        if (name.rfind("tool-", 0) == 0 || name == "close-11x11.png")
          fs::copy_file(entry.path(), home.Path(std::string("img/") + skin + "/" + name));
      }
    }
    // Dropped before the language is set, so that no instance left by an earlier test is carried
    // into this one.
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    // Style 1 is the white theme and 0 the dark one. It is set before the palette is created, so
    // the tests start out in white.
    CConfig::GetInstance()->SetStyle(1);
    ResetKLineWndShared();
    ASSERT_TRUE(owner.CreatePopup({40, 40, 900, 600}));
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"chart", WS_POPUP | WS_VISIBLE, 60, 300, 400, 200, nullptr, 0));
    SetActiveBusinessWnd(&view);
    ASSERT_TRUE(palette.Create(&owner));
    // Only moves the palette; SWP_NOSIZE keeps the size Create gave it, which the layout test
    // checks.
    palette.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  void TearDown() override {
    SetColorDialogService(nullptr);
    // Unregistered before the view is destroyed, so the active page never points at a window that
    // is gone.
    SetActiveBusinessWnd(nullptr);
    // SetUp may have stopped before the palette was created, and TearDown runs all the same.
    if (palette.m_hWnd) palette.DestroyWindow();
    view.DestroyWindow();
    owner.DestroyWindow();
    // Lets messages still in the queue be handled while the fixture's windows exist as objects.
    PumpMessages();
    ResetKLineWndShared();
    CLangPublic::GetInstance()->Release();
    delete CConfig::GetInstance();
    WndTest::TearDown();
  }
  // A press and release at a client point, as the window gets them.
  void ClickAt(POINT p) {
    // SendMessage returns once the palette has handled the press, but the commands it posts wait
    // in the queue. The pump at the end delivers them to the view, so a test can look at the log
    // straight away.
    palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    palette.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpMessages();
  }
  void ClickButton(int group, int index) { ClickAt(PaletteCentre(palette.ItemRect(group, index))); }
  RECT UpdateRect() {
    RECT r{};
    ::GetUpdateRect(palette.m_hWnd, &r, FALSE);
    return r;
  }
  std::string Png(const std::string& name) {
    return std::string(VRM2_TEST_OUTPUT_DIR) + "/drawlines/" + name + ".png";
  }

  TempHome home;
  RecordingWnd owner;
  PaletteTestView view;
  CDlgDrawTool palette;
};

TEST(DlgDrawToolTable, EveryButtonHasItsToolIdCommandAndIcon) {
  struct Row {
    int group, index, tool;
    UINT command;
    int icon;
  };
  // The command is 699 plus the tool id, as in tool 17 with 716, except for tool 28, which has 729
  // and not 727. Icons run on within a group from 31, 50 and 70. Tool ids do not follow the
  // position: group 0 jumps from 5 to 17, and 19 sits in group 2.
  const Row rows[] = {
      {0, 0, 0, 699, 31},   {0, 1, 1, 700, 32},   {0, 2, 2, 701, 33},   {0, 3, 3, 702, 34},
      {0, 4, 4, 703, 35},   {0, 5, 5, 704, 36},   {0, 6, 17, 716, 37},  {0, 7, 18, 717, 38},
      {0, 8, 27, 726, 39},  {0, 9, 28, 729, 40},  {1, 0, 6, 705, 50},   {1, 1, 7, 706, 51},
      {1, 2, 8, 707, 52},   {1, 3, 9, 708, 53},   {1, 4, 10, 709, 54},  {1, 5, 11, 710, 55},
      {1, 6, 12, 711, 56},  {1, 7, 13, 712, 57},  {1, 8, 14, 713, 58},  {1, 9, 15, 714, 59},
      {1, 10, 16, 715, 60}, {1, 11, 20, 719, 61}, {2, 0, 21, 720, 70},  {2, 1, 22, 721, 71},
      {2, 2, 23, 722, 72},  {2, 3, 19, 718, 73},  {2, 4, 24, 723, 74},  {2, 5, 25, 724, 75},
      {2, 6, 26, 725, 76},
  };
  std::vector<bool> seen(CDlgDrawTool::kToolCount, false);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "group " << r.group << " index " << r.index);
    EXPECT_EQ(CDlgDrawTool::GetPaletteToolId(r.group, r.index), r.tool);
    EXPECT_EQ(CDlgDrawTool::CommandOfTool(r.tool), r.command);
    EXPECT_EQ(CDlgDrawTool::IconOf(r.group, r.index), r.icon);
    EXPECT_NE(CDlgDrawTool::TipTextIdOf(r.tool), 0u);
    seen[std::size_t(r.tool)] = true;
  }
  // Together with the rows above, this shows that the ids from 0 to kToolCount - 1 are all
  // reachable from a button.
  for (bool s : seen) EXPECT_TRUE(s) << "a palette tool id has no button";
  // Includes the first index past the end of each group, which hold 10, 12 and 7 buttons. The
  // answer 0 is also the id of the trend line at (0, 0), so a caller cannot tell a bad position by
  // the result.
  for (auto [g, i] : {std::pair{-1, 0}, {0, -1}, {0, 10}, {1, 12}, {2, 7}, {3, 0}})
    EXPECT_EQ(CDlgDrawTool::GetPaletteToolId(g, i), 0) << g << "," << i;
}

TEST_F(DlgDrawToolTest, LayoutPlacesTheButtonsAtFixedColumnsForAnyClientSize) {
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    struct Expect {
      int group, index, x, y;
    };
    // Buttons stand 25 apart, in two rows at 25 and 50. The groups start at 5, 135 and 290 and
    // have 5, 6 and 4 columns, so index 11 of group 1 is column 5 of the second row: 135 + 5 * 25
    // = 260.
    const Expect rows[] = {{0, 0, 5, 25},    {0, 4, 105, 25},  {0, 5, 5, 50},    {0, 9, 105, 50},
                           {1, 0, 135, 25},  {1, 5, 260, 25},  {1, 6, 135, 50},  {1, 11, 260, 50},
                           {2, 0, 290, 25},  {2, 3, 365, 25},  {2, 4, 290, 50},  {2, 5, 315, 50},
                           {2, 6, 340, 50}};
    for (const Expect& e : rows) {
      const RECT r = palette.ItemRect(e.group, e.index);
      EXPECT_EQ(r.left, e.x) << e.group << "," << e.index;
      EXPECT_EQ(r.top, e.y) << e.group << "," << e.index;
      EXPECT_EQ(r.right - r.left, 20);
      EXPECT_EQ(r.bottom - r.top, 20);
    }
    CRect client, colour, close;
    palette.GetClientRect(&client);
    palette.m_btnColour.GetWindowRect(&colour);
    palette.ScreenToClient(&colour);
    EXPECT_EQ(colour, CRect(75, 5, 125, 21));
    palette.m_btnClose.GetWindowRect(&close);
    palette.ScreenToClient(&close);
    // Unlike the buttons, the close button keeps to the right edge: 384 to 395 in a client 396
    // wide, 508 to 519 in one of 520.
    EXPECT_EQ(close, CRect(client.right - 12, 1, client.right - 1, 13));
  };
  CRect client;
  palette.GetClientRect(&client);
  EXPECT_EQ(client.Width(), CDlgDrawTool::kWidth);
  EXPECT_EQ(client.Height(), CDlgDrawTool::kHeight);
  check("396 x 78");
  palette.SetWindowPos(nullptr, 0, 0, 520, 120, SWP_NOMOVE | SWP_NOZORDER);
  check("520 x 120");
}

TEST_F(DlgDrawToolTest, ScriptedClicksPostTheToolCommandsToTheActiveChart) {
  // No real group has this number; it marks a click that should hit no button.
  constexpr int kBeside = -1;
  struct Step {
    int group, index;
  };
  struct Case {
    const char* name;
    int activeKind;
    std::vector<Step> clicks;
    std::vector<UINT> posted;
    int selGroup, selIndex;
  };
  // Most tools post once when they are selected. The snail calendar posts 719 on each click, and
  // once more when a click beside the buttons drops it. Delete-all posts 729 but does not stay
  // selected.
  const Case cases[] = {
      {"the selected trend line clicked again posts nothing", 2, {{0, 0}, {0, 0}}, {699}, 0, 0},
      {"the snail calendar clicked three times", 2, {{1, 11}, {1, 11}, {1, 11}}, {719, 719, 719}, 1, 11},
      {"beside the buttons with the snail calendar selected", 2, {{1, 11}, {kBeside, 0}}, {719, 719}, -1, -1},
      {"delete-all lets go on release", 2, {{0, 9}}, {729}, -1, -1},
      {"a segment, then a rectangle", 2, {{0, 1}, {0, 5}}, {700, 704}, 0, 5},
      {"beside the buttons with nothing selected", 2, {{kBeside, 0}}, {}, -1, -1},
      {"another kind of page active: selected, nothing posted", 3, {{0, 1}}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one palette, so the chart's shared state, the selection and the log are
    // cleared first. The log is cleared last of these, so nothing the clearing itself delivers is
    // counted.
    ResetKLineWndShared();
    palette.ClearSelection();
    view.got.clear();
    view.kind = c.activeKind;
    for (const Step& s : c.clicks) {
      // Lies in the gap between group 0, which ends at x = 125, and group 1, which starts at 135,
      // and below the strip that drags the window.
      if (s.group == kBeside) ClickAt(POINT{130, 70});
      else ClickButton(s.group, s.index);
    }
    EXPECT_EQ(view.Commands(), c.posted);
    EXPECT_EQ(palette.m_nSelGroup, c.selGroup);
    EXPECT_EQ(palette.m_nSelIndex, c.selIndex);
  }
}

TEST_F(DlgDrawToolTest, TheColourDialogsOkPostsTheColourToTheChartAndTheOwnerAndCancelChangesNothing) {
  EXPECT_EQ(palette.m_clrCurrent, COLORREF(0xFF00FF));
  // Takes the place of the modal dialog, which would wait for a user. Returning false stands for
  // Cancel.
  SetColorDialogService([](COLORREF initial, COLORREF* chosen) {
    EXPECT_EQ(initial, COLORREF(0xFF00FF));
    return false;
  });
  palette.SendMessage(CDlgDrawTool::kColourMessage, CDlgDrawTool::kColourId, 0);
  PumpMessages();
  EXPECT_TRUE(view.got.empty());
  EXPECT_TRUE(owner.Of(CDlgDrawTool::kLineColourMessage).empty());
  EXPECT_EQ(palette.m_clrCurrent, COLORREF(0xFF00FF));

  SetColorDialogService([](COLORREF, COLORREF* chosen) {
    *chosen = 0x00FF00;
    return true;
  });
  // The real button's click.
  palette.ShowWindow(SW_SHOW);
  CRect colour;
  palette.m_btnColour.GetClientRect(&colour);
  input::Click(palette.m_btnColour.m_hWnd, colour.CenterPoint().x, colour.CenterPoint().y);
  // A real click travels through the event queue, so the test waits for its effect instead of
  // assuming one pump is enough.
  ASSERT_TRUE(PumpUntil([&] { return !owner.Of(CDlgDrawTool::kLineColourMessage).empty(); }));
  EXPECT_EQ(owner.Of(CDlgDrawTool::kLineColourMessage)[0].lParam, LPARAM(0x00FF00));
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].message, CDlgDrawTool::kLineColourMessage);
  EXPECT_EQ(view.got[0].lParam, LPARAM(0x00FF00));
  EXPECT_EQ(palette.m_clrCurrent, COLORREF(0x00FF00));
  EXPECT_EQ(palette.m_btnColour.m_clrSwatch, COLORREF(0x00FF00));

  // With a page of another kind active only the owner hears of the colour.
  view.kind = 3;
  view.got.clear();
  palette.SendMessage(CDlgDrawTool::kColourMessage, CDlgDrawTool::kColourId, 0);
  PumpMessages();
  EXPECT_TRUE(view.got.empty());
  // One from the click above and one from this message; the cancelled dialog added none.
  EXPECT_EQ(owner.Of(CDlgDrawTool::kLineColourMessage).size(), 2u);
}

TEST_F(DlgDrawToolTest, TheCloseButtonDropsTheToolAndHidesThePalette) {
  palette.ShowWindow(SW_SHOW);
  // A tool has to be selected first, so that closing has something to drop. Its own command is
  // then cleared from the log, leaving just what the close button posts.
  ClickButton(0, 1);
  ASSERT_EQ(palette.m_nSelIndex, 1);
  view.got.clear();
  CRect close;
  palette.m_btnClose.GetClientRect(&close);
  input::Click(palette.m_btnClose.m_hWnd, close.CenterPoint().x, close.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return !view.got.empty(); }));
  EXPECT_EQ(view.Commands(), std::vector<UINT>{697});
  EXPECT_FALSE(palette.IsWindowVisible());
  EXPECT_EQ(palette.m_nSelGroup, -1);
  EXPECT_EQ(palette.m_nSelIndex, -1);
  // The hover is reset as well, so the palette does not come back with a button still lit.
  EXPECT_EQ(palette.m_nHoverIndex, -1);
}

TEST_F(DlgDrawToolTest, MovingToAnotherButtonChangesTheTipAndTheTopStripDragsThePalette) {
  palette.ShowWindow(SW_SHOW);
  // One button from each of two groups, so the tip has to change with the group and not just with
  // the index.
  const POINT horizontal = PaletteCentre(palette.ItemRect(0, 3)), arc = PaletteCentre(palette.ItemRect(1, 3));
  input::Move(palette.m_hWnd, horizontal.x, horizontal.y);
  PumpMessages();
  EXPECT_EQ(palette.CurrentTipText(), CString(u"水平线"));
  EXPECT_FALSE(palette.CurrentTipText().IsEmpty());
  input::Move(palette.m_hWnd, arc.x, arc.y);
  PumpMessages();
  EXPECT_EQ(palette.CurrentTipText(), CString(u"圆弧线"));

  auto hit = [&](int x, int y) {
    POINT p{x, y};
    // WM_NCHITTEST carries screen coordinates, while the checks below are written in client ones.
    palette.ClientToScreen(&p);
    return palette.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  };
  EXPECT_EQ(hit(200, 0), HTCAPTION);
  // The strip covers y from 0 to 19, and 20 already belongs to the client area. Answering
  // HTCAPTION is what makes the window move when it is dragged there.
  EXPECT_EQ(hit(40, 19), HTCAPTION);
  EXPECT_EQ(hit(40, 20), HTCLIENT);
  EXPECT_EQ(hit(horizontal.x, horizontal.y), HTCLIENT);

  auto drag = [&](int x, int y, int dx, int dy) {
    QWindow* win = input::TopWindow(palette.m_hWnd);
    const QPoint start = input::InWindow(palette.m_hWnd, x, y);
    const QPoint startGlobal = win->mapToGlobal(start);
    QTest::mousePress(win, Qt::LeftButton, {}, start);
    // The target is kept in global coordinates and mapped back for each event, because the window
    // may have moved under the pointer in between; a fixed local point would then mean another
    // place on the screen.
    QTest::mouseMove(win, win->mapFromGlobal(startGlobal + QPoint(dx, dy)));
    QTest::mouseRelease(win, Qt::LeftButton, {}, win->mapFromGlobal(startGlobal + QPoint(dx, dy)));
    PumpMessages();
  };
  CRect before, after;
  palette.GetWindowRect(&before);
  drag(200, 8, 30, 20);
  palette.GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), before.TopLeft() + CPoint(30, 20)) << "the top strip drags the palette";
  const POINT trend = PaletteCentre(palette.ItemRect(0, 0));
  drag(trend.x, trend.y, 30, 20);
  // The variable is used again for the position after the second drag, to be compared with the one
  // the first drag left.
  palette.GetWindowRect(&before);
  EXPECT_EQ(before.TopLeft(), after.TopLeft()) << "a button does not drag it";
  EXPECT_EQ(palette.m_nSelIndex, 0);
}

TEST_F(DlgDrawToolTest, AThemeChangeRepaintsWithTheNewColoursAndClearingNothingInvalidatesNothing) {
  palette.ShowWindow(SW_SHOW);
  // Paints whatever is due, so that an update area seen later comes from the call under test.
  palette.UpdateWindow();
  EXPECT_TRUE(CRect(UpdateRect()).IsRectEmpty());
  palette.ClearSelection();
  EXPECT_TRUE(CRect(UpdateRect()).IsRectEmpty()) << "no selection: nothing to repaint";

  ClickButton(0, 2);
  palette.UpdateWindow();
  palette.ClearSelection();
  // Just the button that lost its selection is due for painting, not the whole palette.
  EXPECT_EQ(CRect(UpdateRect()), CRect(palette.ItemRect(0, 2)));
  palette.UpdateWindow();

  CConfig::GetInstance()->SetStyle(0);
  // The new style reaches the palette through this call: it takes over the colours, passes one on
  // to the colour button and marks the whole client for painting.
  palette.LoadImages();
  EXPECT_EQ(palette.m_clrBackground, COLORREF(0x201B13));
  EXPECT_EQ(palette.m_clrFrame, COLORREF(0x554938));
  EXPECT_EQ(palette.m_clrHeading, COLORREF(0xFFFFFF));
  EXPECT_EQ(palette.m_clrSeparator, COLORREF(0x554938));
  EXPECT_EQ(palette.m_btnColour.m_clrBackground, COLORREF(0x1A1A1A));
  CRect client;
  palette.GetClientRect(&client);
  EXPECT_EQ(CRect(UpdateRect()), client) << "the whole palette repaints";
  PumpMessages();
  // The picture follows: the background under the headings' strip is the dark theme's.
  const std::string dark = Png("palette-theme-switched");
  ASSERT_TRUE(RenderWindowToPng(&palette, dark));
  QImage shot(QString::fromStdString(dark));
  ASSERT_FALSE(shot.isNull());
  // COLORREF keeps red in the low byte and Qt's value keeps blue there, so the background 0x201B13
  // above appears here as 0x131B20. The mask removes the alpha.
  EXPECT_EQ(shot.pixelColor(200, 12).rgb() & 0xFFFFFF, 0x131B20u);
  EXPECT_EQ(shot.pixelColor(0, 40).rgb() & 0xFFFFFF, 0x384955u) << "the frame";
}

TEST_F(DlgDrawToolTest, PicturesInBothThemesWithASelectedToolAndAChosenColour) {
  SetColorDialogService([](COLORREF, COLORREF* chosen) {
    *chosen = 0x00FF00;
    return true;
  });
  for (int style : {1, 0}) {
    CConfig::GetInstance()->SetStyle(style);
    palette.LoadImages();
    palette.ShowWindow(SW_SHOW);
    // The palette is still in use from the first pass. Without this the segment would already be
    // selected, and the click would not be a fresh selection.
    palette.ClearSelection();
    ClickButton(0, 1);
    palette.SendMessage(CDlgDrawTool::kColourMessage, CDlgDrawTool::kColourId, 0);
    PumpMessages();
    const std::string path = Png(style == 1 ? "palette-white" : "palette-black");
    ASSERT_TRUE(RenderWindowToPng(&palette, path));
    QImage shot(QString::fromStdString(path));
    ASSERT_EQ(shot.size(), QSize(CDlgDrawTool::kWidth, CDlgDrawTool::kHeight));
    // The swatch shows the chosen colour.
    EXPECT_EQ(shot.pixelColor(90, 13).rgb() & 0xFFFFFF, 0x00FF00u);
    // The selected segment's icon shows its selected state, the trend line its normal one.
    EXPECT_NE(shot.pixelColor(30 + 3, 25 + 3), shot.pixelColor(5 + 3, 25 + 3));
  }
}

}  // namespace
