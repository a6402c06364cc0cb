// The remembered accounts of UserData/User.ini: the one-time move of the old per-environment
// lists into [account], recording a login, removing an account, and the readers and writers.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConfigFixture.h"
#include "core/AccountRecord.h"
#include "core/Log.h"
#include "platform/win/PrivateProfile.h"
#include "support/WaitBudget.h"

namespace {

class AccountListTest : public ConfigTest {
 protected:
  void UserIni(const std::string& text) const { home.Write("UserData/User.ini", text); }
  std::string UserIni() const { return home.Read("UserData/User.ini"); }
  // The account of the current login as CConfig and the login's web client hold it.
  void Login(const char16_t* account, int remember, const char16_t* password = u"abc123") {
    identity.userName = account;
    identity.password = password;
    SetLoginIdentity(&identity);
    config()->SetLoginAccount(account, u"", remember);
  }

  FakeLoginIdentity identity;
};

std::vector<std::u16string> Names(const AccountList& list) {
  std::vector<std::u16string> names;
  for (const auto& r : list) names.push_back(r.name.Str());
  return names;
}

TEST_F(AccountListTest, LoadMovesTheOldListsIntoAccountOnce) {
  // [REAL] is the header of the real list: the same section as [Real]. Its second record has
  // an empty name; carol's time needs more than 32 bits; dave and bob share a time, and the
  // demo list is read first.
  UserIni(Fixture("user-legacy.ini"));
  EXPECT_TRUE(config()->Load());
  EXPECT_EQ(UserIni(), Fixture("user-legacy-migrated.ini"));
  EXPECT_TRUE(config()->Load());
  EXPECT_EQ(UserIni(), Fixture("user-legacy-migrated.ini"));

  AccountList list;
  LoadAccountList(list);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"carol", u"alice", u"dave", u"bob"}));
  EXPECT_EQ(list[0], (AccountRecord{u"carol", 1, 0, 1, 5000000000LL, u"FEDCBA9876543210"}));
}

TEST_F(AccountListTest, AccountSectionWinsAndSortsNewestFirstKeepingTiesInFileOrder) {
  UserIni(
      "[Real]\ncount=1\nname1=old\nLastTime1=9999999999\n"
      "[account]\ncount=5\nname1=a\nlasttime1=10\nname2=b\nlasttime2=30\nname3=\nlasttime3=99\n"
      "name4=c\nlasttime4=10\ncheck4=7\nname5=d\nlasttime5=-1\n");
  AccountList list(1);
  list[0].name = u"stale";
  LoadAccountList(list);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"b", u"a", u"c", u"d"}));
  EXPECT_EQ(list[2].check, 1);
}

TEST_F(AccountListTest, AccountExistsComparesNamesExactlyAndSeesThemAll) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += "[a-long-section-name-" + std::to_string(i) + "]\n";
  struct Case {
    const char* file;  // null: no file
    bool exists;
  } cases[] = {
      {nullptr, false},
      {"[account]\ncount=0\n", true},
      {"[Account]\ncount=0\n", false},
      {"[accounts]\n", false},
  };
  for (const auto& c : cases) {
    home.Write("x.ini", c.file ? c.file : "");
    if (!c.file) std::filesystem::remove(home.Path("x.ini"));
    EXPECT_EQ(AccountExists(Path("x.ini"), u"account"), c.exists) << (c.file ? c.file : "(none)");
  }
  // Beyond what a fixed buffer of section names would hold: Load must not move the old lists
  // in again over [account].
  const std::string file = many + "[Demo]\ncount=1\nname1=old\n[account]\ncount=1\nname1=kept\n";
  UserIni(file);
  EXPECT_TRUE(AccountExists(GetUserIniPath(), u"account"));
  config()->Load();
  EXPECT_EQ(UserIni(), file);
}

