// The read-only default database: built from text sources, read through the default
// loads, never written by user operations.
#include "StorvikFixture.h"

namespace {

// Writes two lowercase digits per byte, high nibble first, with one space between bytes: {0x00,
// 0xFF} gives "00 ff". An empty vector gives "", so the helpers below can tell a zero-length blob
// from "<missing>".
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The helpers turn a two-call load into one string, so a single EXPECT_EQ covers the result and
// the bytes. "<missing>" means the size query failed, "<failed>" that the second call did,
// although its buffer had the reported size.
class DefaultDatabase : public StorvikFixture {
 public:
  std::string DefaultConfig(int type) {
    int size = 0;
    if (!Store().LoadDefaultConfigParamBlobInfo(type, nullptr, size)) return "<missing>";
    // For a zero-length blob the vector is empty and data() may be null. The second call may then
    // be another size query, and the result is "" either way.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!Store().LoadDefaultConfigParamBlobInfo(type, bytes.data(), size)) return "<failed>";
    return Hex(bytes);
  }
  std::string DefaultLayout(int type, const CString& name) {
    int size = 0;
    if (!Store().LoadDefaultLayoutBlobInfo(type, name, nullptr, size)) return "<missing>";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!Store().LoadDefaultLayoutBlobInfo(type, name, bytes.data(), size)) return "<failed>";
    return Hex(bytes);
  }
  std::string DefaultList(int type) {
    LayoutInfoList list;
    // The result is ignored, so a failed load that adds nothing gives "", just like a type with no
    // entries. Tests that care about the difference call the store directly.
    Store().LoadDefaultAllLayoutBlobInfo(type, list);
    std::string out;
    for (const auto& e : list) {
      if (!out.empty()) out += ",";
      out += e.name.ToUtf8() + ":" + std::to_string(e.order) + ":" + std::to_string(e.selected);
    }
    return out;
  }
};

TEST_F(DefaultDatabase, ReadsWhatTheFixtureSourcesDescribe) {
  BuildDefault();
  EXPECT_EQ(Hex(kFixtureBlob), DefaultConfig(DB_CONFIG_FONT));
  // "" here is a blob that exists with length zero; the page type on the next line has no config
  // blob at all.
  EXPECT_EQ("", DefaultConfig(DB_CONFIG_SWITCH));
  EXPECT_EQ("<missing>", DefaultConfig(DB_CONFIG_PAGE));
  // The orders run 1, 0, 2, so the list does not come back sorted by that number. The 7 shows that
  // selected is kept as an int, not reduced to a flag.
  EXPECT_EQ("经典白:1:0,经典 黑:0:7,empty:2:0", DefaultList(DB_CONFIG_COLOUR_SCHEME));
  // Numbers are stored little-endian: "34 12" is 0x1234. The last eight bytes are "ab" in UTF-16,
  // followed by two zero units.
  EXPECT_EQ("ff ff ff 00 1a 1a 1a 00 ff 00 00 00 ff ff ff ff 34 12 61 00 62 00 00 00 00 00",
            DefaultLayout(DB_CONFIG_COLOUR_SCHEME, u"经典白"));
  EXPECT_EQ("", DefaultList(DB_CONFIG_PAGE));
}

TEST_F(DefaultDatabase, WithoutTheFileEveryDefaultLoadGivesZero) {
  EXPECT_EQ("<missing>", DefaultConfig(DB_CONFIG_FONT));
  EXPECT_EQ("<missing>", DefaultLayout(DB_CONFIG_COLOUR_SCHEME, u"经典白"));
  // The list starts with an entry so that the check below proves a failing load empties it.
  LayoutInfoList list = {{u"stale", 0, 0}};
  EXPECT_FALSE(Store().LoadDefaultAllLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, list));
  EXPECT_TRUE(list.empty());
  // The file is looked for again at the next load.
  BuildDefault();
  // The store has not been released since the failed loads, so this shows that the same instance
  // does not remember the failure.
  EXPECT_EQ(Hex(kFixtureBlob), DefaultConfig(DB_CONFIG_FONT));
}

