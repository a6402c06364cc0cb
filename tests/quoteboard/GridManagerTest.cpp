// The quote grid manager on the real grid, inspected through its model: columns by trade mode,
// titles and header cells, rows and their tips, page requests with their ids and sort key, the
// 0x080306 order, rows written only for offered products of the tab, the selection kept by
// code and its 0x54D notices, the cancel, the questions about the rows, and a picture.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <set>

#include "GridTestKit.h"
#include "controls/ColorManager.h"
#include "core/PublicDraw.h"
#include "platform/win/qt/WndHarness.h"

namespace {

using GridManagerTest = GridFixture;

// Pairs of column key and width in pixels. Key 30 gets a column only in trade modes 1 and 2, so
// the columns after it shift: key 2 is column 2 in mode 0 and column 3 in mode 1.
const ColumnSet kSet = {{8, 110}, {30, 50}, {3, 65}, {2, 65}, {14, 70}, {21, 45}};

TEST_F(GridManagerTest, ColumnsByTradeModeWithTitlesKeysFontsAndSettings) {
  LOGFONTW headerFont{};
  CPublicDraw::GetInstance()->GetFont(1)->GetLogFont(&headerFont);
  const struct {
    int mode;
    std::vector<int> keys;
    std::vector<std::u16string> titles;
  } cases[] = {
      {0, {8, 3, 2, 14, 21}, {u"t308", u"t339", u"t338", u"64500:x", u"63306:x"}},
      {1, {8, 30, 3, 2, 14, 21}, {u"t308", u"40621:x", u"t339", u"t338", u"64500:x", u"63306:x"}},
      {2, {8, 30, 3, 2, 14, 21}, {u"t308", u"40621:x", u"t339", u"t338", u"64500:x", u"63306:x"}},
  };
  for (const auto& c : cases) {
    trading.settings.TradeMode = c.mode;
    // Drops what was logged so far, so that the log check at the end of the pass sees the two
    // lines of this build alone.
    journal.Take();
    EXPECT_TRUE(manager.InitGridList(kSet)) << c.mode;
    // Stops the test on a mismatch, because the loop below indexes the titles and keys by grid
    // column and would run past their ends if the grid had more columns.
    ASSERT_EQ(Keys(), c.keys) << c.mode;
    for (int col = 0; col < Grid().GetColumnCount(); ++col) {
      const CGridCellBase* header = Grid().GetCell(0, col);
      EXPECT_EQ(std::u16string(header->GetText()), c.titles[std::size_t(col)]) << c.mode << " " << col;
      EXPECT_EQ(header->GetFont()->lfHeight, headerFont.lfHeight);
      EXPECT_EQ(header->GetFormat(), DWORD(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS));
      const int key = c.keys[std::size_t(col)];
      // Within this set only key 14 sorts as a decimal; the price keys 2 and 3 are expected to
      // sort as text.
      EXPECT_EQ(Grid().GetColumnSortKind(col), key == 14 ? GRID_SORT_DECIMAL : GRID_SORT_TEXT) << key;
      if (key == 30) { EXPECT_EQ(Grid().numericColumn, col); }
    }
    EXPECT_EQ(Grid().GetColumnWidth(0), 110);
    EXPECT_EQ(Grid().GetFixedRowCount(), 1);
    EXPECT_EQ(Grid().GetFixedColumnCount(), 0);
    EXPECT_EQ(Grid().unsortableKeys, (std::set<int>{30}));
    // Holds keys such as 0, 5, 10 and 11 that kSet has no column for, so the list does not depend
    // on the columns being shown.
    EXPECT_EQ(Grid().ownerUnsortedKeys, (std::set<int>{30, 0, 8, 21, 2, 3, 10, 11, 5, 14}));
    EXPECT_EQ(journal.TakeLog(),
              (std::vector<std::string>{"4 CGridManager::InitGridList", "4 out CGridManager::InitGridList"}));
  }

  // A key without a title stops the build with 0; the columns before it keep their headers.
  EXPECT_FALSE(manager.InitGridList({{8, 110}, {3, 65}, {9999, 60}, {2, 65}}));
  // The columns are 8, 3, 9999, 2 in that order. Column 1 was finished before the failure, while
  // column 2 exists in the grid but its header text stays empty.
  EXPECT_EQ(std::u16string(Grid().GetCell(0, 1)->GetText()), u"t339");
  EXPECT_EQ(std::u16string(Grid().GetCell(0, 2)->GetText()), u"");
  // Without a grid window nothing is built.
  CGridManager bare;
  EXPECT_FALSE(bare.InitGridList(kSet));
}

TEST_F(GridManagerTest, ResetTitleAndPreparedRows) {
  trading.settings.TradeMode = 1;
  manager.InitGridList(kSet);
  // Plants a stale row total and scroll position, so that the zeros checked below can only come
  // from the reset.
  Grid().virtualRowTotal = 9;
  Grid().hScrollPos = 40;
  journal.Take();
  manager.ResetGridTitle({{8, 110}, {2, 65}, {3, 65}});
  EXPECT_EQ(Grid().virtualRowTotal, 0);
  EXPECT_EQ(Grid().hScrollPos, 0);
  // The columns stand in the order of the set passed in, with bid and ask swapped against kSet,
  // not in a fixed order of keys.
  EXPECT_EQ(Keys(), (std::vector<int>{8, 2, 3}));
  const std::vector<std::string> log = journal.TakeLog();
  // Guards front() and back(), which are undefined on an empty vector. Only the first and last
  // lines are pinned; what is logged between them is left open.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "4 CGridManager::ResetGridTitle size(3)");
  EXPECT_EQ(log.back(), "4 out CGridManager::ResetGridTitle");

  // Rows of dashes with the fonts and colours of their keys; the quick-trade tips on bid and ask.
  manager.PrepareRows(4);
  // The grid counts its header as a row, so 4 quotes make 5 rows, while virtualRowTotal counts the
  // quotes alone.
  ASSERT_EQ(Grid().GetRowCount(), 5);
  EXPECT_EQ(Grid().virtualRowTotal, 4);
  LOGFONTW price{}, data{};
  CPublicDraw::GetInstance()->GetFont(8)->GetLogFont(&price);
  CPublicDraw::GetInstance()->GetFont(2)->GetLogFont(&data);
  for (int r = 1; r <= 4; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Grid().GetItemText(r, c).Str(), u"---");
    EXPECT_EQ(Grid().GetCell(r, 0)->GetTextClr(), manager.m_clrName);
    EXPECT_EQ(Grid().GetCell(r, 0)->GetFont()->lfHeight, data.lfHeight);
    EXPECT_EQ(Grid().GetCell(r, 1)->GetFont()->lfHeight, price.lfHeight);
    EXPECT_EQ(Grid().GetCell(r, 1)->GetTipText().Str(), u"4612");
    EXPECT_TRUE(Grid().GetCell(r, 2)->IsTipEnabled());
    EXPECT_FALSE(Grid().GetCell(r, 0)->IsTipEnabled());
  }