TEST_F(AccountListTest, SaveAccountsUpdatesOrAppendsTheLogin) {
  vclock::SetTestClock(5000000000123LL);  // 5000000000 s: beyond 32 bits
  SetLanguage(2);
  const std::string two = "[INFO]\nnStyle=1\n[account]\ncount=2\nname1=alice\nlasttime1=1\nname2=bob\nlasttime2=2\n";
  struct Case {
    const char* name;
    const char16_t* user;
    int remember;
    std::string want;
  } cases[] = {
      {"same name, remembered", u"bob", 1,
       "[INFO]\nnStyle=1\n[account]\ncount=2\nname1=alice\nlasttime1=1\nname2=bob\nlasttime2=5000000000\n"
       "lang2=2\nstyle2=1\ncheck2=1\nencrypt2=7E75EAF2E7B65B66\n"},
      {"same name, not remembered: no password kept", u"bob", 0,
       "[INFO]\nnStyle=1\n[account]\ncount=2\nname1=alice\nlasttime1=1\nname2=bob\nlasttime2=5000000000\n"
       "lang2=2\nstyle2=1\ncheck2=0\nencrypt2=\n"},
      {"differs in case: appended", u"Bob", 5,
       "[INFO]\nnStyle=1\n[account]\ncount=3\nname1=alice\nlasttime1=1\nname2=bob\nlasttime2=2\nname3=Bob\n"
       "lasttime3=5000000000\nlang3=2\nstyle3=1\ncheck3=1\nencrypt3=7E75EAF2E7B65B66\n"},
  };
  for (const auto& c : cases) {
    UserIni(two);
    config()->LoadUserIniInfo();
    Login(c.user, c.remember);
    EXPECT_TRUE(config()->SaveAccounts()) << c.name;
    EXPECT_EQ(UserIni(), c.want) << c.name;
  }
}

TEST_F(AccountListTest, SaveAccountsOnAFreshInstallMakesUserData) {
  vclock::SetTestClock(1700000000000LL);
  Login(u"alice", 1);
  EXPECT_TRUE(config()->SaveAccounts());
  EXPECT_EQ(UserIni(),
            "[account]\ncount=1\nname1=alice\nlasttime1=1700000000\nlang1=0\nstyle1=0\ncheck1=1\n"
            "encrypt1=7E75EAF2E7B65B66\n");
}

TEST_F(AccountListTest, SaveAccountsWithoutALoginWritesNothing) {
  struct Case {
    const char* name;
    const char16_t* account;  // CConfig's account
    const char16_t* user;     // the login client's user name; null: none registered
  } cases[] = {
      {"no account", u"", u"alice"},
      {"no login client", u"alice", nullptr},
      {"login client without a user", u"alice", u""},
  };
  for (const auto& c : cases) {
    identity.userName = c.user ? c.user : u"";
    SetLoginIdentity(c.user ? &identity : nullptr);
    config()->SetLoginAccount(c.account, u"", 1);
    EXPECT_FALSE(config()->SaveAccounts()) << c.name;
    EXPECT_FALSE(home.Exists("UserData")) << c.name;
  }
}

TEST_F(AccountListTest, RemoveComparesWithoutCaseAndRewritesTheSection) {
  UserIni(
      "[account]\ncount=3\nname1=Alice\ncheck1=1\nlasttime1=30\nencrypt1=AA\nname2=bob\nlasttime2=20\n"
      "name3=carol\nlasttime3=10\nlang3=2\n[INFO]\nnStyle=1\n");
  EXPECT_EQ(RemoveRememberedAccount(u"BOB"), 1);
  EXPECT_EQ(UserIni(),
            "[INFO]\nnStyle=1\n[account]\ncount=2\nname1=Alice\ncheck1=1\nlang1=0\nstyle1=0\nlasttime1=30\n"
            "encrypt1=AA\nname2=carol\ncheck2=0\nlang2=2\nstyle2=0\nlasttime2=10\nencrypt2=\n");
  const std::string before = UserIni();
  EXPECT_EQ(RemoveRememberedAccount(u"nobody"), 1);
  EXPECT_EQ(UserIni(), before);
}

