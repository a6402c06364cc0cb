// The mini window's quote list: the rows of the custom products, the price flashes, the optional
// columns and their memory, the context menu and the double clicks; pictures of both themes.
#include <QAction>
#include <QMenu>

#include "MiniModeKit.h"
#include "controls/grid/GridNotify.h"
#include "core/PriceColor.h"
#include "marketdata/DataInterface.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/qt/Menu.h"

namespace {

constexpr int kMiniListGold = 0x313031;  // "101"
constexpr int kMiniListEuro = 0x323031;  // "102"
constexpr int kMiniListLoose = 0x333031;  // "103": in the dictionary, no product

}  // namespace

class MiniListTest : public MiniModeTest {
 protected:
  void SetUp() override {
    MiniModeTest::SetUp();
    euro = Symbol(2, u"EURUSD", u"102", 5);
    euro.saleRate = -1.25;
    euro.buyRate = 0.5;
    Load(euro);
    FileDict({Code("102", u"EURUSD", u"欧元", u"歐元", u"Euro", 5), Code("103", u"LOOSE", u"散", u"散", u"Loose")});
    CData::GetInstance()->GetZiXuan()->Load();
  }
  void TearDown() override {
    SetMenuChooser({});
    MiniModeTest::TearDown();
  }
  static void Watch(std::initializer_list<int> codes) {
    for (int code : codes) CData::GetInstance()->GetZiXuan()->AddCode(kCustomBlockName, code);
  }
  // A quote of the code into the store: sell (bid), buy (ask), previous close, high, low.
  static void Quote(int code, float sell, float buy, float prevClose = 1800, float high = 1900, float low = 1700,
                    DWORD time = 1717581600) {
    MarketQuoteRecord q{};
    q.codeId = code;
    q.sellPrice = sell, q.buyPrice = buy, q.last = sell;
    q.prevClose = prevClose, q.open = prevClose, q.high = high, q.low = low;
    q.time = time;
    q.precedence = 1;
    ASSERT_TRUE(CData::GetInstance()->GetMarketData()->SaveOneMarket(code, &q, 0));
  }
  static MarketItem Item(int code) {
    MarketItem item;
    EXPECT_TRUE(CData::GetInstance()->GetMarketData()->GetOneMarket(code, &item, nullptr, false));
    return item;
  }
  static std::vector<CString> RowTexts(const CDlgMiniMode& m, int row) {
    std::vector<CString> out;
    for (int c = 0; c < m.m_grid.GetColumnCount(); ++c) out.push_back(m.m_grid.GetItemText(row, c));
    return out;
  }
  static std::vector<LONG> HeaderIds(const CDlgMiniMode& m) {
    std::vector<LONG> out;
    for (int c = 4; c < m.m_grid.GetColumnCount(); ++c) out.push_back(m.m_grid.GetItemData(0, c));
    return out;
  }
  static void Notify(CDlgMiniMode& m, int code, int row, int column) {
    GridNotify n;
    n.hdr.hwndFrom = m.m_grid.m_hWnd;
    n.hdr.idFrom = CDlgMiniMode::kGridId;
    n.hdr.code = UINT(code);
    n.row = row;
    n.column = column;
    LRESULT result = 0;
    m.OnNotify(CDlgMiniMode::kGridId, LPARAM(&n), &result);
  }
  static COLORREF Rise() { return CColorManager::GetInstance()->GetRiseColor(CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0); }
  static COLORREF Fall() { return CColorManager::GetInstance()->GetFallColor(CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0); }

  VRM2_DATA_SYMBOL euro;
};

