// Every load of the store follows the same two-call protocol; each case runs against
// every load operation.
#include <functional>

#include "StorvikFixture.h"

namespace {

// The values 0, 1 and 2 are used as indexes into the name and type arrays below and as offsets for
// trade groups, so those arrays must keep this sequence.
enum Key { kPresent, kEmpty, kMissing };

struct LoadOp {
  const char* name;
  // Sets up a store holding kFixtureBlob under kPresent and a zero-length blob under kEmpty.
  std::function<void(StorvikFixture&, CStorvik&)> prepare;
  // Brings the different parameter lists to one shape: the key picks the blob, and the int carries
  // the buffer size in and the reported size out.
  std::function<BOOL(CStorvik&, Key, void*, int&)> load;
};

const CString kNames[] = {u"最新页面", u"empty", u"nothing"};

// A failed ASSERT returns only from this function, so the test checks HasFatalFailure after
// calling prepare.
void SaveUserBlobs(CStorvik& s) {
  ASSERT_TRUE(s.OpenDb(u"trader"));
  ASSERT_TRUE(s.SavUserConfigParamBlobInfo(DB_CONFIG_FONT, kFixtureBlob.data(), int(kFixtureBlob.size())));
  // Null data with size 0 is a valid save. It creates a blob that is present but has no bytes,
  // which the loads must tell apart from a missing one.
  ASSERT_TRUE(s.SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, 0));
  ASSERT_TRUE(s.SavUserLayoutBlobInfo(DB_CONFIG_PAGE, kNames[kPresent], 0, 1, kFixtureBlob.data(),
                                      int(kFixtureBlob.size())));
  ASSERT_TRUE(s.SavUserLayoutBlobInfo(DB_CONFIG_PAGE, kNames[kEmpty], 1, 0, nullptr, 0));
}

BOOL LoadTradeInfo(CStorvik& s, Key key, void* buf, int& size) {
  tagTradeInfoDB info;
  info.nListType = 0;
  // Groups 100 and 101 are saved by prepare; 102, for kMissing, is not.
  info.dwGroupId = DWORD(100 + key);
  info.pData = static_cast<BYTE*>(buf);
  info.nDataSize = size;
  BOOL ok = s.LoadTradeInfoBlobInfo1(&info);
  // Copied back on failure too, because a buffer that is too small must still learn the needed
  // size.
  size = info.nDataSize;
  return ok;
}

const LoadOp kOps[] = {
    {"LoadUserConfigParamBlobInfo", [](StorvikFixture&, CStorvik& s) { SaveUserBlobs(s); },
     [](CStorvik& s, Key k, void* buf, int& size) {
       const int types[] = {DB_CONFIG_FONT, DB_CONFIG_SWITCH, DB_CONFIG_WATCH_LIST};
       return s.LoadUserConfigParamBlobInfo(types[k], buf, size);
     }},
    {"LoadUserLayoutBlobInfo", [](StorvikFixture&, CStorvik& s) { SaveUserBlobs(s); },
     [](CStorvik& s, Key k, void* buf, int& size) { return s.LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, kNames[k], buf, size); }},
    {"LoadDefaultConfigParamBlobInfo", [](StorvikFixture& f, CStorvik&) { f.BuildDefault(); },
     [](CStorvik& s, Key k, void* buf, int& size) {
       const int types[] = {DB_CONFIG_FONT, DB_CONFIG_SWITCH, DB_CONFIG_PAGE};
       return s.LoadDefaultConfigParamBlobInfo(types[k], buf, size);
     }},
    {"LoadDefaultLayoutBlobInfo", [](StorvikFixture& f, CStorvik&) { f.BuildDefault(); },
     [](CStorvik& s, Key k, void* buf, int& size) {
       // The last name is an existing one plus a trailing space, so this missing case also
       // requires names to be compared exactly.
       const CString names[] = {u"经典 黑", u"empty", u"经典白 "};
       return s.LoadDefaultLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, names[k], buf, size);
     }},
    {"LoadTradeInfoBlobInfo1",
     [](StorvikFixture& f, CStorvik& s) {
       ASSERT_TRUE(s.InitTradeInfo(CString::FromUtf8(f.home.Path("config/zksvrdemo.ini"))));
       for (Key k : {kPresent, kEmpty}) {
         tagTradeInfoDB info;
         info.dwGroupId = DWORD(100 + k);
         // For kEmpty the data pointer and size keep their defaults, which makes the saved blob
         // zero-length.
         if (k == kPresent) {
           info.pData = const_cast<BYTE*>(kFixtureBlob.data());
           info.nDataSize = int(kFixtureBlob.size());
         }
         ASSERT_TRUE(s.SaveTradeInfoBlobInfo1(&info));
       }
     },
     LoadTradeInfo},
};

