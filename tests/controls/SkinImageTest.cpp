// CSkinImage and CGifImage: the image stretched over its window, links opened through the open
// service, clicks without a link reaching the window below, creation refusals, release with the
// parent, and GIF frames switching on their own delays.
#include "PngButtonKit.h"
#include "controls/GifImage.h"
#include "controls/SkinImage.h"
#include "platform/win/qt/ShellOpen.h"
#include "support/GifBytes.h"

namespace {

constexpr COLORREF kLeft = RGB(220, 20, 20);
constexpr COLORREF kRight = RGB(20, 20, 220);

// Two recorders show where a click ended up: `opened` lists the targets handed to the open
// service, and the parent window logs the messages it receives.
class SkinImageTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    picture = WriteStateStrip(home, "img/logo.png", {kLeft, kRight}, 4, 3, false);  // 8 x 3
    // Stands in for the real open service and reports success, so nothing is launched. It captures
    // the fixture, which is why TearDown has to unset it.
    SetOpenService([this](const CString& target) {
      opened.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    SetOpenService(nullptr);
    ControlWindowTest::TearDown();
  }
  static constexpr COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  // A two-frame GIF in the parent, red for 100 ms, then blue for `blueDelay` hundredths.
  void MakeRedBlueGif(CGifImage& gif, int blueDelay) {
    // GIF delays count hundredths of a second: 10 gives red 100 ms, and a blueDelay of 20 gives
    // blue 200 ms. The first number of each pair picks the colour.
    home.Write("img/wait.gif", GifBytes(6, 6, {red, blue}, {{0, 10}, {1, blueDelay}}));
    // A failed assertion in here only leaves this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(gif.LoadImage(u"img\\wait.gif"));
    ASSERT_TRUE(gif.Create(parent.m_hWnd, 10, 10, 0, 0));
  }
  // GetWindowRect answers in screen coordinates. Mapping two points from the null window converts
  // both corners to the parent's client area, the system in which Create takes its position.
  static CRect WindowRectIn(HWND h, HWND parent) {
    CRect rc;
    ::GetWindowRect(h, &rc);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  CString picture;
  std::vector<CString> opened;
};

TEST_F(SkinImageTest, ImageStretchedOverItsWindowAndItsOwnSizeForZero) {
  // Zero or a negative number means the image's own size, for each axis by itself. Width 0 with
  // height 20 gives 8 x 20, so the right edge is 20 + 8 = 28; -1 and 0 give the full 8 x 3.
  struct Row {
    const char* name;
    int width, height;
    CRect expected;
  };
  for (Row r : {Row{"skinimage-40x20", 40, 20, {20, 30, 60, 50}}, Row{"skinimage-own-width", 0, 20, {20, 30, 28, 50}},
                Row{"skinimage-own-size", -1, 0, {20, 30, 28, 33}}}) {
    CSkinImage image;
    ASSERT_TRUE(image.LoadImage(picture));
    ASSERT_TRUE(image.Create(parent.m_hWnd, 20, 30, r.width, r.height)) << r.name;
    EXPECT_EQ(WindowRectIn(image.m_hWnd, parent.m_hWnd), r.expected) << r.name;
    QImage shot = Snapshot(image.m_hWnd, r.name);
    const int w = r.expected.Width(), h = r.expected.Height();
    EXPECT_EQ(PixelOf(shot, 0, 0), kLeft) << r.name;
    // Samples touch the seam from both sides: at width 40 pixel 19 is still left and 20 already
    // right, at width 8 pixels 3 and 4. Smoothing that blended the two colours at the seam would
    // fail here.
    EXPECT_EQ(PixelOf(shot, w / 2 - 1, h - 1), kLeft) << r.name;
    EXPECT_EQ(PixelOf(shot, w / 2, 0), kRight) << r.name;
    EXPECT_EQ(PixelOf(shot, w - 1, h - 1), kRight) << r.name;
  }
}

TEST_F(SkinImageTest, ALinkOpensThroughTheOpenServiceWithTheHandCursor) {
  CSkinImage image;
  ASSERT_TRUE(image.LoadImage(picture));
  // Set before Create, because the window style depends on it: 0x0107 with a link, 0x0007 without
  // one in the next test.
  image.m_strLink = u"https://example.com/open-account";
  ASSERT_TRUE(image.Create(parent.m_hWnd, 20, 30, 40, 20));
  EXPECT_EQ(DWORD(::GetWindowLongW(image.m_hWnd, GWL_STYLE)) & 0xFFFF, 0x0107u);
  input::Move(image.m_hWnd, 10, 10);
  // The system cursors are shared, so loading the hand again gives the same handle and the two can
  // be compared directly.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
  input::Click(image.m_hWnd, 10, 10);
  PumpMessages();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], CString(u"https://example.com/open-account"));
  // A click that opens a link stops at the image; the parent sees no button-up.
  EXPECT_TRUE(parent.Of(WM_LBUTTONUP).empty());

