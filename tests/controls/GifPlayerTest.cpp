// The GIF player on the test clock: the first tick after Play, frame intervals, the loop rule,
// the two clocks, targets and the three ways of drawing a frame.
#include <gtest/gtest.h>

#include <cerrno>

#include "GifFixtures.h"
#include "GridWindowKit.h"
#include "controls/GifPlayer.h"
#include "platform/win/MessageQueue.h"
#include "support/Canvas.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

using giftest::File;
using giftest::Frame;

constexpr UINT_PTR kClockId = 7;

// A window that runs the player's clock and paints its targets, recording the tick times.
class PlayerWnd : public CWnd {
 public:
  // Each message is logged before it is looked at, so Count also covers the ones handled here.
  // While player is null, timer and paint messages take CWnd's default path.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    log.push_back(msg);
    if (msg == WM_TIMER && wParam == kClockId && player) {
      ticks.push_back(GetTickCount());
      player->OnFrameTimer();
      *result = 0;
      return TRUE;
    }
    if (msg == WM_PAINT && player) {
      // CPaintDC is needed even if the player draws nothing: BeginPaint validates the update
      // region, without which WM_PAINT would keep coming, and sends the WM_ERASEBKGND that the
      // redraw test counts.
      CPaintDC dc(this);
      player->DrawFrame(m_hWnd, dc.m_hDC);
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  int Count(UINT msg) const { return int(std::count(log.begin(), log.end(), msg)); }

  // Borrowed, not owned. A test that points it at a local player must point it back before the
  // window gets further messages.
  CGifPlayer* player = nullptr;
  std::vector<DWORD> ticks;
  std::vector<UINT> log;
};

class GifPlayerTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"gif", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0));
    wnd.player = &player;
  }
  void TearDown() override {
    player.Stop();
    WndTest::TearDown();
  }
  CString Write(const std::string& name, const std::string& bytes) {
    home.Write(name, bytes);
    return CString(home.Path(name));
  }
  CString WriteGif(const std::string& name, const File& file) { return Write(name, giftest::Encode(file)); }
  // Advances the virtual clock in one jump and then delivers what has come due, so Step(99)
  // followed by Step(1) pins a timer to the exact millisecond.
  void Step(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }
  // Steps the clock 10 ms at a time for up to `ms`.
  void Run(int ms) {
    // Small steps let a timer re-armed during one pump fall due in the next, so 10 ms frames each
    // get their tick. The length is rounded up to a multiple of 10.
    for (int t = 0; t < ms; t += 10) Step(10);
  }

  // Frame i is filled with index i + 1 and the palette has 8 entries, so count must stay at 7 or
  // below. Delay 1 means 10 ms between ticks.
  static File Frames(int count, std::string signature = "GIF89a") {
    File f;
    f.signature = std::move(signature);
    f.width = 4, f.height = 3;
    f.globalTable = giftest::Palette(8);
    for (int i = 0; i < count; ++i) {
      Frame frame = giftest::Solid(0, 0, 4, 3, i + 1);
      frame.delay = 1;
      f.frames.push_back(frame);
    }
    return f;
  }

  TempHome home;
  PlayerWnd wnd;
  CGifPlayer player;
};

TEST_F(GifPlayerTest, LoadingGivesTheCanvasOrNothing) {
  EXPECT_EQ(player.LoadFile(WriteGif("a.gif", Frames(2))), 0);
  EXPECT_TRUE(player.HasCanvas());
  EXPECT_EQ(player.GetImageSize().cx, 4);
  EXPECT_EQ(player.GetImageSize().cy, 3);

  // Zero here means just that the file could be read; whether it held a GIF shows in HasCanvas.
  // The failed load also drops the picture loaded before.
  EXPECT_EQ(player.LoadFile(Write("b.gif", "not a picture at all")), 0);
  EXPECT_FALSE(player.HasCanvas());
  EXPECT_EQ(player.GetImageSize().cx, 0);
  EXPECT_EQ(player.LoadFile(CString(home.Path("missing.gif"))), ENOENT);
  EXPECT_FALSE(player.HasCanvas());

  // A non-GIF: the clock is armed but does nothing and is never re-armed.
  player.LoadFile(Write("b.gif", "not a picture at all"));
  player.SetClockWindow(wnd.m_hWnd, kClockId);
  player.Play();
  EXPECT_FALSE(player.IsPlaying());
  Run(1000);
  EXPECT_EQ(wnd.ticks.size(), 1u);
  EXPECT_EQ(player.GetFrameCounter(), 0);
}

