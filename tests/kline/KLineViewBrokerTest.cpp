// The K-line view against the demo broker: a chart page of gold over the hub's stores filled by
// the market libraries, in its three display modes, and the step to the next tradable product of
// the category.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/ColorManager.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "formula/FormulaTestSupport.h"
#include "kline/KLineView.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

constexpr int kGold = 0x313031;    // "101", XAUUSD
constexpr int kSilver = 0x323031;  // "102", XAGUSD

using KLineViewBrokerTest = WithBroker<KLineTest>;

int TypeWordOf(int code) {
  CodeDictItem item;
  if (!CData::GetInstance()->GetDict()->GetOneDict(code, &item)) return 0;
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

TEST_F(KLineViewBrokerTest, AChartPageOfGoldInItsThreeModesStepsToSilver) {
  EnsureGuiApp();
  ResetKLineWndShared();
  store->AddFormula(MakeRecord(u"MACD", u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);").release());
  for (int i = 0; i < 14; ++i) store->FindFormula(u"MACD")->periodEnabled[std::size_t(i)] = 1;
  std::error_code ec;
  // The shipped client configuration: the title bar's product categories come from it.
  std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "config" / "zkclt.ini",
                             home.Path("config/zkclt.ini"), std::filesystem::copy_options::overwrite_existing, ec);
  delete CClientConfig::GetInstance();
  // The texts of the simplified-Chinese library, as the user sees them.
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive, ec);
  CTextRes::DestroyInstance();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "img", home.Path("img"),
                        std::filesystem::copy_options::recursive, ec);
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict->HasCode(kGold) && dict->HasCode(kSilver);
  }));
  // The trading side knows the two metals; London gold (next in the category) it does not.
  trade.Know(kGold, true, u"XAUUSD");
  trade.Know(kSilver, true, u"XAGUSD");
  trade.AddProduct("101", 2);
  trade.AddProduct("102", 3);

  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    // The dictionary's notice of its second part, as the hub posts it after a merge.
    view.SendMessage(0x401, 25, 0);
    view.SetProduct(kGold, TypeWordOf(kGold), 0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
    auto render = [&](const std::string& name) {
      view.GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 900, 560});
      UpdateWindow(view.GetScreen()->m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&view, out + name)) << name;
    };
    EXPECT_EQ(view.GetTitleWnd()->m_nSelectedProduct, kGold);
    render("view-gold-kline.png");
    view.SwitchChartMode(1);
    EXPECT_EQ(view.GetFenShiWnd()->m_nId, kGold);
    render("view-gold-intraday.png");
    view.ToggleChartMode();
    EXPECT_EQ(view.m_nDisplayMode, 2);
    render("view-gold-tick.png");
    view.ToggleChartMode();
    ASSERT_EQ(view.m_nDisplayMode, 0);
    // Back on the K-line chart the indicator button sits right of the style button again.
    CRect style, indicator;
    view.GetTitleWnd()->m_btnStyle.GetWindowRect(&style);
    view.GetTitleWnd()->m_btnIndicator.GetWindowRect(&indicator);
    EXPECT_TRUE(view.GetTitleWnd()->m_btnStyle.GetStyle() & WS_VISIBLE);
    EXPECT_GE(indicator.left, style.right);

    // Page Down: the next product of the category that the trading side knows.
    view.StepProduct(TRUE);
    EXPECT_EQ(view.m_nProductId, kSilver);
    EXPECT_EQ(view.GetKLineWnd()->m_nId, kSilver);
    EXPECT_EQ(view.GetTitleWnd()->m_nSelectedProduct, kSilver);
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
    render("view-silver-kline.png");
  }
  host.DestroyWindow();
  PumpMessages();
  ResetKLineWndShared();
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
}

}  // namespace
