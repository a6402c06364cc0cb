// The live-room pop-up: its two layouts and where it sits, what a schedule entry shows, the button
// images and the browser view by layout, hover and clicks under real pointer input, and the
// non-client hit test that drags and resizes it.
#include "IndentPanelKit.h"
#include "fakes/FakeWebView.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/Rgn.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgLiveRoom.h"
#include "tradepanels/TradePanels.h"

// Drives the real live-room pop-up with a fake browser view and checks its state flag, placement,
// child rectangles, images and page loads. A test starts with Make, which builds the hidden window
// under the fixture's owner window; Show and the rectangle helpers read the same window and so
// need Make first. Most tests set the schedule and layout flags, let UpdateButtonImages apply them
// and pump messages before looking, because sizes arrive as posted messages. Expected rectangles
// come from ComputeLayout, whose own figures are pinned by the first test.
class LiveRoomTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    // The maker has to be in place before Make builds the pop-up, since View casts the view it
    // finds to FakeWebView.
    SetWebViewMaker([](WebViewKind) { return std::make_unique<FakeWebView>(); });
  }
  void TearDown() override {
    // The pop-up goes first, while the window it was created under and the view maker are still in
    // place.
    room.reset();
    // Drops a screen height faked by a test, so that later tests measure the real screen again.
    ResetSystemInfoForTest();
    SetWebViewMaker(nullptr);
    IndentPanelTest::TearDown();
  }
  // Made as the controller makes it: through the trade panels' maker, hidden.
  CDlgLiveRoom& Make() {
    TradePanels panels;
    std::unique_ptr<IDlgLiveRoom> made = panels.MakeLiveRoom();
    // Ownership moves from the interface pointer to the fixture. The cast is needed because the
    // tests read members of the concrete class.
    room.reset(dynamic_cast<CDlgLiveRoom*>(made.release()));
    EXPECT_NE(room, nullptr) << "the maker builds the pop-up";
    // A non-fatal check, because a fatal one can only stand in a function returning void and Make
    // returns a reference.
    EXPECT_TRUE(room->CreateTradeWindow(CDlgLiveRoom::kTemplateId, owner.m_hWnd));
    return *room;
  }
  // Shown where the controller puts it, with the posted size handled.
  void Show() {
    room->ShowWindow(SW_SHOW);
    PumpMessages();
  }
  // The view's own visibility, whether or not the pop-up shows.
  bool ViewShown() const { return room->m_view.m_hWnd && (room->m_view.GetStyle() & WS_VISIBLE); }
  FakeWebView& View() { return *dynamic_cast<FakeWebView*>(room->m_view.GetWebView()); }
  // Empty when nothing was loaded, so after a clear of the navigations a comparison with the blank
  // page is false until something navigates again.
  CString LastPage() { return View().navigations.empty() ? CString() : View().navigations.back().url; }
  CRect Window() const {
    CRect rc;
    room->GetWindowRect(&rc);
    return rc;
  }
  CRect ChildRect(HWND child) const {
    CRect rc;
    ::GetWindowRect(child, &rc);
    // Maps the child's screen rectangle into the pop-up's client coordinates, the system
    // ComputeLayout uses, so the two can be compared directly.
    room->ScreenToClient(&rc);
    return rc;
  }
  // Height of the work area. The tests take the screen height less this as the task bar's height.
  static int AvailableHeight() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom - work.top;
  }
  static LiveScheduleItem Entry() {
    // The texts are GBK bytes, which the pop-up must convert for display. The last two numbers are
    // the times in minutes of the day: 20:30 is 20 * 60 + 30 = 1230, and 21:30 is 1290.
    return {"20:30", "21:30", WideToGbk(u"王老师"), WideToGbk(u"非农数据解读"), 1230, 1290};
  }

  std::unique_ptr<CDlgLiveRoom> room;
};

