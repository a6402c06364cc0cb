/*
 * Drives CState with hand-made net-state, login-state and trade-server reports and checks what
 * comes out: the fields it keeps, the changes posted to its windows, the logins that reach the
 * fake libraries and the log lines. A net-state report sets one of three fields, and state 3 can
 * also mark stock or derivative data as present. A later login-state report uses up that mark to
 * clear the matching market kinds in the CData hub. Posts are seen only after PumpMessages, and
 * windows, journal and fakes hold what they received until emptied, so the tests discard what
 * their set-up produced before they compare.
 */
#include <gtest/gtest.h>

#include <functional>

#include "MarketTestSupport.h"
#include "core/Config.h"

namespace {

using StateLines = std::vector<std::string>;
using Posts = std::vector<std::pair<int, long long>>;

class StateTest : public MarketDataTest {
 protected:
  void SetUp() override {
    MarketDataTest::SetUp();
    // This account is the name the login rows expect. CConfig is shared between tests, so TearDown
    // empties it again.
    CConfig::GetInstance()->SetLoginAccount(u"80012345", u"", 0);
    BindFakes();
    state.AddWnd(wnd.hwnd);
    journal.Take();
  }
  void TearDown() override {
    CConfig::GetInstance()->SetLoginAccount(u"", u"", 0);
    MarketDataTest::TearDown();
  }

  // The logins the fakes received: "candle <name>" or "quote <name>".
  static StateLines Logins() {
    // Candle logins are listed before quote logins, whatever order they were made in.
    StateLines out;
    for (const auto& c : FakeKDataLibrary::Candle().CallsOf(10)) out.push_back("candle " + CString(c.text.c_str()).ToUtf8());
    for (const auto& c : FakeKDataLibrary::Quote().CallsOf(10)) out.push_back("quote " + CString(c.text.c_str()).ToUtf8());
    return out;
  }

