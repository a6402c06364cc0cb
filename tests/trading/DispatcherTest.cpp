// The protocol dispatcher: the drain loop, the command table (store effects, notifications,
// handler calls, follow-up requests and log lines, in order) and the paged lists.
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "ProductsKit.h"
#include "core/CurrentUser.h"
#include "fakes/RecordingSessionHandler.h"
#include "fakes/RecordingWindow.h"
#include "marketdata/DeepReportData.h"
#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "shell/TradeSymbolMapping.h"
#include "shell/app/CorvaneApp.h"
#include "support/MessageLoop.h"
#include "support/ScriptedListener.h"
#include "trading/NotifyPoster.h"
#include "trading/TradeDispatcher.h"

using namespace wire;
using vrm2::CAckCmdBase;

namespace {

// What the dispatcher did, in order: handler calls and the store's notifications.
std::vector<std::string>* g_journal = nullptr;

// Drops the event when no journal is attached, so a call that arrives before SetUp or after
// TearDown touches no freed vector.
void Note(const std::string& event) {
  if (g_journal) g_journal->push_back(event);
}

// Put in place of the real poster by SetUp. It ignores the window and the message id and keeps the
// two parameters, so a symbol notice for id 7 reads "notify 153 7". Because it writes to the same
// journal as RecordingTarget, a row can fix the order between a handler call and a store
// notification.
bool RecordNotify(NotifyWindow, UINT, WPARAM kind, LPARAM lParam) {
  Note("notify " + std::to_string(kind) + " " + std::to_string(lParam));
  return true;
}

// Stands where the controller would. The overrides only write down that they were called and with
// which values, so "apply 7" or "showmain" in the journal proves the call and its place in the
// order, not any effect on products or windows. An effect on the store is tested separately, by a
// row's check.
class RecordingTarget : public ITradeDispatchTarget {
 public:
  // Borrowed from the fixture, which owns the session and sets this at the end of SetUp. Follow-up
  // list requests leave through it and are read back by Requests.
  CZkConSession* session = nullptr;
  // Decides which symbols count as ours: Sym(7, 9) matches and yields "apply 7" before its
  // notification, while Sym(8, 5) yields the notification alone.
  DWORD groupId = 9;

  CZkConSession* Session() override { return session; }
  DWORD GroupId() const override { return groupId; }
  void OnKeepAliveAnswer() override { Note("keepalive"); }
  void OnLoginInfo(const VRM2_USERLOGININFO& info) override { Note("logininfo " + std::to_string(info.id)); }
  void OnListVersion(const VRM2_GROUP_LIST_VERSION_ITEM&) override { Note("listversion"); }
  void OnSymbolListPage(vrm2::CGroupSymbolListAckCmd&) override { Note("symbolpage"); }
  void OnTradeTimeListPage(vrm2::CGroupTradeTimeListAckCmd&) override { Note("tradetimepage"); }
  void ApplySymbol(const VRM2_DATA_SYMBOL& s) override { Note("apply " + std::to_string(s.id)); }
  void RemoveSymbol(DWORD id) override { Note("remove " + std::to_string(id)); }
  // Expected after the finished page of the orders and after that of the positions, with or
  // without a dictionary, but not after the finished page of today's deals.
  void ShowMainWindow() override { Note("showmain"); }
  void OnOrderAdded(const VRM2_DATA_ORDER& o, DWORD seq) override { Note(Two("orderadded", o.id, seq)); }
  void OnOrderUpdated(const VRM2_DATA_ORDER& o, DWORD seq) override { Note(Two("orderupdated", o.id, seq)); }
  // The bool goes through std::to_string as an int, so a cancellation by the system ends in 1, as
  // in "ordercancelled 12 1".
  void OnOrderCancelled(const wire::OrderCancel& c, bool bySystem) override { Note(Two("ordercancelled", c.orderId, bySystem)); }
  // std::to_string writes the command in decimal: CMD_ORDER_ADD, 0x1701 in the log, appears in the
  // journal as "simple 5889".
  void OnSimpleResponse(const VRM2_SIMPLE_RESPONSE& r) override { Note("simple " + std::to_string(r.cmd)); }
  void OnPositionAdded(const _st_Data2_Pos& p, DWORD seq) override {
    // Looks into the store while the dispatcher is still inside the call. The rows expect "new",
    // and the row's check then finds position 31 stored, so together they fix the order: the
    // handler is told first, the store is filled afterwards. Swapping the two steps would turn the
    // entry into "stored".
    const bool stored = Store().FindPositionByText(FormatString(u"%u", p.PositionId), nullptr);
    Note(Two("positionadded", p.PositionId, seq) + (stored ? " stored" : " new"));
  }
  void OnPositionUpdated(const _st_Data2_Pos& p, DWORD seq) override { Note(Two("positionupdated", p.PositionId, seq)); }
  // The three Fill calls are expected only once the dictionary is filed. Without it, a finished
  // order list gives "ordersloaded" and "showmain" and stops there; with it, "fillorders" follows.
  void FillPendingOrderRowsOnce() override { Note("fillorders"); }
  void FillDealRowsOnce() override { Note("filldeals"); }
  void FillPositionRowsOnce() override { Note("fillpositions"); }
  // A deal is announced only when the store does not know its id yet: the first deal 21 gives
  // "dealadded 21 41 1" and the summary, the same id again gives the summary alone.
  void OnDealAdded(const VRM2_DATA_DEAL& d, DWORD seq, BOOL update) override {
    Note(Two("dealadded", d.id, seq) + " " + std::to_string(update));
  }
  // The code tells the two causes apart: a forced logout passes on the reason it carried, 4 in the
  // rows, while a current account that arrives disabled gives 2. Both are followed by "closepane".
  void OnKickOut(int session, int code) override { Note(Two("kickout", session, code)); }
  void FirstReqTick() override { Note("firsttick"); }
  void LinkPositionsToProducts() override { Note("link"); }
  void WriteTradeSummary() override { Note("summary"); }
  void SetStatusText(const CString& text) override { Note("status " + text.ToUtf8()); }
  // Never rechecking: every page goes into the store.
  bool RecheckingLists() const override { return false; }
  // RecheckingLists answers false, so no row expects these three. They still write to the journal,
  // so a page sent down the recheck path would show up as an unexpected event.
  void OnListsRecheckPage(const std::vector<_st_Data2_Pos>&, bool) override { Note("recheck positions"); }
  void OnListsRecheckPage(const std::vector<VRM2_DATA_ORDER>&, bool) override { Note("recheck orders"); }
  void OnListsRecheckPage(const std::vector<VRM2_DATA_DEAL>&, bool) override { Note("recheck deals"); }
  void SetOrdersLoaded() override { Note("ordersloaded"); }
  void SetPositionsLoaded() override { Note("positionsloaded"); }
  void SetDealsLoaded() override { Note("dealsloaded"); }
  void ClearSettlementGrids() override { Note("settlement"); }
  void ClosePanelPane() override { Note("closepane"); }
  void RecomputeOrderMargin() override { Note("ordermargin"); }
  // The fourth text is left out of the journal, so the rows say nothing about it.
  void TrackUsageEvent(const CString& c, const CString& a, const CString& v, const CString&) override {
    Note("usage " + c.ToUtf8() + " " + a.ToUtf8() + " " + v.ToUtf8());
  }