TEST_F(MiniListTest, OnlyTradableProductsGetARowAndTheLogCountsEveryQuote) {
  Watch({kMiniListGold, kMiniListLoose, kMiniListEuro});
  Quote(kMiniListGold, 1850.5f, 1851.0f);
  Quote(kMiniListLoose, 10.0f, 10.5f);
  Quote(kMiniListEuro, 1.08512f, 1.08527f);
  CDlgMiniMode& m = Make();
  m.RefreshCustomProductList();
  // The rows come in the store's order of the block (by code text).
  ASSERT_EQ(m.m_grid.GetRowCount(), 3);
  EXPECT_EQ(RowTexts(m, 0), (std::vector<CString>{T(40609), S(339), S(338), T(63306)}));
  EXPECT_EQ(RowTexts(m, 1), (std::vector<CString>{u"欧元", u"1.08512", u"1.08527", u"1.5"}));
  EXPECT_EQ(RowTexts(m, 2), (std::vector<CString>{u"伦敦金", u"1850.50", u"1851.00", u"5.0"}));
  EXPECT_EQ(m.m_grid.GetItemData(1, 0), kMiniListEuro);
  EXPECT_EQ(m.m_grid.GetItemData(2, 0), kMiniListGold);
  EXPECT_EQ(m.m_grid.GetItemBkColour(1, 0), PaletteEntry(97)) << "odd rows";
  EXPECT_EQ(m.m_grid.GetItemBkColour(2, 3), PaletteEntry(95)) << "even rows";
  EXPECT_EQ(m.m_grid.GetItemFgColour(1, 1), PaletteEntry(105));
  EXPECT_NE(Log().find("CDlgMiniMode::RefreshCustomProductList 自选num=3"), std::string::npos) << Log();
  // The listed codes are registered once however often the list is rebuilt; the loose one never.
  m.RefreshCustomProductList();
  CSubscribeRegistry& registry = CDataInterface::GetInstance()->GetRegistry();
  EXPECT_EQ(registry.GetCount(kMiniListGold), 1);
  EXPECT_EQ(registry.GetCount(kMiniListEuro), 1);
  EXPECT_EQ(registry.GetCount(kMiniListLoose), 0);
  EXPECT_EQ(m.GetListedCodes(), (std::list<int>{kMiniListEuro, kMiniListGold}));
  // A product the watch list drops loses its row and its registration.
  CData::GetInstance()->GetZiXuan()->RemoveCode(kCustomBlockName, kMiniListGold);
  m.RefreshCustomProductList();
  EXPECT_EQ(m.m_grid.GetRowCount(), 2);
  EXPECT_EQ(registry.GetCount(kMiniListGold), 0);
}

TEST_F(MiniListTest, PriceFlashesFollowTheMovesAndTheKeptState) {
  Watch({kMiniListGold});
  Quote(kMiniListGold, 1850.5f, 1851.0f);
  CDlgMiniMode& m = Make();
  m.RefreshCustomProductList();
  constexpr COLORREF kMarker = 0x123456;
  struct Step {
    const char* name;
    float sell, buy;
    bool rebuild;        // through a rebuild rather than a single-row update
    bool marked;         // the price cells painted with a marker first
    COLORREF sellBack, buyBack;
    int state;
  };
  const Step steps[] = {
      {"first quote: no old price", 1850.5f, 1851.0f, true, false, 0x7F7F7F, 0x7F7F7F, 0},
      {"unchanged in an update leaves the background", 1850.5f, 1851.0f, false, true, kMarker, kMarker, 0},
      {"both up", 1851.5f, 1852.0f, false, false, Rise(), Rise(), 1},
      {"unchanged in an update keeps the kept rise", 1851.5f, 1852.0f, false, true, Rise(), Rise(), 1},
      {"within the tolerance is no move", 1851.5004f, 1852.0f, false, false, Rise(), Rise(), 1},
      {"sell down, buy unchanged", 1851.0f, 1852.0f, false, false, Fall(), Fall(), 2},
      {"unchanged in a rebuild keeps the kept fall", 1851.0f, 1852.0f, true, false, Fall(), Fall(), 2},
  };
  for (const Step& s : steps) {
    Quote(kMiniListGold, s.sell, s.buy);
    if (s.marked)
      for (int c : {1, 2}) m.m_grid.SetItemBkColour(1, c, kMarker);
    if (s.rebuild) m.RefreshCustomProductList();
    else m.OnDataUpdate(1, kMiniListGold);
    EXPECT_EQ(m.m_grid.GetItemBkColour(1, 1), s.sellBack) << s.name;
    EXPECT_EQ(m.m_grid.GetItemBkColour(1, 2), s.buyBack) << s.name;
    EXPECT_EQ(m.GetFlashState(kMiniListGold), s.state) << s.name;
    EXPECT_FLOAT_EQ(m.GetQuoteSlot(1).sellPrice, Item(kMiniListGold).sellPrice) << s.name << ": the slot keeps the quote";
  }
  // A quote of a code the list does not show changes nothing.
  m.OnDataUpdate(4, kMiniListEuro);
  EXPECT_EQ(m.FindRowByCode(kMiniListEuro), -1);
}