  CState state;
  RecordingWindow wnd;
};

TEST_F(StateTest, ReportsSetTheirFieldAndAreAnnouncedUnlessAFailureRepeats) {
  struct Fields {
    int type1, other, kind1;
    bool operator==(const Fields&) const = default;
  };
  struct Row {
    const char* what;
    Fields before;
    NetStateRecord report;  // state, server type, kind
    Posts posts;
    StateLines logins;
    Fields after;
    // The former value of the field the report addresses, which need not be the type-1 field: a
    // kind-1 report over {0, 0, 3} logs 3.
    int oldLogged;
  };
  // With kind 0, server type 1 goes to the first field and types 2 and 5 to the second. Kinds 1
  // and 2 go to the third whatever the server type: {4, 1, 2} over {0, 0, 3} gives {0, 0, 4}.
  const Row rows[] = {
      {"a changed type-1 state posts 18 and 39", {0, 0, 0}, {2, 1, 0}, {{18, 0}, {39, 0}}, {}, {2, 0, 0}, 0},
      {"an equal report posts only 39 and still logs in", {1, 0, 0}, {1, 1, 0}, {{39, 0}}, {"quote 80012345"},
       {1, 0, 0}, 1},
      {"state 1 of kind 0 logs in to quotefetch", {0, 0, 0}, {1, 1, 0}, {{18, 0}, {39, 0}}, {"quote 80012345"},
       {1, 0, 0}, 0},
      {"state 1 of a non-zero kind logs in to candlefetch", {0, 0, 0}, {1, 2, 1}, {{18, 0}, {39, 0}},
       {"candle 80012345"}, {0, 0, 1}, 0},
      {"other server types keep their own field", {0, 0, 0}, {1, 2, 0}, {{18, 0}, {39, 0}}, {"quote 80012345"},
       {0, 1, 0}, 0},
      {"type 1 at 4: state 4 changing another field posts nothing", {4, 0, 0}, {4, 2, 0}, {}, {}, {4, 4, 0}, 0},
      {"type 1 at 4: state 4 for the type-1 field changes nothing, posts 39", {4, 0, 0}, {4, 1, 0}, {{39, 0}}, {},
       {4, 0, 0}, 4},
      {"kind 1, state 4 changing the kind-1 field posts nothing", {0, 0, 3}, {4, 1, 1}, {}, {}, {0, 0, 4}, 3},
      {"kind 2, state 4 is announced", {0, 0, 3}, {4, 1, 2}, {{18, 0}, {39, 0}}, {}, {0, 0, 4}, 3},
      {"state 3 of type 1 marks stock data", {1, 0, 0}, {3, 1, 0}, {{18, 0}, {39, 0}}, {}, {3, 0, 0}, 1},
      {"any other state is stored and logged", {0, 7, 0}, {9, 5, 0}, {{18, 0}, {39, 0}}, {}, {0, 9, 0}, 7},
  };
  for (const Row& r : rows) {
    // Each row needs a CState of its own, since fields and data marks outlast the report that set
    // them.
    CState s;
    s.AddWnd(wnd.hwnd);
    // The fields are set through reports of their own, then forgotten.
    s.ChangeNetState({r.before.type1, 1, 0});
    s.ChangeNetState({r.before.other, 2, 0});
    s.ChangeNetState({r.before.kind1, 2, 1});
    // The set-up's posts must be delivered before the window's list is emptied; left in the queue,
    // they would be counted with those of the tested report.
    PumpMessages();
    wnd.received.clear();
    FakeKDataLibrary::ResetBoth();
    journal.Take();

    s.ChangeNetState(r.report);
    PumpMessages();
    EXPECT_EQ(Changes(wnd), r.posts) << r.what;
    EXPECT_EQ(Logins(), r.logins) << r.what;
    EXPECT_EQ((Fields{s.GetNetState(), s.GetOtherNetState(), s.GetKindNetState()}), r.after) << r.what;
    const StateLines log = journal.TakeLog();
    ASSERT_FALSE(log.empty()) << r.what;
    // The change is logged even in the rows that post nothing. Only the first line is compared, as
    // others may follow it.
    EXPECT_EQ(log[0], "4 Change net state, old state:" + std::to_string(r.oldLogged) +
                          ", new state:" + std::to_string(r.report.state) + ", server type:" +
                          std::to_string(r.report.serverType) + ". kind:" + std::to_string(r.report.kind))
        << r.what;
  }
}

// Type 1 marks stock data and type 2 derivative data. Type 5 is tried on a second CState, because
// the marks already set on the first would hide the result.
TEST_F(StateTest, StateThreeMarksTheDataOfItsServerType) {
  state.ChangeNetState({3, 1, 0});
  EXPECT_TRUE(state.HasStockData());
  EXPECT_FALSE(state.HasDerivData());
  state.ChangeNetState({3, 2, 1});
  EXPECT_TRUE(state.HasDerivData());
  CState other;
  other.ChangeNetState({3, 5, 0});
  EXPECT_FALSE(other.HasStockData());
  EXPECT_FALSE(other.HasDerivData());
}

TEST_F(StateTest, LoginStateReportsDropTheMarketDataOncePerConnection) {
  RecordingWindow quoteWnd;
  CData::GetInstance()->GetMarketData()->AddWnd(quoteWnd.hwnd);
  // Both marks are set first; without them the clearing rows below would find nothing to clear.
  state.ChangeNetState({3, 1, 0});
  state.ChangeNetState({3, 2, 1});
  PumpMessages();
  wnd.received.clear();
  journal.Take();

  struct Row {
    const char* what;
    LoginStateRecord report;  // server kind, state, user type
    Posts statePosts;
    int quoteClears;  // kind-29 posts to the quote store's windows
    StateLines log;
  };
  // The rows run in order on one CState and depend on the marks left by the rows before. The
  // negative report leaves the derivative mark, so the next row still clears; kinds 4 and 1 share
  // the stock mark, so the first of them uses it up.
  const Row rows[] = {
      {"a negative state posts 22 with it and clears nothing", {2, -3, 0}, {{22, -3}}, 0, {}},
      {"kind 2 clears market kinds 2 and 3", {2, 0, 0}, {}, 2, {"4 Clear deriv data."}},
      {"a second kind-2 report clears nothing", {2, 0, 0}, {}, 0, {}},
      {"kind 3 is not a clearing kind", {3, 0, 0}, {}, 0, {}},
      {"kind 4 clears stock data", {4, 0, 0}, {}, 1, {"4 Clear stock data."}},
      {"kind 1 after that clears nothing", {1, 0, 0}, {}, 0, {}},
  };
  for (const Row& r : rows) {
    state.ClearData(r.report);
    PumpMessages();
    EXPECT_EQ(Changes(wnd), r.statePosts) << r.what;
    EXPECT_EQ(int(Changes(quoteWnd).size()), r.quoteClears) << r.what;
    EXPECT_EQ(journal.TakeLog(), r.log) << r.what;
    wnd.received.clear();
    quoteWnd.received.clear();
  }
  EXPECT_FALSE(state.HasStockData());
  EXPECT_FALSE(state.HasDerivData());
}

TEST_F(StateTest, TheClearedMarketKindsAreTwoAndThreeForDerivativesAndFourForStocks) {
  // The hub of this test drops ticks through a tick store that records the kinds.
  struct RecDetail : CDetailData {
    explicit RecDetail(std::vector<int>& k) : kinds(k) {}
    void ClearCodesOfKind(std::uint8_t kind) override { kinds.push_back(kind); }
    std::vector<int>& kinds;
  };
  std::vector<int> kinds;
  // The hub takes its stores when it is created, so the fixture's hub is deleted and another built
  // around the recording store.
  CData::DeleteInstance();
  CData::Stores stores;
  stores.detail = std::make_unique<RecDetail>(kinds);
  CData::CreateInstance(std::move(stores));
  state.ChangeNetState({3, 2, 1});
  state.ClearData({2, 0, 0});
  // Adds nothing, because the first report used up the mark; a repeated clear would give {2, 3, 2,
  // 3, 4}.
  state.ClearData({2, 0, 0});
  state.ChangeNetState({3, 1, 0});
  state.ClearData({1, 0, 0});
  EXPECT_EQ(kinds, (std::vector<int>{2, 3, 4}));
}

TEST_F(StateTest, TheLoginNameIsTheAccountCutTo80OrAGuestNumber) {
  const CString longName = CString(u"A") + CString(std::u16string(99, u'b').c_str());  // 100 characters
  CConfig::GetInstance()->SetLoginAccount(longName, u"", 0);
  journal.Take();
  state.ChangeNetState({1, 1, 0});
  ASSERT_EQ(FakeKDataLibrary::Quote().CallsOf(10).size(), 1u);
  EXPECT_EQ(FakeKDataLibrary::Quote().CallsOf(10)[0].text, longName.Left(80).GetString());
  EXPECT_EQ(journal.TakeLog()[1], "3 Market login name of 100 characters cut to 80.");

  SetGuestLoginQuery([] { return true; });
  vclock::SetTestClock(1'700'000'000'000);
  // The state is already 1 after the first round, yet each equal report logs in again, which gives
  // fifty guest names from fifty clock values.
  for (int i = 0; i < 50; ++i) {
    FakeKDataLibrary::ResetBoth();
    state.ChangeNetState({1, 2, 1});
    const auto logins = FakeKDataLibrary::Candle().CallsOf(10);
    ASSERT_EQ(logins.size(), 1u);
    const std::string name = CString(logins[0].text.c_str()).ToUtf8();
    ASSERT_FALSE(name.empty());
    // Checked before std::stoi, which would accept digits followed by other characters.
    ASSERT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
    const int number = std::stoi(name);
    EXPECT_GE(number, 1) << name;
    EXPECT_LE(number, 499) << name;
    vclock::Advance(1'000);  // another seed
  }
}

TEST_F(StateTest, TradeServerStateDataSourceAndSave) {
  state.SetTradeServerState(3);
  EXPECT_EQ(state.GetTradeServerState(), 3);
  state.SetDataSourceConnected(true);
  state.SetDataSourceConnected(false);
  state.SetReconnectFlag(1);
  state.SetCallbacksEnabled(true);
  // The three reports leave 3, 4 and 1 in the three fields. None is 2, so the 2s read after Save
  // must come from Save.
  state.ChangeNetState({3, 1, 0});
  state.ChangeNetState({4, 2, 0});
  state.ChangeNetState({1, 2, 1});
  PumpMessages();
  // The trade-server and data-source changes were made first, so their posts precede those of the
  // net states, which are not compared here.
  EXPECT_EQ(Changes(wnd).front(), (std::pair<int, long long>{21, 0}));
  EXPECT_EQ(Changes(wnd)[1], (std::pair<int, long long>{33, 0}));

  state.Save();
  EXPECT_EQ(state.GetNetState(), 2);
  EXPECT_EQ(state.GetOtherNetState(), 2);
  EXPECT_EQ(state.GetKindNetState(), 2);
  EXPECT_EQ(state.GetReconnectFlag(), 0);
  EXPECT_EQ(state.GetTradeServerState(), 0);
  // Kept: the markers, the data-source flag and the callbacks flag.
  EXPECT_TRUE(state.HasStockData());
  EXPECT_FALSE(state.IsDataSourceConnected());
  EXPECT_TRUE(state.IsCallbacksEnabled());
}

}  // namespace
