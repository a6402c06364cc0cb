// The trading controller and the requests a lost session carried away: what it records when the
// session goes (and that it tells nothing then), how a request not known yet is judged again as
// the lists change until its outcome is known, who owns the boxes that tell it, and that a login
// or a run after the box was answered tells nothing again.
#include <filesystem>
#include <functional>

#include "core/Config.h"
#include "trading/ControllerKit.h"
#include "marketdata/TimeHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace {

// The broker's clock when the requests below left.
constexpr __int64 kLostSent = 1717581590;

class LostRequestsControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The texts that tell lost requests, with the figures they take.
    const std::string told =
        "65650\tT65650\n65653\tT65653 %s %u\n65656\tT65656 %s\n65659\tT65659 %s\n65662\tT65662 %s %s %.2f\n"
        "65665\tT65665 %s %s %s %.2f %s\n65677\tT65677 %u\n65683\tT65683 %s %d\n65686\tT65686\n"
        "65692\tT65692 %s %s %s %.2f %s\n65695\tT65695\n65698\tT65698 %s %u %s\n8821\tT8821\n"
        "65668\tT65668 %u\n65674\tT65674 %u\n65689\tT65689 %s %s %.2f %s\n65671\tT65671 %u %s %.2f\n";
    for (const char* lang : {"langGB", "langBig5", "langEn"})
      home.Write(std::string("lang/") + lang + "/lexora.txt", FixtureTexts() + told);
    CTextRes::DestroyInstance();
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    SetTradeServerTime(kLostSent + 5);
    Start(FALSE);
    LoginUserInfo user;
    user.accountNumber = 80001;
    CTradeData::GetInstance()->SetUserInfo(user);
    frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0);
    shell.mainWindow = frame.m_hWnd;
    CUnansweredRequests::Instance().Clear();
  }
  void TearDown() override {
    CUnansweredRequests::Instance().Clear();
    SetTradeServerTime(0);
    if (frame.m_hWnd) frame.DestroyWindow();
    ControllerTest::TearDown();
  }
  static CPellantDlg& C() { return *g_pPellantDlg; }
  static CTradeData& Store() { return *CTradeData::GetInstance(); }
  // The lists of the logged-in account are in.
  static void ListsIn() {
    C().m_nSessionState[0] = sessionstate::kLoggedIn;
    C().m_bPositionsReceived = C().m_bOrdersReceived = C().m_bDealsReceived = TRUE;
  }
  // A request of `kind` as it left, registered as the order dialogs and the cancel register it.
  static SentTradeRequest Left(DWORD id, int kind, DWORD target = 0) {
    SentTradeRequest s;
    s.requestId = id, s.kind = kind, s.sentAt = s.stamp = kLostSent;
    s.order.symbol = u"XAUUSD", s.order.direction = 1, s.order.volume = 0.30, s.order.type = 2, s.order.price = 2300.00;
    s.order.time = kLostSent;
    if (kind == requestkind::kCancel) s.cancelId = target, s.order.type = 2;
    if (kind == requestkind::kMarket) s.order.type = 1;
    return s;
  }
  static VRM2_DATA_ORDER Resting(DWORD id, DWORD request) {
    VRM2_DATA_ORDER o;
    o.id = id, o.requestId = request, o.symbol = u"XAUUSD", o.direction = 1, o.type = 2, o.volume = 0.30, o.price = 2300.00;
    o.status = 1;
    return o;
  }
  static _st_Data2_Pos Open(DWORD id, double stopLoss = 0) {
    _st_Data2_Pos p;
    p.PositionId = id, p.symbol = u"XAUUSD", p.direction = 1, p.volume = 0.30, p.openPrice = 2310.00, p.StopLoss = stopLoss;
    return p;
  }
  // The broker's answer to a recheck of the lists, one page of each.
  static void Relisted(const std::vector<_st_Data2_Pos>& positions, const std::vector<VRM2_DATA_ORDER>& orders,
                       const std::vector<VRM2_DATA_DEAL>& deals = {}) {
    C().OnListsRecheckPage(positions, true);
    C().OnListsRecheckPage(orders, true);
    C().OnListsRecheckPage(deals, true);
  }
  static VRM2_DATA_DEAL Deal(DWORD id, DWORD position, BYTE reason) {
    VRM2_DATA_DEAL d;
    d.id = id, d.posid = position, d.Reason = reason, d.direction = 1, d.Symbol = u"XAUUSD", d.volume = 0.30;
    d.price = 2312.00, d.time = kLostSent + 20;
    return d;
  }
  std::string File() const { return home.Read("UserData/80001/UnansweredRequests.json"); }
  bool FileExists() const { return home.Exists("UserData/80001/UnansweredRequests.json"); }
  // The boxes since the last call: their texts, each checked to be owned by the shown frame.
  std::vector<CString> Boxes() {
    std::vector<CString> out;
    for (const FakeTradeShell::Box& b : shell.boxes) {
      EXPECT_EQ(b.owner, frame.m_hWnd) << "owned by the shown frame: " << b.text.ToUtf8();
      EXPECT_NE(b.owner, C().m_hWnd) << "never by the controller's hidden window";
      out.push_back(b.text);
    }
    shell.boxes.clear();
    return out;
  }

  CWnd frame;
};