  // Whatever a link holds, only web addresses and existing files are opened.
  CSkinImage hostile;
  ASSERT_TRUE(hostile.LoadImage(picture));
  hostile.m_strLink = u"javascript:alert(1)";
  ASSERT_TRUE(hostile.Create(parent.m_hWnd, 100, 30, 40, 20));
  input::Click(hostile.m_hWnd, 10, 10);
  PumpMessages();
  // Still the one entry from the first image, so the second link never got as far as the open
  // service.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SkinImageTest, WithoutALinkTheClickReachesTheWindowBelow) {
  CSkinImage image;
  ASSERT_TRUE(image.LoadImage(picture));
  ASSERT_TRUE(image.Create(parent.m_hWnd, 20, 30, 40, 20));
  EXPECT_EQ(DWORD(::GetWindowLongW(image.m_hWnd, GWL_STYLE)) & 0xFFFF, 0x0007u);
  input::Click(image.m_hWnd, 10, 10);
  PumpMessages();
  EXPECT_TRUE(opened.empty());
  auto ups = parent.Of(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  // The point arrives in the parent's coordinates: the image sits at (20, 30) and was clicked at
  // (10, 10), which makes (30, 40).
  EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 40);
}

TEST_F(SkinImageTest, CreateRefusalsChangeNothingAndTheParentReleasesTheObject) {
  CSkinImage empty;
  EXPECT_FALSE(empty.Create(parent.m_hWnd, 0, 0, 10, 10)) << "no image";
  EXPECT_EQ(empty.m_hWnd, nullptr);

  CSkinImage image;
  ASSERT_TRUE(image.LoadImage(picture));
  RecordingWnd gone;
  ASSERT_TRUE(gone.CreatePopup({0, 0, 50, 50}));
  // The handle is kept past DestroyWindow to have a value that once named a window and no longer
  // does.
  HWND dead = gone.m_hWnd;
  gone.DestroyWindow();
  EXPECT_FALSE(image.Create(dead, 0, 0, 10, 10)) << "dead parent";
  EXPECT_FALSE(image.Create(nullptr, 0, 0, 10, 10)) << "no parent";
  EXPECT_EQ(image.m_hWnd, nullptr);
  // A refused Create keeps the loaded picture, so the same object can be created below without
  // loading again.
  ASSERT_NE(image.m_pImage, nullptr);

  ASSERT_TRUE(image.Create(parent.m_hWnd, 20, 30, 40, 20));
  HWND first = image.m_hWnd;
  EXPECT_FALSE(image.Create(parent.m_hWnd, 0, 0, 10, 10)) << "twice";
  EXPECT_EQ(image.m_hWnd, first);
  EXPECT_EQ(WindowRectIn(first, parent.m_hWnd), CRect(20, 30, 60, 50));

  // Destroying the parent takes the child window along, and the object then lets go of its handle,
  // image and graphics. It is a local variable here, so it must clear its members without deleting
  // itself.
  parent.DestroyWindow();
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(image.m_hWnd, nullptr);
  EXPECT_EQ(image.m_pImage, nullptr);
  EXPECT_EQ(image.m_pGraphics, nullptr);
}

