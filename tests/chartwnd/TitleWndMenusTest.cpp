/*
 * Exercises the chart title bar's menus and captions: which product categories and products it
 * lists, what each menu shows, and where a pick goes. The fixture writes a client configuration,
 * fills a fake product store, and attaches a bar to charts that record their calls. Scripted menus
 * stand in for the user: they keep each menu the bar tracks and return a chosen id. Results are
 * then read from the shared call log, from the commands the view received, or from the bar's
 * captions and selection fields. Configuration and products have to be in place before the bar is
 * built or its lists are rebuilt.
 */
#include <algorithm>

#include "ChartTestKit.h"
#include "chartwnd/TitleWnd.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeChromePorts.h"
#include "platform/lexora/TextRes.h"
#include "support/TempHome.h"

namespace {

constexpr int kBarHeight = 26;
// Category ids as used in the [BLOCK] section. The first two have fixed places at the end of the
// product menu, whatever their position in the configuration.
constexpr int kWatch = 255, kReference = 525059, kFx = 525060, kMetals = 525062, kIndexes = 525063;

CString Text(const CWnd& w) {
  CString t;
  w.GetWindowText(t);
  return t;
}

class TitleWndMenusTest : public ChartScreenTest {
 protected:
  // The configuration for tests that write none of their own. Others overwrite the file before
  // they call MakeBar.
  std::string ClientIni() const override { return BlockIni({kFx, kMetals, kReference, kWatch}); }
  // [BLOCK] with the ids in order, each shown and named "B<id>".
  static std::string BlockIni(const std::vector<int>& ids, const std::vector<int>& hidden = {}) {
    std::string ini = "[BLOCK]\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The keys count from 1: BlockIni({525063}) writes blockid1=525063 and blockname1=B525063.
      const std::string n = std::to_string(i + 1);
      ini += "blockid" + n + "=" + std::to_string(ids[i]) + "\n";
      ini += "blockname" + n + "=B" + std::to_string(ids[i]) + "\n";
      // A shown block gets no blockshow key at all, so the tests also rely on a missing key
      // meaning shown.
      if (std::count(hidden.begin(), hidden.end(), ids[i])) ini += "blockshow" + n + "=0\n";
    }
    return ini;
  }
  void SetUp() override {
    ChartScreenTest::SetUp();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
  }
  CTitleWnd& MakeBar(int mode = 0) {
    view.mode = mode;
    if (bar) {
      // The screen keeps every node: an earlier bar stays alive, hidden.
      screen.ShowChild(bar.get(), FALSE);
      // Moving the pointer leaves the bar at its address, so a reference returned by an earlier
      // call stays valid. The helpers below look only at the newest bar.
      kept.push_back(std::move(bar));
    }
    bar = std::make_unique<CTitleWnd>();
    bar->m_pKLineWnd = &kline;
    bar->m_pFenShiWnd = &intraday;
    bar->m_pTickWnd = &tick;
    screen.AddChild(bar.get(), nullptr, TRUE, RECT{0, 0, 657, kBarHeight});
    screen.MoveChild(bar.get(), RECT{0, 0, 657, kBarHeight});
    return *bar;
  }
  // Names of the categories' products in menu order.
  std::vector<CString> Labels(int category) {
    std::vector<CString> out;
    // The lookup adds an empty list for an unknown category, so a missing category and one without
    // products give the same result here. Categories() tells them apart by reading the other map.
    for (const auto& [key, p] : bar->m_productsByOrder[category]) out.push_back(p.label);
    return out;
  }
  std::vector<int> Categories() {
    std::vector<int> out;
    for (const auto& [id, list] : bar->m_productsByCode) out.push_back(id);
    return out;
  }
  POINT Under(const CPngButtonEx& button) {
    RECT rc{};
    button.GetWindowRect(&rc);
    // A menu is expected to open at the button's left edge, one pixel below its bottom.
    return POINT{rc.left, rc.bottom + 1};
  }
  std::vector<ReceivedMsg> Commands() {
    // Commands reach the view through the message queue, so they have to be pumped before the
    // received list is read.
    PumpMessages();
    std::vector<ReceivedMsg> out;
    for (const ReceivedMsg& m : view.received)
      if (m.message == WM_COMMAND) out.push_back(m);
    return out;
  }

  FakePalette palette;
  FakeCaptionStyle style;
  FakeProducts products;
  // The bars hold plain pointers to these charts. Members are destroyed in reverse order, so the
  // bars declared below go first.
  RecordingKLineWnd kline{"kline", &log};
  RecordingIntradayWnd intraday{"intraday", &log};
  RecordingTickWnd tick{"tick", &log};
  std::unique_ptr<CTitleWnd> bar;
  std::vector<std::unique_ptr<CTitleWnd>> kept;
};

