// The product chooser of the custom watch list: its tabs from [SELECTBLOCK], the two lists and
// their filters, the limit of 20, moving products both ways, OK and Cancel, and the mini list that
// follows the choice; pictures of both themes.
#include "MiniModeKit.h"
#include "controls/grid/GridNotify.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/qt/Dialog.h"
#include "tradepanels/DlgMiniProduct.h"

namespace {

constexpr std::uint32_t kMiniProductMetals = 525057;  // the fixture's dictionary files every code here
// The four ids follow one another: 525057 is 0x080301 and this one 0x080302, so each differs from
// the next only in its lowest byte.
constexpr std::uint32_t kMiniProductForex = 525058;
constexpr std::uint32_t kMiniProductEnergy = 0x080303;
constexpr std::uint32_t kMiniProductIndex = 0x080304;

// Writes the ini text the tabs are read from, with keys numbered from 1: a first entry {525057, 1}
// gives blockid1=525057, blockshow1=1 and blockname1=类1. The name carries the entry's position, so
// a tab's text tells which entry made it.
std::string MiniProductSelectBlock(const std::vector<std::pair<std::uint32_t, int>>& entries) {
  std::string out = "[TEXT]\n[SELECTBLOCK]\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += "blockid" + n + "=" + std::to_string(entries[i].first) + "\nblockshow" + n + "=" +
           std::to_string(entries[i].second) + "\nblockname" + n + "=类" + n + "\n";
  }
  return out;
}

}  // namespace

// A test files its products, puts some on the watch list, then opens the chooser with Run and
// checks the two grids inside the callback, because the dialog lives only for that call. Effects
// on the stored watch list are checked after Run returns.
class MiniProductTest : public MiniModeTest {
 protected:
  // Set in the constructor so that the text is in place before any SetUp runs.
  MiniProductTest() {
    clientIni = MiniProductSelectBlock({{kMiniProductMetals, 1}, {kMiniProductEnergy, 0}, {kMiniProductForex, 1},
                                        {kMiniProductIndex, 1}, {0, 1}, {kMiniProductEnergy, 1}});
  }
  void SetUp() override {
    MiniModeTest::SetUp();
    // As the symbol list files them: the second name is the display name.
    CInterfaceSymbol::GetInstance()->Find(gold.id)->Name2 = gold.DipName;
    CData::GetInstance()->GetZiXuan()->Load();
  }
  void TearDown() override {
    // Run leaves its answerer registered, and that holds a reference to a callback which is gone
    // by now, so it is dropped before the rest is torn down.
    CDialog::SetModalAnswerer(nullptr);
    MiniModeTest::TearDown();
  }
  // A tradable product "P<n>" of source "<n>" (three digits) filed in the category.
  static int Product(int n, std::uint32_t category = kMiniProductMetals, BYTE tradable = 1, bool withSymbol = true,
                     std::uint64_t visibility = 1) {
    const std::string source = FormatString(u"%03d", n).ToUtf8();
    const std::u16string name = FormatString(u"P%d", n).Str();
    // Without a symbol the product still gets its dictionary record and its category, which leaves
    // the missing symbol as the only reason for the chooser to pass it over.
    if (withSymbol) {
      VRM2_DATA_SYMBOL s = Symbol(DWORD(1000 + n), name.c_str(), CString::FromUtf8(source).Str().c_str());
      s.Name2 = s.DipName;
      s.Tradable = tradable;
      Load(s);
    }
    DictRecord r = Code(source.c_str(), name, name, name, name);
    // The category goes into the key lowest byte first: 0x080301 becomes 1, 3, 8.
    r.typeKey[0] = BYTE(category), r.typeKey[1] = BYTE(category >> 8), r.typeKey[2] = BYTE(category >> 16);
    r.visibilityMask = visibility;
    FileDict({r});
    // The digits are packed as characters, the first in the lowest byte: source "103" is 0x333031.
    // Product(101) therefore shares its code with kGold.
    return int(PackCode3(source));
  }
  // Adds straight to the stored block, past the dialog and its limit, in the order given; Watched
  // reads the block back in its stored order.
  static void Watch(const std::vector<int>& codes) {
    for (int code : codes) CData::GetInstance()->GetZiXuan()->AddCode(kCustomBlockName, code);
  }
  static std::vector<int> Watched() {
    std::vector<int> out;
    CData::GetInstance()->GetZiXuan()->GetCodes(kCustomBlockName, &out);
    return out;
  }
  // Products start at row 1, and each row keeps its code as the data of its first cell. The codes
  // come out in row order, which some tests compare.
  static std::vector<int> Codes(CGridCtrl& grid) {
    std::vector<int> out;
    for (int r = 1; r < grid.GetRowCount(); ++r) out.push_back(int(grid.GetCell(r, 0)->GetData()));
    return out;
  }
  static std::vector<CString> Tabs(CDlgMiniProduct& d) {
    std::vector<CString> out;
    for (const auto& tab : d.m_tabBar.m_tabs) out.push_back(tab.text);
    return out;
  }
  // Pumps after the command so that whatever its handler posted is done before the caller checks
  // the lists.
  static void Send(CDlgMiniProduct& d, UINT message) {
    d.SendMessage(message, 0, 0);
    PumpMessages();
  }
  // Hands the dialog the notice a grid would send, without a real mouse click. Rows count from 1
  // here too, as RowOf returns them.
  static void DoubleClick(CDlgMiniProduct& d, UINT list, int row) {
    GridNotify n;
    n.hdr.idFrom = list;
    n.hdr.code = UINT(NM_DBLCLK);
    n.row = row;
    n.column = 0;
    LRESULT result = 0;
    d.OnNotify(list, LPARAM(&n), &result);
  }
  // Answers -1 for a code that is not listed, which the tests use to check absence. Before a
  // result goes to SetFocusCell the code has to be in that grid.
  static int RowOf(CGridCtrl& grid, int code) {
    for (int r = 1; r < grid.GetRowCount(); ++r)
      if (int(grid.GetCell(r, 0)->GetData()) == code) return r;
    return -1;
  }
  // Runs the chooser modally; `act` works on it while it is up and answers its result.
  INT_PTR Run(const std::function<INT_PTR(CDlgMiniProduct&)>& act) {
    CDlgMiniProduct d(&owner);
    // The answerer stands in for the user. It pumps first so that messages posted while the dialog
    // opened are handled before the callback looks at it. The cast holds because the chooser is
    // the dialog this function runs.
    CDialog::SetModalAnswerer([&](CDialog& shown) {
      PumpMessages();
      return act(static_cast<CDlgMiniProduct&>(shown));
    });
    return d.DoModal();
  }
  static const int kGold = 0x313031;
};

