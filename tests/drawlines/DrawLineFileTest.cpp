// The drawn-line files: the bytes written, what reads back, the three path rules, and that no
// line a user drew is lost: missing folders, failed writes, unreadable files, two views of one
// file, unusable account names, hand-edited and hostile files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "drawlines/TickDrawLineMgr.h"
#include "fakes/FakeDrawLineChart.h"
#include "support/TempHome.h"

namespace {

// The exact opening of a written file, CRLF included. MakeText of an empty list gives this and
// nothing more.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr std::int32_t kT = 1767225600;  // 2026-01-01 00:00 UTC

// A line of type 0 lasting one hour from kT. Both colours are set alike, so a later difference
// between Color and DrawColor can only come from the reader. The default 0x0000FF is red, because
// a COLORREF keeps red in its low byte.
DrawLineItem Segment(float from, float to, COLORREF colour = 0x0000FF) {
  DrawLineItem line;
  line.type = 0;
  line.Color() = line.DrawColor() = colour;
  line.beginTime = kT, line.beginPrice = from;
  line.endTime = kT + 3600, line.endPrice = to;
  return line;
}

// Folders that refuse new files, for the failed-write case: no write permission and, for root
// (which ignores permissions), the immutable flag. Undone by the destructor.
class RefusingFolder {
 public:
  // Takes the write permission away first and probes. The immutable flag is tried only if a file
  // can still be made. Where neither works, as on a file system without such flags, Refuses stays
  // false and the test has to skip.
  explicit RefusingFolder(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0555);
    if (Refuses()) return;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      // Remembered only when the flag was really set, so the destructor clears no flag that this
      // object did not add.
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~RefusingFolder() {
    // The flag has to go before the chmod below, since an immutable folder also refuses a change
    // of its mode. Opening the folder read-only is enough for the ioctl.
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    ::chmod(path_.c_str(), 0755);
  }
  // Whether a new file really cannot be made there.
  bool Refuses() const {
    const std::string probe = path_ + "/.probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    // A failed open counts as a refusal whatever its cause; a successful one leaves an empty file
    // that is removed at once, so probing changes nothing in the folder.
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

 private:
  std::string path_;
  bool immutable_ = false;
};

class DrawLineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The account names the folder: the files of these tests lie under UserData/alice.
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("log");
    SetLogFileName(u"drawlines.txt");
    // Several tests look for messages in the log file, so logging is on during each test and back
    // at 0 afterwards.
    g_nLogLevel = 2;
    // Product 7 and period 3 give the K-line manager the file 7_3.xml, which most tests read and
    // write directly.
    chart.productId = 7;
    kline.m_pChart = &chart;
    chart.periodCode = 3;
  }
  void TearDown() override {
    g_nLogLevel = 0;
    delete CConfig::GetInstance();
  }
  std::string Log() const { return home.Read("log/drawlines.txt"); }

  // Members are destroyed in reverse order: kline goes before the chart it points to, and the
  // temporary folder goes last.
  TempHome home;
  FakeDrawLineChart chart;
  CKlineDrawLineMgr kline;
};

TEST_F(DrawLineFileTest, OneSegmentIsWrittenByteForByte) {
  kline.m_lines = {Segment(1925.5f, 1930.25f)};
  ASSERT_TRUE(kline.SaveLines());
  // The colour turns from COLORREF order to red first, so 0x0000FF is written as FF0000. The end
  // time is 1767225600 + 3600 = 1767229200. A zeroed font gives thirteen zeros, each followed by a
  // comma, and then an empty face name.
  EXPECT_EQ(home.Read("UserData/alice/DrawLineData/7_3.xml"),
            std::string(kDeclaration) +
                "<DrawLine type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"FF0000\" "
                "begin_time=\"1767225600\" begin_offset=\"0.000000\" begin_price=\"1925.500000\" "
                "end_time=\"1767229200\" end_offset=\"0.000000\" end_price=\"1930.250000\"/>\r\n");
}

