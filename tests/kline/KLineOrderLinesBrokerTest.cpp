// Order lines on a chart page of gold over the demo broker's bars: a bought position with
// stop-loss and take-profit and a sell-limit order with a take-profit in the trading store, drawn
// in both skins, and the take-profit moved by the trading side's change notice.
#include <gtest/gtest.h>

#include <filesystem>

#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"
#include "trading/ProductsKit.h"

namespace {

// One ASCII byte per digit: 0x31, 0x30, 0x31. The code reads the same from both ends, so it does
// not show the byte order.
constexpr int kKLineOrderLinesBrokerGold = 0x313031;  // "101", XAUUSD

using OrderLinesBrokerTest = WithBroker<KLineTest>;

// Packs the three type bytes with the first one lowest: 1, 2, 3 become 0x030201. A code missing
// from the dictionary gives 0, so the dictionary must have arrived before this is called.
int TypeWordOf(int code) {
  CodeDictItem item;
  if (!CData::GetInstance()->GetDict()->GetOneDict(code, &item)) return 0;
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

TEST_F(OrderLinesBrokerTest, APositionAndAPendingOrderOnAGoldChartInBothSkins) {
  EnsureGuiApp();
  ResetKLineWndShared();
  CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
  // Both switches are set before the view exists, because order lines read them when they are
  // constructed.
  SetUserSettingInt(u"ChartParas", u"DealLine", 1);
  SetUserSettingInt(u"ChartParas", u"ConsignLine", 1);
  std::error_code ec;
  const std::filesystem::path bin = std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin";
  // With an error code the copy does not throw, so a missing folder does not end the test here.
  std::filesystem::copy(bin / "img", home.Path("img"), std::filesystem::copy_options::recursive, ec);
  std::filesystem::copy(bin / "lang", home.Path("lang"), std::filesystem::copy_options::recursive, ec);
  CKLineOrderLines::ResetShared();
  // Comes after the copies, since the images are taken from the program folder, here the temporary
  // home.
  CKLineOrderLines::LoadResources();
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kKLineOrderLinesBrokerGold); }));
  trade.Know(kKLineOrderLinesBrokerGold, true, u"XAUUSD");
  trade.AddProduct("101", 2);
  CTradeData::GetInstance()->ResetToConstructed();
  Load(Symbol(1, u"XAUUSD", u"101", 2));

  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    // The view lives in this block, so it is gone before its host window is destroyed and the
    // shared objects are cleared.
    CKLineView view;
    ASSERT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    view.SendMessage(0x401, 25, 0);
    view.SetProduct(kKLineOrderLinesBrokerGold, TypeWordOf(kKLineOrderLinesBrokerGold), 0, FALSE);
    // The prices below are derived from the loaded bars, so the bars must be there first.
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
    const KLineResult& bars = view.GetKLineWnd()->m_kline;
    const double span = bars.maxHigh - bars.minLow;
    // A price at a fraction of the bars' range, rounded to cents: with a low of 2300 and a high of
    // 2400, level(0.45) is 2345.00. The lines thus fall among the bars whatever the broker sends.
    auto level = [&](double f) { return std::round((bars.minLow + span * f) * 100) / 100; };

    auto* row = new VRM2_CHICANG_INDENT;
    // The key is the id as decimal text. It lies above 2^31, so the id check further down also
    // covers unsigned reading.
    row->key = u"3000000001";
    row->symbol = "XAUUSD";
    row->direction = 1;
    row->volume = 1;
    row->openPrice = level(0.45);
    row->stopLoss = level(0.2);
    row->takeProfit = level(0.7);
    row->openTime = 1717581600;
    row->product = Store().FindProduct("XAUUSD");
    Store().AddPositionEntry(row);
    VRM2_DATA_ORDER order;
    order.id = 4711, order.symbol = u"XAUUSD", order.direction = 2, order.type = 2, order.status = 1;
    order.volume = 0.5, order.price = level(0.85), order.takeProfit = level(0.6), order.time = 1717581700;
    Store().AddOrder(&order);

    CKLineOrderLines& lines = *view.GetOrderLines();
    lines.Reload(kKLineOrderLinesBrokerGold);
    // Three lines for the position with its two stops, and two for the order, which has no
    // stop-loss.
    ASSERT_EQ(lines.Lines().size(), 5u);
    auto render = [&](const std::string& name) {
      view.GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 900, 560});
      UpdateWindow(view.GetScreen()->m_hWnd);
      // Only the writing of the picture is checked; its content is not compared with anything.
      EXPECT_TRUE(RenderWindowToPng(&view, out + name)) << name;
    };
    render("order-lines-gold.png");
    // The position comes first because its open time is 100 less than the order's time.
    const OrderLineItem& position = *lines.Lines().front();
    EXPECT_EQ(position.id, 3000000001u);
    EXPECT_EQ(position.kind, 0);

    CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
    CConfig::GetInstance()->SetStyle(1);
    // A reference into the configuration's own scheme, so the dark colour is saved and put back by
    // hand after the white picture.
    COLORREF& schemeBack = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
    const COLORREF darkBack = schemeBack;
    schemeBack = CColorManager::GetInstance()->GetColor(48);
    render("order-lines-gold-white.png");
    schemeBack = darkBack;
    CConfig::GetInstance()->SetStyle(0);
    CColorManager::GetInstance()->m_nSkin = 0;

    // The take-profit moves; the user's label stays where it was put.
    for (auto& l : lines.Lines())
      if (l->kind == kOrderLinePositionTakeProfit) l->labelPos = 2;
    // The store is changed before the notice, which carries only the id, the record type and the
    // kind of change; the new price is read from the store.
    Store().FindPositionEntry(u"3000000001")->takeProfit = level(0.75);
    lines.OnTradeChange(3000000001u, kOrderLinePositionRecord, 2, kKLineOrderLinesBrokerGold);
    bool moved = false;
    for (auto& l : lines.Lines())
      if (l->kind == kOrderLinePositionTakeProfit) moved = l->price == level(0.75) && l->labelPos == 2;
    EXPECT_TRUE(moved);
    render("order-lines-gold-take-profit-moved.png");
  }
  host.DestroyWindow();
  // Handles messages still queued after the window's end, before the shared objects they might
  // need are reset.
  PumpMessages();
  CKLineOrderLines::ResetShared();
  CInterfaceSymbol::GetInstance()->Clear();
  CTradeData::GetInstance()->ResetToConstructed();
  ResetKLineWndShared();
  delete CConfig::GetInstance();
}

}  // namespace