// GoogleTest finds this by argument-dependent lookup and prints the operation's name as the
// parameter value instead of its raw bytes.
void PrintTo(const LoadOp& op, std::ostream* os) { *os << op.name; }

struct Case {
  const char* what;
  Key key;
  int buffer;  // -1: a null buffer, else the size passed with a real buffer
  BOOL result;
  int size;     // the size reported back
  bool copied;  // the blob's bytes are in the buffer
};

// The present blob has ten bytes, so buffers of 9, 10 and 16 cover too small, exact and larger.
// The reported size is the blob's, not the buffer's: 16 goes in and 10 comes back.
const Case kCases[] = {
    {"null buffer asks for the size", kPresent, -1, TRUE, 10, false},
    {"buffer of that size gets the bytes", kPresent, 10, TRUE, 10, true},
    {"larger buffer gets the bytes, no more", kPresent, 16, TRUE, 10, true},
    {"smaller buffer fails with the needed size", kPresent, 9, FALSE, 10, false},
    {"zero-sized buffer fails with the needed size", kPresent, 0, FALSE, 10, false},
    {"missing blob, null buffer", kMissing, -1, FALSE, 0, false},
    {"missing blob, buffer", kMissing, 16, FALSE, 0, false},
    {"zero-length blob is present", kEmpty, -1, TRUE, 0, false},
    {"zero-length blob into a buffer", kEmpty, 16, TRUE, 0, false},
};

class TwoCallLoad : public StorvikFixture, public ::testing::WithParamInterface<LoadOp> {};

TEST_P(TwoCallLoad, FollowsTheProtocol) {
  const LoadOp& op = GetParam();
  op.prepare(*this, Store());
  ASSERT_FALSE(HasFatalFailure());
  constexpr std::uint8_t kGuard = 0xCD;
  constexpr int kPad = 8;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // 8 guard bytes, 16 for the largest buffer, and 8 more guards make 32. The buffer starts at
    // index 8, so a full copy may change only bytes 8 to 17.
    std::vector<std::uint8_t> area(std::size_t(kPad + 16 + kPad), kGuard);
    // With a null buffer the incoming size has no meaning. The odd 12345 shows that the load
    // overwrites it, also with 0 when the blob is missing.
    int size = c.buffer < 0 ? 12345 : c.buffer;
    BOOL result = op.load(Store(), c.key, c.buffer < 0 ? nullptr : area.data() + kPad, size);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.size, size);
    std::size_t written = c.copied ? kFixtureBlob.size() : 0;
    if (c.copied) {
      EXPECT_TRUE(std::equal(kFixtureBlob.begin(), kFixtureBlob.end(), area.begin() + kPad));
    }
    // Checks the unused part of the buffer as well as the guards. In the 9-byte case written is 0,
    // so even a partial copy before the failure is caught.
    for (std::size_t i = 0; i < area.size(); ++i) {
      bool inBlob = i >= std::size_t(kPad) && i < kPad + written;
      if (!inBlob) {
        ASSERT_EQ(kGuard, area[i]) << "byte " << i << " was written";
      }
    }
  }
}

// GoogleTest allows only letters, digits and underscores in these suffixes, so each name in kOps
// must stay a plain, unique identifier.
INSTANTIATE_TEST_SUITE_P(EveryLoad, TwoCallLoad, ::testing::ValuesIn(kOps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