TEST_F(MiniProductTest, TabsFollowSelectBlockAndGrowWithIt) {
  // Energy gets a tradable member, so an empty category cannot be the reason its tab is missing.
  const int oil = Product(300, kMiniProductEnergy);
  Product(301, kMiniProductIndex, 1, false);  // the index category has no tradable member
  Run([&](CDlgMiniProduct& d) {
    // Metals and forex always; energy hidden by blockshow 0; index without a tradable member;
    // the missing id ends the list before energy's second entry.
    EXPECT_EQ(Tabs(d), (std::vector<CString>{u"类1", u"类3"}));
    EXPECT_EQ(d.m_aTabBlock, (std::vector<std::uint32_t>{kMiniProductMetals, kMiniProductForex}));
    return IDCANCEL;
  });
  (void)oil;
  // Twelve shown categories: every one gets its tab.
  std::vector<std::pair<std::uint32_t, int>> many;
  // Each new category gets one tradable product, since a category without one has no tab. The ids
  // run from 0x090301 to 0x09030C, the sources from 400 to 411.
  for (int k = 0; k < 12; ++k) {
    const std::uint32_t category = 0x090300 + std::uint32_t(k + 1);
    Product(400 + k, category);
    many.push_back({category, 1});
  }
  home.Write("config/zkclt.ini", MiniProductSelectBlock(many));
  // The configuration already loaded is dropped after the file is rewritten and before the dialog
  // opens, so that the next use reads the twelve new entries.
  delete CClientConfig::GetInstance();
  Run([&](CDlgMiniProduct& d) {
    EXPECT_EQ(d.m_aTabBlock.size(), 12u);
    EXPECT_EQ(d.m_tabBar.m_tabs.size(), 12u);
    return IDCANCEL;
  });
}

