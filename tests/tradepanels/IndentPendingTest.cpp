// The order and position panel's pending-order list: the rows and their cells, the near-market
// colour, removal and update by id, the modify and cancel commands with their checks, cancel all
// over a real session, the grid's notifications and the menu (by the pointer and the menu keys).
#include "IndentPanelKit.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeOrders.h"
#include "controls/grid/GridNotify.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionMessages.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Menu.h"
#include "support/ScriptedListener.h"
#include "fakes/RecordingSessionHandler.h"
#include "platform/netmoor/ZkConSession.h"

#include <functional>

#include <QAction>
#include <QMenu>

namespace {

// A COLORREF holds blue, green and red from the high byte down, so 0x0A80DD is red 0xDD, green
// 0x80, blue 0x0A.
constexpr COLORREF kOrange = 0x0A80DD;

// Builds the order that most tests start from. The constants come back as cell texts: 0.25 lots,
// validity 1 as T13072, and a time one minute before kServerTime. Status 1 lets the row's menu
// open, which status 2 prevents. The stops are left unset, so they show as empty cells and reach
// the order dialog as 0.00.
VRM2_DATA_ORDER Pending(DWORD id, BYTE type, BYTE direction, double price) {
  VRM2_DATA_ORDER o;
  o.id = id;
  o.type = type;
  o.direction = direction;
  o.status = 1;
  o.symbol = u"XAUUSD";
  o.volume = 0.25;
  o.price = price;
  o.validity = 1;
  o.time = 1717581600 - 60;
  return o;
}

}  // namespace

// Drives the panel's pending grid directly. Open or OpenCounting has to run before the helpers,
// since they go through the fixture's panel pointer. Boxes and Calls hand over what was recorded
// and empty the recorder, so each call reports only what happened since the one before.
class IndentPendingTest : public IndentTradingTest {
 protected:
  // Files the order in the store and gives the panel its row.
  void Add(const VRM2_DATA_ORDER& order) {
    // The store comes first because a row added for an order it does not hold has no record behind
    // it, and OrderOfRow then returns null for that row.
    Store().AddOrder(&order);
    panel->AddPendingOrderRow(order);
  }
  // Row 0 is the heading, so orders start at row 1 and GetRowCount is one more than the number of
  // orders. The reference dies with the panel.
  CtrlDll::CGridCtrl2& Grid() { return panel->m_gridPending; }
  // Columns 2 to 9 hold volume, type, price, stop loss, take profit, validity, time and order id;
  // column 0 holds the product's short name.
  CString Cell(int row, int col) { return Grid().GetItemText(row, col); }
  // Selects the row as the grid's current row (the commands act on it).
  void Select(int row) {
    // Both are needed to stand for a chosen row: the modify and cancel buttons refuse when the
    // selected range is cleared, while the menu keys work from the focus cell alone.
    Grid().SetFocusCell(row, 0);
    Grid().SetSelectedRange(row, 0, row, Grid().GetColumnCount() - 1);
  }
  // Gives each box as "text|caption style" and forgets it; a bare call just discards what is
  // pending. These are the boxes asked through the shell fake, not those the fixture's message box
  // hook collects in its own list. Style 33 is OK/Cancel with a question icon, 48 is OK with a
  // warning icon, 0 is a plain OK.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : shell.boxes) out.push_back((b.text + u"|" + b.caption).ToUtf8() + " " + std::to_string(b.style));
    shell.boxes.clear();
    return out;
  }
  // Keeps the journal entries that begin with modify, focus or show and drops the rest, then
  // clears the journal that the fakes share. Other entries therefore never make a comparison fail.
  Journal Calls() {
    Journal out;
    for (const std::string& e : journal)
      if (e.rfind("modify", 0) == 0 || e.rfind("focus", 0) == 0 || e.rfind("show", 0) == 0) out.push_back(e);
    journal.clear();
    return out;
  }
};