// A code id of three non-zero bytes that grows with i.
int NthCode(int i) { return (0x41 + i % 26) | (0x41 + (i / 26) % 26) << 8 | (0x50 + i / 676) << 16; }

TEST_F(TitleWndMenusTest, CategoriesComeFromTheShownConfiguredBlocksWithTradableProducts) {
  home->Write("config/zkclt.ini", BlockIni({kWatch, kFx, kMetals, kIndexes, kReference}, {kReference}));
  products.AddProduct(FakeProducts::Code("EUR"), kFx, u"EURUSD");
  products.AddProduct(FakeProducts::Code("XAU"), kMetals, u"XAUUSD");
  products.tradableCount[kReference] = 3;  // hidden by blockshow 0 all the same
  CTitleWnd& title = MakeBar();
  // 255 always; 525063 has no tradable product; 525059 is not shown.
  EXPECT_EQ(Categories(), (std::vector<int>{kWatch, kFx, kMetals}));

  // Reloaded before every product caption: a block configured later joins, none leaves.
  products.AddProduct(FakeProducts::Code("HK5"), kIndexes, u"HK50");
  // The file now names 525063 alone, yet the three earlier categories must survive the reload that
  // SetProduct causes.
  home->Write("config/zkclt.ini", BlockIni({kIndexes}));
  title.SetProduct(FakeProducts::Code("HK5"));
  EXPECT_EQ(Categories(), (std::vector<int>{kWatch, kFx, kMetals, kIndexes}));
}

TEST_F(TitleWndMenusTest, ProductListsKeepTradableProductsOfTheCompanyInTheirSortOrder) {
  home->Write("config/zkclt.ini", BlockIni({kFx, 525058, kWatch}));
  // CAD packs to 0x444143, GBP to 0x504247 and EUR to 0x525545, so without a code set the last
  // letter decides the order.
  const int eur = FakeProducts::Code("EUR"), gbp = FakeProducts::Code("GBP"), aud = FakeProducts::Code("AUD"),
            jpy = FakeProducts::Code("JPY"), cad = FakeProducts::Code("CAD"), s1 = FakeProducts::Code("S1"),
            s2 = FakeProducts::Code("S2"), s3 = FakeProducts::Code("S3"), chf = FakeProducts::Code("CHF");
  products.AddProduct(eur, kFx, u"EURUSD");
  products.AddProduct(gbp, kFx, u"GBPUSD");
  // A product is offered when its mask shares a bit with the company mode: 2 and 1 have none in
  // common.
  products.dict[gbp].uMaskLow = 2;          // not offered to company mode 1
  products.AddEntry(aud, kFx, u"AUDUSD");   // no trading product
  products.AddProduct(jpy, kFx, u"USDJPY");
  products.products[jpy].tradable = false;  // not tradable
  products.AddProduct(cad, kFx, u"USDCAD");
  // Only the top bit of the 64-bit mask is set. Mode -1 reaches it because sign extension fills
  // the upper half, while mode 1 does not.
  products.dict[cad].uMaskHigh = 0x80000000u, products.dict[cad].uMaskLow = 0;
  products.companyMode = -1;                // sign-extended: every bit
  products.AddProduct(s1, 525058, u"S1");
  products.AddProduct(s2, 525058, u"S2");
  products.AddProduct(s3, 525058, u"S3");
  products.codeSets[525058] = {{s2, 1}, {s1, 2}};  // s3 keeps its code id, which is larger
  products.AddProduct(chf, 525061, u"USDCHF");     // a category that is not configured
  // One code from another category, one the store does not know, and one that also has a place in
  // the code set of 255.
  products.watchCodes = {s1, FakeProducts::Code("ZZ"), eur};
  products.codeSets[kWatch] = {{eur, 0}};
  products.watchBlockName = LoadTextRes(60066);
  MakeBar();

  // Code ids pack the letters low byte first: "...D" < "...P" < "...R".
  EXPECT_EQ(Labels(kFx), (std::vector<CString>{u"USDCAD", u"GBPUSD", u"EURUSD"}));
  EXPECT_EQ(Labels(525058), (std::vector<CString>{u"S2", u"S1", u"S3"}));
  // Watch list: -1 - v, v from the code set of 255 or else the code id; unknown products left out.
  EXPECT_EQ(Labels(kWatch), (std::vector<CString>{u"S1", u"EURUSD"}));
  // EUR has 0 in the code set, which gives -1 - 0. S1 has no place there, so its own code id makes
  // the key far lower and puts it first.
  EXPECT_EQ(bar->m_productsByCode[kWatch][eur].sortKey, -1);
  EXPECT_EQ(bar->m_productsByCode[kWatch][s1].sortKey, -1 - s1);
  EXPECT_EQ(bar->m_productsByCode.count(525061), 0u);

  // Emptied and refilled each time.
  products.products.erase(eur);
  products.companyMode = 1;
  bar->BuildProductLists();
  // Nothing is left in this category: EUR is gone, AUD and JPY were never tradable, and the masks
  // of GBP and CAD share no bit with mode 1.
  EXPECT_EQ(Labels(kFx), (std::vector<CString>{}));
  EXPECT_EQ(Labels(kWatch), (std::vector<CString>{u"S1"}));
}

