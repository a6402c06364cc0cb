// Full-screen mode's own pieces: the floating bar (slide, layout, clicks, notices, centring,
// painting) and the hint shown before the mode starts (key text, texts, the stored choice).
#include <QAction>
#include <QMenu>

#include "FrameLookTestKit.h"
#include "core/HotKeyItem.h"
#include "core/LangPublic.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/frame/FullScreenTishi.h"

// Exercises the floating bar that belongs to the main view, and the hint dialog of full-screen
// mode. The bar is moved with ShowBarAt, gets its mouse input in client coordinates, and slides on
// the virtual clock through RunSlide; commands it gives to the frame are read back from
// frec.frameMessages or straight from the message queue. The hint is driven from inside a modal
// answerer, which looks at the open dialog or clicks its buttons while DoModal runs.
// Configuration, language, colours and hooks are shared by the whole process, so tests that change
// them for a check mostly put them back.
class FullScreenTest : public FrameLookTest {
 protected:
  void SetUp() override {
    FrameLookTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this check keeps the
    // line below from using a view that was never set.
    if (HasFatalFailure()) return;
    bar = &view->m_wndFloatingToolbar;
    ASSERT_TRUE(bar->m_hWnd);
  }
  void TearDown() override {
    // Both hooks may hold references to locals of the finished test, so they go before the base
    // class tears the windows down.
    SetDrawTextHook(nullptr);
    SetMenuChooser(nullptr);
    CConfig::GetInstance()->SetDemo(0);
    FrameLookTest::TearDown();
  }
  // Moves the bar without resizing or activating it. At a top of -45 the 50-pixel bar shows only
  // its lowest 5 pixels; at 0 it is fully out.
  void ShowBarAt(int top) {
    bar->SetWindowPos(nullptr, 100, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bar->ShowWindow(SW_SHOWNA);
    PumpMessages();
  }
  int Top() const {
    CRect rc;
    bar->GetWindowRect(&rc);
    return rc.top;
  }
  // The timer's 20 ms steps until the slide ends: the top after each.
  std::vector<int> RunSlide() {
    std::vector<int> tops;
    // The limit of 40 steps, 800 virtual milliseconds, turns a slide that never ends into a failed
    // comparison instead of a hang.
    for (int i = 0; i < 40 && bar->m_nSlide != 0; ++i) {
      vclock::Advance(20);
      PumpMessages();
      tops.push_back(Top());
    }
    return tops;
  }
  // Clicks the middle of a cell. Menu cells come first, from 0 to 4, and command cells follow from
  // 5.
  void ClickCell(int cell) {
    const CPoint at = bar->GetCellRect(cell).CenterPoint();
    input::Click(bar->m_hWnd, at.x, at.y);
    PumpMessages();
  }
  std::vector<UINT> FrameCommands() const {
    std::vector<UINT> out;
    for (const auto& [msg, wParam] : frec.frameMessages)
      if (msg == WM_COMMAND) out.push_back(LOWORD(wParam));
    return out;
  }

  CFloatingToolbar* bar = nullptr;
};

// The speed falls by one pixel per tick, so a start speed of 9 covers 9+8+...+1 = 45 pixels. The
// start speed is the smallest one that covers the way: from -20 there are 20 pixels down, 5 gives
// only 15 and 6 gives 21, hence 6.
TEST_F(FullScreenTest, TheBarSlidesDownAndUpOnePixelStepLessEachTick) {
  const struct {
    int top;
    int down, up;
  } speeds[] = {{-45, 9, 0}, {0, 0, -9}, {-20, 6, -7}};
  for (const auto& s : speeds) {
    // The upward speed is asked with the bottom edge, not the top. For a top of -20 the bottom is
    // 30, and 25 pixels remain until 5 are left: 6 gives 21, 7 gives 28, hence -7.
    EXPECT_EQ(CFloatingToolbar::SlideDownSpeed(s.top), s.down) << s.top;
    EXPECT_EQ(CFloatingToolbar::SlideUpSpeed(s.top + CFloatingToolbar::kHeight), s.up) << s.top;
    EXPECT_EQ(FullScreenBarSlide(s.top + CFloatingToolbar::kHeight), s.up) << "one root for every start";
  }

  ShowBarAt(-45);
  bar->Slide(TRUE);
  EXPECT_EQ(bar->m_nSlide, 9);
  // The steps are 9, 8, 7 and so on to 1, so the bar lands exactly on 0.
  EXPECT_EQ(RunSlide(), (std::vector<int>{-36, -28, -21, -15, -10, -6, -3, -1, 0}));
  EXPECT_EQ(bar->m_nSlide, 0);

  bar->Slide(FALSE);
  EXPECT_EQ(bar->m_nSlide, -9);
  EXPECT_EQ(RunSlide(), (std::vector<int>{-9, -17, -24, -30, -35, -39, -42, -44, -45}));
  EXPECT_EQ(bar->m_nSlide, 0);

  // Nothing to go: a speed of 0 and the timer stops at its first tick.
  bar->Slide(FALSE);
  EXPECT_EQ(bar->m_nSlide, 0);
  vclock::Advance(100);
  PumpMessages();
  EXPECT_EQ(Top(), -45);
}

TEST_F(FullScreenTest, ThePointerOnTheStripBringsTheBarDownAndLeavingSendsItUp) {
  // At this position client rows 45 to 49 are the ones on the screen, so the pointer at client row
  // 47 touches the visible strip.
  ShowBarAt(-45);
  // The 5-pixel strip.
  input::Move(bar->m_hWnd, 300, 47);
  PumpMessages();
  EXPECT_TRUE(bar->m_bTracking);
  EXPECT_EQ(bar->m_nSlide, 9);
  RunSlide();
  EXPECT_EQ(Top(), 0);
  // Away: back up until 5 pixels stay.
  bar->SendMessage(WM_MOUSELEAVE, 0, 0);
  // A leave notice is delivered once per request. The flag has to drop here, or the next touch
  // would not ask for another and the bar would stay down.
  EXPECT_FALSE(bar->m_bTracking);
  EXPECT_EQ(bar->m_nHot, -1);
  RunSlide();
  EXPECT_EQ(Top(), -45);
  // The next touch re-arms the leave notice and slides down again.
  input::Move(bar->m_hWnd, 320, 48);
  PumpMessages();
  EXPECT_TRUE(bar->m_bTracking);
  EXPECT_GT(bar->m_nSlide, 0);
}

TEST_F(FullScreenTest, TheCellsAreLaidOutFromTheMenuTitlesAndTheCommandRow) {
  CRect client;
  bar->GetClientRect(&client);
  // The expected positions below are worked out for a width of 700, so any other width ends the
  // test here.
  ASSERT_EQ(client.Width(), 700);
  // Integer division: 609 / 5 gives 121. Menu cell 1 therefore runs from 211 to 324, with 8 pixels
  // left free before the next one.
  const int left = 90, width = (699 - 90) / 5;
  for (int i = 0; i < CFloatingToolbar::kMenuCount; ++i)
    EXPECT_EQ(R(bar->GetCellRect(i)), (Rect{left + i * width, 5, left + i * width + width - 8, 25})) << i;
  for (int k = 0; k < CFloatingToolbar::kCellCount - CFloatingToolbar::kMenuCount; ++k)
    EXPECT_EQ(R(bar->GetCellRect(CFloatingToolbar::kMenuCount + k)), (Rect{left + 32 * k, 26, left + 32 * k + 24, 48}))
        << k;
  EXPECT_EQ(bar->HitCell(CPoint(left + 1, 6)), 0);
  // The second command cell starts at 90 + 32 = 122, so x = 123 lies just inside it.
  EXPECT_EQ(bar->HitCell(CPoint(left + 32 + 1, 30)), CFloatingToolbar::kMenuCount + 1);
  EXPECT_EQ(bar->HitCell(CPoint(5, 5)), -1);
  // Titles from the language table.
  EXPECT_EQ(bar->GetMenuTitle(0), CString(u"系統"));
  EXPECT_EQ(bar->GetMenuTitle(2), CString(u"分析(&A)"));
}

// The two environments share the first nine commands. After those the real one has three more and
// the demo one two, so the demo row ends at the eleventh cell.
TEST_F(FullScreenTest, CommandCellsPostTheirCommandInTheRealAndTheDemoEnvironment) {
  struct Case {
    int demo;
    std::vector<UINT> commands;
  } cases[] = {
      {0, {33226, 51054, 51061, 51062, 33235, 33237, 33429, 33424, 33428, 51056, 51063, 51055}},
      {1, {33226, 51054, 51061, 51062, 33235, 33237, 33429, 33424, 33428, 51055, 51064}},
  };
  ShowBarAt(0);
  // The frame would act on each; here it only records them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.demo);
    CConfig::GetInstance()->SetDemo(BYTE(c.demo));
    // Runs over 12 cells in both environments, so the place left empty in the demo row is clicked
    // as well.
    for (int k = 0; k < 12; ++k) {
      frec.frameMessages.clear();
      // The click is sent, so the bar handles it at once, while the command it posts waits in the
      // frame's queue. Pumping here would let the frame carry it out before the loop below can
      // take it off.
      bar->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(bar->GetCellRect(5 + k).CenterPoint().x,
                                                     bar->GetCellRect(5 + k).CenterPoint().y));
      // Only the frame's record of posted commands matters: its handling is not run.
      std::vector<UINT> posted;
      MSG m;
      while (PeekMessageW(&m, frame->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) posted.push_back(LOWORD(m.wParam));
      if (k < int(c.commands.size())) EXPECT_EQ(posted, std::vector<UINT>{c.commands[std::size_t(k)]}) << k;
      else EXPECT_TRUE(posted.empty()) << "the demo's 12th cell posts nothing";
    }
  }
}

