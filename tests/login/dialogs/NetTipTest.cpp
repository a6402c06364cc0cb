// The network tip: the window, its three lines over the connection states, the dots' animation,
// the state notifications and the delayed hide, ShowTip, the close button and the balloon.
#include "DisclaimerKit.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <tuple>

#include "core/DataChangeKind.h"
#include "login/dialogs/DlgNetTip.h"
#include "platform/win/qt/Rgn.h"

class NetTipTest : public DisclaimerTest {
 protected:
  void SetUp() override {
    DisclaimerTest::SetUp();
    StartApp();
    CConfig::GetInstance()->SetMainWindowShown(true);
    tip.reset(CDlgNetTip::CreateTip(&main));
    ASSERT_NE(tip, nullptr);
  }
  void TearDown() override {
    tip.reset();
    SetAppTradeSide({});
    CConfig::GetInstance()->SetMainWindowShown(false);
    DisclaimerTest::TearDown();
  }
  // Market links 1 and 2 (1 or 3 up; the quote and the K-line library, as they report themselves),
  // the trade server's state, and whether the controller has a logged-in session; the state's own
  // notifications are delivered.
  void SetStates(int first, int second, int trade, bool sessionUp = true) {
    session = sessionUp ? 3 : 1;
    AppTradeSide side;
    side.controllerWindow = [this] { return main.m_hWnd; };
    side.sessionState = [this] { return session; };
    SetAppTradeSide(side);
    CState* state = CState::GetInstance();
    state->ChangeNetState({first, 1, 0});
    state->ChangeNetState({second, 2, 1});
    state->SetTradeServerState(trade);
    PumpMessages();
  }
  void Advance(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }
  bool Shown() const { return tip->IsWindowVisible() != FALSE; }

  std::unique_ptr<CDlgNetTip> tip;
  int session = 3;
};

TEST_F(NetTipTest, TheTipIsAHiddenLayeredPopupWithItsCloseButton) {
  EXPECT_FALSE(Shown());
  CRect rc;
  tip->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 500);
  EXPECT_EQ(rc.Height(), 36);
  EXPECT_TRUE(tip->GetExStyle() & WS_EX_LAYERED);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(tip->m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(255, 0, 255));
  EXPECT_EQ(alpha, 200);
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY | LWA_ALPHA));
  BITMAP bm{};
  ASSERT_TRUE(tip->m_bmpClose.GetBitmap(&bm));
  EXPECT_EQ(tip->m_btnClose.GetDlgCtrlID(), 20001);
  EXPECT_TRUE(tip->m_btnClose.GetStyle() & WS_VISIBLE);
  EXPECT_EQ(ChildRect(*tip, tip->m_btnClose.m_hWnd), CRect(500 - bm.bmWidth - 5, 5, 495, 5 + bm.bmHeight / 3));
  // A click on it hides the tip.
  SetStates(4, 4, 0);
  tip->ShowTip(TRUE, TRUE);
  ASSERT_TRUE(Shown());
  tip->SendMessage(CDlgNetTip::kMsgClose, 0, 0);
  EXPECT_FALSE(Shown());
}