TEST_F(LiveRoomTest, TheRectanglesOfBothLayouts) {
  // The two buttons hang on the right edge, 5 pixels in and 23 wide. At width 260 close spans 232
  // to 255 and the toggle ends where it begins; at 820 close spans 792 to 815. The notice frame is
  // 343 wide and centred: (820 - 343) / 2 gives 238 after rounding down.
  const CDlgLiveRoom::Layout s = CDlgLiveRoom::ComputeLayout(260, 90);
  const CDlgLiveRoom::Layout l = CDlgLiveRoom::ComputeLayout(820, 420);
  const struct {
    const char* name;
    CRect got, want;
  } rows[] = {
      {"caption", s.caption, {10, 5, 140, 31}},
      {"toggle", s.toggle, {209, 5, 232, 28}},
      {"close", s.close, {232, 5, 255, 28}},
      {"start label", s.smallLabel, {10, 35, 80, 55}},
      {"start time", s.smallStart, {80, 35, 140, 55}},
      {"link", s.smallLink, {155, 35, 255, 55}},
      {"title label", s.smallTitleLabel, {10, 65, 50, 85}},
      {"title", s.smallTitle, {50, 65, 250, 85}},
      {"large caption", l.caption, {10, 5, 420, 31}},
      {"large toggle", l.toggle, {769, 5, 792, 28}},
      {"large close", l.close, {792, 5, 815, 28}},
      {"caption strip", l.captionStrip, {0, 0, 820, 31}},
      {"notice frame", l.noticeFrame, {238, 159, 581, 313}},
      {"notice text", l.noticeText, {238, 159, 581, 187}},
      {"notice topic", l.noticeTitleLabel, {248, 207, 324, 232}},
      {"notice title", l.noticeTitle, {325, 207, 576, 232}},
      {"enter button", l.noticeEnter, {311, 272, 409, 303}},
      {"later button", l.noticeLater, {429, 272, 527, 303}},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << row.name;
}

TEST_F(LiveRoomTest, ItIsMadeHiddenAsASmallCardWithItsViewHidden) {
  CDlgLiveRoom& r = Make();
  EXPECT_FALSE(r.IsWindowVisible());
  EXPECT_EQ(Window().Width(), 260);
  EXPECT_EQ(Window().Height(), 90);
  EXPECT_EQ(r.GetStateFlag(), 1) << "small at first";
  // Reads the style bit, because IsWindowVisible is false for every child while the pop-up itself
  // is hidden and would prove nothing.
  for (UINT id : CDlgLiveRoom::kHiddenStatics) EXPECT_FALSE(::GetWindowLongW(::GetDlgItem(r.m_hWnd, int(id)), GWL_STYLE) & WS_VISIBLE) << id;
  ASSERT_NE(r.m_view.m_hWnd, nullptr) << "the view took the placeholder's place";
  EXPECT_EQ(::GetDlgCtrlID(r.m_view.m_hWnd), int(CDlgLiveRoom::kViewPlaceholder));
  EXPECT_FALSE(ViewShown());
  EXPECT_TRUE(r.m_view.m_bOpenLinksExternally);
  EXPECT_EQ(::GetDlgCtrlID(r.m_btnToggle.m_hWnd), int(CDlgLiveRoom::kToggleId));
  EXPECT_EQ(::GetDlgCtrlID(r.m_btnClose.m_hWnd), int(CDlgLiveRoom::kCloseId));
  // Return and Escape close nothing.
  Show();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    input::Key(r.m_hWnd, key);
    PumpMessages();
    EXPECT_TRUE(r.IsWindowVisible()) << key;
  }
}

TEST_F(LiveRoomTest, AScheduleEntryIsCopiedAndTheNoticeOpensTheLargePanel) {
  CDlgLiveRoom& r = Make();
  LiveScheduleItem entry = Entry();
  // The second argument ends up in m_nLinkHidden; the third is the notice flag, off here, so the
  // small layout stays.
  r.ShowScheduleItem(entry, 1, 0);
  entry.title = "changed";
  EXPECT_EQ(r.m_entry, Entry()) << "a copy, not a reference";
  EXPECT_EQ(r.m_strStartTime, CString(u"20:30"));
  EXPECT_EQ(r.m_strLecturer, CString(u"王老师"));
  EXPECT_EQ(r.m_strTitle, CString(u"非农数据解读"));
  EXPECT_EQ(r.m_nLinkHidden, 1);
  EXPECT_EQ(r.GetStateFlag(), 1) << "without the notice the layout stays";
  EXPECT_EQ(Window().Width(), 260);

  // The notice flag alone turns the state from small to large; no SetStateFlag call is needed. The
  // new size is read after pumping.
  r.SetSchedule(0, 1, Entry());
  PumpMessages();
  EXPECT_EQ(r.GetStateFlag(), 0);
  EXPECT_EQ(Window().Width(), 820);
  EXPECT_EQ(Window().Height(), 420);
  EXPECT_FALSE(ViewShown()) << "the notice covers the panel, not the view";
}

