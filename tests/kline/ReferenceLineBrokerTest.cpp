// Reference lines against the demo broker: a chart page of gold, two levels typed into the
// scripted dialog of command 32919, and a later page on gold over the same program folder and
// account that shows them again from the file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "chartview/KLineView.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "core/Config.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

// Two chart views run one after the other inside one host window, and the second must end up with
// the prices entered in the first. The first view derives its levels from the bars it has loaded,
// so the test depends on no fixed gold price. The levels go in through the view's own command
// while a scripted answerer plays the user. Both views are opened and drawn by the same two
// lambdas, and the message queue is pumped wherever broker data has to arrive first.
constexpr int kReferenceLineBrokerGold = 0x313031;  // "101", XAUUSD

using ReferenceLineBrokerTest = WithBroker<KLineTest>;

// Packs the three type bytes with the first one lowest: 1, 3, 8 give 0x080301. A code the
// dictionary lacks gives 0, so the test waits for gold to be listed before it opens a view.
int ReferenceLineBrokerTypeWordOf(int code) {
  CodeDictItem item;
  if (!CData::GetInstance()->GetDict()->GetOneDict(code, &item)) return 0;
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

TEST_F(ReferenceLineBrokerTest, TwoLevelsTypedOnAGoldChartShowAndComeBackOnTheNextPage) {
  EnsureGuiApp();
  ResetKLineWndShared();
  CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
  std::error_code ec;
  // The error code overload keeps a failed copy from throwing; the result is not checked, so the
  // test goes on without the images.
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "img", home.Path("img"),
                        std::filesystem::copy_options::recursive, ec);
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kReferenceLineBrokerGold); }));
  trade.Know(kReferenceLineBrokerGold, true, u"XAUUSD");
  trade.AddProduct("101", 2);
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  auto openGold = [&](CKLineView& view) {
    EXPECT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    view.SendMessage(0x401, 25, 0);
    view.SetProduct(kReferenceLineBrokerGold, ReferenceLineBrokerTypeWordOf(kReferenceLineBrokerGold), 0, FALSE);
    return PumpUntil([&] { return view.GetKLineWnd()->HasBars(); });
  };
  auto render = [&](CKLineView& view, const std::string& name) {
    // UpdateWindow paints only when something is invalid, so the layer is invalidated first; the
    // picture is then taken after a fresh paint.
    view.GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 900, 560});
    UpdateWindow(view.GetScreen()->m_hWnd);
    EXPECT_TRUE(RenderWindowToPng(&view, out + name)) << name;
  };
  std::vector<float> levels;
  {
    CKLineView view;
    ASSERT_TRUE(openGold(view));
    const KLineResult& bars = view.GetKLineWnd()->m_kline;
    const float span = bars.maxHigh - bars.minLow;
    // Both levels fall inside the price range of the bars: with a low of 1800 and a high of 1900
    // they are 1862 and 1823.
    levels = {bars.minLow + span * 0.62f, bars.minLow + span * 0.23f};
    // Two decimals, as a user types them; the chart reads back what the file holds.
    for (float& p : levels) p = std::round(p * 100.0f) / 100.0f;
    // The answerer is called while the command below is being sent, so it must be in place
    // beforehand; it is cleared right after.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      for (int i = 0; i < 2; ++i)
        d.SetDlgItemText(int(CReferenceLineDlg::kFirstEditId) + i, FormatString(u"%.2f", double(levels[std::size_t(i)])));
      d.SendMessage(WM_COMMAND, IDOK, 0);
      return IDOK;
    });
    view.SendMessage(WM_COMMAND, CKLineView::kReferenceLineCommand, 0);
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_EQ(view.GetKLineWnd()->m_referencePrices, levels);
    render(view, "reference-lines-gold.png");
  }
  PumpMessages();
  {
    CKLineView again;
    ASSERT_TRUE(openGold(again));
    EXPECT_EQ(again.GetKLineWnd()->m_referencePrices, levels);
    render(again, "reference-lines-gold-next-page.png");
  }
  // Both views have left their scopes by now, so the host window goes after its children.
  host.DestroyWindow();
  PumpMessages();
  ResetKLineWndShared();
  delete CConfig::GetInstance();
}

}  // namespace
