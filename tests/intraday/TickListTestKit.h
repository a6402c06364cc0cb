// TickListTestKit: what the tick list tests share: the market-data fixture with the hub's real
// stores (dictionary, quotes, ticks filled through SaveTicks), the language tables, a client file
// with the tick lists' title, and a host window with a three-layer screen. The host is a plain
// window, or a page window of a chosen kind that counts the display-state toggles it is asked for.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeChartView.h"
#include "intraday/DisplayStateToggle.h"
#include "marketdata/DetailData.h"
#include "marketdata/DictTestSupport.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/view/BusinessWnd.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"

inline constexpr int kGold = 0x313031;   // type 8: no volume column
inline constexpr int kCorn = 0x303143;   // type 1: volume with the trade side
inline constexpr DWORD kTickTime = 1717581600;  // 2024-06-05 10:00 UTC

// A page window of any kind that counts the display-state toggles and, as a chart view, records
// the display modes it is switched to.
class CountingPage : public FakeChartView, public IDisplayStateToggle {
 public:
  explicit CountingPage(int kind) : kind_(kind) { mode = 4; }
  int GetKind() override { return kind_; }
  void ToggleDisplayState() override { ++toggles; }
  int GetPreviousDisplayMode() const override { return previousMode; }
  void SwitchChartMode(int m) override { switches.push_back(m); }

  int toggles = 0;
  int previousMode = -1;
  std::vector<int> switches;

 private:
  int kind_;
};

class TickListTest : public DictTest {
 protected:
  static constexpr int kHostWidth = 1200;
  static constexpr int kHostHeight = 700;

