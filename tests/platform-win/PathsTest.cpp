/*
 * Checks how names written with backslashes and free letter case map onto the real file tree,
 * which account names are accepted, and what the Win32-style file calls answer. Tests that touch
 * files first create a TempHome, and relative names are then looked up below it, so it has to stay
 * alive until the last file call.
 */
#include <gtest/gtest.h>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "support/TempHome.h"

namespace {

TEST(Paths, ProgramFolderIsVrm2HomeWithTrailingSlash) {
  TempHome home;
  EXPECT_EQ(GetProgramFolder().ToUtf8(), home.Path());
  ::unsetenv("VRM2_HOME");
  // With the variable unset no fixed path can be expected, so only the form is checked: a trailing
  // slash and an existing folder.
  CString exeFolder = GetProgramFolder();
  EXPECT_TRUE(exeFolder.Right(1) == u"/");
  EXPECT_TRUE(FolderExists(exeFolder));
}

TEST(Paths, DesignNamesFindExistingEntriesWithoutRegardToCase) {
  TempHome home;
  home.Write("config/demo/zksvr.ini", "[Version]\n");
  struct Case {
    const char16_t* design;
    std::string want;
  } cases[] = {
      {u"config\\Demo\\ZKSVR.ini", "config/demo/zksvr.ini"},
      {u"CONFIG/demo/zksvr.INI", "config/demo/zksvr.ini"},
      // A missing file keeps the spelling it was given, below the folders that exist.
      {u"config\\Demo\\New.ini", "config/demo/New.ini"},
      {u"Missing\\Sub\\A.txt", "Missing/Sub/A.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.design), home.Path(c.want)) << CString(c.design);
  // A path that already starts at the home folder must come back as it is, not be joined to that
  // folder a second time.
  EXPECT_EQ(ResolvePath(CString::FromUtf8(home.Path("config/demo/zksvr.ini"))), home.Path("config/demo/zksvr.ini"));
}

TEST(Paths, AccountNamesThatCouldEscapeAreRefused) {
  struct Case {
    const char16_t* name;
    bool ok;
  } cases[] = {
      {u"80012345", true}, {u"张三", true},    {u"a.b", true},      {u"", false},
      {u"..", false},      {u".", false},      {u"a/b", false},     {u"a\\b", false},
      {u"x..y", false},    {u"tab\there", false}, {u"del\x7f", false},
  };
  for (const auto& c : cases) {
    CString why;
    // The reason is filled exactly when the name is refused. "a.b" passes and leaves it empty;
    // "x..y" fails and sets it. A fresh string per case keeps an earlier reason from counting.
    EXPECT_EQ(IsValidAccountName(c.name, &why), c.ok) << CString(c.name);
    EXPECT_EQ(why.IsEmpty(), c.ok);
  }
}

TEST(Files, FolderAndFileHelpers) {
  TempHome home;
  EXPECT_FALSE(CreateDirectoryW(u"UserData\\acct\\sub"));  // one level only
  EXPECT_TRUE(MakeFolders(u"UserData\\acct\\sub"));
  EXPECT_TRUE(FolderExists(u"userdata/ACCT/sub"));
  EXPECT_TRUE(AtomicWriteFile(u"UserData\\acct\\a.txt", "hello"));
  EXPECT_EQ(home.Read("UserData/acct/a.txt"), "hello");
  EXPECT_TRUE(FileExists(u"UserData\\acct\\A.TXT"));
  EXPECT_EQ(_waccess(u"UserData\\acct\\a.txt", 0), 0);
  EXPECT_TRUE(CopyFileW(u"UserData\\acct\\a.txt", u"UserData\\acct\\b.txt", TRUE));
  // TRUE means fail if the target exists, so the same copy works once and then fails. The move
  // below does not overwrite either.
  EXPECT_FALSE(CopyFileW(u"UserData\\acct\\a.txt", u"UserData\\acct\\b.txt", TRUE));
  EXPECT_FALSE(MoveFileW(u"UserData\\acct\\a.txt", u"UserData\\acct\\b.txt"));
  EXPECT_TRUE(DeleteFileW(u"UserData\\acct\\b.txt"));
  EXPECT_FALSE(DeleteFileW(u"UserData\\acct\\b.txt"));
  EXPECT_TRUE(SetFileAttributesW(u"UserData\\acct\\a.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesW(u"UserData\\acct\\a.txt") & FILE_ATTRIBUTE_READONLY);
  // This value has all bits set, so callers must compare against it before testing a single flag.
  EXPECT_EQ(GetFileAttributesW(u"nothing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(GetFileAttributesW(u"UserData") & FILE_ATTRIBUTE_DIRECTORY);
  // The atomic rewrite needs the folder and leaves no temporary file behind.
  EXPECT_FALSE(AtomicWriteFile(u"NoFolder\\x.txt", "x"));
  EXPECT_FALSE(home.Exists("NoFolder"));
  int entries = 0;
  // Only a.txt should count: b.txt was deleted and sub is a folder. A leftover temporary file
  // would make it 2.
  for (auto& e : std::filesystem::directory_iterator(home.Path("UserData/acct"))) entries += !e.is_directory();
  EXPECT_EQ(entries, 1);
}

}  // namespace
