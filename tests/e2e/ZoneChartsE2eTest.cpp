// A trader picks another time zone in the status bar's box: the K-line chart's time strip and its
// cross cursor's time tag, the intraday chart's time axis and the tick list's times are drawn in
// that zone. Each is checked against the bars' and ticks' own times moved by the zone's hours by
// hand (or, for the intraday axis and the tick list, against what they showed before the switch,
// moved by the difference).
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "ChartE2eKit.h"
#include "chartview/KLineView.h"
#include "intraday/FenBiWnd.h"
#include "intraday/FenShiWnd.h"
#include "intraday/FenbiView.h"
#include "kline/KLineWnd.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/DC.h"
#include "shell/bars/ZKStatusBar.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

// Every text drawn while it lives, in order, each with the zone that was set when it was drawn.
struct ZoneChartsTexts {
  ZoneChartsTexts() {
    SetDrawTextHook([this](HDC, const DrawTextCall& call) {
      calls.push_back(call);
      zones.push_back(GetTimeZoneHours());
    });
  }
  ~ZoneChartsTexts() { SetDrawTextHook(nullptr); }
  // The calls drawn while the zone was `hours`.
  std::vector<DrawTextCall> In(int hours) const {
    std::vector<DrawTextCall> out;
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (zones[i] == hours) out.push_back(calls[i]);
    return out;
  }
  void Clear() { calls.clear(), zones.clear(); }
  std::vector<DrawTextCall> calls;
  std::vector<int> zones;
};

// `t` (seconds, UTC) moved by `hours` and broken down without the program's helpers.
std::tm ZoneChartsBreakDown(std::int64_t t, int hours) {
  const std::time_t moved = std::time_t(t + std::int64_t(hours) * 3600);
  std::tm out{};
  gmtime_r(&moved, &out);
  return out;
}

// "HH:MM" or "HH:MM:SS" moved by `hours` (around the clock).
std::u16string ZoneChartsShift(const std::u16string& text, int hours) {
  const int h = (std::stoi(std::string(text.begin(), text.begin() + 2)) + hours + 48) % 24;
  char head[12];  // room for any int
  std::snprintf(head, sizeof head, "%02d", h);
  return std::u16string(head, head + 2) + text.substr(2);
}

bool ZoneChartsIsClock(const std::u16string& text, std::size_t length) {
  if (text.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if ((i % 3 == 2) != (text[i] == u':') || (i % 3 != 2 && (text[i] < u'0' || text[i] > u'9'))) return false;
  return true;
}

// A click on row `row` of the open list of the box, as the pointer gives it.
void ZoneChartsClickListRow(QComboBox* box, int row) {
  QAbstractItemView* view = box->view();
  const QPoint p = view->visualRect(box->model()->index(row, 0)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
  }
}

// The intraday chart's time-axis labels by their left edge, from `calls` (the last of each).
std::map<int, std::u16string> ZoneChartsIntradayLabels(const std::vector<DrawTextCall>& calls, CFenShiWnd* w) {
  std::map<int, std::u16string> out;
  for (const DrawTextCall& c : calls)
    if (c.rect.top == w->m_nTimeStripTop && c.rect.bottom == w->m_nTimeStripTop + 15 && ZoneChartsIsClock(c.text, 5))
      out[c.rect.left] = c.text;
  return out;
}

// The tick list's time column, top to bottom, from `calls` (the last paint's rows).
std::map<int, std::u16string> ZoneChartsTickTimes(const std::vector<DrawTextCall>& calls) {
  std::map<int, std::u16string> out;
  for (const DrawTextCall& c : calls)
    if (c.rect.left == 6 && ZoneChartsIsClock(c.text, 8)) out[c.rect.top] = c.text;
  return out;
}

}  // namespace

class ZoneChartsE2e : public E2eTest {};