TEST_F(DrawLineFileTest, LinesReadBackAsTheyWereWritten) {
  // Zeroed as a whole, because the fonts are compared below with memcmp, which also sees the
  // characters after the end of the face name.
  LOGFONTW courier{};
  courier.lfHeight = -14, courier.lfWeight = 700, courier.lfItalic = 1, courier.lfCharSet = 134;
  courier.lfPitchAndFamily = 49;
  SetFaceName(courier, u"Courier New");
  // Between 1024 and 2048 neighbouring floats lie about 0.000122 apart, so six decimals are enough
  // to find the same float again.
  DrawLineItem text = Segment(1925.123456f, 0);
  text.type = 22, text.text = u"buy \"here\" & <now>", text.font = courier;
  DrawLineItem offset = Segment(1, 2, 0x123456);
  // Both offsets are exact in binary and in six decimals, so they can be compared for equality.
  offset.beginOffset = 2.5, offset.endOffset = -1.25;
  struct Row {
    const char* what;
    std::vector<DrawLineItem> lines;
  } rows[] = {{"none", {}}, {"text, font and a six-decimal price", {text}}, {"offsets and a colour", {offset, text}}};
  for (const Row& row : rows) {
    const CString doc = DrawLineFile::MakeText(row.lines);
    // With 0 as the second argument a text line's DrawColor equals its Color, which is why one
    // check below serves both kinds of line.
    const std::vector<DrawLineItem> back = DrawLineFile::ParseText(doc, 0);
    ASSERT_EQ(back.size(), row.lines.size()) << row.what;
    for (std::size_t i = 0; i < back.size(); ++i) {
      const DrawLineItem& a = row.lines[i];
      const DrawLineItem& b = back[i];
      EXPECT_EQ(b.type, a.type) << row.what;
      EXPECT_EQ(b.text, a.text) << row.what;
      EXPECT_EQ(std::memcmp(&b.font, &a.font, sizeof a.font), 0) << row.what;
      EXPECT_EQ(b.Color(), a.Color()) << row.what;
      EXPECT_EQ(b.DrawColor(), a.Color()) << row.what;
      EXPECT_EQ(b.beginTime, a.beginTime) << row.what;
      EXPECT_EQ(b.beginOffset, a.beginOffset) << row.what;
      EXPECT_EQ(b.beginPrice, a.beginPrice) << row.what;  // the nearest float to six decimals
      EXPECT_EQ(b.endTime, a.endTime) << row.what;
      EXPECT_EQ(b.endOffset, a.endOffset) << row.what;
      EXPECT_EQ(b.endPrice, a.endPrice) << row.what;
    }
  }
  EXPECT_EQ(DrawLineFile::MakeText({}), CString(kDeclaration));
  const CString written = DrawLineFile::MakeText({text});
  EXPECT_NE(written.Find(u"text=\"buy &quot;here&quot; &amp; &lt;now&gt;\""), -1);
  // The numbers stand in the order of the LOGFONTW fields: height -14 first, weight 700 fifth,
  // italic sixth, character set 134 ninth, pitch and family 49 thirteenth, then the face name.
  EXPECT_NE(written.Find(u"font=\"-14,0,0,0,700,1,0,0,134,0,0,0,49,Courier New\""), -1);
}

TEST_F(DrawLineFileTest, AReaderCarriesFontAndColourOverAndReadsMissingNumbersAsZero) {
  // The second element has a font that breaks off after three fields and no colour; the third has
  // no font and a colour that is not hexadecimal. Both must end up with the font and colour of the
  // first.
  const CString doc =
      u"<?xml version=\"1.0\"?>\r\n"
      u"<DrawLine type=\"22\" text=\"a\" font=\"-12,0,0,0,400,0,0,0,134,0,0,0,0,Arial\" color=\"00FF00\"/>\r\n"
      u"<DrawLine type=\"1\" font=\"-12,x,0\" begin_price=\"12.5\"/>\r\n"
      u"<DrawLine type=\"22\" color=\"zz0000\" end_time=\"-5\"/>\r\n";
  struct Row {
    const char* family;
    // XORed into the DrawColor of text lines (type 22) only; Color stays as the file has it.
    COLORREF textXor;
  } rows[] = {{"K-line", 0}, {"intraday and tick", 0x1A1A1A}};
  for (const Row& row : rows) {
    const std::vector<DrawLineItem> lines = DrawLineFile::ParseText(doc, row.textXor);
    ASSERT_EQ(lines.size(), 3u) << row.family;
    for (const DrawLineItem& line : lines) {
      EXPECT_EQ(line.Color(), 0x00FF00u) << row.family;
      EXPECT_EQ(line.font.lfWeight, 400) << row.family;
      EXPECT_EQ(CString(line.font.lfFaceName), CString(u"Arial")) << row.family;
    }
    // For the second row this is 0x00FF00 ^ 0x1A1A1A = 0x1AE51A.
    EXPECT_EQ(lines[0].DrawColor(), 0x00FF00u ^ row.textXor) << row.family;
    EXPECT_EQ(lines[1].DrawColor(), 0x00FF00u) << row.family;  // not a text line
    EXPECT_EQ(lines[2].DrawColor(), 0x00FF00u ^ row.textXor) << row.family;
    EXPECT_EQ(lines[1].text, CString()) << row.family;
    EXPECT_EQ(lines[1].beginTime, 0) << row.family;
    EXPECT_EQ(lines[1].beginPrice, 12.5f) << row.family;
    EXPECT_EQ(lines[2].endTime, -5) << row.family;
  }
}