 private:
  static CTradeData& Store() { return *CTradeData::GetInstance(); }
  // Takes two types because callers mix DWORD, int and bool; each picks its own std::to_string
  // overload.
  template <class A, class B>
  static std::string Two(const char* name, A a, B b) {
    return std::string(name) + " " + std::to_string(a) + " " + std::to_string(b);
  }
};

// An answer of the right id but another class: its record cannot be read.
struct ForeignAnswer : CAckCmdBase {
  // Counts the objects that exist now: up in the constructor, down in the destructor. Back at zero
  // after a drain means that each answer was deleted, even though its record could not be read.
  static inline int live = 0;
  ForeignAnswer(WORD cmd, DWORD seq) : CAckCmdBase(cmd, seq) { ++live; }
  ~ForeignAnswer() override { --live; }
};

// An order list page whose list cannot be read; its paging fields still can.
struct UnreadableOrderPage : vrm2::COrderListAckCmd {
  using COrderListAckCmd::COrderListAckCmd;
  // Only the list fails, so the row can show that paging goes on regardless: the store keeps its
  // two orders, and the next page is still requested from offset 5.
  bool GetList(std::vector<VRM2_DATA_ORDER>&) const override { return false; }
};

// A counted order answer.
struct CountedOrder : vrm2::CPendOrderAckCmd {
  // The class derives from the real order answer, so the dispatcher reads it like any other while
  // the count tracks its lifetime.
  static inline int live = 0;
  CountedOrder(DWORD seq, VRM2_DATA_ORDER o) : CPendOrderAckCmd(seq, std::move(o)) { ++live; }
  ~CountedOrder() override { --live; }
};

// Joins a real session, connected over loopback to a scripted listener, with a dispatcher that
// works on the shared store and a recording target. Handler calls, store notices and depth notices
// end up in one journal; outgoing requests are read from the frames the listener received.
class DispatcherTest : public ProductsTest {
 protected:
  void SetUp() override {
    ProductsTest::SetUp();
    // The journal is a member of the fixture, while the recorders reach it through a global
    // pointer; TearDown must clear that pointer before the member dies.
    g_journal = &journal;
    SetNotifyPoster(&RecordNotify);
    // The handle 1 is no real window. It only gives the store a receiver to notify, and
    // RecordNotify, installed on the line above, never looks at it.
    Store().AddNotifyWnd(reinterpret_cast<NotifyWindow>(1));
    session.reset(CZkConSession::Open(&handler));
    session->Connect(0, u"127.0.0.1", listener.Port(), 0, CString(), 0, CString(), CString());
    // Requests can only be sent on a connected session, so the connection is awaited here. When it
    // fails, the ASSERT leaves SetUp with target.session still null.
    ASSERT_TRUE(handler.WaitFor("slot0 s0"));
    target.session = session.get();
    CDeepReportData::GetInstance()->AddWnd(depth.hwnd);
  }
  void TearDown() override {
    // Closing comes first, while the handler and the listener that the session talks to still
    // exist. The poster and the journal pointer are then taken away before the base class tears
    // down, so notices raised there are not recorded.
    session->Close();
    SetNotifyPoster(nullptr);
    g_journal = nullptr;
    // Guest mode is global and one table row turns it on; left set, it would change how a forced
    // logout behaves in a later test.
    SetGuestMode(0);
    ProductsTest::TearDown();
  }