TEST_F(IndentPendingTest, RowsShowTheOrdersCellsNewestOnTop) {
  Open();
  struct Case {
    BYTE type, direction;
    bool flag;
    UINT typeText;
  };
  // The flag expected on the price cell is TRUE for a sell limit (2, 2) and a buy stop (4, 1),
  // which wait for the price to rise, and FALSE for a buy limit and a sell stop, which wait for it
  // to fall. Type 1 has no type text, so its cell stays empty.
  const Case cases[] = {{2, 2, true, 12042}, {2, 1, false, 12042}, {4, 1, true, 8818}, {4, 2, false, 8818}, {1, 1, true, 0}};
  DWORD id = 100;
  for (const Case& c : cases) {
    Add(Pending(++id, c.type, c.direction, 1800.0));
    EXPECT_EQ(Cell(1, 9), FormatString(u"%u", id)) << "newest on top";
    EXPECT_EQ(Cell(1, 3), c.typeText ? T(c.typeText) : CString()) << id;
    EXPECT_EQ(Grid().GetCellProductStatusEnable(1, 4), c.flag ? TRUE : FALSE) << id;
  }
  // Row 1 is now the last case, order 105 of type 1, hence the empty type in column 3. Its unset
  // stops leave columns 5 and 6 empty too.
  const CString expected[10] = {ProductShortName("XAUUSD"), T(23558), u"0.25", u"", u"1800.00", u"", u"", T(13072),
                                FormatZoneTime(1717581600 - 60), u"105"};
  for (int col = 0; col < 10; ++col) EXPECT_EQ(Cell(1, col), expected[col]) << "column " << col;
  EXPECT_EQ(Grid().GetRowHeight(1), 30);
  EXPECT_EQ(panel->m_strTabCaptions[1], T(16009) + u"(5)");

  // Stop levels and validity.
  struct Level {
    double value;
    WORD points;
    BYTE flag;
    CString text;
  };
  // With the flag set, 15 points print as a bare 15; with it clear, the price prints with two
  // decimals, 1790.5 as 1790.50. A level with neither price nor points gives an empty text rather
  // than 0.00.
  const Level levels[] = {{0, 0, 0, u""}, {0, 15, 1, u"15"}, {1790.5, 0, 1, u"1"}, {1790.5, 0, 0, u"1790.50"}};
  for (const Level& l : levels) EXPECT_EQ(StopLevelText(l.value, l.points, l.flag, 2), l.text) << l.value << " " << l.points;
  // Validity 0 and 2 share one text, unlike the 1 that Pending sets. The two orders get ids 200
  // and 202 and stay in the list for the row counts below.
  for (auto [validity, text] : {std::pair{BYTE(0), 13090}, std::pair{BYTE(2), 13090}}) {
    VRM2_DATA_ORDER o = Pending(200 + validity, 2, 1, 1800.0);
    o.validity = validity;
    Add(o);
    EXPECT_EQ(Cell(1, 7), T(text));
  }

  // A product the store does not know adds no row; an order the store does not know gets a row
  // without record.
  const int rows = Grid().GetRowCount();
  VRM2_DATA_ORDER unknown = Pending(300, 2, 1, 1.0);
  unknown.symbol = u"NOPE";
  Add(unknown);
  EXPECT_EQ(Grid().GetRowCount(), rows);
  // Goes round Add on purpose, so the panel gets a row for order 301 while the store never hears
  // of it.
  panel->AddPendingOrderRow(Pending(301, 2, 1, 1800.0));
  EXPECT_EQ(Grid().GetRowCount(), rows + 1);
  EXPECT_EQ(panel->OrderOfRow(1), nullptr);
  // The row pushed down by 301 still finds its own record.
  EXPECT_NE(panel->OrderOfRow(2), nullptr);
}

