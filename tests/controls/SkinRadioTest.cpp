// The painted check box and radio buttons: CMySkinCheckBox's image and label places,
// CMySkinRadioButton's states, clicks and picture, CRadioEx's strips and dot; and the thin
// CSkinEdit and CSkinMenu.
#include "SkinTestKit.h"
#include "controls/RadioEx.h"
#include "controls/SkinCheckBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinMenu.h"
#include "controls/SkinRadioButton.h"

namespace {

constexpr COLORREF kUncheckedImage = RGB(250, 0, 0), kCheckedImage = RGB(0, 250, 0);
constexpr COLORREF kBackground = RGB(30, 30, 60);

class SkinRadioTest : public SkinTest {};

TEST_F(SkinRadioTest, CheckBoxImageAndLabelPlaces) {
  struct Case {
    const char* name;
    BOOL boxLeft, checked;
    CPoint image;  // top-left of the 12 x 12 check image
    CRect label;
    COLORREF imageColour;
  } cases[] = {
      // 100 x 24: box left at (2, (24 - 18) / 2 + 2); otherwise at (100 - 14 + 2, 2).
      {"left-checked", TRUE, TRUE, {2, 5}, {19, 0, 100, 24}, kCheckedImage},
      {"left-unchecked", TRUE, FALSE, {2, 5}, {19, 0, 100, 24}, kUncheckedImage},
      {"right-checked", FALSE, TRUE, {88, 2}, {0, 0, 86, 24}, kCheckedImage},
  };
  CMySkinCheckBox box;
  ASSERT_TRUE(box.Create(u"Hold", CRect(0, 0, 100, 24), &parent, 5, 0x5010));
  box.m_clrBk = kBackground;
  box.m_clrLabel = RGB(200, 200, 0);
  // Starts empty with 12 x 12 images. The 24 x 12 bitmap added below is cut into two: index 0 is
  // the unchecked picture, index 1 the checked one.
  ASSERT_TRUE(box.m_imgCheck.Create(12, 12, ILC_COLOR24 | ILC_MASK, 0, 2));
  CBitmap images;
  images.Attach(PaintedBitmap(24, 12, [](int x, int) { return x < 12 ? kUncheckedImage : kCheckedImage; }));
  // Magenta is the mask colour. Neither picture contains it, so both are drawn without holes and
  // the corner samples are reliable.
  box.m_imgCheck.Add(&images, RGB(255, 0, 255));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.m_bBoxLeft = c.boxLeft;
    box.m_bChecked = c.checked;
    // Collects the texts drawn while it lives, so it must exist before Render. A new one for each
    // case keeps the count of one label meaningful.
    SkinDrawTextLog log;
    Picture p = Render(box, (std::string("mycheckbox-") + c.name).c_str());
    EXPECT_EQ(p.At(c.image.x, c.image.y), c.imageColour);
    // Opposite corners of the 12 x 12 image, together with the background pixel just left of it,
    // fix both its place and its width.
    EXPECT_EQ(p.At(c.image.x + 11, c.image.y + 11), c.imageColour);
    EXPECT_EQ(p.At(c.image.x - 1, c.image.y), kBackground);
    ASSERT_EQ(log.Of(u"Hold").size(), 1u);
    // With the box on the left the label starts at 19 and runs to the edge. With the box on the
    // right it ends at 100 - 14 = 86, 2 px before the image at 88.
    EXPECT_EQ(log.Of(u"Hold")[0].rect, c.label);
    EXPECT_EQ(log.Of(u"Hold")[0].format, 0x24u);
    EXPECT_EQ(log.Of(u"Hold")[0].colour, RGB(200, 200, 0));
  }
}

// ---------------------------------------------------------------- CMySkinRadioButton

class RadioButtonTest : public SkinRadioTest {
 protected:
  void SetUp() override {
    SkinRadioTest::SetUp();
    // The last argument is the message the radio posts to its parent; the click test expects the
    // same 0x5011 back.
    ASSERT_TRUE(radio.Create(u"Buy", CRect(0, 0, 100, 24), &parent, 6, 0x5011));
  }
  CMySkinRadioButton radio;
};