// Unlike a damaged user database, this file is neither renamed nor replaced; the loads just fail.
TEST_F(DefaultDatabase, ADamagedFileGivesZeroAndIsLeftAsItIs) {
  home.Write("DATA/storvik-default.db", std::string(4096, 'x'));
  EXPECT_EQ("<missing>", DefaultConfig(DB_CONFIG_FONT));
  EXPECT_EQ(std::string(4096, 'x'), home.Read("DATA/storvik-default.db"));
}

// The writes reuse types and names that the default database also holds, so one that went to the
// wrong file would show in the loads or in the byte comparison.
TEST_F(DefaultDatabase, UserWritesNeverReachIt) {
  BuildDefault();
  std::string before = home.Read("DATA/storvik-default.db");
  ASSERT_EQ(Hex(kFixtureBlob), DefaultConfig(DB_CONFIG_FONT));  // opened before the user writes
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  ASSERT_TRUE(Store().SavUserConfigParamBlobInfo(DB_CONFIG_FONT, "user", 4));
  ASSERT_TRUE(Store().SavUserLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, u"经典白", 5, 5, "user", 4));
  ASSERT_TRUE(Store().SaveUserAllLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, {{u"mine", 0, 0}}));
  // This name was never saved for alice and exists only in the default list, which must still show
  // it below.
  ASSERT_TRUE(Store().DelUserLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, u"经典 黑"));
  EXPECT_EQ(Hex(kFixtureBlob), DefaultConfig(DB_CONFIG_FONT));
  EXPECT_EQ("经典白:1:0,经典 黑:0:7,empty:2:0", DefaultList(DB_CONFIG_COLOUR_SCHEME));
  // Closes the databases first, so the file and its side files are judged in their final state.
  CStorvik::ReleaseInstance();
  EXPECT_EQ(before, home.Read("DATA/storvik-default.db"));
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(home.Exists(std::string("DATA/storvik-default.db") + suffix)) << suffix;
}

// ---- the builder ----

struct DataCase {
  const char* text;
  const char* bytes;  // hex, or null when the text is refused
  const char* error;  // part of the message when refused
};

// Integers accept signed and unsigned spellings of their width: for u8, 255 and -1 both give ff,
// while 256 and -129 are refused. A utf16 field with a length is padded with zero units, so "ab"
// in [3] gives 61 00 62 00 00 00; without a length no terminator is added. Line numbers in
// messages start at 1 and count blank lines.
const DataCase kDataCases[] = {
    {"# only a comment\n\n", "", nullptr},
    {"hex: 00 ff\r\nhex: 7F80", "00 ff 7f 80", nullptr},
    {"u8: 1 255 -1", "01 ff ff", nullptr},
    {"u16: 0x1234 -2", "34 12 fe ff", nullptr},
    {"u32: 0x00BBGGRR", nullptr, "1: \"0x00BBGGRR\" is not a 32-bit number"},
    {"u32: 0x1A1A1A -14 400", "1a 1a 1a 00 f2 ff ff ff 90 01 00 00", nullptr},
    {"u64: 0x0102030405060708", "08 07 06 05 04 03 02 01", nullptr},
    {"f32: 1.5", "00 00 c0 3f", nullptr},
    {"f64: -2", "00 00 00 00 00 00 00 c0", nullptr},
    {"utf16: 最新 A", "00 67 b0 65 20 00 41 00", nullptr},
    {"utf16[3]: ab", "61 00 62 00 00 00", nullptr},
    {"utf16[2]: abc", nullptr, "1: text longer than its field of 2"},
    {"zero: 3", "00 00 00", nullptr},
    {"u8: 256", nullptr, "1: \"256\" is not a 8-bit number"},
    {"u8: -129", nullptr, "is not a 8-bit number"},
    {"\nhex: 0", nullptr, "2: odd number of hex digits"},
    {"hex: zz", nullptr, "not a hex digit"},
    {"u32 1 2", nullptr, "1: expected \"<kind>: <values>\""},
    {"i32: 1", nullptr, "unknown kind \"i32\""},
    {"f64: nan", nullptr, "is not a number"},
};

