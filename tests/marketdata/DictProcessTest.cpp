/*
 * Files small dictionaries against fakes and checks what follows: the notices sent to a window,
 * the quote requests, the categories and the subscribed codes. The fake quote library records its
 * calls as bytes, which QuoteRequests turns into lines of text that can be compared with
 * StartupRequests. QuoteRequests and Kinds both empty what they read, so calling them before File
 * drops older traffic and calling them after it shows what that one dictionary caused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DictTestSupport.h"
#include "core/DataChangeKind.h"

namespace {

// The quote requests the fake quotefetch received: "zixuan <id> <code>", "page <id> <key> <sort>
// <order> <count>", "cancel <id>".
std::vector<std::string> QuoteRequests() {
  std::vector<std::string> out;
  for (const FakeKDataLibrary::Call& c : FakeKDataLibrary::Quote().Calls()) {
    if (c.slot == 2) {
      ZiXuanRequest r;
      // A call is kept as plain bytes, so the struct is copied out rather than read through a cast
      // pointer, which might be misaligned. The codes come from c.codes, not from the copied
      // struct.
      std::memcpy(&r, c.bytes.data(), sizeof r);
      std::string line = "zixuan " + std::to_string(r.requestId);
      for (int code : c.codes) line += " " + std::to_string(code);
      out.push_back(line);
    } else if (c.slot == 1) {
      MarketPageRequest r;
      std::memcpy(&r, c.bytes.data(), sizeof r);
      out.push_back("page " + std::to_string(r.requestId) + " " + std::to_string(r.typeKey) + " " +
                    std::to_string(r.sortKey) + " " + std::to_string(r.order) + " " + std::to_string(r.count));
    } else if (c.slot == 6) {
      out.push_back("cancel");
    }
  }
  FakeKDataLibrary::ResetBoth();
  return out;
}

class DictProcessTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    BindFakes();
    Dict()->AddWnd(window.hwnd);
    for (int code : {0x313031, 0x313131, 0x313231}) trade.Know(code, true);
  }
  // Three codes in 0x80301 and 0x80302, one in 0x80303; 0x80304, 0x80306 and 0x80307 stay empty.
  static std::vector<DictRecord> Records() {
    return {Record(0x313031, u"XAUUSD", 1, 3, 8, u"黄金"), Record(0x313131, u"EURUSD", 2, 3, 8, u"欧元"),
            Record(0x313231, u"USDCNY", 3, 3, 8, u"人民币"), Record(0x323031, u"XAGUSD", 1, 3, 8, u"白银"),
            Record(0x323131, u"GBPUSD", 2, 3, 8, u"英镑")};
  }
  // The kinds the window received since the last call.
  std::vector<int> Kinds() {
    PumpMessages();
    std::vector<int> kinds;
    for (const auto& [kind, lParam] : Changes(window)) kinds.push_back(kind);
    window.received.clear();
    return kinds;
  }
  // The start-up requests with request ids counted from `id`.
  static std::vector<std::string> StartupRequests(int id) {
    auto n = [&](int k) { return std::to_string(id + k); };
    // Each request takes the next id, so the order of this list is part of the check. The last
    // number of a page line is the size of its category: 2 for 0x80301 with XAUUSD and XAGUSD, 1
    // for 0x80303 with USDCNY, 0 for the empty ones.
    return {"zixuan " + n(0) + " " + std::to_string(0x313031), "zixuan " + n(1) + " " + std::to_string(0x313131),
            "page " + n(2) + " " + std::to_string(0x80301) + " 0 0 2",
            "page " + n(3) + " " + std::to_string(0x80302) + " 0 0 2",
            "page " + n(4) + " " + std::to_string(0x80304) + " 0 0 0",
            "page " + n(5) + " " + std::to_string(0x80306) + " 0 0 0",
            "page " + n(6) + " " + std::to_string(0x80303) + " 0 0 1",
            "page " + n(7) + " " + std::to_string(0x80307) + " 8 2 0"};
  }

  RecordingWindow window;
};

TEST_F(DictProcessTest, FirstDictionaryOfASessionAsksForTheStartupQuotesAndPages) {
  const std::vector<int> dictKinds = {kKindDictMerged, kKindDictSecondNotice, kKindDictThirdNotice};
  // The steps share one session and depend on their order: the second dictionary asks for nothing
  // because the first one already did. Once the quote connection is logged in, each dictionary
  // asks again, until the two Save calls bring back the behaviour of a new session.
  struct Step {
    const char* what;
    std::function<void()> before;
    bool requests;
  } steps[] = {
      {"first dictionary", [] {}, true},
      {"second dictionary", [] {}, false},
      {"quote connection logged in", [] { CState::GetInstance()->ChangeNetState({3, 1, 0}); }, true},
      {"still logged in", [] {}, true},
      {"after the hub's Save",
       [] {
         CState::GetInstance()->Save();
         CData::GetInstance()->Save();
       },
       true},
      {"second since Save", [] {}, false},
  };
  for (const Step& s : steps) {
    s.before();
    QuoteRequests();
    Kinds();
    // The counter holds the id that the next request will take, so it is read after s.before() and
    // ahead of File.
    const int id = MarketRequestCounter.load();
    File(Records());
    EXPECT_EQ(Kinds(), dictKinds) << s.what;
    EXPECT_EQ(QuoteRequests(), s.requests ? StartupRequests(id) : std::vector<std::string>{}) << s.what;
  }
}

TEST_F(DictProcessTest, EachCodeIsFiledUnderItsTypeKeyAndItsKind) {
  File(Records());
  struct Case {
    DWORD key;
    std::vector<int> codes;
  } cases[] = {
      {0x80301, {0x323031, 0x313031}},  // XAGUSD before XAUUSD: code-text order
      {0x80302, {0x313131, 0x323131}},  // EURUSD, GBPUSD
      {0x80303, {0x313231}},
      {0x80000, {0x313131, 0x323131, 0x313231, 0x323031, 0x313031}},  // every kind-8 code by text
  };
  for (const Case& c : cases) {
    std::vector<int> codes;
    EXPECT_TRUE(FenLei()->GetCodes(c.key, &codes)) << std::hex << c.key;
    EXPECT_EQ(codes, c.codes) << std::hex << c.key;
  }
}

TEST_F(DictProcessTest, AnAccountInYuanKeepsTheUsdCnyPairSubscribed) {
  // The pair is looked up by its code text: a listed USDCNY is subscribed under its own id, here
  // 0x555555, and 0x313231 is used when the dictionary has no such text.
  struct Case {
    const char* what;
    const char16_t* currency;
    std::vector<DictRecord> records;
    int code;  // 0: nothing subscribed
  } cases[] = {
      {"USDCNY listed", u"CNY", {Record(0x555555, u"USDCNY", 3, 3, 8), Record(0x313031, u"XAUUSD", 1, 3, 8)}, 0x555555},
      {"USDCNY not listed", u"CNY", {Record(0x313031, u"XAUUSD", 1, 3, 8)}, 0x313231},
      {"account in USD", u"USD", {Record(0x555555, u"USDCNY", 3, 3, 8)}, 0},
  };
  for (const Case& c : cases) {
    // Codes subscribed for one case must not be active in the next, so the interface is made anew.
    // Its registry has to be fetched again afterwards, because a reference from the round before
    // would refer to a deleted object.
    CDataInterface::DeleteInstance();
    CData::GetInstance()->Save();
    trade.SetCurrency(c.currency);
    File(c.records);
    CSubscribeRegistry& registry = CDataInterface::GetInstance()->GetRegistry();
    EXPECT_EQ(registry.GetActiveCodes(), c.code ? std::vector<int>{c.code} : std::vector<int>{}) << c.what;
  }
}

TEST_F(DictProcessTest, BrokenMessagesFileNothing) {
  // Three records are announced with a null array, so the count alone must not lead to a read.
  const DictMessage noRecords{3, nullptr};
  Dict()->ProcessDict(&noRecords);
  Dict()->ProcessDict(nullptr);
  Dict()->SavePastDict(&noRecords);
  Dict()->SaveSpreadInfo(nullptr);
  EXPECT_TRUE(Kinds().empty());
  EXPECT_TRUE(QuoteRequests().empty());
  EXPECT_FALSE(Dict()->HasCode(0));
}

}  // namespace