TEST_F(FullScreenTest, AMenuCellTracksItsPopupAndThePickReachesTheFrame) {
  ShowBarAt(0);
  QPoint shownAt;
  int shown = 0;
  // Stands in for the user: it notes where the popup was opened and picks an entry by its command
  // id.
  SetMenuChooser([&](QMenu& menu, const QPoint& at) -> QAction* {
    ++shown;
    shownAt = at;
    return FindMenuAction(menu, 33222);  // the system popup's status bar item
  });
  frec.frameMessages.clear();
  ClickCell(0);
  PumpMessages();
  EXPECT_EQ(shown, 1);
  // The popup hangs from the cell's lower left corner; the chooser gets screen coordinates, so the
  // corner is converted first.
  CPoint corner(bar->GetCellRect(0).left, bar->GetCellRect(0).bottom);
  bar->ClientToScreen(&corner);
  EXPECT_EQ(shownAt, QPoint(corner.x, corner.y));
  const std::vector<UINT> commands = FrameCommands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), 33222u), commands.end());
  // The pick is not only delivered but acted on: the status bar is hidden afterwards.
  EXPECT_FALSE(frame->GetStatusBar()->IsWindowVisible());

  // The analysis cell offers nothing while no chart is active.
  shown = 0;
  // Without an active window the chooser must not be called at all, so shown stays 0.
  SetActiveBusinessWnd(nullptr);
  ClickCell(2);
  EXPECT_EQ(shown, 0);
}