TEST_F(MiniProductTest, TheCategoryListOffersOnlyWhatMayBeChosen) {
  // Each product that must be refused differs from this one in a single respect: the tradable
  // value, the symbol, the visibility mask or being chosen already. Tradable values 1 and 3 are
  // offered, 2 is not.
  const int plain = Product(10);
  const int closeOnly = Product(11, kMiniProductMetals, 3);
  const int quotesOnly = Product(12, kMiniProductMetals, 2);
  const int noSymbol = Product(13, kMiniProductMetals, 1, false);
  const int foreign = Product(14, kMiniProductMetals, 1, true, 0x4);
  const int chosen = Product(15);
  // A code filed in the category that the dictionary does not know.
  CData::GetInstance()->GetFenLei()->SaveOneStock(kMiniProductMetals, u"ZZZ", 0x5A5A5A);
  // Must come before Run, as the dialog fills its lists from the block when it opens.
  Watch({chosen});
  Run([&](CDlgMiniProduct& d) {
    EXPECT_EQ(Codes(d.m_listChosen), (std::vector<int>{chosen}));
    const std::vector<int> offered = Codes(d.m_listCategory);
    for (int code : {plain, closeOnly, kGold})
      EXPECT_NE(std::find(offered.begin(), offered.end(), code), offered.end()) << code;
    for (int code : {quotesOnly, noSymbol, foreign, chosen, 0x5A5A5A})
      EXPECT_EQ(std::find(offered.begin(), offered.end(), code), offered.end()) << code;
    const int row = RowOf(d.m_listCategory, kGold);
    EXPECT_EQ(d.m_listCategory.GetItemText(row, 0), u"XAUUSD");
    EXPECT_EQ(d.m_listChosen.GetItemText(1, 0), u"P15");
    return IDCANCEL;
  });
}

TEST_F(MiniProductTest, AtMostTheFirstHundredMembersAreOffered) {
  // Files 110 products that would all be offered, so only the cap can bring the list down to 100.
  for (int n = 100; n < 210; ++n) Product(n);
  Run([&](CDlgMiniProduct& d) {
    EXPECT_EQ(d.m_listCategory.GetRowCount() - 1, 100);
    return IDCANCEL;
  });
}

TEST_F(MiniProductTest, TwentyChosenRefuseMoreUntilOneGoes) {
  std::vector<int> codes;
  for (int n = 100; n < 122; ++n) codes.push_back(Product(n));
  // The block gets codes[0] to codes[20]; codes[21] stays out as the spare one to add.
  Watch(std::vector<int>(codes.begin(), codes.begin() + 21));  // more than 20 already
  Run([&](CDlgMiniProduct& d) {
    EXPECT_EQ(d.ChosenCount(), 21) << "a longer block is shown in full";
    const int spare = codes[21];
    d.m_listCategory.SetFocusCell(RowOf(d.m_listCategory, spare), 0);
    Send(d, CDlgMiniProduct::kMsgAdd);
    EXPECT_EQ(boxes, (std::vector<std::string>{"自选股最多只能添加20个，数量超出 style=0"}));
    EXPECT_EQ(d.ChosenCount(), 21);
    // Double clicks: refused silently only while fewer than 20 are chosen.
    DoubleClick(d, CDlgMiniProduct::kCategoryListId, RowOf(d.m_listCategory, spare));
    EXPECT_EQ(boxes.size(), 2u);
    // Two go (one by "<-", one by a double click): the spare one may come in.
    d.m_listChosen.SetFocusCell(1, 0);
    // The buttons act on the focused row, so the focus is set first. This removes codes[0]; the
    // rest move up, and the double click on row 1 then takes codes[1], leaving 21 - 2 = 19.
    Send(d, CDlgMiniProduct::kMsgRemove);
    DoubleClick(d, CDlgMiniProduct::kChosenListId, 1);
    EXPECT_EQ(d.ChosenCount(), 19);
    EXPECT_NE(RowOf(d.m_listCategory, codes[0]), -1) << "a removed product is offered again";
    d.m_listCategory.SetFocusCell(RowOf(d.m_listCategory, spare), 0);
    Send(d, CDlgMiniProduct::kMsgAdd);
    EXPECT_EQ(d.ChosenCount(), 20);
    EXPECT_EQ(RowOf(d.m_listCategory, spare), -1) << "a chosen product leaves the category list";
    // At 20 the button refuses again.
    d.m_listCategory.SetFocusCell(RowOf(d.m_listCategory, codes[0]), 0);
    // The count is exactly 20 here, where the earlier refusals came at 21, so this checks the
    // limit itself.
    Send(d, CDlgMiniProduct::kMsgAdd);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(d.ChosenCount(), 20);
    return IDCANCEL;
  });
  EXPECT_EQ(Watched(), std::vector<int>(codes.begin(), codes.begin() + 21)) << "Cancel leaves the watch list";
}

