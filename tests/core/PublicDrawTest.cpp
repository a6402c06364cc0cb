// CPublicDraw and its helpers: fonts, bitmaps and colours by index (with the language and the
// colour scheme followed), the image list, cell texts, lines and wrapped text as DrawText gets them.
#include <gtest/gtest.h>

#include <QImage>

#include <sstream>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/Canvas.h"

namespace {

// TearDown deletes the drawing singleton, so fonts and bitmaps cached by one test, and the
// language they were made under, do not reach the next.
class PublicDrawTest : public ConfigTest {
 protected:
  // Qt needs its GUI application object before fonts and pictures can be used.
  void SetUp() override { EnsureGuiApp(); }
  // The drawing object goes first, while the base fixture it reads its configured colours from is
  // still set up. The log level is a global and has to be put back by hand.
  void TearDown() override {
    delete CPublicDraw::GetInstance();
    g_nLogLevel = 0;
    ConfigTest::TearDown();
  }
  static CPublicDraw* draw() { return CPublicDraw::GetInstance(); }
  // Has nothing to do with the log file: it reads the font's description back, so tests compare
  // what the font was created with.
  static LOGFONTW Log(CFont* font) {
    LOGFONTW lf;
    font->GetLogFont(&lf);
    return lf;
  }
  // Lines of the log file that hold `text`.
  int LogLines(const std::string& text) const {
    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    std::istringstream in(home.Read("log/draw.txt"));
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
  }
  // The level is raised last. A failed ASSERT leaves only this helper, so the calling test would
  // carry on with the level unchanged.
  void OpenLog() {
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"draw.txt"));
    g_nLogLevel = 2;
  }
};

TEST_F(PublicDrawTest, FontsByIndex) {
  struct Row {
    int index;
    const char16_t* face;
    int height;
    int weight;
    int charset;
    bool underline;
  };
  // Heights are positive, which GDI takes as the height of the character cell. Charset 1 is
  // DEFAULT_CHARSET and 136 is CHINESEBIG5_CHARSET.
  const Row rows[] = {
      {0, u"Arial", 17, 700, 1, false},   {21, u"Arial", 17, 700, 1, false},
      {1, u"宋体", 12, 600, 136, false},    {2, u"宋体", 12, 400, 136, false},
      {3, u"宋体", 14, 700, 136, false},    {4, u"Arial", 14, 900, 136, false},
      {7, u"宋体", 12, 700, 136, true},     {9, u"Arial", 15, 700, 1, false},
      {10, u"宋体", 12, 400, 136, false},   {16, u"宋体", 12, 400, 136, false},
      {18, u"宋体", 14, 400, 136, false},   {20, u"Arial", 17, 400, 1, false},
      {23, u"Microsoft Sans Serif", 29, 700, 136, false},
  };
  for (const Row& r : rows) {
    CFont* font = draw()->GetFont(r.index);
    ASSERT_NE(font, nullptr) << r.index;
    LOGFONTW lf = Log(font);
    EXPECT_EQ(CString(lf.lfFaceName), CString(r.face)) << r.index;
    EXPECT_EQ(lf.lfHeight, r.height) << r.index;
    EXPECT_EQ(lf.lfWeight, r.weight) << r.index;
    EXPECT_EQ(lf.lfCharSet, r.charset) << r.index;
    EXPECT_EQ(lf.lfUnderline != 0, r.underline) << r.index;
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY) << r.index;
    EXPECT_EQ(lf.lfPitchAndFamily, FF_SWISS) << r.index;
  }
  // These indexes lie inside the table, whose last one is 23, yet have no font and answer null. A
  // caller has to expect null for them too.
  for (int index : {11, 12, 13, 14}) EXPECT_EQ(draw()->GetFont(index), nullptr) << index;
}