// The logo gives the same command, 33226, as the first command cell. The test checks that it
// reaches the frame.
TEST_F(FullScreenTest, ADoubleClickOnTheLogoLeavesFullScreen) {
  ShowBarAt(0);
  const CRect logo = bar->GetLogoRect();
  EXPECT_EQ(logo.left, 5);
  EXPECT_EQ(logo.Width(), 60);
  frec.frameMessages.clear();
  input::DoubleClick(bar->m_hWnd, logo.CenterPoint().x, logo.CenterPoint().y);
  PumpMessages();
  const std::vector<UINT> commands = FrameCommands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), 33226u), commands.end());
}

TEST_F(FullScreenTest, TheEnvironmentNoticeRebuildsTheCellsAfterTheFirst) {
  // A bar of its own, because the first environment notice is treated differently and can be seen
  // only once per bar.
  CFloatingToolbar fresh;
  ASSERT_TRUE(fresh.Create(frame));
  CToolTipCtrl& tips = fresh.GetToolTip();
  ASSERT_EQ(tips.GetToolCount(), 12);
  CConfig::GetInstance()->SetDemo(1);
  // Kind 26 goes in wParam. Although the configuration already says demo, this first notice leaves
  // the 12 real cells in place; the second one switches to 11.
  fresh.SendMessage(WM_USER + 1, 26, 0);
  EXPECT_FALSE(fresh.m_bFirstEnvironment);
  EXPECT_EQ(tips.GetToolCount(), 12) << "the first notice only clears the flag";
  EXPECT_FALSE(fresh.IsDemoLayout());
  fresh.SendMessage(WM_USER + 1, 26, 0);
  EXPECT_TRUE(fresh.IsDemoLayout());
  EXPECT_EQ(tips.GetToolCount(), 11);
  EXPECT_EQ(fresh.GetCommandCount(), 11);
  CConfig::GetInstance()->SetDemo(0);
  fresh.SendMessage(WM_USER + 1, 26, 0);
  EXPECT_EQ(tips.GetToolCount(), 12);
  EXPECT_EQ(fresh.GetCommandCount(), 12);
  // Kind 23: the titles of the new language.
  CLangPublic::GetInstance()->SetLanguage(2);
  // The language notice reaches the view's own bar through the queue, so the title is read after
  // pumping.
  PumpMessages();
  EXPECT_EQ(bar->GetMenuTitle(0), u"System");
  // Back to the language whose titles the other tests expect.
  CLangPublic::GetInstance()->SetLanguage(0);
  PumpMessages();
}

