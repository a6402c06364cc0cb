// The K-line view against the demo broker: a chart page of gold over the hub's stores filled by
// the market libraries, in its three display modes, and the step to the next tradable product of
// the category.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QImage>

#include "KLineViewKit.h"
#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "formula/FormulaTestSupport.h"
#include "kline/FormulaDialogOpener.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

constexpr int kKLineViewBrokerGold = 0x313031;    // "101", XAUUSD
constexpr int kKLineViewBrokerSilver = 0x323031;  // "102", XAGUSD

int KLineViewBrokerTypeWordOf(int code) {
  CodeDictItem item;
  if (!CData::GetInstance()->GetDict()->GetOneDict(code, &item)) return 0;
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

// Mouse messages to the chart view's screen at points of its K-line window.
struct KLineViewBrokerMouse {
  explicit KLineViewBrokerMouse(CKLineView& view) : screen(*view.GetScreen()) {
    screen.GetChildRect(&r, view.GetKLineWnd());
  }
  void operator()(UINT msg, int x, int y, WPARAM wParam = 0) const {
    screen.SendMessage(msg, wParam, MAKELPARAM(WORD(x + r.left), WORD(y + r.top)));
  }
  CVirtualScreen& screen;
  RECT r{};  // the K-line window in the screen
};

class KLineViewBrokerTest : public WithBroker<KLineTest> {
 protected:
  // The broker bound, gold and silver in the dictionary and known to the trading side, MACD in
  // the store, the shipped client configuration, images and Chinese texts in the program folder.
  void PrepareGoldPage() {
    EnsureGuiApp();
    ResetKLineWndShared();
    store->AddFormula(MakeRecord(u"MACD", u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);").release());
    for (int i = 0; i < 14; ++i) store->FindFormula(u"MACD")->periodEnabled[std::size_t(i)] = 1;
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "config" / "zkclt.ini",
                               home.Path("config/zkclt.ini"), std::filesystem::copy_options::overwrite_existing, ec);
    delete CClientConfig::GetInstance();
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive, ec);
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "img", home.Path("img"),
                          std::filesystem::copy_options::recursive, ec);
    // The trading side knows the two metals (London gold, next in the category, it does not)
    // before the catalogue comes, so that the catalogue names them as it arrives: told later, the
    // names waited for a second part of the catalogue, early in one run and late in another.
    trade.Know(kKLineViewBrokerGold, true, u"XAUUSD");
    trade.Know(kKLineViewBrokerSilver, true, u"XAGUSD");
    trade.AddProduct("101", 2);
    trade.AddProduct("102", 3);
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] {
      CDict* dict = CData::GetInstance()->GetDict();
      return dict->HasCode(kKLineViewBrokerGold) && dict->HasCode(kKLineViewBrokerSilver);
    }));
  }
  // `view` made in `host` as a page makes it, showing gold, its bars arrived.
  static void ShowGold(CWnd& host, CKLineView& view) {
    ASSERT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    // The dictionary's notice of its second part, as the hub posts it after a merge.
    view.SendMessage(0x401, 25, 0);
    view.SetProduct(kKLineViewBrokerGold, KLineViewBrokerTypeWordOf(kKLineViewBrokerGold), 0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
  }
  void TearDown() override {
    ResetKLineWndShared();
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    WithBroker<KLineTest>::TearDown();
  }
};

TEST_F(KLineViewBrokerTest, AChartPageOfGoldInItsThreeModesStepsToSilver) {
  PrepareGoldPage();
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_NO_FATAL_FAILURE(ShowGold(host, view));
    auto render = [&](const std::string& name) {
      view.GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 900, 560});
      UpdateWindow(view.GetScreen()->m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&view, out + name)) << name;
    };
    EXPECT_EQ(view.GetTitleWnd()->m_nSelectedProduct, kKLineViewBrokerGold);
    render("view-gold-kline.png");
    view.SwitchChartMode(1);
    EXPECT_EQ(view.GetFenShiWnd()->m_nId, kKLineViewBrokerGold);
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
    EXPECT_EQ(view.m_nProductId, kKLineViewBrokerSilver);
    EXPECT_EQ(view.GetKLineWnd()->m_nId, kKLineViewBrokerSilver);
    EXPECT_EQ(view.GetTitleWnd()->m_nSelectedProduct, kKLineViewBrokerSilver);
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
    render("view-silver-kline.png");
  }
  host.DestroyWindow();
  PumpMessages();
}

