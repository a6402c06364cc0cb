// The K-line cache check: files made here under a temporary program folder with the clock pinned,
// judged and deleted by the age of their bars, parsed safely whatever their counts claim.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "MarketTestSupport.h"
#include "marketdata/KDataDecode.h"
#include "platform/win/DebugOutput.h"

namespace {

// Ages are measured against this moment, to which SetUp pins the clock, so the results do not
// depend on the day the tests run.
constexpr std::uint32_t kNow = 1717581600;  // 2024-06-05 10:00 UTC
constexpr std::uint32_t kDay = 86400;

// Writes the low byte first, so the files have the same layout whatever the byte order of the
// machine.
void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
void PutF(std::string& b, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}

// A 52-byte header claiming `sections` sections.
std::string Header(std::uint16_t sections) {
  // The 7 at offset 8 is read back as m_value8, and the section count sits at offsets 40 and 41,
  // low byte first. The count is only a claim: callers may add fewer sections than it says.
  std::string b(52, '\0');
  b[8] = 7, b[40] = char(sections & 0xFF), b[41] = char(sections >> 8);
  return b;
}
// A section header claiming `count` records.
std::string SectionHeader(std::int32_t count, std::int32_t key = 5) {
  // The header takes 20 bytes: three 32-bit values, a byte and a 16-bit value with one filler byte
  // between them, and the record count at offset 16. A signed count lets a test claim -1 records.
  std::string b;
  Put32(b, std::uint32_t(key));
  Put32(b, 9);
  Put32(b, 0);
  b += char(3), b += char(0), b += char(2), b += char(0);
  Put32(b, std::uint32_t(count));
  return b;
}
// A record takes 36 bytes: the time, six floats and eight zero bytes. The floats are open, high,
// low, close, volume and amount, so the close is 1.5 and the amount 15.
std::string KDataRecord(std::uint32_t time) {
  std::string b;
  Put32(b, time);
  for (float f : {1.0f, 2.0f, 0.5f, 1.5f, 10.0f, 15.0f}) PutF(b, f);
  b += std::string(8, '\0');
  return b;
}
// One section of records at these ages (seconds before now).
std::string File(const std::vector<std::uint32_t>& ages) {
  std::string b = Header(1) + SectionHeader(std::int32_t(ages.size()));
  for (std::uint32_t age : ages) b += KDataRecord(kNow - age);
  return b;
}

// Kept at file scope because the sink's lambda captures nothing and so cannot reach a member of
// the fixture. SetUp empties it for each test.
std::vector<std::string> g_debug;

// Pins the clock, captures debug output and points the decoder at a KData folder below the
// temporary home. The base SetUp runs first because the path is taken from that home.
class KDataDecodeTest : public MarketDataTest {
 protected:
  void SetUp() override {
    MarketDataTest::SetUp();
    // The clock takes milliseconds. The cast to 64 bits comes before the multiplication, since
    // kNow times 1000 does not fit in 32 bits.
    vclock::SetTestClock(std::int64_t(kNow) * 1000, 1000);
    g_debug.clear();
    SetDebugOutputSink([](const CString& text) { g_debug.push_back(text.ToUtf8()); });
    decode.SetBaseDir(CString::FromUtf8(home.Path("KData")));
  }
  void TearDown() override {
    // The debug sink and the delete function are process-wide, so both are put back before the
    // next test, which could otherwise run with a deletion that fails.
    SetDebugOutputSink(nullptr);
    KDataDecode::SetDeleteFunction(nullptr);
    MarketDataTest::TearDown();
  }
  // Looks for a part of a line, because some messages end in an error code or other text that a
  // test does not fix.
  bool Has(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  KDataDecode decode;
};

// ReadFile returns true when a bar is at least 180 days old, that is 15552000 seconds; 15551999 is
// still young. One old bar in any section is enough. Damaged files are judged by the records that
// are wholly present, and a file too short to hold one counts as not old, so it is kept.
TEST_F(KDataDecodeTest, FilesAreJudgedByTheAgeOfTheirBars) {
  const struct {
    const char* what;
    std::string bytes;
    bool old;
  } cases[] = {
      {"179 days", File({179 * kDay, 3600}), false},
      {"exactly 180 days", File({3600, 180 * kDay}), true},
      {"one second short of 180 days", File({15551999}), false},
      {"a bar in the future", File({std::uint32_t(0) - 100}), false},
      {"the old bar in the second section",
       Header(2) + SectionHeader(1) + KDataRecord(kNow) + SectionHeader(2, 6) + KDataRecord(kNow) + KDataRecord(kNow - 200 * kDay),
       true},
      {"more records claimed than present, the old one whole", Header(1) + SectionHeader(5) + KDataRecord(kNow - 181 * kDay),
       true},
      {"the old record cut short", Header(1) + SectionHeader(2) + KDataRecord(kNow) + KDataRecord(kNow - 181 * kDay).substr(0, 35),
       false},
      {"shorter than the header", std::string(30, '\x01'), false},
      {"a section header past the end", Header(1) + SectionHeader(1).substr(0, 12), false},
      {"65535 sections claimed, one present", Header(65535) + SectionHeader(1) + KDataRecord(kNow), false},
      {"a record count of -1", Header(1) + SectionHeader(-1) + KDataRecord(kNow - 300 * kDay), false},
      {"an empty file", std::string(), false},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file. The flag true makes ReadFile look in the Real folder,
    // and false in Demo.
    home.Write("KData/Real/K_case.dat", c.bytes);
    EXPECT_EQ(decode.ReadFile(true, u"K_case.dat"), c.old) << c.what;
  }
}

TEST_F(KDataDecodeTest, HeaderFieldsAndSectionsAreKept) {
  // The two sections differ in key and count, so a mix-up between them shows. The bars of the
  // second are written newest first, and the checks below expect that file order to be kept.
  home.Write("KData/Demo/K_1.dat",
             Header(2) + SectionHeader(1, 11) + KDataRecord(kNow - 60) + SectionHeader(2, 12) + KDataRecord(kNow) + KDataRecord(kNow - 1));
  journal.TakeLog();
  EXPECT_FALSE(decode.ReadFile(false, u"K_1.dat"));
  EXPECT_EQ(decode.m_header0[0], 0);
  EXPECT_EQ(decode.m_value8, 7u);
  EXPECT_EQ(decode.m_sectionCount, 2);
  ASSERT_EQ(decode.m_sections.size(), 2u);
  const KDataDecode::Section& s = decode.m_sections[1];
  EXPECT_EQ(s.firstKey, 12);
  EXPECT_EQ(s.firstKeyCopy, 12);
  EXPECT_EQ(s.secondKey, 9);
  EXPECT_EQ(s.byteValue, 3);
  EXPECT_EQ(s.shortValue, 2);
  EXPECT_EQ(s.recordCount, 2);
  ASSERT_EQ(s.bars.size(), 2u);
  EXPECT_EQ(s.bars[1].time, kNow - 1);
  EXPECT_EQ(s.bars[1].close, 1.5f);
  EXPECT_EQ(s.bars[1].amount, 15.0f);
  // The file holds eight zero bytes after the floats, yet intVolume must read -1, so this field is
  // set by the decoder and not taken from the record.
  EXPECT_EQ(s.bars[1].intVolume, -1);
  EXPECT_EQ(s.bars[1].liveBuilt, 0);
  const std::vector<std::string> log = journal.TakeLog();
  EXPECT_TRUE(Has(log, "1 KDataDecode: section index=0, num=1, file=K_1.dat"));
  EXPECT_TRUE(Has(log, "1 KDataDecode: section index=1, num=2, file=K_1.dat"));
}

// Both failures return false, which means not old, so ClearFiles leaves such a file alone.
TEST_F(KDataDecodeTest, UnreadableAndOversizedFilesAreKept) {
  EXPECT_FALSE(decode.ReadFile(true, u"K_missing.dat"));
  EXPECT_TRUE(Has(journal.TakeLog(), "1 KDataDecode: read file error. code="));
  // A sparse file past the limit: never read into memory.
  home.MakeDir("KData/Real");
  const std::string big = home.Path("KData/Real/K_big.dat");
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // Lengthens the empty file to one byte over the limit of 268435456 without writing data, so the
  // test needs hardly any disk space. The logged size shows that the length was known before the
  // file was refused.
  ASSERT_EQ(::truncate(big.c_str(), off_t(KDataDecode::kMaxFileBytes + 1)), 0);
  EXPECT_FALSE(decode.ReadFile(true, u"K_big.dat"));
  EXPECT_TRUE(Has(journal.TakeLog(), "1 KDataDecode: new error, size=268435457"));
}

// A candidate is a regular file whose name starts with K_; the extension does not matter, as
// K_old2 shows. The directory K_dir has a fitting name and the link leads to old data, but both
// stay.
TEST_F(KDataDecodeTest, ClearFilesDeletesOnlyOldCacheFilesOfBothFolders) {
  const std::string old = File({200 * kDay}), fresh = File({60});
  home.Write("KData/Real/K_old1.dat", old);
  home.Write("KData/Real/K_old2", old);
  home.Write("KData/Real/K_fresh.dat", fresh);
  home.Write("KData/Real/X_old.dat", old);  // not a cache file name
  home.MakeDir("KData/Real/K_dir");
  home.Write("KData/demo/K_old.dat", old);  // the folder found without case
  home.Write("KData/demo/K_fresh.dat", fresh);
  ::chmod(home.Path("KData/Real/K_old2").c_str(), 0444);  // read-only: still checked and deleted
  // A link to an old file outside the folders is never followed.
  home.Write("outside/K_target.dat", old);
  ASSERT_EQ(::symlink(home.Path("outside/K_target.dat").c_str(), home.Path("KData/Real/K_link.dat").c_str()), 0);
  // Drops earlier journal lines, so those checked below come from ClearFiles.
  journal.TakeLog();
  decode.ClearFiles();
  for (const char* gone : {"KData/Real/K_old1.dat", "KData/Real/K_old2", "KData/demo/K_old.dat"})
    EXPECT_FALSE(home.Exists(gone)) << gone;
  for (const char* kept : {"KData/Real/K_fresh.dat", "KData/Real/X_old.dat", "KData/Real/K_dir", "KData/demo/K_fresh.dat",
                           "KData/Real/K_link.dat", "outside/K_target.dat"})
    EXPECT_TRUE(home.Exists(kept)) << kept;
  const std::string base = home.Path("KData");
  // The exact list fixes the order, Real before Demo, and shows that nothing else was reported as
  // deleted. The path is printed with Demo although the folder on disk is named demo.
  EXPECT_EQ(g_debug, (std::vector<std::string>{"delete kdata real file: " + base + "/Real/K_old1.dat\r\n",
                                               "delete kdata real file: " + base + "/Real/K_old2\r\n",
                                               "delete kdata demo file: " + base + "/Demo/K_old.dat\r\n"}));
  const std::vector<std::string> log = journal.TakeLog();
  EXPECT_TRUE(Has(log, "1 KDataDecode: clear real file OK. filename=K_old1.dat"));
  EXPECT_TRUE(Has(log, "1 KDataDecode: clear demo file OK. filename=K_old.dat"));
  EXPECT_TRUE(Has(log, "1 KDataDecode: find old data, real=1, ntime=" + std::to_string(kNow - 200 * kDay)));
}

TEST_F(KDataDecodeTest, AFailedDeletionIsLoggedAndTheRunGoesOn) {
  const std::string old = File({200 * kDay});
  home.Write("KData/Real/K_a.dat", old);
  home.Write("KData/Real/K_b.dat", old);
  // Every deletion now reports failure. K_b.dat must still be tried after K_a.dat, so one file
  // that cannot be removed does not end the run.
  KDataDecode::SetDeleteFunction([](const WCHAR*) -> BOOL { return FALSE; });
  journal.TakeLog();
  decode.ClearFiles();
  const std::vector<std::string> log = journal.TakeLog();
  EXPECT_TRUE(Has(log, "1 KDataDecode: clear real file Fail. filename=K_a.dat"));
  EXPECT_TRUE(Has(log, "1 KDataDecode: clear real file Fail. filename=K_b.dat"));
  // Nothing at all to do without the folders.
  KDataDecode none;
  none.SetBaseDir(CString::FromUtf8(home.Path("NoSuchFolder")));
  none.ClearFiles();
  EXPECT_TRUE(journal.TakeLog().empty());
}

}  // namespace