TEST_F(MiniListTest, TheFlashTableKeepsAHundredProducts) {
  CDlgMiniMode& m = Make();
  for (int code = 1; code <= 101; ++code) m.RecordPriceFlash(2.0f, 1.0f, code, 2);
  EXPECT_EQ(m.GetFlashState(1), 1);
  EXPECT_EQ(m.GetFlashState(100), 1);
  EXPECT_EQ(m.GetFlashState(101), 0) << "the 101st product keeps no state";
  m.RecordPriceFlash(1.0f, 2.0f, 100, 2);
  EXPECT_EQ(m.GetFlashState(100), 2) << "a kept product is updated in place";
  m.RecordPriceFlash(1.0f, 0.0001f, 1, 2);
  EXPECT_EQ(m.GetFlashState(1), 0) << "no old price: no move";
}

TEST_F(MiniListTest, ChangeColourByTolerancePriceAndTheme) {
  Make();
  struct Case {
    float value, reference;
    int digits, style;
    COLORREF want;
  } cases[] = {
      {1.0f, 0.0f, 2, 1, 0x7F7F7F},    {1.0f, 0.0009f, 2, 1, 0x7F7F7F}, {1.002f, 1.0f, 2, 1, Rise()},
      {0.998f, 1.0f, 2, 1, Fall()},    {1.0005f, 1.0f, 2, 1, 0},        {1.0005f, 1.0f, 2, 0, 0xFFFFFF},
      {1.00002f, 1.0f, 5, 0, Rise()},
  };
  for (const Case& c : cases) {
    CConfig::GetInstance()->SetStyle(c.style);
    EXPECT_EQ(CDlgMiniMode::GetChangeColor(c.value, c.reference, c.digits), c.want)
        << c.value << " vs " << c.reference << " digits " << c.digits << " style " << c.style;
  }
  EXPECT_EQ(CDlgMiniMode::GetFlashColor(1), Rise());
  EXPECT_EQ(CDlgMiniMode::GetFlashColor(2), Fall());
  EXPECT_EQ(CDlgMiniMode::GetFlashColor(0), 0u);
}

TEST_F(MiniListTest, OptionalColumnsByCommandRememberedPerUser) {
  Watch({kMiniListGold, kMiniListEuro});
  Quote(kMiniListGold, 1850.5f, 1851.0f, 1800.0f, 1900.0f, 1700.0f, 1717581600);
  Quote(kMiniListEuro, 1.08512f, 1.08527f, 1.1f, 1.2f, 1.0f, 0);
  CDlgMiniMode& m = Make();
  m.RefreshCustomProductList();
  // Each command appends its column with its header text and id.
  const struct {
    UINT id;
    CString header;
  } added[] = {{4003, T(64300)}, {4004, T(64303)}, {4005, T(30060)}, {4006, S(314)},
               {4007, S(315)}};
  for (const auto& a : added) {
    m.SendMessage(WM_COMMAND, a.id, 0);
    EXPECT_EQ(HeaderIds(m).back(), LONG(a.id));
    EXPECT_EQ(m.m_grid.GetItemText(0, m.m_grid.GetColumnCount() - 1), a.header);
  }
  // Switched on otherwise, a column stays empty until the product's next quote.
  EXPECT_EQ(m.m_grid.GetItemText(1, 4), u"");
  // The change column fills every row at once.
  m.SendMessage(WM_COMMAND, 4008, 0);
  EXPECT_EQ(HeaderIds(m), (std::vector<LONG>{4003, 4004, 4005, 4006, 4007, 4008}));
  const int gold = m.FindRowByCode(kMiniListGold), eur = m.FindRowByCode(kMiniListEuro);
  EXPECT_EQ(RowTexts(m, gold), (std::vector<CString>{u"伦敦金", u"1850.50", u"1851.00", u"5.0", u"1900.00", u"1700.00",
                                                      u"2024-6-5 10:00:00", u"0.00%", u"0.00%", u"2.81%"}));
  EXPECT_EQ(RowTexts(m, eur), (std::vector<CString>{u"欧元", u"1.08512", u"1.08527", u"1.5", u"1.20000", u"1.00000",
                                                     u"0-0-0 00:00:00", u"-1.25%", u"0.50%", u"-1.35%"}))
      << "no time: every field 0";
  EXPECT_EQ(m.m_grid.GetItemFgColour(gold, 4), Rise()) << "high above the previous close";
  EXPECT_EQ(m.m_grid.GetItemFgColour(gold, 5), Fall()) << "low below it";
  EXPECT_EQ(m.m_grid.GetItemFgColour(gold, 9), Rise());
  EXPECT_EQ(m.m_grid.GetItemFgColour(eur, 9), Fall()) << "a change beginning with '-'";
  EXPECT_EQ(m.m_grid.GetItemBkColour(2, 6), PaletteEntry(95));
  EXPECT_NE(UserSetting().find("Zhangdie=1"), std::string::npos) << UserSetting();
  // The low column goes; the others close up.
  m.SendMessage(WM_COMMAND, 4004, 0);
  EXPECT_EQ(HeaderIds(m), (std::vector<LONG>{4003, 4005, 4006, 4007, 4008}));
  EXPECT_EQ(m.m_grid.GetItemText(gold, 5), u"2024-6-5 10:00:00");
  EXPECT_NE(UserSetting().find("LowPrice=0"), std::string::npos);
  // The next window reads the choice back.
  g_pMiniMode.reset();
  CDlgMiniMode& again = Make();
  EXPECT_EQ(HeaderIds(again), (std::vector<LONG>{4003, 4005, 4006, 4007, 4008}));
}