TEST_F(KLineViewBrokerTest, WheelDragDoubleClickAndMoveShowWiderBarsAndTheCursor) {
  PrepareGoldPage();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_NO_FATAL_FAILURE(ShowGold(host, view));
    CKLineWnd& w = *view.GetKLineWnd();
    CVirtualScreen& screen = *view.GetScreen();
    const KLineViewBrokerMouse mouse(view);
    mouse(WM_MOUSEMOVE, 300, 100);
    const int width = w.m_nBarWidth;
    for (int i = 0; i < 2; ++i) screen.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(w.m_nBarWidth, width + 4);
    // Thirty bars into the past along the time strip.
    const std::uint32_t first = w.Bar(w.m_kline.windowStart).time;
    const int step = w.m_nBarWidth + w.m_nBarGap, y = w.m_nTimeStripTop + 5;
    mouse(WM_LBUTTONDOWN, 200, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, 200 + 30 * step, y);
    mouse(WM_LBUTTONUP, 200 + 30 * step, y);
    PumpUntil([&] { return w.HasBars(); });
    EXPECT_LT(w.Bar(w.m_kline.windowStart).time, first);
    // A double click in the main pane, then onto a bar.
    const int bar = w.m_kline.windowStart + w.BarCount() / 2;
    const int bx = w.IndexToX(bar) + w.m_nBarWidth / 2;
    const int by = RoundNearIntK(float(w.AxisToY(w.Bar(bar).close, 0)));
    mouse(WM_MOUSEMOVE, bx - 20, by);
    mouse(WM_LBUTTONDOWN, bx - 20, by, MK_LBUTTON);
    mouse(WM_LBUTTONUP, bx - 20, by);
    mouse(WM_LBUTTONDBLCLK, bx - 20, by);
    mouse(WM_LBUTTONUP, bx - 20, by);
    ASSERT_TRUE(w.m_bCrossCursor);
    mouse(WM_MOUSEMOVE, bx, by);
    EXPECT_FALSE(w.m_cursorRows.empty());
    UpdateWindow(screen.m_hWnd);
    EXPECT_TRUE(RenderWindowToPng(&view, std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/input-gold-cursor.png"));
  }
  host.DestroyWindow();
  PumpMessages();
}

}  // namespace

namespace {

TEST_F(KLineViewBrokerTest, DrawnLinesAndTheSnailCalendarOnGoldInBothSkins) {
  PrepareGoldPage();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_NO_FATAL_FAILURE(ShowGold(host, view));
    CKLineWnd& w = *view.GetKLineWnd();
    CVirtualScreen& screen = *view.GetScreen();
    const KLineViewBrokerMouse mouse(view);
    // Each tool placed with the mouse: press and release, move, press and release.
    auto place = [&](int tool, int x1, int y1, int x2, int y2) {
      GetKLineWndShared().currentTool[0] = tool;
      mouse(WM_MOUSEMOVE, x1, y1);
      mouse(WM_LBUTTONDOWN, x1, y1, MK_LBUTTON);
      mouse(WM_LBUTTONUP, x1, y1);
      mouse(WM_MOUSEMOVE, (x1 + x2) / 2, (y1 + y2) / 2);
      mouse(WM_MOUSEMOVE, x2, y2);
      mouse(WM_LBUTTONDOWN, x2, y2, MK_LBUTTON);
      mouse(WM_LBUTTONUP, x2, y2);
    };
    const int top = w.GetPlotTop(0), bottom = top + w.GetPlotHeight(0);
    const int lastX = w.IndexToX(w.m_kline.windowStart + w.m_kline.count - 1);
    const int third = (lastX - 240) / 3;
    auto* main = dynamic_cast<DrawLineGestures<CKlineDrawLineMgr>*>(view.m_klineManagers[0]);
    ASSERT_NE(main, nullptr);
    // The fan dragged from its right point back to its left one.
    place(linetool::kGannFan, 240 + third, top + 60, 240, bottom - 40);
    place(linetool::kGoldenSection, 240 + third, top + 30, 240 + 2 * third, bottom - 30);
    place(linetool::kRegressionChannel, 240 + 2 * third, top + 50, lastX - 10, top + 50);
    // The text as the text input confirms it (white on both skins' charts).
    GetKLineWndShared().currentTool[0] = linetool::kText;
    main->isPlacing = TRUE;
    main->gestures.placeP1 = {300, bottom - 60};
    main->gestures.inputText = u"Gold";
    main->gestures.inputTextColor = RGB(0, 200, 255);
    main->gestures.AddLine();
    ASSERT_EQ(main->m_lines.size(), 4u);
    EXPECT_EQ(main->m_lines[0].type, linetool::kGannFan);
    EXPECT_LT(main->m_lines[0].points[0].x, main->m_lines[0].points[1].x) << "the fan starts at its left point";
    EXPECT_EQ(main->m_lines[2].type, linetool::kRegressionChannel);
    main->ToggleSnailCalendar();
    EXPECT_EQ(GetKLineWndShared().snailCalendarOn, 1);
    mouse(WM_MOUSEMOVE, 10, bottom + 40);
    for (bool white : {false, true}) {
      CColorManager::GetInstance()->m_nSkin = white ? CColorManager::kWhiteSkin : 0;
      view.OnSkinChanged();
      screen.InvalidateLayerRect(0, RECT{0, 0, 900, 560});
      UpdateWindow(screen.m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&view, std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/drawlines-gold-" +
                                               (white ? "white" : "black") + ".png"));
    }
    CColorManager::GetInstance()->m_nSkin = 0;
  }
  host.DestroyWindow();
  PumpMessages();
}

