// The live-room pop-up as a trader meets it: the broker's schedule names a show, its start is
// announced in the bottom-left corner, the notice folds into the small card, the card's title opens
// the room's browser view and the close button unloads it and hides the pop-up.
#include <cstdio>
#include <fstream>
#include <string>

#include "E2eHarness.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgLiveRoom.h"
#include "trading/LiveSchedule.h"
#include "trading/PellantDlg.h"
#include "trading/TradeMessages.h"

namespace e2e {
namespace {

class LiveRoomE2e : public E2eTest {
 protected:
  static std::string HourMinute(int minute) {
    char text[24];  // room for any two ints
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
    return text;
  }
  // A pointer move onto the point, then a click there (buttons answer a click while hovered).
  static void ClickAt(HWND window, CPoint at) {
    input::Move(window, at.x, at.y);
    input::Click(window, at.x, at.y);
  }
};

TEST_F(LiveRoomE2e, TheShowsStartIsAnnouncedAndTheCardOpensTheRoom) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_NE(g_pPellantDlg, nullptr);
  CPellantDlg& trading = *g_pPellantDlg;
  auto* room = dynamic_cast<CDlgLiveRoom*>(trading.m_pDlgLiveRoom.get());
  ASSERT_NE(room, nullptr) << "the program made the trade panels' pop-up";
  ASSERT_NE(room->m_hWnd, nullptr);
  EXPECT_FALSE(room->IsWindowVisible()) << "made hidden";

  // The schedule's producer (a download the program leaves open) writes a show that starts two
  // minutes on in the market's day (still ahead should the minute turn meanwhile) and tells the
  // trading side.
  const int now = ScheduleMinuteNow();
  if (now >= 24 * 60 - 3) GTEST_SKIP() << "the show would start after midnight";
  {
    std::ofstream out(t.Home() + "/livelist", std::ios::binary);
    out << R"({"result":0,"data":[{"startTime":")" << HourMinute(now + 2) << R"(","endTime":")"
        << HourMinute(now + 3) << R"(","lecturer":"王老师","title":"非农数据解读"}]})";
  }
  trading.SendMessage(trademsg::kDownloadFinished, 0, 201);
  t.RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(room->IsWindowVisible()) << "nothing before the show starts";

  // The show's minute comes (the controller's schedule timer): the notice is announced.
  trading.SendMessage(WM_TIMER, trademsg::kTimerLiveRoom, 0);
  ASSERT_TRUE(t.RunUntil([&] { return room->IsWindowVisible() != FALSE; })) << "the show's start was not announced";
  EXPECT_EQ(room->GetStateFlag(), 0);
  EXPECT_EQ(room->m_nNoticeShown, 1);
  EXPECT_EQ(room->m_strTitle, CString(u"非农数据解读"));
  EXPECT_EQ(room->m_strStartTime, CString::FromUtf8(HourMinute(now + 2)));
  CRect window;
  room->GetWindowRect(&window);
  EXPECT_EQ(window, CRect(room->GetPopupRect()));
  EXPECT_EQ(window.Width(), CDlgLiveRoom::kLargeWidth);
  EXPECT_FALSE(t.RenderPng(room, "e2e-live-room-notice.png").empty());

  // The notice folds into the small card.
  ClickAt(room->m_btnToggle.m_hWnd, CPoint(11, 11));
  ASSERT_TRUE(t.RunUntil([&] { return room->GetStateFlag() == 1; })) << "the toggle did not fold the notice";
  ASSERT_TRUE(t.RunUntil([&] {
    CRect rc;
    room->GetWindowRect(&rc);
    return rc.Width() == CDlgLiveRoom::kSmallWidth && room->m_layout.smallTitle.right == CDlgLiveRoom::kSmallWidth - 10;
  }));
  EXPECT_TRUE(room->IsWindowVisible());
  EXPECT_FALSE(t.RenderPng(room, "e2e-live-room-card.png").empty());

  // The card's title opens the large panel with the room's view.
  ClickAt(room->m_hWnd, room->m_layout.smallTitle.CenterPoint());
  ASSERT_TRUE(t.RunUntil([&] { return room->GetStateFlag() == 0 && room->m_view.m_hWnd && room->m_view.IsWindowVisible(); }))
      << "the title did not open the room";
  EXPECT_EQ(room->m_nNoticeShown, 0);
  EXPECT_FALSE(t.RenderPng(room, "e2e-live-room-view.png").empty());

  // Close: the view's page is unloaded and the pop-up hides.
  ASSERT_TRUE(t.RunUntil([&] {
    CRect rc;
    room->GetWindowRect(&rc);
    return rc.Width() == CDlgLiveRoom::kLargeWidth;
  }));
  ClickAt(room->m_btnClose.m_hWnd, CPoint(11, 11));
  ASSERT_TRUE(t.RunUntil([&] { return !room->IsWindowVisible(); })) << "the close button did not hide it";
  EXPECT_EQ(room->m_view.GetLocationURL(), CDlgLiveRoom::BlankPageUrl());
}

}  // namespace
}  // namespace e2e
