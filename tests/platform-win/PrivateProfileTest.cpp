#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/win/PrivateProfile.h"
#include "support/TempHome.h"

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString Read(const char16_t* sec, const char16_t* key, const char16_t* def, const char16_t* file, DWORD size = 260) {
  std::vector<WCHAR> buf(size + 1, u'#');
  DWORD n = GetPrivateProfileStringW(sec, key, def, buf.data(), size, file);
  EXPECT_EQ(buf[n], 0);
  return CString(buf.data(), int(n));
}

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Write("config/zkclt.ini", Fixture("profile-crlf.ini"));
    home.Write("config/lang.ini", Fixture("profile-utf16.ini"));
  }
  TempHome home;
};

TEST_F(Profile, ReadingTable) {
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* def;
    const char16_t* want;
  } cases[] = {
      {u"Main", u"Name", u"d", u"Quoted Value"},  // blanks and surrounding quotes go
      {u"MAIN", u"name", u"d", u"Quoted Value"},  // names without regard to case
      {u"Main", u"Missing", u"dflt", u"dflt"},
      {u"Nope", u"Name", u"dflt", u"dflt"},
      {u"Main", u"Missing", nullptr, u""},
      {u"Main", u"; a comment inside", u"d", u"d"},  // comments are no keys
      {u"URL", u"home", u"", u"http://example.test/a?b=1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.section, c.key, c.def, u"config\\zkclt.ini"), c.want) << CString(c.section) << "/" << CString(c.key);
  EXPECT_EQ(Read(u"Main", u"Name", u"d", u"config\\missing.ini"), u"d");
  // A UTF-16LE file with a byte-order mark reads the same.
  EXPECT_EQ(Read(u"lang", u"名称", u"", u"config\\lang.ini"), u"黄金");
  EXPECT_EQ(GetPrivateProfileIntW(u"Lang", u"Type", 0, u"config\\lang.ini"), 2u);
}

TEST_F(Profile, ValueIsCutToBufferSizeMinusOne) {
  for (DWORD size : {260u, 1024u, 1200u}) {
    CString v = Read(u"URL", u"Long", u"", u"config\\zkclt.ini", size);
    EXPECT_EQ(DWORD(v.GetLength()), size - 1);
  }
  EXPECT_EQ(Read(u"Main", u"Name", u"", u"config\\zkclt.ini", 6), u"Quote");
  EXPECT_EQ(GetProfileStringValue(u"URL", u"Long", u"", u"config\\zkclt.ini").GetLength(), 1500);
}

TEST_F(Profile, IntegerReadingTable) {
  struct Case {
    const char16_t* key;
    int def;
    int want;
  } cases[] = {
      {u"Count", 5, -12}, {u"Mixed", 5, 12}, {u"Word", 5, 0}, {u"Hex", 5, 0}, {u"Missing", 5, 5}, {u"Missing", -3, -3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(int(GetPrivateProfileIntW(u"Main", c.key, c.def, u"config\\zkclt.ini")), c.want) << CString(c.key);
  EXPECT_EQ(int(GetPrivateProfileIntA("main", "count", 0, "config\\zkclt.ini")), -12);
}

TEST_F(Profile, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
  std::string before = home.Read("config/zkclt.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(u"main", u"COUNT", u"7", u"config\\zkclt.ini"));
  std::string after = home.Read("config/zkclt.ini");
  // Same lines in the same order, only the one key changed (line ends become LF).
  std::string expected = before;
  for (std::size_t p; (p = expected.find("\r\n")) != std::string::npos;) expected.replace(p, 2, "\n");
  expected.replace(expected.find("Count=-12"), 9, "Count=7");  // the stored spelling stays
  EXPECT_EQ(after, expected);
  EXPECT_EQ(GetPrivateProfileIntW(u"Main", u"Count", 0, u"config\\zkclt.ini"), 7u);

  // A new key goes after the section's last line; a new section at the end.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Added", u"x", u"config\\zkclt.ini"));
  ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"k", u"v", u"config\\zkclt.ini"));
  after = home.Read("config/zkclt.ini");
  EXPECT_NE(after.find("Hex=0x10\nAdded=x\n\n[URL]"), std::string::npos);
  EXPECT_TRUE(after.ends_with("[Empty]\n[New]\nk=v\n"));
  // A value with a line break cannot split the file.
  ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"k", u"a\nb", u"config\\zkclt.ini"));
  EXPECT_EQ(Read(u"New", u"k", u"", u"config\\zkclt.ini"), u"a b");
}

TEST_F(Profile, NullKeyErasesSectionAndNullValueDeletesKey) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Word", nullptr, u"config\\zkclt.ini"));
  EXPECT_EQ(Read(u"Main", u"Word", u"gone", u"config\\zkclt.ini"), u"gone");
  EXPECT_EQ(int(GetPrivateProfileIntW(u"Main", u"Count", 0, u"config\\zkclt.ini")), -12);
  ASSERT_TRUE(WritePrivateProfileStringW(u"url", nullptr, nullptr, u"config\\zkclt.ini"));
  EXPECT_EQ(Read(u"URL", u"home", u"gone", u"config\\zkclt.ini"), u"gone");
  EXPECT_EQ(home.Read("config/zkclt.ini").find("[URL]"), std::string::npos);
  ASSERT_TRUE(WritePrivateProfileSectionW(u"Main", nullptr, u"config\\zkclt.ini"));
  EXPECT_EQ(GetProfileSectionNames(u"config\\zkclt.ini"), (std::vector<CString>{u"Empty"}));
}

