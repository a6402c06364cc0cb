// The archive reader's own operations: entry information, reading, and when a CRC error surfaces.
#include <gtest/gtest.h>

#include <vector>

#include "support/ZipFixture.h"
#include "UnzipTestKit.h"
#include "updater/UnzipFile.h"

namespace {

// Turns the outcome of an action into one number: the cause of a CZipException, kFileError for a
// CFileException, 0 when nothing is thrown. Other exceptions pass through and fail the test.
int CauseOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CZipException& e) {
    return e.m_iCause;
  } catch (const CFileException&) {
    return kFileError;
  }
  return 0;
}

TEST(UnzipFile, ACrcMismatchSurfacesAfterTheEntrysBytesOnTheNextStep) {
  const std::string data(57, 'd');
  ZipFixtureEntry bad;
  bad.name = "bad.txt";
  bad.data = data;
  // Flipping one bit guarantees a checksum that differs from that of the data, which itself stays
  // intact.
  bad.crc = Crc32Of(data) ^ 0x80;
  ZipFixtureEntry next;
  next.name = "next.txt";
  next.data = "next";
  ZipFixture z;
  z.entries = {bad, next};
  UnzipSandbox box;
  box.WriteArchive(z.Build());
  const CString path = CString::FromUtf8(box.ArchivePath());

  struct Case {
    const char* step;
    std::function<void(CUnzipFile&)> action;
  };
  char buffer[1024];
  // Each step is taken from the same position: all bytes of the bad entry have been read and the
  // mismatch has not been reported yet.
  const Case cases[] = {
      {"the next read", [&](CUnzipFile& zip) { zip.ReadEntry(buffer, sizeof buffer); }},
      {"opening the next entry",
       [](CUnzipFile& zip) {
         // A failing ASSERT leaves only this lambda. CauseOf then returns 0, and the check for 12
         // fails too.
         ASSERT_TRUE(zip.MoveToNextEntry());
         zip.OpenEntry();
       }},
      {"closing the archive", [](CUnzipFile& zip) { zip.Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    CUnzipFile zip(path);
    zip.OpenEntry();
    // The read that delivers the last byte succeeds although the buffer has room for more. A
    // caller that stops here has not yet learned whether the checksum matched.
    ASSERT_EQ(zip.ReadEntry(buffer, sizeof buffer), 57);
    EXPECT_EQ(std::string(buffer, 57), data);
    EXPECT_EQ(CauseOf([&] { c.action(zip); }), 12);
  }
}

TEST(UnzipFile, EntryInformationAndNamesFollowTheCentralDirectory) {
  ZipFixtureEntry a;
  a.name = "dir/alpha.txt";
  a.data = std::string(3000, 'a');
  a.versionMadeBy = 3 << 8 | 30;
  a.externalAttributes = 0100755u << 16;
  // An extra field of 7 bytes: a two-byte id, the length 3 in little-endian order, then "xyz". The
  // length is passed explicitly because the zero byte would otherwise end the string after three
  // bytes.
  a.centralExtra = std::string("\x34\x12\x03\x00xyz", 7);
  ZipFixtureEntry b;
  b.name = "b";
  b.data = "bee";
  b.method = 0;
  ZipFixture z;
  z.entries = {a, b};
  UnzipSandbox box;
  box.WriteArchive(z.Build());
  CUnzipFile zip(CString::FromUtf8(box.ArchivePath()));
  EXPECT_EQ(zip.GetEntryCount(), 2u);

  UnzipEntryInfo info;
  char name[8];
  char extra[16];
  zip.GetEntryInfo(&info, name, sizeof name, extra, sizeof extra, nullptr, 0);
  EXPECT_EQ(std::string(name, sizeof name), "dir/alph");  // a full buffer gets no terminator
  EXPECT_EQ(std::string(extra, 7), a.centralExtra);
  // The buffer is larger than the field, so a zero follows the 7 bytes.
  EXPECT_EQ(extra[7], '\0');
  EXPECT_EQ(info.method, 8u);
  EXPECT_EQ(info.versionMadeBy >> 8, 3u);
  EXPECT_EQ(info.externalAttributes, a.externalAttributes);
  EXPECT_EQ(info.crc32, Crc32Of(a.data));
  EXPECT_EQ(info.uncompressedSize, 3000u);
  EXPECT_EQ(info.compressedSize, RawDeflate(a.data).size());
  // The lengths are those stored in the archive, not what fitted: 13 here although only 8
  // characters were copied. A caller can tell from this that a name was cut.
  EXPECT_EQ(info.nameLength, 13u);
  EXPECT_EQ(info.extraLength, 7u);
  EXPECT_EQ(info.dosDate, a.dosDate);
  EXPECT_EQ(info.dosTime, a.dosTime);

  // Reading in small pieces gives the whole entry, then 0.
  zip.OpenEntry();
  std::string got;
  std::vector<char> piece(700);
  // 3000 bytes through a 700-byte buffer take at least five reads. Each piece is appended by the
  // returned count, since the last one is shorter.
  for (int n; (n = zip.ReadEntry(piece.data(), DWORD(piece.size()))) > 0;) got.append(piece.data(), std::size_t(n));
  EXPECT_EQ(got, a.data);

  ASSERT_TRUE(zip.MoveToNextEntry());
  char name2[8];
  // Information is read from the current entry, so this must follow the move. A null buffer with
  // size 0 leaves out a part the caller does not want.
  zip.GetEntryInfo(&info, name2, sizeof name2, nullptr, 0, nullptr, 0);
  EXPECT_STREQ(name2, "b");
  EXPECT_EQ(info.method, 0u);
  EXPECT_FALSE(zip.MoveToNextEntry());
  zip.Close();
  zip.Close();  // a second close does nothing
  EXPECT_TRUE(zip.IsClosed());
}

TEST(UnzipFile, ReadingWithoutAnOpenEntryIsAWrongUse) {
  ZipFixtureEntry a;
  a.name = "a";
  a.data = "x";
  ZipFixture z;
  z.entries = {a};
  UnzipSandbox box;
  box.WriteArchive(z.Build());
  CUnzipFile zip(CString::FromUtf8(box.ArchivePath()));
  char buffer[4];
  // Cause 10 marks a call made out of order: an entry must be opened before it is read, even when
  // it is the first one.
  EXPECT_EQ(CauseOf([&] { zip.ReadEntry(buffer, sizeof buffer); }), 10);
  zip.OpenEntry();
  // A request for 0 bytes returns 0 without consuming anything, as the next read still gets the
  // one byte. A return of 0 means the end only when the buffer had room.
  EXPECT_EQ(zip.ReadEntry(buffer, 0), 0);
  EXPECT_EQ(zip.ReadEntry(buffer, sizeof buffer), 1);
  EXPECT_EQ(zip.ReadEntry(buffer, sizeof buffer), 0);
}

}  // namespace