  // With [FUNCCTL] grid-sort the first column becomes the sort column and the rows are asked for.
  home.Write("config/zkclt.ini", "[FUNCCTL]\ngrid-sort=1\n");
  // Forgets the messages of the steps before, so that the single row request counted below belongs
  // to this PrepareRows call.
  owner.log.clear();
  manager.PrepareRows(2);
  EXPECT_EQ(Grid().sortColumn, 0);
  // sortKey holds the key of the sorted column and sortColumn its position: column 0 carries key 8
  // here.
  EXPECT_EQ(Grid().sortKey, 8);
  EXPECT_EQ(owner.Of(WM_GRID_ROWREQUEST).size(), 1u);
}

TEST_F(GridManagerTest, RequestsCarryIdsKeysAndTheHeadersSortKey) {
  trading.settings.TradeMode = 1;
  manager.InitGridList(kSet);
  manager.PrepareRows(3);
  market.page = {Quote("XAUUSD", 0x080302)};
  PageInfo forex{u"外汇", 0x080302};
  PageInfo watch{u"自选", 255};
  // The expected ids are offsets from the counter's present value, so the test does not depend on
  // how many requests ran earlier in the process.
  const int first = MarketRequestCounter.load();
  // The third number is the sort key and the fourth the order, as the reads below show. Without a
  // request the read falls back to sort key 0 and order 1.
  const GridRowRequest byAsk{1, 3, 2, 2};

  manager.UpdateMarketDataEx(forex, nullptr, TRUE);
  manager.UpdateMarketDataEx(forex, &byAsk, TRUE);
  manager.UpdateMarketDataEx(watch, &byAsk, FALSE);
  manager.UpdateMarketDataEx(watch, nullptr, TRUE);
  ASSERT_EQ(market.reads.size(), 4u);
  const struct {
    bool block;
    DWORD typeKey;
    // A category read passes 100 and a watch list read 0, with or without a row request; the 1 and
    // 3 of byAsk do not reach this field.
    WORD sortKey, order, firstOrCount;
    // The id still open when the read is made, with the key it was opened for in cancelWord. The
    // third read does not subscribe, so it takes no new id (nextId 0) and leaves first + 1 open;
    // the fourth read therefore still sees first + 1 with key 0x080302, although the tab is
    // already 255.
    int activeId;
    DWORD cancelWord;
    int nextId;
    bool subscribe;
  } reads[] = {
      {false, 0x080302, 0, 1, 100, 0, 0, first, true},
      {false, 0x080302, 2, 2, 100, first, 0x080302, first + 1, true},
      {true, 255, 2, 2, 0, first + 1, 0x080302, 0, false},
      {true, 255, 0, 1, 0, first + 1, 0x080302, first + 2, true},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const FakeMarket::Read& r = market.reads[i];
    EXPECT_EQ(r.block, reads[i].block) << i;
    EXPECT_EQ(r.typeKey, reads[i].typeKey) << i;
    EXPECT_EQ(r.sortKey, reads[i].sortKey) << i;
    EXPECT_EQ(r.order, reads[i].order) << i;
    EXPECT_EQ(r.firstOrCount, reads[i].firstOrCount) << i;
    EXPECT_EQ(r.slot.activeId, reads[i].activeId) << i;
    EXPECT_EQ(r.slot.cancelWord, reads[i].cancelWord) << i;
    EXPECT_EQ(r.slot.nextId, reads[i].nextId) << i;
    EXPECT_EQ(r.subscribe, reads[i].subscribe) << i;
  }
  EXPECT_EQ(market.reads[3].name, u"自选");
  EXPECT_EQ(manager.m_nRequestId, first + 2);
  // The open key moves to 255 only with the fourth read, the one that subscribes for the watch
  // list.
  EXPECT_EQ(manager.m_nRequestKey, 255);
  int lines = 0;
  for (const std::string& line : journal.TakeLog())
    lines += line == "5 CGridManager::UpdateMarketDataEx(). Active:1" || line == "5 CGridManager::UpdateMarketDataEx(). Active:0";
  // One line for each of the four calls; either value of Active is accepted.
  EXPECT_EQ(lines, 4);

  // The cancel: the open request with its key, then nothing open.
  CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
  FakeKDataLibrary::ResetBoth();
  // Replaces the open watch list request, so the cancel has to carry 0x080302 and no longer 255.
  manager.UpdateMarketDataEx(forex, nullptr, TRUE);
  const int id = manager.m_nRequestId;
  journal.Take();
  manager.CancelRequest();
  // The second cancel finds nothing open, so it must neither send nor log: one library call and
  // one log line are expected for both.
  manager.CancelRequest();
  const auto cancels = FakeKDataLibrary::Quote().CallsOf(6);
  ASSERT_EQ(cancels.size(), 1u);
  CancelRecord sent;
  // The fake library keeps the raw bytes of the call; copying them into a record avoids reading a
  // byte buffer through a struct pointer.
  std::memcpy(&sent, cancels[0].bytes.data(), sizeof sent);
  EXPECT_EQ(sent.cancelWord, 0x080302u);
  EXPECT_EQ(sent.requestId, id);
  EXPECT_EQ(journal.TakeLog(), std::vector<std::string>{"3 REQ Cancel, ID:" + std::to_string(id) + ", CodeID:0."});
  EXPECT_FALSE(manager.HasOpenRequest());
  EXPECT_EQ(manager.m_nRequestKey, 0);
}