// An arrow placed with the mouse on gold's chart shows in the colour it was given (it is XOR-ed
// over the chart) on the black skin, after its pane's file is read again, and after the skin
// changes.
TEST_F(KLineViewBrokerTest, AnArrowShowsInItsOwnColourAfterAReloadAndASkinChange) {
  PrepareGoldPage();
  CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);  // the pane's file is the user's
  home.MakeDir("UserData/alice");
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CColorManager::GetInstance()->m_nSkin = 0;
    CKLineView view;
    ASSERT_NO_FATAL_FAILURE(ShowGold(host, view));
    CKLineWnd& w = *view.GetKLineWnd();
    CVirtualScreen& screen = *view.GetScreen();
    const KLineViewBrokerMouse mouse(view);
    auto* main = dynamic_cast<DrawLineGestures<CKlineDrawLineMgr>*>(view.m_klineManagers[0]);
    ASSERT_NE(main, nullptr);
    const COLORREF colour = RGB(0, 200, 255);
    main->m_clrDraw = colour;
    const int top = w.GetPlotTop(0);
    const int x = w.IndexToX(w.m_kline.windowStart + w.m_kline.count / 2), y = top + 8;
    GetKLineWndShared().currentTool[0] = linetool::kUpArrow;
    mouse(WM_MOUSEMOVE, x, y);
    mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, x, y);
    ASSERT_EQ(main->m_lines.size(), 1u);
    ASSERT_EQ(main->m_lines[0].type, linetool::kUpArrow);
    mouse(WM_MOUSEMOVE, 10, top + w.GetPlotHeight(0) + 40);
    // The arrow's 16-pixel cell on layer 1: pixels of its own colour, none of the colour XOR-ed
    // with a background (what a wrong draw colour leaves).
    const auto shown = [&](const char* when) {
      screen.InvalidateLayerRect(0, RECT{0, 0, 900, 560});
      UpdateWindow(screen.m_hWnd);
      ASSERT_EQ(main->m_lines.size(), 1u) << when;
      const POINT at = main->m_lines[0].points[0];
      LayerBits bits;
      screen.GetLayerBits(1, &bits);
      ASSERT_NE(bits.bits, nullptr);
      CColorManager* colours = CColorManager::GetInstance();
      int own = 0, xored = 0;
      for (int py = at.y; py < at.y + 16; ++py)
        for (int px = at.x; px < at.x + 16; ++px) {
          const DWORD p = bits.bits[std::size_t(py + mouse.r.top) * std::size_t(bits.width) + std::size_t(px + mouse.r.left)];
          const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
          own += c == colour;
          for (int entry : {0, 48})
            xored += c == ((colour ^ colours->GetColor(entry) ^ colours->GetColor(48)) & 0xFFFFFF) && c != colour;
        }
      EXPECT_GT(own, 30) << when;
      EXPECT_EQ(xored, 0) << when;
    };
    shown("placed on the black skin");
    ASSERT_TRUE(main->LoadLines());
    shown("read again from the file");
    CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
    view.SendMessage(0x401, CConfig::kLoginSettingsLoaded, 0);
    shown("after the change to the white skin");
    ASSERT_TRUE(main->LoadLines());
    shown("read again on the white skin");
    EXPECT_TRUE(RenderWindowToPng(&view, std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/drawlines-arrow-white.png"));
    CColorManager::GetInstance()->m_nSkin = 0;
  }
  host.DestroyWindow();
  PumpMessages();
}

