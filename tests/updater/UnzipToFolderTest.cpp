// Extraction of update packages: what comes out, what is refused and with which cause, and that a
// refused archive writes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "support/ZipFixture.h"
#include "UnzipTestKit.h"

namespace {

using Files = std::map<std::string, std::string>;

// Method 8 deflates the data and 0 stores it as it is. Checksum and sizes are not set here; tests
// override them on the returned entry to make it lie about its content.
ZipFixtureEntry Entry(std::string name, std::string data, int method = 8) {
  ZipFixtureEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.method = method;
  return e;
}

ZipFixture Archive(std::vector<ZipFixtureEntry> entries) {
  ZipFixture z;
  z.entries = std::move(entries);
  return z;
}

const std::string kText = "The quick brown fox jumps over the lazy dog.\n";
// The generator is seeded with a constant, so the bytes are the same in each run and the expected
// files can be compared with them.
const std::string kBig = NoisyBytes(450000);  // more than two copy blocks

// The archive is built by a function, so it is made only when its case runs. The expected files
// matter for refused archives too: some failures come after data has been written.
struct ArchiveCase {
  const char* what;
  std::function<std::string()> make;
  int cause;        // 0: extracted
  Files expected;   // the files below the target afterwards
};

TEST(UnzipToFolder, ArchivesAreExtractedOrRefusedWithTheirCause) {
  const ArchiveCase cases[] = {
      {"stored and deflated entries come out byte for byte",
       [] { return Archive({Entry("plain.txt", kText, 0), Entry("big.bin", kBig, 8)}).Build(); }, 0,
       {{"plain.txt", kText}, {"big.bin", kBig}}},
      {"an empty entry", [] { return Archive({Entry("empty.txt", "", 8), Entry("zero.txt", "", 0)}).Build(); }, 0,
       {{"empty.txt", ""}, {"zero.txt", ""}}},
      {"32 bytes before the archive: its offsets do not count from the file's start",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText)});
         // The offsets still count from the archive's own start, so in the file they all point 32
         // bytes too low.
         z.prefix = std::string(32, 'P');
         return z.Build();
       },
       11, {}},
      {"a prefix whose length the offsets count (zip -A)",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText)});
         z.prefix = std::string(32, 'P');
         // Now the offsets include the 32 bytes and are right when counted from the start of the
         // file, so the same prefix does no harm.
         z.offsetsCountPrefix = true;
         return z.Build();
       },
       0, {{"a.txt", kText}}},
      {"a comment of 65535 bytes",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText)});
         // The comment length is a 16-bit field, so this is its maximum. The search for the end
         // record has to reach back 65535 bytes plus the record's own 22.
         z.comment = std::string(65535, 'c');
         return z.Build();
       },
       0, {{"a.txt", kText}}},
      {"70000 bytes after the end record",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText)});
         // More than the longest possible comment, so the end record lies further from the file's
         // end than a valid one can.
         z.trailing = std::string(70000, 't');
         return z.Build();
       },
       11, {}},
      {"method 12 is refused at opening",
       [] { return Archive({Entry("ok.txt", kText), Entry("b.bz2", kText, 12)}).Build(); }, 11, {}},
      {"flag bit 3 with zeros in the local header",
       [] {
         ZipFixtureEntry a = Entry("a.txt", kText), b = Entry("b.bin", kBig, 0);
         // The checksum and sizes follow the data instead of standing in the local header. The
         // stored entry has no end mark in its data, so its size has to come from the central
         // directory.
         a.descriptor = b.descriptor = true;
         return Archive({a, b}).Build();
       },
       0, {{"a.txt", kText}, {"b.bin", kBig}}},
      {"an encrypted entry is refused at opening",
       [] {
         ZipFixtureEntry e = Entry("secret.txt", kText);
         // Bit 0 marks an entry as encrypted. The entry before it is sound, yet it is not written
         // either, because the refusal comes at opening.
         e.flags = 0x1;
         return Archive({Entry("ok.txt", kText), e}).Build();
       },
       11, {}},
      {"no entries", [] { return Archive({}).Build(); }, 11, {}},
      {"multi-disk fields",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText)});
         z.diskNumber = 1;
         z.centralDirectoryDisk = 1;
         return z.Build();
       },
       11, {}},
      {"entries on this disk differ from the total",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText), Entry("b.txt", kText)});
         // The total stays at 2, so the two counts in the end record contradict each other.
         z.entriesOnDisk = 1;
         return z.Build();
       },
       11, {}},
      {"more entries announced than the central directory holds",
       [] {
         ZipFixture z = Archive({Entry("a.txt", kText)});
         // Both counts say 2 and agree with each other; the error shows only against the single
         // record in the central directory.
         z.entriesOnDisk = z.totalEntries = 2;
         return z.Build();
       },
       11, {}},
      {"a deflated entry ending before its announced size, with the CRC of what it holds",
       [] {
         ZipFixtureEntry e = Entry("short.txt", kText);
         // Announces 145 bytes for a text of 45. The checksum covers the real 45 bytes and
         // matches, so the missing length alone causes the failure, after the text has been
         // written.
         e.uncompressedSize = std::uint32_t(kText.size() + 100);
         return Archive({e}).Build();
       },
       11, {{"short.txt", kText}}},
      {"entries announcing more than 2 GiB together: refused before anything is written",
       [] {
         ZipFixtureEntry a = Entry("a.bin", kText), b = Entry("b.bin", kText);
         // Each size alone is below 2 GiB; the sum, 2684354560, is above 2147483648. As first.txt
         // is not written either, the total is checked before extraction starts.
         a.uncompressedSize = b.uncompressedSize = 0x50000000;  // 1.25 GiB each
         return Archive({Entry("first.txt", kText), a, b}).Build();
       },
       11, {}},
      {"a deflated entry longer than announced",
       [] {
         ZipFixtureEntry e = Entry("long.txt", kText);
         // Only the announced 10 bytes, "The quick ", reach the file; the data left over then
         // makes the extraction fail.
         e.uncompressedSize = 10;
         return Archive({e}).Build();
       },
       11, {{"long.txt", kText.substr(0, 10)}}},
  };
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(c.what);
    UnzipSandbox box;
    UnzipOutcome o = box.Extract(c.make());
    EXPECT_EQ(o.cause, c.cause);
    // UnzipToFolder returns true exactly when nothing is thrown in these cases.
    EXPECT_EQ(o.returned, c.cause == 0);
    EXPECT_EQ(box.Files(), c.expected);
  }
}