TEST_F(GridManagerTest, RowsForOfferedProductsOfTheTabOnly) {
  manager.InitGridList(kSet);
  manager.PrepareRows(4);
  MarketItem other = Quote("GBPUSD", 0x080301);    // another category
  MarketItem unknown = Quote("ZZZUSD", 0x080302);  // not a product of the trading store
  MarketItem closed = Quote("USDJPY", 0x080302);   // known but not offered
  // The product stays in the store and is only no longer offered, which makes it differ from the
  // unknown ZZZUSD: it gets no row but still counts among the collected codes.
  trading.tradable[FakeTrading::Code("USDJPY")] = false;
  market.page = {Quote("XAUUSD", 0x080302), other, unknown, closed, Quote("EURUSD", 0x080302)};
  market.page[0].typeKey[2] = 8;
  manager.UpdateMarketDataEx(PageInfo{u"外汇", 0x080302}, nullptr, TRUE);
  // Each entry is row, page index, family. Indexes 1, 2 and 3 drop out for category, unknown code
  // and closed product, and the rows close up: index 4 lands in row 2. Family 8 is the third type
  // byte of 0x080302.
  EXPECT_EQ(manager.written, (std::vector<Written>{{1, 0, 8}, {2, 4, 8}}));
  EXPECT_EQ(Column0(), (std::vector<std::u16string>{u"XAUUSD", u"EURUSD", u"---", u"---"}));

  // The watch list takes every offered product, whatever its category.
  manager.written.clear();
  manager.UpdateMarketDataEx(PageInfo{u"自选", 255}, nullptr, TRUE);
  // Key 255 lifts the category test alone, so GBPUSD at index 1 joins, while the unknown and the
  // closed product stay out.
  EXPECT_EQ(manager.written, (std::vector<Written>{{1, 0, 8}, {2, 1, 8}, {3, 4, 8}}));

  // Questions about the rows.
  EXPECT_EQ(manager.FindRowByCode(FakeTrading::Code("EURUSD"), FALSE), 3);
  EXPECT_EQ(manager.FindRowByCode(12345, FALSE), -1);
  // The codes the trading store knows (the closed product too): as many as the 4 rows.
  std::vector<int> codes;
  EXPECT_EQ(manager.CollectTradableCodes(&codes), 0);
  EXPECT_EQ(codes.size(), 4u);
  manager.m_pGrid->virtualRowTotal = 2;
  manager.SyncRowCount();
  EXPECT_EQ(Grid().GetRowCount(), 3);
  // Four known codes against a row total of 2: the counts differ, so the answer is -1 instead of
  // 0.
  EXPECT_EQ(manager.CollectTradableCodes(&codes), -1);
  manager.m_pGrid->virtualRowTotal = 6;
  manager.SyncRowCount();
  EXPECT_EQ(Grid().GetRowCount(), 7);

  // The selected quote hands its product's lot limits to the grid's lot editor.
  trading.symbols[FakeTrading::Code("GBPUSD")]->minVolume = 0.01;
  trading.symbols[FakeTrading::Code("GBPUSD")]->maxVolume = 50;
  // Row 2 was last written from page index 1 of the watch list, which is GBPUSD, and it survived
  // the cut to two quote rows.
  Grid().SelectRow(2);
  const MarketItem* selected = manager.GetSelectedItem();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->codeId, FakeTrading::Code("GBPUSD"));
  EXPECT_FLOAT_EQ(Grid().numericMin, 0.01f);
  EXPECT_FLOAT_EQ(Grid().numericMax, 50.0f);
}