TEST_F(DrawLineFileTest, IntradayAndTickTextLinesShowTheirColourOverThePaletteBackground) {
  CColorManager* colours = CColorManager::GetInstance();
  FakeDrawLineChart other;
  CFenShiDrawLineMgr intraday;
  CTickDrawLineMgr tick;
  intraday.m_pChart = tick.m_pChart = &other;
  DrawLineItem text = Segment(1, 2, 0x0000FF);
  text.type = 22;
  // The three managers share the base class's save and load calls, so one loop serves them; the
  // casts give the list a single element type.
  for (CDrawLineMgr* m : {static_cast<CDrawLineMgr*>(&intraday), static_cast<CDrawLineMgr*>(&tick), static_cast<CDrawLineMgr*>(&kline)}) {
    m->m_lines = {text};
    ASSERT_TRUE(m->SaveLines());
    // Emptied so that the line and its DrawColor checked below can only come from the file.
    m->m_lines.clear();
    ASSERT_TRUE(m->LoadLines());
    ASSERT_EQ(m->m_lines.size(), 1u);
    EXPECT_EQ(m->m_lines[0].Color(), 0x0000FFu);
    // The intraday and tick managers XOR with palette colour 0, cut to its 24 colour bits; the
    // K-line manager uses the colour unchanged.
    const COLORREF expected = m == &kline ? 0x0000FFu : (0x0000FFu ^ (colours->GetColor(0) & 0xFFFFFF));
    EXPECT_EQ(m->m_lines[0].DrawColor(), expected);
  }
}

TEST_F(DrawLineFileTest, EachFamilyAndPaneHasItsFile) {
  struct Row {
    LineFamily family;
    int product, period, pane;
    const char* file;
  } rows[] = {
      {LineFamily::kKLine, 7, 3, 0, "DrawLineData/7_3.xml"},
      {LineFamily::kKLine, 7, 3, 1, "DrawLineData/7_3_1.xml"},
      {LineFamily::kKLine, 101, 5, 2, "DrawLineData/101_5_2.xml"},
      {LineFamily::kIntraday, 7, 3, 0, "FenShi_DrawLineData/7.xml"},
      {LineFamily::kIntraday, 7, 3, 1, "FenShi_DrawLineData/7_1.xml"},
      {LineFamily::kTick, 7, 0, 0, "TickDrawLineData/7.xml"},
      {LineFamily::kTick, 7, 0, 4, "TickDrawLineData/7_4.xml"},
  };
  // The pane is added to the name only when it is not 0, and only K-line names carry the period.
  // Period 3 in the intraday rows therefore leaves no trace: pane 1 gives 7_1.xml.
  for (const Row& row : rows) {
    CString path;
    ASSERT_TRUE(DrawLineFile::GetPath(row.family, row.product, row.period, row.pane, path)) << row.file;
    EXPECT_EQ(path.ToUtf8(), home.Path("UserData/alice/") + row.file);
  }
  // The K-line folder also holds the product's reference lines, under the product id alone.
  const std::string reference = std::string(kDeclaration) + "<ReferenceLine price=\"1.000000\"/>\r\n";
  home.Write("UserData/alice/DrawLineData/7.xml", reference);
  // Panes 0 to 4 write 7_3.xml, 7_3_1.xml and so on to 7_3_4.xml. Since the period is in each
  // name, none can fall on 7.xml.
  for (int pane = 0; pane < 5; ++pane) {
    kline.m_nPane = pane;
    kline.m_lines = {Segment(1, 2)};
    ASSERT_TRUE(kline.SaveLines());
    ASSERT_TRUE(kline.LoadLines());
  }
  EXPECT_EQ(home.Read("UserData/alice/DrawLineData/7.xml"), reference);
}

