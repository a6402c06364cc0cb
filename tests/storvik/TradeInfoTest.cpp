// The trade-information cache: header and bytes of the symbol and trade-time lists, kept
// per environment, list type and group; and the users' hand information.
#include <filesystem>

#include "StorvikFixture.h"
#include "platform/storvik/SqliteDb.h"

namespace {

// Save and Load take only the type and group; the environment is whatever the last InitTradeInfo
// call set, so a test chooses it before using them.
class TradeInfo : public StorvikFixture {
 public:
  // The folder and "config" are joined without a separator, so Path() has to end with one. The
  // backslash is deliberate input: the store must accept both kinds of slash.
  CString Demo() { return CString::FromUtf8(home.Path()) + u"config\\zksvrdemo.ini"; }
  CString Real() { return CString::FromUtf8(home.Path()) + u"config\\zksvrreal.ini"; }

  BOOL Save(int type, DWORD group, const std::string& bytes, ULONGLONG version = 1) {
    tagTradeInfoDB info;
    info.nListType = type;
    info.dwGroupId = group;
    // A made-up value that varies with the length, 0xC0FFEE04 for four bytes. The store does not
    // check it against the data.
    info.dwCrc = 0xC0FFEE00u + DWORD(bytes.size());
    info.wCompressed = 1;
    info.pData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    info.nDataSize = int(bytes.size());
    info.wListId = 12;
    info.ullListVersion = version;
    return Store().SaveTradeInfoBlobInfo1(&info);
  }

