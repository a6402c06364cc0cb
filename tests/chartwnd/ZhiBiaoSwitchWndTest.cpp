/*
 * Checks the indicator strip of a chart: which formulas it lists, where it draws their cells and
 * what a click does. A formula table goes into a registry, Rebuild turns the registry and the
 * chart's selection into m_items, and a click picks from those items. The three charts are
 * recording windows that write to one shared log, so a click is judged by the lines it leaves
 * there. Rebuild and Paint come before a click, since the more and settings cells are aimed at by
 * rectangles read after painting. Mode 0 is the K-line chart, 1 intraday, 2 tick.
 */
#include <functional>

#include "ChartTestKit.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "controls/PngButtonKit.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeChromePorts.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/DlgZhibiaoSetting.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/WndHarness.h"
#include "support/Canvas.h"
#include "support/WndTestKit.h"

namespace {

constexpr int kStripHeight = 24;
// Fills and texts that stand out from each other, so each text is drawn in its palette entry as it is.
constexpr COLORREF kZhiBiaoSwitchWndBack = RGB(30, 30, 30), kActiveFill = RGB(60, 70, 90), kInactiveText = RGB(170, 170, 170),
                   kActiveText = RGB(255, 200, 60);

// Rows are filled by position, so the field order is part of every table below. runsOn comes last
// with a default, which lets most rows leave it out.
struct FormulaSpec {
  const char16_t* name;
  bool system, common, userTab, main;
  int runsOn = 0;  // 0 every chart, 1 K-line periods only, 2 the intraday and tick charts only
};

// Built-in and user formulas, common and not, overlays and sub-chart ones.
const FormulaSpec kFormulas[] = {
    {u"BOLL", true, true, false, true},  {u"DMI", true, false, false, false}, {u"KDJ", true, true, false, false},
    {u"MA", true, true, false, true},    {u"MACD", true, true, false, false}, {u"RSI", true, true, false, false},
    {u"VOL", true, true, false, false},  {u"Zed", false, true, true, false},  {u"my1", false, false, true, false},
    {u"my2", false, false, true, true},  {u"my3", false, false, false, false}, {u"sysTab", true, false, true, false},
    {u"myK", false, false, true, false, 1}, {u"myT", false, false, true, false, 2},
};

class ZhiBiaoSwitchWndTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    palette.colours[59] = kZhiBiaoSwitchWndBack;
    palette.colours[61] = kActiveFill;
    palette.colours[64] = kInactiveText;
    palette.colours[65] = kActiveText;
    SetFormulaSetRegistry(&registry);
    Fill(kFormulas);
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    view.chart = 2;
    view.intradayNames = {u"MACD", u"VOL", u"MA"};
    view.tickNames = {u"RSI"};
  }
  // The registry is a member of the fixture, so the global pointer to it has to be cleared before
  // the fixture is destroyed.
  void TearDown() override {
    // One test installs a lambda that captures its locals by reference; it must not stay installed
    // after that test has ended.
    SetStripSettingDialog(nullptr);
    SetFormulaSetRegistry(nullptr);
    CUserUsageHabit::Release();
    ChartScreenTest::TearDown();
  }
  // Replaces the whole registry, so a test can call it again to start from another table. It is a
  // template because both the fixed array and vectors are passed in.
  template <class Specs>
  void Fill(const Specs& specs) {
    registry.RemoveAllFormulas();
    for (const FormulaSpec& s : specs) {
      auto* f = new CFormularContent;
      f->name = s.name;
      f->isSystem = s.system;
      f->isCommon = s.common;
      f->onMainChart = s.main;
      f->SetOnUserTab(s.userTab);
      // Entries 0 and 1 of periodEnabled stand for the intraday and tick charts, the rest for
      // K-line periods. Clearing the first two makes myK a K-line formula; clearing from index 2
      // on makes myT run on the other two charts.
      if (s.runsOn == 1) f->periodEnabled[0] = f->periodEnabled[1] = 0;
      if (s.runsOn == 2) std::fill(f->periodEnabled.begin() + 2, f->periodEnabled.end(), 0);
      registry.AddFormula(f);
    }
  }
  // Puts a fresh strip on the screen for the given mode. It does not call Rebuild, because callers
  // may first switch m_bFirstTab, which decides what Rebuild lists.
  CZhiBiaoSwitchWnd& MakeStrip(int mode, int width = 600) {
    view.mode = mode;
    if (strip) {
      // The previous strip lies over the same rectangle, so it is hidden, and it moves to kept
      // instead of being freed because the screen still refers to it.
      screen.ShowChild(strip.get(), FALSE);
      kept.push_back(std::move(strip));
    }
    strip = std::make_unique<CZhiBiaoSwitchWnd>();
    // All three charts are attached whatever the mode, so a call that goes to the wrong chart
    // shows up in the log.
    strip->m_pKLineWnd = &kline;
    strip->m_pFenShiWnd = &intraday;
    strip->m_pTickWnd = &tick;
    screen.AddChild(strip.get(), nullptr, TRUE, RECT{0, 0, width, kStripHeight});
    return *strip;
  }
  // A selected item gets a trailing star, so one comparison covers the names, their order and the
  // selection.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const StripItem& i : strip->m_items) out.push_back(i.name.ToUtf8() + (i.selected ? "*" : ""));
    return out;
  }
  // Draws layer 0 (and the overlay pass when asked) into a canvas, as the screen would.
  std::vector<DrawTextCall> Paint(int layer = 0) {
    Canvas canvas(strip->m_nWidth, kStripHeight, RGB(0, 0, 0));
    // Has to exist before Draw runs, as it collects the texts drawn during its lifetime.
    DrawTextLog texts;
    strip->Draw(layer, &canvas.dc);
    return texts.calls;
  }

  FakePalette palette;
  FakeCaptionStyle style;
  CFormulaRegistry registry;
  RecordingKLineWnd kline{"kline", &log};
  RecordingIntradayWnd intraday{"intraday", &log};
  RecordingTickWnd tick{"tick", &log};
  // Declared after the charts and the registry, so the strips are destroyed before the objects
  // they point to.
  std::unique_ptr<CZhiBiaoSwitchWnd> strip;
  std::vector<std::unique_ptr<CVirtualWnd>> kept;  // the screen keeps every node
};