TEST_F(PublicDrawTest, LanguageFontsFollowTheLanguageButIndexThreeKeepsItsCreationFace) {
  // Fetched before the switch, so the font is made with the Chinese face and its pointer can be
  // compared afterwards.
  CFont* three = draw()->GetFont(3);
  SetLanguage(2);
  for (int index : {1, 2, 10}) {
    LOGFONTW lf = Log(draw()->GetFont(index));
    EXPECT_EQ(CString(lf.lfFaceName), CString(u"Microsoft Sans Serif")) << index;
    EXPECT_EQ(lf.lfHeight, 14) << index;
  }
  // The language changes face and height, 12 to 14 here, but the weight stays that of the index.
  EXPECT_EQ(Log(draw()->GetFont(1)).lfWeight, 600);
  EXPECT_EQ(draw()->GetFont(3), three);
  EXPECT_EQ(CString(Log(three).lfFaceName), CString(u"宋体"));

  // Made while English is in force, index 3 is the English face.
  delete CPublicDraw::GetInstance();
  LOGFONTW lf = Log(draw()->GetFont(3));
  EXPECT_EQ(CString(lf.lfFaceName), CString(u"Microsoft Sans Serif"));
  EXPECT_EQ(lf.lfHeight, 16);
  // The rule holds in the other direction too: index 10 goes back to the Chinese face while index
  // 3 stays English.
  SetLanguage(0);
  EXPECT_EQ(CString(Log(draw()->GetFont(10)).lfFaceName), CString(u"宋体"));
  EXPECT_EQ(CString(Log(draw()->GetFont(3)).lfFaceName), CString(u"Microsoft Sans Serif"));
}

TEST_F(PublicDrawTest, BitmapsByKind) {
  // A handle without an image gives a null QImage, and two of those compare equal. The comparison
  // below therefore relies on the bitmap having loaded, which is asserted first.
  auto pixels = [](HBITMAP h) {
    QImage* img = vgdi::ImageOf(h);
    return img ? *img : QImage();
  };
  struct Row {
    int kind;
    UINT resource;
  };
  for (Row r : {Row{0, 329}, Row{1, 51010}, Row{12, 51014}, Row{73, 51016}, Row{84, 492}, Row{86, 491},
                Row{92, 491}, Row{98, 498}}) {
    CBitmap* bitmap = draw()->GetBrush(r.kind);
    ASSERT_NE(bitmap, nullptr) << r.kind;
    CBitmap expected;
    ASSERT_TRUE(expected.LoadBitmap(r.resource));
    EXPECT_EQ(pixels(bitmap->m_hObject), pixels(expected.m_hObject)) << r.kind;
  }
  // Both kinds name resource 491 and share one object, so a change made through one shows through
  // the other.
  EXPECT_EQ(draw()->GetBrush(86), draw()->GetBrush(92));
  // There are two kinds of nothing: here an object with a null handle, in the next loop a null
  // pointer. Callers have to check both.
  for (int kind : {13, 14, 15, 18, 20, 29, 47, 72, 74, 85, 89}) {
    ASSERT_NE(draw()->GetBrush(kind), nullptr) << kind;
    EXPECT_EQ(draw()->GetBrush(kind)->m_hObject, nullptr) << kind << " holds no picture";
  }
  for (int kind : {16, 17, 19, 23, 28, 30, 46, 91}) EXPECT_EQ(draw()->GetBrush(kind), nullptr) << kind;
}

TEST_F(PublicDrawTest, ColoursAndTheConfiguredRiseAndFall) {
  struct Row {
    int kind;
    COLORREF colour;
  };
  // A COLORREF keeps red in its lowest byte: 0xE39935 is red 0x35, green 0x99, blue 0xE3.
  for (Row r : {Row{0, 0x494949}, Row{1, 0}, Row{10, 0xE39935}, Row{20, 0xFFFBF9}, Row{21, 0xFFF0E6},
                Row{35, 0}, Row{37, 0xFFF0E6}, Row{38, 0x7D7D7D}})
    EXPECT_EQ(draw()->GetColor(r.kind), r.colour) << r.kind;

  ColourScheme& scheme = config()->GetCurrentColourScheme();
  // The second round shows that colours 12 and 13 are read from the scheme at each call and not
  // kept. Rise 0x123456 gives fall 0xEDCBA9, so the two cannot be mixed up.
  for (COLORREF rise : {0x0000FFu, 0x123456u}) {
    scheme.colours[ColourScheme::kRise] = rise;
    scheme.colours[ColourScheme::kFall] = rise ^ 0xFFFFFF;
    EXPECT_EQ(draw()->GetColor(12), rise);
    EXPECT_EQ(draw()->GetColor(13), rise ^ 0xFFFFFF);
  }
}