TEST_F(IndentPendingTest, TheOrderPriceTurnsOrangeWithinTwentyPointsOfTheMarket) {
  Open();
  // A buy order is judged against the sale price 1850.50: 10 points per price unit.
  Add(Pending(1, 2, 1, 1850.50 - 1.99));
  EXPECT_EQ(Grid().GetItemFgColour(1, 4), kOrange);
  Add(Pending(2, 2, 1, 1850.50 - 2.01));
  EXPECT_EQ(Grid().GetItemFgColour(1, 4), PaletteEntry(98));
  EXPECT_EQ(Grid().GetItemFgColour(2, 4), kOrange) << "the earlier row keeps its colour";
  // The market moves: only rows of the quoted symbol are judged again.
  product->sellPrice = 1850.50 - 2.01 + 0.5;
  // The sale price is now 1848.99, only 5 points from order 2 at 1848.49, yet a quote of another
  // symbol must leave its row as it was.
  panel->RecolourPendingOrders("EURUSD");
  EXPECT_EQ(Grid().GetItemFgColour(1, 4), PaletteEntry(98));
  panel->RecolourPendingOrders("XAUUSD");
  EXPECT_EQ(Grid().GetItemFgColour(1, 4), kOrange);
  // Order 1 at 1848.51 is 4.8 points away from the new price, so it stays orange after being
  // judged again.
  EXPECT_EQ(Grid().GetItemFgColour(2, 4), kOrange);
}

TEST_F(IndentPendingTest, RemovalAndUpdateFindTheRowByItsId) {
  CountingIndent& p = OpenCounting();
  Add(Pending(7, 2, 1, 1800.0));
  Add(Pending(8, 4, 2, 1700.0));
  // Same id as the first order but nearly everything else differs, including type and direction,
  // to show which cells an update rewrites.
  VRM2_DATA_ORDER changed = Pending(7, 2, 1, 1790.0);
  changed.volume = 1.5;
  changed.stopLoss = 1780;
  changed.takeProfit = 1820;
  changed.validity = 2;
  changed.time += 30;
  changed.type = 4;
  changed.direction = 2;
  // Drops what adding the rows recorded, so the checks below see only the update and the removal.
  p.subscriptions.clear();
  p.UpdatePendingOrderRow(changed);
  // Volume, price, stops, validity and time follow the changed order. Columns 1 and 3 keep their
  // first texts: the type cell still shows T12042 of type 2, although the update carried type 4,
  // whose text is T8818.
  const CString row7[10] = {ProductShortName("XAUUSD"), T(23558), u"1.50", T(12042), u"1790.00", u"1780.00",
                            u"1820.00", T(13090), FormatZoneTime(changed.time), u"7"};
  for (int col = 0; col < 10; ++col) EXPECT_EQ(Cell(2, col), row7[col]) << "column " << col;
  EXPECT_TRUE(p.subscriptions.empty());
  // No row has id 99, so neither call may touch the two rows. Between them they still ask twice
  // for the quote subscriptions, with flag 1.
  VRM2_DATA_ORDER stranger = Pending(99, 2, 1, 1.0);
  p.UpdatePendingOrderRow(stranger);
  p.RemovePendingOrderRow(stranger);
  EXPECT_EQ(Grid().GetRowCount(), 3);
  EXPECT_EQ(p.subscriptions, (std::vector<int>{1, 1}));
  p.RemovePendingOrderRow(Pending(8, 4, 2, 1700.0));
  ASSERT_EQ(Grid().GetRowCount(), 2);
  // Order 7 moves up from row 2 to row 1 once order 8 is gone.
  EXPECT_EQ(Cell(1, 9), CString(u"7"));
  EXPECT_NE(Log().find("Remove Order List: id=8"), std::string::npos);
  EXPECT_EQ(p.m_strTabCaptions[1], T(16009) + u"(1)");
}