  // Handles one answer and frees it; the depth store's notices join the journal.
  void Dispatch(CAckCmdBase* answer) {
    // Goes through the store's queue and Drain, the same path as a batch of answers, rather than
    // calling a command's code directly.
    Store().PushCommand(answer);
    dispatcher.Drain();
    // Lets the depth window receive its messages before they are counted. Depth notices are
    // appended after the drain, so in the journal they stand behind the dispatcher's own events
    // whatever the moment they were raised, as in "notify 155 5", "depth 36".
    PumpMessages();
    for (std::size_t i = depthSeen; i < depth.Of(0x401).size(); ++i) journal.push_back("depth " + std::to_string(depth.Of(0x401)[i].wParam));
    depthSeen = depth.Of(0x401).size();
  }
  // The requests the session sent since the last call, as "0x<cmd> <id> <offset>".
  std::vector<std::string> Requests(std::size_t expected) {
    // Frames arrive on another connection end, so the count is awaited as a running total: with 3
    // frames seen and 1 expected, it waits for 4. With 0 expected it does not wait, so an unwanted
    // request that arrives late is reported by a later call.
    if (expected) listener.WaitForFrames(framesSeen + expected);
    std::vector<std::string> out;
    const std::vector<Frame> frames = listener.Received();
    for (std::size_t i = framesSeen; i < frames.size(); ++i) {
      ListRequest r;
      // Each frame is read as a list request, whatever its command. For the margin batch the id is
      // the symbol, so "0x3207 8 1" asks for symbol 8 from offset 1.
      Decode(frames[i].payload, &r);
      std::ostringstream s;
      s << "0x" << std::hex << frames[i].command << std::dec << " " << r.id << " " << r.offset;
      out.push_back(s.str());
    }
    // Moves past all frames received, including more than were expected, so that none is reported
    // twice.
    framesSeen = frames.size();
    return out;
  }
  // The level of the first log line holding `text` after `from` bytes; 0 when none.
  int LogLevel(const std::string& text, std::size_t from) const {
    // substr throws when the start lies beyond the end, hence the limit.
    const std::string log = Log().substr(std::min(from, Log().size()));
    std::size_t at = log.find(text);
    if (at == std::string::npos) return 0;
    // Searches backwards from the match for the start of its line. The level is read from the
    // second character of that line on, so this depends on the log's line layout. A line without a
    // number there gives 0, the same as no line at all.
    const std::size_t line = log.rfind('\n', at);
    const std::size_t start = line == std::string::npos ? 0 : line + 1;
    return std::atoi(log.c_str() + start + 1);
  }