// Only a visible bar is moved, and only sideways. Between 0 and 1001 the left edge is (1001 - 700)
// / 2 = 150, rounded down, and the top stays at -45.
TEST_F(FullScreenTest, AVisibleBarIsCentredAndAHiddenOneStays) {
  bar->ShowWindow(SW_HIDE);
  bar->SetWindowPos(nullptr, 10, -45, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  bar->CenterIn(0, 1000);
  CRect rc;
  bar->GetWindowRect(&rc);
  EXPECT_EQ(rc.left, 10);
  ShowBarAt(-45);
  bar->CenterIn(0, 1001);
  bar->GetWindowRect(&rc);
  EXPECT_EQ(R(rc), (Rect{150, -45, 850, 5}));
  // The frame keeps it centred when it changes size.
  frame->ShowWindow(SW_RESTORE);
  // The third argument is a width, so the frame's right edge is at 1200 and the bar's left edge is
  // expected at 300.
  frame->MoveWindow(100, 20, 1100, 700);
  PumpMessages();
  bar->GetWindowRect(&rc);
  EXPECT_EQ(rc.left, (100 + 1200 - 700) / 2);
}

TEST_F(FullScreenTest, TheTitlesShowOnlyWhileAPageWindowIsActive) {
  ShowBarAt(0);
  std::vector<DrawTextCall> drawn;
  // The bar's titles only: everything that repaints meanwhile draws too.
  SetDrawTextHook([&](HDC, const DrawTextCall& call) {
    // A call counts only when both the text and the rectangle match a menu cell, which keeps equal
    // text drawn elsewhere out of the record.
    for (int i = 0; i < CFloatingToolbar::kMenuCount; ++i)
      if (call.text == bar->GetMenuTitle(i).GetString() && R(call.rect) == R(bar->GetCellRect(i))) drawn.push_back(call);
  });
  SetActiveBusinessWnd(nullptr);
  const auto repaint = [&] {
    bar->Invalidate(FALSE);
    bar->UpdateWindow();
    PumpMessages();
    return RenderWindow(bar->m_hWnd);
  };
  QImage none = repaint();
  EXPECT_TRUE(drawn.empty());
  // White with a yellow frame.
  EXPECT_EQ(none.pixelColor(0, 0), QColor(255, 255, 0));
  EXPECT_EQ(none.pixelColor(300, 2), QColor(255, 255, 255));

  view->InitDefaultPage();
  ASSERT_NE(GetActiveBusinessWnd(), nullptr);
  // Sets the hot cell directly, so no pointer movement is needed and the bar does not start to
  // slide.
  bar->m_nHot = 1;
  drawn.clear();
  QImage titles = repaint();
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0].textColor, 0x000000u);
  // Colour values here hold red in the lowest byte, so 0x0000FF is red, not blue.
  EXPECT_EQ(drawn[1].textColor, 0x0000FFu) << "the hot title is red";
  // The red frame of a cold title, the yellow one of the hot title.
  const CRect cold = bar->GetCellRect(0), hot = bar->GetCellRect(1);
  EXPECT_EQ(titles.pixelColor(cold.left, cold.top + 5), QColor(255, 0, 0));
  EXPECT_EQ(titles.pixelColor(hot.left, hot.top + 5), QColor(255, 255, 0));
  SetDrawTextHook(nullptr);
  // Only writes a picture for each skin and checks that this succeeds; the pictures are not
  // compared with anything.
  for (int skin : {0, 1}) {
    CColorManager::GetInstance()->m_nSkin = skin;
    EXPECT_TRUE(RenderWindowToPng(bar, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/floatingbar-" +
                                             (skin ? "light" : "dark") + ".png"));
  }
}

// ---------------------------------------------------------------- the hint

class FullScreenHintTest : public FrameLookTest {
 protected:
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    FrameLookTest::TearDown();
  }
};