TEST_F(MiniListTest, WithoutAUserFolderTheColumnsToggleButNothingIsWritten) {
  CDlgMiniMode& m = Make();
  std::filesystem::remove_all(home.Path("UserData/80001"));
  m.SendMessage(WM_COMMAND, 4005, 0);
  EXPECT_EQ(HeaderIds(m), (std::vector<LONG>{4005}));
  EXPECT_FALSE(std::filesystem::exists(home.Path("UserData/80001/setting.ini")));
  // Ids of the range without a column do nothing.
  for (UINT id : {4001u, 4009u}) m.SendMessage(WM_COMMAND, id, 0);
  EXPECT_EQ(HeaderIds(m), (std::vector<LONG>{4005}));
}

TEST_F(MiniListTest, TheContextMenuOffersTheSpecificationOfASelectedProduct) {
  Watch({kMiniListGold});
  Quote(kMiniListGold, 1850.5f, 1851.0f);
  CDlgMiniMode& m = Make();
  m.RefreshCustomProductList();
  SaveMiniGridTitleSettings(false, true, false, false, false, true);
  struct Seen {
    bool specEnabled = false;
    std::vector<bool> checked;
  } seen;
  UINT pick = 0;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* spec = FindMenuAction(menu, 4002);
    seen.specEnabled = spec && spec->isEnabled();
    seen.checked.clear();
    for (UINT id = 4003; id <= 4008; ++id) seen.checked.push_back(FindMenuAction(menu, id)->isChecked());
    return pick ? FindMenuAction(menu, pick) : nullptr;
  });
  const std::vector<bool> flags{false, true, false, false, false, true};
  // No data row selected: disabled.
  m.m_grid.SetFocusCell(-1, -1);
  Notify(m, GVN_RCLICK, -1, -1);
  EXPECT_FALSE(seen.specEnabled);
  EXPECT_EQ(seen.checked, flags);
  // A selected product: enabled; without a controller the choice opens nothing and does not fail.
  m.m_grid.SetFocusCell(1, 1);
  pick = 4002;
  Notify(m, GVN_RCLICK, 1, 1);
  EXPECT_TRUE(seen.specEnabled);
  // A dictionary entry of type 3: disabled.
  DictRecord kind3 = Code("101", u"XAUUSD", u"伦敦金", u"倫敦金", u"Gold");
  kind3.typeKey[0] = 3;
  FileDict({kind3});
  pick = 0;
  Notify(m, GVN_RCLICK, 1, 1);
  EXPECT_FALSE(seen.specEnabled);
  // A column chosen from the menu toggles it.
  pick = 4003;
  Notify(m, GVN_RCLICK, 1, 1);
  EXPECT_NE(UserSetting().find("HighPrice=1"), std::string::npos);
}

