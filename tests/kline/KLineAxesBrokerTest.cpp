// The K-line window's axes and cursor read-outs against the demo broker: pictures of gold day bars
// with the cross cursor in the middle and near the left edge, the percent axis with an overlay,
// and five-minute bars over a day boundary.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "formula/FormulaTestSupport.h"
#include "kline/KLineWnd.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

constexpr int kGold = 0x313031;
constexpr int kEuro = 0x313131;

using KLineAxesBrokerTest = WithBroker<KLineTest>;

TEST_F(KLineAxesBrokerTest, CursorBoxesPercentAxisAndMinuteBarsOverADayBoundary) {
  EnsureGuiApp();
  ResetKLineWndShared();
  store->AddFormula(MakeRecord(u"MACD", u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);").release());
  for (int i = 0; i < 14; ++i) store->FindFormula(u"MACD")->periodEnabled[std::size_t(i)] = 1;
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive, ec);
  CTextRes::DestroyInstance();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict->HasCode(kGold) && dict->HasCode(kEuro);
  }));
  RecordingWindow view;  // stands for the chart view: it hears the store and frees the request marks
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  auto answered = [&](int product) {
    return PumpUntil([&] {
      for (const auto& r : view.Of(0x401))
        if (r.wParam == kKindKLineStored && r.lParam == product) return true;
      return false;
    });
  };

  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, 900, 520, nullptr, 0));
  CVirtualScreen screen;
  ASSERT_TRUE(screen.CreateScreen(&host, RECT{0, 0, 900, 520}, 1));
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
  {
    CKLineWnd w;
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, 900, 520});
    auto render = [&](const std::string& name) {
      w.BuildCursorInfo();
      screen.InvalidateChild(0, &w, nullptr);
      UpdateWindow(screen.m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&screen, out + name)) << name;
    };
    auto cursorOn = [&](int shown) {
      const int i = w.m_kline.windowStart + shown;
      w.m_bCrossCursor = TRUE;
      w.m_bMouseInside = TRUE;
      w.m_nMouseX = w.IndexToX(i) + w.m_nBarWidth / 2;
      w.m_nMouseY = RoundNearIntK(float(w.AxisToY(w.Bar(i).close, 0)));
      w.m_dMouseY = w.m_nMouseY;
    };
    w.SetProduct(kGold, FALSE);
    w.SetActive(TRUE);
    ASSERT_TRUE(answered(kGold));
    w.UpdateData(kGold, FALSE);
    ASSERT_GT(w.m_kline.count, 20);

    cursorOn(w.BarCount() / 2);
    render("axes-gold-day-cursor-middle.png");
    POINT at{};
    w.GetCursorBoxOrigin(&at, 0);
    EXPECT_EQ(at.x, w.GetKLineLeftAxisWidth());  // the box on the left
    EXPECT_FALSE(w.m_cursorRows.empty());

    cursorOn(3);
    render("axes-gold-day-cursor-left.png");
    w.GetCursorBoxOrigin(&at, 0);
    EXPECT_EQ(at.x, w.GetKLinePlotRight() - w.GetCursorBoxWidth());  // moved to the right

    w.m_bCrossCursor = FALSE;
    w.m_bMouseInside = FALSE;
    w.SetOverlay(kEuro);
    ASSERT_TRUE(answered(kEuro));
    w.UpdateData(kEuro, FALSE);
    ASSERT_EQ(w.m_nCoordinateType, 1);
    std::vector<ValueAxisRow> rows;
    w.PlanValueAxis(0, rows);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].text.Right(1), CString(u"%"));
    render("axes-gold-percent-overlay.png");
    w.ClearOverlays();

    // Five-minute bars: a few hundred back from the newest reach over the day boundary.
    view.received.clear();
    w.SetPeriod(1, FALSE);
    ASSERT_TRUE(answered(kGold));
    w.UpdateData(kGold, FALSE);
    ASSERT_GT(w.m_kline.count, 50);
    bool dayBoundary = false;
    DateParts a, b;
    for (int i = w.m_kline.windowStart + 1; i < w.m_kline.windowStart + w.BarCount(); ++i) {
      SplitZoneTime(w.Bar(i - 1).time, &a);
      SplitZoneTime(w.Bar(i).time, &b);
      dayBoundary = dayBoundary || a.day != b.day;
    }
    for (int page = 0; !dayBoundary && page < 6; ++page) {
      // The store holds the older bars already: the page reads them without a request.
      w.ScrollPageLeft();
      PumpMessages();
      for (int i = w.m_kline.windowStart + 1; i < w.m_kline.windowStart + w.BarCount(); ++i) {
        SplitZoneTime(w.Bar(i - 1).time, &a);
        SplitZoneTime(w.Bar(i).time, &b);
        dayBoundary = dayBoundary || a.day != b.day;
      }
    }
    EXPECT_TRUE(dayBoundary);
    cursorOn(w.BarCount() / 3);
    render("axes-gold-5min-day-boundary.png");
  }
  screen.DestroyWindow();
  host.DestroyWindow();
  PumpMessages();
  ResetKLineWndShared();
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
}

}  // namespace