TEST_F(MiniProductTest, OkRemovesFirstThenAddsAndTheMiniListFollows) {
  // loose is the packed form of source "103", filed on the next line with a dictionary record but
  // no symbol. It sits between a and b in the block to show that it is skipped.
  const int a = Product(20), b = Product(21), c = Product(22), loose = 0x333031;
  FileDict({Code("103", u"LOOSE", u"散", u"散", u"Loose")});
  Watch({a, loose, b});
  CDlgMiniMode& mini = Make();
  MarketQuoteRecord q{};
  for (int code : {a, b, c, kGold}) {
    // c and gold get quotes before they are watched, so the mini list has them at hand when it is
    // rebuilt after OK.
    q.codeId = code, q.sellPrice = 10, q.buyPrice = 11, q.prevClose = 10, q.precedence = 1;
    CData::GetInstance()->GetMarketData()->SaveOneMarket(code, &q, 0);
  }
  mini.RefreshCustomProductList();
  EXPECT_EQ(mini.GetListedCodes(), (std::list<int>{a, b}));
  const INT_PTR answer = Run([&](CDlgMiniProduct& d) {
    EXPECT_EQ(Codes(d.m_listChosen), (std::vector<int>{a, b})) << "only tradable products are chosen";
    d.m_listChosen.SetFocusCell(RowOf(d.m_listChosen, a), 0);
    Send(d, CDlgMiniProduct::kMsgRemove);
    for (int code : {c, kGold}) {
      d.m_listCategory.SetFocusCell(RowOf(d.m_listCategory, code), 0);
      Send(d, CDlgMiniProduct::kMsgAdd);
    }
    Send(d, CDlgMiniProduct::kMsgOk);
    // The dialog has already ended itself with OK, and that result wins over this one: DoModal
    // answers IDOK.
    return IDCANCEL;
  });
  EXPECT_EQ(answer, IDOK);
  // b keeps its place and the additions follow in the order they were made. loose is gone as well,
  // although the dialog never showed it: OK leaves in the block only what the chosen list holds.
  EXPECT_EQ(Watched(), (std::vector<int>{b, c, kGold}));
  // The watch list's change notices reach the mini window, which rebuilds its list.
  PumpMessages();
  std::list<int> listed = mini.GetListedCodes();
  // Both lists are sorted because only the membership is checked here, not the mini list's order.
  listed.sort();
  std::list<int> want{b, c, kGold};
  want.sort();
  EXPECT_EQ(listed, want);
}

TEST_F(MiniProductTest, PicturesOfBothThemes) {
  for (int n = 30; n < 36; ++n) Product(n);
  Watch({int(PackCode3("030")), kGold});
  for (int light : {0, 1}) {
    // The theme is set before Run builds a new dialog, so each picture shows a window made under
    // its own theme.
    SetTheme(light);
    Run([&](CDlgMiniProduct& d) {
      d.m_listCategory.SetFocusCell(1, 0);
      // Paints the window and its children at once, so that the picture includes the focus just
      // set.
      d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/mini-chooser-") +
                                                  (light ? "light" : "dark") + ".png"));
      return IDCANCEL;
    });
  }
}