TEST_F(SkinImageTest, GifFramesSwitchOnTheirOwnDelaysAndWrap) {
  CGifImage gif;
  ASSERT_NO_FATAL_FAILURE(MakeRedBlueGif(gif, 20));
  EXPECT_EQ(gif.m_nFrameCount, 2u);
  auto colour = [&](const std::string& name) { return PixelOf(Snapshot(gif.m_hWnd, name), 3, 3); };
  EXPECT_EQ(colour("gif-frame0"), red);
  struct Step {
    int ms;
    int frame;
    COLORREF colour;
  };
  int n = 0;
  // Running total: 99 ms is still red, 100 turns blue, 299 is still blue, 300 wraps to red and 400
  // is blue again. Stopping 1 ms short of a switch shows that each frame uses its own delay.
  for (Step s : {Step{99, 0, red}, Step{1, 1, blue}, Step{199, 1, blue}, Step{1, 0, red}, Step{100, 1, blue}}) {
    vclock::Advance(s.ms);
    // Advancing the virtual clock only makes the timer due; pumping delivers the tick.
    PumpMessages();
    EXPECT_EQ(gif.m_nCurrentFrame, s.frame) << "step " << n;
    EXPECT_EQ(colour("gif-step" + std::to_string(n)), s.colour) << "step " << n;
    ++n;
  }
}

TEST_F(SkinImageTest, AHiddenGifRestsOnItsFrameAndGoesOnOnceShownAgain) {
  CGifImage gif;
  ASSERT_NO_FATAL_FAILURE(MakeRedBlueGif(gif, 10));
  // Its dialog hidden, the picture itself still "shown": the first frame tick finds nobody sees it.
  ::ShowWindow(parent.m_hWnd, SW_HIDE);
  vclock::Advance(100);
  PumpMessages();
  EXPECT_EQ(gif.m_nCurrentFrame, 0);
  // KillTimer fails when no such timer exists, so it serves as the question whether one is still
  // running.
  EXPECT_FALSE(::KillTimer(gif.m_hWnd, CGifImage::kFrameTimer)) << "a hidden animation still wakes the program";
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(gif.m_nCurrentFrame, 0);
  // Shown and painted again, it goes on from that frame at its own pace.
  ::ShowWindow(parent.m_hWnd, SW_SHOW);
  ::UpdateWindow(gif.m_hWnd);
  EXPECT_EQ(PixelOf(Snapshot(gif.m_hWnd, "gif-shown-again"), 3, 3), red);
  // The red frame gets its full 100 ms again after being shown; the time spent hidden does not
  // count towards it.
  vclock::Advance(100);
  PumpMessages();
  EXPECT_EQ(gif.m_nCurrentFrame, 1);
  EXPECT_EQ(PixelOf(Snapshot(gif.m_hWnd, "gif-going-on"), 3, 3), blue);
}

TEST_F(SkinImageTest, OneFrameStartsNoTimerAndNoFramesFailCreate) {
  home.Write("img/still.gif", GifBytes(6, 6, {RGB(0, 200, 0)}, {{0, 10}}));
  CGifImage still;
  ASSERT_TRUE(still.LoadImage(u"img\\still.gif"));
  ASSERT_TRUE(still.Create(parent.m_hWnd, 10, 10, 0, 0));
  EXPECT_EQ(still.m_nFrameCount, 1u);
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(still.m_nCurrentFrame, 0);
  EXPECT_EQ(PixelOf(Snapshot(still.m_hWnd, "gif-still"), 3, 3), RGB(0, 200, 0));

  // It has the signature of a GIF but no frames. LoadImage accepts the bytes, and only Create,
  // which needs a frame, refuses them and leaves no window behind.
  home.Write("img/broken.gif", "GIF89a but no frames");
  CGifImage broken;
  ASSERT_TRUE(broken.LoadImage(u"img\\broken.gif"));
  EXPECT_FALSE(broken.Create(parent.m_hWnd, 10, 10, 0, 0));
  EXPECT_EQ(broken.m_hWnd, nullptr);
}

}  // namespace
