// One user database per account: opening, closing, refusing unsafe names, deleting.
#include <functional>

#include "StorvikFixture.h"

namespace {

class Accounts : public StorvikFixture {
 public:
  // Writes to whichever account is open and gives FALSE when none is. The length is passed
  // explicitly, so no terminator is stored.
  BOOL SaveSwitches(const std::string& bytes) {
    return Store().SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, bytes.data(), int(bytes.size()));
  }
  // The first call, with a null buffer, only asks for the size; the second fills a buffer of that
  // size. "<missing>" stands both for an account without the blob and for no open database.
  std::string Switches() {
    int size = 0;
    if (!Store().LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, size)) return "<missing>";
    std::string bytes(std::size_t(size), '\0');
    Store().LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, bytes.data(), size);
    return bytes;
  }
};

TEST_F(Accounts, BlobsOfOneAccountAreNotSeenByAnother) {
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  ASSERT_TRUE(SaveSwitches("alice's"));
  ASSERT_TRUE(Store().SavUserLayoutBlobInfo(DB_CONFIG_PAGE, u"P", 0, 1, "p", 1));
  // Switches accounts without a CloseDb in between; the open itself must leave alice's database.
  ASSERT_TRUE(Store().OpenDb(u"bob"));
  EXPECT_EQ("<missing>", Switches());
  LayoutInfoList list;
  // An open account with no pages loads successfully and gives an empty list, unlike a store with
  // no open database, where the same call fails.
  EXPECT_TRUE(Store().LoadUserAllLayoutBlobInfo(DB_CONFIG_PAGE, list));
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(SaveSwitches("bob's"));
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  EXPECT_EQ("alice's", Switches());
}

TEST_F(Accounts, OpenDbTellsWhetherItCreatedTheDatabase) {
  BOOL created = -1;
  ASSERT_TRUE(Store().OpenDb(u"alice", &created));
  EXPECT_TRUE(created);
  ASSERT_TRUE(Store().CloseDb());
  ASSERT_TRUE(Store().OpenDb(u"alice", &created));
  EXPECT_FALSE(created);
  // Drops the store object too, so the answer after it has to come from the file on disk and not
  // from anything remembered.
  CStorvik::ReleaseInstance();
  ASSERT_TRUE(Store().OpenDb(u"alice", &created));
  EXPECT_FALSE(created);
  // A file left empty (a crash before the first write) is a new database.
  home.Write("UserData/carol/storvik.db", "");
  ASSERT_TRUE(Store().OpenDb(u"carol", &created));
  EXPECT_TRUE(created);
}

TEST_F(Accounts, UserOperationsWithoutADatabaseGiveZero) {
  BuildDefault();
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  ASSERT_TRUE(SaveSwitches("x"));
  // Closed by CloseDb, by a refused OpenDb, or never opened (a fresh store).
  const std::function<void(CStorvik&)> closers[] = {
      [](CStorvik& s) { s.CloseDb(); },
      [](CStorvik& s) { s.OpenDb(u"../alice"); },
      [](CStorvik&) { CStorvik::ReleaseInstance(); },
  };
  for (const auto& close : closers) {
    close(Store());
    // Fetched after close has run, because the last closer releases the instance and an earlier
    // reference would be dead.
    CStorvik& s = Store();
    std::uint8_t buf[16];
    // Starts at a value other than 0, and the list starts with a stale entry, so the checks show
    // that a failed load resets its outputs instead of leaving them alone.
    int size = 99;
    LayoutInfoList list = {{u"stale", 1, 2}};
    EXPECT_FALSE(s.LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, size));
    EXPECT_EQ(0, size);
    size = 16;
    EXPECT_FALSE(s.LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, buf, size));
    EXPECT_EQ(0, size);
    EXPECT_FALSE(s.SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, "y", 1));
    size = 99;
    EXPECT_FALSE(s.LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, u"P", nullptr, size));
    EXPECT_EQ(0, size);
    EXPECT_FALSE(s.SavUserLayoutBlobInfo(DB_CONFIG_PAGE, u"P", 0, 0, "y", 1));
    EXPECT_FALSE(s.DelUserLayoutBlobInfo(DB_CONFIG_PAGE, u"P"));
    EXPECT_FALSE(s.LoadUserAllLayoutBlobInfo(DB_CONFIG_PAGE, list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(s.SaveUserAllLayoutBlobInfo(DB_CONFIG_PAGE, list));
    // The default database needs no user database.
    size = 0;
    EXPECT_TRUE(s.LoadDefaultConfigParamBlobInfo(DB_CONFIG_FONT, nullptr, size));
    EXPECT_EQ(10, size);
  }
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  // Still the value from before the closers: none of the refused saves of "y" reached the account.
  EXPECT_EQ("x", Switches());
}