TEST_F(GridManagerTest, TheCryptoCategoryOrder) {
  // Products by hand: codes packed from three letters would collide.
  MarketItemPage page;
  const char* texts[] = {"LTCUSD10", "ETHUSD2", "AUDUSD3", "BTCUSD", "AUDUSD", "ETHUSD"};
  const int codes[] = {101, 102, 103, 104, 105, 106};
  for (int i = 0; i < 6; ++i) {
    page.items[i] = MakeQuote("XAUUSD", 1, 2, 1);
    // MakeQuote was given the same symbol six times, so the id and the code text are set
    // afterwards to tell the items apart.
    page.items[i].codeId = codes[i];
    page.items[i].code = CString(std::string("CRYPTO/") + texts[i]);
    // Registers each id as a known and offered product directly, since AddProduct works from the
    // symbol text.
    trading.products[codes[i]] = std::make_unique<ProductEntry>();
    trading.tradable[codes[i]] = true;
  }
  page.count = 6;
  const std::vector<std::pair<int, int>> order = CGridManager::OrderOfCryptoCodes(page);
  // Pairs of code id and rank. BTC, ETH and LTC come in that order ahead of the AUD symbols, and
  // within one coin the plain symbol comes before the one with a number: ETHUSD (106) is 2 and
  // ETHUSD2 (102) is 3.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{104, 1}, {106, 2}, {102, 3}, {101, 4}, {105, 5}, {103, 6}}));

  // Written into the hub's code set of the category.
  CData::GetInstance()->Init();
  manager.InitGridList(kSet);
  manager.PrepareRows(6);
  market.page.assign(page.items, page.items + 6);
  manager.UpdateMarketDataEx(PageInfo{u"数字货币", 0x080306}, nullptr, TRUE);
  const CodeSet set = CData::GetInstance()->GetCodeSet(0x080306);
  // at() throws if the code is missing, so this checks presence as well as rank. The first and the
  // last rank stand for the whole order; the rows themselves are not checked here.
  EXPECT_EQ(set.at(104), 1u);
  EXPECT_EQ(set.at(103), 6u);
}