TEST_F(DrawLineFileTest, TheFirstSaveOfANewAccountMakesEveryFolder) {
  // SetUp makes only the log folder, so UserData, the account's folder and DrawLineData must all
  // come from the save.
  ASSERT_FALSE(home.Exists("UserData"));
  kline.m_lines = {Segment(1, 2)};
  ASSERT_TRUE(kline.SaveLines());
  EXPECT_TRUE(home.Exists("UserData/alice/DrawLineData/7_3.xml"));
}

TEST_F(DrawLineFileTest, AFailedWriteKeepsTheOldFileAndTheLinesForTheNextSave) {
  kline.m_lines = {Segment(1, 2)};
  ASSERT_TRUE(kline.SaveLines());
  const std::string old = home.Read("UserData/alice/DrawLineData/7_3.xml");
  kline.m_lines.push_back(Segment(3, 4));
  {
    // Lives in its own block so that the folder accepts files again before the second save below.
    RefusingFolder refusing(home.Path("UserData/alice/DrawLineData"));
    if (!refusing.Refuses()) GTEST_SKIP() << "this machine lets every write through";
    // The old file itself could still be overwritten in such a folder, so this failure shows that
    // a save needs to make a new file there first.
    EXPECT_FALSE(kline.SaveLines());
  }
  EXPECT_EQ(home.Read("UserData/alice/DrawLineData/7_3.xml"), old);
  // A failed save leaves both lines in memory, and the next save writes them without any
  // redrawing.
  EXPECT_EQ(kline.m_lines.size(), 2u);
  const std::string log = Log();
  const std::string path = home.Path("UserData/alice/DrawLineData/7_3.xml");
  EXPECT_NE(log.find("2 lines not written to " + path + ": "), std::string::npos) << log;
  ASSERT_TRUE(kline.SaveLines());
  EXPECT_EQ(DrawLineFile::ParseText(CString::FromUtf8(home.Read("UserData/alice/DrawLineData/7_3.xml")), 0).size(), 2u);
}

TEST_F(DrawLineFileTest, AnUnreadableFileIsKeptAsideBeforeTheNextSaveReplacesIt) {
  // Something at the file's name that cannot be read as a file.
  home.MakeDir("UserData/alice/DrawLineData/7_3.xml/inside");
  // The name belongs to a folder with something in it, so the read fails and the pane stays empty.
  EXPECT_FALSE(kline.LoadLines());
  EXPECT_TRUE(kline.m_lines.empty());
  kline.m_lines = {Segment(1, 2)};
  ASSERT_TRUE(kline.SaveLines());
  // The whole folder was moved, its content with it, which freed the name for the new file.
  EXPECT_TRUE(home.Exists("UserData/alice/DrawLineData/7_3.xml.unreadable/inside"));
  EXPECT_TRUE(std::filesystem::is_regular_file(home.Path("UserData/alice/DrawLineData/7_3.xml")));
  EXPECT_TRUE(kline.LoadLines());
  EXPECT_EQ(kline.m_lines.size(), 1u);
  EXPECT_NE(Log().find("kept as " + home.Path("UserData/alice/DrawLineData/7_3.xml.unreadable")), std::string::npos);
}