TEST_F(TitleWndMenusTest, TheStoresCompanyModeIsReadOnce) {
  // Drops the configuration object made during set-up, so that the mode comes from the file
  // written next.
  delete CClientConfig::GetInstance();
  home->Write("config/zkclt.ini", "[CONFIGVALUE]\ncompany-mode=3\n");
  // Binding null brings back the store's own port in place of the fake. The second file changes
  // the mode to 5, and the answer has to stay 3.
  BindChartProductPort(nullptr);
  EXPECT_EQ(ChartProductPort().GetCompanyMode(), 3);
  home->Write("config/zkclt.ini", "[CONFIGVALUE]\ncompany-mode=5\n");
  EXPECT_EQ(ChartProductPort().GetCompanyMode(), 3);
  // The binding is shared by the whole process, so the fake is put back.
  BindChartProductPort(&products);
}

TEST_F(TitleWndMenusTest, TheProductMenuListsCategoriesWithTheWatchListAndReferenceQuotesLast) {
  const int eur = FakeProducts::Code("EUR"), xau = FakeProducts::Code("XAU"), oil = FakeProducts::Code("OIL");
  products.AddProduct(eur, kFx, u"EURUSD");
  products.AddProduct(xau, kMetals, u"XAUUSD");
  products.AddProduct(oil, kReference, u"USOIL");
  products.watchCodes = {xau};
  products.watchBlockName = LoadTextRes(60066);
  view.product = xau;
  CTitleWnd& title = MakeBar();

  // The account state trims only two categories: 2 and 4 drop 525062, while 3 and 5 drop 525060 as
  // well. The reference quotes and the watch list stay in every row.
  const struct {
    const char* name;
    int accountState;
    std::vector<CString> titles;
  } cases[] = {
      {"all", 0, {u"B525060", u"B525062", u"B525059", u"B255"}},
      {"state 2", 2, {u"B525060", u"B525059", u"B255"}},
      {"state 3", 3, {u"B525059", u"B255"}},
      {"state 4", 4, {u"B525060", u"B525059", u"B255"}},
      {"state 5", 5, {u"B525059", u"B255"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CConfig::GetInstance()->Parked().productType = c.accountState;
    // Made anew for each case, so it holds only the menu opened in this pass.
    ScriptedMenus menus;
    title.ShowProductMenu(FALSE);
    ASSERT_EQ(menus.menus.size(), 1u);
    std::vector<CString> titles;
    for (const MenuEntry& e : menus.menus[0].entries) titles.push_back(e.text);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(menus.menus[0].at.x, Under(title.m_btnProduct).x);
    EXPECT_EQ(menus.menus[0].at.y, Under(title.m_btnProduct).y);
  }
  CConfig::GetInstance()->Parked().productType = 0;

  // The selected product is checked in every category; item ids are code ids.
  ScriptedMenus menus;
  title.ShowProductMenu(FALSE);
  const TrackedMenu& menu = menus.menus[0];
  // Entry 1 is the metals category and entry 3 the watch list. The chosen product is in both, so
  // both submenus check it.
  EXPECT_TRUE(menu.entries[1].children[0].checked);
  EXPECT_EQ(menu.entries[1].children[0].id, UINT(xau));
  EXPECT_TRUE(menu.entries[3].children[0].checked);
  EXPECT_FALSE(menu.entries[0].children[0].checked);

  // Rebuilding shows nothing.
  title.ShowProductMenu(TRUE);
  EXPECT_EQ(menus.menus.size(), 1u);

  // Without the watch list the reference quotes are last.
  home->Write("config/zkclt.ini", BlockIni({kReference, kFx, kMetals}));
  // A new bar is needed because a reload does not remove the watch list from the existing one. The
  // reference block is configured first here and still has to come last.
  CTitleWnd& second = MakeBar();
  second.ShowProductMenu(FALSE);
  std::vector<CString> titles;
  for (const MenuEntry& e : menus.menus.back().entries) titles.push_back(e.text);
  EXPECT_EQ(titles, (std::vector<CString>{u"B525060", u"B525062", u"B525059"}));
}

TEST_F(TitleWndMenusTest, TheLargestCategoryIsSplitIntoChainedSubmenusOfFifty) {
  home->Write("config/zkclt.ini", BlockIni({kIndexes}));
  ASSERT_TRUE(SetLogFileName(u"split.txt"));
  const int level = g_nLogLevel;
  g_nLogLevel = 1;
  // 120 products fill submenus of 50, 50 and 20. With 520 the chain ends after ten submenus, so
  // the last 20 products are not listed.
  const struct {
    int count;
    std::vector<std::size_t> sizes;  // products per submenu, first to last
  } cases[] = {{30, {30}}, {50, {50}}, {120, {50, 50, 20}}, {520, std::vector<std::size_t>(10, 50)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The store is emptied so that each case counts only its own products.
    products.dict.clear();
    products.products.clear();
    products.tradableCount.clear();
    // Rising code ids make the menu order equal the loop order: NthCode(25) is 0x50415A and
    // NthCode(26) is 0x504241.
    for (int i = 0; i < c.count; ++i) products.AddProduct(NthCode(i), kIndexes, FormatString(u"P%d", i));
    view.product = NthCode(1);
    CTitleWnd& title = MakeBar();
    ScriptedMenus menus;
    title.ShowProductMenu(FALSE);
    ASSERT_EQ(menus.menus.size(), 1u);
    ASSERT_EQ(menus.menus[0].entries.size(), 1u);
    const MenuEntry* sub = &menus.menus[0].entries[0];
    int first = 0;
    for (std::size_t k = 0; k < c.sizes.size(); ++k) {
      // A submenu with a successor has one extra child in front of its products, so 50 products
      // make 51 children and the first product moves to index 1.
      const bool more = k + 1 < c.sizes.size();
      ASSERT_EQ(sub->children.size(), c.sizes[k] + (more ? 1 : 0)) << k;
      if (more) { EXPECT_EQ(sub->children[0].text, CString(u"更多")); }
      const MenuEntry& firstProduct = sub->children[more ? 1 : 0];
      EXPECT_EQ(firstProduct.id, UINT(NthCode(first)));
      // Only products are counted, not the link to the next submenu: the second submenu has to
      // start with NthCode(50).
      first += int(c.sizes[k]);
      if (more) sub = &sub->children[0];
    }
    EXPECT_TRUE(menus.menus[0].Find(UINT(NthCode(1)))->checked);
    EXPECT_FALSE(menus.menus[0].Find(UINT(NthCode(0)))->checked);
  }
  // The level is global and is put back once all the cases have run.
  g_nLogLevel = level;
  const std::string text = home->Read("log/split.txt");
  // The cut is not silent: the log has to name both the full count and the number listed.
  EXPECT_NE(text.find("520 products in category 525063, 500 listed"), std::string::npos) << text;
}

TEST_F(TitleWndMenusTest, AChosenProductGoesToTheViewAndTheLinkedCharts) {
  const int eur = FakeProducts::Code("EUR"), xau = FakeProducts::Code("XAU");
  products.AddProduct(eur, kFx, u"EURUSD");
  products.AddProduct(xau, kMetals, u"XAUUSD");
  TestChartView other{&log}, same{&log};
  other.name = "other", same.name = "same";
  other.product = eur, same.product = xau;
  mainView.chartViews = {&view, &other, &same};
  // The bar's own view is told in each case. Linked views follow only if they show another
  // product, so "same", already on XAU, appears in no row. The main view is told last, and only
  // with a quote window.
  const struct {
    const char* name;
    BOOL linkage, quoteWindow;
    CallLog calls;
  } cases[] = {
      {"unlinked", FALSE, TRUE, {"view ChangeProduct " + std::to_string(xau) + " 0"}},
      {"linked",
       TRUE,
       TRUE,
       {"view ChangeProduct " + std::to_string(xau) + " 0", "other ChangeProduct " + std::to_string(xau) + " 0",
        "main ShowCode " + std::to_string(xau) + " 0"}},
      {"linked, no quote window",
       TRUE,
       FALSE,
       {"view ChangeProduct " + std::to_string(xau) + " 0", "other ChangeProduct " + std::to_string(xau) + " 0"}},
  };
  CTitleWnd& title = MakeBar();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.product = eur, other.product = eur;
    view.linkage = c.linkage;
    mainView.quoteWindow = c.quoteWindow;
    log.clear();
    // What the callback returns counts as the picked item, and product items carry the code id.
    ScriptedMenus menus([&](const TrackedMenu&) { return UINT(xau); });
    title.ShowProductMenu(FALSE);
    EXPECT_EQ(log, c.calls);
  }
  log.clear();
  // Without a callback nothing is picked, and a menu closed that way must not reach any view.
  ScriptedMenus none;
  title.ShowProductMenu(FALSE);
  EXPECT_TRUE(log.empty());
}

TEST_F(TitleWndMenusTest, TheProductCaptionComesFromTheListsOrTheDictionary) {
  const int inList = FakeProducts::Code("EUR"), futures = FakeProducts::Code("CLF"), plain = FakeProducts::Code("HSI");
  products.AddProduct(inList, kFx, u"EURUSD");
  CTitleWnd& title = MakeBar();
  // A label is cut at its dot only from index 2 on: "EURUSD.x" has it at 6 and loses the suffix,
  // while "A.b" has it at 1 and stays whole.
  const struct {
    const char* name;
    CString label;
    CString caption;
  } labels[] = {
      {"dot after two characters", u"EURUSD.x", u"EURUSD"},
      {"dot at 1", u"A.b", u"A.b"},
      {"dot at 0", u".ab", u".ab"},
      {"no dot", u"EURUSD", u"EURUSD"},
  };
  for (const auto& c : labels) {
    SCOPED_TRACE(c.name);
    products.AddProduct(inList, kFx, c.label);
    // The caption is read from the bar's lists, so they are rebuilt after the label changes in the
    // store.
    title.BuildProductLists();
    title.SetProduct(inList);
    EXPECT_EQ(Text(title.m_btnProduct), c.caption);
  }

  // Outside the lists: the dictionary's name by the name selector, futures converted in English.
  CodeDictItem& e = products.AddEntry(plain, 0x010203, u"x");
  e.strName = u"恒指", e.strNameBig5 = u"恆指", e.strNameEn = u"HSI";
  CodeDictItem& f = products.AddEntry(futures, 0x010203, u"x");
  f.strName = u"原油", f.strNameBig5 = u"原油期", f.strNameEn = u"CLF5";
  products.products[futures] = FakeProducts::Product{2, u"NYMEX/CL", u"CL", true};
  products.futures[u"CLF5"] = u"USOil15";
  // Selectors 0, 1 and 2 take the simplified, traditional and English name. The futures table
  // turns CLF5 into USOil15 only for selector 2.
  const struct {
    int selector, product;
    CString caption;
  } dict[] = {
      {0, plain, u"恒指"}, {1, plain, u"恆指"}, {2, plain, u"HSI"},
      {2, futures, u"USOil15"}, {0, futures, u"原油"},
  };
  for (const auto& c : dict) {
    SCOPED_TRACE(c.caption.ToUtf8());
    CConfig::GetInstance()->SetSymbolNameMode(c.selector);
    title.SetProduct(c.product);
    EXPECT_EQ(Text(title.m_btnProduct), c.caption);
  }
  // With no conversion left, the caption falls back to the trading name: "NYMEX/CL" gives "CL".
  products.futures.clear();
  CConfig::GetInstance()->SetSymbolNameMode(2);
  title.SetProduct(futures);
  EXPECT_EQ(Text(title.m_btnProduct), CString(u"CL")) << "the trading name after its last slash";
  title.SetProduct(FakeProducts::Code("NON"));
  EXPECT_EQ(Text(title.m_btnProduct), CString(u"CL")) << "a code the dictionary lacks keeps the caption";
  // The selection moves on even though the caption does not, so the two can differ after an
  // unknown code.
  EXPECT_EQ(title.m_nSelectedProduct, FakeProducts::Code("NON"));
  EXPECT_EQ(title.m_nPreviousProduct, futures);
  CConfig::GetInstance()->SetSymbolNameMode(0);
}

TEST_F(TitleWndMenusTest, ThePeriodMenuOffersFourteenEntriesAndRunsThePick) {
  CTitleWnd& title = MakeBar(1);
  const CString minutes = u"分钟";
  const std::vector<CString> captions = {
      u"1" + minutes,       u"3" + minutes,       u"5" + minutes,       u"15" + minutes,      u"30" + minutes,
      u"60" + minutes,      CString(u"2小时"), CString(u"4小时"), CString(u"日线"), CString(u"周线"),
      CString(u"月线"), CString(u"分时图"),   CString(u"闪电图"),   CString(u"自定义")};
  // An entry with a chart period first switches the view to mode 0 if it is elsewhere, then sets
  // the period: pick 9 from mode 1 gives both calls, pick 1 from mode 0 just the second. Picks 12
  // and 13 only switch the mode. Pick 14 stores nothing and sends a command instead.
  const struct {
    UINT pick;
    int startMode;
    CallLog calls;
    int minuteType;  // stored, -1 none
    std::vector<ReceivedMsg> commands;
  } cases[] = {
      {9, 1, {"view SwitchChartMode 0", "kline SetPeriod 5 1"}, 9, {}},
      {1, 0, {"kline SetPeriod 35 1"}, 1, {}},
      {11, 2, {"view SwitchChartMode 0", "kline SetPeriod 7 1"}, 11, {}},
      {12, 0, {"view SwitchChartMode 1"}, 12, {}},
      {13, 0, {"view SwitchChartMode 2"}, 13, {}},
      {14, 0, {}, -1, {{WM_COMMAND, 32899, 0}}},
  };
  // Carries the last pick from case to case: it is the entry that the next menu must show checked.
  // At -1 no entry may be checked.
  int previous = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    view.mode = c.startMode;
    log.clear();
    view.received.clear();
    // Emptied so that a stored value can only come from this pick, and -1 means none was written.
    home->Write("UserData/alice/setting.ini", "");
    ScriptedMenus menus([&](const TrackedMenu&) { return c.pick; });
    title.ShowPeriodMenu(FALSE);
    ASSERT_EQ(menus.menus.size(), 1u);
    ASSERT_EQ(menus.menus[0].entries.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
      EXPECT_EQ(menus.menus[0].entries[i].id, UINT(i + 1));
      EXPECT_EQ(menus.menus[0].entries[i].text, captions[i]);
      EXPECT_EQ(menus.menus[0].entries[i].checked, int(i + 1) == previous);
    }
    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(GetChartInt(1, u"MinuteType", -1), c.minuteType);
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_EQ(title.m_nSelectedPeriod, int(c.pick));
    // The first pick has no predecessor, so it becomes its own previous entry.
    EXPECT_EQ(title.m_nPreviousPeriod, previous == -1 ? int(c.pick) : previous);
    EXPECT_EQ(Text(title.m_btnPeriod), captions[c.pick - 1]);
    previous = int(c.pick);
  }
  // Caption mode shows the selected entry's caption only.
  title.m_btnPeriod.SetWindowText(u"x");
  ScriptedMenus menus;
  title.ShowPeriodMenu(TRUE);
  EXPECT_TRUE(menus.menus.empty());
  EXPECT_EQ(Text(title.m_btnPeriod), captions[13]);
  // SelectPeriod acts as the pick.
  log.clear();
  view.mode = 1;
  // Entry 4 is 15 minutes. The view is in mode 1, so the switch to mode 0 has to come before the
  // period.
  title.SelectPeriod(4);
  EXPECT_EQ(log, (CallLog{"view SwitchChartMode 0", "kline SetPeriod 2 1"}));
  EXPECT_EQ(Text(title.m_btnPeriod), captions[3]);
  EXPECT_EQ(title.m_nPreviousPeriod, 14);
}

TEST_F(TitleWndMenusTest, PeriodCaptionsFollowTheChart) {
  CTitleWnd& title = MakeBar(0);
  const CString minutes = u"分钟", hours = u"小时";
  // Kinds 15, 16 and 17 build the caption from the count and select 0, meaning no menu entry. A
  // table kind selects its own entry, such as 4 for entry 6, unless the custom entry was selected,
  // which gives 0. The previous entry takes the old selection, or the new one if that was -1.
  const struct {
    const char* name;
    int selectedBefore, kind, count;
    CString caption;
    int selected, previous;
  } cases[] = {
      {"custom minutes", 9, 16, 90, u"90" + minutes, 0, 9},
      {"custom hours", 9, 17, 2, u"2" + hours, 0, 9},
      {"custom days", 9, 15, 3, u"3日", 0, 9},
      {"another kind", -1, 99, 1, u"自定义", 0, 0},
      {"a table kind", 9, 4, 0, u"60" + minutes, 6, 9},
      {"a table kind, nothing selected", -1, 5, 0, CString(u"日线"), 9, 9},
      {"the custom entry selected", 14, 5, 7, u"自定义", 0, 14},
      {"the custom entry selected, minutes", 14, 16, 45, u"45" + minutes, 0, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    title.m_nSelectedPeriod = c.selectedBefore;
    // Reset in each case, so the expected value must have been written by the call itself.
    title.m_nPreviousPeriod = -1;
    title.SetPeriodCaption(c.kind, c.count);
    EXPECT_EQ(Text(title.m_btnPeriod), c.caption);
    EXPECT_EQ(title.m_nSelectedPeriod, c.selected);
    EXPECT_EQ(title.m_nPreviousPeriod, c.previous);
  }

  // A previous entry above 0 wins over the kept kind and count: entry 9 shows the daily caption
  // although 90 minutes are stored. With 0 or -1 the caption is built again from kind and count,
  // and an unknown kind such as 35 gives the plain custom caption.
  const struct {
    const char* name;
    int previousBefore, kind, count;
    CString caption;
    int selected;
  } restores[] = {
      {"minutes", 0, 16, 90, u"90分钟", 0},
      {"hours", -1, 17, 2, u"2小时", 0},
      {"days", 0, 15, 3, u"3日", 0},
      {"other", 0, 35, 3, u"自定义", 0},
      {"previous entry", 9, 16, 90, CString(u"日线"), 9},
  };
  for (const auto& c : restores) {
    SCOPED_TRACE(c.name);
    title.m_nPreviousPeriod = c.previousBefore;
    title.m_nPeriodKind = c.kind;
    title.m_nPeriodCount = c.count;
    title.RestorePeriodCaption();
    EXPECT_EQ(Text(title.m_btnPeriod), c.caption);
    EXPECT_EQ(title.m_nSelectedPeriod, c.selected);
  }

  // The rows depend on their order: mode 3 changes only the caption, so its selection of 13 is
  // left from the row before.
  const struct {
    int mode;
    CString caption;
    int selected;
  } modes[] = {{0, CString(u"周线"), 10}, {1, CString(u"分时图"), 12}, {2, CString(u"闪电图"), 13},
               {3, CString(u"自定义"), 13}};
  // Period 6 is the weekly entry, number 10. It matters only in mode 0, as the other modes have
  // fixed captions.
  kline.period = 6;
  for (const auto& c : modes) {
    SCOPED_TRACE(c.mode);
    view.mode = c.mode;
    title.UpdateModeCaption();
    EXPECT_EQ(Text(title.m_btnPeriod), c.caption);
    EXPECT_EQ(title.m_nSelectedPeriod, c.selected);
  }
}


TEST_F(TitleWndMenusTest, CustomPeriodCaptionsReadInTheInterfaceLanguage) {
  CTitleWnd& title = MakeBar(0);
  // Language 1 is traditional Chinese and 2 is English. The units change with the language, while
  // the count stays in front.
  const struct {
    int language, kind, count;
    const char16_t* caption;
  } cases[] = {
      {1, 16, 90, u"90分鐘"}, {1, 17, 2, u"2小時"}, {1, 15, 3, u"3日"}, {1, 99, 1, u"自定義"},
      {2, 16, 90, u"90Min"},  {2, 17, 2, u"2H"},    {2, 15, 3, u"3D"},  {2, 99, 1, u"Custom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.caption).ToUtf8());
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    title.m_nSelectedPeriod = 9;
    title.SetPeriodCaption(c.kind, c.count);
    EXPECT_EQ(Text(title.m_btnPeriod), CString(c.caption));
  }
  // A cancelled custom period with no previous entry shows the custom caption again.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(1));
  // This call stores the kind and count that the restore uses. It also writes the previous entry,
  // so that field is cleared after it and not before.
  title.SetPeriodCaption(16, 45);
  title.m_nPreviousPeriod = -1;
  title.m_btnPeriod.SetWindowText(u"x");
  title.RestorePeriodCaption();
  EXPECT_EQ(Text(title.m_btnPeriod), CString(u"45分鐘"));
  // The language is held by a singleton, so it is set back for the tests that follow.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}
TEST_F(TitleWndMenusTest, TheStyleMenuChecksTheSelectedStyleAndAppliesThePick) {
  CTitleWnd& title = MakeBar(0);
  title.SetKlineType(3);
  EXPECT_EQ(Text(title.m_btnStyle), CString(u"开盘价线"));
  // Values on both sides of the seven styles: neither may change the caption set by type 3.
  for (int type : {-1, 7}) {
    title.SetKlineType(type);
    EXPECT_EQ(Text(title.m_btnStyle), CString(u"开盘价线"));
  }
  ScriptedMenus menus([](const TrackedMenu&) { return 33472u; });
  title.ShowStyleMenu(FALSE);
  ASSERT_EQ(menus.menus.size(), 1u);
  // The ids are not in ascending order. Type 3 belongs to the fourth entry, 33480, so a type
  // cannot be turned into an id by adding a base.
  EXPECT_EQ(menus.menus[0].Ids(), (std::vector<UINT>{33471, 33472, 33473, 33480, 33474, 33478, 33477}));
  const std::vector<CString> texts = {u"K线", u"美国线", u"宝塔线", u"开盘价线", u"收盘价线", u"最高价线", u"最低价线"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(menus.menus[0].entries[i].text, texts[i]);
    EXPECT_EQ(menus.menus[0].entries[i].checked, i == 3);
  }
  // The pick is a direct call on the view, unlike the indicator and settings menus, which send
  // WM_COMMAND.
  EXPECT_EQ(log, (CallLog{"view SetKlineTypeByCommand 33472"}));
  EXPECT_EQ(Text(title.m_btnStyle), CString(u"美国线"));
  EXPECT_EQ(title.m_nSelectedStyle, 33472);
  EXPECT_EQ(title.m_nPreviousStyle, 33480);
  title.m_btnStyle.SetWindowText(u"x");
  title.ShowStyleMenu(TRUE);
  EXPECT_EQ(Text(title.m_btnStyle), CString(u"美国线"));
  EXPECT_EQ(menus.menus.size(), 1u);
}

TEST_F(TitleWndMenusTest, TheIndicatorMenuIsTheContextMenusIndicatorPopupFilledByTheMainView) {
  // The lists differ in length so that the count in the log tells which one was passed: 2 for
  // intraday, 1 for tick, and null in K-line mode.
  view.intradayNames = {u"MACD", u"KDJ"};
  view.tickNames = {u"VOL"};
  // K-line mode has a main-chart popup that the other modes lack, so the later popups move up by
  // one and the page menu goes to position 2 and not 3.
  const struct {
    int mode;
    CallLog calls;
  } cases[] = {
      {0,
       {"main BuildIndicatorMenu 0 1 0 主图指标 null", "main BuildIndicatorMenu 1 0 0 副图指标 null",
        "main BuildIndicatorMenu 2 0 1 常用指标 null", "main BuildPageMenu 3"}},
      {1, {"main BuildIndicatorMenu 0 0 0 副图指标 2", "main BuildIndicatorMenu 1 0 1 常用指标 2", "main BuildPageMenu 2"}},
      {2, {"main BuildIndicatorMenu 0 0 0 副图指标 1", "main BuildIndicatorMenu 1 0 1 常用指标 1", "main BuildPageMenu 2"}},
  };
  CTitleWnd& title = MakeBar(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    view.mode = c.mode;
    log.clear();
    view.received.clear();
    ScriptedMenus menus([](const TrackedMenu&) { return 41001u; });
    title.ShowIndicatorMenu();
    EXPECT_EQ(log, c.calls);
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_NE(menus.menus[0].Find(41000), nullptr);
    EXPECT_EQ(menus.menus[0].at.x, Under(title.m_btnIndicator).x);
    EXPECT_EQ(menus.menus[0].at.y, Under(title.m_btnIndicator).y);
    // The view owns the menu: the pick reaches it as a command.
    EXPECT_EQ(Commands(), (std::vector<ReceivedMsg>{{WM_COMMAND, 41001, 0}}));
  }
  // A page of the page menu goes to the main view to open, never to the chart as a command
  // (40012 is also the chart's ask-line switch).
  for (UINT pick : {40000u, 40012u}) {
    SCOPED_TRACE(pick);
    view.mode = 0;
    log.clear();
    view.received.clear();
    ScriptedMenus menus([pick](const TrackedMenu&) { return pick; });
    title.ShowIndicatorMenu();
    ASSERT_FALSE(log.empty());
    // The page number is the pick less 40000, so 40012 opens page 12.
    EXPECT_EQ(log.back(), "main OpenListedPage " + std::to_string(pick - 40000));
    EXPECT_TRUE(Commands().empty());
  }
}

TEST_F(TitleWndMenusTest, ThePriceLineMenuChecksTheViewsSettings) {
  // The entry order differs from the field order: 40023 follows the trade line and 40015 the
  // average line. Both lines are on in the intraday and tick rows, yet only the first two entries
  // may appear there.
  const struct {
    const char* name;
    int language, mode;
    BOOL ask, bid, average, trade;
    std::vector<UINT> ids;
    std::vector<bool> checked;
    CString firstText;
  } cases[] = {
      {"K-line, simplified", 0, 0, TRUE, FALSE, TRUE, FALSE, {40012, 40013, 40023, 40015}, {true, false, false, true},
       u"买价线"},
      {"K-line, traditional", 1, 0, FALSE, TRUE, FALSE, TRUE, {40012, 40013, 40023, 40015}, {false, true, true, false},
       u"買價線"},
      {"intraday", 0, 1, TRUE, TRUE, TRUE, TRUE, {40012, 40013}, {true, true}, u"买价线"},
      {"tick", 0, 2, FALSE, FALSE, TRUE, TRUE, {40012, 40013}, {false, false}, u"买价线"},
  };
  CTitleWnd& title = MakeBar(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each row before the menu opens, so its texts are loaded in that language, and put
    // back to 0 at the end.
    CTextRes::GetInstance()->SetLangType(c.language);
    view.mode = c.mode;
    view.askLine = c.ask, view.bidLine = c.bid, view.averageLine = c.average, view.tradeLine = c.trade;
    view.received.clear();
    ScriptedMenus menus([](const TrackedMenu&) { return 40013u; });
    title.ShowSettingsMenu();
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(menus.menus[0].Ids(), c.ids);
    for (std::size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(menus.menus[0].entries[i].checked, c.checked[i]);
    EXPECT_EQ(menus.menus[0].entries[0].text, c.firstText);
    EXPECT_EQ(menus.menus[0].at.y, Under(title.m_btnSettings).y);
    // The menu does not change the view's settings itself: the pick arrives as a command for the
    // view to act on.
    EXPECT_EQ(Commands(), (std::vector<ReceivedMsg>{{WM_COMMAND, 40013, 0}}));
  }
  CTextRes::GetInstance()->SetLangType(0);
}

}  // namespace