TEST_F(AccountListTest, RemovingTheLastAccountNeverBringsTheOldListsBack) {
  UserIni(Fixture("user-legacy.ini"));
  config()->Load();
  for (const char16_t* name : {u"CAROL", u"alice", u"Dave", u"bob"}) RemoveRememberedAccount(name);
  EXPECT_NE(UserIni().find("[account]\ncount=0\n"), std::string::npos);
  EXPECT_EQ(UserIni().find("name1=carol\nlasttime1"), std::string::npos);

  config()->Load();
  AccountList list;
  LoadAccountList(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(AccountListTest, WrittenSectionSkipsEmptyNamesAndReadsBackUnchanged) {
  const AccountList list{
      {u"a", 1, 2, 1, 4294967296LL * 3 + 5, u"0011"}, {u"", 1, 0, 0, 9, u"FF"}, {u"b", 0, 0, 0, 7, u""}};
  home.MakeDir("UserData");
  WriteAccountSection(GetUserIniPath(), u"account", list);
  EXPECT_EQ(UserIni(),
            "[account]\ncount=2\nname1=a\ncheck1=1\nlang1=2\nstyle1=1\nlasttime1=12884901893\nencrypt1=0011\n"
            "name2=b\ncheck2=0\nlang2=0\nstyle2=0\nlasttime2=7\nencrypt2=\n");
  AccountList back;
  LoadAccountList(back);
  EXPECT_EQ(back, (AccountList{list[0], list[2]}));
}

// A list whose count is damaged or hostile: every entry with a name is read whatever the count
// says (an empty name only skips its index; holes and far indexes are read), and at most
// kMaxRememberedAccounts, the newest. A count of 99,999,999 over three accounts read five keys a
// hundred million times before the login window could show: a watch ends the test when a read
// does not finish in 20 s.
TEST_F(AccountListTest, AListHoldsTheEntriesThereWhateverItsCountUpToASaneNumber) {
  std::string many = "[account]\ncount=5000\n";
  for (int i = 1; i <= 5000; ++i)
    many += "name" + std::to_string(i) + "=u" + std::to_string(i) + "\nlasttime" + std::to_string(i) + "=" +
            std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string file;
    std::size_t accounts;
    const char16_t* newest = nullptr;  // the first of the list read, when given
    const char16_t* oldest = nullptr;  // and its last
  } cases[] = {
      {"count 99999999 over three accounts",
       "[INFO]\nnStyle=1\n[account]\ncount=99999999\nname1=alice\nlasttime1=3\nname2=bob\nlasttime2=2\n"
       "name3=carol\nlasttime3=1\n",
       3},
      {"count 2147483647 in the old list", "[Demo]\ncount=2147483647\nname1=alice\n", 1},
      {"a negative count: the entries there", "[account]\ncount=-7\nname1=alice\n", 1},
      {"count=-9 over two accounts", "[account]\ncount=-9\nname1=alice\nlasttime1=2\nname2=bob\nlasttime2=1\n", 2},
      {"count=two over two accounts", "[account]\ncount=two\nname1=alice\nlasttime1=2\nname2=bob\nlasttime2=1\n", 2},
      {"count=1 over three accounts", "[account]\ncount=1\nname1=a\nname2=b\nname3=c\nlasttime3=9\n", 3, u"c"},
      {"an empty count over one account", "[account]\ncount=\nname1=alice\n", 1},
      {"no count key: the entries there", "[account]\nname1=alice\n", 1},
      {"holes and an index far past the count",
       "[account]\ncount=4\nname1=a\nname2=\nname3=b\nname5=c\nNAME2000000000=d\nlasttime2000000000=7\n", 4,
       u"d"},
      {"no index: name0, name01, name-1, a 10-digit index, name1x",
       "[account]\ncount=1\nname0=a\nname01=b\nname-1=c\nname9999999999=d\nname1x=e\n", 0},
      {"5000 accounts: the newest", many, std::size_t(kMaxRememberedAccounts), u"u5000", u"u4801"},
      {"5000 accounts under count=many", "[account]\ncount=many" + many.substr(many.find('\n', 10)),
       std::size_t(kMaxRememberedAccounts), u"u5000", u"u4801"},
      {"5000 accounts under count=1", "[account]\ncount=1" + many.substr(many.find('\n', 10)),
       std::size_t(kMaxRememberedAccounts), u"u5000", u"u4801"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UserIni(c.file);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watch([&] {
      std::unique_lock lock(m);
      if (!cv.wait_for(lock, testwait::Budget(std::chrono::seconds(20)), [&] { return done; })) {
        std::fprintf(stderr, "%s: the account list did not load within 20 s\n", c.what);
        std::abort();
      }
    });
    AccountList list;
    LoadAccountList(list);
    {
      std::lock_guard lock(m);
      done = true;
    }
    cv.notify_one();
    watch.join();
    EXPECT_EQ(list.size(), c.accounts);
    if (c.newest) {
      EXPECT_EQ(list.front().name, CString(c.newest));
    }
    if (c.oldest) {
      EXPECT_EQ(list.back().name, CString(c.oldest));
    }
  }
}

// The login recorded over a count of 99,999,999: the account goes after the entries there are and
// the list is written back with the count of what it holds (it was appended at 100,000,000, where
// no reader looks).
TEST_F(AccountListTest, SaveAccountsOverAHugeCountAppendsAfterTheEntriesThere) {
  vclock::SetTestClock(1700000000000LL);
  UserIni("[account]\ncount=99999999\nname1=alice\nlasttime1=1\n");
  Login(u"bob", 0);
  EXPECT_TRUE(config()->SaveAccounts());
  EXPECT_EQ(UserIni(),
            "[account]\ncount=2\nname1=alice\nlasttime1=1\nlang1=0\nstyle1=0\ncheck1=0\nencrypt1=\nname2=bob\n"
            "lasttime2=1700000000\nlang2=0\nstyle2=0\ncheck2=0\nencrypt2=\n");
  AccountList list;
  LoadAccountList(list);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"bob", u"alice"}));
}

