/*
 * Puts border, button and splitter windows on a test screen and checks the pixels they paint, the
 * callbacks they raise and the state the mouse leaves in them. The fixture lays a background of
 * one known colour across the screen, so a pixel in that colour means nothing was drawn over it.
 * Callbacks and markers pushed by the tests go into one log, which makes their order testable. The
 * tables mostly build a new window per row, drive it, paint before reading pixels, and hide it so
 * that the next row can use the same place.
 */
#include "ScreenTestKit.h"
#include "chartwnd/VirtualBorderWnd.h"
#include "chartwnd/VirtualButton.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "controls/ColorManager.h"
#include "fakes/FakeChromePorts.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kFrame0 = RGB(220, 0, 0);
constexpr COLORREF kFrame1 = RGB(0, 180, 0);
constexpr COLORREF kFrame2 = RGB(0, 0, 200);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A vertical strip of frames, each w x h in one colour, with a magenta pixel at each frame's
// top-left corner.
void MakeStrip(CBitmap& bmp, int w, int h, std::initializer_list<COLORREF> frames) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  // The bitmap holds the whole strip: two frames of 30 x 20 make it 30 x 40, and the second starts
  // at y = 20.
  bmp.CreateCompatibleBitmap(&mem, w, h * int(frames.size()));
  CBitmap* old = mem.SelectObject(&bmp);
  int y = 0;
  for (COLORREF c : frames) {
    mem.FillSolidRect(0, y, w, h, c);
    // Must follow the fill, which would paint over it. The button test reads this pixel to tell a
    // frame drawn as it is from one whose magenta lets the background through.
    mem.SetPixel(0, y, kMagenta);
    y += h;
  }
  // A bitmap can be selected into only one DC at a time, so it is released here before the caller
  // hands it to a button or an image.
  mem.SelectObject(old);
}

// Turns handler calls into log lines such as "Click 5" or "Moved 2". It only borrows the log,
// which has to outlive it.
struct Recorder : CVirtualButtonEventHandler, CVirtualSplitterWndEventHandler {
  explicit Recorder(CallLog* log) : log(log) {}
  void OnClick(int id) override { log->push_back("Click " + std::to_string(id)); }
  void OnSplitterMoved(int id) override { log->push_back("Moved " + std::to_string(id)); }
  CallLog* log;
};

class SimpleLayerWndTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    back = Add("Back", {0, 0, kWidth, kHeight});
    back->fill[0] = kBack;
    back->log = nullptr;  // windows are added as its children: they take the mouse
  }
  std::unique_ptr<RecordingVirtualWnd> back;
  Recorder recorder{&log};
};

TEST_F(SimpleLayerWndTest, TheBorderFillsWithTheSkinsFramePaletteEntry) {
  struct Row {
    int skin;
    COLORREF expected;
  };
  // A COLORREF keeps red in its low byte, so 0xCBC4B9 is red 0xB9, green 0xC4 and blue 0xCB.
  const Row rows[] = {{0, RGB(0x50, 0x50, 0x50)}, {CColorManager::kWhiteSkin, 0xCBC4B9}};
  CVirtualBorderWnd border;
  // The right and bottom edges are exclusive: 120 - 20 gives a width of 100 and 31 - 30 a height
  // of 1. The border therefore covers x 20 to 119 on row 30, and row 31 must still show the
  // background.
  screen.AddChild(&border, back.get(), TRUE, RECT{20, 30, 120, 31});
  EXPECT_EQ(border.m_nWidth, 100);
  EXPECT_EQ(border.m_nHeight, 1);
  for (const Row& row : rows) {
    CColorManager::GetInstance()->m_nSkin = row.skin;
    // The same border serves both rows and the skin is changed behind its back, so it has to be
    // invalidated before the next paint.
    screen.InvalidateChild(0, &border, nullptr);
    Paint();
    EXPECT_EQ(WindowPixel(20, 30), row.expected) << row.skin;
    EXPECT_EQ(WindowPixel(119, 30), row.expected) << row.skin;
    EXPECT_EQ(WindowPixel(20, 31), kBack) << row.skin;
  }
  // The colour manager is a singleton, so the skin would otherwise carry over into later tests.
  CColorManager::GetInstance()->m_nSkin = 0;
}