TEST_F(ZoneChartsE2e, ChartsAndTheTickListDrawTheZonePickedInTheStatusBar) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ActiveDefaultKLineChart(t, Broker(), &why);
  ASSERT_NE(chart, nullptr) << why;
  CKLineWnd* bars = chart->GetKLineWnd();
  CFenShiWnd* intraday = chart->GetFenShiWnd();
  std::vector<IBusinessWnd*> tickViews;
  t.Frame()->GetMainView()->CollectBusinessWnds(t.Frame()->GetMainView()->m_pRoot, kBusinessKindTickView, tickViews);
  ASSERT_FALSE(tickViews.empty()) << "the default page has no tick list";
  auto* tickView = dynamic_cast<CFenbiView*>(tickViews.front());
  ASSERT_NE(tickView, nullptr);
  const int before = GetTimeZoneHours();
  const int after = before == 8 ? -5 : 8;
  ZoneChartsTexts texts;

  // Before the switch: the intraday chart's axis and the tick list's times.
  chart->SwitchChartMode(CKLineView::kModeIntraday);
  ASSERT_TRUE(RunAdvancing(t, Broker(), [&] {
    return chart->GetDisplayMode() == CKLineView::kModeIntraday && intraday->m_bData && intraday->HasDays();
  })) << "the intraday chart did not show";
  ASSERT_TRUE(RunAdvancing(t, Broker(), [&] { return ZoneChartsTickTimes(texts.calls).size() >= 3; }))
      << "the tick list shows too few ticks";
  // The clock stands from here, but ticks sent before may still arrive and repaint part of the
  // list: what was shown is read from whole repaints until two in a row agree.
  std::map<int, std::u16string> intradayBefore, ticksBefore;
  bool steady = false;
  for (int attempt = 0; attempt < 10 && !steady; ++attempt) {
    texts.Clear();
    chart->GetScreen()->InvalidateChild(0, intraday, nullptr);
    tickView->GetScreen()->InvalidateChild(0, tickView->GetTickList(), nullptr);
    ASSERT_TRUE(t.RunUntil([&] {
      return ZoneChartsIntradayLabels(texts.calls, intraday).size() >= 2 && ZoneChartsTickTimes(texts.calls).size() >= 3;
    })) << "the intraday axis or the tick list was not drawn";
    t.RunFor(std::chrono::milliseconds(100));
    const std::map<int, std::u16string> intradayNow = ZoneChartsIntradayLabels(texts.calls, intraday);
    const std::map<int, std::u16string> ticksNow = ZoneChartsTickTimes(texts.calls);
    steady = attempt > 0 && intradayNow == intradayBefore && ticksNow == ticksBefore;
    intradayBefore = intradayNow;
    ticksBefore = ticksNow;
  }
  ASSERT_TRUE(steady) << "the intraday chart or the tick list kept changing with the clock standing";

  // Back to the K-line chart on one-hour bars (days begin within the window).
  chart->SwitchChartMode(CKLineView::kModeKLine);
  ASSERT_TRUE(t.RunUntil([&] { return chart->GetDisplayMode() == CKLineView::kModeKLine; }, 10s));
  chart->SendMessage(WM_COMMAND, 32892, 0);
  ASSERT_TRUE(t.RunUntil([&] { return bars->m_nPeriod == klineperiod::kMinute60 && bars->BarCount() > 48; }))
      << "no one-hour bars";
  t.RunFor(std::chrono::milliseconds(300));

  // The zone picked in the box as the user picks it.
  CZKStatusBar* bar = GetZKStatusBar();
  ASSERT_NE(bar, nullptr);
  CTradeComboboxEx& combo = bar->GetTimeZoneCombo();
  auto* box = qobject_cast<QComboBox*>(WidgetOfWindow(combo.m_hWnd));
  ASSERT_NE(box, nullptr);
  CRect field;
  combo.GetClientRect(&field);
  input::Click(combo.m_hWnd, field.CenterPoint().x, field.CenterPoint().y);
  if (!box->view()->isVisible()) combo.ShowDropDown(TRUE);
  ASSERT_TRUE(t.RunUntil([&] { return box->view()->isVisible(); }, 10s)) << "the zone list did not open";
  ASSERT_TRUE(t.RunUntil([&] {
    if (GetTimeZoneHours() != after && box->view()->isVisible()) ZoneChartsClickListRow(box, after + 12);
    return GetTimeZoneHours() == after;
  }, 10s)) << "zone " << GetTimeZoneHours();

  // The K-line time strip as the chart draws it after the switch: each label names the day its
  // bar begins in the new zone.
  const int strip = bars->m_nTimeStripTop;
  const auto stripLabels = [&] {
    std::map<int, std::u16string> out;
    for (const DrawTextCall& c : texts.In(after))
      if (c.rect.top == strip && c.rect.bottom == strip + CKLineWnd::kTimeStripHeight && c.rect.left >= 0)
        out[c.rect.left] = c.text;
    return out;
  };
  ASSERT_TRUE(t.RunUntil([&] { return stripLabels().size() >= 2; })) << "the time strip was not drawn again";
  const std::map<int, std::u16string> labels = stripLabels();
  const int first = bars->m_kline.windowStart;
  int days = 0;
  for (const auto& [x, text] : labels) {
    SCOPED_TRACE(CString(text.c_str()).ToUtf8());
    if (x == bars->GetKLineLeftAxisWidth()) {
      const std::tm d = ZoneChartsBreakDown(bars->Bar(first).time, after);
      EXPECT_EQ(CString(text.c_str()), FormatString(u"%d/%d/%d", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday))
          << "the first label is the first bar's day";
      continue;
    }
    const int i = bars->XToIndex(x);
    ASSERT_GT(i, first);
    const std::tm d = ZoneChartsBreakDown(bars->Bar(i).time, after);
    const std::tm p = ZoneChartsBreakDown(bars->Bar(i - 1).time, after);
    EXPECT_NE(p.tm_mday, d.tm_mday) << "a label on a bar that does not begin a day";
    const CString day = FormatString(u"%d/%d", d.tm_mon + 1, d.tm_mday);
    EXPECT_TRUE(CString(text.c_str()) == day || CString(text.c_str()).Right(day.GetLength()) == day)
        << "the label of " << day.ToUtf8();
    ++days;
  }
  EXPECT_GE(days, 1) << "no day began within the window";

  // The cross cursor's time tag over a bar in the middle.
  const int k = first + bars->BarCount() / 2;
  const int cx = bars->IndexToX(k) + bars->m_nBarWidth / 2;
  const int cy = bars->GetPlotTop(0) + 40;
  const POINT at = ChartPointOnScreen(chart, bars, cx, cy);
  input::Move(chart->GetScreen()->m_hWnd, at.x - 3, at.y);
  input::Move(chart->GetScreen()->m_hWnd, at.x, at.y);
  const std::tm c = ZoneChartsBreakDown(bars->Bar(k).time, after);
  const CString tag = FormatString(u"%d/%d %02d:%02d", c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min);
  EXPECT_TRUE(t.RunUntil([&] {
    for (const DrawTextCall& call : texts.In(after))
      if (call.rect.top == strip - 1 && CString(call.text.c_str()) == tag) return true;
    return false;
  }, 10s)) << "no time tag " << tag.ToUtf8();
  EXPECT_FALSE(t.RenderPng(chart, "e2e-zone-kline.png").empty());

  // The tick list was drawn again in the new zone: the same ticks, their times moved. A tick that
  // came meanwhile moves the rows by one: the lists are matched at the offset where they agree.
  std::map<int, std::u16string> ticksNow;
  ASSERT_TRUE(t.RunUntil([&] {
    ticksNow = ZoneChartsTickTimes(texts.In(after));
    return ticksNow.size() >= ticksBefore.size();
  }, 10s)) << "the tick list was not drawn again";
  std::vector<std::u16string> was, now;
  for (const auto& [top, time] : ticksBefore) was.push_back(ZoneChartsShift(time, after - before));
  for (const auto& [top, time] : ticksNow) now.push_back(time);
  bool matched = false;
  for (int k = -3; k <= 3 && !matched; ++k) {
    int overlap = 0;
    bool same = true;
    for (int i = 0; i < int(was.size()); ++i) {
      const int j = i + k;
      if (j < 0 || j >= int(now.size())) continue;
      same = same && was[std::size_t(i)] == now[std::size_t(j)];
      ++overlap;
    }
    matched = same && overlap >= 3;
  }
  std::string shown;
  for (const std::u16string& time : now) shown += CString(time.c_str()).ToUtf8() + " ";
  EXPECT_TRUE(matched) << "the tick list shows " << shown << "; before the switch, moved by "
                       << after - before << " hours: " << [&] {
                            std::string w;
                            for (const std::u16string& time : was) w += CString(time.c_str()).ToUtf8() + " ";
                            return w;
                          }();

  // The intraday chart's axis: the same places, the hours moved by the difference.
  chart->SwitchChartMode(CKLineView::kModeIntraday);
  ASSERT_TRUE(t.RunUntil([&] { return chart->GetDisplayMode() == CKLineView::kModeIntraday; }, 10s));
  std::map<int, std::u16string> intradayAfter;
  ASSERT_TRUE(t.RunUntil([&] {
    intradayAfter = ZoneChartsIntradayLabels(texts.In(after), intraday);
    return intradayAfter.size() >= intradayBefore.size();
  }, 10s)) << "the intraday axis was not drawn";
  int same = 0;
  for (const auto& [x, text] : intradayBefore) {
    if (!intradayAfter.count(x)) continue;
    EXPECT_EQ(CString(intradayAfter[x].c_str()), CString(ZoneChartsShift(text, after - before).c_str())) << "at x " << x;
    ++same;
  }
  EXPECT_GE(same, 2) << "the axis labels moved";
  EXPECT_FALSE(t.RenderPng(chart, "e2e-zone-intraday.png").empty());
  SetTimeZone(before);
}

}  // namespace e2e