TEST_F(RadioButtonTest, ClicksCheckAndPostUnlessLocked) {
  // States 0 and 1 are unchecked and checked, 2 and 3 the same but locked. A click on a radio
  // already checked changes nothing yet still posts once, so the parent must accept repeats.
  struct Case {
    int state;
    int after;
    int posts;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 0}, {3, 3, 0}};
  radio.ModifyStyle(0, WS_TABSTOP);  // a press gives the keys to a radio Tab reaches
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    radio.m_nState = c.state;
    // Old posts are cleared and the focus goes back to the parent, so that each case shows only
    // what its own press does.
    parent.posts.clear();
    ::SetFocus(parent.m_hWnd);
    Mouse(radio, WM_LBUTTONDOWN, 5, 5);
    // Capture and focus are read between press and release, because the release may give the
    // capture up again.
    const bool captured = ::GetCapture() == radio.m_hWnd;
    const bool focused = ::GetFocus() == radio.m_hWnd;
    Mouse(radio, WM_LBUTTONUP, 5, 5);
    // Posted messages wait in the queue; without pumping, none would have reached the parent's
    // record.
    PumpMessages();
    EXPECT_EQ(radio.m_nState, c.after);
    EXPECT_EQ(int(parent.posts.size()), c.posts);
    EXPECT_EQ(captured, c.posts > 0) << "a locked radio takes no capture";
    EXPECT_EQ(focused, c.posts > 0) << "nor the focus";
    for (const auto& p : parent.posts) EXPECT_EQ(p.message, 0x5011u);
  }
}

// Unlike a click, SetCheck also works on a locked radio. It changes the check but not the lock: 2
// checked becomes 3, 3 unchecked becomes 2, never 0 or 1.
TEST_F(RadioButtonTest, SetCheckKeepsTheLockedHalf) {
  struct Case {
    int state;
    BOOL check;
    int after;
  } cases[] = {{0, TRUE, 1}, {1, TRUE, 1}, {1, FALSE, 0}, {0, FALSE, 0},
               {2, TRUE, 3}, {3, TRUE, 3}, {3, FALSE, 2}, {2, FALSE, 2}};
  for (const Case& c : cases) {
    radio.m_nState = c.state;
    radio.SetCheck(c.check);
    EXPECT_EQ(radio.m_nState, c.after) << c.state << " check " << c.check;
  }
}