TEST_F(GifPlayerTest, TheWindowClockTicksFirstAfter100Ms) {
  player.LoadFile(WriteGif("a.gif", Frames(3)));
  player.SetClockWindow(wnd.m_hWnd, kClockId);
  const DWORD start = GetTickCount();
  player.Play();
  EXPECT_TRUE(player.IsPlaying());
  Step(99);
  EXPECT_TRUE(wnd.ticks.empty());
  Step(1);
  ASSERT_EQ(wnd.ticks.size(), 1u);
  EXPECT_EQ(wnd.ticks[0] - start, 100u);
  // Play has already shown frame 0 with the counter at 0, so the first tick brings it to 1.
  EXPECT_EQ(player.GetFrameCounter(), 1);

  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  Run(500);
  EXPECT_EQ(wnd.ticks.size(), 1u);
}

TEST_F(GifPlayerTest, WithoutAnOwnerTheOneShotCallbackTimerRunsOnTheUiThread) {
  player.LoadFile(WriteGif("a.gif", Frames(3)));
  player.Play();
  // No clock window is set, so the timer is watched through the message queue: MsUntilNextTimer
  // gives the time left, or -1 when none is armed.
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), 100);
  Step(99);
  EXPECT_EQ(player.GetFrameCounter(), 0);
  Step(1);
  EXPECT_EQ(player.GetFrameCounter(), 1);
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), 10);  // re-armed for the next frame
  Step(10);
  EXPECT_EQ(player.GetFrameCounter(), 2);
  player.Stop();
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), -1);
  Run(200);
  EXPECT_EQ(player.GetFrameCounter(), 2);
}

TEST_F(GifPlayerTest, IntervalsAreTenTimesTheDelay) {
  const struct {
    const char* what;
    bool control;
    int delay;
    DWORD interval;
  } cases[] = {
      {"no control extension", false, 0, 10},
      {"delay 0", true, 0, 10},
      {"delay 1", true, 1, 10},
      {"delay 5", true, 5, 50},
      {"delay 30", true, 30, 300},
  };
  for (const auto& c : cases) {
    File f = Frames(3);
    // The first tick shows frame 1 and arms the next with that frame's delay, so frames[1] decides
    // the time between the first two ticks. Delay 30, for example, gives ticks at 100 and 400 ms.
    f.frames[1].control = c.control;
    f.frames[1].delay = c.delay;
    player.SetClockWindow(wnd.m_hWnd, kClockId);
    player.LoadFile(WriteGif("d.gif", f));
    wnd.ticks.clear();
    player.Play();
    Run(100 + 400);
    ASSERT_GE(wnd.ticks.size(), 2u) << c.what;
    EXPECT_EQ(wnd.ticks[1] - wnd.ticks[0], c.interval) << c.what;
    player.Stop();
  }
}