TEST_F(Accounts, UnsafeAccountNamesAreRefusedAndLogged) {
  const char16_t* names[] = {u"", u".", u"..", u"../alice", u"a/b", u"a\\b", u"..\\..\\etc", u"x..y", u"tab\there"};
  for (const char16_t* name : names) {
    SCOPED_TRACE(CString(name).ToUtf8());
    // Cleared for each name, so every refusal has to log its own line. created likewise starts
    // TRUE, so the refused open must set it to FALSE.
    LogCapture::Lines().clear();
    BOOL created = TRUE;
    EXPECT_FALSE(Store().OpenDb(name, &created));
    EXPECT_FALSE(created);
    EXPECT_TRUE(LogCapture::Has(1, "OpenDb refused the account name"));
  }
  // Nothing was made anywhere: not below the program folder, not beside it.
  EXPECT_FALSE(home.Exists("UserData"));
  // This is where "../alice" would lead when taken from inside UserData.
  EXPECT_FALSE(home.Exists("alice"));
}

TEST_F(Accounts, DelUserDbDeletesOnlyTheDatabaseFilesOfTheLastOpenedAccount) {
  home.Write("UserData/alice/setting.ini", "[INFO]\nnStyle=1\n");
  home.Write("UserData/alice/UserDataInfo.ini", "[DefaultTrade]\nPort=1\n");
  // Shares the database's name as a prefix, so it would be lost if deletion went by prefix instead
  // of by exact file names.
  home.Write("UserData/alice/storvik.db.notes", "kept");
  ASSERT_TRUE(Store().OpenDb(u"bob"));
  ASSERT_TRUE(SaveSwitches("bob's"));
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  ASSERT_TRUE(SaveSwitches("alice's"));
  ASSERT_TRUE(Store().CloseDb());
  // Journal files a crash could have left behind go with the database.
  home.Write("UserData/alice/storvik.db-wal", "w");
  home.Write("UserData/alice/storvik.db-shm", "s");

  // No database is open at this point; the store goes by the account it opened last, which is
  // alice and not bob.
  EXPECT_TRUE(Store().DelUserDb());
  for (const char* gone : {"storvik.db", "storvik.db-wal", "storvik.db-shm"})
    EXPECT_FALSE(home.Exists(std::string("UserData/alice/") + gone)) << gone;
  for (const char* kept : {"setting.ini", "UserDataInfo.ini", "storvik.db.notes"})
    EXPECT_TRUE(home.Exists(std::string("UserData/alice/") + kept)) << kept;
  EXPECT_TRUE(home.Exists("UserData/bob/storvik.db"));

  BOOL created = FALSE;
  ASSERT_TRUE(Store().OpenDb(u"alice", &created));
  EXPECT_TRUE(created);
  EXPECT_EQ("<missing>", Switches());
}

TEST_F(Accounts, DelUserDbWhileOpenClosesFirst) {
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  ASSERT_TRUE(SaveSwitches("x"));
  EXPECT_TRUE(Store().DelUserDb());
  EXPECT_FALSE(home.Exists("UserData/alice/storvik.db"));
  // With the database closed the save fails, and it must not bring the deleted file back either.
  EXPECT_FALSE(SaveSwitches("y"));
  EXPECT_FALSE(home.Exists("UserData/alice/storvik.db"));
}

TEST_F(Accounts, DelUserDbAfterARefusedOpenDeletesNothing) {
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  ASSERT_TRUE(SaveSwitches("alice's"));
  // A refused open also makes the store forget the last account, which is why the DelUserDb after
  // it has nothing to delete. A fresh store, below, has no account to begin with.
  EXPECT_FALSE(Store().OpenDb(u"../alice"));
  // The login's "delete the store" after a failed open must not reach the previous account.
  EXPECT_FALSE(Store().DelUserDb());
  CStorvik::ReleaseInstance();
  EXPECT_FALSE(Store().DelUserDb());
  ASSERT_TRUE(Store().OpenDb(u"alice"));
  EXPECT_EQ("alice's", Switches());
}

}  // namespace