TEST_F(SimpleLayerWndTest, ButtonFramesFollowThePressedAndSelectedStates) {
  constexpr int w = 30, h = 20;
  CBitmap twoFrames, threeFrames;
  MakeStrip(twoFrames, w, h, {kFrame0, kFrame1});
  MakeStrip(threeFrames, w, h, {kFrame0, kFrame1, kFrame2});
  // Declared after the strips they are made from, so they are destroyed before those bitmaps are.
  Gdiplus::Bitmap twoImage(twoFrames.m_hObject, nullptr), threeImage(threeFrames.m_hObject, nullptr);
  struct Row {
    const char* source;
    BOOL pressed, selected;
    COLORREF inside, corner;  // the frame, and its magenta corner as it shows
  };
  // With an image, either flag leaves the first frame and three frames jump straight to the last.
  // With a bitmap only the selected flag changes the frame, and its magenta corner shows the
  // background.
  const Row rows[] = {
      {"2-frame image", FALSE, FALSE, kFrame0, kMagenta},
      {"2-frame image", TRUE, FALSE, kFrame1, kMagenta},
      {"2-frame image", FALSE, TRUE, kFrame1, kMagenta},
      {"3-frame image", TRUE, FALSE, kFrame2, kMagenta},  // the middle frame never shows
      {"bitmap", FALSE, FALSE, kFrame0, kBack},
      {"bitmap", TRUE, FALSE, kFrame0, kBack},  // pressed alone keeps the first frame
      {"bitmap", FALSE, TRUE, kFrame1, kBack},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.source << " pressed " << row.pressed << " selected " << row.selected);
    CVirtualButton& button = Make<CVirtualButton>();
    std::string source = row.source;
    // A bitmap strip belongs to the button itself, while an image is shared by pointer with the
    // other rows.
    if (source == "bitmap") MakeStrip(button.m_bitmap, w, h, {kFrame0, kFrame1});
    else button.m_pImage = source == "2-frame image" ? &twoImage : &threeImage;
    // The two-frame rows leave the count alone and so also check its default.
    if (source == "3-frame image") button.m_nFrameCount = 3;
    screen.AddChild(&button, back.get(), TRUE, RECT{100, 50, 100 + w, 50 + h});
    button.m_bPressed = row.pressed;
    button.m_bSelected = row.selected;
    screen.InvalidateChild(0, &button, nullptr);
    Paint();
    // This point is 10 pixels in from both edges, clear of the marker at (100, 50) that the next
    // check reads.
    EXPECT_EQ(WindowPixel(110, 60), row.inside);
    EXPECT_EQ(WindowPixel(100, 50), row.corner);
    screen.ShowChild(&button, FALSE);  // the next row's button takes its place
  }
}

TEST_F(SimpleLayerWndTest, TheCaptionUsesTheConfiguredFontAndColourEntries) {
  FakeCaptionStyle style;
  LOGFONTW caption{};
  caption.lfHeight = -14;
  caption.lfWeight = 700;
  SetFaceName(caption, u"宋体");
  style.fonts[3] = caption;
  style.colours[20] = RGB(1, 2, 250);
  // Fixed metrics keep the expected position independent of the fonts installed: the two-character
  // caption counts as 16 wide and 16 high.
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics useMetrics(&metrics);
  struct Run {
    std::u16string text;
    int x, y;
    LONG height, weight;
    COLORREF colour;
    int bkMode;
  };
  std::vector<Run> runs;
  // Font, colour and background mode are read from the DC while the text is being drawn, the
  // moment at which they are selected.
  SetTextRunHook([&](HDC dc, const TextRun& run) {
    LOGFONTW lf{};
    GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof(lf), &lf);
    runs.push_back({run.text, run.x, run.y, lf.lfHeight, lf.lfWeight, GetTextColor(dc), GetBkMode(dc)});
  });

  CVirtualButton button;
  button.m_strCaption = u"买入";
  button.m_nFontIndex = 3;
  button.m_nColorIndex = 20;
  screen.AddChild(&button, back.get(), TRUE, RECT{100, 50, 160, 70});
  Paint();
  // The hook captures the local list by reference, so it is removed before the list goes away, and
  // before an assertion can leave the test early.
  SetTextRunHook(nullptr);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, u"买入");
  EXPECT_EQ(runs[0].x, 22);  // centred in the button's own coordinates: (60 - 16) / 2
  // The height works like the width: (20 - 16) / 2.
  EXPECT_EQ(runs[0].y, 2);
  EXPECT_EQ(runs[0].height, -14);
  EXPECT_EQ(runs[0].weight, 700);
  EXPECT_EQ(runs[0].colour, RGB(1, 2, 250));
  EXPECT_EQ(runs[0].bkMode, TRANSPARENT);
}