TEST_F(GridManagerTest, TheSelectionFollowsItsCodeAndTheNotices) {
  manager.InitGridList(kSet);
  manager.PrepareRows(4);
  auto page = [](std::initializer_list<const char*> texts) {
    std::vector<MarketItem> out;
    for (const char* t : texts) out.push_back(Quote(t, 0x080302));
    return out;
  };
  PageInfo forex{u"外汇", 0x080302};
  market.page = page({"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD"});
  manager.UpdateMarketDataEx(forex, nullptr, TRUE);

  // The selected product keeps the selection when its row moves; a gone code leaves it alone.
  Grid().SelectRow(2);
  market.page = page({"EURUSD", "GBPUSD", "XAUUSD", "XAGUSD"});
  manager.UpdateMarketDataEx(forex, nullptr, FALSE);
  // XAGUSD was selected in row 2 and is now fourth on the page, so the selection moves to row 4
  // with it.
  EXPECT_EQ(Grid().GetSelectedCellRange().minRow, 4);
  EXPECT_EQ(manager.GetSelectedItem()->codeId, FakeTrading::Code("XAGUSD"));
  market.page = page({"EURUSD", "GBPUSD", "XAUUSD", "AUDUSD"});
  manager.UpdateMarketDataEx(forex, nullptr, FALSE);
  // XAGUSD has left the page and AUDUSD took its row. With no row to follow, the selection stays
  // on row 4.
  EXPECT_EQ(Grid().GetSelectedCellRange().minRow, 4);

  // 0x54D: the first row selected taking another code -> (1, 0); an empty row under the
  // selection taking a code -> (2, 0); the same code -> nothing.
  const struct {
    int selectRow;
    std::vector<MarketItem> before, after;
    // The expected wParam values only; the lParam is not compared. In the third case the selected
    // row 2 does change its code, yet no notice follows: a replaced code is reported for row 1
    // alone.
    std::vector<WPARAM> notices;
  } cases[] = {
      {1, page({"XAUUSD", "XAGUSD"}), page({"EURUSD", "XAGUSD"}), {1}},
      {1, page({"XAUUSD", "XAGUSD"}), page({"XAUUSD", "EURUSD"}), {}},
      {2, page({"XAUUSD", "XAGUSD"}), page({"XAUUSD", "EURUSD"}), {}},
      {3, page({"XAUUSD", "XAGUSD"}), page({"XAUUSD", "XAGUSD", "EURUSD"}), {2}},
  };
  for (const auto& c : cases) {
    // Puts all rows back to dashes between cases, so that row 3 is really empty before the last
    // case fills it.
    manager.PrepareRows(4);
    market.page = c.before;
    manager.UpdateMarketDataEx(forex, nullptr, FALSE);
    Grid().SelectRow(c.selectRow);
    market.page = c.after;
    // Cleared after the first page and the selection are in place, so that only messages arriving
    // from the second refresh on are counted.
    owner.log.clear();
    manager.UpdateMarketDataEx(forex, nullptr, FALSE);
    PumpMessages();
    std::vector<WPARAM> notices;
    for (const LoggedMsg& m : owner.Of(CGridManager::kSelectionMovedMessage)) notices.push_back(m.wParam);
    EXPECT_EQ(notices, c.notices) << "row " << c.selectRow;
  }
}

