/*
 * Checks where a side column and a one-click trading panel place their parts, what they draw, and
 * which orders a click sends. A test fills fake quotes, a palette and, for the panel, the trading
 * store, then attaches the window to a virtual screen, drives its handlers directly and compares
 * node rectangles, pixels, logged texts or recorded order calls. Settings, the symbol and the
 * quotes live in shared singletons and fixture members, so they must be in place before a panel is
 * built and takes its product. Two tests also render pictures to PNG files and check only that the
 * rendering succeeds.
 */
#include <climits>
#include <cmath>

#include "ChartTestKit.h"
#include "chartwnd/MarketWnd.h"
#include "chartwnd/PriceWnd.h"
#include "chartwnd/TradeWnd.h"
#include "chartwnd/TradeWndEx.h"
#include "support/NumberBoxKit.h"
#include "controls/PngButtonKit.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LoginBusy.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeChromePorts.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "support/Canvas.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeDataReader.h"
#include "trading/TradeDataTestAccess.h"

namespace {

// The code packs the letters with the first one in the lowest byte: 0x58 'X', 0x41 'A', 0x55 'U'
// gives 0x554158.
constexpr int kGold = 0x554158;  // "XAU"
constexpr int kTradeWndFx = 0x525545;    // "EUR"
// Three clearly different colours, so a comparison tells at once whether a rise, a fall or no move
// was chosen.
constexpr COLORREF kTradeWndRise = RGB(250, 0, 0), kTradeWndFall = RGB(0, 250, 0), kTradeWndLevel = RGB(128, 128, 128);

CString TradeWndText(const CWnd& w) {
  CString t;
  w.GetWindowText(t);
  return t;
}

// A side column of the K-line chart: ladder, quote panel and a tick list stand-in.
class TradeWndTest : public ChartScreenTest {
 protected:
  FakePalette palette;
  FakeCaptionStyle style;
  FakeQuotes quotes;
};

TEST_F(TradeWndTest, TheColumnStacksLadderPanelAndTickList) {
  quotes.AddProduct(kTradeWndFx, 8, 5, u"EURUSD");
  quotes.AddProduct(kGold, 1, 2, u"Gold");
  CPriceWnd ladder;
  CMarketWnd market;
  RecordingVirtualWnd ticks("ticks", &log);
  CTradeWnd column;
  column.m_pPriceWnd = &ladder;
  column.m_pMarketWnd = &market;
  column.m_pTickList = &ticks;
  view.SetWindowPos(nullptr, 0, 0, 200, 300, SWP_NOMOVE | SWP_NOZORDER);
  screen.MoveWindow(0, 0, 200, 300);
  screen.AddChild(&column, nullptr, TRUE, RECT{0, 0, 200, 300});
  const struct {
    const char* name;
    int product;
    int height;
    std::vector<RECT> places;  // ladder, line, panel, line, tick list
  } cases[] = {
      {"no product: five rows, no panel", 0, 300,
       {{0, 0, 200, 240}, {0, 240, 200, 241}, {0, 241, 200, 241}, {0, 241, 200, 242}, {0, 242, 200, 300}}},
      {"kind 8", kTradeWndFx, 300, {{0, 0, 200, 80}, {0, 80, 200, 81}, {0, 81, 200, 161}, {0, 161, 200, 162}, {0, 162, 200, 300}}},
      {"kind 1", kGold, 300, {{0, 0, 200, 240}, {0, 240, 200, 241}, {0, 241, 200, 381}, {0, 381, 200, 382}, {0, 382, 200, 382}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Product 0 changes nothing, so the first case sees the layout made when the column was
    // attached. It has to stay first, because the later cases give the same windows a product.
    if (c.product) {
      ladder.SetProduct(c.product);
      market.SetProduct(c.product);
      // The heights depend on the product, so the column is laid out again only after both the
      // ladder and the panel have theirs.
      column.Layout();
    }
    // The order must match the places of a case, as both are read with the same index.
    CVirtualWnd* parts[5] = {&ladder, &column.m_separator1, &market, &column.m_separator2, &ticks};
    for (int i = 0; i < 5; ++i) {
      const VirtualWndNode* node = screen.FindNode(parts[i]);
      ASSERT_NE(node, nullptr);
      EXPECT_TRUE(node->visible);
      // The parts must hang below the column's own node, not beside it on the screen.
      EXPECT_EQ(node->parent, screen.FindNode(&column));
      EXPECT_EQ(node->rect.top, c.places[std::size_t(i)].top) << i;
      EXPECT_EQ(node->rect.bottom, c.places[std::size_t(i)].bottom) << i;
      EXPECT_EQ(node->rect.right, 200) << i;
    }
  }
  // The column of a kind-8 product, the tick list a plain area below.
  MarketItemNumbers& q = quotes.quotes[kTradeWndFx];
  // The numbers agree with each other: 1.08601 - 1.08512 is the change of 0.00089, and that
  // divided by the close is about 0.0008, the value in extra1.
  q.prevClose = 1.08512f, q.last = 1.08601f, q.change = 0.00089f, q.buyPrice = 1.08612f, q.sellPrice = 1.08598f;
  q.open = 1.0849f, q.high = 1.0871f, q.low = 1.0842f, q.extra1 = 0.0008f, q.extra2 = 0.0027f;
  palette.colours[82] = RGB(26, 26, 26), palette.colours[83] = RGB(235, 235, 235), palette.colours[84] = RGB(150, 150, 150);
  palette.colours[104] = RGB(214, 214, 214), palette.colours[166] = RGB(80, 80, 80);
  LOGFONTW font{};
  font.lfHeight = -13;
  SetFaceName(font, u"宋体");
  for (int i : {2, 3, 4}) style.fonts[i] = font;
  style.colours[35] = RGB(230, 60, 60), style.colours[36] = RGB(200, 200, 200), style.colours[37] = RGB(60, 190, 90);
  ticks.fill[0] = RGB(18, 20, 26);
  ladder.SetActive(TRUE);
  market.SetActive(TRUE);
  // The loop above ended with the gold product, so both windows go back to the kind-8 one before
  // the picture is taken.
  ladder.SetProduct(kTradeWndFx);
  market.SetProduct(kTradeWndFx);
  market.BuildRows();
  column.Layout();
  screen.InvalidateLayerRect(0, RECT{0, 0, 200, 300});
  EXPECT_TRUE(RenderWindowToPng(&view, OutputPath("side-column-kind8.png")));
  // The windows are locals of this test and die before the fixture's screen does, so the screen is
  // taken down while they still exist.
  DestroyScreen();
}

// The one-click panel over the trading store (a product "XAU" of group 9 with its symbol
// record), a fake quote source and a recording order opener, for the account "alice".
class TradeWndExTest : public ChartScreenTest {
 protected:
  // The base goes first, then the account, then the symbol and quote, and the mode last, because
  // trade settings are stored in a file of the logged-in account. The symbol is only filled in
  // here; a test may still change it and then calls LoadSymbol.
  void SetUp() override {
    ChartScreenTest::SetUp();
    // The blue part of the colour is the palette index, so a text drawn in RGB(200, 200, 160) is
    // known to have used entry 160.
    for (int entry : {158, 159, 160, 161}) palette.colours[entry] = RGB(200, 200, entry);
    palette.colours[172] = kTradeWndRise, palette.colours[173] = kTradeWndFall, palette.colours[174] = kTradeWndLevel;
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    symbol.id = 7;
    symbol.Groupid = 9;
    symbol.Name = u"SPOT/XAUUSD";
    symbol.DipName = u"XAUUSD";
    symbol.Source = u"XAU";
    symbol.Digits = 2;
    symbol.Enable = 1;
    symbol.Tradable = 1;
    // Three different limits, so an order shows which one was taken: 30 for account kind 0, 20 for
    // kind 4 and 10 for kind 2.
    symbol.uRange_ = 30, symbol.uRangeKind4 = 20, symbol.uRangeKind2 = 10;
    symbol.volumeStep = 0.05, symbol.minVolume = 0.01, symbol.maxVolume = 50;
    // Nine lots, one more than the panel has presets; the ninth, 100, is also above the maximum of
    // 50.
    symbol.volumeList = {0.01, 0.5, 1, 2, 5, 10, 20, 50, 100};
    symbol.buyRate = -1.5, symbol.saleRate = 0.75;
    MarketItemNumbers& q = quotes.AddProduct(kGold, 8, 2, u"黄金");
    // The change is 2010 - 2000 = 10, and extra1 holds it as a fraction of the close, 10 / 2000 =
    // 0.005, drawn as 0.50%.
    q.prevClose = 2000, q.last = 2010, q.change = 10, q.buyPrice = 2010.5f, q.sellPrice = 2010.1f;
    q.high = 2020, q.low = 1990, q.open = 1999.99f, q.extra1 = 0.005f;
    SetMode(0);
  }
  // The hook, the busy flag and the singletons outlive a test, so what one test left in them would
  // reach the next. The hook matters most: the tests install lambdas that refer to their own local
  // list of messages.
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    g_nLoginBusy = 0;
    CUserUsageHabit::Release();
    ChartScreenTest::TearDown();
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
  }
  // The symbol goes into both the symbol table and the trading store. To load a changed symbol, a
  // test first empties both with Clear and TeardownInstance, then calls this again.
  void LoadSymbol() {
    CInterfaceSymbol::GetInstance()->Add(symbol);
    CTradeData::GetInstance()->AddProductFromSymbol(symbol);
  }
  // Reads the settings, changes the one field and writes them back, so the other settings keep
  // their values. A panel that already exists needs UpdateModeState afterwards to follow the new
  // mode.
  static void SetMode(int mode) {
    TradeSettings s = CTradeData::GetInstance()->GetTradeSettings();
    s.TradeMode = mode;
    CTradeData::GetInstance()->SetTradeSettings(s);
  }
  // Writes the kind straight into the store's model, under the model's lock.
  static void SetAccountKind(BYTE kind) {
    CTradeData& store = *CTradeData::GetInstance();
    CScopedLock lock(TradeDataTestAccess::ModelLock(store));
    TradeDataTestAccess::Get(store).account.Status = kind;
  }
  // A panel of width 300 showing the product.
  CTradeWndEx& MakePanel(int width = 300, int height = 250, bool withProduct = true) {
    // An earlier panel is hidden and moved to the kept list rather than deleted, because its node
    // stays in the screen. References a test still holds to it therefore remain valid too.
    if (panel) {
      screen.ShowChild(panel.get(), FALSE);
      kept.push_back(std::move(panel));
    }
    panel = std::make_unique<CTradeWndEx>();
    screen.AddChild(panel.get(), nullptr, TRUE, RECT{0, 0, width, height});
    screen.MoveChild(panel.get(), RECT{0, 0, width, height});
    // Taking the product fills in the default range, lots and presets. The symbol, its saved order
    // info and the mode must be set before this call, and texts typed into the edits must be set
    // after it.
    if (withProduct) panel->SetProduct(kGold);
    return *panel;
  }
  // Finds the place the panel recorded for a real child window, which has no virtual node of its
  // own. Gives null when the control is not registered; the panel itself must already be on the
  // screen.
  const ChildControlRecord* Record(CWnd& control) {
    const VirtualWndNode* node = screen.FindNode(panel.get());
    auto it = node->controlMap.find(&control);
    return it == node->controlMap.end() ? nullptr : it->second;
  }

  FakePalette palette;
  FakeCaptionStyle style;
  FakeQuotes quotes;
  RecordingOrderOpener opener;
  // Copied nowhere until LoadSymbol, so a test can still adjust its fields before that call.
  VRM2_DATA_SYMBOL symbol;
  // The panel made last. Some tests go on with it after their loop, so the last case of the loop
  // decides what state they find.
  std::unique_ptr<CTradeWndEx> panel;
  std::vector<std::unique_ptr<CVirtualWnd>> kept;  // the screen keeps every node
};

// Three sorts of places are compared: virtual children by their node, the two edits by their
// control record, and areas the panel paints itself by its own rectangles. The sell and buy
// buttons mirror each other in the 300 pixels: each is 142 wide with 5 outside, leaving a gap of 6
// in the middle.
TEST_F(TradeWndExTest, LayoutAtWidth300) {
  LoadSymbol();
  CTradeWndEx& w = MakePanel();
  // Returns a copy, so the table below keeps the places as they were at the origin even though the
  // panel is moved later.
  auto rect = [&](CVirtualWnd* wnd) { return screen.FindNode(wnd)->rect; };
  const struct {
    const char* name;
    RECT actual, expected;
  } rows[] = {
      {"sell", rect(&w.m_btnSell), {5, 70, 147, 108}},
      {"buy", rect(&w.m_btnBuy), {153, 70, 295, 108}},
      {"mode", rect(&w.m_btnMode), {6, 117, 72, 137}},
      {"separator 1", rect(&w.m_separator1), {0, 165, 300, 166}},
      {"separator 2", rect(&w.m_separator2), {0, 249, 300, 250}},
      {"volume edit", Record(w.m_editVolume)->rect, {110, 120, 160, 136}},
      {"range edit", Record(w.m_editRange)->rect, {233, 120, 283, 136}},
      {"spin up", w.m_rcSpinUp, {160, 120, 172, 128}},
      {"spin down", w.m_rcSpinDown, {160, 128, 172, 136}},
      {"last price", w.m_rcLast, {10, 40, 122, 65}},
      {"arrow", w.m_rcArrow, {124, 42, 137, 62}},
      {"change", w.m_rcChange, {150, 40, 210, 65}},
      {"ratio", w.m_rcRatio, {215, 40, 265, 65}},
      {"table 2, cell 4", w.m_rcTable[1][3], {200, 188, 290, 208}},
      {"expiry label", w.m_rcExpiryLabel, {5, 228, 55, 248}},
      {"expiry text (the width's edge)", w.m_rcExpiryText, {60, 228, 290, 248}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.actual.left, r.expected.left);
    EXPECT_EQ(r.actual.top, r.expected.top);
    EXPECT_EQ(r.actual.right, r.expected.right);
    EXPECT_EQ(r.actual.bottom, r.expected.bottom);
  }
  // Presets are 33 wide with a gap of 3, so the eighth starts at 5 + 36 * 7 = 257 and ends at 290,
  // inside the panel's 300.
  for (int i = 0; i < 8; ++i) {
    const VirtualWndNode* node = screen.FindNode(&w.m_presets[i]);
    EXPECT_EQ(node->rect.left, 5 + 36 * i);
    EXPECT_EQ(node->rect.right - node->rect.left, 33);
    EXPECT_TRUE(node->visible) << i;
  }
  EXPECT_EQ(screen.FindNode(&w), screen.FindNode(&w.m_separator1)->parent);

  // The edits are real windows placed from the panel's origin that hide with it.
  screen.MoveChild(&w, RECT{20, 30, 320, 280});
  RECT placed{};
  w.m_editVolume.GetWindowRect(&placed);
  // The panel's new origin (20, 30) plus the edit's place in it (110, 120); converted to screen
  // coordinates below, because GetWindowRect reports those.
  POINT origin{130, 150};
  ::ClientToScreen(screen.m_hWnd, &origin);
  EXPECT_EQ(placed.left, origin.x);
  EXPECT_EQ(placed.top, origin.y);
  EXPECT_TRUE(w.m_editVolume.IsWindowVisible());
  screen.ShowChild(&w, FALSE);
  // A virtual window's visibility does not reach a real window by itself, so hiding the panel has
  // to hide both edits, and showing it has to bring them back.
  EXPECT_FALSE(w.m_editVolume.IsWindowVisible());
  EXPECT_FALSE(w.m_editRange.IsWindowVisible());
  screen.ShowChild(&w, TRUE);
  EXPECT_TRUE(w.m_editRange.IsWindowVisible());

  // The tick list handed to the panel stays where the view put it: one node, never moved.
  RecordingVirtualWnd ticks("ticks", &log);
  screen.AddChild(&ticks, nullptr, TRUE, RECT{0, 250, 300, 400});
  auto content = std::make_unique<CTradeWndEx>();
  // Set before the panel is attached, so that attaching, taking a product and being moved all
  // happen with the tick list known to it.
  content->m_pContent = &ticks;
  screen.AddChild(content.get(), nullptr, TRUE, RECT{0, 0, 300, 250});
  content->SetProduct(kGold);
  screen.MoveChild(content.get(), RECT{0, 0, 300, 230});
  const VirtualWndNode* node = screen.FindNode(&ticks);
  ASSERT_NE(node, nullptr);
  // No parent means the list still sits directly on the screen and was not taken in below the
  // panel; 250 to 400 is the place it was given above.
  EXPECT_EQ(node->parent, nullptr);
  EXPECT_EQ(node->rect.top, 250);
  EXPECT_EQ(node->rect.bottom, 400);
  kept.push_back(std::move(content));
  // The tick list is a local of this test, so the screen must let go of it first. The second panel
  // went to the kept list and lives as long as the fixture.
  DestroyScreen();
}

// In mode 0 a single click opens the dialog, in mode 1 a single click orders at once, and in mode
// 2 only a double click does. In the recorded call the number after the product is 1 for a sell
// and 0 for a buy. Mode 1 sends the account's limit (30, 20 or 10), while mode 2 sends the 12
// typed into the range edit.
TEST_F(TradeWndExTest, PriceButtonsActByTradeMode) {
  LoadSymbol();
  const std::string gold = std::to_string(kGold);
  const struct {
    int mode;
    bool dbl, buy;
    int accountKind;
    CallLog calls;
  } cases[] = {
      {0, false, false, 0, {"dialog " + gold + " 1 0"}},
      {0, false, true, 0, {"dialog " + gold + " 0 0"}},
      {0, true, true, 0, {}},
      {1, false, false, 0, {"one-click " + gold + " 1 30 0.50"}},
      {1, false, true, 4, {"one-click " + gold + " 0 20 0.50"}},
      {1, false, true, 2, {"one-click " + gold + " 0 10 0.50"}},
      {1, true, true, 0, {}},
      {2, false, true, 0, {}},
      {2, true, false, 0, {"one-click " + gold + " 1 12 0.50"}},
      {2, true, true, 4, {"one-click " + gold + " 0 12 0.50"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.dbl << " " << c.buy << " " << c.accountKind);
    // Mode and account kind are set before the panel is built, so the panel starts in the state of
    // the case.
    SetMode(c.mode);
    SetAccountKind(BYTE(c.accountKind));
    CTradeWndEx& w = MakePanel();
    // Written after the panel took its product, which would otherwise replace both texts with the
    // defaults. The 12 is below or between the limits of the accounts used, so a mix-up of the two
    // sources shows in the call.
    w.m_editVolume.SetWindowTextW(u"0.50");
    w.m_editRange.SetWindowTextW(u"12");
    opener.calls.clear();
    const int id = c.buy ? CTradeWndEx::kBuyId : CTradeWndEx::kSellId;
    // Calls exactly one handler, so a double click is tried without the single click that comes
    // before it from a real mouse.
    c.dbl ? w.OnDblClick(id) : w.OnClick(id);
    EXPECT_EQ(opener.calls, c.calls);
  }

  // Mode 1 without a range for the account (kind 3) or for the product: nothing is sent and the
  // refusal is shown.
  std::vector<CString> boxes;
  // The hook stands in for the message box: it keeps the text and answers 1, so no real box waits
  // for a user.
  SetMessageBoxHook([&](const CString& text, UINT, HWND) { return boxes.push_back(text), 1; });
  SetMode(1);
  // The symbol's three ranges serve kinds 0, 4 and 2; kind 3 has none of them.
  SetAccountKind(3);
  CTradeWndEx& w = MakePanel();
  opener.calls.clear();
  w.OnClick(CTradeWndEx::kBuyId);
  EXPECT_TRUE(opener.calls.empty());
  EXPECT_EQ(boxes, std::vector<CString>{CString(u"该产品不能在此账户交易")}) << "nothing was submitted";

  // A product the trading store does not know has no range either, whatever the account.
  SetAccountKind(0);
  CInterfaceSymbol::GetInstance()->Clear();
  // The symbol is not loaded again, so the product is still known to the quotes but no longer to
  // the trading store. The mode is set afresh because the store that held it is gone.
  CTradeData::TeardownInstance();
  SetMode(1);
  CTradeWndEx& unknown = MakePanel();
  boxes.clear();
  opener.calls.clear();
  unknown.OnClick(CTradeWndEx::kSellId);
  EXPECT_TRUE(opener.calls.empty());
  EXPECT_EQ(boxes, std::vector<CString>{CString(u"该产品不能在此账户交易")});
}

// The panel's lots box with the inputs every numeric box is tried with: what it shows, whether
// the tip names what it takes (0 to the product's 50 lots, two decimals), and what a one-click buy
// then does: it carries what the box shows, or, where the box refused every key and still reads
// what it read before (here: empty), it sends nothing and names the box.
TEST_F(TradeWndExTest, TypedAndPastedLotsAreTakenAsShownOrRefusedWithTheTip) {
  LoadSymbol();
  SetMode(1);
  SetAccountKind(0);
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) { return boxes.push_back(text), 1; });
  const std::string gold = std::to_string(kGold);
  // One row for each input, in the order numberbox::Inputs gives them; a new input there needs its
  // row at the same position. The last row differs from the two before it: the box is empty as
  // well, but without the tip, and the click goes through as 0.00.
  const struct {
    const char16_t* shown;
    bool tip;
    const char* lots;  // null: nothing sent, the box named
  } rows[] = {{u"0.20", false, "0.20"}, {u"1", true, "1.00"}, {u"13", true, "13.00"}, {u"0.00", true, "0.00"},
              {u"", true, nullptr},     {u"", true, nullptr}, {u"", false, "0.00"}};
  const std::vector<numberbox::Input> inputs = numberbox::Inputs("0.20");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i].name);
    // A new panel for each input, so neither the text nor a refusal remembered from the input
    // before affects this one.
    CTradeWndEx& w = MakePanel();
    w.m_editVolume.ShowWindow(SW_SHOW);
    numberbox::Enter(w.m_editVolume.m_hWnd, inputs[i]);
    // Lets the waiting window messages run before the box and its tip are read.
    PumpMessages();
    EXPECT_EQ(numberbox::Shown(w.m_editVolume.m_hWnd), CString(rows[i].shown));
    EXPECT_EQ(CInputTip::ShownBox() == w.m_editVolume.m_hWnd, rows[i].tip);
    opener.calls.clear();
    boxes.clear();
    w.OnClick(CTradeWndEx::kBuyId);
    if (rows[i].lots) {
      EXPECT_EQ(opener.calls, CallLog{"one-click " + gold + " 0 30 " + rows[i].lots});
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_TRUE(opener.calls.empty()) << "a buy went with lots the trader did not type";
      ASSERT_EQ(boxes.size(), 1u);
      // The message must contain the text of resource 64009, which is how it names the lots box.
      EXPECT_NE(boxes[0].Find(LoadTextRes(64009)), -1) << boxes[0].ToUtf8();
      // Told once: the next click buys what the box reads.
      w.OnClick(CTradeWndEx::kBuyId);
      EXPECT_EQ(opener.calls.size(), 1u);
    }
  }
  SetMessageBoxHook(nullptr);
}

