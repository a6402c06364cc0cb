// Text layout through the metrics provider (fixed advances: 8 px per character,
// 16 px high), fonts and their face table.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/TextRunCache.h"
#include "support/Canvas.h"

namespace {

// Collects the text runs drawn while it lives. The hook holds this object's address, so the object
// must stay where it was made, and the destructor clears the hook instead of restoring an earlier
// one: two of them must not overlap.
struct Recorded {
  std::vector<TextRun> runs;
  Recorded() {
    SetTextRunHook([this](HDC, const TextRun& r) { runs.push_back(r); });
  }
  ~Recorded() { SetTextRunHook(nullptr); }
};

// One DrawText call and the runs it must produce; positions and texts are matched to the runs by
// index.
struct DrawCase {
  const char* name;
  const char16_t* text;
  RECT rect;
  UINT format;
  std::vector<std::pair<int, int>> positions;  // x, y of each run
  std::vector<std::u16string> texts;
};

TEST(DrawText, LayoutOfTheFlagsTheProgramUses) {
  FixedTextMetrics fixed(8, 16);
  ScopedTextMetrics use(&fixed);
  // With 8 by 16 pixel characters the positions can be worked out by hand. "AB" is 16 wide, so
  // centred in 40 by 20 it starts at (40-16)/2 = 12 and (20-16)/2 = 2, and at right and bottom at
  // 24 and 4. "AB..." fills the 40 pixels exactly, so no third letter fits. In the edit control
  // row a third line would end at 48, past the height of 40, and is left out. The CJK row holds
  // 32/8 = 4 characters on a line.
  const DrawCase cases[] = {
      {"0x25 centred single line", u"AB", {0, 0, 40, 20}, 0x25, {{12, 2}}, {u"AB"}},
      {"0x24 left", u"AB", {0, 0, 40, 20}, 0x24, {{0, 2}}, {u"AB"}},
      {"right, bottom", u"AB", {0, 0, 40, 20}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {{24, 4}}, {u"AB"}},
      {"0x8024 end ellipsis", u"ABCDEFGHIJ", {0, 0, 40, 20}, 0x8024, {{0, 2}}, {u"AB..."}},
      {"0xAA00 end ellipsis, several lines allowed", u"ABCDEFGHIJ", {0, 0, 40, 20}, 0xAA00, {{0, 0}}, {u"AB..."}},
      {"0x2A10 edit control hides a partly visible line", u"AAAA BBBB CCCC", {0, 0, 40, 40}, 0x2A10,
       {{0, 0}, {0, 16}}, {u"AAAA", u"BBBB"}},
      {"0x824 draws & as it stands", u"A&B", {0, 0, 40, 20}, 0x824, {{0, 2}}, {u"A&B"}},
      {"prefix: && draws &", u"A&&B", {0, 0, 40, 20}, 0x24, {{0, 2}}, {u"A&B"}},
      {"vcenter ignored without singleline", u"AB", {0, 0, 40, 40}, DT_VCENTER, {{0, 0}}, {u"AB"}},
      {"word break", u"AAAA BBBB", {0, 0, 40, 40}, DT_WORDBREAK, {{0, 0}, {0, 16}}, {u"AAAA", u"BBBB"}},
      {"line breaks", u"A\r\nBB\nC", {0, 0, 40, 60}, DT_CENTER, {{16, 0}, {12, 16}, {16, 32}}, {u"A", u"BB", u"C"}},
      {"CJK breaks between characters", u"一二三四五六", {0, 0, 32, 40}, DT_WORDBREAK, {{0, 0}, {0, 16}},
       {u"一二三四", u"五六"}},
  };
  for (const auto& c : cases) {
    Canvas cv(60, 60, RGB(255, 255, 255));
    Recorded rec;
    RECT rc = c.rect;
    cv.dc.DrawText(CString(c.text), &rc, c.format);
    // Fatal on a mismatch, because the loop below uses the run's index on the expected lists.
    ASSERT_EQ(rec.runs.size(), c.positions.size()) << c.name;
    for (std::size_t i = 0; i < rec.runs.size(); ++i) {
      EXPECT_EQ(std::make_pair(rec.runs[i].x, rec.runs[i].y), c.positions[i]) << c.name << " run " << i;
      EXPECT_EQ(rec.runs[i].text, c.texts[i]) << c.name << " run " << i;
    }
  }
}

// Calls the layout directly, without a DC. The mnemonic is an index into the text after the
// ampersand is taken out, so "&File" gives 0 for the F; -1 means that no character is marked.
TEST(DrawText, MnemonicMarksTheCharacterAfterTheAmpersand) {
  FixedTextMetrics fixed;
  TextLayoutInput in;
  in.text = u"&File";
  in.rect = RECT{0, 0, 100, 20};
  in.format = DT_SINGLELINE;
  TextLayoutResult r = LayoutText(in, fixed);
  ASSERT_EQ(r.runs.size(), 1u);
  EXPECT_EQ(r.runs[0].text, u"File");
  EXPECT_EQ(r.runs[0].mnemonic, 0);
  in.format |= DT_NOPREFIX;
  EXPECT_EQ(LayoutText(in, fixed).runs[0].mnemonic, -1);
}

// The text is measured from a fixed 40 by 40 rectangle at (5, 5); expected is that rectangle as
// the call leaves it, and height is the value returned.
struct CalcCase {
  const char* name;
  const char16_t* text;
  UINT format;
  RECT expected;
  int height;
};

TEST(DrawText, CalcRectMeasuresWithoutDrawing) {
  FixedTextMetrics fixed(8, 16);
  ScopedTextMetrics use(&fixed);
  // "ABC" is 24 wide and one line high, so the rectangle ends at 5+24 = 29 and 5+16 = 21. "AAAA
  // BBBB" needs 72 pixels and breaks in two; the space at the break does not count, so the right
  // edge is 5+32 = 37, and two lines give the bottom 5+32 = 37.
  const CalcCase cases[] = {
      {"0x424 single line: the right edge", u"ABC", 0x424, {5, 5, 29, 21}, 16},
      {"0x410 word break: the bottom of two lines", u"AAAA BBBB", 0x410, {5, 5, 37, 37}, 32},
      {"0x8415 button caption", u"OK", 0x8415, {5, 5, 21, 21}, 16},
  };
  for (const auto& c : cases) {
    Canvas cv(8, 8, RGB(255, 255, 255));
    Recorded rec;
    RECT rc{5, 5, 45, 45};
    int h = cv.dc.DrawText(CString(c.text), &rc, c.format);
    EXPECT_EQ(CRect(rc), CRect(c.expected)) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    // Measuring must not send any run to the hook.
    EXPECT_TRUE(rec.runs.empty()) << c.name;
  }
}

TEST(DrawText, DrawTextExReportsTheCharactersConsumed) {
  FixedTextMetrics fixed(8, 16);
  ScopedTextMetrics use(&fixed);
  Canvas cv(60, 60, RGB(255, 255, 255));
  DRAWTEXTPARAMS params;
  // Three lines of which two fit: "AAAA " and "BBBB " are consumed.
  RECT rc{0, 0, 40, 32};
  cv.dc.DrawTextEx(CString(u"AAAA BBBB CCCC"), &rc, DT_WORDBREAK | DT_EDITCONTROL, &params);
  EXPECT_EQ(params.uiLengthDrawn, 10u);
  // Three lines need 48 pixels and now fit, so the whole text counts: 5 + 5 + 4 = 14 characters,
  // the spaces at the breaks included.
  RECT all{0, 0, 40, 60};
  cv.dc.DrawTextEx(CString(u"AAAA BBBB CCCC"), &all, DT_WORDBREAK | DT_EDITCONTROL, &params);
  EXPECT_EQ(params.uiLengthDrawn, 14u);
}

TEST(TextExtent, CharacterExtraWidensEachCharacter) {
  FixedTextMetrics fixed(8, 16);
  ScopedTextMetrics use(&fixed);
  Canvas cv(4, 4, 0);
  EXPECT_EQ(cv.dc.GetTextExtent(CString(u"ABC")), CSize(24, 16));
  // The extra is added after the last character too: 3 * (8 + 2) = 30.
  cv.dc.SetTextCharacterExtra(2);
  EXPECT_EQ(cv.dc.GetTextExtent(CString(u"ABC")), CSize(30, 16));
  TEXTMETRICW tm;
  ASSERT_TRUE(cv.dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, 16);
  // The average width stays 8, although the extra of 2 is still set in the DC.
  EXPECT_EQ(tm.tmAveCharWidth, 8);
}

// A ticking market's texts are new all day: the clock of a day's seconds, drawn and measured in
// three fonts, past the tables' bound. What the tables hold stays within it, and the newest text
// is still kept (and measured as Qt measures it) after the tables were emptied on the way.
namespace {

// Turns a count of seconds from 09:00:00 into a clock text: 3661 gives "10:01:01". The hours do
// not wrap at 24, so a later second does not repeat an earlier text. The digits and colons are
// ASCII, so copying char to char16_t one by one is enough.
std::u16string ClockText(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", 9 + second / 3600, second / 60 % 60, second % 60);
  return std::u16string(text, text + std::strlen(text));
}

}  // namespace

TEST(TextRuns, ADaysNewTextsInManyFontsStayWithinTheTablesBound) {
  CFont fonts[3];
  ASSERT_TRUE(fonts[0].CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial"));
  ASSERT_TRUE(fonts[1].CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial"));
  ASSERT_TRUE(fonts[2].CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"));
  Canvas cv(80, 20, RGB(255, 255, 255));
  // 1500 more than the table may hold, so it has to drop entries during the loop.
  const int texts = int(vgdi::kTextRunsKept) + 1500;
  std::size_t most = 0;
  for (int i = 0; i < texts; ++i) {
    // The fonts take turns, while each text is new, so no drawing in this loop can be served by an
    // earlier one.
    cv.dc.SelectObject(&fonts[i % 3]);
    cv.dc.TextOut(0, 0, CString(ClockText(i).c_str()));
    // The peak is tracked on each pass, because the count at the end would not show a bound
    // exceeded on the way.
    most = std::max(most, vgdi::TextRunsHeld());
  }
  EXPECT_LE(most, vgdi::kTextRunsKept);
  // The lower limit catches a table that meets its bound by keeping next to nothing.
  EXPECT_GT(most, vgdi::kTextRunsKept / 2) << "the table kept what it may";
  const std::size_t laidOut = vgdi::TextRunsLaidOut();
  // The font of the last pass is still selected, so this repeats that drawing exactly and must not
  // raise the count of layouts.
  cv.dc.TextOut(0, 0, CString(ClockText(texts - 1).c_str()));
  EXPECT_EQ(vgdi::TextRunsLaidOut(), laidOut) << "the newest text is still kept";
  cv.dc.SelectStockObject(SYSTEM_FONT);
}

// The same load on the table of measurements, asked of the provider directly. No fixed metrics are
// installed here, so the sizes can be compared with Qt's.
TEST(TextExtent, ADaysNewTextsInManyFontsStayWithinTheMeasurementsBound) {
  LOGFONTW lf[3] = {};
  const struct {
    int height, weight;
    const char16_t* face;
  } made[3] = {{-12, FW_NORMAL, u"Arial"}, {-12, FW_BOLD, u"Arial"}, {-14, FW_NORMAL, u"宋体"}};
  for (int f = 0; f < 3; ++f) {
    lf[f].lfHeight = made[f].height;
    lf[f].lfWeight = made[f].weight;
    SetFaceName(lf[f], made[f].face);
  }
  const int texts = int(kTextExtentsKept) + 1500;
  std::size_t most = 0;
  SIZE last{};
  for (int i = 0; i < texts; ++i) {
    // Keeps the newest size for the comparison with Qt after the loop.
    last = TextMetrics().Extent(lf[i % 3], ClockText(i));
    most = std::max(most, TextExtentsHeld());
  }
  EXPECT_LE(most, kTextExtentsKept);
  EXPECT_GT(most, kTextExtentsKept / 2) << "the table kept what it may";
  // The font of the loop's last pass, so that both sizes belong to the same text in the same font.
  const QFontMetrics qt(vgdi::QFontOf(lf[(texts - 1) % 3]));
  const std::u16string newest = ClockText(texts - 1);
  EXPECT_EQ(last.cx, qt.horizontalAdvance(QString::fromUtf16(newest.data(), qsizetype(newest.size()))));
  EXPECT_EQ(last.cy, qt.height());
}

// ------------------------------------------------------------------ fonts

TEST(Fonts, FaceTableMapsTheProgramsFaces) {
  EnsureGuiApp();
  const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
  // Which sans family is found depends on the machine, so it is learnt here; the rows below only
  // require the other Latin faces to resolve to the same one.
  const QString sans = vgdi::ResolveFontFace(QStringLiteral("Arial"));
  EXPECT_NE(sans, cjk);
  EXPECT_TRUE(QFontInfo(QFont(sans)).family() == sans) << sans.toStdString() << " is installed";
  const struct {
    const char16_t* face;
    bool cjk;
  } rows[] = {
      {u"宋体", true}, {u"微软雅黑", true}, {u"Arial", false}, {u"Microsoft Sans Serif", false}, {u"MS Shell Dlg", false},
  };
  for (const auto& r : rows) {
    QString face = QString::fromUtf16(r.face);
    QString got = vgdi::ResolveFontFace(face);
    EXPECT_EQ(got, r.cjk ? cjk : sans) << face.toStdString();
    // QFontInfo tells the family really used, so a name that comes back unchanged was not
    // substituted.
    EXPECT_EQ(QFontInfo(QFont(got)).family(), got) << face.toStdString() << " resolves to an installed family";
  }
}

TEST(Fonts, NegativeHeightIsTheCharacterHeightPositiveTheCell) {
  EnsureGuiApp();
  LOGFONTW lf;
  SetFaceName(lf, u"宋体");
  lf.lfHeight = -12;
  EXPECT_EQ(vgdi::QFontOf(lf).pixelSize(), 12);
  lf.lfHeight = 18;
  QFontMetrics fm(vgdi::QFontOf(lf));
  // The positive height covers ascent plus descent; one pixel of tolerance is left for rounding to
  // a whole pixel size.
  EXPECT_NEAR(fm.ascent() + fm.descent(), 18, 1);
  // The characters are smaller than the cell that holds them.
  EXPECT_LT(vgdi::QFontOf(lf).pixelSize(), 18);
}

TEST(Fonts, EscapementNineHundredDrawsUpwards) {
  Canvas cv(80, 80, RGB(255, 255, 255));
  CFont font;
  // Escapement counts tenths of a degree counter-clockwise, so 900 is a quarter turn and the text
  // climbs from its start point.
  ASSERT_TRUE(font.CreateFont(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0x20, u"Arial"));
  cv.dc.SelectObject(&font);
  cv.dc.SetBkMode(TRANSPARENT);
  cv.dc.TextOut(30, 75, CString(u"WWWWWW"));
  // The bounds start inverted, so a canvas without ink leaves maxX at -1 and the check after the
  // loops stops the test.
  int minX = 80, maxX = -1, minY = 80, maxY = -1;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (cv.At(x, y) != RGB(255, 255, 255)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "nothing drawn";
  EXPECT_GT(maxY - minY, 2 * (maxX - minX)) << "the text runs vertically";
  EXPECT_LE(maxY, 75);  // upwards from the start point
  // The font is declared after the canvas and so destroyed before it; it must not be selected in
  // the DC at that moment.
  cv.dc.SelectStockObject(SYSTEM_FONT);
}

}  // namespace

// ------------------------------------------------------------------ laid-out runs

// Each case draws its text through the DC twice, the second from the kept layout, and paints the
// same text with Qt's own drawText at the font's ascent: all three pictures agree pixel for pixel.
TEST(TextRuns, AKeptLayoutPaintsWhatQtsDrawTextPaints) {
  const struct {
    const char16_t* face;
    int height;
    int weight;
    int charExtra;
    const char16_t* text;
    POINT at;
    RECT clip;  // the clip of ExtTextOut, in the canvas
  } cases[] = {
      {u"Arial", -12, FW_NORMAL, 0, u"1234.56", {3, 2}, {0, 0, 90, 24}},
      {u"宋体", -12, FW_BOLD, 0, u"外汇 XAUUSD", {0, 5}, {0, 0, 90, 24}},
      {u"Arial", -16, FW_NORMAL, 2, u"Wide 7%", {1, 1}, {0, 0, 90, 24}},
      {u"微软雅黑", -13, FW_NORMAL, 0, u"↑ 0.00015", {40, 3}, {42, 0, 70, 12}},  // cut by the clip
  };
  for (const auto& c : cases) {
    const std::string name = QString::fromUtf16(c.text).toStdString();
    CFont font;
    ASSERT_TRUE(font.CreateFont(c.height, 0, 0, 0, c.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.face));
    // Both canvases go through the same calls, so the second drawing asks for the very layout the
    // first one left behind.
    auto draw = [&](Canvas& cv) {
      cv.dc.SelectObject(&font);
      cv.dc.SetBkMode(TRANSPARENT);
      cv.dc.SetTextColor(RGB(200, 30, 10));
      cv.dc.SetTextCharacterExtra(c.charExtra);
      cv.dc.ExtTextOut(c.at.x, c.at.y, ETO_CLIPPED, &c.clip, CString(c.text), nullptr);
      cv.dc.SelectStockObject(SYSTEM_FONT);
    };
    Canvas first(100, 30, RGB(240, 240, 230)), again(100, 30, RGB(240, 240, 230));
    draw(first);
    // Counted after the first drawing, which may add a layout; the second must not.
    const std::size_t laidOut = vgdi::TextRunsLaidOut();
    draw(again);
    EXPECT_EQ(vgdi::TextRunsLaidOut(), laidOut) << name << ": drawn again from the kept layout";

    QImage reference(100, 30, QImage::Format_RGB32);
    reference.fill(QColor(240, 240, 230));
    {
      // The block ends the painter before the picture is compared.
      QPainter p(&reference);
      p.setRenderHint(QPainter::TextAntialiasing, true);
      // The clip's right and bottom edges are exclusive, while a QRect made of two points includes
      // both, hence the -1: the clip {42, 0, 70, 12} covers columns 42 to 69 and rows 0 to 11.
      p.setClipRect(QRect(QPoint(c.clip.left, c.clip.top), QPoint(c.clip.right - 1, c.clip.bottom - 1)));
      LOGFONTW lf;
      // Read back from the CFont, so the reference uses the very font the DC drew with.
      font.GetLogFont(&lf);
      QFont qfont = vgdi::QFontOf(lf);
      // The DC is given the top of the text, Qt's drawText the baseline; the ascent is the
      // distance between them.
      const int ascent = QFontMetrics(qfont).ascent();
      if (c.charExtra) qfont.setLetterSpacing(QFont::AbsoluteSpacing, c.charExtra);
      p.setFont(qfont);
      p.setPen(QColor(200, 30, 10));
      p.drawText(QPoint(c.at.x, c.at.y + ascent), QString::fromUtf16(c.text));
    }
    // Images of different formats never compare equal, so the canvas is converted to the
    // reference's format first.
    EXPECT_EQ(first.Image().convertToFormat(QImage::Format_RGB32), reference) << name;
    EXPECT_EQ(again.Image().convertToFormat(QImage::Format_RGB32), reference) << name;
    // Some text was drawn at all.
    int inked = 0;
    // Three empty pictures would agree as well, so the pixels that differ from the background are
    // counted.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x) inked += reference.pixel(x, y) != QColor(240, 240, 230).rgb();
    EXPECT_GT(inked, 10) << name;
  }
}