TEST_F(FullScreenHintTest, TheHintShowsTheUsersKeyAndItsTexts) {
  CConfig::GetInstance()->LoadHotKeys();  // the default table for a new user
  HotKeyList keys;
  CConfig::GetInstance()->GetHotKeyList(keys);
  HotKeyItem* fullScreen = nullptr;
  // The item found is shared with the configuration: a key text written through this pointer is
  // what the hint shows.
  for (const auto& item : keys)
    if (item->id == CFullScreenTishi::kFullScreenHotKey) fullScreen = item.get();
  ASSERT_NE(fullScreen, nullptr);
  const std::u16string saved = fullScreen->keys;
  const struct {
    std::u16string key;  // the item's key text; empty: none
    const char16_t* shown;
  } cases[] = {{u"", u"F11"}, {u"F8", u"F8"}};
  for (const auto& c : cases) {
    // The copy below adds no terminator, so the array is zeroed first. Otherwise "F8" written over
    // a longer text would keep the old tail.
    std::fill(std::begin(fullScreen->keys), std::end(fullScreen->keys), u'\0');
    c.key.copy(fullScreen->keys, 39);
    CString key, title, lead;
    // The controls can be read only while the dialog is open, so the texts are copied out here and
    // compared after DoModal. An empty key text must come out as F11.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      d.GetDlgItemText(CFullScreenTishi::kKeyTextId, key);
      d.GetWindowText(title);
      d.GetDlgItemText(CFullScreenTishi::kLeadTextId, lead);
      EXPECT_EQ(d.IsDlgButtonChecked(CFullScreenTishi::kShowAgainId), UINT(BST_CHECKED));
      EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowVisible()) << "the PNG button took its place";
      return IDCANCEL;
    });
    CFullScreenTishi hint(frame);
    EXPECT_EQ(hint.DoModal(), IDCANCEL);
    EXPECT_EQ(key, CString(c.shown));
    EXPECT_EQ(title, CString(u"提示"));
    EXPECT_EQ(lead, CString(u"切換成全屏模式後，按"));
  }
  // Puts the user's key text back, since the item outlives this test's changes.
  std::fill(std::begin(fullScreen->keys), std::end(fullScreen->keys), u'\0');
  saved.copy(fullScreen->keys, 39);
}

TEST_F(FullScreenHintTest, OkStoresTheChoiceAndCancelStoresNothing) {
  const struct {
    bool uncheck;
    bool ok;
    const char* stored;  // null: nothing stored
  } cases[] = {{true, true, "0"}, {false, true, "1"}, {true, false, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.uncheck) + std::to_string(c.ok));
    // Removes the choice stored by the case before, so that a blob found after Cancel could only
    // come from Cancel.
    CStorvik::GetInstance()->DelUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName);
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& hint = dynamic_cast<CFullScreenTishi&>(d);
      if (c.uncheck) {
        CRect box;
        d.GetDlgItem(CFullScreenTishi::kShowAgainId)->GetClientRect(&box);
        // x = 6 falls on the box at the control's left end; the height is taken from its middle.
        input::Click(d.GetDlgItem(CFullScreenTishi::kShowAgainId)->m_hWnd, 6, box.CenterPoint().y);
        PumpMessages();
      }
      CPngButtonEx& button = c.ok ? hint.m_btnOk : hint.m_btnCancel;
      CRect rc;
      button.GetClientRect(&rc);
      input::Click(button.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
      PumpMessages();
      // The result must come from the clicked button: DoModal is expected to return IDOK or
      // IDCANCEL, not this -1.
      return -1;
    });
    CFullScreenTishi hint(frame);
    EXPECT_EQ(hint.DoModal(), c.ok ? IDOK : IDCANCEL);
    int size = 0;
    // With a null buffer the call reports only whether the blob exists and how large it is; the
    // value is read separately below.
    const BOOL found = CStorvik::GetInstance()->LoadUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName,
                                                                      nullptr, size);
    EXPECT_EQ(found != FALSE, c.stored != nullptr);
    if (c.stored) {
      EXPECT_EQ(size, kFullScreenBlobSize);
      int value = -1;
      ASSERT_TRUE(ReadFullScreenFlag(&value));
      EXPECT_EQ(value, std::atoi(c.stored));
      // The next request shows the hint only for "1".
      EXPECT_EQ(ShouldShowFullScreenHint(), value == 1);
    }
  }
}

TEST_F(FullScreenHintTest, TheHintInBothThemes) {
  for (int theme : {0, 1}) {
    // Both settings change before the dialog is built, so that it is created in the theme being
    // pictured.
    CColorManager::GetInstance()->m_nSkin = theme;
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      // Lets the dialog handle its waiting messages before the picture is taken.
      PumpMessages();
      EXPECT_TRUE(RenderWindowToPng(&d, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/fullscreen-hint-" +
                                            (theme ? "light" : "dark") + ".png"));
      return IDCANCEL;
    });
    CFullScreenTishi hint(frame);
    hint.DoModal();
  }
  CUserUsageHabit::GetInstance()->m_nTheme = 0;
}