// Runs the menu commands from a table, then the two button handlers, whose checks and messages
// differ. A refusal shows as a message box or as plain silence, and what gets through shows as a
// dialog call or as a new request number.
TEST_F(IndentPendingTest, CommandsCheckTheSymbolTheDialogsAndTheConnectionFirst) {
  Open();
  MakeController();
  Add(Pending(11, 2, 1, 1800.0));
  struct Case {
    const char* name;
    UINT command;
    BYTE enable, tradable;
    bool expired;
    int showing, netState, answer;
    std::vector<std::string> boxes;
    Journal calls;
    int cancels;
  };
  // Command 1377 modifies, 1378 cancels and 1478 cancels all. Tradable 3 is close-only: it blocks
  // a modify but not a cancel, as the "cancel, OK" row shows. An open dialog or a lost connection
  // (net state 0) stops the modify without a box. Answers 1 and 2 are OK and Cancel.
  const Case cases[] = {
      {"modify", 1377, 1, 1, false, 0, 3, 1, {}, {"modify 11 -1 1800.00 0.00 0.00 order", "focus order"}, 0},
      {"modify a close-only symbol", 1377, 1, 3, false, 0, 3, 1, {"T30921|T31018 48"}, {}, 0},
      {"modify, not closable", 1377, 1, 2, false, 0, 3, 1, {"T33300|T31018 48"}, {}, 0},
      {"modify, a dialog open", 1377, 1, 1, false, 1, 3, 1, {}, {}, 0},
      {"modify, disconnected", 1377, 1, 1, false, 0, 0, 1, {}, {}, 0},
      {"cancel, Cancel", 1378, 1, 1, false, 0, 3, 2, {"T31015\nT31016|T31018 33"}, {}, 0},
      {"cancel, OK", 1378, 1, 3, false, 0, 3, 1, {"T31015\nT31016|T31018 33"}, {}, 1},
      {"cancel all, closed product", 1478, 1, 3, true, 0, 3, 1, {"T30921|T31018 48"}, {}, 0},
  };
  for (const Case& c : cases) {
    // Symbol, dialog, connection and answer all outlast a pass, so each case sets every one of
    // them instead of relying on the case before.
    SetSymbolFlags(c.enable, c.tradable, c.expired);
    orderDialog->showing = c.showing;
    CState::GetInstance()->ChangeNetState(NetStateRecord{c.netState, 1, 0});
    shell.boxAnswer = c.answer;
    Select(1);
    journal.clear();
    // Each cancel takes the next request number, so the growth of the counter is the number of
    // cancels sent.
    const DWORD before = TradeRequestSequence;
    panel->OnCancelOrder(c.command);
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
    EXPECT_EQ(Calls(), c.calls) << c.name;
    EXPECT_EQ(TradeRequestSequence - before, DWORD(c.cancels)) << c.name;
    if (c.cancels) {
      ASSERT_NE(Store().FindRequest(TradeRequestSequence), nullptr) << c.name;
      EXPECT_EQ(*Store().FindRequest(TradeRequestSequence), 8) << c.name;
    }
  }
  // The last case left the symbol expired; the button checks need a tradable one with no dialog
  // showing.
  orderDialog->showing = 0;
  SetSymbolFlags(1, 1, false);

  // The buttons: the open dialogs first, then the selection, then the symbol.
  Grid().ResetSelectedRange();
  panel->OnModifySelectedOrder(0, 0);
  panel->OnCancelOrderMessage(0, 0);
  // With nothing selected each button has a message of its own, under caption T46147 instead of
  // the T31018 of the other boxes.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T46153|T46147 0", "T46144|T46147 0"}));
  orderDialog->showing = 1;
  panel->OnModifySelectedOrder(0, 0);
  EXPECT_TRUE(Boxes().empty()) << "an open dialog comes before the selection";
  EXPECT_TRUE(::IsWindowVisible(orderDialog->GetTradeHwnd())) << "the open dialog is raised";
  orderDialog->showing = 0;
  Select(1);
  SetSymbolFlags(0, 1, false);
  panel->OnModifySelectedOrder(0, 0);
  panel->OnCancelOrderMessage(0, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T46150|T31018 0", "T46150|T31018 0"}));
  // The button answers a close-only symbol with T10027, where the menu's modify in the table above
  // says T30921.
  SetSymbolFlags(1, 3, false);
  panel->OnModifySelectedOrder(0, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T10027|T31018 48"})) << "close-only is not tradable";
  SetSymbolFlags(1, 1, false);
  panel->OnModifySelectedOrder(0, 0);
  EXPECT_EQ(Calls(), (Journal{"modify 11 -1 1800.00 0.00 0.00 order", "focus order"}));
  // The table's cancel of the order was answered; while it waits, no second cancel goes.
  shell.boxAnswer = 1;
  // The table let exactly one cancel through, so the counter still holds that request's number.
  const DWORD waiting = TradeRequestSequence;
  panel->OnCancelOrderMessage(0, 0);
  EXPECT_EQ(TradeRequestSequence, waiting) << "its first cancel waits for the answer";
  // Removing the request plays the part of the broker's answer: the order counts as free again and
  // the next cancel goes out.
  Store().RemoveRequest(waiting);
  // Throws away whatever the held-back cancel put up, so the next check sees one question only.
  Boxes();
  const DWORD before = TradeRequestSequence;
  panel->OnCancelOrderMessage(0, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T31015\nT31016|T31018 33"}));
  EXPECT_EQ(TradeRequestSequence, before + 1);
}

// Sends cancel all through a real session to a listener on the local machine, because the order of
// the requests and their contents can only be seen in the frames that arrive.
TEST_F(IndentPendingTest, CancelAllSendsOneCancelPerOrderInIdOrderAfterOneQuestion) {
  Open();
  MakeController();
  ScriptedListener listener{nullptr};
  RecordingSessionHandler handler;
  controller->m_pSession = CZkConSession::Open(&handler);
  controller->m_pSession->SetTradeData(&Store());
  controller->m_pSession->Connect(0, u"127.0.0.1", listener.Port(), 0, CString(), 0, CString(), CString());
  // The commands need a live connection, so the test waits until the handler has recorded it
  // before it sends anything.
  ASSERT_TRUE(handler.WaitFor("slot0 s0"));
  LoginUserInfo user;
  // Account 80001 and group 3 return in each expected request, as its second and last values.
  user.accountNumber = 80001;
  Store().SetUserInfo(user);
  VRM2_ACCOUNT_INFO account;
  account.AccID = 80001, account.GroupID = 3;
  Store().SetCurrentAccount(account);
  // Three orders, one of another product; the selected row only gates the command.
  VRM2_DATA_SYMBOL silver = Symbol(2, u"XAGUSD", u"102", 3);
  // An order of a product the store does not know gets no row, so XAGUSD is loaded before its
  // order is added.
  Load(silver);
  VRM2_DATA_ORDER other = Pending(31, 2, 1, 24.0);
  other.symbol = u"XAGUSD";
  // The orders go in as 33, 31, 32 and so stand in the list as 32, 31, 33. Neither sequence is
  // ascending, so 31, 32, 33 on the wire shows that the cancels follow the ids.
  Add(Pending(33, 2, 1, 1800.0));
  Add(other);
  Add(Pending(32, 4, 1, 1900.0));
  Select(1);
  shell.boxAnswer = 1;
  const DWORD before = TradeRequestSequence;
  panel->OnCancelOrder(1478);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T63000|T31018 33"}));
  ASSERT_TRUE(listener.WaitForFrames(3));
  std::vector<wire::CancelOrderRequest> sent;
  for (const wire::Frame& f : listener.Received())
    if (f.command == wire::CMD_ORDER_CANCEL) {
      wire::CancelOrderRequest r;
      ASSERT_TRUE(wire::Decode(f.payload, &r));
      // The send time cannot be written into the expected list, so it is checked to be set and
      // then zeroed, which lets the whole requests be compared.
      EXPECT_NE(r.time, 0) << "stamped with its send time";
      r.time = 0;
      sent.push_back(r);
    }
  const std::vector<wire::CancelOrderRequest> expected = {
      {31, 80001, before + 1, 3}, {32, 80001, before + 2, 3}, {33, 80001, before + 3, 3}};
  EXPECT_EQ(sent, expected);
  // Each of the three cancels must also be waiting in the store under its own request number, with
  // the same value 8 as a single cancel.
  for (DWORD r = before + 1; r <= before + 3; ++r) EXPECT_EQ(*Store().FindRequest(r), 8);
  // The session goes with the controller, before its handler.
  g_pPellantDlg = nullptr;
  // The handler and the listener are locals of this body and are gone before TearDown runs, so
  // leaving the reset to TearDown would let the session outlive the handler it reports to.
  controller.reset();
}

// Three orders; every road to a cancel or a change from a row takes the row the user chose: the
// middle one, neither the top row nor the lowest number. The cancels are read where they arrive, on
// the session's wire.
TEST_F(IndentPendingTest, EveryCancelRoadTakesTheChosenRowOfSeveral) {
  Open();
  MakeController();
  ScriptedListener listener{nullptr};
  RecordingSessionHandler handler;
  controller->m_pSession = CZkConSession::Open(&handler);
  controller->m_pSession->SetTradeData(&Store());
  controller->m_pSession->Connect(0, u"127.0.0.1", listener.Port(), 0, CString(), 0, CString(), CString());
  ASSERT_TRUE(handler.WaitFor("slot0 s0"));
  // The price carries the id, 1853.00 for order 53, so the modify check at the end can tell the
  // orders apart by price as well.
  for (DWORD id : {51u, 53u, 52u}) Add(Pending(id, 2, 1, 1800.0 + id));
  ASSERT_EQ(Grid().GetRowCount(), 4);
  // Newest on top: 52, 53, 51. The middle row shows 53.
  const int row = 2;
  ASSERT_EQ(Cell(row, 9), CString(u"53"));
  ASSERT_EQ(Cell(1, 9), CString(u"52"));
  ASSERT_EQ(Cell(3, 9), CString(u"51"));
  shell.boxAnswer = 1;  // every cancel question answered OK
  // The roads differ in where they learn the row: from the selection, from the notification's own
  // arguments or from the focus cell. Each sets up only what its road would have.
  const struct {
    const char* road;
    std::function<void()> act;
  } roads[] = {
      {"the cancel button with the row selected", [&] {
         Select(row);
         panel->OnCancelOrderMessage(0, 0);
       }},
      {"the row's menu", [&] {
         SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, 1378); });
         panel->OnPendingNotify(GVN_RCLICK, row, 3);
         SetMenuChooser({});
       }},
      {"a double click on the row", [&] {
         // Column 2 is chosen because a double click there asks for the cancel, while one in
         // column 5 does nothing.
         Grid().SetFocusCell(row, 2);
         panel->OnPendingNotify(GVN_DBLCLICK, row, 2);
       }},
      {"the Menu key on the row that holds the keys", [&] {
         SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, 1378); });
         Grid().SetFocusCell(row, 3);
         Grid().SendMessage(WM_KEYDOWN, VK_APPS, 0);
         SetMenuChooser({});
       }},
      {"Shift+F10 on the row that holds the keys", [&] {
         SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, 1378); });
         Grid().SetFocusCell(row, 3);
         // F10 alone is not the menu key, so Shift has to read as held when the message arrives.
         // Windows delivers F10 as WM_SYSKEYDOWN, not WM_KEYDOWN. Shift is released afterwards
         // because the keyboard state is shared by the whole process.
         CKeyboardState::Instance().SetDown(VK_SHIFT, true);
         Grid().SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
         CKeyboardState::Instance().SetDown(VK_SHIFT, false);
         SetMenuChooser({});
       }},
      {"the row's cancel picture", [&] {
         Grid().SetFocusCell(row, 9);
         panel->OnPendingNotify(GVN_CELLPICTURECLICK, row, 9);
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    // Clears the selection and puts the focus on row 1, order 52. A road that ignored its own row
    // would then cancel 52 or nothing, and the id check below would catch it.
    Grid().SetSelectedRange(-1, -1, -1, -1);
    Grid().SetFocusCell(1, 0);
    Boxes();
    const DWORD before = TradeRequestSequence;
    // The listener keeps the frames of earlier roads, so the wait is for one more than it already
    // has.
    const std::size_t frames = listener.Received().size();
    r.act();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"T31015\nT31016|T31018 33"}));
    ASSERT_EQ(TradeRequestSequence, before + 1) << "no cancel was sent";
    ASSERT_TRUE(listener.WaitForFrames(frames + 1)) << "no cancel reached the wire";
    const wire::Frame sentFrame = listener.Received().back();
    ASSERT_EQ(sentFrame.command, wire::CMD_ORDER_CANCEL);
    wire::CancelOrderRequest sent;
    ASSERT_TRUE(wire::Decode(sentFrame.payload, &sent));
    EXPECT_EQ(sent.orderId, 53u) << "another order's cancel was sent";
    // The order stays listed until the broker answers; the next road may cancel it again.
    Store().RemoveRequest(TradeRequestSequence);
  }
  // The modify button with the row selected opens the order dialog on that order.
  Grid().SetSelectedRange(-1, -1, -1, -1);
  Select(row);
  journal.clear();
  panel->OnModifySelectedOrder(0, 0);
  EXPECT_EQ(Calls(), (Journal{"modify 53 -1 1853.00 0.00 0.00 order", "focus order"}));
  g_pPellantDlg = nullptr;
  controller.reset();
}