// When the session goes, each request that left and is still registered is recorded, with what
// the lists held then, in the account's file; nothing else is; and no box says anything yet (the
// request is told once, when the lists of the next login show what became of it).
TEST_F(LostRequestsControllerTest, TheDropRecordsWhatLeftUnansweredAndTellsNothingYet) {
  using namespace requestkind;
  const struct {
    const char* name;
    bool left;        // the transport noted it as it left
    bool registered;  // no answer came (still in the registry)
    int kind;
    bool recorded;
  } rows[] = {
      {"a cancel that left unanswered", true, true, kCancel, true},
      {"a new pending order that left unanswered", true, true, kNewPending, true},
      {"a market order that left unanswered", true, true, kMarket, true},
      {"a request still registered that never left", false, true, kNewPending, false},
      {"a request that left and was answered", true, false, kCancel, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CUnansweredRequests::Instance().Clear();
    std::filesystem::remove(home.Path("UserData/80001/UnansweredRequests.json"));
    const DWORD id = 700;
    if (row.left) CUnansweredRequests::Instance().NoteSent(Left(id, row.kind, 200007));
    if (row.registered) Store().RegisterRequest(id, row.kind);
    TakeQueued(C().m_hWnd, trademsg::kStatusText);
    shell.boxes.clear();
    C().CloseTradeWindowsAfterLostAnswers();
    EXPECT_EQ(CUnansweredRequests::Instance().LostCount(), row.recorded ? 1u : 0u);
    EXPECT_EQ(FileExists(), row.recorded);
    if (row.recorded) {
      EXPECT_NE(File().find("\"request\":700"), std::string::npos) << File();
      EXPECT_NE(File().find(FormatString(u"\"kind\":%d", row.kind).ToUtf8()), std::string::npos) << File();
    }
    EXPECT_EQ(TakeQueued(C().m_hWnd, trademsg::kStatusText), 0) << "nothing told at the drop";
    PumpMessages();
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front().text.ToUtf8();
    Store().RemoveRequest(id);
  }
}

// A request the lists of the new login do not show done, and that the broker may still carry out,
// is told once as not known yet; it is judged again on every tick, as the lists change, and told
// a second time when they show it done. Once the broker can no longer carry it out, the lists are
// asked for again first (the broker's news of what it did may have been lost): the store, and so
// the order panel, take what they show, and the request is told as they show it. Every box
// belongs to the shown frame. Afterwards a new login, and a new run, tell nothing: its record is
// gone.
TEST_F(LostRequestsControllerTest, NotKnownYetIsJudgedAgainAsTheListsChangeAndToldOnceMore) {
  using namespace requestkind;
  const __int64 expired = kLostSent + CUnansweredRequests::kBrokerExpirySeconds + CUnansweredRequests::kClockMarginSeconds;
  const auto timePasses = [expired] { SetTradeServerTime(expired); };
  SentTradeRequest change = Left(704, kModifyPending);
  change.order.id = change.order.refId = 200007, change.order.price = 2295.00;
  SentTradeRequest stops = Left(706, kStops);
  stops.position = Open(300001, 2290.00);
  SentTradeRequest closing = Left(708, kClose);
  closing.order.type = 8, closing.order.id = closing.order.posid = 300001, closing.order.direction = 2;
  const struct {
    const char* name;
    SentTradeRequest sent;
    std::function<void()> before;  // the lists of the new login
    std::function<void()> later;   // the lists change (a pushed order), or time passes
    std::function<void()> relist;  // the broker's lists when asked again (none: not asked)
    const char16_t* first;
    const char16_t* second;
    std::function<void()> after;   // what the store holds then
  } rows[] = {
      {"a pending order the broker places later", Left(701, kNewPending), [] {},
       [] {
         VRM2_DATA_ORDER o = Resting(200009, 701);
         Store().AddOrder(&o);
       },
       nullptr, u"T65650\nT65683 T65665 T8821 XAUUSD T23410 0.30 2300.00 60",
       u"T65686\nT65698 T65665 T8821 XAUUSD T23410 0.30 2300.00 200009 T65692 T8821 XAUUSD T23410 0.30 2300.00", [] {}},
      {"a cancel the broker carries out later", Left(702, kCancel, 200007),
       [] {
         VRM2_DATA_ORDER o = Resting(200007, 1);
         Store().AddOrder(&o);
       },
       [] { Store().RemoveOrder(200007); }, nullptr, u"T65650\nT65683 T65677 200007 60", u"T65686\nT65653 T65677 200007 200007",
       [] {}},
      {"a pending order never placed", Left(703, kNewPending), [] {}, timePasses, [] { Relisted({}, {}); },
       u"T65650\nT65683 T65665 T8821 XAUUSD T23410 0.30 2300.00 60", u"T65686\nT65656 T65665 T8821 XAUUSD T23410 0.30 2300.00",
       [] { EXPECT_TRUE(Store().CopyOrders().empty()); }},
      {"a change carried out, its news lost", change,
       [] {
         VRM2_DATA_ORDER o = Resting(200007, 1);
         Store().AddOrder(&o);
       },
       timePasses,
       [] {
         VRM2_DATA_ORDER o = Resting(200007, 704);
         o.price = 2295.00;
         Relisted({}, {o});
       },
       u"T65650\nT65683 T65668 200007 60", u"T65686\nT65698 T65668 200007 200007 T65692 T8821 XAUUSD T23410 0.30 2295.00",
       [] { EXPECT_DOUBLE_EQ(Store().CopyOrders().at(200007).price, 2295.00) << "the list shows the new price"; }},
      {"a change never carried out", change,
       [] {
         VRM2_DATA_ORDER o = Resting(200007, 1);
         Store().AddOrder(&o);
       },
       timePasses, [] { Relisted({}, {Resting(200007, 1)}); }, u"T65650\nT65683 T65668 200007 60", u"T65686\nT65656 T65668 200007",
       [] { EXPECT_DOUBLE_EQ(Store().CopyOrders().at(200007).price, 2300.00); }},
      {"a cancel carried out, its news lost", Left(705, kCancel, 200007),
       [] {
         VRM2_DATA_ORDER o = Resting(200007, 1);
         Store().AddOrder(&o);
       },
       timePasses, [] { Relisted({}, {}); }, u"T65650\nT65683 T65677 200007 60", u"T65686\nT65653 T65677 200007 200007",
       [] { EXPECT_TRUE(Store().CopyOrders().empty()) << "the list shows no order"; }},
      {"stops set, their news lost", stops, [] { Store().AddPosition(Open(300001)); }, timePasses,
       [] { Relisted({Open(300001, 2290.00)}, {}); }, u"T65650\nT65683 T65674 300001 60",
       u"T65686\nT65698 T65674 300001 300001 T65689 XAUUSD T23410 0.30 2310.00",
       [] {
         _st_Data2_Pos p;
         ASSERT_TRUE(Store().FindPositionByText(u"300001", &p));
         EXPECT_DOUBLE_EQ(p.StopLoss, 2290.00);
       }},
      {"a market buy filled, its news lost", Left(707, kMarket), [] {}, timePasses,
       [] { Relisted({Open(300002)}, {}, {Deal(9001, 300002, 1)}); }, u"T65650\nT65683 T65662 XAUUSD T23410 0.30 60",
       u"T65686\nT65698 T65662 XAUUSD T23410 0.30 300002 T65689 XAUUSD T23410 0.30 2310.00",
       [] {
         _st_Data2_Pos p;
         EXPECT_TRUE(Store().FindPositionByText(u"300002", &p)) << "the list shows the position";
       }},
      {"a close carried out, its news lost", closing, [] { Store().AddPosition(Open(300001)); }, timePasses,
       [] { Relisted({}, {}, {Deal(9002, 300001, 8)}); }, u"T65650\nT65683 T65671 300001 XAUUSD 0.30 60",
       u"T65686\nT65698 T65671 300001 XAUUSD 0.30 300001 T65695",
       [] {
         _st_Data2_Pos p;
         EXPECT_FALSE(Store().FindPositionByText(u"300001", &p)) << "the list no longer shows the position";
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CUnansweredRequests::Instance().Clear();
    for (const auto& [id, o] : Store().CopyOrders()) Store().RemoveOrder(id);
    Store().RemovePosition(300001);
    Store().RemovePosition(300002);
    Store().ClearDeals();
    SetTradeServerTime(kLostSent + 5);
    shell.boxes.clear();
    // Sent, and lost with the session.
    CUnansweredRequests::Instance().NoteSent(row.sent);
    Store().RegisterRequest(row.sent.requestId, row.sent.kind);
    row.before();
    C().CloseTradeWindowsAfterLostAnswers();
    ASSERT_TRUE(FileExists());
    // The new login's lists are in (asked for as it logged in): the first tick tells it not
    // known yet.
    ListsIn();
    C().m_llListsAskedAt = kLostSent + 5;
    C().m_bLostFileRead = FALSE;
    C().TellLostRequests();
    EXPECT_EQ(Boxes(), std::vector<CString>{row.first});
    C().TellLostRequests();
    EXPECT_TRUE(Boxes().empty()) << "not known yet is told once";
    // The lists change, or time passes: the next tick judges it again.
    row.later();
    C().TellLostRequests();
    if (row.relist) {
      // Past its time: nothing is settled from the lists of the login; they are asked for again.
      EXPECT_TRUE(Boxes().empty()) << "settled from lists asked for before its time ran out";
      ASSERT_TRUE(C().RecheckingLists()) << "the lists were not asked for again";
      C().TellLostRequests();
      EXPECT_TRUE(Boxes().empty());
      row.relist();
      EXPECT_FALSE(C().RecheckingLists());
      C().TellLostRequests();
    }
    EXPECT_FALSE(C().RecheckingLists());
    EXPECT_EQ(Boxes(), std::vector<CString>{row.second});
    row.after();
    EXPECT_FALSE(FileExists()) << "told: its record is gone";
    C().TellLostRequests();
    EXPECT_TRUE(Boxes().empty()) << "told once";
    // A new login after the box was answered, and a new run of the program: nothing to tell.
    C().m_bLostFileRead = FALSE;
    C().TellLostRequests();
    CUnansweredRequests::Instance().Clear();
    C().m_bLostFileRead = FALSE;
    C().TellLostRequests();
    EXPECT_TRUE(Boxes().empty());
  }
}

// The controller's own window stays hidden: every box it shows belongs to a shown window. The
// message of an order road (0x58F) and the lost requests' box belong to the frame while it shows;
// with the frame hidden the lost requests wait for it, and a status text is never the hidden
// controller's.
TEST_F(LostRequestsControllerTest, TheBoxesBelongToAShownWindow) {
  const struct {
    const char* name;
    bool frameShown;
    bool lost;  // the lost requests' box, else a status text
    bool shown;
  } rows[] = {
      {"a status text over the shown frame", true, false, true},
      {"a status text while the frame is hidden", false, false, true},
      {"lost requests over the shown frame", true, true, true},
      {"lost requests wait for the frame", false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    frame.ShowWindow(row.frameShown ? SW_SHOW : SW_HIDE);
    shell.boxes.clear();
    if (row.lost) {
      CUnansweredRequests::Instance().Clear();
      CUnansweredRequests::Instance().NoteNotSent(80001, Left(710, requestkind::kMarket));
      ListsIn();
      C().TellLostRequests();
    } else {
      C().PostStatusText(u"T32030");
      PumpMessages();
    }
    ASSERT_EQ(shell.boxes.size(), row.shown ? 1u : 0u);
    if (!row.shown) continue;
    EXPECT_NE(shell.boxes[0].owner, C().m_hWnd) << "not the controller's hidden window";
    if (row.frameShown) { EXPECT_EQ(shell.boxes[0].owner, frame.m_hWnd); }
    if (shell.boxes[0].owner) { EXPECT_TRUE(::IsWindowVisible(shell.boxes[0].owner)); }
  }
  frame.ShowWindow(SW_SHOW);
}

}  // namespace