  void SetUp() override {
    DictTest::SetUp();
    EnsureGuiApp();
    namespace fs = std::filesystem;
    fs::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), fs::copy_options::recursive);
    fs::copy(VRM2_PROGRAM_DIR "/img", home.Path("img"), fs::copy_options::recursive);
    home.Write("config/zkclt.ini", "[TEXT]\nfenbilist-title=Time(GMT+d)\nfenbilist-titlew=Time(GMT+d)\n");
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
    // The display names are the trading names: the trading store knows the products first.
    trade.Know(kGold, true, u"XAUUSD", 2);
    trade.Know(kCorn, true, u"C01", 2);
    File({Record(kGold, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold"),
          Record(kCorn, u"C01", 1, 2, 1, u"玉米", u"玉米", u"Corn")});
    for (int code : {kGold, kCorn}) Quote(code, 2350.0f);
    SetTimeZone(8);
  }
  void TearDown() override {
    DestroyHost();
    UseSkin(0);
    CStorvik::ReleaseInstance();
    SetTimeZone(0);
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    delete CConfig::GetInstance();
    CUserUsageHabit::Release();
    DictTest::TearDown();
  }

  // The program's shipped default colour schemes and fonts, as a login loads them.
  void UseShippedLook() {
    namespace fs = std::filesystem;
    fs::create_directories(home.Path("DATA"));
    fs::copy_file(VRM2_PROGRAM_DIR "/DATA/storvik-default.db", home.Path("DATA/storvik-default.db"));
    ASSERT_TRUE(CConfig::GetInstance()->LoadDefaultColourSchemes());
    ASSERT_TRUE(CConfig::GetInstance()->LoadDefaultFonts());
  }
  // The colour manager's skin and the default scheme of that style, as a skin change makes them.
  static void UseSkin(int skin) {
    CColorManager::GetInstance()->m_nSkin = skin;
    for (const ColourScheme& s : CConfig::GetInstance()->GetDefaultColourSchemes())
      if (s.style == skin) CConfig::GetInstance()->GetCurrentColourScheme().colours = s.colours;
  }

  // The host: a plain window, or a page window of `kind` (0: plain).
  void MakeHost(int kind = 0, int width = kHostWidth, int height = kHostHeight) {
    DestroyHost();
    if (kind) page = std::make_unique<CountingPage>(kind);
    CWnd* host = page ? static_cast<CWnd*>(page.get()) : &plain;
    ASSERT_TRUE(host->CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, width, height, nullptr, 0));
    screen = std::make_unique<CVirtualScreen>();
    ASSERT_TRUE(screen->CreateScreen(host, RECT{0, 0, width, height}, 1));
    for (int layer : {0, 1, 2}) screen->AddLayer(layer);
  }
  // Tears the screen down first: it keeps pointers to the windows it hosts.
  void DestroyHost() {
    if (screen && screen->m_hWnd) screen->DestroyWindow();
    screen.reset();
    if (plain.m_hWnd) plain.DestroyWindow();
    if (page && page->m_hWnd) page->DestroyWindow();
    page.reset();
    PumpMessages();
  }

  void Quote(int code, float prevClose) {
    MarketQuoteRecord q{};
    q.prevClose = prevClose, q.last = prevClose, q.time = kTickTime, q.precedence = 1;
    q.typeKey = DWORD(Entry(code).byType[2]) << 16;
    q.codeId = code;
    ASSERT_TRUE(CData::GetInstance()->GetMarketData()->SaveOneMarket(code, &q, 0));
  }
  // Ticks with keys first..last, one a second, prices from `prices` in turn.
  static std::vector<TickRecord> Ticks(int first, int last, const std::vector<float>& prices = {2350.0f, 2350.5f},
                                       float volume = 2, char side = 'B') {
    std::vector<TickRecord> out;
    for (int key = first; key <= last; ++key) {
      TickRecord t;
      t.time = kTickTime + DWORD(key);
      t.price = prices[std::size_t(key - first) % prices.size()];
      t.volume = volume;
      t.kept[0] = BYTE(side);
      t.index = key;
      out.push_back(t);
    }
    return out;
  }
  static void SaveTicks(int code, const std::vector<TickRecord>& ticks) {
    const TickPacket packet{code, DWORD(ticks.size()), 0, ticks.data()};
    ASSERT_TRUE(CData::GetInstance()->GetDetailData()->SaveTicks(code, &packet));
  }
  // The keys of a buffer's visible ticks, oldest first; empty when nothing shows.
  static std::vector<int> Keys(const TickResult& buffer) {
    std::vector<int> out;
    for (int i = buffer.windowStart; i < buffer.windowStart + buffer.count; ++i)
      out.push_back(buffer.ticks[std::size_t(i)].index);
    return out;
  }
  // The tick requests and cancels the fake libraries received: "tick <id> <code> <pos> <num>",
  // "cancel <word> <code> <id>", and quote subscriptions "subscribe <codes...>".
  static std::vector<std::string> Requests() {
    return FakeKDataLibrary::TakeCallLines([](const FakeKDataLibrary::Call& c) {
      if (c.slot == 6) return FakeKDataLibrary::CancelLine(c);
      std::ostringstream line;
      if (c.slot == 5) {
        const auto r = FakeKDataLibrary::RecordOf<TickRequest>(c);
        line << "tick " << r.requestId << ' ' << r.codeId << ' ' << r.position << ' ' << r.count;
      } else if (c.slot == 13) {
        line << "subscribe";
        for (int code : c.codes) line << ' ' << code;
      }
      return line.str();
    });
  }
  // Paints the window's part of layer 0 now.
  void Paint(CVirtualWnd* wnd) {
    screen->InvalidateChild(0, wnd, nullptr);
    UpdateWindow(screen->m_hWnd);
  }
  COLORREF LayerPixel(int x, int y, int layer = 0) {
    LayerBits bits;
    screen->GetLayerBits(layer, &bits);
    if (!bits.bits || x < 0 || y < 0 || x >= bits.width || y >= bits.height) return CLR_INVALID;
    const DWORD p = bits.bits[std::size_t(y) * std::size_t(bits.width) + std::size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // A skin as a skin change makes it: the colour manager's palette, the default scheme of that
  // style with its background following the palette, and the configuration's style.
  void UseChartSkin(int skin) {
    UseSkin(skin);
    CConfig::GetInstance()->GetCurrentColourScheme().colours[0] = CColorManager::GetInstance()->GetColor(48);
    home.Write("UserData/User.ini", "[INFO]\nnStyle=" + std::to_string(skin) + "\n");
    CConfig::GetInstance()->LoadUserIniInfo();
  }
  // The texts painted into one layer of the window, as the DC received them.
  std::vector<DrawTextCall> PaintTexts(CVirtualWnd& w, int layer = 0) {
    std::vector<DrawTextCall> texts;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
    screen->InvalidateChild(layer, &w, nullptr);
    UpdateWindow(screen->m_hWnd);
    SetDrawTextHook(nullptr);
    return texts;
  }
  // The texts `paint(dc, pane)` draws for each shown pane of a chart window, each with its pane.
  template <class W, class Paint>
  std::vector<std::pair<int, DrawTextCall>> PaneTexts(W& w, Paint paint) {
    std::vector<std::pair<int, DrawTextCall>> texts;
    int pane = 0;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back({pane, c}); });
    screen->InvalidateChild(0, &w, nullptr);
    CDC* dc = screen->GetChildDC(0, &w);
    if (dc)
      for (pane = 0; pane < W::kPaneCount; ++pane)
        if (w.m_panes[std::size_t(pane)]->shown) paint(dc, pane);
    screen->ReleaseChildDC(0, dc);
    SetDrawTextHook(nullptr);
    return texts;
  }
  // A chart window laid out `height` rows high with `panes` panes, its sub-panes holding what a
  // trader may have there: KDJ's five levels, a formula's three reference lines ("HL"), an even
  // split of a volume's range ("PLAIN"); `flat` makes each sub-pane's range flat (its rows all on
  // one row). Painted once before the ranges are set, so that the window's own paint does not set
  // them back.
  template <class W>
  void LayOutSmallPanes(W& w, int height, int panes, bool flat) {
    w.SetPaneCount(panes);
    screen->MoveChild(&w, RECT{0, 0, 800, height});
    w.LayoutPanes();
    Paint(&w);
    const struct {
      const char16_t* name;
      double minimum, maximum;
      int grid;
    } subs[] = {{u"KDJ", 0, 100, 2}, {u"HL", 0, 100, 2}, {u"PLAIN", 0, 78290, 3}};
    for (int pane = 1; pane < panes; ++pane) {
      const auto& sub = subs[pane - 1];
      w.m_subSets[std::size_t(pane - 1)]->Clear();
      w.m_subSets[std::size_t(pane - 1)]->name = sub.name;
      auto& p = *w.m_panes[std::size_t(pane)];
      p.minimum = sub.minimum, p.maximum = flat ? sub.minimum : sub.maximum, p.gridCount = sub.grid;
    }
    Paint(&w);
  }
  // What is wrong with labels drawn for their panes: one reaching out of its pane (above its top
  // or past the row under its foot, where the next pane begins) and two over each other.
  template <class W>
  static std::vector<std::string> CrowdedLabels(const W& w, const std::vector<std::pair<int, DrawTextCall>>& labels) {
    std::vector<std::string> faults;
    auto name = [](const std::pair<int, DrawTextCall>& l) {
      return "'" + CString(l.second.text).ToUtf8() + "' (pane " + std::to_string(l.first) + ", rows " +
             std::to_string(l.second.rect.top) + ".." + std::to_string(l.second.rect.bottom) + ")";
    };
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const RECT& r = labels[i].second.rect;
      const int top = w.GetPaneTop(labels[i].first);
      if (r.top < top || r.bottom > top + w.m_panes[std::size_t(labels[i].first)]->height + 1)
        faults.push_back(name(labels[i]) + " leaves its pane");
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        const RECT& o = labels[j].second.rect;
        if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
          faults.push_back(name(labels[i]) + " over " + name(labels[j]));
      }
    }
    return faults;
  }
  static const DrawTextCall* Find(const std::vector<DrawTextCall>& texts, const std::u16string& text) {
    for (const DrawTextCall& c : texts)
      if (c.text == text) return &c;
    return nullptr;
  }
  // Whether any pixel of the rectangle (in layer coordinates) has the colour.
  bool AnyPixel(const RECT& r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (LayerPixel(x, y) == colour) return true;
    return false;
  }
  static std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(VRM2_TEST_OUTPUT_DIR "/intraday");
    return std::string(VRM2_TEST_OUTPUT_DIR "/intraday/") + name;
  }

  CWnd plain;
  std::unique_ptr<CountingPage> page;
  std::unique_ptr<CVirtualScreen> screen;
};