// A count that is 0, negative or no number (each entry whole): the login window offers both
// accounts, the login of either keeps both and writes the count that is there, and the log
// says so once however often the list is read (as for a count past the entries).
TEST_F(AccountListTest, ACountThatIsNoNumberKeepsEveryAccountThroughALogin) {
  ASSERT_TRUE(SetLogFileName(u"accounts.txt"));
  g_nLogLevel = 1;
  struct Case {
    const char* count;
    const char16_t* login;
    const char* after;
    std::size_t accounts;
    std::size_t logLines;  // once per run and count: the second time "abc" is read it is not told
  } cases[] = {
      {"9", u"bob", "count=2", 2, 1},
      {"0", u"bob", "count=2", 2, 1},
      {"-5", u"bob", "count=2", 2, 1},
      {"abc", u"alice", "count=2", 2, 1},
      {"abc", u"carol", "count=3", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("count=") + c.count + ", then " + CString(c.login).ToUtf8() + " logs in");
    home.Write("log/accounts.txt", "");
    vclock::SetTestClock(1700000000000LL);
    UserIni(std::string("[account]\ncount=") + c.count +
            "\nname1=alice\nlasttime1=20\nname2=bob\nlasttime2=10\n");
    AccountList list;
    LoadAccountList(list);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"alice", u"bob"}));
    LoadAccountList(list);
    Login(c.login, 0);
    EXPECT_TRUE(config()->SaveAccounts());
    EXPECT_NE(UserIni().find(std::string("\n") + c.after + "\n"), std::string::npos) << UserIni();
    LoadAccountList(list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, CString(c.login));
    EXPECT_EQ(list.size(), c.accounts);
    const std::string log = home.Read("log/accounts.txt");
    const std::string told = std::string("says count=") + c.count;
    std::size_t lines = 0;
    for (std::size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1)) ++lines;
    EXPECT_EQ(lines, c.logLines) << log;
  }
  g_nLogLevel = 0;
}

