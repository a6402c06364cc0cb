// Named layout blobs and their per-type lists: which call changes the blob, which the
// list entry, and in what order the list comes back.
#include "StorvikFixture.h"

namespace {

class LayoutList : public StorvikFixture {
 public:
  // The base must run first: it releases the previous instance, which would also drop a database
  // opened before it. If the ASSERT fails, GoogleTest skips the test body.
  void SetUp() override {
    StorvikFixture::SetUp();
    ASSERT_TRUE(Store().OpenDb(u"trader"));
  }

  // a and b come back as the order and selected fields of the list entry, which List prints in
  // that sequence.
  BOOL Save(int type, const CString& name, int a, int b, const std::string& bytes) {
    return Store().SavUserLayoutBlobInfo(type, name, a, b, bytes.data(), int(bytes.size()));
  }

  // The stored blob as text, or "<missing>".
  std::string Blob(int type, const CString& name) {
    int size = 0;
    if (!Store().LoadUserLayoutBlobInfo(type, name, nullptr, size)) return "<missing>";
    // data() of a std::string is not null even when it is empty, so a zero-length blob still goes
    // through a real buffer load and gives "".
    std::string bytes(std::size_t(size), '\0');
    if (!Store().LoadUserLayoutBlobInfo(type, name, bytes.data(), size)) return "<failed>";
    return bytes;
  }

  // The list as "name:a:b" entries joined by ",".
  std::string List(int type) {
    LayoutInfoList list;
    // An empty list must still load successfully; "" from this helper does not stand for a
    // failure.
    EXPECT_TRUE(Store().LoadUserAllLayoutBlobInfo(type, list));
    std::string out;
    for (const auto& e : list) {
      if (!out.empty()) out += ",";
      out += e.name.ToUtf8() + ":" + std::to_string(e.order) + ":" + std::to_string(e.selected);
    }
    return out;
  }
};

TEST_F(LayoutList, SavingANewNameAppendsAndAnExistingNameKeepsItsPlace) {
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"A", 0, 1, "a1"));
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"B", 1, 0, "b1"));
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"C", 2, 0, "c1"));
  // Order 9 would move A behind B and C if the list were sorted by it. A stays first, and only its
  // ints and blob change.
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"A", 9, 0, "a2"));
  EXPECT_EQ("A:9:0,B:1:0,C:2:0", List(DB_CONFIG_PAGE));
  EXPECT_EQ("a2", Blob(DB_CONFIG_PAGE, u"A"));
}

TEST_F(LayoutList, SavingTheListReplacesOrderAndIntsAndLeavesBlobsAlone) {
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"A", 0, 1, "a"));
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"B", 1, 0, "b"));
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"C", 2, 0, "c"));
  // The vector's sequence decides the places, not the order field: N has -5 and still comes back
  // last.
  LayoutInfoList list = {{u"C", 0, 1}, {u"A", 1, 0}, {u"N", -5, 7}};
  ASSERT_TRUE(Store().SaveUserAllLayoutBlobInfo(DB_CONFIG_PAGE, list));
  EXPECT_EQ("C:0:1,A:1:0,N:-5:7", List(DB_CONFIG_PAGE));
  // B left the list but keeps its blob; N is listed without one.
  EXPECT_EQ("b", Blob(DB_CONFIG_PAGE, u"B"));
  EXPECT_EQ("<missing>", Blob(DB_CONFIG_PAGE, u"N"));
  // A later save of a name appends after the replaced list.
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"B", 3, 0, "b2"));
  EXPECT_EQ("C:0:1,A:1:0,N:-5:7,B:3:0", List(DB_CONFIG_PAGE));
  // An empty list is valid input. It clears the entries of the type, yet the blob of C can still
  // be loaded below.
  ASSERT_TRUE(Store().SaveUserAllLayoutBlobInfo(DB_CONFIG_PAGE, {}));
  EXPECT_EQ("", List(DB_CONFIG_PAGE));
  EXPECT_EQ("c", Blob(DB_CONFIG_PAGE, u"C"));
}