// The volume edit's frame and spin halves: white and the enabled arrows in modes 1 and 2, grey and
// the disabled arrows in mode 0.
TEST_F(TradeWndExTest, TheVolumeEditFrameFollowsTheEditsState) {
  LoadSymbol();
  // A COLORREF keeps red in the low byte, so this is red 0x01, green 0x41, blue 0x99. The same pen
  // is expected in both modes; only the inside changes.
  const COLORREF pen = 0x994101;
  // Indexed by the mode, which is why the loop uses only 1 and 0.
  std::vector<COLORREF> spins[2];
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    CTradeWndEx& w = MakePanel();
    Canvas canvas(300, 250, RGB(0, 0, 0));
    w.Draw(0, &canvas.dc);
    const CRect& edit = w.m_rcVolumeEdit;
    EXPECT_EQ(canvas.At(edit.left - 1, edit.top + 5), pen);
    EXPECT_EQ(canvas.At(edit.right + 13, edit.top + 5), pen) << "13 pixels wider for the arrows";
    EXPECT_EQ(canvas.At(edit.left - 1, edit.bottom), pen);
    EXPECT_EQ(canvas.At(edit.left + 5, edit.top + 5), mode ? COLORREF(0xFFFFFF) : COLORREF(0xC8D0D4));
    // Both halves are read in the same order in both modes, so equal arrows would give equal
    // lists.
    for (const CRect* r : {&w.m_rcSpinUp, &w.m_rcSpinDown})
      for (int y = r->top; y < r->bottom; ++y)
        for (int x = r->left; x < r->right; ++x) spins[mode].push_back(canvas.At(x, y));
  }
  EXPECT_NE(spins[0], spins[1]) << "the disabled half of each arrow bitmap";
}