TEST_F(RadioButtonTest, PaintsHighlightBoxAndStateImage) {
  constexpr COLORREF kBase = RGB(40, 40, 40);
  COLORREF stateColours[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
  // The radio is handed plain pointers, so these vectors own the pictures and must outlive every
  // Render below.
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> images;
  std::vector<CBitmap> sources(4);
  for (int i = 0; i < 4; ++i) {
    sources[std::size_t(i)].Attach(PaintedBitmap(10, 10, [&](int, int) { return stateColours[i]; }));
    images.push_back(std::make_unique<Gdiplus::Bitmap>(HBITMAP(sources[std::size_t(i)].m_hObject), nullptr));
    radio.m_pStateImages[i] = images.back().get();
  }
  radio.m_clrBase = kBase;
  struct Case {
    const char* name;
    int state;
    BOOL boxLeft;
    // The right-hand cases give a rectangle of no width, which is empty and so skips the white box
    // check.
    CRect box;          // white where the image does not cover it
    int labelLeft;
    bool highlighted;
  } cases[] = {
      {"left-checked", 1, TRUE, {0, 6, 12, 18}, 14, true},
      {"left-unchecked", 0, TRUE, {0, 6, 12, 18}, 14, false},
      {"right-checked-locked", 3, FALSE, {88, 6, 88, 18}, 15, true},
      {"right-unchecked-locked", 2, FALSE, {88, 6, 88, 18}, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    radio.m_nState = c.state;
    // Decides the layout: set, the label starts at 14 beside the white box; clear, it starts at
    // 15.
    radio.m_bIndentText = c.boxLeft;
    SkinDrawTextLog log;
    Picture p = Render(radio, (std::string("radio-") + c.name).c_str());
    EXPECT_EQ(p.At(5, 10), stateColours[c.state]) << "the state image at (0, (24 - 12) / 2)";
    // The 10 x 10 image placed at (0, 6) ends at x 9, y 15, so (11, 17) lies inside the 12 x 12
    // box but outside the image.
    if (!c.box.IsRectEmpty()) { EXPECT_EQ(p.At(11, 17), COLORREF(0xFFFFFF)) << "the white box"; }
    // "Buy" measures 24 px: the highlight runs from 3 px before the label to 3 px past it.
    EXPECT_EQ(p.At(c.labelLeft - 2, 2), c.highlighted ? COLORREF(0x1E46BE) : kBase);
    // For a label at 14 the highlight covers x 11 to 40: 14 - 3 at the left, 14 + 24 + 3 = 41 as
    // the first pixel outside. A COLORREF holds blue in its high byte, so 0x1E46BE is RGB(190, 70,
    // 30).
    EXPECT_EQ(p.At(c.labelLeft + 26, 2), c.highlighted ? COLORREF(0x1E46BE) : kBase);
    EXPECT_EQ(p.At(c.labelLeft + 27, 2), kBase);
    EXPECT_EQ(p.At(50, 22), kBase);
    ASSERT_EQ(log.Of(u"Buy").size(), 1u);
    EXPECT_EQ(log.Of(u"Buy")[0].format, 0x24u);
    EXPECT_EQ(log.Of(u"Buy")[0].rect.left, c.labelLeft);
    // Text colour and highlight follow the check alone: state 3, checked and locked, looks like
    // state 1 in both.
    EXPECT_EQ(log.Of(u"Buy")[0].colour, c.highlighted ? COLORREF(0xCECBCE) : COLORREF(0xD6D6D6));
  }
}

// ---------------------------------------------------------------- CRadioEx

TEST_F(SkinRadioTest, RadioExDrawsStripHalvesOrTheDot) {
  constexpr COLORREF kUpper = RGB(0, 100, 200), kLower = RGB(200, 100, 0);
  constexpr COLORREF kMarkUp = RGB(10, 10, 10), kMarkDown = RGB(250, 250, 250);
  CBitmap background, mark;
  // Two halves of 20 rows, the upper for unchecked and the lower for checked. The magenta first
  // column is the key colour and must come out transparent.
  background.Attach(PaintedBitmap(40, 40, [&](int x, int y) { return x == 0 ? RGB(255, 0, 255) : y < 20 ? kUpper : kLower; }));
  // Split the same way into two 12 x 12 marks, unchecked above checked.
  mark.Attach(PaintedBitmap(12, 24, [&](int, int y) { return y < 12 ? kMarkUp : kMarkDown; }));
  CRadioEx radio;
  ASSERT_TRUE(radio.Create(nullptr, u"Sell", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 30), &parent, 12));
  radio.m_clrBk = kBackground;
  struct Case {
    const char* name;
    bool strips;
    BOOL checked;
    // markColour is compared only when strips are set; the plain cases check for a dot instead.
    COLORREF fill, markColour;
  } cases[] = {
      {"strips-checked", true, TRUE, kLower, kMarkDown},
      {"strips-unchecked", true, FALSE, kUpper, kMarkUp},
      {"plain-checked", false, TRUE, kBackground, 0},
      {"plain-unchecked", false, FALSE, kBackground, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    radio.m_pBkStrip = c.strips ? &background : nullptr;
    radio.m_pMarkStrip = c.strips ? &mark : nullptr;
    radio.m_bChecked = c.checked;
    SkinDrawTextLog log;
    Picture p = Render(radio, (std::string("radioex-") + c.name).c_str());
    // The strip is 40 px wide, so finding its colour at x 60 shows that the half is spread over
    // the whole 80 px button.
    EXPECT_EQ(p.At(60, 3), c.fill);
    EXPECT_EQ(p.At(0, 3), kBackground) << "the keyed column shows the background";
    if (c.strips) {
      EXPECT_EQ(p.At(12, 9), c.markColour) << "the mark box spans x 12-24, 6 px around the middle";
      // The middle of the 30 px height is 15, so the mark spans y 9 to 20. (12, 9) and (23, 20)
      // are its corners, and x 24 already shows the strip again.
      EXPECT_EQ(p.At(23, 20), c.markColour);
      EXPECT_EQ(p.At(24, 15), c.fill);
    } else if (c.checked) {
      // The dot's colour comes from whatever the DC has selected, so the test only asks that it
      // differs from the background.
      EXPECT_NE(p.At(12, 15), kBackground) << "a dot in the DC's pen and brush";
      EXPECT_EQ(p.At(20, 15), kBackground);
    } else {
      EXPECT_EQ(p.At(12, 15), kBackground);
    }
    ASSERT_EQ(log.Of(u"Sell").size(), 1u);
    EXPECT_EQ(log.Of(u"Sell")[0].format, 0x8025u);
    // The label is given the full button rectangle in all four cases, whether or not a mark or dot
    // is drawn.
    EXPECT_EQ(log.Of(u"Sell")[0].rect, CRect(0, 0, 80, 30));
  }
}

TEST_F(SkinRadioTest, SkinEditAndSkinMenuAreTheLibraryControls) {
  CSkinEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 20));
  edit.SetWindowText(u"12.5");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(u"12.5"));

  // Held on the heap so that its destructor runs at the reset below, inside the test, after the
  // image list and font have been created.
  auto menu = std::make_unique<CSkinMenu>();
  ASSERT_TRUE(menu->CreatePopupMenu());
  menu->AppendMenuW(MF_STRING, 33001, u"Close");
  menu->AppendMenuW(MF_STRING, 33002, u"Reverse");
  EXPECT_EQ(menu->GetMenuItemCount(), 2u);
  // Items are looked up by position from zero, so 1 is the second one added.
  EXPECT_EQ(menu->GetMenuItemID(1), 33002u);
  ASSERT_TRUE(menu->m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
  menu->m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  menu.reset();  // the image list and font go with it
}

}  // namespace