TEST_F(PublicDrawTest, IndexesOutsideTheTablesAnswerNothingWithOneLogLine) {
  OpenLog();
  EXPECT_EQ(draw()->GetFont(24), nullptr);
  EXPECT_EQ(draw()->GetFont(-1), nullptr);
  EXPECT_EQ(draw()->GetBrush(99), nullptr);
  EXPECT_EQ(draw()->GetBrush(-5), nullptr);
  // Zero is also a real colour, the black of kinds 1 and 35, so only the log line tells a refused
  // kind from a valid one.
  EXPECT_EQ(draw()->GetColor(39), 0u);
  EXPECT_EQ(draw()->GetColor(-1), 0u);
  EXPECT_EQ(LogLines("GetFont: index 24 is out of range"), 1);
  EXPECT_EQ(LogLines("GetFont: index -1 is out of range"), 1);
  EXPECT_EQ(LogLines("GetBrush: kind 99 is out of range"), 1);
  EXPECT_EQ(LogLines("GetBrush: kind -5 is out of range"), 1);
  EXPECT_EQ(LogLines("GetColor: kind 39 is out of range"), 1);
  EXPECT_EQ(LogLines("GetColor: kind -1 is out of range"), 1);
  // Six refused calls and six level-2 lines in total: none of them logged anything more.
  EXPECT_EQ(LogLines("[2]"), 6);
}

