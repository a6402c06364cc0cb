// The K-line store's formula set across Load and Save, two library threads filing packets while
// the UI thread reads and clears, and the store fed by the demo broker.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "BrokerTestSupport.h"
#include "KLineTestSupport.h"
#include "core/DataChangeKind.h"
#include "formula/FormulaServices.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTestSupport.h"
#include "marketdata/HubMarketData.h"

namespace {

TEST_F(KLineTest, LoadRegistersTheSetAndSaveWritesItThenForgetsFormulasAndBars) {
  UseTestServices();  // account "trader"
  auto a = MakeRecord(u"MAX"), b = MakeRecord(u"MIN");
  home.Write("UserData/trader/formular.dat", AsString(SetFile({a.get(), b.get()})));
  ASSERT_TRUE(store->Load());
  ASSERT_NE(store->FindFormula(u"MAX"), nullptr);
  EXPECT_EQ(store->GetFormulaRegistry().GetCopyCount(), 2);
  SaveRun(1, 5, 1717545600, 3, 86400);

  // Core's formula search reaches the store's registry once the hub is registered.
  RegisterMarketDataSeams();
  CHubMarketData seam;
  std::map<CString, CString> found;
  EXPECT_TRUE(seam.CollectFormulas(u"M", found));
  EXPECT_EQ(found.size(), 2u);
  UnregisterMarketDataSeams();

  store->RemoveFormula(store->FindFormula(u"MIN"));
  store->Save();  // writes the set as it stands now
  EXPECT_EQ(store->GetFormulaRegistry().GetFormulaCount(), 0);
  EXPECT_EQ(store->GetFormulaRegistry().GetCopyCount(), 2);  // the as-loaded copies stay
  EXPECT_EQ(store->GetCodeCount(), 0u);

  CFormulaRegistry reread;
  SerializeFormularSet(true, reread, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  ASSERT_EQ(reread.GetFormulaCount(), 1);
  EXPECT_EQ(reread.GetFormulaAt(0)->name, u"MAX");
  SetFormulaServices({});
}

TEST_F(KLineTest, TheHubsRegistryIsTheFormulaSetsWhileRegistered) {
  RegisterMarketDataSeams();
  EXPECT_EQ(GetFormulaSetRegistry(), &store->GetFormulaRegistry());
  UnregisterMarketDataSeams();
  EXPECT_EQ(GetFormulaSetRegistry(), nullptr);
  RegisterMarketDataSeams();
  CData::DeleteInstance();  // the store goes: so does its registration
  EXPECT_EQ(GetFormulaSetRegistry(), nullptr);
  UnregisterMarketDataSeams();
}

// Two library threads file packets of 500 bars for 120 codes while the UI thread reads windows,
// with two windows registered, and clears; the request marks all reach a window or its disposer.
TEST_F(KLineTest, LibraryThreadsFileWhileTheUiThreadReadsAndClears) {
  g_nLogLevel = 0;
  BindFakes();
  std::vector<DictRecord> records;
  for (int code = 1; code <= 120; ++code) records.push_back(Record(DWORD(code), u"K", 1, 3, 8));
  File(records);
  RecordingWindow kept;
  auto dropped = std::make_unique<RecordingWindow>();
  FreeMarks(kept);
  FreeMarks(*dropped);
  store->AddWnd(kept.hwnd);
  store->AddWnd(dropped->hwnd);
  auto library = [&](int first) {
    std::vector<KLinePacketBar> bars;
    for (int i = 0; i < 500; ++i) bars.push_back(PacketBar(1717545600 - 60u * std::uint32_t(499 - i), float(i)));
    for (int round = 0; round < 3; ++round) {
      for (int code = first; code <= 120; code += 2) {
        const KLinePacket packet{code, 35, round % 2, DWORD(bars.size()), bars.data()};
        store->SaveKLine(code, 35, &packet);
      }
    }
  };
  std::thread a(library, 1), b(library, 2);
  KLineResult out;
  RequestSlot slot{0, 0, 1};
  for (int read = 0; read < 1000; ++read) {
    const int code = 1 + read % 120;
    store->GetOneKLine(code, read % 3 ? 35 : 16, read % 2 ? 0 : 1717545600 - 60u * std::uint32_t(read % 400),
                       read % 2 ? -300 : 200, &out, &slot, true, 3);
    if (read % 97 == 0) store->ClearData(code, 35);
    if (read == 500) dropped.reset();  // a window that goes away with marks still queued for it
    if (read % 50 == 0) PumpMessages();
  }
  a.join();
  b.join();
  PumpMessages();
  EXPECT_LE(store->GetCodeCount(), 101u);
}

using KLineBrokerTest = WithBroker<KLineTest>;

TEST_F(KLineBrokerTest, DayAndMinuteBarsFromTheBroker) {
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(0x313031); }));
  RecordingWindow chart;
  FreeMarks(chart);
  store->AddWnd(chart.hwnd);
  KLineResult out;
  RequestSlot slot{0, 0, NextMarketRequestId()};
  EXPECT_FALSE(store->GetOneKLine(0x313031, 5, 0, -200, &out, &slot, true));
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& r : chart.Of(0x401))
      if (r.wParam == kKindKLineStored && r.lParam == 0x313031) return true;
    return false;
  }));
  ASSERT_TRUE(store->GetOneKLine(0x313031, 5, 0, -200, &out, nullptr, false));
  EXPECT_EQ(out.count, 200);
  EXPECT_EQ(out.atNewest, 1);
  // Day bars carry the UTC midnight of their trading day; the newest is the broker's current one.
  const std::uint32_t today = std::uint32_t(demo::TradingDayKey(clock.Now()) * demo::kSecondsPerDay);
  EXPECT_EQ(out.bars[std::size_t(out.windowStart + out.count - 1)].time, today);
  for (int i = out.windowStart; i < out.windowStart + out.count; ++i) {
    const KLineBar& bar = out.bars[std::size_t(i)];
    ASSERT_LE(bar.low, std::min(bar.open, bar.close)) << i;
    ASSERT_GE(bar.high, std::max(bar.open, bar.close)) << i;
  }

  chart.received.clear();
  Advance(30);  // inside the minute that began at 10:00
  EXPECT_FALSE(store->GetOneKLine(0x313031, 35, 0, -60, &out, &slot, true));
  ASSERT_TRUE(PumpUntil([&] { return store->GetOneKLine(0x313031, 35, 0, -60, &out, nullptr, false); }));
  // Minute bars carry their minute's end: the newest ends the broker's current minute.
  const std::uint32_t minuteEnd = std::uint32_t((clock.Now() / 60 + 1) * 60);
  EXPECT_EQ(out.bars[std::size_t(out.windowStart + out.count - 1)].time, minuteEnd);
}

}  // namespace