TEST_F(NetTipTest, TheLinesFollowTheConnectionStates) {
  struct Case {
    int first, second, trade;
    bool sessionUp;
    const char16_t *line1, *line2, *line3;
  } cases[] = {
      {1, 3, 1, true, u"行情服务器连接正常", u"资讯服务器连接正常", u"交易服务器连接正常"},  // all up
      {4, 1, 1, true, u"行情服务器连接中", u"资讯服务器连接正常", u"交易服务器连接正常"},  // the first market link down
      {3, 2, 1, true, u"行情服务器连接正常", u"资讯服务器连接中", u"交易服务器连接正常"},  // the second one down
      {1, 1, 1, false, u"行情服务器连接正常", u"资讯服务器连接正常", u"交易服务器连接中断，正在重新连接"},  // the trade server answers, the session is not logged in
      {1, 1, 0, false, u"行情服务器连接正常", u"资讯服务器连接正常", u"交易服务器连接正常"},  // the trade server's state not set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << c.second << c.trade << c.sessionUp);
    SetStates(c.first, c.second, c.trade, c.sessionUp);
    tip->m_nDots[0] = tip->m_nDots[1] = 0;
    tip->UpdateTexts();
    EXPECT_EQ(tip->m_strLine[0], CString(c.line1));
    EXPECT_EQ(tip->m_strLine[1], CString(c.line2));
    EXPECT_EQ(tip->m_strLine[2], CString(c.line3));
  }
  // No controller window: the trading connection is not up.
  SetAppTradeSide({});
  tip->UpdateTexts();
  EXPECT_EQ(tip->m_strLine[2], CString(u"交易服务器连接正常")) << "trade state 0";
  CState::GetInstance()->SetTradeServerState(1);
  tip->UpdateTexts();
  EXPECT_EQ(tip->m_strLine[2], CString(u"交易服务器连接中断，正在重新连接"));
}

TEST_F(NetTipTest, DotsAnimateEveryHalfSecondWhileALinkConnects) {
  for (auto [counter, dots] : {std::pair{0, u""}, {1, u""}, {2, u"."}, {3, u".."}, {4, u"..."}})
    EXPECT_EQ(CDlgNetTip::GetDots(counter), CString(dots)) << counter;
  SetStates(1, 4, 1);  // the notification starts line 2's animation at 1
  EXPECT_EQ(tip->m_nDots[0], 0);
  EXPECT_EQ(tip->m_nDots[1], 1);
  tip->ShowTip(TRUE, TRUE);
  ASSERT_TRUE(Shown());
  const CString base = CString(u"资讯服务器连接中");
  for (const char16_t* expected : {u".", u"..", u"...", u"", u"."}) {
    Advance(500);
    EXPECT_EQ(tip->m_strLine[1], base + expected);
  }
  // Another notification keeps the running phase.
  CState::GetInstance()->SetTradeServerState(1);
  PumpMessages();
  EXPECT_EQ(tip->m_nDots[1], 2);
  EXPECT_TRUE(Shown());
}

TEST_F(NetTipTest, TheTipHidesFiveSecondsAfterEverythingIsUp) {
  SetStates(4, 1, 1);
  tip->ShowTip(TRUE, TRUE);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(tip->m_nDots[0], 1);
  SetStates(1, 1, 1);
  EXPECT_EQ(tip->m_nDots[0], 0);
  Advance(4900);
  EXPECT_TRUE(Shown());
  Advance(100);
  EXPECT_FALSE(Shown());
  // Timer 100 finds a link down again: the tip stays.
  SetStates(1, 1, 1);
  tip->ShowTip(TRUE, TRUE);
  CState::GetInstance()->SetTradeServerState(1);
  PumpMessages();  // all up: the hide is due in five seconds
  CState::GetInstance()->ChangeNetState({4, 2, 1});
  Advance(5000);
  EXPECT_TRUE(Shown());
}

TEST_F(NetTipTest, NotificationsThatChangeNothing) {
  struct Case {
    const char* name;
    bool mainShown;
    int kind;
  } cases[] = {{"before the main window was shown", false, kKindNetStateChanged},
               {"another kind", true, 22},
               {"another kind", true, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStates(4, 4, 1);
    CConfig::GetInstance()->SetMainWindowShown(c.mainShown);
    tip->m_nDots[0] = tip->m_nDots[1] = 0;
    tip->ShowTip(TRUE, TRUE);
    tip->SendMessage(kDataChangeMessage, c.kind, 0);
    EXPECT_EQ(tip->m_nDots[0], 0);
    EXPECT_EQ(tip->m_nDots[1], 0);
    EXPECT_TRUE(Shown());
  }
  // With the main window hidden a notification hides the tip.
  CConfig::GetInstance()->SetMainWindowShown(true);
  main.ShowWindow(SW_HIDE);
  tip->SendMessage(kDataChangeMessage, kKindTradeServerState, 0);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tip->m_nDots[0], 0) << "hidden before anything else";
  // The main window hidden without a notification after it: the next animation step hides it.
  main.ShowWindow(SW_SHOW);
  tip->ShowTip(TRUE, TRUE);
  ASSERT_TRUE(Shown());
  main.ShowWindow(SW_HIDE);
  Advance(500);
  EXPECT_FALSE(Shown());
}