TEST_F(LiveRoomTest, TheLayoutDecidesImagesViewAndPlacement) {
  CDlgLiveRoom& r = Make();
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  const int taskBar = std::max(0, screen - AvailableHeight());
  Show();
  // Each place keeps 5 pixels from the left and 25 above the task bar. With a screen of 1080 and a
  // task bar of 40, the small card runs from 1080 - 40 - 115 = 925 to 1015, which is its height of
  // 90; the large panel starts at 595 and is 420 high.
  const struct {
    const char* name;
    int small, notice;
    int toggleImage, closeImage;  // indices into m_bmpImages
    bool view;
    CRect place;
  } rows[] = {
      {"small card", 1, 0, 0, 1, false, {5, screen - taskBar - 115, 265, screen - taskBar - 25}},
      {"large with the view", 0, 0, 2, 3, true, {5, screen - taskBar - 445, 825, screen - taskBar - 25}},
      {"large with the notice", 0, 1, 2, 3, false, {5, screen - taskBar - 445, 825, screen - taskBar - 25}},
  };
  for (const auto& row : rows) {
    // The view shows only when the state is large and the notice is off, so both flags are set
    // before UpdateButtonImages and the pump.
    r.m_nNoticeShown = row.notice;
    r.SetStateFlag(row.small);
    r.UpdateButtonImages();
    PumpMessages();
    EXPECT_EQ(r.m_btnToggle.m_pStrip->GetSafeHandle(), r.m_bmpImages[row.toggleImage].GetSafeHandle()) << row.name;
    EXPECT_EQ(r.m_btnClose.m_pStrip->GetSafeHandle(), r.m_bmpImages[row.closeImage].GetSafeHandle()) << row.name;
    EXPECT_EQ(ViewShown(), row.view) << row.name;
    EXPECT_EQ(CRect(r.GetPopupRect()), row.place) << row.name;
    EXPECT_EQ(Window(), row.place) << row.name;
    // The buttons and the view follow the size; the window's corners are cut.
    const CDlgLiveRoom::Layout want = CDlgLiveRoom::ComputeLayout(row.place.Width(), row.place.Height());
    EXPECT_EQ(ChildRect(r.m_btnToggle.m_hWnd), want.toggle) << row.name;
    EXPECT_EQ(ChildRect(r.m_btnClose.m_hWnd), want.close) << row.name;
    // The view is sized in every row, even where it is hidden: 5 pixels in from the sides and the
    // bottom, 36 from the top. On the small card that gives (5, 36, 255, 85).
    EXPECT_EQ(ChildRect(r.m_view.m_hWnd), CRect(5, 36, row.place.Width() - 5, row.place.Height() - 5)) << row.name;
    // Two regions are equal when their exclusive-or is empty. GetWindowRgn and CombineRgn write
    // into regions that already exist, hence the empty ones created first. GetWindowRgn returns 0
    // for a window without a region.
    CRgn shape, rounded, difference;
    shape.CreateRectRgn(0, 0, 0, 0);
    difference.CreateRectRgn(0, 0, 0, 0);
    rounded.CreateRoundRectRgn(0, 0, row.place.Width(), row.place.Height(), 3, 3);
    ASSERT_NE(::GetWindowRgn(r.m_hWnd, HRGN(shape.GetSafeHandle())), 0) << row.name;
    EXPECT_EQ(difference.CombineRgn(&shape, &rounded, RGN_XOR), NULLREGION) << row.name;
  }
  // The three images exist (the art of the build).
  for (const CBitmap& image : r.m_bmpImages) EXPECT_NE(image.GetSafeHandle(), nullptr);

  // A task bar of 40 pixels lifts the pop-up by as much.
  SetSystemMetricForTest(SM_CYSCREEN, AvailableHeight() + 40);
  r.SetStateFlag(1);
  // The faked screen is 40 higher than the work area, so the 40 cancels out and the card's top
  // lies 115 above the bottom of the available height.
  EXPECT_EQ(CRect(r.GetPopupRect()), CRect(5, AvailableHeight() - 115, 265, AvailableHeight() - 25));
}

TEST_F(LiveRoomTest, TheSmallCardAlwaysUnloadsTheViewsPage) {
  CDlgLiveRoom& r = Make();
  r.SetStateFlag(0);
  r.UpdateButtonImages();
  // Loads a real page first, so that the blank page seen below can only come from the switch to
  // the small card.
  r.m_view.Navigate2(u"https://live.example/room/7");
  r.SetStateFlag(1);
  r.UpdateButtonImages();
  EXPECT_EQ(LastPage(), CDlgLiveRoom::BlankPageUrl());
  const std::string blank = CDlgLiveRoom::BlankPageUrl().ToUtf8();
  EXPECT_EQ(blank.rfind("file://", 0), 0u) << blank;
  EXPECT_NE(blank.find("/htmlpage/blank.html"), std::string::npos) << blank;
  EXPECT_FALSE(ViewShown());
  EXPECT_FALSE(r.IsWindowVisible()) << "hiding is not asked";
}