// Files that parse but hold more line elements than the parser reads back: a broken element
// swallows the ones after it. The pane shows what was read; before the next save replaces the
// file, the original goes aside whole as "<name>.damaged" (logged), and only once. A whole file
// is rewritten in place.
TEST_F(DrawLineFileTest, AFileThatReadsFewerLinesThanItHoldsIsKeptAsideBeforeTheNextSave) {
  // Left without its end, so each case can close it with "/>" or leave it open with ">".
  const std::string element =
      "<DrawLine type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"FF0000\" begin_time=\"1767225600\" "
      "begin_offset=\"0.000000\" begin_price=\"1.000000\" end_time=\"1767229200\" end_offset=\"0.000000\" "
      "end_price=\"2.000000\"";
  const std::string whole = element + "/>\r\n";
  // The reader's count is held against the number of line elements in the file. In the second case
  // the open element takes the last two as its children: 4 in the file, 2 read, so the original is
  // kept. In the third the open element is last and swallows nothing: 3 and 3.
  struct Case {
    const char* what;
    std::string file;
    std::size_t read;
    bool aside;
  } cases[] = {
      {"three whole elements", kDeclaration + whole + whole + whole, 3, false},
      {"an element left open holds the rest", kDeclaration + whole + element + ">\r\n" + whole + whole, 2, true},
      {"an element open at the end", kDeclaration + whole + whole + element + ">\r\n", 3, false},
  };
  const std::string file = "UserData/alice/DrawLineData/7_3.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts without files or log, otherwise a ".damaged" copy or a message from the
    // case before would count for this one.
    std::filesystem::remove_all(home.Path("UserData"));
    std::filesystem::remove(home.Path("log/drawlines.txt"));
    home.Write(file, c.file);
    ASSERT_TRUE(kline.LoadLines());
    EXPECT_EQ(kline.m_lines.size(), c.read);
    kline.m_lines.push_back(Segment(3, 4));
    ASSERT_TRUE(kline.SaveLines());
    EXPECT_EQ(home.Exists(file + ".damaged"), c.aside);
    if (c.aside) {
      EXPECT_EQ(home.Read(file + ".damaged"), c.file);
      EXPECT_NE(Log().find("lines read of its"), std::string::npos) << Log();
      EXPECT_NE(Log().find("kept as " + home.Path(file + ".damaged")), std::string::npos) << Log();
    }
    // The lines that were read plus the one added; the swallowed ones live on only in the copy.
    EXPECT_EQ(DrawLineFile::ParseText(CString::FromUtf8(home.Read(file)), 0).size(), c.read + 1);
    // The rewritten file reads whole: the next save keeps nothing more aside.
    ASSERT_TRUE(kline.LoadLines());
    kline.m_lines.push_back(Segment(5, 6));
    ASSERT_TRUE(kline.SaveLines());
    EXPECT_FALSE(home.Exists(file + ".damaged2"));
  }
}

TEST_F(DrawLineFileTest, TwoViewsOfOneFileKeepEachOthersLines) {
  FakeDrawLineChart chartB;
  chartB.productId = 7;
  // Intraday files are named by product alone, so a and b share 7.xml while otherProduct has
  // 8.xml.
  CFenShiDrawLineMgr a, b, otherProduct;
  FakeDrawLineChart chartC;
  chartC.productId = 8;
  a.m_pChart = &chart;  // product 7
  b.m_pChart = &chartB;
  otherProduct.m_pChart = &chartC;
  otherProduct.m_lines = {Segment(9, 9)};
  b.isPlacing = TRUE;  // in the middle of a gesture
  a.m_lines = {Segment(1, 2)};
  ASSERT_TRUE(a.SaveLines());
  // The save of a made b read the file again. That replaces b's lines, so a gesture in progress
  // cannot go on and its flag is cleared.
  ASSERT_EQ(b.m_lines.size(), 1u);  // B read A's save
  EXPECT_FALSE(b.isPlacing);
  // This line was never saved, so rereading from disk would have lost it.
  EXPECT_EQ(otherProduct.m_lines.size(), 1u);  // another product's file is not touched
  b.m_lines.push_back(Segment(3, 4));
  // b now holds a's line and its own, so its save writes both and drops nothing of a's.
  ASSERT_TRUE(b.SaveLines());
  EXPECT_EQ(a.m_lines.size(), 2u);
  EXPECT_EQ(DrawLineFile::ParseText(CString::FromUtf8(home.Read("UserData/alice/FenShi_DrawLineData/7.xml")), 0).size(), 2u);
}