TEST_F(PublicDrawTest, ImageListHolds16PxImagesWithMagentaLeftOut) {
  CImageList& list = draw()->m_imageList;
  int cx = 0, cy = 0;
  ASSERT_TRUE(list.GetIconSize(&cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(list.GetImageCount(), 8);
  // An unusual background colour shows whether the corner pixel was really left unpainted.
  Canvas cv(16, 16, RGB(1, 2, 3));
  ASSERT_TRUE(list.Draw(&cv.dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_EQ(cv.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(cv.At(8, 8), RGB(0x2D, 0x8C, 0xF0));
}

// What DrawText received, and the font selected after the call.
struct DrawTextCalls {
  // The hook keeps a pointer to this object, so the recorder must stay where it was made until its
  // destructor clears the hook.
  DrawTextCalls() {
    SetDrawTextHook([this](HDC, const DrawTextCall& call) { calls.push_back(call); });
  }
  ~DrawTextCalls() { SetDrawTextHook(nullptr); }
  std::vector<DrawTextCall> calls;
};

TEST_F(PublicDrawTest, CellTextFormatAndFontByAlignmentAndNumber) {
  struct Row {
    int align;
    int fontNumber;
    BOOL multiLine;
    UINT format;
    int fontIndex;
  };
  // Font numbers 0 to 5 select index 16 plus the number, and 9 falls back to 18. Alignment 0 is
  // right, 2 is centre, and 1 and 7 both end up left. 0x8024 is DT_END_ELLIPSIS, DT_SINGLELINE and
  // DT_VCENTER; with multiLine, 0x8014 has DT_WORDBREAK in place of DT_SINGLELINE.
  const Row rows[] = {
      {0, 0, FALSE, 0x8024 | DT_RIGHT, 16},  {2, 1, FALSE, 0x8024 | DT_CENTER, 17}, {1, 3, FALSE, 0x8024, 19},
      {7, 4, FALSE, 0x8024, 20},             {0, 5, TRUE, 0x8014 | DT_RIGHT, 21},  {1, 9, TRUE, 0x8014, 18},
      {2, 2, FALSE, 0x8024 | DT_CENTER, 18},
  };
  for (const Row& r : rows) {
    Canvas cv(100, 30, 0xFFFFFF);
    CFont mine;
    mine.CreateFont(9, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    CFont* before = cv.dc.SelectObject(&mine);
    DrawTextCalls seen;
    DrawCellText(u"12.5", CRect(2, 3, 90, 25), r.align, r.fontNumber, r.multiLine, 0x0000FF, &cv.dc);
    ASSERT_EQ(seen.calls.size(), 1u);
    const DrawTextCall& call = seen.calls[0];
    EXPECT_EQ(call.format, r.format) << r.align << "/" << r.fontNumber;
    EXPECT_EQ(call.text, u"12.5");
    EXPECT_EQ(CRect(call.rect), CRect(2, 3, 90, 25));
    EXPECT_EQ(call.textColor, 0x0000FFu);
    EXPECT_EQ(call.bkMode, TRANSPARENT);
    LOGFONTW expected = Log(draw()->GetFont(r.fontIndex));
    EXPECT_EQ(call.font.lfHeight, expected.lfHeight) << r.fontNumber;
    EXPECT_EQ(call.font.lfWeight, expected.lfWeight) << r.fontNumber;
    EXPECT_EQ(cv.dc.GetCurrentFont(), &mine) << "the previous font is selected again";
    // The local font is destroyed before the canvas, so it must not still be selected in the DC.
    cv.dc.SelectObject(before);
  }
  DrawCellText(u"x", CRect(0, 0, 10, 10), 0, 0, FALSE, 0, nullptr);  // no DC: nothing
}

TEST_F(PublicDrawTest, LineLeavesOutItsEndPixelAndRestoresThePen) {
  Canvas cv(20, 10, 0xFFFFFF);
  CPen mine;
  mine.CreatePen(PS_SOLID, 1, 0x00FF00);
  CPen* before = cv.dc.SelectObject(&mine);
  DrawLine(&cv.dc, 0x0000FF, 99, 2, 5, 12, 5);
  PixelSet line;
  // From x 2 to 12 exactly ten pixels are painted, 2 to 11. Comparing the whole set also catches a
  // stray pixel elsewhere.
  for (int x = 2; x < 12; ++x) line.insert({x, 5});
  EXPECT_EQ(cv.Where(0x0000FF), line);
  EXPECT_EQ(cv.dc.GetCurrentPen(), &mine);
  cv.dc.SelectObject(before);
}

TEST_F(PublicDrawTest, WrappedTextFillsWholeRowsAndEndsWithAnEllipsis) {
  // A fixed 8 by 16 px character makes the line breaks independent of the installed fonts. A 100
  // px row then holds 12 characters: "alpha beta " takes 11, and "gamma" would make it 16.
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics scoped(&metrics);
  const CString text = u"alpha beta gamma delta epsilon zeta eta theta";
  {
    Canvas cv(100, 60, 0xFFFFFF);
    DrawTextCalls seen;
    DrawWrappedText(&cv.dc, text, CRect(0, 5, 100, 50));  // 45 px: two rows of 20
    ASSERT_EQ(seen.calls.size(), 2u);
    EXPECT_EQ(seen.calls[0].text, text.Str());
    // Made of DT_WORDBREAK, DT_EXTERNALLEADING, DT_NOPREFIX and DT_EDITCONTROL. The row is handed
    // the whole text and its rectangle limits what shows.
    EXPECT_EQ(seen.calls[0].format, 0x2A10u);
    EXPECT_EQ(CRect(seen.calls[0].rect), CRect(0, 5, 100, 25));
    // Row 1 took "alpha beta " (the words that fit 100 px at 8 px a character).
    EXPECT_EQ(seen.calls[1].text, text.Mid(11).Str());
    // The last row drops DT_WORDBREAK and adds DT_END_ELLIPSIS, so what is left stays on one line
    // and is cut with dots.
    EXPECT_EQ(seen.calls[1].format, 0xAA00u);
    EXPECT_EQ(CRect(seen.calls[1].rect), CRect(0, 25, 100, 45));
  }
  {
    Canvas cv(100, 60, 0xFFFFFF);
    DrawTextCalls seen;
    // One pixel short of a 20 px row, so not even the first row is drawn.
    DrawWrappedText(&cv.dc, text, CRect(0, 0, 100, 19));
    DrawWrappedText(nullptr, text, CRect(0, 0, 100, 60));
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(cv.Colours(), std::set<COLORREF>{0xFFFFFF});
  }
  {
    // A short text is shown by the first row; no further row is drawn.
    Canvas cv(100, 60, 0xFFFFFF);
    DrawTextCalls seen;
    DrawWrappedText(&cv.dc, u"short", CRect(0, 0, 100, 60));
    ASSERT_EQ(seen.calls.size(), 1u);
    EXPECT_EQ(seen.calls[0].format, 0x2A10u);
  }
}

}  // namespace