TEST_F(NetTipTest, ShowTipTable) {
  // Minimised main window: nothing.
  SetStates(4, 4, 1);
  main.ShowWindow(SW_MINIMIZE);
  if (main.IsIconic()) {
    tip->ShowTip(TRUE, TRUE);
    EXPECT_FALSE(Shown());
  }
  main.ShowWindow(SW_RESTORE);
  tip->ShowTip(TRUE, FALSE);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(tip->m_strLine[0], CString(u"行情服务器连接中"));
  // Hiding waits for the first market link.
  tip->ShowTip(FALSE, FALSE);
  EXPECT_TRUE(Shown()) << "the first market link is down";
  SetStates(1, 4, 1);
  tip->ShowTip(FALSE, TRUE);
  Advance(5000);
  EXPECT_TRUE(Shown()) << "the delayed hide waits for every link";
  tip->ShowTip(FALSE, FALSE);
  EXPECT_FALSE(Shown());
}

TEST_F(NetTipTest, TheBalloonIsDrawnAndShapedAlike) {
  SetStates(4, 1, 1);
  tip->MoveWindow(0, 0, 180, 108);
  tip->ShowTip(TRUE, TRUE);
  PumpMessages();
  const QImage image = RenderWindow(tip->m_hWnd).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.width(), 180);
  const int w = 180, h = 108;
  auto at = [&](int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return COLORREF(RGB(c.red(), c.green(), c.blue()));
  };
  EXPECT_EQ(at(90, 45), Palette(19)) << "the body";
  EXPECT_EQ(at(w - 20, h - 14), Palette(19)) << "inside the pointer";
  EXPECT_EQ(at(90, 0), Palette(20)) << "the frame's top";
  EXPECT_EQ(at(0, 40), Palette(20)) << "the frame's left";
  EXPECT_EQ(at(60, h - 20), Palette(20)) << "the frame's bottom";
  // Text in the three line rectangles: smoothed glyphs, so a pixel near the text colour.
  const auto nearText = [&](COLORREF c) {
    const COLORREF t = Palette(81);
    return std::abs(GetRValue(c) - GetRValue(t)) < 24 && std::abs(GetGValue(c) - GetGValue(t)) < 24 &&
           std::abs(GetBValue(c) - GetBValue(t)) < 24;
  };
  for (int line = 0; line < 3; ++line) {
    bool text = false;
    for (int y = 10 + 25 * line; y < 30 + 25 * line && !text; ++y)
      for (int x = 10; x < 120 && !text; ++x) text = nearText(at(x, y));
    EXPECT_TRUE(text) << line;
  }
  for (int x = 10; x < 170; ++x) EXPECT_FALSE(nearText(at(x, 33))) << "nothing between the lines, " << x;
  // The window's shape is the balloon.
  CRgn shape;
  shape.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(tip->m_hWnd, HRGN(shape.m_hObject)), ERROR);
  for (auto [x, y, inside] : {std::tuple{90, 45, true}, {0, 0, false}, {10, h - 5, false}, {w - 3, h - 3, true}})
    EXPECT_EQ(shape.PtInRegion(x, y) != FALSE, inside) << x << "," << y;
  EXPECT_TRUE(RenderWindowToPng(tip->m_hWnd, VRM2_TEST_OUTPUT_DIR "/login/net-tip.png"));
}