TEST_F(IndentPendingTest, TheGridsClicksAndMenuRunTheCommands) {
  Open();
  MakeController();
  Add(Pending(41, 2, 1, 1800.0));
  Add(Pending(42, 2, 1, 1801.0));
  shell.boxAnswer = 2;  // every cancel question answered Cancel
  struct Case {
    int code, row, column;
    Journal calls;
    std::vector<std::string> boxes;
  };
  // Row 1 is order 42 and row 2 is order 41. A single click modifies in columns 4 and 6 but not in
  // column 2; a double click in column 2 and the picture in column 9 ask for a cancel. The
  // remaining rows are neighbours that must do nothing.
  const Case cases[] = {
      {GVN_CLICK, 1, 4, {"modify 42 -1 1801.00 0.00 0.00 order", "focus order"}, {}},
      {GVN_CLICK, 2, 6, {"modify 41 -1 1800.00 0.00 0.00 order", "focus order"}, {}},
      {GVN_CLICK, 1, 2, {}, {}},
      {GVN_DBLCLICK, 1, 2, {}, {"T31015\nT31016|T31018 33"}},
      {GVN_DBLCLICK, 1, 5, {}, {}},
      {GVN_CELLPICTURECLICK, 1, 9, {}, {"T31015\nT31016|T31018 33"}},
      {GVN_CELLPICTURECLICK, 1, 8, {}, {}},
  };
  for (const Case& c : cases) {
    Grid().SetFocusCell(c.row, c.column);
    panel->OnPendingNotify(c.code, c.row, c.column);
    EXPECT_EQ(Calls(), c.calls) << c.code << " " << c.row << "," << c.column;
    EXPECT_EQ(Boxes(), c.boxes) << c.code << " " << c.row << "," << c.column;
  }
  CConfig::GetInstance()->SetSymbolNameMode(0);
  // Row 0 is the heading: a click on its product column changes how symbols are named, here from
  // mode 0 to mode 2, and runs no order command.
  panel->OnPendingNotify(GVN_CLICK, 0, 0);
  EXPECT_EQ(CConfig::GetInstance()->GetSymbolNameMode(), 2);

  // The right click's menu: two items; its cancel with OK cancels the clicked order.
  std::vector<UINT> items;
  // Notes the ids of the items before choosing the cancel, so one right click checks both the
  // menu's contents and its effect.
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions()) items.push_back(MenuActionId(a));
    return FindMenuAction(menu, 1378);
  });
  shell.boxAnswer = 1;
  const DWORD before = TradeRequestSequence;
  panel->OnPendingNotify(GVN_RCLICK, 2, 3);
  SetMenuChooser({});
  EXPECT_EQ(items, (std::vector<UINT>{1377, 1378}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T31015\nT31016|T31018 33"}));
  EXPECT_EQ(TradeRequestSequence, before + 1);
  // No menu for a cancelled order; a disabled symbol says so.
  Store().FindOrder(41)->status = 2;
  items.clear();
  // This chooser leaves a mark when a menu opens and picks nothing, so an empty list afterwards
  // means that no menu came up.
  SetMenuChooser([&](QMenu&, const QPoint&) -> QAction* {
    items.push_back(1);
    return nullptr;
  });
  panel->OnPendingNotify(GVN_RCLICK, 2, 3);
  EXPECT_TRUE(items.empty());
  product->symbol->Enable = 0;
  // Row 1 is order 42, whose status is still 1, so the box comes from the disabled symbol and not
  // from the state of the order.
  panel->OnPendingNotify(GVN_RCLICK, 1, 3);
  SetMenuChooser({});
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T16057|T31018 48"}));
}

TEST_F(IndentPendingTest, ThePriceImagesFollowTheThemeChange) {
  SetTheme(0);
  Open();
  MakeController();
  // The panel as the running program holds it: the controller's skin fan-out reaches it.
  CDlgIndent* p = panel.get();
  // Ownership moves to the controller and the fixture's panel pointer becomes null. Add and Grid
  // would go through that null pointer, so the rest of the test uses p and a local add.
  controller->m_pDlgIndent.reset(panel.release());
  auto add = [&](DWORD id) {
    const VRM2_DATA_ORDER order = Pending(id, 2, 1, 1800.0 + id);
    Store().AddOrder(&order);
    p->AddPendingOrderRow(order);
  };
  add(1);
  add(2);
  struct Case {
    int light;
    DWORD added;
  };
  // The theme flips at each step and one order is added after it, so the older rows must swap
  // their pictures and the new row must start with the right ones. Ids run from 1 without gaps, so
  // the last id plus the heading is the row count: 3 gives 4.
  const Case cases[] = {{1, 3}, {0, 4}, {1, 5}};
  for (const Case& c : cases) {
    SetTheme(c.light);
    controller->ApplyTradeDialogSkins();
    add(c.added);
    Gdiplus::Image* left = c.light ? p->m_imgPriceLeftLight.get() : p->m_imgPriceLeftDark.get();
    Gdiplus::Image* right = c.light ? p->m_imgPriceRightLight.get() : p->m_imgPriceRightDark.get();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const CtrlDll::CGridCtrl2& grid = p->m_gridPending;
    ASSERT_EQ(grid.GetRowCount(), int(c.added) + 1);
    for (int row = 1; row < grid.GetRowCount(); ++row) {
      Gdiplus::Image *shownLeft = nullptr, *shownRight = nullptr;
      ASSERT_TRUE(grid.GetCellTextLeftRightImage(row, 4, &shownLeft, &shownRight));
      EXPECT_EQ(shownLeft, left) << (c.light ? "light" : "dark") << " row " << row;
      EXPECT_EQ(shownRight, right) << (c.light ? "light" : "dark") << " row " << row;
    }
  }
  // Were both themes to share one picture, the pointer comparisons above would pass without any
  // swap.
  EXPECT_NE(p->m_imgPriceLeftLight.get(), p->m_imgPriceLeftDark.get()) << "the themes have pictures of their own";
}

TEST_F(IndentPendingTest, PicturesOfThePendingPageInBothSkins) {
  for (int light : {0, 1}) {
    SetTheme(light);
    // The theme is set before the panel is made, so each pass shows a panel built in its skin
    // rather than one switched over.
    CDlgIndent& p = Open();
    p.m_bExpanded = 0;
    p.ShowPendingOrdersPage();
    p.LayoutControls();
    // A buy limit far from the market, a sell stop 12 points under the buy price, and a buy stop
    // with its stops in points.
    Add(Pending(51, 2, 1, 1840.00));
    Add(Pending(52, 4, 2, 1851.00 - 1.20));
    VRM2_DATA_ORDER points = Pending(53, 4, 1, 1870.00);
    // With usedip set, the stop cells show the points themselves, 150 and 300, in place of prices.
    points.usedip = 1;
    points.losspoint = 150;
    points.winpoint = 300;
    points.validity = 2;
    Add(points);
    p.UpdateTabCaptions();
    const std::string skin = light ? "light" : "dark";
    // Rows run 53, 52, 51 from the top. The buy limit at 1840.00 is 105 points from the sale price
    // and stays plain; the sell stop at 1849.80 is within 20 points and turns orange.
    EXPECT_EQ(Grid().GetItemFgColour(3, 4), PaletteEntry(98)) << skin;
    EXPECT_EQ(Grid().GetItemFgColour(2, 4), kOrange) << skin;
    EXPECT_EQ(Cell(1, 5), CString(u"150")) << skin;
    EXPECT_EQ(Cell(1, 6), CString(u"300")) << skin;
    EXPECT_EQ(Cell(1, 3), T(8818)) << skin;
    EXPECT_EQ(Cell(3, 3), T(12042)) << skin;
    const QImage image = RenderWindow(p.m_hWnd);
    ASSERT_FALSE(image.isNull());
    // The picture is written for a person to look at; the test itself only requires that rendering
    // gave an image.
    image.save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/pending-") + skin + ".png"));
    panel.reset();
    // The store outlives the panel, so the orders are taken out before the second skin files the
    // same ids again.
    for (DWORD id : {51u, 52u, 53u}) Store().RemoveOrder(id);
  }
}