// With two frames, Play shows the first, tick 1 the second, and tick 2 meets the end and stops,
// hence 2 ticks. A single frame meets its end at tick 1, starts over and stops at tick 2.
TEST_F(GifPlayerTest, TheLoopRule) {
  const struct {
    const char* what;
    int frames;
    std::string signature;
    std::size_t ticks;  // ticks until the clock stops (0: it never does)
    int counter;        // the frame counter after them
  } cases[] = {
      {"two frames stop at the first end", 2, "GIF89a", 2, -1},
      {"one frame stops at the second end", 1, "GIF89a", 2, -1},
      {"three frames repeat", 3, "GIF89a", 0, -2},
      {"GIF87a advances one frame at most", 3, "GIF87a", 1, 1},
  };
  for (const auto& c : cases) {
    // A new player for each case, because the frame counter is not reset by Play or LoadFile and
    // would carry over from the case before.
    CGifPlayer p;
    wnd.player = &p;
    wnd.ticks.clear();
    p.SetClockWindow(wnd.m_hWnd, kClockId);
    p.LoadFile(WriteGif("loop.gif", Frames(c.frames, c.signature)));
    p.Play();
    Run(1000);
    // After the first 100 ms, frames of 10 ms leave room for about 90 ticks in 1000 ms, so more
    // than 50 shows that the clock keeps running.
    if (c.ticks) EXPECT_EQ(wnd.ticks.size(), c.ticks) << c.what;
    else EXPECT_GT(wnd.ticks.size(), 50u) << c.what;
    EXPECT_EQ(p.GetFrameCounter(), c.counter) << c.what;
    // Reaching the end stops the clock without clearing this flag, so IsPlaying can't tell whether
    // the animation has run out.
    EXPECT_TRUE(p.IsPlaying()) << c.what << ": playing stays set";
    p.Stop();
  }
  // The local players are gone, so the window must point at the fixture's own again before it gets
  // another message.
  wnd.player = &player;
}

TEST_F(GifPlayerTest, TheCounterSurvivesPlayAndLoadFile) {
  const CString path = WriteGif("two.gif", Frames(2));
  player.SetClockWindow(wnd.m_hWnd, kClockId);
  player.LoadFile(path);
  player.Play();
  Run(500);
  ASSERT_EQ(wnd.ticks.size(), 2u);
  ASSERT_EQ(player.GetFrameCounter(), -1);

  // Play again: one frame, then the end stops it at once.
  player.Play();
  Run(500);
  EXPECT_EQ(wnd.ticks.size(), 4u);
  EXPECT_EQ(player.GetFrameCounter(), -1);

  player.LoadFile(path);
  player.Play();
  Run(500);
  EXPECT_EQ(wnd.ticks.size(), 6u);
  EXPECT_EQ(player.GetFrameCounter(), -1);
}

// --- Drawing ---------------------------------------------------------------------------------

class GifDrawTest : public GifPlayerTest {
 protected:
  // 4 x 3: frame 0 paints the pattern, frame 1 only the top row (index 1), frame 2 the bottom
  // right pixel; indices 7 is transparent and the background.
  File Fixture() {
    File f;
    f.width = 4, f.height = 3;
    f.globalTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};
    f.background = 7;
    Frame a;
    a.width = 4, a.height = 3;
    // Rows of four: red, green, blue, clear; then green, blue, clear, yellow; then blue, clear,
    // yellow, cyan. The clear pixel at the top right is later covered by frame 1.
    a.pixels = {1, 2, 3, 7, 2, 3, 7, 4, 3, 7, 4, 5};
    a.transparent = 7;
    f.frames.push_back(a);
    Frame b = giftest::Solid(0, 0, 4, 1, 1);
    f.frames.push_back(b);
    Frame c = giftest::Solid(3, 2, 1, 1, 6);
    f.frames.push_back(c);
    return f;
  }
  // COLORREF keeps red in the low byte, the reverse of 0xRRGGBB: Ref(0xFF0000) is 0x0000FF.
  static COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
};

