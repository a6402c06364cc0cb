// The trading side's busy indicator: 80 x 80 and centred, the installation's animation playing on
// the clock, empty without the file, hidden (never closed) by Return and Escape.
#include "IndentPanelKit.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgWaiting.h"

class BusyIndicatorTest : public IndentPanelTest {
 protected:
  // The built animation of the installation, copied into the test's program folder.
  void InstallAnimation() {
    std::ifstream in(VRM2_PROGRAM_DIR "/img/loading.gif", std::ios::binary);
    ASSERT_TRUE(in.good()) << "the build made no img/loading.gif";
    home.Write("img/loading.gif", std::string(std::istreambuf_iterator<char>(in), {}));
  }
};

TEST_F(BusyIndicatorTest, TheAnimationPlaysInACentredSquareAndKeysOnlyHideIt) {
  InstallAnimation();
  CDlgWaiting busy;
  ASSERT_TRUE(busy.CreateTradeWindow(CDlgWaiting::kTemplateId, owner.m_hWnd));
  CRect window;
  busy.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 80);
  EXPECT_EQ(window.Height(), 80);
  ASSERT_NE(busy.m_picture.m_hWnd, nullptr) << "the animation's window";
  EXPECT_EQ(busy.m_picture.m_nFrameCount, 8u);
  busy.ShowWindow(SW_SHOW);
  const int first = busy.m_picture.m_nCurrentFrame;
  vclock::Advance(150);
  PumpMessages();
  EXPECT_NE(busy.m_picture.m_nCurrentFrame, first) << "the frames advance with the clock";
  EXPECT_TRUE(RenderWindowToPng(busy.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/busy-indicator.png"));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    busy.ShowWindow(SW_SHOW);
    input::Key(busy.m_hWnd, key);
    PumpMessages();
    EXPECT_FALSE(busy.IsWindowVisible()) << key;
    EXPECT_NE(busy.m_hWnd, nullptr) << "hidden, not closed";
  }
  busy.ShowWindow(SW_SHOW);
  busy.HideAnimation();
  EXPECT_FALSE(::IsWindowVisible(busy.m_picture.m_hWnd));
}

TEST_F(BusyIndicatorTest, WithoutTheFileTheDialogStaysEmpty) {
  CDlgWaiting busy;
  ASSERT_TRUE(busy.CreateTradeWindow(CDlgWaiting::kTemplateId, owner.m_hWnd));
  EXPECT_EQ(busy.m_picture.m_hWnd, nullptr);
  busy.ShowWindow(SW_SHOW);
  busy.HideAnimation();  // nothing to hide: no harm
  EXPECT_TRUE(busy.IsWindowVisible());
}