// The button goes from mode 1 to 0, from 0 to 2 and from 2 to 1. Only the step out of mode 0 asks
// for the disclaimer here, and it is refused once before it is accepted.
TEST_F(TradeWndExTest, TheModeButtonCyclesThroughTheDisclaimer) {
  LoadSymbol();
  TradeSettings s;
  // The other settings get values of their own, so a mode change that wrote over them would be
  // noticed.
  s.TradeMode = 1, s.CloseMode = 1, s.IsConstVol = true, s.ConstVol = 0.3, s.LastVol = 0.2;
  CTradeData::GetInstance()->SetTradeSettings(s);
  CTradeWndEx& w = MakePanel();
  EXPECT_EQ(w.m_btnMode.m_strText, CString(u"单击下单"));
  EXPECT_EQ(w.m_btnSell.m_strTipText, CString(u"单击下单"));

  // Mode 1 goes to 0 at once, without the disclaimer; only TradeMode changes in the file.
  w.OnClick(CTradeWndEx::kModeId);
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 0);
  EXPECT_EQ(w.m_btnMode.m_strText, CString(u"普通下单"));
  EXPECT_EQ(w.m_btnMode.m_clrText, RGB(200, 200, 160));
  // Mode 0 has no tip on the price buttons, as a click there only opens the dialog.
  EXPECT_TRUE(w.m_btnBuy.m_strTipText.IsEmpty());
  EXPECT_TRUE(opener.calls.empty());
  const CString file = CString::FromUtf8(home->Path("UserData/alice/TradeSetting.ini"));
  // The fallback of -1 matters: if the key were missing, the call would return it as a large
  // unsigned number and not pass for mode 0.
  EXPECT_EQ(GetPrivateProfileIntW(u"TradeSet", u"TradeMode", -1, file), 0u);
  EXPECT_EQ(GetPrivateProfileIntW(u"TradeSet", u"CloseMode", -1, file), 1u);
  EXPECT_EQ(GetPrivateProfileIntW(u"VOLSet", u"IsConstVol", -1, file), 1u);
  EXPECT_EQ(CTradeData::GetInstance()->GetTradeSettings().LastVol, 0.2);
  // In mode 0 the lots come from the dialog, so the panel's volume edit and presets are switched
  // off until the mode changes.
  EXPECT_FALSE(w.m_editVolume.IsWindowEnabled());
  EXPECT_FALSE(w.m_presets[0].m_bEnabled);

  // Without the disclaimer flag the disclaimer decides.
  opener.disclaimerAnswer = 2;
  w.OnClick(CTradeWndEx::kModeId);
  // Answer 2 leaves the mode as it was; only answer 1 below moves on to mode 2.
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 0);
  opener.disclaimerAnswer = 1;
  w.OnClick(CTradeWndEx::kModeId);
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 2);
  // Both clicks asked, the refused and the accepted one: a refusal is not remembered.
  EXPECT_EQ(opener.calls, (CallLog{"disclaimer", "disclaimer"}));
  EXPECT_EQ(w.m_btnMode.m_strText, CString(u"双击下单"));
  EXPECT_EQ(w.m_btnSell.m_strTipText, CString(u"双击下单"));
  EXPECT_TRUE(w.m_editVolume.IsWindowEnabled());
  EXPECT_TRUE(w.m_presets[7].m_bEnabled);

  // With the flag: 2 -> 1 at once; then 1 -> 0.
  opener.calls.clear();
  CUserUsageHabit::GetInstance()->m_nTradeNoticeOff = 1;
  w.OnClick(CTradeWndEx::kModeId);
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 1);
  EXPECT_EQ(w.m_btnMode.m_strText, CString(u"单击下单"));
  w.OnClick(CTradeWndEx::kModeId);
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 0);
  EXPECT_TRUE(opener.calls.empty());

  // Nothing while the login window is busy.
  g_nLoginBusy = 1;
  w.OnClick(CTradeWndEx::kModeId);
  // An accepted click in mode 0 led to mode 2 above, so a mode still at 0 shows that this click
  // was dropped.
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 0);
}