TEST_F(LayoutList, DeletingRemovesTheBlobAndItsEntry) {
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"A", 0, 0, "a"));
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"B", 1, 1, "b"));
  ASSERT_TRUE(Store().DelUserLayoutBlobInfo(DB_CONFIG_PAGE, u"A"));
  EXPECT_EQ("B:1:1", List(DB_CONFIG_PAGE));
  EXPECT_EQ("<missing>", Blob(DB_CONFIG_PAGE, u"A"));
  // Deleting what is not there is no error (the frame deletes the latest page before saving it).
  EXPECT_TRUE(Store().DelUserLayoutBlobInfo(DB_CONFIG_PAGE, u"A"));
  // A deleted name that is saved again goes to the end.
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"A", 0, 0, "a2"));
  // A was first before the deletion. Its order of 0 does not bring it back there.
  EXPECT_EQ("B:1:1,A:0:0", List(DB_CONFIG_PAGE));
}

// Type and name together identify a layout, so deleting X as a page leaves the colour scheme X
// with its blob and its ints.
TEST_F(LayoutList, TypesAreKeptApart) {
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"X", 0, 1, "page"));
  ASSERT_TRUE(Save(DB_CONFIG_COLOUR_SCHEME, u"X", 3, 44, "scheme"));
  ASSERT_TRUE(Store().DelUserLayoutBlobInfo(DB_CONFIG_PAGE, u"X"));
  EXPECT_EQ("", List(DB_CONFIG_PAGE));
  EXPECT_EQ("X:3:44", List(DB_CONFIG_COLOUR_SCHEME));
  EXPECT_EQ("scheme", Blob(DB_CONFIG_COLOUR_SCHEME, u"X"));
}

TEST_F(LayoutList, NamesCompareExactly) {
  // The names differ in one Chinese character, in case, in a trailing space, or are empty.
  // Folding, trimming or refusing any of them would leave fewer than six entries.
  const CString names[] = {u"最新页面", u"最新頁面", u"Page", u"page", u"page ", u""};
  // Each blob is the digit of its index, so two names sharing a record would show as a wrong digit
  // below.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Save(DB_CONFIG_PAGE, names[i], i, 0, std::string(1, char('0' + i))));
  EXPECT_EQ("最新页面:0:0,最新頁面:1:0,Page:2:0,page:3:0,page :4:0,:5:0", List(DB_CONFIG_PAGE));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(1, char('0' + i)), Blob(DB_CONFIG_PAGE, names[i])) << i;
}

TEST_F(LayoutList, BadSaveInputIsRefusedAndLosesNothing) {
  ASSERT_TRUE(Save(DB_CONFIG_PAGE, u"A", 0, 1, "kept"));
  ASSERT_TRUE(Store().SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, "kept", 4));
  // Without an environment trade saves fail whatever their input, so one is set up to make the bad
  // data the reason for the refusal.
  ASSERT_TRUE(Store().InitTradeInfo(u"config\\zksvrdemo.ini"));
  tagTradeInfoDB info;
  info.pData = reinterpret_cast<BYTE*>(const_cast<char*>("kept"));
  info.nDataSize = 4;
  ASSERT_TRUE(Store().SaveTradeInfoBlobInfo1(&info));
  // Either half of the pair can be wrong: null data with a positive size, or a negative size with
  // a real pointer. Null with size 0 is not listed because it validly saves a zero-length blob.
  const struct {
    const char* data;
    int size;
  } bad[] = {{nullptr, 4}, {"x", -1}};
  for (const auto& b : bad) {
    // Cleared in each round, so a refusal logged for the first bad input cannot satisfy the check
    // for the second.
    LogCapture::Lines().clear();
    EXPECT_FALSE(Store().SavUserLayoutBlobInfo(DB_CONFIG_PAGE, u"A", 5, 5, b.data, b.size));
    EXPECT_FALSE(Store().SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, b.data, b.size));
    info.pData = reinterpret_cast<BYTE*>(const_cast<char*>(b.data));
    info.nDataSize = b.size;
    EXPECT_FALSE(Store().SaveTradeInfoBlobInfo1(&info));
    EXPECT_TRUE(LogCapture::Has(1, "refused"));
  }
  // Still 0:1 and not 5:5: a refused save must leave the list entry alone as well as the blob.
  EXPECT_EQ("A:0:1", List(DB_CONFIG_PAGE));
  EXPECT_EQ("kept", Blob(DB_CONFIG_PAGE, u"A"));
  int size = 0;
  EXPECT_TRUE(Store().LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, size));
  EXPECT_EQ(4, size);
  // Type and group are left at their defaults, as in info above, so this reads the record saved at
  // the start.
  tagTradeInfoDB header;
  EXPECT_TRUE(Store().LoadTradeInfoBlobInfo1(&header));
  EXPECT_EQ(4, header.nDataSize);
}

}  // namespace