TEST_F(GridManagerTest, SortRequestInTheHeader) {
  manager.InitGridList(kSet);
  // Key 2 with order 2, which means descending; order 1 means ascending. The request names a key,
  // and the grid has to find the column that carries it.
  manager.ApplySortRequest(GridRowRequest{1, 10, 2, 2});
  EXPECT_EQ(Grid().sortColumn, 2);  // keys 8, 3, 2, 14, 21 in trade mode 0
  EXPECT_FALSE(Grid().sortAscending);
  manager.ApplySortRequest(GridRowRequest{1, 10, 21, 1});
  EXPECT_EQ(Grid().sortColumn, 4);
  EXPECT_TRUE(Grid().sortAscending);
  manager.ApplySortRequest(GridRowRequest{1, 10, 1536, 2});
  EXPECT_EQ(Grid().sortColumn, 4) << "no column with that key: unchanged";
}

// Quotes for one symbol, then for two rows apart: each refresh repaints the cells of the quoted
// rows whose text or colour changed and no other, and what shows then is what a full repaint of
// the same rows shows.
TEST_F(GridManagerTest, ARefreshRepaintsOnlyTheCellsWhoseTextOrColourChanged) {
  // Sets aside the fixture's fixed 8 by 16 text metrics for the length of this test, so that text
  // is measured with real fonts.
  ScopedTextMetrics realFonts(nullptr);
  manager.InitGridList(kSet);
  manager.PrepareRows(6);
  const std::vector<std::string> symbols = {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USDJPY", "AUDUSD"};
  for (std::size_t i = 0; i < symbols.size(); ++i)
    market.page.push_back(Quote(symbols[i], 0x080302, 1.1 + double(i) * 0.37, 1.102 + double(i) * 0.37));
  const PageInfo tab{u"外汇", 0x080302};
  manager.UpdateMarketDataEx(tab, nullptr, TRUE);
  // The second refresh selects the first row (nothing was selected): the board is then settled.
  manager.UpdateMarketDataEx(tab, nullptr, FALSE);
  // Paints everything still outstanding before the drawing hook is installed; otherwise leftovers
  // of the setup would count as drawing of the refresh.
  RenderWindow(Grid().m_hWnd);

  struct Shown {
    std::u16string text;
    COLORREF textColour, back;
    BOOL flash;
    // Compares all four members, so a cell whose flash flag alone changed counts as changed too.
    bool operator==(const Shown&) const = default;
  };
  auto shown = [this] {
    std::map<std::pair<int, int>, Shown> out;
    for (int r = 0; r < Grid().GetRowCount(); ++r)
      for (int c = 0; c < Grid().GetColumnCount(); ++c) {
        const CGridCellBase* cell = Grid().GetCell(r, c);
        // The text is copied into a string of its own, so the earlier snapshot keeps the old text
        // after the refresh rewrites the cell.
        out[{r, c}] = {cell->GetText(), cell->GetTextClr(), cell->GetBackClr(), cell->IsFlashing()};
      }
    return out;
  };
  // The numbers are indexes into both symbols and market.page. The second pass starts from the
  // board the first one left, which is why the snapshot is taken anew inside the loop.
  for (const std::vector<std::size_t>& quoted : {std::vector<std::size_t>{2}, std::vector<std::size_t>{0, 5}}) {
    const std::string name = "quoted " + symbols[quoted.front()] + (quoted.size() > 1 ? " and " + symbols[quoted.back()] : "");
    const auto before = shown();
    std::set<int> quotedRows;
    for (std::size_t i : quoted) {
      // One hundredth is the smallest step that shows at two decimals: the bid of EURUSD goes from
      // 1.84 to 1.85. All three prices move together.
      market.page[i].buyPrice += 0.01f;
      market.page[i].sellPrice += 0.01f;
      market.page[i].last += 0.01f;
      quotedRows.insert(manager.FindRowByCode(FakeTrading::Code(symbols[i]), FALSE));
    }
    std::vector<DrawTextCall> drawn;
    // The hook holds a reference to drawn, which dies at the end of this pass, so it must be taken
    // out again before then; a return added in between would leave it dangling.
    SetDrawTextHook([&drawn](HDC, const DrawTextCall& call) { drawn.push_back(call); });
    manager.UpdateMarketDataEx(tab, nullptr, FALSE);
    const QImage refreshed = RenderWindow(Grid().m_hWnd);
    SetDrawTextHook(nullptr);

    std::vector<CRect> changed;
    for (const auto& [at, look] : shown()) {
      if (before.at(at) == look) continue;
      EXPECT_TRUE(quotedRows.count(at.first)) << name << ": row " << at.first << " column " << at.second << " changed";
      CRect rect;
      ASSERT_TRUE(Grid().GetCellRect(at.first, at.second, &rect));
      changed.push_back(rect);
    }
    // Bid and ask for each quoted row, so 2 cells and then 4. It also keeps the loops below from
    // passing on an empty list.
    ASSERT_GE(changed.size(), 2 * quoted.size()) << name << ": bid and ask at least";
    // Looks only at the top left corner of the text rectangle, since text may be wider than its
    // cell. The right and bottom edges count as inside.
    auto within = [](const RECT& text, const CRect& cell) {
      return text.left >= cell.left && text.top >= cell.top && text.left <= cell.right && text.top <= cell.bottom;
    };
    for (const DrawTextCall& call : drawn)
      EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [&](const CRect& cell) { return within(call.rect, cell); }))
          << name << ": painted \"" << QString::fromStdU16String(call.text).toStdString() << "\" at " << call.rect.left
          << "," << call.rect.top << ", outside the changed cells";
    // The reverse check: without it a refresh that painted too little would pass the loop above.
    for (const CRect& cell : changed)
      EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const DrawTextCall& call) { return within(call.rect, cell); }))
          << name << ": the changed cell at " << cell.left << "," << cell.top << " is painted";

    // No stale pixels: a full repaint of the same rows shows the same picture.
    Grid().Invalidate(FALSE);
    // The hook is already off, so this full repaint adds nothing to drawn; the two images must
    // match pixel for pixel.
    EXPECT_TRUE(RenderWindow(Grid().m_hWnd) == refreshed) << name;
  }
}