// Damaged data never passes as success; the causes are those the library reports.
TEST(UnzipToFolder, DamagedDataFailsWithTheLibrarysCause) {
  struct Case {
    const char* what;
    ZipFixtureEntry entry;
    // Any one of these is accepted, since a cut stream can be noticed at different points of
    // decoding.
    std::vector<int> causes;
  };
  ZipFixtureEntry truncated = Entry("cut.bin", kBig);
  // The stream ends in the middle, while the entry still announces all 450000 bytes.
  truncated.compressed = RawDeflate(kBig).substr(0, 100000);
  ZipFixtureEntry storedShort = Entry("stored.txt", kText, 0);
  // 20 of 45 bytes: for a stored entry the two sizes should be equal.
  storedShort.compressed = kText.substr(0, 20);
  ZipFixtureEntry garbage = Entry("garbage.bin", kText);
  // In the first byte, the lowest bit marks the last block and the next two give its type. Both of
  // those are 1, the reserved type, so decoding fails at once.
  garbage.compressed = std::string(40, '\xFF');
  const Case cases[] = {
      {"a truncated deflate stream", truncated, {12, 6, 8}},
      {"a stored entry with fewer compressed than uncompressed bytes", storedShort, {12}},
      {"bytes that are no deflate stream", garbage, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnzipSandbox box;
    UnzipOutcome o = box.Extract(Archive({c.entry}).Build());
    EXPECT_NE(o.cause, 0);
    EXPECT_FALSE(o.returned);
    EXPECT_TRUE(std::find(c.causes.begin(), c.causes.end(), o.cause) != c.causes.end()) << "cause " << o.cause;
  }
}

// The checksum is known to be wrong only after the whole entry has been read, so its file is
// already complete on disk. The mismatch is raised before second.txt is created.
TEST(UnzipToFolder, AnEntryWithAlteredDataIsWrittenThenFailsBeforeTheNextEntry) {
  ZipFixtureEntry altered = Entry("first.txt", kText);
  altered.crc = Crc32Of(kText) ^ 1;
  UnzipSandbox box;
  UnzipOutcome o = box.Extract(Archive({altered, Entry("second.txt", kText)}).Build());
  EXPECT_EQ(o.cause, 12);
  EXPECT_EQ(box.Files(), (Files{{"first.txt", kText}}));
}

// A name ending in "/" creates a folder with its missing parents, so "sub/" appears without an
// entry of its own. File names create their folders the same way, also when written with
// backslashes.
TEST(UnzipToFolder, FoldersComeFromFolderEntriesAndFromFileNames) {
  UnzipSandbox box;
  UnzipOutcome o = box.Extract(Archive({Entry("sub/dir/", "", 0), Entry("a/b/c.txt", kText),
                                        Entry("win\\style\\d.txt", kText)})
                                   .Build());
  EXPECT_EQ(o.cause, 0);
  EXPECT_EQ(box.Entries(), (Files{{"sub/", ""},
                                  {"sub/dir/", ""},
                                  {"a/", ""},
                                  {"a/b/", ""},
                                  {"a/b/c.txt", kText},
                                  {"win/", ""},
                                  {"win/style/", ""},
                                  {"win/style/d.txt", kText}}));
}

// The first entry creates "a" as a file, so the second cannot have a folder of that name. The
// error is a CFileException and not a zip cause, and the file already written stays.
TEST(UnzipToFolder, AFileWhoseFolderCannotBeMadeIsAFileError) {
  UnzipSandbox box;
  UnzipOutcome o = box.Extract(Archive({Entry("a", kText), Entry("a/b", kText)}).Build());
  EXPECT_EQ(o.cause, kFileError);
  EXPECT_EQ(box.Files(), (Files{{"a", kText}}));
}

TEST(UnzipToFolder, AMissingArchiveReturnsFalseAndAnyOtherFailureThrows) {
  UnzipSandbox box;
  // No archive has been written yet. This failure shows only in the return value, so a caller that
  // merely catches exceptions would miss it.
  UnzipOutcome missing = box.Extract();
  EXPECT_FALSE(missing.returned);
  EXPECT_EQ(missing.cause, 0);
  EXPECT_TRUE(box.RootEntries().empty());

  box.WriteArchive("not a zip at all, just text that is long enough to look at");
  EXPECT_EQ(box.Extract().cause, 11);
}

TEST(UnzipToFolder, ATruncatedArchiveIsRefusedAtOpeningAndWritesNothing) {
  const std::string whole = Archive({Entry("a.txt", kText), Entry("big.bin", kBig)}).Build();
  // 21 bytes is one less than an end record without a comment. Cutting a single byte from the
  // whole archive already damages that record, so even the smallest loss is refused.
  for (std::size_t cut : {std::size_t(0), std::size_t(21), std::size_t(100), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    UnzipSandbox box;
    UnzipOutcome o = box.Extract(whole.substr(0, cut));
    EXPECT_EQ(o.cause, 11);
    // The root is checked, not just the target, so even an empty target folder would count as
    // something written.
    EXPECT_TRUE(box.RootEntries().empty());
  }
}

// One unsafe name refuses the whole archive before anything is written, inside the target or
// beside it; look-alikes that stay inside the folder are extracted.
TEST(UnzipToFolder, UnsafeEntryNamesRefuseTheArchiveBeforeAnyWrite) {
  struct Case {
    std::string name;
    bool refused;
  };
  // 120 + 1 + 138 = 259 bytes is accepted, while the table's name of 260 is refused. The slash
  // keeps each part under the 255 bytes common file systems allow for one name.
  const std::string longest = std::string(120, 'a') + "/" + std::string(138, 'b');  // 259 bytes
  const Case cases[] = {
      {"../x", true},
      {"a/../../x", true},
      {"a\\..\\..\\x", true},
      {"/etc/x", true},
      {"\\x", true},
      {"C:x", true},
      {"C:/x", true},
      {"a/..", true},
      {std::string(260, 'n'), true},
      {"", true},
      {"..x/y..", false},
      {"a/./b", false},
      {"a/.../b", false},
      {longest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnzipSandbox box;
    // The tested name comes second, so a check made entry by entry during extraction would already
    // have written first.txt.
    UnzipOutcome o = box.Extract(Archive({Entry("first.txt", kText), Entry(c.name, kText)}).Build());
    if (c.refused) {
      EXPECT_EQ(o.cause, 11);
      // "../x" would land beside the target folder, which a listing of the target alone would not
      // show.
      EXPECT_TRUE(box.RootEntries().empty());
      if (c.name.size() < 64) {
        EXPECT_EQ(o.entryName, CString::FromUtf8(c.name));
      }
    } else {
      EXPECT_EQ(o.cause, 0);
      std::string path = c.name;
      // A "." part is dropped, so "a/./b" is written as "a/b". The test matches that prefix only:
      // "a/.../b" does not start with "a/./" and keeps its folder "...".
      if (path.rfind("a/./", 0) == 0) path = "a/b";
      EXPECT_EQ(box.Read(path), kText);
    }
  }
}

// A name flagged UTF-8 is UTF-8; any other is GBK; "/" and "\" both separate, but only after
// the name is decoded (a GBK trail byte may be 0x5C).
TEST(UnzipToFolder, NamesAreDecodedByTheirFlagThenSplitAtEitherSeparator) {
  struct Case {
    const char* what;
    std::string raw;
    std::uint16_t flags;
    std::string path;  // UTF-8, below the target
  };
  // 0x5C is also the backslash in ASCII. Splitting the raw bytes "\x81\x5C.txt" would give a
  // folder from the lone first byte and a file ".txt"; decoding first gives one character and no
  // separator. The flag 0x800 marks a name as UTF-8, so both spellings of the Chinese path lead to
  // the same file.
  const Case cases[] = {
      {"GBK without the flag", "\xD6\xD0\xCE\xC4/\xCE\xC4\xBC\xFE.txt", 0, "中文/文件.txt"},
      {"UTF-8 with the flag", "中文/文件.txt", 0x800, "中文/文件.txt"},
      {"a GBK character whose second byte is 0x5C", "\x81\x5C.txt", 0, "乗.txt"},
      {"backslashes", "x\\y\\z.txt", 0, "x/y/z.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipFixtureEntry e = Entry(c.raw, kText);
    e.flags = c.flags;
    UnzipSandbox box;
    EXPECT_EQ(box.Extract(Archive({e}).Build()).cause, 0);
    EXPECT_EQ(box.Files(), (Files{{c.path, kText}}));
  }
}

}  // namespace