TEST_F(KLineViewBrokerTest, KdjFromTheContextMenuThenItsParametersShowTheNewValueInItsTitle) {
  PrepareGoldPage();
  std::error_code ec;
  std::filesystem::create_directories(home.Path("DATA"), ec);
  std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "DATA" / "Formular",
                             home.Path("DATA/Formular"), ec);
  ASSERT_TRUE(store->Load());
  ASSERT_NE(store->FindFormula(u"KDJ"), nullptr);
  viewkit::RegistryMenuBuilder builder;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_NO_FATAL_FAILURE(ShowGold(host, view));
    CKLineWnd& w = *view.GetKLineWnd();
    CVirtualScreen& screen = *view.GetScreen();
    const KLineViewBrokerMouse mouse(view);

    // Right button in the main pane; "KDJ" chosen from the sub-chart indicators.
    const UINT kdj = viewkit::RegistryMenuBuilder::IdOf(u"KDJ", 42000);
    {
      ScriptedMenus menus([&](const TrackedMenu& m) { return m.Find(kdj) ? kdj : 0u; });
      mouse(WM_MOUSEMOVE, 200, 120);
      mouse(WM_RBUTTONDOWN, 200, 120);
      mouse(WM_RBUTTONUP, 200, 120);
    }
    PumpMessages();
    ASSERT_EQ(w.GetSelectedIndicatorName(), CString(u"KDJ"));
    // Its title selects it; the indicator menu's 33416 opens the parameters, which change N.
    w.LayoutSubPaneTitle(w.m_subSets[std::size_t(w.m_nCurrentSubPane - 1)].get(), w.m_nCurrentSubPane, FALSE);
    const RECT header = w.m_panes[std::size_t(w.m_nCurrentSubPane)]->titleButtons.at(0).rect;
    SetFormulaDialogOpener([&](int dialog, const CString& name, CWnd*) -> INT_PTR {
      CFormularContent* f = store->FindFormula(name);
      if (dialog != kIndicatorParamsDialog || !f) return 0;
      f->periodParams[0][std::size_t(w.GetParamSetIndex())] = 21;
      return 1;
    });
    {
      ScriptedMenus menus([](const TrackedMenu& m) { return m.Find(33416) ? 33416u : 0u; });
      mouse(WM_MOUSEMOVE, header.left + 3, header.top + 3);
      mouse(WM_RBUTTONDOWN, header.left + 3, header.top + 3);
      mouse(WM_RBUTTONUP, header.left + 3, header.top + 3);
      ASSERT_EQ(menus.menus.size(), 1u);
      EXPECT_EQ(menus.menus[0].Ids(), (std::vector<UINT>{33415, 33416, 33417, 33414}));
    }
    PumpMessages();
    SetFormulaDialogOpener(nullptr);
    std::vector<std::u16string> texts;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c.text); });
    screen.InvalidateLayerRect(0, RECT{0, 0, 900, 560});
    UpdateWindow(screen.m_hWnd);
    SetDrawTextHook(nullptr);
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::u16string& t) { return t.rfind(u"KDJ(21,", 0) == 0; }),
              texts.end());
    EXPECT_TRUE(RenderWindowToPng(&view, std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/menus-gold-kdj-parameter.png"));
  }
  host.DestroyWindow();
  PumpMessages();
}

// --- a page remembered across runs of the program