TEST_F(MiniListTest, DoubleClickingTheNameHeaderCyclesTheNameDisplay) {
  Watch({kMiniListGold});
  Quote(kMiniListGold, 1850.5f, 1851.0f);
  CDlgMiniMode& m = Make();
  m.RefreshCustomProductList();
  const int before = CConfig::GetInstance()->GetSymbolNameMode();
  Notify(m, GVN_DBLCLICK, 0, 1);
  EXPECT_EQ(CConfig::GetInstance()->GetSymbolNameMode(), before) << "another header cell";
  Notify(m, GVN_DBLCLICK, 0, 0);
  EXPECT_NE(CConfig::GetInstance()->GetSymbolNameMode(), before);
  // A price without a controller opens nothing and does not fail; a name cell does nothing.
  Notify(m, GVN_DBLCLICK, 1, 2);
  Notify(m, GVN_DBLCLICK, 1, 0);
}

TEST_F(MiniListTest, PicturesWithTwoColumnsAndAFlashInBothThemes) {
  Watch({kMiniListGold, kMiniListEuro});
  Quote(kMiniListEuro, 1.08512f, 1.08527f, 1.1f, 1.2f, 1.0f);
  for (int light : {0, 1}) {
    Quote(kMiniListGold, 1850.5f, 1851.0f);
    SetTheme(light);
    CConfig::GetInstance()->SetStyle(light);
    CDlgMiniMode& m = Make();
    m.ApplySkin();
    m.SetOptionalColumns(true, false, false, false, false, true);
    Quote(kMiniListGold, 1852.5f, 1853.0f);
    m.OnDataUpdate(1, kMiniListGold);
    EXPECT_EQ(m.m_grid.GetItemBkColour(m.FindRowByCode(kMiniListGold), 1), Rise());
    m.ShowWindow(SW_SHOWNOACTIVATE);
    m.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(RenderWindowToPng(m.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/mini-list-") +
                                                (light ? "light" : "dark") + ".png"));
    g_pMiniMode.reset();
  }
  CConfig::GetInstance()->SetStyle(0);
}

// The list's headers follow every language switch, an optional column's too: the window is made
// once and kept hidden between uses, so a switch made meanwhile shows when it opens.
TEST_F(MiniListTest, TheHeadersFollowEveryLanguageSwitch) {
  UseProgramTexts();
  CDlgMiniMode& m = Make();
  m.SetOptionalColumns(true, false, false, false, false, false);
  ASSERT_EQ(RowTexts(m, 0), (std::vector<CString>{u"名称", u"买入价", u"卖出价", u"点差", u"最高价"}));
  const struct {
    int language;
    std::vector<CString> headers;
  } switches[] = {{2, {u"Product", u"Bid", u"Ask", u"Spread", u"High"}},
                  {1, {u"名稱", u"買入價", u"賣出價", u"點差", u"最高價"}},
                  {0, {u"名称", u"买入价", u"卖出价", u"点差", u"最高价"}}};
  for (const auto& s : switches) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(s.language));
    PumpMessages();
    EXPECT_EQ(RowTexts(m, 0), s.headers) << s.language;
  }
}

// The four base columns in the list's width, figures by hand: natural widths where they fit;
// the padding shared out; the name column down to its title; never below the widest price,
// spread or the name's title.
TEST(MiniListColumns, TheBaseColumnsFitTheListWidthWithTheirTitlesWhole) {
  struct Case {
    int available;
    int tight[4];
    int nameFloor;
    int want[4];
  };
  const Case cases[] = {
      {300, {60, 28, 28, 25}, 40, {80, 48, 48, 45}},   // room for all the padding
      {181, {60, 28, 28, 25}, 40, {70, 38, 38, 35}},   // 40 over the widest cells: 10 each
      {196, {149, 48, 48, 45}, 42, {55, 48, 48, 45}},  // a long name ends in an ellipsis
      {150, {149, 48, 48, 45}, 42, {42, 48, 48, 45}},  // too narrow: the titles stay whole
  };
  for (const Case& c : cases) {
    int natural[4], out[4] = {};
    for (int k = 0; k < 4; ++k) natural[k] = c.tight[k] + 20;
    CDlgMiniMode::FitBaseColumns(c.available, natural, c.tight, c.nameFloor, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(c.want, c.want + 4)) << c.available;
  }
}
