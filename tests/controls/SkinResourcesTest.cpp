// The shared skin resources (made, copied and freed twice), DrawSkinText's fonts and flags,
// and StepEditValue's steps of an edit's decimal text.
#include <cstring>

#include "SkinTestKit.h"
#include "controls/SkinResources.h"
#include "platform/win/qt/Edit.h"
#include "support/Canvas.h"

namespace {

// Checks the shared skin objects by reading them back through their handles after
// LoadSkinResources fills them and FreeSkinResources empties them. These objects are globals that
// outlive a test, so a test that needs them loads them first and the fixture frees them at the
// end. Drawing is watched through SkinDrawTextLog, which records a call only while a log object is
// alive. StepEditValue needs no skin resources and runs on a real edit control.
LOGFONTW FontOf(const CFont& f) {
  LOGFONTW lf{};
  f.GetLogFont(&lf);
  return lf;
}

class SkinResourcesTest : public SkinTest {
 protected:
  // Runs after tests that already freed the resources or never loaded them, so it relies on a
  // repeated free doing nothing. The base fixture goes last, since it destroys the parent window
  // and shuts the message queue down.
  void TearDown() override {
    FreeSkinResources();
    SkinTest::TearDown();
  }
};

TEST_F(SkinResourcesTest, LoadMakesTheImageListsFontsAndTheirDescriptions) {
  LoadSkinResources();
  struct ListCase {
    const char* name;
    CImageList& list;
    int cx, cy, count;
  } lists[] = {
      {"close", SkinCloseImages, 16, 16, 3},
      {"spin up", SkinSpinUpImages, 12, 10, 2},
      {"spin down", SkinSpinDownImages, 12, 10, 2},
  };
  for (ListCase& c : lists) {
    SCOPED_TRACE(c.name);
    int cx = 0, cy = 0;
    ASSERT_TRUE(c.list.GetIconSize(&cx, &cy));
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, c.cy);
    EXPECT_EQ(c.list.GetImageCount(), c.count);
  }
  struct FontCase {
    const char* name;
    CFont& font;
    LONG height, weight;
  } fonts[] = {
      {"title", SkinTitleFont, 13, 700},
      {"text", SkinTextFont, 14, 400},
      {"text 2", SkinTextFont2, 14, 400},
  };
  for (FontCase& c : fonts) {
    SCOPED_TRACE(c.name);
    const LOGFONTW lf = FontOf(c.font);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfCharSet, 136);
    EXPECT_EQ(lf.lfQuality, 2);
    EXPECT_EQ(lf.lfPitchAndFamily, 32);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"宋体");
  }
  // Both text fonts pass the same row values above, so only their handles can show that they are
  // separate objects.
  EXPECT_NE(SkinTextFont.m_hObject, SkinTextFont2.m_hObject) << "two objects";
  const LOGFONTW text = FontOf(SkinTextFont);
  // Compares whole structures, including the characters after the face name's terminator. FontOf
  // zeroes its result first, so stray bytes there would fail the test.
  EXPECT_EQ(std::memcmp(&SkinTextLogFont, &text, sizeof text), 0);
  const LOGFONTW text2 = FontOf(SkinTextFont2);
  EXPECT_EQ(std::memcmp(&SkinTextLogFont2, &text2, sizeof text2), 0);
}

TEST_F(SkinResourcesTest, FreeingTwiceIsHarmlessAndLoadingAgainWorks) {
  LoadSkinResources();
  FreeSkinResources();
  EXPECT_EQ(SkinCloseImages.GetSafeHandle(), nullptr);
  EXPECT_EQ(SkinTitleFont.m_hObject, nullptr);
  EXPECT_EQ(SkinTextFont2.m_hObject, nullptr);
  FreeSkinResources();  // the controller at its end, then the application at exit
  EXPECT_EQ(SkinSpinDownImages.GetSafeHandle(), nullptr);
  LoadSkinResources();
  EXPECT_EQ(SkinCloseImages.GetImageCount(), 3);
  EXPECT_NE(SkinTitleFont.m_hObject, nullptr);
}

TEST_F(SkinResourcesTest, DrawSkinTextPicksFontAndAlignmentByItsRecord) {
  LoadSkinResources();
  struct Case {
    int kind;
    BOOL left;
    CFont& font;
    // The two formats differ only in the lowest bit, which is set when leftAlign is FALSE. Kinds 0
    // and 3 both expect SkinTextFont; 1 and 2 have fonts of their own.
    UINT format;
  } cases[] = {
      {1, TRUE, SkinTitleFont, 0x8024}, {1, FALSE, SkinTitleFont, 0x8025}, {2, TRUE, SkinTextFont2, 0x8024},
      {3, FALSE, SkinTextFont, 0x8025}, {0, FALSE, SkinTextFont, 0x8025},
  };
  Canvas canvas(100, 40, 0x000000);
  for (Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new log for each row keeps the count at one call. Its destructor removes the hook, so two
    // logs must not overlap.
    SkinDrawTextLog log;
    SkinTextItem item;
    item.text = u"Lots";
    item.rect = CRect(2, 3, 90, 30);
    item.colour = 0x00FF00;
    item.dc = &canvas.dc;
    item.fontKind = c.kind;
    item.leftAlign = c.left;
    const HGDIOBJ before = ::GetCurrentObject(canvas.dc, OBJ_FONT);
    DrawSkinText(&parent, item);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].fontHandle, c.font.m_hObject);
    EXPECT_EQ(log.calls[0].format, c.format);
    EXPECT_EQ(log.calls[0].rect, CRect(2, 3, 90, 30));
    EXPECT_EQ(log.calls[0].colour, COLORREF(0x00FF00));
    EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_FONT), before) << "the previous font comes back";
  }
  SkinDrawTextLog log;
  SkinTextItem onWindow;
  onWindow.text = u"client";
  DrawSkinText(&parent, onWindow);
  EXPECT_EQ(log.Of(u"client").size(), 1u) << "a null DC draws on the window's client DC";
}

TEST_F(SkinResourcesTest, StepEditValueTable) {
  // Empty and zero are different states: stepping "0.01" down gives "0.00", stepping "0.00" down
  // clears the edit, and stepping an empty edit up gives "0.00" rather than "0.01". Text that is
  // no number counts as zero, so "abc" plus 1.0 at three digits becomes "1.000". A result of zero
  // carries no minus sign, as "-0.5" plus 0.5 shows.
  struct Case {
    const char16_t* text;
    BOOL up;
    int digits;
    double step;
    const char16_t* result;
  } cases[] = {
      {u"1.50", FALSE, 2, 0.01, u"1.49"},
      {u"1.50", TRUE, 2, 0.01, u"1.51"},
      {u"0", FALSE, 2, 0.01, u""},
      {u"0.00", FALSE, 2, 0.01, u""},
      {u"", TRUE, 2, 0.01, u"0.00"},
      {u"", FALSE, 2, 0.01, u""},
      {u"0", TRUE, 2, 0.01, u"0.01"},
      {u"-0.5", TRUE, 1, 0.5, u"0.0"},
      {u"0.01", FALSE, 2, 0.01, u"0.00"},
      {u"abc", TRUE, 3, 1.0, u"1.000"},
      {u"100", TRUE, 0, 5.0, u"105"},
  };
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 10));
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8() + (c.up ? " up" : " down"));
    edit.SetWindowText(c.text);
    StepEditValue(&edit, c.up, c.digits, c.step);
    CString out;
    edit.GetWindowText(out);
    EXPECT_EQ(out, CString(c.result));
  }
}

}  // namespace