// The chart window's state as text, field by field, for two runs to compare.
std::string StateText(CKLineView& view) {
  CKLineWnd& w = *view.GetKLineWnd();
  std::ostringstream out;
  out << "product " << view.m_nProductId << " mode " << view.m_nDisplayMode << "\n";
  out << "period " << w.m_nPeriod << " width " << w.m_nBarWidth << " gap " << w.m_nBarGap << " type " << w.m_nKlineType
      << " axis " << w.m_nCoordinateType << " reverse " << w.m_bReverse << "/" << w.m_bSubReverse << " overlay flag "
      << w.m_bIndicatorOverlay << " cursor " << w.m_bCrossCursor << " n " << w.m_nCustomMinutes << "/"
      << w.m_nCustomHours << "/" << w.m_nCustomDays << " linkage " << w.m_bLinkage << "\n";
  out << "panes " << w.GetVisiblePaneCount() << " subs";
  for (const auto& set : w.m_subSets) out << " [" << set->name.ToUtf8() << "]";
  out << " main";
  for (const auto& set : w.m_mainSets) out << " [" << set->name.ToUtf8() << "]";
  out << "\noverlays";
  for (const auto& o : w.m_overlays) out << " " << o->productId << "(" << (o->series.count > 0) << ")";
  out << "\n";
  for (int pane = 0; pane < 5; ++pane)
    for (const DrawLineItem& l : view.m_klineManagers[pane]->m_lines)
      out << "line " << pane << " " << l.type << " " << l.beginTime << " " << l.beginPrice << " " << l.endTime << " "
          << l.endPrice << " [" << l.text.ToUtf8() << "] " << l.colours[0] << "\n";
  return out.str();
}

class KLineLayoutRoundTripTest : public KLineViewBrokerTest {
 protected:
  void PrepareChart() {
    PrepareGoldPage();
    // The title images as the program loads them at start, in both runs: left over from an
    // earlier test in the first run alone, they made the two pictures differ.
    std::error_code copied;
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "img", home.Path("img"),
                          std::filesystem::copy_options::recursive, copied);
    CKLineWnd::LoadResources();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);  // setting.ini is the user's
    home.MakeDir("UserData/alice");
    store->AddFormula(MakeRecord(u"VOL", u"V:VOL;").release());
    for (int i = 0; i < 14; ++i) store->FindFormula(u"VOL")->periodEnabled[std::size_t(i)] = 1;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
    view = std::make_unique<CKLineView>();
    view->area = RECT{0, 0, 900, 560};  // its place in the page, which a restore lays it out on
    ASSERT_TRUE(view->Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    view->SendMessage(0x401, 25, 0);
  }
  // Waits for the bars of the chart and of every superimposed product.
  void WaitForBars() {
    CKLineWnd& w = *view->GetKLineWnd();
    ASSERT_TRUE(PumpUntil([&] {
      if (!w.HasBars()) return false;
      // The quote travels on its own connection and may come after the bars; the price tags and
      // the scale that takes them in are drawn once it is in.
      if (!w.m_quote.valid) return false;
      for (const auto& o : w.m_overlays) {
        if (o->series.count <= 0) return false;
        // The title names each overlay by the catalogue, whose names come in its second part.
        CodeDictItem item;
        if (!CData::GetInstance()->GetDict()->GetOneDict(o->productId, &item)) return false;
        const int mode = CConfig::GetInstance()->GetSymbolNameMode();
        if ((mode == 1 ? item.strNameBig5 : (mode == 2 ? item.strNameEn : item.strName)).IsEmpty()) return false;
      }
      return true;
    }));
    PumpMessages();
  }
  void TearDown() override {
    view.reset();
    host.DestroyWindow();
    PumpMessages();
    CUserUsageHabit::Release();  // the pane count cached for this test's home goes with it
    KLineViewBrokerTest::TearDown();
  }
  // Everything painted afresh on every layer, then the picture.
  bool Render(const std::string& path) {
    CVirtualScreen& screen = *view->GetScreen();
    for (int layer : {0, 1, 2}) screen.InvalidateLayerRect(layer, RECT{0, 0, 900, 560});
    UpdateWindow(screen.m_hWnd);
    return RenderWindowToPng(view.get(), path);
  }
  static std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  CWnd host;
  std::unique_ptr<CKLineView> view;
};