TEST_F(GridManagerTest, PictureOfTwelveRows) {
  ScopedTextMetrics realFonts(nullptr);
  // The fixture registers six products and only offered ones get rows, so the other six are added
  // to fill all twelve.
  for (const char* text : {"NZDUSD", "USDCAD", "USDCHF", "EURJPY", "GBPJPY", "EURGBP"}) trading.AddProduct(text, 2, 1);
  // Takes the column set loaded by CStockPublic if there is one, and kSet otherwise.
  manager.InitGridList(CStockPublic::GetInstance()->m_setK8.empty() ? kSet : CStockPublic::GetInstance()->m_setK8);
  manager.PrepareRows(12);
  int i = 0;
  for (const char* text : {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "NZDUSD", "USDCAD", "USDCHF",
                           "EURJPY", "GBPJPY", "EURGBP"}) {
    market.page.push_back(Quote(text, 0x080302, 1.1 + i * 0.37, 1.102 + i * 0.37));
    ++i;
  }
  manager.UpdateMarketDataEx(PageInfo{u"外汇", 0x080302}, nullptr, TRUE);
  Grid().SelectRow(3);
  PumpMessages();
  // Checks only that the picture could be written; its content is for the eye.
  ASSERT_TRUE(RenderWindowToPng(&owner, std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/grid-rows.png"));
}

}  // namespace