// The tables show the filters at work. On the first tab DMI drops out as not common. On the
// second, sysTab drops out as a built-in although it is flagged for that tab, my3 because it lacks
// the flag, and myK or myT by the chart's periods. In mode 1 the result is MA, MACD, VOL although
// the view's list says MACD, VOL, MA, so that list filters without setting the order.
TEST_F(ZhiBiaoSwitchWndTest, RebuildListsTheActiveTabsFormulasForTheMode) {
  // Each chart selects a different name, so a star shows which chart the strip asked. MA is
  // starred as an overlay in mode 0 and plain in mode 1.
  kline.selected = u"KDJ";
  kline.overlays = {u"MA", u"my2"};
  intraday.selected = u"VOL";
  tick.selected = u"RSI";
  const struct {
    int mode;
    bool firstTab;
    std::vector<std::string> names;
  } cases[] = {
      {0, true, {"BOLL", "KDJ*", "MA*", "MACD", "RSI", "VOL", "Zed"}},
      {0, false, {"Zed", "my1", "my2*", "myK"}},  // the user's own that K-line periods can run
      {1, true, {"MA", "MACD", "VOL*", "Zed"}},  // built-ins outside the intraday list left out; no overlays
      {1, false, {"Zed", "my1", "my2", "myT"}},
      {2, true, {"RSI*", "Zed"}},
      {2, false, {"Zed", "my1", "my2", "myT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.firstTab);
    CZhiBiaoSwitchWnd& w = MakeStrip(c.mode);
    w.m_bFirstTab = c.firstTab;
    w.Rebuild();
    EXPECT_EQ(Names(), c.names);
  }
}

// Slots start at x 137 and are 50 wide with a 1-pixel gap. A width of 600 leaves 463, which is
// nine whole slots of 51. Settings takes one, so eight items fit; with nine or more, the more cell
// takes another and seven items are drawn, as the rows for 9 and 12 expect.
TEST_F(ZhiBiaoSwitchWndTest, SlotsHoldWhatFitsThenTheMoreAndSettingsCells) {
  std::vector<FormulaSpec> many;
  const char16_t* names[] = {u"A01", u"A02", u"A03", u"A04", u"A05", u"A06", u"A07", u"A08", u"A09", u"A10", u"A11", u"A12"};
  for (const char16_t* n : names) many.push_back({n, true, true, false, false});
  const struct {
    int items;
    int drawn;
    bool more;
    int settingsSlot;
  } cases[] = {{12, 7, true, 8}, {9, 7, true, 8}, {8, 8, false, 8}, {3, 3, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    Fill(std::vector<FormulaSpec>(many.begin(), many.begin() + c.items));
    // The second name is selected, which is why index 1 is the one expected in the active text
    // colour.
    kline.selected = u"A02";
    CZhiBiaoSwitchWnd& w = MakeStrip(0);
    w.Rebuild();
    const auto calls = Paint();
    int drawnItems = 0;
    for (const DrawTextCall& t : calls) {
      // The pass also draws the tabs and the other cells; the three-character names starting with
      // A pick out the items.
      if (t.text.size() != 3 || t.text[0] != u'A') continue;
      const int i = drawnItems++;
      EXPECT_EQ(t.rect.left, 137 + 51 * i);
      EXPECT_EQ(t.rect.right, 137 + 51 * i + 50);
      EXPECT_EQ(t.textColor, i == 1 ? kActiveText : kInactiveText);
    }
    EXPECT_EQ(drawnItems, c.drawn);
    EXPECT_EQ(!w.m_rcMore.IsRectEmpty(), c.more);
    if (c.more) { EXPECT_EQ(w.m_rcMore.left, 137 + 51 * c.drawn); }
    EXPECT_EQ(w.m_rcSettings.left, 137 + 51 * c.settingsSlot);
    EXPECT_EQ(w.m_rcSettings.right, 137 + 51 * c.settingsSlot + 50);
  }

  // Tabs on every pass: the active one in 61/65, the inactive one in 59/64.
  const auto calls = Paint(1);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(CString(calls[0].text), CString(u"常用指标"));
  EXPECT_EQ(calls[0].textColor, kActiveText);
  EXPECT_EQ(CString(calls[1].text), CString(u"自编指标"));
  EXPECT_EQ(calls[1].textColor, kInactiveText);
  // One canvas takes both passes, so the second is checked on top of what layer 0 left. x 30 lies
  // in the first tab and x 100 in the second.
  Canvas canvas(600, kStripHeight, RGB(0, 0, 0));
  strip->Draw(0, &canvas.dc);
  EXPECT_EQ(canvas.At(30, 5), kZhiBiaoSwitchWndBack) << "tabs drawn before the fill are covered on layer 0";
  strip->Draw(2, &canvas.dc);
  EXPECT_EQ(canvas.At(30, 5), kActiveFill);
  EXPECT_EQ(canvas.At(100, 5), kZhiBiaoSwitchWndBack);
  EXPECT_EQ(canvas.At(137 + 51 + 2, 2), kActiveFill) << "the selected item's cell";

  // No items: the overlay pass draws the settings cell in the first slot.
  Fill(std::vector<FormulaSpec>{});
  MakeStrip(0).Rebuild();
  Paint(0);
  // This cell spans 138 to 188, one pixel to the right of the first slot as the main pass draws
  // it, 137 to 187.
  const auto overlay = Paint(-1);
  EXPECT_EQ(strip->m_rcSettings, CRect(138, 0, 188, kStripHeight));
  EXPECT_EQ(CString(overlay.back().text), CString(u"设置"));
}

TEST_F(ZhiBiaoSwitchWndTest, ClicksOnTabsItemsAndTheMoreCell) {
  kline.selected = u"KDJ";
  kline.overlays = {u"MA"};
  // Three different counts, so the saved values tell which chart wrote them last.
  kline.panes = 3;
  intraday.panes = 4;
  tick.panes = 5;
  // The order of the rows matters for the pane counts checked after the loop. K-line clicks save 3
  // for all three charts, the intraday clicks then overwrite two of them with 4, and the tick
  // click sets its own to 5. A K-line selection placed last would leave 3 everywhere.
  const struct {
    const char* name;
    int mode;
    int x;
    CallLog calls;
  } cases[] = {
      // The click slots start one pixel right of the drawn ones: (x - 138) / 51.
      {"x 138 still hits the tabs", 0, 138, {"kline NotifyStripChanged 1"}},
      {"x 188 is the first item", 0, 188, {"kline NotifyStripChanged 0", "kline SelectIndicator BOLL"}},
      {"x 189 is the second item", 0, 189, {}},
      {"overlay selected, K-line", 0, 138 + 51 * 2 + 5, {"kline NotifyStripChanged 0", "kline RemoveMainIndicator MA"}},
      {"sub-chart selected", 0, 138 + 51 * 1 + 5, {}},
      {"not selected, K-line", 0, 138 + 5, {"kline NotifyStripChanged 0", "kline SelectIndicator BOLL"}},
      {"not selected, intraday", 1, 138 + 51 * 1 + 5, {"intraday SetSubChartIndicator MACD"}},
      {"overlay, intraday: not selected there", 1, 138 + 5, {"intraday SetSubChartIndicator MA"}},
      {"not selected, tick", 2, 138 + 5, {"tick SetSubChartIndicator RSI"}},
      {"beyond the items", 2, 138 + 51 * 3 + 5, {}},
      {"right of the settings cell", 0, 590, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new strip for each row, so the tab switched by the first click does not carry over to the
    // next.
    CZhiBiaoSwitchWnd& w = MakeStrip(c.mode);
    w.Rebuild();
    Paint();
    // Drops whatever Rebuild and Paint logged, leaving the click's own calls.
    log.clear();
    w.OnLButtonDown(c.x, 5);
    EXPECT_EQ(log, c.calls);
  }
  // Pane counts saved for the view's page (2): K-line into all three, intraday into two, tick alone.
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  EXPECT_EQ(habit->LoadKLineViewCount(2), 3);
  EXPECT_EQ(habit->LoadFenshiViewCount(2), 4);
  EXPECT_EQ(habit->LoadTickViewCount(2), 5);

  // Tabs: x 62 is the first, 63 the second; the K-line chart hears only of a change.
  const struct {
    int x;
    bool firstTab;
    CallLog calls;
  } tabs[] = {{63, false, {"kline NotifyStripChanged 1"}}, {63, false, {}}, {62, true, {"kline NotifyStripChanged 0"}}};
  // One strip serves all the rows, so each starts from the tab the previous one left. The second
  // click on 63 finds its tab already active and logs nothing.
  CZhiBiaoSwitchWnd& w = MakeStrip(0);
  w.Rebuild();
  for (const auto& t : tabs) {
    log.clear();
    w.OnLButtonDown(t.x, 5);
    EXPECT_EQ(bool(w.m_bFirstTab), t.firstTab) << t.x;
    EXPECT_EQ(log, t.calls) << t.x;
  }
}

// Of twelve items seven are drawn, which leaves A08 to A12 for the menu. The ids are item
// positions counted from one, so 8 is A08 and the selected A10 is the third entry.
TEST_F(ZhiBiaoSwitchWndTest, TheMoreCellOffersTheHiddenNames) {
  std::vector<FormulaSpec> many;
  const char16_t* names[] = {u"A01", u"A02", u"A03", u"A04", u"A05", u"A06", u"A07", u"A08", u"A09", u"A10", u"A11", u"A12"};
  for (const char16_t* n : names) many.push_back({n, true, true, false, false});
  Fill(many);
  kline.selected = u"A10";
  CZhiBiaoSwitchWnd& w = MakeStrip(0);
  w.Rebuild();
  Paint();
  const int x = w.m_rcMore.left + 10;
  {
    // Lives in its own block so that it is gone before the next ScriptedMenus takes over.
    ScriptedMenus menus;
    log.clear();
    w.OnLButtonDown(x, 5);
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].Ids(), (std::vector<UINT>{8, 9, 10, 11, 12}));
    EXPECT_EQ(menus.menus[0].entries[0].text, CString(u"A08"));
    EXPECT_TRUE(menus.menus[0].entries[2].checked);
    EXPECT_FALSE(menus.menus[0].entries[3].checked);
    EXPECT_TRUE(log.empty()) << "no choice ends the click";
  }
  // Answers with id 12, the twelfth item. A hidden name then goes the same way as a click on a
  // visible cell: notify first, then select.
  ScriptedMenus menus([](const TrackedMenu&) { return 12u; });
  w.OnLButtonDown(x, 5);
  EXPECT_EQ(log, (CallLog{"kline NotifyStripChanged 0", "kline SelectIndicator A12"}));
}

TEST_F(ZhiBiaoSwitchWndTest, TheSettingsCellOpensTheDialogAndTellsTheOtherCharts) {
  // The views need real windows, because the strip's message reaches them through the message
  // queue.
  TestChartView other{&log}, third{&log};
  for (TestChartView* v : {&other, &third})
    ASSERT_TRUE(v->CreateEx(0, nullptr, u"other", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  // The strip's own view is in the list too, so the test can show that it is passed over.
  mainView.chartViews = {&view, &other, &third};
  const struct {
    int answer;
    bool firstTab;
    int toldTab;
    bool posted;
  } cases[] = {{1, true, 0, true}, {1, false, 1, true}, {2, true, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << " " << c.firstTab);
    int told = -1;
    // The comma expression notes the tab the strip passed and then returns the scripted answer; 1
    // reports a change, 2 does not.
    SetStripSettingDialog([&](int tab, CWnd*) { return told = tab, c.answer; });
    CZhiBiaoSwitchWnd& w = MakeStrip(0);
    w.m_bFirstTab = c.firstTab;
    w.Rebuild();
    Paint();
    for (TestChartView* v : {&view, &other, &third}) v->received.clear();
    w.m_items.clear();  // a rebuild fills them again
    // The settings rectangle still stands from the paint, so the click lands although the items
    // were cleared.
    w.OnLButtonDown(w.m_rcSettings.left + 5, 5);
    PumpMessages();
    EXPECT_EQ(told, c.toldTab);
    EXPECT_EQ(w.m_items.empty(), !c.posted) << "rebuilt only after a change";
    const std::vector<ReceivedMsg> expected =
        c.posted ? std::vector<ReceivedMsg>{{kDataChangeMessage, 24, 0}} : std::vector<ReceivedMsg>{};
    EXPECT_EQ(other.received, expected);
    EXPECT_EQ(third.received, expected);
    EXPECT_TRUE(view.received.empty()) << "not its own view";
  }
  for (TestChartView* v : {&other, &third}) v->DestroyWindow();
}

// The settings cell runs the real dialog: "DMI" moved to "shown" and OK puts it on the strip.
TEST_F(ZhiBiaoSwitchWndTest, TheSettingsCellRunsTheSettingDialog) {
  RegisterIndicatorBarSettingDialog();
  int mode = -1;
  CDialog::SetModalAnswerer([&](CDialog& dialog) {
    auto& d = dynamic_cast<CDlgZhibiaoSetting&>(dialog);
    mode = d.m_nMode;
    // Selects just the DMI row and deselects the others. The bracket in the compared text keeps a
    // longer name that begins with DMI from matching.
    for (int i = 0; i < d.m_listAll.GetItemCount(); ++i)
      d.m_listAll.SetItemState(i, d.m_listAll.GetItemText(i, 0).Left(4) == u"DMI(" ? LVIS_SELECTED : 0, LVIS_SELECTED);
    d.OnAddSelected();
    d.OnOK();
    return INT_PTR(-5);
  });
  CZhiBiaoSwitchWnd& w = MakeStrip(0);
  w.Rebuild();
  Paint();
  // Accepts the name with or without the selection star.
  auto has = [&](const char* name) {
    for (const std::string& n : Names())
      if (n == name || n == std::string(name) + "*") return true;
    return false;
  };
  EXPECT_FALSE(has("DMI"));
  // The test does not call Rebuild after this, so DMI can appear only if the click itself
  // refreshes the strip.
  w.OnLButtonDown(w.m_rcSettings.left + 5, 5);
  PumpMessages();
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(registry.FindFormula(u"DMI")->isCommon);
  EXPECT_TRUE(has("DMI")) << "the strip lists it after the dialog's OK";
}

// Pressed while another window of the program has the keys (the floating order panel), the
// settings open over the strip's chart, and however they close the keys are then on the chart.
TEST_F(ZhiBiaoSwitchWndTest, TheSettingsBelongToTheChartAndLeaveTheKeysOnIt) {
  RegisterIndicatorBarSettingDialog();
  CWnd panel, box;
  ASSERT_TRUE(panel.CreateEx(0, nullptr, u"panel", WS_POPUP | WS_VISIBLE, 820, 100, 200, 120, nullptr, 0));
  ASSERT_TRUE(box.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, panel.m_hWnd, 7));
  const struct {
    const char* how;
    std::function<void(CDialog&)> close;
  } cases[] = {
      {"OK", [](CDialog& d) { d.EndDialog(IDOK); }},
      {"Cancel", [](CDialog& d) { d.EndDialog(IDCANCEL); }},
      {"Escape", [](CDialog& d) { input::Key(::GetFocus() ? ::GetFocus() : d.m_hWnd, Qt::Key_Escape); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Repeated for every case, since the previous one ends with the focus on the chart. The
    // assertion makes sure the focus really has to move.
    panel.SetForegroundWindow();
    box.SetFocus();
    PumpMessages();
    ASSERT_EQ(::GetFocus(), box.m_hWnd);
    HWND owner = nullptr;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      // Read before the dialog is closed, while its handle is still valid. For a popup window
      // GetParent returns the owner.
      owner = ::GetParent(d.m_hWnd);
      c.close(d);
      PumpMessages();
      // If the close step left the modal loop running, it is ended here so that the click can
      // return.
      return d.IsModalLoopRunning() ? (d.EndDialog(IDCANCEL), IDCANCEL) : IDCANCEL;
    });
    CZhiBiaoSwitchWnd& w = MakeStrip(0);
    w.Rebuild();
    Paint();
    w.OnLButtonDown(w.m_rcSettings.left + 5, 5);
    PumpMessages();
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_EQ(owner, view.m_hWnd) << "the settings do not belong to the chart";
    EXPECT_EQ(::GetFocus(), view.m_hWnd) << "the keys are not on the chart after the settings";
  }
  panel.DestroyWindow();
}

TEST_F(ZhiBiaoSwitchWndTest, Pictures) {
  std::vector<FormulaSpec> many;
  const char16_t* names[] = {u"MA", u"BOLL", u"KDJ", u"MACD", u"RSI", u"VOL", u"DMI", u"CCI", u"WR", u"OBV", u"BIAS", u"SAR"};
  for (const char16_t* n : names) many.push_back({n, true, true, true, false});
  // Even positions become built-ins, so the own tab shows six names, BOLL, MACD, VOL, CCI, OBV and
  // SAR, while the common tab has twelve and needs the more cell. MACD sits at position 3, so the
  // selected cell appears in both.
  for (int i = 0; i < 12; ++i) many[std::size_t(i)].system = i % 2 == 0;  // the odd ones are the user's
  Fill(many);
  kline.selected = u"MACD";
  LOGFONTW font{};
  font.lfHeight = -12;
  SetFaceName(font, u"宋体");
  style.fonts[0] = font;
  // The view shrinks to the strip's size, so the picture holds nothing else.
  view.SetWindowPos(nullptr, 0, 0, 600, kStripHeight, SWP_NOMOVE | SWP_NOZORDER);
  screen.MoveWindow(0, 0, 600, kStripHeight);
  const struct {
    const char* name;
    bool white, firstTab;
  } cases[] = {{"common", false, true}, {"own", false, false}, {"common-white", true, true}, {"own-white", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    palette.colours[59] = c.white ? RGB(240, 240, 240) : RGB(30, 30, 30);
    palette.colours[61] = c.white ? RGB(210, 225, 245) : RGB(60, 70, 90);
    palette.colours[64] = c.white ? RGB(80, 80, 80) : RGB(170, 170, 170);
    palette.colours[65] = c.white ? RGB(20, 60, 150) : RGB(255, 200, 60);
    CZhiBiaoSwitchWnd& w = MakeStrip(0);
    w.m_bFirstTab = c.firstTab;
    w.Rebuild();
    // The colours have just changed, so the layer is marked for redrawing before the picture is
    // taken.
    screen.InvalidateLayerRect(0, RECT{0, 0, 600, kStripHeight});
    // Checks that the picture was written; its pixels are not compared.
    EXPECT_TRUE(RenderWindowToPng(&view, OutputPath(std::string("strip-") + c.name + ".png")));
  }
}

}  // namespace