TEST_F(GifDrawTest, DrawFrameCopiesStretchesOrMasks) {
  File f = Fixture();
  player.LoadFile(WriteGif("draw.gif", f));
  // Each target is 8 x 6, exactly twice the 4 x 3 image, so stretching turns every pixel into a 2
  // x 2 block, while natural size leaves the rest of the target untouched.
  player.AddTarget(wnd.m_hWnd, CRect(2, 1, 10, 7));
  player.AddTarget(wnd.m_hWnd, CRect(20, 10, 28, 16));
  player.Play();  // the first frame

  constexpr COLORREF kBackground = 0x336699;
  const struct {
    const char* what;
    BOOL stretch;
    BOOL transparent;
  } cases[] = {{"natural size", FALSE, FALSE}, {"stretched", TRUE, FALSE}, {"through the mask", FALSE, TRUE}};
  for (const auto& c : cases) {
    player.m_bStretch = c.stretch;
    player.m_bTransparent = c.transparent;
    Canvas canvas(40, 20, kBackground);
    canvas.dc.SetTextColor(RGB(1, 2, 3));  // the mask must not depend on the DC's colours
    canvas.dc.SetBkColor(RGB(4, 5, 6));
    player.DrawFrame(wnd.m_hWnd, canvas.dc.m_hDC);
    for (POINT origin : {POINT{2, 1}, POINT{20, 10}}) {
      const int scale = c.stretch ? 2 : 1;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
          const std::uint8_t index = f.frames[0].pixels[std::size_t(y * 4 + x)];
          COLORREF expected = Ref(f.globalTable[index]);
          // An unmasked copy shows white for index 7 and not the table's 0x808080, because the
          // decoder turns the transparent entry white.
          if (index == 7) expected = c.transparent ? kBackground : Ref(0xFFFFFF);  // the white entry
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              EXPECT_EQ(canvas.At(origin.x + x * scale + dx, origin.y + y * scale + dy), expected)
                  << c.what << " pixel " << x << "," << y;
        }
      // Outside the frame the DC keeps its pixels.
      EXPECT_EQ(canvas.At(origin.x + 4 * scale, origin.y), kBackground) << c.what;
      EXPECT_EQ(canvas.At(origin.x, origin.y + 3 * scale), kBackground) << c.what;
    }
  }
  // Another window's DrawFrame draws nothing of these targets.
  Canvas other(40, 20, kBackground);
  player.DrawFrame(nullptr, other.dc.m_hDC);
  EXPECT_EQ(other.Colours(), std::set<COLORREF>{kBackground});
}

TEST_F(GifDrawTest, SetTargetRectMovesEveryTargetOfTheWindow) {
  player.LoadFile(WriteGif("draw.gif", Fixture()));
  player.AddTarget(wnd.m_hWnd, CRect(0, 0, 4, 3));
  player.AddTarget(wnd.m_hWnd, CRect(10, 0, 14, 3));
  const CRect moved(30, 12, 34, 15);
  player.SetTargetRect(wnd.m_hWnd, &moved);
  player.Play();
  Canvas canvas(40, 20, 0x000001);
  player.DrawFrame(wnd.m_hWnd, canvas.dc.m_hDC);
  EXPECT_EQ(canvas.At(0, 0), 0x000001u);
  EXPECT_EQ(canvas.At(10, 0), 0x000001u);
  EXPECT_EQ(canvas.At(30, 12), Ref(0xFF0000));
}