// A login over a list whose count does not name its entries, or over a full list: the list is
// written back whole, numbered from 1 in the file's order with its count, so no entry stays past
// the count (where no reader of the count looks) and a reader of the count alone sees them all.
// The sections around it stay where they were.
TEST_F(AccountListTest, ALoginWritesAListItsCountDoesNotNameBackWhole) {
  const auto entries = [](int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i)
      out += "name" + std::to_string(i) + "=u" + std::to_string(i) + "\nlasttime" + std::to_string(i) + "=" +
             std::to_string(i) + "\n";
    return out;
  };
  const auto names = [](int from, int to) {
    std::vector<std::u16string> out;
    for (int i = from; i <= to; ++i) out.push_back(CString::FromUtf8("u" + std::to_string(i)).Str());
    return out;
  };
  struct Case {
    const char* what;
    std::string account;  // the [account] section's lines
    const char16_t* login;
    std::vector<std::u16string> after;  // the names of the list written, in file order
  } cases[] = {
      {"count=0 over two: a new login", "count=0\n" + entries(1, 2), u"carol", {u"u1", u"u2", u"carol"}},
      {"count=0 over two: the second logs in", "count=0\n" + entries(1, 2), u"u2", {u"u1", u"u2"}},
      {"count=1 over three", "count=1\n" + entries(1, 3), u"u3", {u"u1", u"u2", u"u3"}},
      {"a hole and an entry past the count", "count=3\nname1=a\nname3=b\nname7=c\n", u"a", {u"a", u"b", u"c"}},
      {"250 entries under count=250: the newest 199 and the login", "count=250\n" + entries(1, 250), u"new",
       [&] {
         std::vector<std::u16string> v = names(52, 250);
         v.push_back(u"new");
         return v;
       }()},
      {"5000 entries: the newest 200, the login's in place", "count=5000\n" + entries(1, 5000), u"u4900",
       names(4801, 5000)},
      {"a full list of 200: the oldest makes room", "count=200\n" + entries(1, 200), u"new", [&] {
         std::vector<std::u16string> v = names(2, 200);
         v.push_back(u"new");
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vclock::SetTestClock(1700000000000LL);
    UserIni("[INFO]\nnStyle=1\n[account]\n" + c.account + "[NEXT]\nkey=1\n");
    Login(c.login, 0);
    ASSERT_TRUE(config()->SaveAccounts());
    const std::string file = UserIni();
    EXPECT_EQ(file.rfind("[INFO]\nnStyle=1\n[account]\ncount=" + std::to_string(c.after.size()) + "\nname1=", 0), 0u)
        << file.substr(0, 80);
    EXPECT_NE(file.find("\n[NEXT]\nkey=1\n"), std::string::npos);
    // A reader going by the count alone: name1 .. name<count>, and nothing past it.
    std::vector<std::u16string> written;
    for (std::size_t i = 1; i <= c.after.size(); ++i)
      written.push_back(GetProfileStringValue(u"account", FormatString(u"name%d", int(i)), u"", GetUserIniPath()).Str());
    EXPECT_EQ(written, c.after);
    EXPECT_EQ(GetProfileStringValue(u"account", FormatString(u"name%d", int(c.after.size()) + 1), u"(none)",
                                    GetUserIniPath()),
              CString(u"(none)"));
    const std::size_t at = std::size_t(std::find(c.after.begin(), c.after.end(), c.login) - c.after.begin()) + 1;
    EXPECT_EQ(GetProfileStringValue(u"account", FormatString(u"lasttime%d", int(at)), u"", GetUserIniPath()),
              CString(u"1700000000"));
    // The login window's list: the same accounts, the login first.
    AccountList list;
    LoadAccountList(list);
    ASSERT_EQ(list.size(), c.after.size());
    EXPECT_EQ(list.front().name, CString(c.login));
  }
}

}  // namespace
