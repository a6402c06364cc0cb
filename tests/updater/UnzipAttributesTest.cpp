// Times and permissions of extracted files, and archives made by Info-ZIP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/win/Clock.h"
#include "support/ZipFixture.h"
#include "UnzipTestKit.h"

namespace {

// Changes the time zone of the whole process while it lives. tzset makes the C library take up the
// new TZ value, both on entry and on the way out.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // The old value is copied before setenv runs, since that call may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTz() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  // Tells a TZ that was not set from one that was set but empty; the destructor removes the
  // variable in the first case and writes it back in the second.
  bool had_ = false;
};

class UnzipAttributes : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test body early, so the fixed clock cannot leak into later
  // tests.
  void TearDown() override { vclock::UseRealClock(); }
};

// The high byte names the system that made the entry, 3 for Unix; the low byte is the ZIP version.
// Only with this host are the upper 16 attribute bits read as a Unix mode.
constexpr std::uint16_t kUnix = 3 << 8 | 30;
constexpr std::uint16_t kDos = 20;

TEST_F(UnzipAttributes, TheDosTimeIsLocalTimeAndPermissionsComeFromUnixBitsOrTheReadOnlyFlag) {
  struct Case {
    const char* what;
    const char* tz;
    std::uint16_t date, time;
    std::uint16_t madeBy;
    std::uint32_t attributes;
    std::time_t mtime;  // UTC seconds
    mode_t mode;
  };
  // 09:07:02 in Shanghai (UTC+8) is 01:07:02 UTC, or 1709600822. Noon in Berlin is 10:00 UTC in
  // July but 11:00 UTC in January, so the offset must be that of the entry's date, not today's.
  // Without a Unix host only the read-only bit counts: 0x20 gives 0644, 0x21 gives 0444.
  const Case cases[] = {
      {"Shanghai, Unix 0755", "Asia/Shanghai", DosDate(2024, 3, 5), DosTime(9, 7, 2), kUnix, 0100755u << 16,
       1709600822, 0755},
      {"Berlin summer time, setuid dropped", "Europe/Berlin", DosDate(2024, 7, 15), DosTime(12, 0, 0), kUnix,
       0104755u << 16, 1721037600, 0755},
      {"Berlin winter time, Unix 0640", "Europe/Berlin", DosDate(2024, 1, 15), DosTime(12, 0, 0), kUnix,
       0100640u << 16, 1705316400, 0640},
      {"Berlin, first hour of summer time", "Europe/Berlin", DosDate(2024, 3, 31), DosTime(3, 30, 0), kUnix,
       0100644u << 16, 1711848600, 0644},
      {"made on Windows, archive bit", "Asia/Shanghai", DosDate(2024, 3, 5), DosTime(9, 7, 2), kDos, 0x20,
       1709600822, 0644},
      {"made on Windows, read-only", "Asia/Shanghai", DosDate(2024, 3, 5), DosTime(9, 7, 2), kDos, 0x21, 1709600822,
       0444},
      {"Unix mode in a Windows archive is not read", "Asia/Shanghai", DosDate(2024, 3, 5), DosTime(9, 7, 2), kDos,
       0100777u << 16, 1709600822, 0644},
      {"a Unix symlink entry becomes a plain file", "Asia/Shanghai", DosDate(2024, 3, 5), DosTime(9, 7, 2), kUnix,
       0120777u << 16, 1709600822, 0777},
  };
  const std::int64_t nowMs = 1735787045000LL;  // 2025-01-02 03:04:05 UTC
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTz tz(c.tz);
    vclock::SetTestClock(nowMs);
    ZipFixtureEntry e;
    e.name = "file";
    // Reads like a link's target, so the symlink case can show that these bytes end up as the
    // content of a plain file.
    e.data = "target/of/a/link";
    e.dosDate = c.date;
    e.dosTime = c.time;
    e.versionMadeBy = c.madeBy;
    e.externalAttributes = c.attributes;
    ZipFixture z;
    z.entries = {e};
    UnzipSandbox box;
    ASSERT_EQ(box.Extract(z.Build()).cause, 0);
    // Stat uses lstat, which does not follow links; a symlink would therefore fail the S_ISREG
    // check.
    struct stat st = box.Stat("file");
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask keeps the setuid, setgid and sticky bits, so 0104755 passes only if setuid was
    // really dropped.
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_mtim.tv_sec, c.mtime);
    // The access time comes from the test clock, 1735787045 seconds, while the modification time
    // comes from the archive.
    EXPECT_EQ(st.st_atim.tv_sec, nowMs / 1000);
    EXPECT_EQ(box.Read("file"), e.data);
  }
}

// Info-ZIP writes extra fields that differ between local and central headers, Unix modes, and in
// a stream data descriptors; the archive comment sits after the end record.
TEST_F(UnzipAttributes, ArchivesMadeByInfoZipAreExtracted) {
  const std::string fixtures = std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/zip/";
  std::string values;
  // Rebuilds the text stored in the fixtures, so the formula and the archives must change
  // together. Row 40, for instance, is 1600 % 977 = 623, giving "row 0040 value 623".
  for (int i = 0; i < 400; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "row %04d value %d\n", i, i * i % 977);
    values += line;
  }
  ScopedTz tz("Asia/Shanghai");
  for (const char* archive : {"tree.zip", "streamed.zip", "commented.zip"}) {
    SCOPED_TRACE(archive);
    UnzipSandbox box;
    std::ifstream in(fixtures + archive, std::ios::binary);
    // A fixture that cannot be opened yields an empty archive, which extraction refuses, so the
    // ASSERT below fails instead of passing over it.
    box.WriteArchive(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ASSERT_EQ(box.Extract().cause, 0);
    // Comparing whole maps also catches files that should not be there; the order in which they
    // were extracted does not matter.
    EXPECT_EQ(box.Files(), (std::map<std::string, std::string>{{"tree/readme.txt", "VRM2 update test tree\n"},
                                                               {"tree/bin/run.sh", "#!/bin/sh\necho run\n"},
                                                               {"tree/data/values.txt", values}}));
    EXPECT_EQ(box.Stat("tree/bin/run.sh").st_mode & 07777, 0755u);
    EXPECT_EQ(box.Stat("tree/readme.txt").st_mode & 07777, 0644u);
    // The DOS fields say 01:07:02, read as Shanghai time; Info-ZIP's own UTC time field is not used.
    EXPECT_EQ(box.Stat("tree/readme.txt").st_mtim.tv_sec, 1709600822 - 8 * 3600);
  }
}

}  // namespace
