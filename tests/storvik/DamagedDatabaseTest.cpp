// A user database that SQLite cannot read, or that fails its quick check, is kept aside
// and replaced by a fresh one; nothing is deleted, and files that are merely unusable
// stay where they are.
#include <filesystem>
#include <fstream>
#include <functional>

#include "StorvikFixture.h"
#include "platform/win/Clock.h"

namespace {

namespace fs = std::filesystem;

class DamagedDatabase : public StorvikFixture {
 public:
  void TearDown() override {
    vclock::UseRealClock();
    StorvikFixture::TearDown();
  }

  // The files kept aside in alice's folder, by name.
  std::vector<std::string> Aside() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.Path("UserData/alice")))
      if (e.path().filename().string().rfind("storvik.db.damaged-", 0) == 0) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A healthy database of alice with a few pages of blobs, closed.
  void MakeHealthyDb() {
    ASSERT_TRUE(Store().OpenDb(u"alice"));
    std::string blob(3000, 'b');
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(Store().SavUserLayoutBlobInfo(DB_CONFIG_PAGE, CString::FromUtf8(std::to_string(i)), i, 0,
                                                blob.data(), int(blob.size())));
    CStorvik::ReleaseInstance();
    ASSERT_FALSE(home.Exists("UserData/alice/storvik.db-wal"));
  }

  void Overwrite(std::size_t offset, const std::string& bytes) {
    std::fstream f(UserDbPath("alice"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    f.write(bytes.data(), std::streamsize(bytes.size()));
  }
};

struct Damage {
  const char* what;
  std::function<void(DamagedDatabase&)> make;
};

const Damage kDamages[] = {
    {"not a database at all", [](DamagedDatabase& t) { t.home.Write("UserData/alice/storvik.db", std::string(5000, 'x')); }},
    {"a broken inner page",
     [](DamagedDatabase& t) {
       t.MakeHealthyDb();
       t.Overwrite(4096 * 3, std::string(4096, '\xFF'));
     }},
    {"a leaf page claiming more cells than it holds",
     [](DamagedDatabase& t) {
       t.MakeHealthyDb();
       std::size_t pages = fs::file_size(t.UserDbPath("alice")) / 4096;
       t.Overwrite(4096 * (pages - 1) + 3, std::string("\x00\x50", 2));
     }},
    {"a broken header",
     [](DamagedDatabase& t) {
       t.MakeHealthyDb();
       t.Overwrite(16, std::string(8, '\x7F'));
     }},
};

TEST_F(DamagedDatabase, IsKeptAsideAndAFreshOneCreated) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    fs::remove_all(home.Path("UserData"));
    d.make(*this);
    ASSERT_FALSE(HasFatalFailure());
    std::string damaged = home.Read("UserData/alice/storvik.db");
    LogCapture::Lines().clear();

    BOOL created = FALSE;
    ASSERT_TRUE(Store().OpenDb(u"alice", &created));
    EXPECT_TRUE(created);
    EXPECT_TRUE(LogCapture::Has(2, "damaged database kept as"));
    auto aside = Aside();
    ASSERT_EQ(1u, aside.size());
    EXPECT_EQ(damaged, home.Read("UserData/alice/" + aside[0]));
    ASSERT_TRUE(Store().SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, "ok", 2));
    int size = 0;
    EXPECT_TRUE(Store().LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, size));
    EXPECT_EQ(2, size);
    CStorvik::ReleaseInstance();
  }
}

TEST_F(DamagedDatabase, ItsJournalGoesWithItAndEarlierCopiesStay) {
  vclock::SetTestClock(1709631000000);  // both damages within the same second
  for (int round = 1; round <= 2; ++round) {
    home.Write("UserData/alice/storvik.db", "garbage " + std::to_string(round));
    home.Write("UserData/alice/storvik.db-wal", "stale wal " + std::to_string(round));
    ASSERT_TRUE(Store().OpenDb(u"alice"));
    CStorvik::ReleaseInstance();
  }
  auto aside = Aside();
  ASSERT_EQ(4u, aside.size());  // two files and their journals, none overwritten
  std::string first = aside[0], second = first + "-2";
  EXPECT_EQ((std::vector<std::string>{first, second, second + "-wal", first + "-wal"}), aside);
  EXPECT_EQ("garbage 1", home.Read("UserData/alice/" + first));
  EXPECT_EQ("stale wal 1", home.Read("UserData/alice/" + first + "-wal"));
  EXPECT_EQ("garbage 2", home.Read("UserData/alice/" + second));
  EXPECT_EQ("stale wal 2", home.Read("UserData/alice/" + second + "-wal"));
}

TEST_F(DamagedDatabase, AFileThatCannotBeOpenedForOtherReasonsStaysWhereItIs) {
  // A folder in the database's place: SQLite cannot open it, but it is not damage.
  home.MakeDir("UserData/alice/storvik.db/inside");
  EXPECT_FALSE(Store().OpenDb(u"alice"));
  EXPECT_TRUE(home.Exists("UserData/alice/storvik.db/inside"));
  EXPECT_TRUE(Aside().empty());
  EXPECT_FALSE(Store().DelUserDb());
  EXPECT_TRUE(home.Exists("UserData/alice/storvik.db/inside"));
}

}  // namespace