TEST(DefaultDbBuilder, ParsesDataDirectives) {
  for (const auto& c : kDataCases) {
    SCOPED_TRACE(c.text);
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool ok = DefaultDbBuilder::ParseData(c.text, "blob.txt", bytes, error);
    // A text with only comments expects "", which is not null, so it counts as a success with no
    // bytes.
    if (c.bytes) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(c.bytes, Hex(bytes));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(std::string::npos, error.find(c.error)) << error;
      // Position 0 means the message starts with the source name given to ParseData.
      EXPECT_EQ(0u, error.find("blob.txt:")) << error;
    }
  }
}

struct ManifestCase {
  const char* manifest;
  const char* error;
};

// A config entry is identified by its type, a layout by type and name: the second layout row is
// refused although its two ints differ. In the last row the message names the data file, not the
// manifest that lists it.
const ManifestCase kManifestErrors[] = {
    {"config 3 a.txt\nconfig 3 a.txt\n", "manifest.txt:2: config type 3 listed twice"},
    {"layout 2 0 0 a.txt 黑\nlayout 2 1 1 a.txt 黑\n", "manifest.txt:2: layout \"黑\" listed twice"},
    {"config 3 missing.txt\n", "manifest.txt:1: cannot read"},
    {"config x a.txt\n", "manifest.txt:1: bad type"},
    {"layout 2 0 a.txt\n", "manifest.txt:1: expected"},
    {"config 3 bad.txt\n", "bad.txt:1: unknown kind"},
};

TEST(DefaultDbBuilder, RefusesABadManifestAndWritesNothing) {
  TempHome dir;
  dir.Write("src/a.txt", "hex: 01");
  dir.Write("src/bad.txt", "byte: 1");
  for (const auto& c : kManifestErrors) {
    SCOPED_TRACE(c.manifest);
    dir.Write("src/manifest.txt", c.manifest);
    std::string error;
    // All cases share one output path, so a file left by any of them would be caught by the checks
    // below.
    EXPECT_FALSE(DefaultDbBuilder::Build(dir.Path("src/manifest.txt"), dir.Path("out.db"), error));
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    EXPECT_FALSE(dir.Exists("out.db"));
    EXPECT_FALSE(dir.Exists("out.db.tmp"));
  }
}

TEST(DefaultDbBuilder, ReplacesAnEarlierBuildWhole) {
  TempHome dir;
  dir.MakeDir("DATA");
  dir.Write("src/a.txt", "hex: 01");
  dir.Write("src/manifest.txt", "config 3 a.txt\n");
  std::string error;
  ASSERT_TRUE(DefaultDbBuilder::Build(dir.Path("src/manifest.txt"), dir.Path("DATA/storvik-default.db"), error)) << error;
  dir.Write("src/manifest.txt", "config 4 a.txt\n");
  ASSERT_TRUE(DefaultDbBuilder::Build(dir.Path("src/manifest.txt"), dir.Path("DATA/storvik-default.db"), error)) << error;
  // This is a plain TEST without StorvikFixture, so the instance is released by hand: here to
  // start with a fresh store, and at the end before the temporary folder goes away.
  CStorvik::ReleaseInstance();
  int size = 0;
  // Type 3 came only from the first build; finding it would mean that the second build had added
  // to the old file.
  EXPECT_FALSE(CStorvik::GetInstance()->LoadDefaultConfigParamBlobInfo(3, nullptr, size));
  EXPECT_TRUE(CStorvik::GetInstance()->LoadDefaultConfigParamBlobInfo(4, nullptr, size));
  CStorvik::ReleaseInstance();
}

}  // namespace