TEST_F(SimpleLayerWndTest, AButtonClicksOnceWhenPressed) {
  struct Row {
    const char* name;
    bool handler;
    std::vector<UINT> after;  // what follows the press
    CallLog expected;
  };
  // "Click 5" stands before the first "up", so the click comes with the press and not with the
  // release. The double-click row sends three more messages and still expects a single click.
  const std::vector<Row> rows = {
      {"release", true, {WM_LBUTTONUP}, {"Click 5", "up"}},
      {"cancelled release", true, {WM_MOUSELEAVE, WM_LBUTTONUP}, {"Click 5", "up", "up"}},
      {"double click", true, {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {"Click 5", "up", "up", "up"}},
      {"no handler", false, {WM_LBUTTONUP}, {"up"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CVirtualButton& button = Make<CVirtualButton>();
    button.m_nId = 5;
    if (row.handler) button.m_pHandler = &recorder;
    screen.AddChild(&button, back.get(), TRUE, RECT{300, 200, 340, 220});
    Mouse(WM_MOUSEMOVE, 310, 210);
    // Clearing after the move leaves only what the press and the later messages cause.
    log.clear();
    Mouse(WM_LBUTTONDOWN, 310, 210);
    EXPECT_TRUE(button.m_bPressed);
    for (UINT m : row.after) {
      Mouse(m, 310, 210);
      // Pushed after each message, so a callback raised by that message would appear in front of
      // its own marker.
      log.push_back("up");
    }
    EXPECT_FALSE(button.m_bPressed);
    EXPECT_EQ(log, row.expected);
    Send(WM_MOUSELEAVE);
    screen.ShowChild(&button, FALSE);
  }
}

class ButtonTipTest : public SimpleLayerWndTest {
 protected:
  // The tip checks ask whether a real tooltip window is visible, so this fixture asks for a
  // visible host.
  bool VisibleHost() const override { return true; }
};

TEST_F(ButtonTipTest, AButtonShowsItsTipWhileTheMouseIsOverIt) {
  CVirtualButton button;
  button.m_strTipText = u"撤单";
  screen.AddChild(&button, back.get(), TRUE, RECT{300, 200, 340, 220});
  HWND tip = ToolTip();
  ASSERT_NE(tip, nullptr);
  MovePointer(screen.m_hWnd, 100, 100);  // a rest where nothing has a tip comes first
  Wait(500);
  EXPECT_FALSE(IsWindowVisible(tip));
  MovePointer(screen.m_hWnd, 310, 210);
  EXPECT_TRUE(button.m_bHover);
  Wait(500);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(GetWindowCString(tip), CString(u"撤单"));
  MovePointer(screen.m_hWnd, 100, 100);
  EXPECT_FALSE(button.m_bHover);
  EXPECT_FALSE(IsWindowVisible(tip));
  // The tip has to vanish at once when the pointer leaves. The second wait makes sure that no
  // delayed tip comes up afterwards.
  Wait(500);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(SimpleLayerWndTest, ASplitterDragMovesItWithinItsLimitsAndReportsTheEnd) {
  struct Row {
    const char* name;
    int orientation;
    RECT parent;  // empty: at the top level
    RECT rect;
    int min, max;
    POINT press, drag;  // screen client points
    UINT end;
    RECT moved;  // in the parent's coordinates
    int newMin, newMax;
  };
  // Limits are offsets from the bar's place and shift when it moves. Dragged from 100 towards 300
  // with a maximum of 80, the bar stops at 180 and the limits become -50 - 80 = -130 and 80 - 80 =
  // 0. In the panel the pointer ends at 190 - 100 = 90: the 4-pixel bar lies around it at 88 to
  // 92, and the limits shift by 90 - 60 = 30.
  const Row rows[] = {
      {"1-pixel bar dragged past its maximum", CVirtualSplitterWnd::kHorizontal, {}, {0, 100, 400, 101}, -50, 80,
       {10, 100}, {10, 300}, WM_LBUTTONUP, {0, 180, 400, 181}, -130, 0},
      {"cancelled by the mouse leaving", CVirtualSplitterWnd::kHorizontal, {}, {0, 100, 400, 101}, -50, 80,
       {10, 100}, {10, 300}, WM_MOUSELEAVE, {0, 180, 400, 181}, -130, 0},
      {"past its minimum", CVirtualSplitterWnd::kHorizontal, {}, {0, 100, 400, 101}, -50, 80, {10, 100}, {10, 0},
       WM_LBUTTONUP, {0, 50, 400, 51}, 0, 130},
      {"4-pixel vertical bar in a panel", CVirtualSplitterWnd::kVertical, {100, 50, 300, 250}, {60, 0, 64, 200},
       -40, 40, {161, 60}, {190, 60}, WM_LBUTTONUP, {88, 0, 92, 200}, -70, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto& panel = Make<RecordingVirtualWnd>("Panel", nullptr);
    bool inPanel = !IsRectEmpty(&row.parent);
    if (inPanel) screen.AddChild(&panel, back.get(), TRUE, row.parent);
    CVirtualSplitterWnd& bar = Make<CVirtualSplitterWnd>();
    bar.m_nOrientation = row.orientation;
    bar.m_nId = 2;
    bar.m_pHandler = &recorder;
    bar.m_nMin = row.min;
    bar.m_nMax = row.max;
    // Inside the panel the bar's rect is relative to it, so the press at client x 161 is panel x
    // 61, within the bar's 60 to 64.
    screen.AddChild(&bar, inPanel ? static_cast<CVirtualWnd*>(&panel) : back.get(), TRUE, row.rect);
    Mouse(WM_MOUSEMOVE, row.press.x, row.press.y);
    Mouse(WM_LBUTTONDOWN, row.press.x, row.press.y);
    EXPECT_TRUE(bar.m_bDragging);
    log.clear();
    Mouse(WM_MOUSEMOVE, row.drag.x, row.drag.y);
    Mouse(row.end, row.drag.x, row.drag.y);
    EXPECT_FALSE(bar.m_bDragging);
    // The log was cleared after the press, so one entry means that the move itself reports
    // nothing. A leaving mouse ends the drag with the same result as a release.
    EXPECT_EQ(log, (CallLog{"Moved 2"}));
    RECT moved;
    screen.GetChildRect(&moved, &bar);
    EXPECT_EQ(CRect(moved), CRect(row.moved));
    EXPECT_EQ(bar.m_nMin, row.newMin);
    EXPECT_EQ(bar.m_nMax, row.newMax);
    Send(WM_MOUSELEAVE);
    screen.ShowChild(inPanel ? static_cast<CVirtualWnd*>(&panel) : &bar, FALSE);
  }
}

TEST_F(SimpleLayerWndTest, TheSplitterShowsInItsDragColourOnlyWhileDragging) {
  CVirtualSplitterWnd bar;
  bar.m_nMin = -50;
  bar.m_nMax = 50;
  screen.AddChild(&bar, back.get(), TRUE, RECT{0, 100, 400, 101});
  Settle();
  EXPECT_EQ(WindowPixel(10, 100), kBack);
  Mouse(WM_MOUSEMOVE, 10, 100);
  Mouse(WM_LBUTTONDOWN, 10, 100);
  // An offset of 20 is within the limit of 50, so the bar follows the pointer all the way.
  Mouse(WM_MOUSEMOVE, 10, 120);
  Paint();
  EXPECT_EQ(WindowPixel(10, 120), RGB(255, 255, 255));
  EXPECT_EQ(WindowPixel(10, 100), kBack);  // the old place was repainted
  Mouse(WM_LBUTTONUP, 10, 120);  // no handler: the drag just ends
  Paint();
  EXPECT_EQ(WindowPixel(10, 120), kBack);
}

TEST_F(SimpleLayerWndTest, TheSplitterCursorCoversItsOwnRectUntilADragMakesItCoverEverything) {
  struct Row {
    int orientation;
    BOOL dragging;
    int x, y;
    BOOL answer;
    const WCHAR* cursor;  // null: left as it was
  };
  // At rest a 400 x 1 bar answers for y = 0 but not y = 1, while a drag accepts points far
  // outside. Orientation 7 still answers TRUE inside the rect but leaves the cursor alone.
  const Row rows[] = {
      {CVirtualSplitterWnd::kHorizontal, FALSE, 5, 0, TRUE, IDC_SIZENS},
      {CVirtualSplitterWnd::kHorizontal, FALSE, 5, 1, FALSE, nullptr},
      {CVirtualSplitterWnd::kHorizontal, FALSE, -1, 0, FALSE, nullptr},
      {CVirtualSplitterWnd::kHorizontal, TRUE, 5, 90, TRUE, IDC_SIZENS},
      {CVirtualSplitterWnd::kVertical, TRUE, -30, 5, TRUE, IDC_SIZEWE},
      {7, FALSE, 5, 0, TRUE, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.orientation << " dragging " << row.dragging << " at " << row.x << ","
                                    << row.y);
    CVirtualSplitterWnd bar;
    // The handler is called directly with points relative to the bar, so the bar needs a size but
    // no place on the screen.
    bar.Create(&screen, row.orientation == CVirtualSplitterWnd::kVertical ? 1 : 400,
               row.orientation == CVirtualSplitterWnd::kVertical ? 300 : 1);
    bar.m_nOrientation = row.orientation;
    bar.m_bDragging = row.dragging;
    ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(bar.OnSetCursor(row.x, row.y), row.answer);
    // LoadCursor returns the same shared handle for a system cursor each time, so handles can be
    // compared.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, row.cursor ? row.cursor : IDC_CROSS));
  }
}

}  // namespace