  std::vector<std::string> journal;
  RecordingTarget target;
  // Members are built in declaration order, so the target must stand above the dispatcher that is
  // given it.
  CTradeDispatcher dispatcher{target, Store()};
  ScriptedListener listener{nullptr};
  RecordingSessionHandler handler;
  // Declared below the listener and the handler so that it is destroyed before them; it was opened
  // with a pointer to the handler.
  std::unique_ptr<CZkConSession> session;
  RecordingWindow depth;
  // How many depth messages, and below it how many frames, have already been reported. Both
  // recorders keep their full history, and these marks cut out the part that belongs to the
  // current row.
  std::size_t depthSeen = 0;
  std::size_t framesSeen = 0;
};

// Of the ids 1 to 500, the five multiples of 100 are unreadable, the five other multiples of 50
// have an unknown command, and the remaining 490 are plain orders.
TEST_F(DispatcherTest, OneMessageDrainsTheQueueInOrderAndFreesEveryAnswer) {
  for (DWORD i = 1; i <= 500; ++i) {
    VRM2_DATA_ORDER o;
    o.id = i;
    // Must be tested before the multiples of 50, because each multiple of 100 is one of those too.
    if (i % 100 == 0) Store().PushCommand(new ForeignAnswer(CMD_ORDER_ADD, i));  // unreadable
    else if (i % 50 == 0) Store().PushCommand(new ForeignAnswer(0x7777, i));    // not in the table
    else Store().PushCommand(new CountedOrder(i, o));
  }
  // The count covers the answers taken from the queue, including those that were dropped or not in
  // the table.
  EXPECT_EQ(dispatcher.Drain(), 500);
  // One drain empties the queue, so a further call for each of the other 499 answers must find
  // nothing and do no harm.
  for (int extra = 0; extra < 499; ++extra) ASSERT_EQ(dispatcher.Drain(), 0);
  EXPECT_EQ(CountedOrder::live, 0);
  EXPECT_EQ(ForeignAnswer::live, 0);
  ASSERT_EQ(journal.size(), 490u);
  int previous = 0;
  for (const std::string& e : journal) {
    // atoi stops at the blank after the id, so "orderadded 49 49" gives 49. Ids need only rise,
    // since 50, 100 and so on are missing.
    const int id = std::atoi(e.c_str() + std::strlen("orderadded "));
    ASSERT_GT(id, previous) << "queue order";
    previous = id;
  }
  EXPECT_EQ(journal.front(), "orderadded 1 1");
  // The last entry is 499 because 500 is one of the unreadable answers.
  EXPECT_EQ(journal.back(), "orderadded 499 499");
  EXPECT_NE(Log().find("Answer 0x1701 (seq 100) could not be read; dropped"), std::string::npos);
  EXPECT_EQ(Log().find("0x7777"), std::string::npos) << "an id not in the table goes silently";
}


// The builders from here on put "%s" or "%d" into texts that the log prints. If such a text were
// ever used as a format string, the log line expected by the row would not match. Source "101" is
// the code under which a later row files XAUUSD in the dictionary.
VRM2_DATA_SYMBOL Sym(DWORD id, DWORD group) {
  VRM2_DATA_SYMBOL s;
  s.id = id, s.Groupid = group, s.Name = u"XAUUSD", s.Source = u"101", s.DipName = u"Gold %s", s.Digits = 2;
  return s;
}
VRM2_GROUP_INFO Group(DWORD id, const char16_t* name) {
  VRM2_GROUP_INFO g;
  g.id = id, g.Name = name, g.Currency = u"USD", g.Company = u"c%d", g.CreateUserID = 4;
  return g;
}
VRM2_SYMBOL_MARGIN_LEVEL MarginLevel(DWORD uid, DWORD symbol, double init) {
  VRM2_SYMBOL_MARGIN_LEVEL l;
  l.uID = uid, l.symbolid = symbol, l.RangeMin = 0, l.RangeMax = 10, l.MarginInit = init;
  return l;
}
VRM2_ACCOUNT_INFO AccountOf(DWORD id, BYTE enable, double balance) {
  VRM2_ACCOUNT_INFO a;
  a.AccID = id, a.Enable = enable, a.Balance = balance, a.GroupID = 3;
  return a;
}
// Type and status decide whether a list page keeps the order: (2, 1) and (4, 3) are stored, (1, 1)
// and (4, 2) are not.
VRM2_DATA_ORDER OrderOf(DWORD id, BYTE type, BYTE status) {
  VRM2_DATA_ORDER o;
  o.id = id, o.type = type, o.status = status, o.symbol = u"XAUUSD", o.comment = u"5% %s";
  return o;
}
VRM2_DATA_DEAL DealOf(DWORD id, double profit) {
  VRM2_DATA_DEAL d;
  d.id = id, d.Profit = profit, d.Symbol = u"XAUUSD";
  return d;
}
// The direction shows in the usage event of an added position: 1 gives "Trade Buy 1", 2 gives
// "Trade Buy 0".
_st_Data2_Pos PositionOf(DWORD id, BYTE direction) {
  _st_Data2_Pos p;
  p.PositionId = id, p.direction = direction, p.volume = 0.1, p.symbol = u"XAUUSD";
  return p;
}
// The name contains the symbol, which is how the holidays 3, 4 and 5 are all found later when the
// store is asked for those of XAUUSD.
VRM2_HOLIDAY_INFO HolidayOf(DWORD id) {
  VRM2_HOLIDAY_INFO h;
  h.ID = id, h.name = u"XAUUSD 100% %s", h.Enable = 1;
  return h;
}
VRM2_TRADETIME_INFO TradeTimeOf(DWORD id) {
  VRM2_TRADETIME_INFO t;
  t.ID = id, t.SymbolID = 7, t.Enable = 1;
  return t;
}
// An unfinished page makes the dispatcher ask for the next one from this offset; a finished page
// sends no request. The total is fixed at 9 and does not follow the size of the list.
template <class T>
ListPage<T> Page(std::vector<T> list, bool finished, DWORD offset) {
  ListPage<T> page;
  page.finished = finished, page.offset = offset, page.total = 9, page.list = std::move(list);
  return page;
}

// The rows run in order on one store, and many build on what earlier ones left behind: order 12 is
// stored by a list page before it is cancelled, and deal 21 must be new before it can be known.
// Add a row where its starting state holds, and do not reorder them.
TEST_F(DispatcherTest, TheCommandTable) {
  using namespace vrm2;
  using Events = std::vector<std::string>;
  struct Row {
    const char* name;
    // Prepares state just before the answer is made. The journal is cleared after it, so what it
    // triggers does not count as an event of the row.
    std::function<void()> before;
    // A function rather than a ready answer, so an answer exists only once its row is reached and
    // nothing is left to free when the loop stops early.
    std::function<CAckCmdBase*()> make;
    Events events;
    Events requests;
    int logLevel;  // 0: no line expected
    // With a null text the log is not looked at, and logLevel has no effect.
    const char* logText;
    std::function<void()> check;
  };
  const __int64 t = 1717581600;
  // Follow-up requests for orders, positions and deals carry the id of this account, which is why
  // the rows expect 80001 in them.
  Store().SetCurrentAccount(AccountOf(80001, 1, 100));
  const Row rows[] = {
      {"keep-alive answer", {}, [] { return new CKeepAliveAckCmd(0); }, {"keepalive"}, {}, 0, nullptr, {}},
      {"settlement", {}, [] { return new CServerNotifySettlementAckCmd(0, {7, 2, 99}); }, {"settlement"}, {}, 3,
       "CMD_SERVER_NOTIFY_SETTLEMENT id(0x7),weekend=1,time=99.", {}},
      {"server time 0", [] { SetTradeServerTime(1000); },
       [] { return new CServerGetTimeAckCmd(0, {0}); }, {}, {}, 3, "CMD_SERVER_GET_TIME(0x100d) , time = 0 . ",
       [] {
         // The store takes the 0 as its last server time, but the clock set to 1000 beforehand
         // does not move.
         EXPECT_EQ(CTradeData::GetInstance()->GetLastServerTime(), 0);
         EXPECT_EQ(ReadTradeServerClock().time, 1000) << "the clock keeps its last real time";
       }},
      {"server time", {}, [t] { return new CServerGetTimeAckCmd(0, {t}); }, {}, {}, 3, nullptr,
       [t] {
         EXPECT_EQ(CTradeData::GetInstance()->GetLastServerTime(), t);
         // The earlier row's time of 0 was not kept as the first one, so this is still free to be
         // set.
         EXPECT_EQ(CTradeData::GetInstance()->GetFirstServerTime(), t);
         EXPECT_EQ(ReadTradeServerClock().time, t);
       }},
      {"server time again", {}, [t] { return new CServerGetTimeAckCmd(0, {t + 5}); }, {}, {}, 0, nullptr,
       [t] { EXPECT_EQ(CTradeData::GetInstance()->GetFirstServerTime(), t) << "the first time stays"; }},
      {"symbol added to our group", {}, [] { return new CSymbolAddAckCmd(0, Sym(7, 9)); }, {"apply 7", "notify 153 7"}, {},
       1, "CMD_SYMBOL_ADD , id = 7 , Groupid = 9, Name = XAUUSD,Source = 101", {}},
      {"symbol of another group", {}, [] { return new CSymbolAddAckCmd(0, Sym(8, 5)); }, {"notify 153 8"}, {}, 1,
       "DipName = Gold %s", {}},
      {"symbol updated", {}, [] { return new CSymbolUpdateAckCmd(0, Sym(7, 9)); }, {"apply 7", "notify 152 7"}, {}, 1,
       "CMD_SYMBOL_UPDATE , id = 7", {}},
      {"symbol deleted", {}, [] { return new CSymbolDeleteAckCmd(0, {7}); }, {"remove 7", "notify 154 0"}, {}, 1,
       "CMD_SYMBOL_DELETE , id = 7.", {}},
      {"group added: log only", {}, [] { return new CGroupAddAckCmd(0, Group(5, u"g%s")); }, {}, {}, 3,
       "CMD_GROUP_ADD(0x1201) , id = 5 , Name = g%s, Currency = USD, Company = c%d, CreateUserID = 4.", {}},
      {"group stored and classified", {}, [] { return new CGroupGetAckCmd(0, Group(3, u"demo-fx")); }, {}, {}, 3,
       "CMD_GROUP_GET(0x1204) , id = 3 , Name = demo-fx",
       [] {
         // The next rows change the name and show two more rules: a group that cannot be
         // classified is stored all the same, and an update with an empty name leaves the stored
         // "pm-FX" alone.
         EXPECT_EQ(CTradeData::GetInstance()->GetGroupInfo().Name, CString(u"demo-fx"));
         EXPECT_EQ(GetAccountKind(), kAccountKindForex);
         EXPECT_TRUE(IsServerKindKnown());
       }},
      {"group that cannot be classified", {}, [] { return new CGroupGetAckCmd(0, Group(3, u"pm-FX")); }, {}, {}, 2,
       "MakeGroupType error! Name = pm-FX", [] { EXPECT_EQ(GetAccountKind(), kAccountKindOther); }},
      {"group update without a name", {}, [] { return new CGroupUpdateAckCmd(0, Group(3, u"")); }, {"notify 174 0"}, {}, 1,
       "CMD_GROUP_UPDATE , id = 3", [] { EXPECT_EQ(CTradeData::GetInstance()->GetGroupInfo().Name, CString(u"pm-FX")); }},
      {"group update", {}, [] { return new CGroupUpdateAckCmd(0, Group(3, u"new")); }, {"notify 174 0"}, {}, 1, nullptr,
       [] { EXPECT_EQ(CTradeData::GetInstance()->GetGroupInfo().Name, CString(u"new")); }},
      {"symbol list page", {}, [] { return new CGroupSymbolListAckCmd(0, Page<VRM2_DATA_SYMBOL>({}, true, 0)); },
       {"symbolpage"}, {}, 0, nullptr, {}},
      {"trade-time list page", {}, [] { return new CGroupTradeTimeListAckCmd(0, Page<VRM2_TRADETIME_INFO>({}, true, 0)); },
       {"tradetimepage"}, {}, 0, nullptr, {}},
      {"list versions", {}, [] { return new CGroupListVersionAckCmd(0, VRM2_GROUP_LIST_VERSION_ITEM{}); }, {"listversion"},
       {}, 0, nullptr, {}},
      {"margin level added", {}, [] { return new CSymbolMarginLevelAddAckCmd(0, MarginLevel(1, 7, 100)); }, {}, {}, 0,
       nullptr, [] {
         std::vector<VRM2_SYMBOL_MARGIN_LEVEL> l;
         CTradeData::GetInstance()->GetMarginLevels(7, &l);
         EXPECT_EQ(l.size(), 1u);
       }},
      {"margin level updated", {}, [] { return new CSymbolMarginLevelUpdateAckCmd(0, {1, MarginLevel(1, 7, 200)}); }, {},
       {}, 0, nullptr, [] { EXPECT_DOUBLE_EQ(CTradeData::GetInstance()->LevelMargin(7, 1), 200); }},
      {"margin level deleted", {}, [] { return new CSymbolMarginLevelDeleteAckCmd(0, {1}); }, {}, {}, 0, nullptr,
       [] { EXPECT_DOUBLE_EQ(CTradeData::GetInstance()->LevelMargin(7, 1), 0); }},
      {"margin level page", {},
       [] { return new CSymbolListMarginLevelAckCmd(0, Page<VRM2_SYMBOL_MARGIN_LEVEL>({MarginLevel(2, 7, 50)}, false, 5)); },
       {}, {"0x1224 3 5"}, 4, "【MarginLevelGetList】: finished=0, uID=2", {}},
      {"margin batch, first page", [] { CTradeData::GetInstance()->AddMarginLevel(MarginLevel(3, 8, 1)); },
       [] {
         // Page 1 of 2 for symbol 8, so the dispatcher must ask for the rest. The last page below
         // carries 2 of 2 and causes no request.
         MarginLevelBatchPage page{8, 0, 1, 2, {MarginLevel(4, 8, 70)}};
         return new CSymbolMarginLevelBatchUpdateAckCmd(0, page);
       },
       {"ordermargin"}, {"0x3207 8 1"}, 0, nullptr,
       [] {
         std::vector<VRM2_SYMBOL_MARGIN_LEVEL> l;
         CTradeData::GetInstance()->GetMarginLevels(8, &l);
         // Level 3, added just before this row, must be gone.
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0].uID, 4u) << "the first page replaces the symbol's levels";
       }},
      {"margin batch, last page", {},
       [] { return new CSymbolMarginLevelBatchUpdateAckCmd(0, MarginLevelBatchPage{8, 1, 2, 2, {MarginLevel(5, 8, 80)}}); },
       {"ordermargin"}, {}, 0, nullptr,
       [] {
         std::vector<VRM2_SYMBOL_MARGIN_LEVEL> l;
         CTradeData::GetInstance()->GetMarginLevels(8, &l);
         EXPECT_EQ(l.size(), 2u) << "a later page adds";
       }},
      {"logout", {}, [] { return new CUserLogoutAckCmd(0, {2, u"a%sb"}); }, {}, {}, 1, "CMD_USER_LOGOUT , ret = 2, comment = a%sb.",
       {}},
      {"login information", {},
       [] {
         VRM2_USERLOGININFO info;
         info.id = 12;
         return new CUserLoginInfoAckCmd(0, info);
       },
       {"logininfo 12"}, {}, 0, nullptr, {}},
      {"account list", {},
       [] { return new CUserAccountListAckCmd(0, {AccountOf(80001, 1, 100), AccountOf(80002, 1, 200)}); }, {}, {}, 3,
       "CMD_USER_ACCOUNT_LIST(0x130a) , AccID = 80002",
       [] { EXPECT_EQ(CTradeData::GetInstance()->HasAccount(80002), 80002u); }},
      {"logout 2", {}, [] { return new CUserLogout2AckCmd(0, {0, u"bye"}); }, {}, {}, 1, "CMD_USER_LOGOUT2 , ret = 0, comment = bye.",
       {}},
      {"forced logout of the guest account", [] { SetGuestMode(1); },
       [] { return new CUserForceLogoutAckCmd(0, {1, 4}); }, {}, {}, 0, nullptr, [] { SetGuestMode(0); }},
      {"forced logout", {}, [] { return new CUserForceLogoutAckCmd(0, {1, 4}); }, {"kickout 0 4", "closepane"}, {}, 1,
       "CMD_USER_FORCE_LOGOUT, UserID = 1, Reason = 4 ", {}},
      {"current account updated", {}, [] { return new CAccountUpdateAckCmd(0, AccountOf(80001, 1, 150)); }, {"notify 174 0"},
       {}, 3, "CMD_ACCOUNT_UPDATE(0x1402) , Enable = 1, AccID = 80001",
       [] { EXPECT_EQ(CTradeData::GetInstance()->GetCurrentAccount().Balance, 150); }},
      {"another account updated", {}, [] { return new CAccountUpdateAckCmd(0, AccountOf(80002, 1, 250)); }, {}, {}, 3, nullptr,
       [] { EXPECT_EQ(CTradeData::GetInstance()->GetAccountList()[1].Balance, 250); }},
      {"current account disabled", {}, [] { return new CAccountGetAckCmd(0, AccountOf(80001, 0, 150)); },
       {"kickout 0 2", "closepane", "notify 174 0"}, {}, 3, "CMD_ACCOUNT_GET(0x1404) , AccID = 80001", {}},
      {"order added", {}, [] { return new CPendOrderAckCmd(41, OrderOf(11, 1, 1)); }, {"orderadded 11 41"}, {}, 3,
       "CMD_ORDER_ADD(0x1701) , id = 11 , dr = 0,Status = 1 ,Symbol = XAUUSD ,price = 0.00000,Comment = 5% %s, Type = 1, seq = 41",
       {}},
      {"order updated", {}, [] { return new COrdersUpdateAckCmd(42, OrderOf(11, 2, 1)); }, {"orderupdated 11 42"}, {}, 3,
       "CMD_ORDER_UPDATE(0x1702)", {}},
      {"order deleted: log only", {}, [] { return new COrderDeleteAckCmd(0, {80001, 11}); }, {}, {}, 3,
       "CMD_ORDER_DELETE(0x1703) , id = 11 , AccountID = 80001.", {}},
      {"order list page", {},
       [] {
         // Four orders, of which two are kept. The expected log line is that of 15, which is not
         // stored, so the log covers orders that the store leaves out.
         return new COrderListAckCmd(0, Page<VRM2_DATA_ORDER>({OrderOf(12, 2, 1), OrderOf(13, 4, 3), OrderOf(14, 1, 1),
                                                               OrderOf(15, 4, 2)},
                                                              false, 4));
       },
       {}, {"0x1705 80001 4"}, 3, "CMD_ORDER_LIST(0x1705) , id = 15",
       [] {
         auto orders = CTradeData::GetInstance()->CopyOrders();
         EXPECT_EQ(orders.size(), 2u) << "active pending orders only";
         EXPECT_TRUE(orders.count(12) && orders.count(13));
       }},
      {"unreadable order list page", {},
       [] { return new UnreadableOrderPage(0, Page<VRM2_DATA_ORDER>({OrderOf(16, 2, 1)}, false, 5)); }, {},
       {"0x1705 80001 5"}, 0, nullptr, [] { EXPECT_EQ(CTradeData::GetInstance()->CopyOrders().size(), 2u); }},
      {"order list finished, no dictionary", {},
       [] { return new COrderListAckCmd(0, Page<VRM2_DATA_ORDER>({}, true, 5)); }, {"ordersloaded", "showmain"}, {}, 0,
       nullptr, {}},
      {"order cancelled by the system", {},
       [] { return new COrderCancelAckCmd(0, {80001, 12, 0, 0, OrderOf(12, 2, 2)}); },
       {"ordercancelled 12 1", "status 撤单成功", "summary"}, {}, 3, "CMD_ORDER_CANCEL(0x1709) , id = 12 , AccountID = 80001, Ret = 0, seq = 0.",
       {}},
      {"new deal", {}, [] { return new CDealAddAckCmd(41, DealOf(21, 1)); }, {"dealadded 21 41 1", "summary"}, {}, 3,
       "CMD_DEAL_ADD(0x1801) , id = 21", {}},
      {"known deal", {}, [] { return new CDealAddAckCmd(41, DealOf(21, 2)); }, {"summary"}, {}, 3, nullptr, {}},
      {"deal update", {}, [] { return new CDealUpdateAckCmd(0, DealOf(21, 3)); }, {}, {}, 3, "CMD_DEAL_ADD(0x1802) , id = 21", {}},
      {"today's deals page", {},
       [] {
         DealTodayPage page;
         // The offset 2 returns in the request "0x1807 80001 2", while the total of 9 is only
         // logged beside the real size of 2.
         page.finished = 0, page.offset = 2, page.deals.uTotal = 9, page.deals.time = 77;
         page.deals.list = {DealOf(22, 1), DealOf(23, 1)};
         return new CDealTodayListAckCmd(0, page);
       },
       {}, {"0x1807 80001 2"}, 3, "CMD_DEAL_TODAY_LIST(0x1807) size(2) uTotal(9)",
       [] { EXPECT_EQ(CTradeData::GetInstance()->GetDealListTime(), 77); }},
      {"position added", {}, [] { return new CPosAddAckCmd(41, PositionOf(31, 1)); },
       {"positionadded 31 41 new", "usage Trade Buy 1"}, {}, 3, "CMD_POSITION_ADD(0x1901) ,posid = 31",
       [] { EXPECT_TRUE(CTradeData::GetInstance()->FindPositionByText(u"31", nullptr)); }},
      {"sell position added", {}, [] { return new CPosAddAckCmd(43, PositionOf(32, 2)); },
       {"positionadded 32 43 new", "usage Trade Buy 0"}, {}, 3, nullptr, {}},
      {"position updated", {},
       [] {
         _st_Data2_Pos p = PositionOf(31, 1);
         p.volume = 0.05;
         return new CPosUpdateAckCmd(42, p);
       },
       {"positionupdated 31 42"}, {}, 3, "CMD_POSITION_UPDATE(0x1902) ,posid = 31",
       [] {
         _st_Data2_Pos p;
         CTradeData::GetInstance()->FindPositionByText(u"31", &p);
         // Exact comparison is right here: the volume is passed through and stored without
         // arithmetic.
         EXPECT_EQ(p.volume, 0.05);
       }},
      {"position list page", {}, [] { return new CPosListAckCmd(0, Page<_st_Data2_Pos>({PositionOf(33, 1)}, false, 1)); }, {},
       {"0x1905 80001 1"}, 3, "CMD_POSITION_LIST(0x1905) ,posid = 33", {}},
      {"position history", {},
       [] {
         VRM2_DATA_POSHISTORYLIST h;
         // A history answer sends no notice and calls no handler, yet its positions go into the
         // store, as the check shows.
         h.list = {PositionOf(34, 1)};
         return new CPosHistoryListAckCmd(0, h);
       },
       {}, {}, 3, "CMD_POSITION_HISTORY_LIST(0x1906) ,posid = 34",
       [] { EXPECT_TRUE(CTradeData::GetInstance()->FindPositionByText(u"34", nullptr)); }},
      {"holiday added", {}, [] { return new CHolidayAddAckCmd(0, HolidayOf(3)); }, {"notify 159 3"}, {}, 3,
       "CMD_HOLIDAY_ADD(0x1c01) FromTime(0) ToTime(0) Enable(1) ID(3) name(XAUUSD 100% %s).", {}},
      {"holiday updated", {}, [] { return new CHolidayUpdateAckCmd(0, HolidayOf(3)); }, {"notify 158 3", "depth 36"}, {}, 3,
       "CMD_HOLIDAY_UPDATE(0x1c02)", {}},
      {"holiday fetched", {}, [] { return new CHolidayGetAckCmd(0, HolidayOf(4)); }, {"notify 159 4"}, {}, 3,
       "CMD_HOLIDAY_GET(0x1c04)", {}},
      {"holiday list", {},
       [] { return new CHolidayListAckCmd(0, std::vector<VRM2_HOLIDAY_INFO>{HolidayOf(5)}); }, {}, {}, 3,
       "CMD_HOLIDAY_LIST(0x1c05) FromTime(0) ToTime(0) Enable(1) ID(5)",
       [] { EXPECT_EQ(CTradeData::GetInstance()->CopyHolidaysOfSymbol(u"XAUUSD").size(), 3u); }},
      {"trade time added", {}, [] { return new CTradeTimeAddAckCmd(0, TradeTimeOf(5)); }, {"notify 156 5", "depth 36"}, {}, 3,
       "CMD_TRADETIME_ADD(0x1e01) Enable(1) SymbolID(7) ID(5).", {}},
      {"trade time updated", {}, [] { return new CTradeTimeUpdateAckCmd(0, TradeTimeOf(5)); }, {"notify 155 5", "depth 36"},
       {}, 3, "CMD_TRADETIME_UPDATE(0x1e02)", {}},
      {"trade time fetched", {}, [] { return new CTradeTimeGetAckCmd(0, TradeTimeOf(6)); }, {"notify 156 6", "depth 36"}, {},
       3, "CMD_TRADETIME_GET(0x1e04)", {}},
      {"trade time deleted", {}, [] { return new CTradeTimeDeleteAckCmd(0, {5}); }, {"notify 157 5", "depth 36"}, {}, 3,
       "CMD_TRADETIME_DELETE id(5).", [] { EXPECT_EQ(CTradeData::GetInstance()->CopyTradeTimesOfSymbol(7).size(), 1u); }},
      {"trade time list", {},
       [] { return new CTradeTimeListAckCmd(0, std::vector<VRM2_TRADETIME_INFO>{TradeTimeOf(7)}); }, {}, {}, 3,
       "CMD_TRADETIME_LIST(0x1e05) Enable(1) SymbolID(7) ID(7).",
       [] { EXPECT_EQ(CTradeData::GetInstance()->CopyTradeTimesOfSymbol(7).size(), 2u); }},
      {"company", {}, [] { return new CCompanyGetAckCmd(0, {3, 7}); }, {}, {}, 3, "CMD_COMPANY_GET id(0x2304), ID=7 .",
       [] { EXPECT_EQ(CCurrentUser::GetInstance()->submitDelay, 3); }},
      {"simple response", {},
       [] { return new CSimpleResponseAckCmd(0, VRM2_SIMPLE_RESPONSE{CMD_ORDER_ADD, 11, 36, u"c%s", 41}); },
       {"simple 5889"}, {}, 2, "【SimpleResponse】cmd=0x1701,id=11,ret=36,Msgid=41,comment=\"c%s\"", {}},
      {"with the dictionary: deals finished", [this] { FileDict({Code("101", u"XAUUSD")}); },
       [] {
         DealTodayPage page;
         // The page is empty but finished. The dictionary filed just before stays for the two rows
         // below, so these three show the full sequence after loading.
         page.finished = 1;
         return new CDealTodayListAckCmd(0, page);
       },
       {"dealsloaded", "filldeals"}, {}, 3, nullptr, {}},
      {"with the dictionary: positions finished", {},
       [] { return new CPosListAckCmd(0, Page<_st_Data2_Pos>({}, true, 1)); },
       {"positionsloaded", "showmain", "firsttick", "fillpositions", "link"}, {}, 0, nullptr, {}},
      {"with the dictionary: orders finished", {}, [] { return new COrderListAckCmd(0, Page<VRM2_DATA_ORDER>({}, true, 5)); },
       {"ordersloaded", "showmain", "fillorders"}, {}, 0, nullptr, {}},
  };
  for (const Row& row : rows) {
    if (row.before) row.before();
    journal.clear();
    // Several rows expect texts that already occur in the log, so the search starts behind what
    // earlier rows wrote.
    const std::size_t logFrom = Log().size();
    Dispatch(row.make());
    // Compares the whole list, so a missing, additional or misplaced event fails the row.
    EXPECT_EQ(journal, row.events) << row.name;
    EXPECT_EQ(Requests(row.requests.size()), row.requests) << row.name;
    if (row.logText) { EXPECT_EQ(LogLevel(row.logText, logFrom), row.logLevel) << row.name; }
    if (row.check) row.check();
    // Includes failures inside the row's check. Going on would only bury the first cause, since
    // later rows rely on the state this one should have left.
    if (HasFailure()) {
      ADD_FAILURE() << "at row: " << row.name;
      break;
    }
  }
  EXPECT_EQ(Requests(0).size(), 0u) << "no request beyond those of the rows";
}

}  // namespace