TEST_F(GifDrawTest, RedrawTargetsInvalidatesOrDrawsAtOnce) {
  player.LoadFile(WriteGif("draw.gif", Fixture()));
  const CRect target(5, 5, 9, 8);
  player.AddTarget(wnd.m_hWnd, target);
  PumpMessages();
  // Flushes paints still pending from the setup, so the first case starts with no update region.
  UpdateWindow(wnd.m_hWnd);

  const struct {
    const char* what;
    BOOL transparent;
    bool playing;
    bool invalidated;
    bool erased;
  } cases[] = {
      {"masked while playing: invalidated, no erase", TRUE, true, true, false},
      {"masked while stopped: invalidated with erase", TRUE, false, true, true},
      {"copied while playing: drawn at once", FALSE, true, false, false},
      {"copied while stopped: invalidated with erase", FALSE, false, true, true},
  };
  for (const auto& c : cases) {
    player.m_bTransparent = c.transparent;
    if (c.playing) player.Play();
    else player.Stop();
    // Flushes whatever Play or Stop invalidated, so that the update region seen below comes from
    // RedrawTargets alone.
    UpdateWindow(wnd.m_hWnd);
    wnd.log.clear();
    // Paint the target black in the back buffer, so a direct draw shows.
    {
      CClientDC dc(&wnd);
      dc.FillSolidRect(&target, 0);
    }
    player.RedrawTargets();
    RECT update{};
    // FALSE keeps GetUpdateRect from sending WM_ERASEBKGND itself, which would spoil the count at
    // the end of the case.
    EXPECT_EQ(GetUpdateRect(wnd.m_hWnd, &update, FALSE) != FALSE, c.invalidated) << c.what;
    if (c.invalidated) { EXPECT_EQ(CRect(update), target) << c.what; }
    if (!c.invalidated) {
      QImage* buffer = wnd.BackBuffer();
      // Pixel (5,5) is the target's corner, index 1 and so red in each of the three frames; black
      // would mean that nothing was drawn.
      EXPECT_EQ(vgdi::ColorOf(buffer->pixel(5, 5)) & 0xFFFFFF, Ref(0xFF0000)) << c.what;
    }
    // The paint happens here, and BeginPaint sends WM_ERASEBKGND just when the invalidation asked
    // for an erase. In the direct case nothing is pending, so no message comes.
    UpdateWindow(wnd.m_hWnd);
    EXPECT_EQ(wnd.Count(WM_ERASEBKGND) > 0, c.erased) << c.what;
  }
}

TEST_F(GifDrawTest, WithoutTargetsTheClockRunsAndNothingDraws) {
  player.LoadFile(WriteGif("draw.gif", Fixture()));  // frames of 100 ms
  PumpMessages();
  UpdateWindow(wnd.m_hWnd);
  wnd.log.clear();
  player.Play();
  // Ticks at 100 and 200 ms fit in 250, which takes the counter to 2.
  Run(250);
  EXPECT_EQ(player.GetFrameCounter(), 2);
  EXPECT_EQ(wnd.Count(WM_PAINT), 0);
}

TEST_F(GifDrawTest, APictureOfTheTargetWindowAfterEachFrame) {
  File f = Fixture();
  player.LoadFile(WriteGif("draw.gif", f));
  player.m_bStretch = TRUE;
  player.SetClockWindow(wnd.m_hWnd, kClockId);
  player.AddTarget(wnd.m_hWnd, CRect(10, 10, 90, 70));   // each pixel 20 x 20
  player.AddTarget(wnd.m_hWnd, CRect(110, 10, 190, 70));
  player.Play();
  // Frame 0; frame 1 paints the top row red; frame 2 the bottom right pixel magenta.
  const struct {
    int frame;
    COLORREF topRight, bottomRight;
  } cases[] = {{0, Ref(0xFFFFFF), Ref(0x00FFFF)}, {1, Ref(0xFF0000), Ref(0x00FFFF)}, {2, Ref(0xFF0000), Ref(0xFF00FF)}};
  for (const auto& c : cases) {
    // Play already shows frame 0. The wait for the first tick and the default delay of 10 both
    // come to 100 ms, so one step moves one frame on.
    if (c.frame > 0) Step(100);
    const std::string name = "gif-frame-" + std::to_string(c.frame);
    Picture picture = Render(wnd, name.c_str());
    ASSERT_FALSE(picture.IsNull());
    for (int left : {10, 110}) {
      // Column 70 / 20 = 3 and row (15 - 10) / 20 = 0 give the pixel that is transparent in frame
      // 0 and red from frame 1 on. The next sample is pixel (3,2); the last is (0,1), which the
      // later frames don't touch.
      EXPECT_EQ(picture.At(left + 70, 15), c.topRight) << name;
      EXPECT_EQ(picture.At(left + 70, 65), c.bottomRight) << name;
      EXPECT_EQ(picture.At(left + 10, 35), Ref(0x00FF00)) << name;
    }
  }
}

}  // namespace