TEST_F(LiveRoomTest, HoverAndClicksUnderThePointer) {
  using L = CDlgLiveRoom::Layout;
  const L s = CDlgLiveRoom::ComputeLayout(260, 90);
  const L l = CDlgLiveRoom::ComputeLayout(820, 420);
  const struct {
    const char* name;
    int small, linkHidden, notice;
    CPoint at;
    // The hot spot under the pointer: 1 title, 2 link, 3 and 4 toggle and close of the small card,
    // 5 and 6 the same of the large panel, 7 and 8 the notice's enter and later buttons, 0 none.
    int hover;
    // After a click there.
    int small2;
    // The view column is the view's own style bit, so it can stay true while the pop-up is hidden,
    // as after the large close.
    bool shown, view;
  } rows[] = {
      {"small title", 1, 1, 0, s.smallTitle.CenterPoint(), 1, 0, true, true},
      {"small link", 1, 0, 0, s.smallLink.CenterPoint(), 2, 0, true, true},
      {"a hidden link is no hot spot", 1, 1, 0, s.smallLink.CenterPoint(), 0, 1, true, false},
      {"small start time", 1, 0, 0, s.smallStart.CenterPoint(), 0, 1, true, false},
      {"small toggle", 1, 0, 0, s.toggle.CenterPoint(), 3, 0, true, true},
      {"small close", 1, 0, 0, s.close.CenterPoint(), 4, 1, false, false},
      {"notice: enter", 0, 1, 1, l.noticeEnter.CenterPoint(), 7, 0, true, true},
      {"notice: later", 0, 1, 1, l.noticeLater.CenterPoint(), 8, 0, false, false},
      {"notice frame elsewhere", 0, 1, 1, l.noticeText.CenterPoint(), 0, 0, true, false},
      {"large toggle", 0, 0, 1, l.toggle.CenterPoint(), 5, 1, true, false},
      {"large close", 0, 0, 0, l.close.CenterPoint(), 6, 0, false, true},
  };
  CDlgLiveRoom& r = Make();
  for (const auto& row : rows) {
    // One window serves all rows, so each row sets everything again. SetSchedule comes before
    // SetStateFlag because a notice switches to the large layout by itself, and the row's own size
    // must have the last word.
    r.SetSchedule(row.linkHidden, row.notice, Entry());
    r.SetStateFlag(row.small);
    r.UpdateButtonImages();
    Show();
    // Setting up a small row already loads the blank page; clearing here leaves only what the
    // click loads.
    View().navigations.clear();
    // First over a client spot of nothing (the caption strip drags: its moves are not the
    // client's).
    const CPoint nothing = row.small ? CPoint(147, 45) : CPoint(400, 100);
    // On the small card x = 147 falls in the gap between the start time, ending at 140, and the
    // link, starting at 155. In the large panel y = 100 lies between the caption strip and the
    // notice frame. This also clears the hover left by the row before.
    input::Move(r.m_hWnd, nothing.x, nothing.y);
    PumpMessages();
    ASSERT_EQ(r.m_nHover, 0) << row.name;
    input::Move(r.m_hWnd, row.at.x, row.at.y);
    PumpMessages();
    EXPECT_EQ(r.m_nHover, row.hover) << row.name;
    input::Click(r.m_hWnd, row.at.x, row.at.y);
    PumpMessages();
    EXPECT_EQ(r.GetStateFlag(), row.small2) << row.name;
    EXPECT_EQ(bool(r.IsWindowVisible()), row.shown) << row.name;
    EXPECT_EQ(ViewShown(), row.view) << row.name;
    if (row.hover == 1 || row.hover == 2 || row.hover == 7 || row.hover == 8) {
      EXPECT_EQ(r.m_nLinkHidden, 0) << row.name << ": both flags reset";
      EXPECT_EQ(r.m_nNoticeShown, 0) << row.name << ": both flags reset";
    }
    // Closing in either layout and shrinking to the card must end on the blank page. The later
    // button hides the pop-up too, but must not blank the view.
    const bool closed = row.hover == 4 || row.hover == 6;
    const bool toSmall = row.hover == 5;
    EXPECT_EQ(LastPage() == CDlgLiveRoom::BlankPageUrl(), closed || toSmall) << row.name << ": the view unloads";
  }
}