TEST_F(Profile, WriteCreatesFileAndSectionButNeverTheFolder) {
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"UserData\\User.ini") == FALSE);
  EXPECT_FALSE(home.Exists("UserData"));
  home.MakeDir("UserData");
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"值", u"UserData\\User.ini"));
  EXPECT_EQ(home.Read("UserData/User.ini"), "[S]\nk=\xE5\x80\xBC\n");
}

TEST_F(Profile, SectionNamesFillTheBufferAsWindowsDoes) {
  std::vector<WCHAR> buf(64);
  DWORD n = GetPrivateProfileSectionNamesW(buf.data(), 64, u"config\\zkclt.ini");
  EXPECT_EQ(n, 15u);  // "Main\0URL\0Empty\0"
  EXPECT_EQ(std::u16string(buf.data(), n + 1), std::u16string(u"Main\0URL\0Empty\0\0", 16));
  // A small buffer: names beyond it are not seen; the list still ends with two NULs.
  std::vector<WCHAR> small(8, u'#');
  n = GetPrivateProfileSectionNamesW(small.data(), 8, u"config\\zkclt.ini");
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::u16string(small.data(), 4), u"Main");
  EXPECT_EQ(small[6], 0);
  EXPECT_EQ(small[7], 0);
  // The complete form sees every name.
  EXPECT_EQ(GetProfileSectionNames(u"config\\zkclt.ini"), (std::vector<CString>{u"Main", u"URL", u"Empty"}));
  // Keys of a section through a null key.
  std::vector<WCHAR> keys(64);
  n = GetPrivateProfileStringW(u"URL", nullptr, u"", keys.data(), 64, u"config\\zkclt.ini");
  EXPECT_EQ(std::u16string(keys.data(), n), std::u16string(u"home\0Long\0", 10));
}

TEST_F(Profile, EveryRewriteGoesThroughATemporaryFile) {
  auto inode = [&] { return std::filesystem::status(home.Path("config/zkclt.ini")).type(); };
  ASSERT_EQ(inode(), std::filesystem::file_type::regular);
  struct stat before, after;
  ::stat(home.Path("config/zkclt.ini").c_str(), &before);
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Count", u"1", u"config\\zkclt.ini"));
  ::stat(home.Path("config/zkclt.ini").c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);  // renamed into place, not rewritten in place
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(home.Path("config"))) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(Profile, FileCreatedLaterIsFound) {
  EXPECT_EQ(Read(u"A", u"b", u"none", u"config\\later.ini"), u"none");
  home.Write("config/later.ini", "[A]\nb=found\n");
  EXPECT_EQ(Read(u"A", u"b", u"none", u"config\\later.ini"), u"found");
}

// Settings are read once and kept; a change on disk, by this program or another, is seen at the
// next read, also a rewrite of the same size made within the file system's clock tick.
TEST_F(Profile, FilesAreReadOnceAndReadAgainWhenTheyChange) {
  const std::string path = home.Path("config/kept.ini");
  auto age = [&] {  // as if written a minute ago
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  auto value = [] { return GetPrivateProfileIntW(u"A", u"b", 0, u"config\\kept.ini"); };
  home.Write("config/kept.ini", "[A]\nb=1\n");
  age();
  // A file changed within the last two seconds is read at every call (the file system's clock is
  // coarse); past that it is kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const std::uint64_t before = ProfileFilesRead();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(value(), 1u);
  EXPECT_EQ(ProfileFilesRead() - before, 1u);

  struct Case {
    const char* what;
    std::function<void()> change;
    UINT want;
  } cases[] = {
      {"another program rewrote it, same size, times set back", [&] { home.Write("config/kept.ini", "[A]\nb=2\n"), age(); }, 2},
      {"this program wrote it", [] { WritePrivateProfileStringW(u"A", u"b", u"3", u"config\\kept.ini"); }, 3},
      {"rewritten in place just now", [&] { home.Write("config/kept.ini", "[A]\nb=4\n"); }, 4},
      {"and again at once, same size", [&] { home.Write("config/kept.ini", "[A]\nb=5\n"); }, 5},
      {"removed", [&] { std::filesystem::remove(path); }, 0},
      {"made again", [&] { home.Write("config/kept.ini", "[A]\nb=6\n"), age(); }, 6},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(value(), c.want) << c.what;
  }
}

// A file too large to keep is read again at every call: its removal is seen like any other change.
TEST_F(Profile, LargeFileRemovalIsSeen) {
  home.Write("config/large.ini", "[A]\nb=7\n" + std::string(1 << 21, ';') + "\n");
  auto value = [] { return GetPrivateProfileIntW(u"A", u"b", 0, u"config\\large.ini"); };
  EXPECT_EQ(value(), 7u);
  std::filesystem::remove(home.Path("config/large.ini"));
  EXPECT_EQ(value(), 0u);
}

}  // namespace