  // The stored bytes, or "<missing>".
  std::string Load(int type, DWORD group) {
    tagTradeInfoDB info;
    info.nListType = type;
    info.dwGroupId = group;
    // With pData null this call only fills the header. The same struct then carries nDataSize into
    // the second call as the size of the buffer.
    if (!Store().LoadTradeInfoBlobInfo1(&info)) return "<missing>";
    std::string bytes(std::size_t(info.nDataSize), '\0');
    info.pData = reinterpret_cast<BYTE*>(bytes.data());
    if (!Store().LoadTradeInfoBlobInfo1(&info)) return "<failed>";
    return bytes;
  }
};

TEST_F(TradeInfo, AHeaderLoadFillsTheHeaderAndABufferLoadTheBytes) {
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  std::vector<BYTE> list(300);
  // The values wrap at 256, so index 37 gives 259 - 256 = 3 and the blob contains zeros and bytes
  // above 127.
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = BYTE(i * 7);
  tagTradeInfoDB saved;
  saved.nListType = 1;
  saved.dwCrc = 0xDEADBEEF;  // kept as given, never recomputed
  saved.wCompressed = 1;
  saved.pData = list.data();
  saved.nDataSize = int(list.size());
  // This id, the version and the group all have their top bit set, so a round trip that narrowed
  // them or lost the sign conversion would return other numbers. SQLite itself stores integers as
  // signed 64-bit values.
  saved.wListId = 0xFFFE;
  saved.ullListVersion = 0xF122334455667788ull;
  saved.dwGroupId = 0xFFFFFFF0u;
  ASSERT_TRUE(Store().SaveTradeInfoBlobInfo1(&saved));

  tagTradeInfoDB header;
  header.nListType = 1;
  header.dwGroupId = 0xFFFFFFF0u;
  ASSERT_TRUE(Store().LoadTradeInfoBlobInfo1(&header));
  EXPECT_EQ(0xDEADBEEFu, header.dwCrc);
  EXPECT_EQ(1, header.wCompressed);
  EXPECT_EQ(300, header.nDataSize);
  EXPECT_EQ(0xFFFE, header.wListId);
  EXPECT_EQ(0xF122334455667788ull, header.ullListVersion);
  EXPECT_EQ(nullptr, header.pData);

  std::vector<BYTE> buffer(300);
  // nDataSize is still 300 from the header load and now serves as the size of this buffer.
  header.pData = buffer.data();
  ASSERT_TRUE(Store().LoadTradeInfoBlobInfo1(&header));
  EXPECT_EQ(list, buffer);
  EXPECT_FALSE(Store().LoadTradeInfoBlobInfo1(nullptr));
  EXPECT_FALSE(Store().SaveTradeInfoBlobInfo1(nullptr));
}

TEST_F(TradeInfo, ASaveReplacesTheBlobOfItsTypeAndGroup) {
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  ASSERT_TRUE(Save(0, 7, "symbols of 7"));
  ASSERT_TRUE(Save(1, 7, "times of 7"));
  ASSERT_TRUE(Save(0, 8, "symbols of 8"));
  // Only the record with both type 0 and group 7 may change; the saves above share just one of the
  // two with it or are the record itself.
  ASSERT_TRUE(Save(0, 7, "new symbols of 7", 2));
  EXPECT_EQ("new symbols of 7", Load(0, 7));
  EXPECT_EQ("times of 7", Load(1, 7));
  EXPECT_EQ("symbols of 8", Load(0, 8));
  EXPECT_EQ("<missing>", Load(1, 8));
}

TEST_F(TradeInfo, TwoEnvironmentsNeverMix) {
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  ASSERT_TRUE(Save(0, 7, "demo"));
  ASSERT_TRUE(Store().InitTradeInfo(Real()));
  EXPECT_EQ("<missing>", Load(0, 7));
  ASSERT_TRUE(Save(0, 7, "real"));
  // Going back to the first environment finds its record again, although the same type and group
  // were saved under the other one meanwhile.
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  EXPECT_EQ("demo", Load(0, 7));
}

TEST_F(TradeInfo, TheEnvironmentIsThePathBelowTheProgramFolderWithoutRegardToCase) {
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  ASSERT_TRUE(Save(0, 7, "demo"));
  // This local hides the fixture's member of the same name, hence this-> on the right.
  const CString home = CString::FromUtf8(this->home.Path());
  // Differences in case, slash direction, doubled slashes and a missing program folder must all
  // lead to the same environment.
  const CString same[] = {
      home + u"config\\zksvrDemo.ini", home + u"/config//zksvrdemo.ini", u"config\\ZKSVRDEMO.INI",
      u"CONFIG/zksvrdemo.ini",
  };
  for (const CString& path : same) {
    SCOPED_TRACE(path.ToUtf8());
    ASSERT_TRUE(Store().InitTradeInfo(path));
    EXPECT_EQ("demo", Load(0, 7));
  }
  // The first has an extra folder below the program folder, the second the same ending outside it.
  // Comparing only the file name or the end of the path would wrongly match them.
  const CString other[] = {home + u"config\\demo\\zksvrdemo.ini", u"/elsewhere/config/zksvrdemo.ini"};
  for (const CString& path : other) {
    SCOPED_TRACE(path.ToUtf8());
    ASSERT_TRUE(Store().InitTradeInfo(path));
    EXPECT_EQ("<missing>", Load(0, 7));
  }
}

TEST_F(TradeInfo, MovingTheProgramFolderKeepsTheCache) {
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  ASSERT_TRUE(Save(0, 7, "demo"));
  // Closes the database before its files are copied, so the copy does not depend on an open
  // connection.
  CStorvik::ReleaseInstance();
  TempHome moved;
  std::filesystem::copy(home.Path("DATA"), moved.Path("DATA"));
  ASSERT_TRUE(Store().InitTradeInfo(CString::FromUtf8(moved.Path()) + u"config\\zksvrdemo.ini"));
  EXPECT_EQ("demo", Load(0, 7));
  // The store is using files in the moved folder, and that object is destroyed when the test ends,
  // before TearDown runs.
  CStorvik::ReleaseInstance();
}

TEST_F(TradeInfo, NothingIsLoadedOrSavedWithoutAnEnvironment) {
  EXPECT_EQ("<missing>", Load(0, 7));
  EXPECT_FALSE(Save(0, 7, "x"));
  ASSERT_TRUE(Store().InitTradeInfo(Demo()));
  ASSERT_TRUE(Save(0, 7, "x"));
  // An empty path is refused and also drops the environment set before, so the record just saved
  // cannot be reached afterwards.
  EXPECT_FALSE(Store().InitTradeInfo(u""));
  EXPECT_EQ("<missing>", Load(0, 7));
  EXPECT_FALSE(Save(0, 7, "y"));
}

// No InitTradeInfo call is made here: hand information does not need an environment.
TEST_F(TradeInfo, HandInformationIsKeptPerUser) {
  EXPECT_TRUE(Store().SaveUserHandInfo(u"alice", 3, 4));
  EXPECT_TRUE(Store().SaveUserHandInfo(u"bob", 1, 2));
  EXPECT_TRUE(Store().SaveUserHandInfo(u"alice", -5, 6));
  EXPECT_FALSE(Store().SaveUserHandInfo(u"", 1, 1));
  // The store lets go of the database before the test opens the same file itself to look at the
  // rows.
  CStorvik::ReleaseInstance();

  SqliteDb db;
  ASSERT_TRUE(db.OpenReadOnly(home.Path("DATA/tradeinfo.db")));
  SqliteStatement q = db.Prepare("SELECT value1, value2 FROM hand_info ORDER BY value1");
  std::vector<std::pair<std::int64_t, std::int64_t>> rows;
  while (q.Step()) rows.push_back({q.Int(0), q.Int(1)});
  // Three accepted saves leave two rows: alice's second save replaced 3, 4 with -5, 6. Sorting by
  // value1 puts her row first whatever the storage order.
  EXPECT_EQ((std::vector<std::pair<std::int64_t, std::int64_t>>{{-5, 6}, {1, 2}}), rows);
}

}  // namespace
