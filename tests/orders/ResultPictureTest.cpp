// The picture beside a result's title, as each order dialog draws it, for every outcome a request
// can have: answered and refused, or lost with the connection and then found executed, found not
// executed, or not known yet. Read from the rendered window against the fill colours of the
// pictures' art (the green tick, the red cross, the orange sign).
#include "OrderDialogKit.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"

#include <QImage>

namespace {

enum class Fill { kGreen, kRed, kOrange };

const char* FillName(Fill f) { return f == Fill::kGreen ? "green" : f == Fill::kRed ? "red" : "orange"; }

// How many of the rect's pixels show each fill colour of resources/art (503, 501, 499).
std::map<Fill, int> FillsIn(const QImage& image, const CRect& rc) {
  const std::pair<Fill, QColor> fills[3] = {
      {Fill::kGreen, QColor("#2FA85A")}, {Fill::kRed, QColor("#D54E3E")}, {Fill::kOrange, QColor("#F0A02D")}};
  std::map<Fill, int> counts;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const QColor c = image.pixelColor(x, y);
      for (const auto& [fill, f] : fills)
        if (std::abs(c.red() - f.red()) + std::abs(c.green() - f.green()) + std::abs(c.blue() - f.blue()) < 40) ++counts[fill];
    }
  return counts;
}

class ResultPictureTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    OrderDialogTest::SetUp();
    StoreHalfLotPosition();
  }
};

TEST_F(ResultPictureTest, ThePictureFollowsTheOutcome) {
  enum Kind { kForm, kClose, kStops };
  // What became of the request: refused by the broker (134), or lost with the connection and then
  // told by the lists of the next login (executed, not executed, not known yet).
  enum Outcome { kRefused, kExecuted, kNotExecuted, kNotKnownYet };
  const struct {
    const char* name;
    Outcome outcome;
    Fill fill;
  } outcomes[] = {{"refused", kRefused, Fill::kRed},
                  {"lost, then executed", kExecuted, Fill::kGreen},
                  {"lost, then not executed", kNotExecuted, Fill::kRed},
                  {"lost, not known yet", kNotKnownYet, Fill::kOrange}};
  const char* names[] = {"the order form", "the close dialog", "the stops dialog"};
  QuoteNotice q;
  q.symbol = "XAUUSD", q.bid = 2350.00, q.ask = 2350.35, q.last = 2350.00;
  for (Kind kind : {kForm, kClose, kStops}) {
    for (const auto& o : outcomes) {
      SCOPED_TRACE(std::string(names[kind]) + ", " + o.name);
      transport.sent.clear();
      CDlgOdd form;
      CDlgPingCang close;
      CDlgSettingStopLoseWin stops;
      ASSERT_TRUE(form.CreateTradeWindow(CDlgOdd::kTemplateId, owner.m_hWnd));
      ASSERT_TRUE(close.CreateTradeWindow(CDlgPingCang::kTemplateId, owner.m_hWnd));
      ASSERT_TRUE(stops.CreateTradeWindow(CDlgSettingStopLoseWin::kTemplateId, owner.m_hWnd));
      form.OnQuote(q, "XAUUSD");
      close.OnQuote(q, "XAUUSD");
      stops.OnQuote(q, "XAUUSD");
      IOrderDialogBase* dialog = nullptr;
      CWnd* window = nullptr;
      switch (kind) {
        case kForm: {
          OrderOpenRequest r;
          r.symbol = "XAUUSD", r.direction = 1, r.flag = 0, r.lots = 0.1;
          r.productCode = int(Store().FindProduct("XAUUSD")->codeId);
          ASSERT_TRUE(form.OpenOrder(&r));
          form.SendMessage(CDlgOdd::kMsgConfirm);
          dialog = &form, window = &form;
          break;
        }
        case kClose:
          close.OpenForPosition(ListedHalfLotPosition(), 0, TRUE, 2350.00);
          close.Popup();
          close.SendMessage(CDlgPingCang::kMsgConfirm);
          dialog = &close, window = &close;
          break;
        case kStops:
          stops.OpenForPosition(ListedHalfLotPosition(), -1);
          stops.ResetView(-1);
          stops.m_chkStopLoss.m_bChecked = TRUE;
          stops.SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
          stops.m_editStopLoss.SetWindowText(u"2330.00");
          stops.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
          dialog = &stops, window = &stops;
          break;
      }
      Wait(300);
      ASSERT_EQ(transport.sent.size(), 1u);
      const DWORD request = transport.sent[0].requestId;
      if (o.outcome == kRefused) {
        if (kind == kForm) form.OnMarketOrderResult(nullptr, 134, request);
        if (kind == kClose) close.OnCloseResult(nullptr, 134, request);
        if (kind == kStops) stops.OnUpdateResult(nullptr, 134, request);
      } else {
        ASSERT_TRUE(dialog->AbandonAnswer());
        if (o.outcome != kNotKnownYet) {
          LostRequestOutcome told{request, o.outcome == kExecuted ? 1 : 2, o.outcome == kExecuted ? 4001u : 0u};
          ASSERT_TRUE(dialog->TakeLostOutcome(told));
        }
      }
      const QImage image = RenderWindow(window->m_hWnd);
      const CRect icon = kind == kForm    ? form.m_rcResultIcon
                         : kind == kClose ? CDlgPingCang::kResultIconRect
                                          : CDlgSettingStopLoseWin::kResultIconRect;
      ASSERT_EQ(icon.Width(), 32);
      std::map<Fill, int> fills = FillsIn(image, icon);
      for (Fill f : {Fill::kGreen, Fill::kRed, Fill::kOrange}) {
        if (f == o.fill) {
          EXPECT_GT(fills[f], 32 * 32 / 4) << "too little " << FillName(f);
        } else {
          EXPECT_LT(fills[f], 16) << FillName(f) << " where " << FillName(o.fill) << " belongs";
        }
      }
      if (::testing::Test::HasFailure())
        image.save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/result-picture-" + std::to_string(kind) +
                                          "-" + std::to_string(o.outcome) + ".png"));
      for (const auto& [id, k] : Store().CopyRequests()) Store().RemoveRequest(id);
    }
  }
}

}  // namespace