TEST_F(LiveRoomTest, MouseMovesNeverReachTheView) {
  CDlgLiveRoom& r = Make();
  r.SetStateFlag(0);
  r.UpdateButtonImages();
  Show();
  ASSERT_TRUE(ViewShown());
  // The message is handed straight to PreTranslateMessage; a true result keeps it from being
  // dispatched to the view.
  MSG move{r.m_view.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0, {}};
  EXPECT_TRUE(r.PreTranslateMessage(&move)) << "taken by the pop-up";
  MSG elsewhere{owner.m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {}};
  EXPECT_FALSE(r.PreTranslateMessage(&elsewhere)) << "other windows' moves are not its own";
}

TEST_F(LiveRoomTest, LinksOfTheRoomLeaveOnlyAsWebAddresses) {
  std::vector<std::string> opened;
  SetOpenService([&opened](const CString& target) {
    opened.push_back(target.ToUtf8());
    return true;
  });
  CDlgLiveRoom& r = Make();
  r.SetStateFlag(0);
  r.UpdateButtonImages();
  Show();
  for (const char16_t* href : {u"https://live.example/room/7", u"file:///etc/passwd", u"javascript:alert(1)"}) {
    // The click lands on a span without an address inside a link, so the address has to be found
    // on the enclosing element.
    View().FireClick({{u"span", u"", u""}, {u"a", u"", href}});
    PumpMessages();
  }
  // The hook holds a reference to the local list, so it must be removed before the test returns.
  SetOpenService(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://live.example/room/7"});
}

TEST_F(LiveRoomTest, TheHitTestDragsAndResizes) {
  CDlgLiveRoom& r = Make();
  const struct {
    const char* name;
    int small;
    CPoint at;
    // The small card answers with caption or client only, so it can be dragged but not resized.
    // Its caption ends 2 pixels before the toggle at 209: 206 drags, 207 does not. In the large
    // panel the top-left corner counts as the left edge, while the other three corners have codes
    // of their own.
    LRESULT want;
  } rows[] = {
      {"small: caption strip", 1, {100, 10}, HTCAPTION},
      {"small: up to the toggle", 1, {206, 10}, HTCAPTION},
      {"small: the toggle's margin", 1, {207, 10}, HTCLIENT},
      {"small: the edge", 1, {1, 1}, HTCLIENT},
      {"small: a text row", 1, {100, 50}, HTCLIENT},
      {"large: caption", 0, {400, 20}, HTCAPTION},
      {"large: top-left corner", 0, {2, 2}, HTLEFT},
      {"large: left edge", 0, {2, 200}, HTLEFT},
      {"large: right edge", 0, {818, 200}, HTRIGHT},
      {"large: bottom edge", 0, {400, 418}, HTBOTTOM},
      {"large: bottom-right", 0, {818, 418}, HTBOTTOMRIGHT},
      {"large: bottom-left", 0, {2, 417}, HTBOTTOMLEFT},
      {"large: top-right", 0, {818, 2}, HTTOPRIGHT},
      {"large: inside", 0, {400, 200}, HTCLIENT},
  };
  for (const auto& row : rows) {
    r.SetStateFlag(row.small);
    r.UpdateButtonImages();
    PumpMessages();
    CPoint screen = row.at;
    // WM_NCHITTEST carries screen coordinates while HitTest takes client ones, so a copy is
    // converted and row.at stays as it is for the direct call.
    r.ClientToScreen(&screen);
    EXPECT_EQ(r.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), row.want) << row.name;
    EXPECT_EQ(r.HitTest(row.at), row.want) << row.name;
  }
}

TEST_F(LiveRoomTest, PicturesOfTheCardAndTheNotice) {
  CDlgLiveRoom& r = Make();
  r.SetSchedule(0, 0, Entry());
  r.UpdateButtonImages();
  Show();
  EXPECT_TRUE(RenderWindowToPng(r.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/live-room-card.png"));
  r.SetSchedule(1, 1, Entry());
  Show();
  EXPECT_TRUE(RenderWindowToPng(r.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/live-room-notice.png"));
  // Clearing the notice leaves the layout large, so the next update brings the browser view into
  // the third picture.
  r.m_nNoticeShown = 0;
  r.UpdateButtonImages();
  Show();
  EXPECT_TRUE(RenderWindowToPng(r.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/live-room-view.png"));
}