// The range starts as the smaller of the saved Band and the product's limit: 50 becomes 30, 12
// stays 12, and with nothing saved the limit itself is used. A limit of 0 is treated as 1, for the
// text and for the edit's maximum. Saved lots of 0.005 come out as the minimum 0.01, which is also
// the default.
TEST_F(TradeWndExTest, DefaultsComeFromTheProductAndTheSavedOrderInfo) {
  const struct {
    const char* name;
    std::string orderInfo;
    WORD limit;
    std::string range, volume;
  } cases[] = {
      {"saved range above the limit", "[XAUUSD]\nBand=50\nHands=2\n", 30, "30", "2.00"},
      {"saved range below the limit", "[XAUUSD]\nBand=12\nHands=0.005\n", 30, "12", "0.01"},
      {"nothing saved", "", 30, "30", "0.01"},
      {"limit 0", "[XAUUSD]\nHands=0.2\n", 0, "1", "0.20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The section carries the symbol's DipName, not its Name. The file must be written before the
    // panel is built.
    home->Write("UserData/alice/OrderInfo.ini", c.orderInfo);
    symbol.uRange_ = c.limit;
    // Both stores are emptied before the changed symbol is loaded, so the limit of the case before
    // cannot remain in them.
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    LoadSymbol();
    CTradeWndEx& w = MakePanel();
    EXPECT_EQ(TradeWndText(w.m_editRange).ToUtf8(), c.range);
    EXPECT_EQ(TradeWndText(w.m_editVolume).ToUtf8(), c.volume);
    EXPECT_EQ(w.m_editVolume.m_dMaximum, 50);
    EXPECT_EQ(w.m_editVolume.m_nDecimals, 2);
    EXPECT_EQ(w.m_editRange.m_dMaximum, c.limit ? c.limit : 1);
    EXPECT_EQ(w.m_editRange.m_nDecimals, 0);
  }
  // Presets: at most eight, "1.00" shortened, "0.50" kept, in palette entry 160.
  CTradeWndEx& w = *panel;
  // The panel left from the last case is checked here. The list has nine lots, and the ninth, 100,
  // gets no button.
  EXPECT_EQ(w.m_nPresetCount, 8);
  const char* texts[] = {"0.01", "0.50", "1", "2", "5", "10", "20", "50"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(w.m_presets[i].m_strText.ToUtf8(), texts[i]);
    EXPECT_EQ(w.m_presets[i].m_clrText, RGB(200, 200, 160));
  }
  EXPECT_EQ(w.m_strMargin1, CString(u"-1.50%"));
  EXPECT_EQ(w.m_strMargin2, CString(u"0.75%"));
  // The last case had the limit 0, which the panel holds as 1.
  EXPECT_EQ(w.m_nRangeLimit, 1);

  // A shorter lot list hides the presets after it.
  symbol.volumeList = {0.1, 0.5};
  CInterfaceSymbol::GetInstance()->Clear();
  CTradeData::TeardownInstance();
  LoadSymbol();
  CTradeWndEx& two = MakePanel();
  EXPECT_EQ(two.m_nPresetCount, 2);
  // Preset windows beyond the list still exist as nodes; they are only hidden.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bool(screen.FindNode(&two.m_presets[i])->visible), i < 2) << i;

  // A preset click fills the volume edit in modes 1 and 2 only.
  two.OnClick(CTradeWndEx::kFirstPresetId + 1);
  // 0.20 is the lot size saved in OrderInfo.ini by the last case of the loop, so the click on the
  // preset 0.50 changed nothing.
  EXPECT_EQ(TradeWndText(two.m_editVolume), CString(u"0.20")) << "mode 0: the presets are disabled";
  SetMode(2);
  // SetMode changes the stored setting only; this call makes the existing panel read it and enable
  // its presets.
  two.UpdateModeState();
  two.OnClick(CTradeWndEx::kFirstPresetId + 1);
  EXPECT_EQ(TradeWndText(two.m_editVolume), CString(u"0.50"));
}

TEST_F(TradeWndExTest, SpinArrowsStepTheVolume) {
  LoadSymbol();
  SetMode(1);
  CTradeWndEx& w = MakePanel();
  const struct {
    const char* name;
    const char16_t* before;
    bool up;
    const char16_t* after;
  } cases[] = {
      {"up adds the step", u"0.10", true, u"0.15"},
      {"down takes the step", u"0.30", false, u"0.25"},
      {"down below the minimum stops at it", u"0.03", false, u"0.01"},
      {"at the minimum nothing", u"0.0105", false, u"0.0105"},
      {"up stops at the maximum", u"49.99", true, u"50.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.m_editVolume.SetWindowTextW(c.before);
    const CRect& area = c.up ? w.m_rcSpinUp : w.m_rcSpinDown;
    // A point two pixels inside the arrow. The panel lies at the screen's origin, so its own
    // rectangles can be used as they are.
    w.OnLButtonDown(area.left + 2, area.top + 2);
    EXPECT_EQ(TradeWndText(w.m_editVolume), CString(c.after));
  }
  SetMode(0);
  // Without this the panel would keep the edit enabled from mode 1, and the click would still step
  // it.
  w.UpdateModeState();
  w.m_editVolume.SetWindowTextW(u"0.10");
  w.OnLButtonDown(w.m_rcSpinUp.left + 2, w.m_rcSpinUp.top + 2);
  EXPECT_EQ(TradeWndText(w.m_editVolume), CString(u"0.10")) << "mode 0: the edit is disabled";
}

// A notice about symbols carries a group, and the panel reacts only to its own product's group, 9.
// It then lowers a typed range above the limit, 40 to 30, but never raises a smaller one, so 20
// stays. The expiry text needs both a start and an end time and shows the end.
TEST_F(TradeWndExTest, SymbolChangesLowerTheRangeAndExpiryFollowsTheProduct) {
  symbol.starttime = 1700000000, symbol.endtime = 1710000000;
  LoadSymbol();
  CTradeWndEx& w = MakePanel();
  const struct {
    const char* name;
    const char16_t* range;
    int group;
    const char16_t* after;
  } cases[] = {
      {"above the limit", u"40", 9, u"30"}, {"another group", u"40", 8, u"40"}, {"below the limit", u"20", 9, u"20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.m_editRange.SetWindowTextW(c.range);
    w.OnSymbolsChanged(c.group);
    EXPECT_EQ(TradeWndText(w.m_editRange), CString(c.after));
  }

  w.RefreshExpiryText(1);
  EXPECT_EQ(w.m_nExpiryMode, 1);
  EXPECT_EQ(w.m_strExpiry, FormatZoneTime(1710000000));
  EXPECT_FALSE(w.m_strExpiry.IsEmpty());
  {
    Canvas canvas(300, 250, RGB(0, 0, 0));
    // The log must exist while Draw runs, as it collects the texts drawn during its lifetime;
    // hence the separate scope for each drawing.
    DrawTextLog texts;
    w.Draw(0, &canvas.dc);
    EXPECT_EQ(texts.Of(u"到期时间").size(), 1u);
  }
  w.RefreshExpiryText(0);
  {
    Canvas canvas(300, 250, RGB(0, 0, 0));
    DrawTextLog texts;
    w.Draw(0, &canvas.dc);
    // With expiry mode 0 the label must be gone as well, not just the time next to it.
    EXPECT_TRUE(texts.Of(u"到期时间").empty());
  }
  {
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    // Only the start time is cleared and the end time stays, so an empty text proves that one
    // missing time is enough. The panel is the same one that showed a time before.
    symbol.starttime = 0;
    LoadSymbol();
  }
  w.RefreshExpiryText(1);
  EXPECT_TRUE(w.m_strExpiry.IsEmpty()) << "one of the two times is 0";
}

// Direction and colour are separate results: colour mode 1 swaps the rise and fall colours, but a
// higher value still gives direction 1 and a lower one direction 2. 2000.0004 against 2000 counts
// as no move, so a tiny float difference colours nothing.
TEST_F(TradeWndExTest, ColoursArrowsAndButtonBitmapsFollowThemeAndColourMode) {
  LoadSymbol();
  CTradeWndEx& w = MakePanel();
  const struct {
    int colourMode;
    float value;
    COLORREF colour;
    int direction;
  } compare[] = {
      {0, 2010, kTradeWndRise, 1}, {0, 1990, kTradeWndFall, 2}, {0, 2000.0004f, kTradeWndLevel, 0},
      {1, 2010, kTradeWndFall, 1}, {1, 1990, kTradeWndRise, 2},
  };
  for (const auto& c : compare) {
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = c.colourMode;
    // Starts at a value that is no direction, so a call that left it unset would fail the check.
    int direction = -1;
    EXPECT_EQ(w.CompareWithReference(c.value, 2000, &direction), c.colour) << c.value << " " << c.colourMode;
    EXPECT_EQ(direction, c.direction);
  }
  // Direction 0 gives 0, meaning no arrow at all.
  const struct {
    int direction, theme, mode, arrow;
  } arrows[] = {{1, 1, 1, 5644}, {1, 1, 0, 588}, {1, 0, 1, 709}, {1, 0, 0, 707},
                {2, 1, 1, 5646}, {2, 1, 0, 587}, {2, 0, 1, 710}, {2, 0, 0, 708}, {0, 1, 1, 0}};
  for (const auto& a : arrows)
    EXPECT_EQ(CTradeWndEx::ArrowResource(a.direction, a.theme, a.mode), a.arrow) << a.direction << a.theme << a.mode;
  // Colour mode 1 exchanges the two bitmaps of a theme: in theme 1 a rise takes 683 in mode 0 and
  // 682 in mode 1. Equal prices give 0, which tells the caller to leave the button as it is.
  const struct {
    int theme, mode;
    float current, previous;
    int bitmap;
  } bitmaps[] = {{1, 0, 2, 1, 683}, {1, 1, 2, 1, 682}, {1, 0, 1, 2, 682}, {1, 1, 1, 2, 683},
                 {0, 0, 2, 1, 703}, {0, 1, 2, 1, 702}, {0, 0, 1, 2, 702}, {0, 1, 1, 2, 703}, {0, 0, 1, 1, 0}};
  for (const auto& b : bitmaps) {
    // Unlike ArrowResource, which gets theme and mode as arguments, this method reads them from
    // the user's settings.
    CUserUsageHabit::GetInstance()->m_nTheme = b.theme;
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = b.mode;
    EXPECT_EQ(w.GetPriceBitmap(b.current, b.previous), b.bitmap) << b.theme << b.mode << b.current;
  }
  // No move keeps the button's bitmap; a move replaces it.
  CUserUsageHabit::GetInstance()->m_nTheme = 0;
  CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;
  CBitmap rise;
  rise.LoadBitmap(703);
  // The panel has seen 2010.5, so this is a rise and the first UpdateData gives the button a
  // bitmap; the second one sees the same price.
  quotes.quotes[kGold].buyPrice = 2011;
  w.UpdateData(kGold);
  const HGDIOBJ after = w.m_btnBuy.m_bitmap.m_hObject;
  ASSERT_NE(after, nullptr);
  w.UpdateData(kGold);
  // Comparing the handles shows that the bitmap was really left alone, not loaded a second time.
  EXPECT_EQ(w.m_btnBuy.m_bitmap.m_hObject, after) << "no move keeps the bitmap";
  EXPECT_EQ(w.m_btnBuy.m_strText, CString(u"买入2011.00"));
  EXPECT_EQ(w.m_btnSell.m_strText, CString(u"卖出2010.10"));
  EXPECT_TRUE(w.m_btnBuy.m_bMediumPriceFont == IsTradableQuoteCode(kGold));

  // A language switch changes the buttons' words at once, with no new quote, and keeps the prices.
  const struct {
    // The list ends with language 0, so the shared text resources are back in the language the
    // other tests expect.
    int language;
    const char16_t *buy, *sell;
  } languages[] = {{2, u"Buy2011.00", u"Sell2010.10"}, {1, u"買入2011.00", u"賣出2010.10"}, {0, u"买入2011.00", u"卖出2010.10"}};
  for (const auto& l : languages) {
    CTextRes::GetInstance()->SetLangType(l.language);
    w.OnLanguageChanged();
    EXPECT_EQ(w.m_btnBuy.m_strText, CString(l.buy)) << l.language;
    EXPECT_EQ(w.m_btnSell.m_strText, CString(l.sell)) << l.language;
  }
}

// The head's last price, change and ratio share one colour, and it comes from the last price
// against the close of 2000, not from the change. The "no change" case shows this: the change has
// no value and is drawn as ---, yet at 1990 all three texts are in the fall colour.
TEST_F(TradeWndExTest, DrawsTitleQuoteHeadAndInfoTable) {
  LoadSymbol();
  // Fixed text sizes, so the drawing does not depend on the fonts installed on the machine.
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics scoped(&metrics);
  const struct {
    const char* name;
    std::function<void(MarketItemNumbers&)> fill;
    int nameMode;
    std::string title, last, change, ratio;
    COLORREF colour;
  } cases[] = {
      {"rise", nullptr, 0, "黄金", "2010.00", "10.00", "0.50%", kTradeWndRise},
      {"tiny change", [](MarketItemNumbers& q) { q.change = 5e-9f, q.last = 2000; }, 1, "黃金", "2000.00", "0.00",
       "0.50%", kTradeWndLevel},
      {"no change", [](MarketItemNumbers& q) { q.change = NoValueFloat, q.last = 1990; }, 0, "黄金", "1990.00", "---",
       "0.50%", kTradeWndFall},
      {"futures in English", [](MarketItemNumbers& q) { q.extra1 = 0; }, 2, "XAUUSD", "2010.00", "10.00", "0.00%",
       kTradeWndRise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarketItemNumbers& q = quotes.quotes[kGold];
    // Set again in each case, because the fills change single fields of a quote that all the cases
    // share.
    q.prevClose = 2000, q.last = 2010, q.change = 10, q.extra1 = 0.005f;
    if (c.fill) c.fill(q);
    quotes.dict[kGold].strNameBig5 = u"黃金";
    // The last case expects XAUUSD, the symbol's own name, so seeing GOLD there would mean the
    // dictionary's English name was used.
    quotes.dict[kGold].strNameEn = u"GOLD";  // no futures or index code
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    symbol.type = 2;  // futures-like: the English title goes through the conversion or the name
    LoadSymbol();
    CConfig::GetInstance()->SetSymbolNameMode(c.nameMode);
    CTradeWndEx& w = MakePanel();
    Canvas canvas(300, 250, RGB(0, 0, 0));
    DrawTextLog texts;
    w.Draw(0, &canvas.dc);
    const auto title = texts.Of(CString(c.title.c_str()).Str());
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].font.lfHeight, 25);
    EXPECT_TRUE(title[0].format & DT_CENTER);
    EXPECT_EQ(title[0].textColor, RGB(200, 200, 158));
    for (const std::string* s : {&c.last, &c.change, &c.ratio}) {
      const auto drawn = texts.Of(CString(s->c_str()).Str());
      ASSERT_FALSE(drawn.empty()) << *s;
      // The first drawing of a text is the one in the head. In the "tiny change" case 2000.00 is
      // also the close in the table below, which has another colour.
      EXPECT_EQ(drawn[0].textColor, c.colour) << *s;
      EXPECT_EQ(drawn[0].format, UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    }
    EXPECT_EQ(texts.Of(CString(c.last.c_str()).Str())[0].font.lfHeight, 22);
    EXPECT_EQ(texts.Of(CString(c.ratio.c_str()).Str())[0].font.lfHeight, 12);
  }
  // The configuration is shared, so the name mode goes back to 0 before anything else is drawn.
  CConfig::GetInstance()->SetSymbolNameMode(0);

  // The table: labels in 159, high/open/low against the close, close and rates in 161.
  CTradeWndEx& w = *panel;
  Canvas canvas(300, 250, RGB(0, 0, 0));
  DrawTextLog texts;
  w.Draw(0, &canvas.dc);
  // High, open and low are coloured against the close of 2000, so 1999.99 is already a fall. The
  // close itself has nothing to be compared with and uses the plain entry 161.
  const struct {
    std::u16string text;
    COLORREF colour;
  } cells[] = {
      {u"最高", RGB(200, 200, 159)}, {u"2020.00", kTradeWndRise},
      {u"开盘", RGB(200, 200, 159)}, {u"1999.99", kTradeWndFall},
      {u"1990.00", kTradeWndFall},                           {u"2000.00", RGB(200, 200, 161)},
      {u"多头利息", RGB(200, 200, 159)}, {u"-1.50%", RGB(200, 200, 161)},
      {u"0.75%", RGB(200, 200, 161)},
  };
  for (const auto& c : cells) {
    const auto drawn = texts.Of(c.text);
    ASSERT_FALSE(drawn.empty()) << CString(c.text).ToUtf8();
    // Takes the last drawing of a text, the one in the table, in case the head drew the same text
    // before it.
    EXPECT_EQ(drawn.back().textColor, c.colour) << CString(c.text).ToUtf8();
  }
  EXPECT_EQ(canvas.At(299, 5), RGB(1, 2, 3)) << "palette 82 (the fake's default)";
}

// The head's last price and change at every number of decimals a broker may send, in the panel's
// fixed boxes: the text drawn is the broker's price digit for digit (a price a float holds
// exactly, written out by hand), and the picture holds it whole: the text in the font it was drawn
// in is no wider than the box, and its ink spans that full width, never cut at the box's edges.
TEST_F(TradeWndExTest, TheHeadDrawsThePriceAndChangeWholeAtEveryDecimals) {
  LoadSymbol();
  // 2346.375 and 6.25 are sums of powers of two, so a float holds them exactly and the added
  // digits are all zeros. At two decimals the price is rounded up to 2346.38. The longest change,
  // twelve characters, has to fit a box 60 pixels wide, about 5 pixels for each.
  const struct {
    int decimals;
    const char16_t* last;
    const char16_t* change;
  } rows[] = {
      {2, u"2346.38", u"6.25"},
      {6, u"2346.375000", u"6.250000"},
      {7, u"2346.3750000", u"6.2500000"},
      {8, u"2346.37500000", u"6.25000000"},
      {10, u"2346.3750000000", u"6.2500000000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.decimals);
    // The decimals are read when the panel takes its product, so they are set before it is built;
    // the check on m_nDecimals confirms that they arrived.
    quotes.digits[kGold] = row.decimals;
    MarketItemNumbers& q = quotes.quotes[kGold];
    q.prevClose = 2340.125f, q.last = 2346.375f, q.change = 6.25f;
    CTradeWndEx& w = MakePanel();
    ASSERT_EQ(w.m_nDecimals, row.decimals);
    Canvas canvas(300, 250, RGB(0, 0, 0));
    DrawTextLog texts;
    w.Draw(0, &canvas.dc);
    for (const auto& [text, box] : {std::pair{row.last, w.m_rcLast}, std::pair{row.change, w.m_rcChange}}) {
      const auto drawn = texts.Of(text);
      ASSERT_EQ(drawn.size(), 1u) << CString(text).ToUtf8() << " is not drawn whole";
      // The width of the text in the font it was drawn in.
      const int extent = WidthInDrawnFont(canvas.dc, drawn[0].font, CString(text));
      // The box for the last price is 112 pixels wide and the one for the change 60, whatever the
      // number of decimals.
      EXPECT_LE(extent, box.Width()) << CString(text).ToUtf8();
      // The ink: whatever differs from the panel's ground (palette 82) inside the box.
      const COLORREF ground = RGB(1, 2, 3);
      // Start values that any pixel found will replace; if left is still INT_MAX after the scan,
      // the box holds only ground.
      int left = INT_MAX, right = INT_MIN;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
          if (canvas.At(x, y) != ground) left = std::min(left, x), right = std::max(right, x);
      ASSERT_NE(left, INT_MAX) << "nothing drawn in the box";
      // A text cut at the box's edges spans the box but is wider than it; a whole one spans its
      // own width, within the box.
      EXPECT_GE(right - left + 1, extent - 4) << "the ink is narrower than the whole text";
      // The ink may differ a little from the measured width, as glyphs do not fill their cells
      // exactly: for a text of 100 pixels, 96 to 102 are accepted.
      EXPECT_LE(right - left + 1, extent + 2) << "ink beyond the text";
    }
  }
}

// The palette, theme and mode are set before the panel is built and skinned, and the price move
// and the expiry row come after it.
TEST_F(TradeWndExTest, Pictures) {
  symbol.starttime = 1700000000, symbol.endtime = 1710000000;
  LoadSymbol();
  const struct {
    const char* name;
    int mode, theme, expiry;
  } cases[] = {{"mode0", 0, 0, 0}, {"mode1-expiry", 1, 0, 1}, {"mode0-light", 0, 1, 0}, {"mode1-light-expiry", 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool light = c.theme == 1;
    palette.colours[82] = light ? RGB(250, 250, 250) : RGB(26, 26, 26);
    palette.colours[86] = light ? RGB(238, 236, 232) : RGB(36, 38, 44);
    palette.colours[166] = light ? RGB(203, 196, 185) : RGB(80, 80, 80);
    palette.colours[158] = light ? RGB(20, 20, 20) : RGB(240, 240, 240);
    palette.colours[159] = light ? RGB(90, 90, 90) : RGB(160, 160, 160);
    palette.colours[160] = light ? RGB(30, 30, 30) : RGB(230, 200, 80);
    palette.colours[161] = light ? RGB(40, 40, 40) : RGB(214, 214, 214);
    palette.colours[172] = RGB(46, 160, 80), palette.colours[173] = RGB(224, 60, 60);  // as the skins: 172 green
    palette.colours[174] = light ? RGB(60, 60, 60) : RGB(200, 200, 200);
    CUserUsageHabit::GetInstance()->m_nTheme = c.theme;
    SetMode(c.mode);
    // The expiry row lies at 228 to 248, so the panel needs 250 with it and 230 without. The view
    // and the screen get the same height, so the picture has no empty strip.
    const int height = c.expiry ? 250 : 230;
    view.SetWindowPos(nullptr, 0, 0, 300, height, SWP_NOMOVE | SWP_NOZORDER);
    screen.MoveWindow(0, 0, 300, height);
    CTradeWndEx& w = MakePanel(300, height);
    w.ApplySkin();
    quotes.quotes[kGold].buyPrice = 2010.9f;  // a move: the buy button takes its bitmap
    w.UpdateData(kGold);
    w.RefreshExpiryText(c.expiry);
    // The area is taller than both heights, so one rectangle covers the panel in either case.
    screen.InvalidateLayerRect(0, RECT{0, 0, 300, 300});
    EXPECT_TRUE(RenderWindowToPng(&view, OutputPath(std::string("oneclick-") + c.name + ".png")));
    // Puts the old price back, so the next panel starts from 2010.5 and again sees the step to
    // 2010.9 as a move.
    quotes.quotes[kGold].buyPrice = 2010.5f;
  }
}

}  // namespace