// The first run: a chart of gold in 15-minute bars, three panes, a log axis, silver superimposed
// and two drawn lines gives its record; a second run of this program restores it on a new screen
// and must show the same chart.
TEST_F(KLineLayoutRoundTripTest, ARecordRestoredByASecondRunShowsTheSameChart) {
  PrepareChart();
  view->SetProduct(kKLineViewBrokerGold, KLineViewBrokerTypeWordOf(kKLineViewBrokerGold), 0, FALSE);
  CKLineWnd& w = *view->GetKLineWnd();
  WaitForBars();
  w.SetPeriod(2, FALSE);
  WaitForBars();
  w.SetPaneCount(3);
  CUserUsageHabit::GetInstance()->SetKLineViewCount(view->m_nChartNumber, 3);
  w.SetOverlay(kKLineViewBrokerSilver);
  w.SetCoordinateType(2);
  WaitForBars();
  const int start = w.m_kline.windowStart;
  const KLineBar& first = w.Bar(start + w.BarCount() / 3);
  const KLineBar& last = w.Bar(start + w.BarCount() - 2);
  DrawLineItem trend;
  trend.type = 3;
  trend.beginTime = std::int32_t(first.time), trend.beginPrice = first.low;
  trend.endTime = std::int32_t(last.time), trend.endPrice = last.high;
  trend.colours[0] = 0x00FFFF;
  DrawLineItem note = trend;
  note.type = 7;
  note.text = u"破位";
  view->m_klineManagers[0]->m_lines = {trend, note};
  // As after every change of a pane's list: the lines take their points from their anchors.
  view->m_klineManagers[0]->UpdateLinePoints();

  const std::filesystem::path dir = home.Path("round-trip");
  std::filesystem::create_directories(dir);
  {
    std::unique_ptr<BusinessWndLayoutRecord, void (*)(BusinessWndLayoutRecord*)> record(view->GetLayoutRecord(),
                                                                                        FreeLayoutRecord);
    std::ofstream(dir / "record.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(record->bytes.data()), std::streamsize(record->bytes.size()));
  }
  // The user's files go with the page, as they would on the same machine.
  std::error_code ec;
  std::filesystem::copy(home.Path("UserData"), dir / "UserData", std::filesystem::copy_options::recursive, ec);
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  std::filesystem::create_directories(out);
  ASSERT_TRUE(Render(out + "layout-first-run.png"));
  const std::string before = StateText(*view);

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  ::setenv("VRM2_LAYOUT_ROUND_TRIP", dir.c_str(), 1);
  const std::string command = "'" + self + "' --gtest_also_run_disabled_tests" +
                              " --gtest_filter=KLineLayoutRoundTripTest.DISABLED_SecondRun > '" +
                              (dir / "second-run.log").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ::unsetenv("VRM2_LAYOUT_ROUND_TRIP");
  ASSERT_EQ(status, 0) << ReadText(dir / "second-run.log");
  EXPECT_EQ(ReadText(dir / "restored.txt"), before);
  EXPECT_NE(before.find("panes 3"), std::string::npos) << before;

  // The chart area of both runs, pixel for pixel (the title bar above it is the chrome's).
  QImage a(QString::fromStdString(out + "layout-first-run.png"));
  QImage b(QString::fromStdString(out + "layout-second-run.png"));
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  RECT chart{};
  view->GetScreen()->GetChildRect(&chart, &w);
  const QRect area(chart.left + 1, chart.top + 1, chart.right - chart.left, chart.bottom - chart.top);
  EXPECT_TRUE(a.copy(area) == b.copy(area));
}

// The second run (started by the test above, never on its own).
TEST_F(KLineLayoutRoundTripTest, DISABLED_SecondRun) {
  const char* dirText = std::getenv("VRM2_LAYOUT_ROUND_TRIP");
  if (!dirText) GTEST_SKIP() << "started by ARecordRestoredByASecondRunShowsTheSameChart";
  const std::filesystem::path dir(dirText);
  std::error_code ec;
  std::filesystem::copy(dir / "UserData", home.Path("UserData"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  PrepareChart();
  const std::string bytes = ReadText(dir / "record.bin");
  ASSERT_GT(bytes.size(), 124u);
  BusinessWndLayoutRecord record;
  record.bytes.assign(bytes.begin(), bytes.end());
  view->SetLayoutRecord(&record);
  WaitForBars();
  std::ofstream(dir / "restored.txt", std::ios::binary) << StateText(*view);
  EXPECT_TRUE(Render(std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/layout-second-run.png"));
}

}  // namespace