TEST_F(DrawLineFileTest, AnAccountNameThatIsNoFolderWritesNothing) {
  // Two names that climb out of UserData, one that would make a nested folder, and the empty name.
  // Each must stop both saving and loading.
  for (const char16_t* account : {u"..", u"../x", u"a/b", u""}) {
    CConfig::GetInstance()->SetLoginAccount(account, u"", 0);
    kline.m_lines = {Segment(1, 2)};
    EXPECT_FALSE(kline.SaveLines()) << CString(account).ToUtf8();
    EXPECT_FALSE(kline.LoadLines());
  }
  // Even a file written through ".." would land inside the temporary home, so this walk would meet
  // its .xml extension; only folders and the .txt log may turn up.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
    EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".txt") << entry.path();
  EXPECT_NE(Log().find("DrawLineData of account \"../x\" not used"), std::string::npos) << Log();
}

TEST_F(DrawLineFileTest, AHandEditedFileGivesEveryTopLevelLineFound) {
  // The line inside Notes is not at the top level and must not appear. The comment and the loose
  // text are passed over, and the last element breaks off within an attribute name.
  const char* doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!-- my lines -->\n"
      "<DrawLine type=\"1\" begin_price=\"10\"/>\n"
      "<Notes><DrawLine type=\"99\"/></Notes>\n"
      "  text between\n"
      "<DrawLine type=\"2\" begin_price=\"20\"></DrawLine>\n"
      "<DrawLine type=\"3\" begin_price=\"30\"/>\n"
      "<DrawLine type=\"4\" begin_pri";
  home.Write("UserData/alice/DrawLineData/7_3.xml", doc);
  ASSERT_TRUE(kline.LoadLines());
  std::vector<int> types;
  for (const DrawLineItem& line : kline.m_lines) types.push_back(line.type);
  // At least three, because the broken last element may or may not yield a line; only the three
  // whole ones before it are fixed.
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(kline.m_lines[2].beginPrice, 30.0f);
}

TEST_F(DrawLineFileTest, HostileFilesLoadWithoutHarm) {
  // Markup in fragments, unfinished character references, numbers out of range (-2147483649 is one
  // below the smallest 32-bit integer, 1e400 is beyond a double) and cut or invalid UTF-8.
  const std::vector<std::string> pieces = {
      "<DrawLine", " type=\"", "\"", "/>", ">", "<", "</DrawLine>", "&amp;", "&#x", "&#65;", ";", "font=\"",
      "1,2,3,4,5,6,7,8,9,10,11,12,13,", "color=\"", "FF00", "-2147483649", "1e400", "<!--", "-->", "<?", "?>",
      "\xE4\xB8\xAD", "\xFF\xFE", "\xF0\x9F", " ", "\r\n", "=", "'", "begin_price=\"", "text=\""};
  // A fixed seed gives the same 10000 inputs on every run, so a failing round can be repeated by
  // its number.
  std::mt19937 random(20260101);
  const std::string path = home.Path("UserData/alice/DrawLineData/7_3.xml");
  // The stream below does not create missing folders.
  home.MakeDir("UserData/alice/DrawLineData");
  for (int i = 0; i < 10000; ++i) {
    std::string bytes;
    // From 0 to 39 pieces, so empty input occurs too. About one piece in four is a single random
    // byte.
    const int count = int(random() % 40);
    for (int k = 0; k < count; ++k) {
      if (random() % 4 == 0) bytes += char(random() % 256);
      else bytes += pieces[random() % pieces.size()];
    }
    // The file's bytes as the loader decodes them; every hundredth through a real file.
    std::vector<DrawLineItem> lines = DrawLineFile::ParseText(CXmlDocument::Utf8ToUtf16(bytes), 0x1A1A1A);
    if (i % 100 == 0) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      // kRead tells that the file's bytes could be read, not that they made sense: rubbish still
      // counts as read. Load refills the same vector, so the check below then applies to its
      // result.
      ASSERT_EQ(DrawLineFile::Load(CString::FromUtf8(path), lines, 0), DrawLineFile::Read::kRead) << i;
    }
    // An element takes more than one byte, so more lines than bytes would mean that the parser
    // yields lines without consuming input. Empty input must give none.
    ASSERT_LE(lines.size(), bytes.size()) << i;
  }
}

}  // namespace
