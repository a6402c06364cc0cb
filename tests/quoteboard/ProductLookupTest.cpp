// The product lookup dialog over the hub's dictionary and categories, a fake trading store and
// the built language tables: its tabs from [SELECTBLOCK], paging, the row filters and column
// texts, the query, taking a row in each mode, the layout, and its pictures in both skins.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuoteBoardFakes.h"
#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeKDataLibrary.h"
#include "fakes/FakeTradeDataReader.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/DlgProduct.h"
#include "support/MarketFixtures.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

// A category packs the three type bytes, the first one lowest: 0x080301 is 1, 3, 8. These four
// share the bytes 3 and 8 and differ in the first, the kind byte.
constexpr std::uint32_t kProductLookupMetals = 0x080301;
constexpr std::uint32_t kProductLookupForex = 0x080302;
constexpr std::uint32_t kEnergy = 0x080303;
constexpr std::uint32_t kReference = 0x080306;

// One dictionary entry of a test: its category gives the type bytes (the category's first byte
// is the kind byte); class is the third type byte.
struct Entry {
  int code;
  std::u16string text, nameSc, nameEn;
  std::uint32_t category;
  // Tested as a bit mask against the company mode, which is 1 in this fixture: 1 and 3 pass, 2
  // does not.
  BYTE company = 1;
};

// Builds the ini section the dialog makes its tabs from, with keys numbered from 1. A first entry
// {0x080301, 1} gives blockid1=525057, blockshow1=1, blockname1=类1 and blocknamew1=C1; the id is
// written in decimal.
std::string SelectBlock(const std::vector<std::pair<std::uint32_t, int>>& entries) {
  std::string out = "[SELECTBLOCK]\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += "blockid" + n + "=" + std::to_string(entries[i].first) + "\nblockshow" + n + "=" +
           std::to_string(entries[i].second) + "\nblockname" + n + "=类" + n + "\nblocknamew" + n + "=C" + n + "\n";
  }
  return out;
}

// Each test files its dictionary entries, writes the ini if the default one does not suit, and
// then opens the dialog through Run. That order matters, because the dialog fills its tabs and
// first page while it opens.
class ProductLookupTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    std::filesystem::copy(VRM2_PROGRAM_DIR "/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    FakeKDataLibrary::ResetBoth();
    // Message boxes are recorded instead of shown, so a test can count them and nothing waits for
    // a user. The hook captures this and therefore has to be taken off in TearDown.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text.Str());
      return 1;
    });
    WriteIni(SelectBlock({{kProductLookupMetals, 1}, {kProductLookupForex, 1}, {kEnergy, 1}}));
    ASSERT_TRUE(parent.CreatePopup({0, 0, 800, 600}));
  }
  void TearDown() override {
    // The answerer and the hook refer to objects of the finished test, so both are removed before
    // anything else. The theme is put back because it lives in singletons shared with later tests.
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    SetTheme(0);
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    delete CClientConfig::GetInstance();
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    WndTest::TearDown();
  }
  // Rewrites the ini with the company mode added in a section of its own. A test that changes
  // companyMode has to do so before this call, and the dialog must be opened after it.
  void WriteIni(const std::string& text) {
    home.Write("config/zkclt.ini", text + "[CONFIGVALUE]\ncompany-mode=" + std::to_string(companyMode) + "\n");
    delete CClientConfig::GetInstance();  // forgets the cached company mode
  }
  // The theme is held in two places, the user's habits and the color manager, and both must agree
  // for a dialog to come up in one skin.
  static void SetTheme(int theme) {
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CColorManager::GetInstance()->m_nSkin = theme;
  }
  // Files the entries in the dictionary and their categories; tradable ones are known to both
  // trading seams.
  void File(const std::vector<Entry>& entries, bool tradable = true) {
    std::vector<DictRecord> records;
    for (const Entry& e : entries) {
      DictRecord r = fixtures::Dict(DWORD(e.code), e.text, e.nameSc, e.nameSc, e.nameEn);
      // Splits the category into its bytes, lowest first: 0x080302 becomes 2, 3, 8.
      r.typeKey[0] = BYTE(e.category);
      r.typeKey[1] = BYTE(e.category >> 8);
      r.typeKey[2] = BYTE(e.category >> 16);
      r.attributeA = e.company;
      records.push_back(r);
      if (tradable) {
        trading.tradable[e.code] = true;
        reader.Know(e.code, true);
      }
    }
    // The message just points at the records, so the vector has to live until ProcessDict returns.
    const DictMessage message{DWORD(records.size()), records.data()};
    CData::GetInstance()->GetDict()->ProcessDict(&message);
    // Applied after the dictionary has taken the records, so that the entries just filed are
    // covered too.
    CData::GetInstance()->GetDict()->ApplyLanguage(0);
  }
  // `count` tradable codes "<prefix>000", "<prefix>001", ... in a category.
  void FileMany(std::uint32_t category, const std::u16string& prefix, int firstCode, int count) {
    // The number is padded to three digits, so text order equals number order up to 999: M099
    // comes before M100. The paging test relies on this when it names the first and last row of a
    // page.
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i)
      entries.push_back({firstCode + i, prefix + FormatString(u"%03d", i).Str(), u"", u"", category});
    File(entries);
  }
  // Opens the dialog modally and runs act in place of the user. DoModal returns act's value unless
  // the dialog has ended itself meanwhile, for example through OnOK. A caller that wants to read
  // the dialog afterwards passes its own; the local one is gone when Run returns.
  INT_PTR Run(int mode, const std::function<INT_PTR(CDlgProduct&)>& act, CDlgProduct* dialog = nullptr) {
    CDlgProduct local(&parent);
    CDlgProduct& d = dialog ? *dialog : local;
    d.m_nMode = mode;
    CDialog::SetModalAnswerer([&](CDialog& shown) {
      // Lets the messages posted while opening arrive, so act sees the dialog filled.
      PumpMessages();
      return act(static_cast<CDlgProduct&>(shown));
    });
    return d.DoModal();
  }
  static std::vector<std::u16string> Column(CDlgProduct& d, int col) {
    std::vector<std::u16string> out;
    // Row 0 is the header, so the codes start at row 1 and an empty list still has a row count of
    // 1.
    for (int r = 1; r < d.m_grid.GetRowCount(); ++r) out.push_back(d.m_grid.GetItemText(r, col).Str());
    return out;
  }
  static std::vector<std::u16string> Tabs(CDlgProduct& d) {
    std::vector<std::u16string> out;
    for (const auto& tab : d.m_tabBar.m_tabs) out.push_back(tab.text.Str());
    return out;
  }
  static bool Enabled(CPngButtonEx& b) { return b.IsWindowEnabled() != FALSE; }
  // Posts the notice as the skinned buttons do, which also works while the button itself is
  // disabled; the pump then has it handled before the caller looks at the list.
  static void Post(CDlgProduct& d, UINT message) {
    d.PostMessage(message, 0, 0);
    PumpMessages();
  }
  static void Query(CDlgProduct& d, const char16_t* text) {
    d.SetDlgItemText(CDlgProduct::kQueryEditId, text);
    Post(d, CDlgProduct::kQueryMessage);
  }
  static void Focus(CDlgProduct& d, int row) { d.m_grid.SetFocusCell(row, 0); }
  // Presses and releases inside the button at (5, 5). The button posts its notice to the dialog,
  // so the messages must be pumped before the effect can be seen.
  static void Click(CPngButtonEx& b) {
    b.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PumpMessages();
  }

  TempHome home;
  FakeTrading trading;
  FakeTradeDataReader reader;
  RecordingWnd parent;
  std::vector<std::u16string> boxes;
  int companyMode = 1;
};

TEST_F(ProductLookupTest, TabsFollowTheSelectBlockEntries) {
  File({{0x10, u"AU", u"黄金", u"Gold", kEnergy}});
  // Filed as not tradable, so the reference category has a code but none that earns it a tab.
  File({{0x11, u"REF", u"参考", u"Ref", kReference}}, false);
  std::vector<std::pair<std::uint32_t, int>> twelve;
  // Two categories in turn, six times each: a repeated id still gets a tab of its own.
  for (int i = 0; i < 12; ++i) twelve.push_back({i % 2 ? kProductLookupForex : kProductLookupMetals, 1});
  std::vector<std::u16string> twelveNames;
  for (int i = 1; i <= 12; ++i) twelveNames.push_back(u"类" + FormatString(u"%d", i).Str());
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, int>> entries;
    int language;
    std::vector<std::u16string> tabs;
  } cases[] = {
      {"first id 0", {{0, 1}, {kProductLookupMetals, 1}}, 0, {}},
      {"blockshow 0 hides", {{kProductLookupMetals, 0}, {kProductLookupForex, 1}}, 0, {u"类2"}},
      {"metals and forex always, others need a tradable code", {{kProductLookupMetals, 1}, {kProductLookupForex, 1}, {kEnergy, 1}, {kReference, 1}},
       0, {u"类1", u"类2", u"类3"}},
      {"names of another language", {{kProductLookupMetals, 1}, {kEnergy, 1}}, 2, {u"C1", u"C2"}},
      {"a twelfth category gets its tab", twelve, 0, twelveNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(SelectBlock(c.entries));
    // Set before the dialog opens, since the tab names are chosen then: language 0 takes blockname
    // (类1), language 2 takes blocknamew (C1).
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    Run(2, [&](CDlgProduct& d) -> INT_PTR {
      EXPECT_EQ(Tabs(d), c.tabs);
      // Tabs and categories must stay equally long, since a hidden block that left its category
      // behind would shift the ones after it.
      EXPECT_EQ(d.m_categories.size(), c.tabs.size());
      if (c.tabs.empty()) { EXPECT_EQ(d.m_grid.GetRowCount(), 1); }
      return IDCANCEL;
    });
  }
}

TEST_F(ProductLookupTest, PagesWalkTheCategoryAHundredPositionsAtATime) {
  WriteIni(SelectBlock({{kProductLookupMetals, 1}, {kProductLookupForex, 1}, {kReference, 1}}));
  // One code more than a page holds, so the second page has the single row M100. The next two
  // categories hold exactly a page, and a page and a half.
  FileMany(kProductLookupMetals, u"M", 0x1000, 101);
  FileMany(kProductLookupForex, u"F", 0x2000, 100);
  FileMany(kReference, u"R", 0x3000, 150);
  Run(2, [&](CDlgProduct& d) -> INT_PTR {
    // 101 codes: the first page, Next stays enabled.
    EXPECT_EQ(Column(d, 0).size(), 100u);
    EXPECT_TRUE(Enabled(d.m_btnNext));
    EXPECT_FALSE(Enabled(d.m_btnPrev));
    Post(d, CDlgProduct::kNextMessage);
    EXPECT_EQ(Column(d, 0), (std::vector<std::u16string>{u"M100"}));
    EXPECT_FALSE(Enabled(d.m_btnNext));
    EXPECT_TRUE(Enabled(d.m_btnPrev));
    // Back from page start 100: positions 0-99, Prev off, Next on.
    Post(d, CDlgProduct::kPrevMessage);
    const std::vector<std::u16string> first = Column(d, 0);
    EXPECT_EQ(first.size(), 100u);
    // An EXPECT does not stop the test, and front() of an empty vector is undefined, so the ends
    // are looked at just when there are rows.
    if (!first.empty()) {
      EXPECT_EQ(first.front(), u"M000");
      EXPECT_EQ(first.back(), u"M099");
    }
    EXPECT_FALSE(Enabled(d.m_btnPrev));
    EXPECT_TRUE(Enabled(d.m_btnNext));
    // Exactly 100 codes: Next goes off at the first filling.
    d.m_tabBar.SetCurSel(1);
    PumpMessages();
    EXPECT_EQ(Column(d, 0).size(), 100u);
    EXPECT_FALSE(Enabled(d.m_btnNext));
    // A tab switch on the second page lists positions 0-199 of the new category; the page
    // start stays and Prev stays enabled.
    d.m_tabBar.SetCurSel(0);
    PumpMessages();
    Post(d, CDlgProduct::kNextMessage);
    d.m_tabBar.SetCurSel(2);
    PumpMessages();
    // The old start of 100 is kept over the switch, so the filling runs up to position 199. The
    // category has 150 codes, and all of them are listed.
    EXPECT_EQ(d.m_nPageStart, 100);
    EXPECT_EQ(Column(d, 0).size(), 150u);
    EXPECT_TRUE(Enabled(d.m_btnPrev));
    return IDCANCEL;
  });
}

TEST_F(ProductLookupTest, RowsPassTheCompanyAndTradeTestsOnlyOnTheFirstFilling) {
  // Energy's kind byte is 3: a trade product needs its product and the product's information.
  File({{0x10, u"AU", u"黄金", u"Gold", kEnergy}, {0x11, u"AG", u"白银", u"Silver", kEnergy},
        {0x12, u"CU", u"铜", u"Copper", kEnergy}});
  // AddProduct files the product under the key made from its text. The dialog looks it up by
  // dictionary code, so it is moved to 0x10 on the next line, which leaves the old key without a
  // product.
  trading.AddProduct("AU", 2, 1).codeId = 0x10;
  trading.products[0x10] = std::move(trading.products[FakeTrading::Code("AU")]);
  trading.products[0x11] = std::make_unique<ProductEntry>();  // no information
  // Metals: by tradability and company byte; the futures code of the English name converts.
  File({{0x20, u"XAU", u"伦敦金", u"Gold", kProductLookupMetals, 1},
        {0x21, u"XAG", u"伦敦银", u"Silver", kProductLookupMetals, 2},
        {0x22, u"XPT/X", u"铂金", u"CLF6", kProductLookupMetals, 3}});
  File({{0x23, u"XPD", u"钯金", u"Palladium", kProductLookupMetals, 1}}, false);
  // This product's name would give XPT, but the English name CLF6 is a futures code and wins: CL
  // becomes USOil, F6 January 2016, together USOil1601.
  trading.products[0x22] = std::make_unique<ProductEntry>();
  trading.products[0x22]->name = "FX/XPT";
  trading.products[0x20] = std::make_unique<ProductEntry>();
  // The part after the slash is what the code column shows: XAUUSD, not the dictionary's XAU.
  trading.products[0x20]->name = "GOLD/XAUUSD";

  WriteIni(SelectBlock({{kEnergy, 1}, {kProductLookupMetals, 1}}));
  Run(2, [&](CDlgProduct& d) -> INT_PTR {
    EXPECT_EQ(Column(d, 0), (std::vector<std::u16string>{u"AU"}));  // product name without "/"
    // The third column holds the pinyin initials of the name: 黄金, huang jin, gives HJ.
    EXPECT_EQ(Column(d, 2), (std::vector<std::u16string>{u"HJ"}));
    d.m_tabBar.SetCurSel(1);
    PumpMessages();
    // Company mask 1: 0x21 (company byte 2) is left out, 0x23 is not tradable.
    EXPECT_EQ(Column(d, 0), (std::vector<std::u16string>{u"XAUUSD", u"USOil1601"}));
    EXPECT_EQ(Column(d, 1), (std::vector<std::u16string>{u"伦敦金", u"铂金"}));
    EXPECT_EQ(Column(d, 2), (std::vector<std::u16string>{u"LDJ", u"BJ"}));
    // Next and Prev list every dictionary entry of the page without the tests.
    Post(d, CDlgProduct::kNextMessage);
    Post(d, CDlgProduct::kPrevMessage);
    // All four entries are back, also the other company's and the one that is not tradable. They
    // stand in the order of their dictionary texts (XAG, XAU, XPD, XPT/X), not of the texts shown,
    // so USOil1601 comes last.
    EXPECT_EQ(Column(d, 0), (std::vector<std::u16string>{u"XAG", u"XAUUSD", u"XPD", u"USOil1601"}));
    return IDCANCEL;
  });
}

TEST_F(ProductLookupTest, QuerySearchesTheDictionaryAndDisablesPaging) {
  FileMany(kProductLookupMetals, u"M", 0x1000, 120);
  File({{0x50, u"XAUUSD", u"黄金", u"Gold", kProductLookupMetals}, {0x51, u"XAGUSD", u"白银", u"Silver", kProductLookupMetals},
        {0x52, u"XAUEUR", u"欧元金", u"Gold EUR", kProductLookupMetals, 2}, {0x53, u"XAUJPY", u"日元金", u"Gold JPY", kProductLookupMetals}});
  // 0x53 is left out on purpose: it matches the query XA but has no product. 0x52 has one and
  // fails by its company byte 2 instead, so the two reasons are tested apart.
  for (auto [code, name] : {std::pair{0x50, "XAUUSD"}, {0x51, "XAGUSD"}, {0x52, "XAUEUR"}}) {
    trading.products[code] = std::make_unique<ProductEntry>();
    trading.products[code]->name = name;
  }
  WriteIni(SelectBlock({{kProductLookupMetals, 1}}));
  Run(2, [&](CDlgProduct& d) -> INT_PTR {
    // The first page as it opened: 100 of the 124 metals codes. The steps below that expect no
    // rows of their own compare with it.
    const std::vector<std::u16string> page = Column(d, 0);
    EXPECT_TRUE(Enabled(d.m_btnNext));
    struct Step {
      const char16_t* text;
      std::vector<std::u16string> rows;  // empty: the category's first page
      int boxes;
    } steps[] = {
        {u"黄", {}, 1},
        // In code-text order; 0x52 is another company's, 0x53 has no product.
        {u"XA", {u"XAGUSD", u"XAUUSD"}, 1},
        {u"", {}, 1},
    };
    // boxes is not cleared between the steps, so its count of 1 after the later ones says that
    // neither a valid nor an empty query shows a text.
    for (const Step& s : steps) {
      SCOPED_TRACE(CString(s.text).ToUtf8());
      Query(d, s.text);
      EXPECT_EQ(Column(d, 0), s.rows.empty() ? page : s.rows);
      EXPECT_EQ(int(boxes.size()), s.boxes);
    }
    EXPECT_EQ(boxes.front(), u"请输入字母或数字");
    // Return in the query box runs the search as its button does: the list shows what matches.
    Query(d, u"");
    // The list was put back to the category's page just before, so the two rows expected below can
    // come from the Return key alone and not from the earlier search.
    d.SetDlgItemText(CDlgProduct::kQueryEditId, u"XA");
    const HWND query = ::GetDlgItem(d.m_hWnd, CDlgProduct::kQueryEditId);
    ::SetFocus(query);
    input::Key(query, Qt::Key_Return);
    PumpMessages();
    EXPECT_EQ(Column(d, 0), (std::vector<std::u16string>{u"XAGUSD", u"XAUUSD"})) << "Return in the query box did not search";
    EXPECT_TRUE(d.IsWindowVisible()) << "Return in the query box closed the lookup";
    // After a search both paging buttons stay off, also once the category is listed again.
    EXPECT_FALSE(Enabled(d.m_btnPrev));
    EXPECT_FALSE(Enabled(d.m_btnNext));
    return IDCANCEL;
  });
}

TEST_F(ProductLookupTest, TakingARowFollowsTheMode) {
  // Two entries that differ in their class byte, 1 and 8. The ini puts class 8 on tab 0 and class
  // 1 on tab 1, so a case picks the class by its tab.
  File({{0x60, u"CLS1", u"一类", u"One", 0x010301}, {0x61, u"CLS8", u"八类", u"Eight", 0x080301}});
  WriteIni(SelectBlock({{kProductLookupMetals, 1}, {0x010301, 1}}));
  // Mode 0 accepts class 1 alone and mode 1 refuses it; 2, 3 and 7 take the row of either tab they
  // are tried with. Mode -1 closes with OK without a row. A result of -2 means that OnOK refused
  // and left the dialog open.
  struct Case {
    int mode;
    int row;  // the focused row (0: none)
    int tab;
    INT_PTR result;
    const char16_t* box;  // text shown, null for none
    int code;             // the selected entry after DoModal
    const char16_t* caption;
  } cases[] = {
      {-1, 0, 0, IDOK, nullptr, 0, u"代码查询"},
      {0, 0, 0, -2, u"请先选择一个商品", 0, u"选择商品"},
      {0, 1, 0, -2, u"只能选择该类商品", 0, u"选择商品"},
      {0, 1, 1, IDOK, nullptr, 0x60, u"选择商品"},
      {1, 1, 1, -2, u"不能选择该类商品", 0, u"选择商品"},
      {1, 1, 0, IDOK, nullptr, 0x61, u"选择商品"},
      {2, 1, 1, IDOK, nullptr, 0x60, u"选择商品"},
      {3, 1, 0, IDOK, nullptr, 0x61, u"叠加商品"},
      {7, 1, 1, IDOK, nullptr, 0x60, u"代码查询"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.tab);
    boxes.clear();
    // Declared outside Run, because the selected entry is read after DoModal has returned.
    CDlgProduct dialog(&parent);
    const INT_PTR result = Run(
        c.mode,
        [&](CDlgProduct& d) -> INT_PTR {
          // Mode 1 opens on the second tab and the other modes on the first; only afterwards does
          // the case switch to its own tab.
          EXPECT_EQ(d.m_tabBar.m_nCurSel, c.mode == 1 ? 1 : 0);
          CString caption;
          d.GetWindowText(caption);
          EXPECT_EQ(caption, CString(c.caption));
          d.m_tabBar.SetCurSel(c.tab);
          PumpMessages();
          if (c.row) Focus(d, c.row);
          d.OnOK();
          return -2;  // still open unless OnOK ended it
        },
        &dialog);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(boxes, c.box ? std::vector<std::u16string>{c.box} : std::vector<std::u16string>{});
    if (c.code) {
      ASSERT_NE(dialog.GetSelectedEntry(), nullptr);
      EXPECT_EQ(dialog.GetSelectedEntry()->nCodeId, c.code);
      EXPECT_EQ(dialog.GetSelectedEntry()->byType[2], c.code == 0x60 ? 1 : 8);
    }
  }
  // A double click takes the row, except when only browsing.
  for (int mode : {-1, 2}) {
    const INT_PTR result = Run(mode, [&](CDlgProduct& d) -> INT_PTR {
      Focus(d, 1);
      // Built by hand as the grid would send it: window, control id and the double-click code. Row
      // 1 was focused before, since that is the row to be taken.
      NMHDR hdr{d.m_grid.m_hWnd, CDlgProduct::kGridId, UINT(NM_DBLCLK)};
      d.SendMessage(WM_NOTIFY, CDlgProduct::kGridId, LPARAM(&hdr));
      return -2;
    });
    EXPECT_EQ(result, mode == -1 ? -2 : IDOK) << mode;
  }
}

TEST_F(ProductLookupTest, LayoutAndSkinnedButtons) {
  File({{0x50, u"XAUUSD", u"黄金", u"Gold", kProductLookupMetals}});
  const INT_PTR result = Run(-1, [&](CDlgProduct& d) -> INT_PTR {
    CRect window, client;
    d.GetWindowRect(&window);
    d.GetClientRect(&client);
    // SetWindowPos takes the outer size, so the frame's share, window minus client, is added to
    // reach a client area of exactly 550 by 400.
    d.SetWindowPos(nullptr, 0, 0, 550 + window.Width() - client.Width(), 400 + window.Height() - client.Height(),
                   SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    d.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(550, 400));
    auto placed = [&](CWnd& w) {
      CRect rc;
      w.GetWindowRect(&rc);
      d.ScreenToClient(&rc);
      return rc;
    };
    // Ten units of margin on both sides: 550 - 10 = 540. The grid starts where the tab bar ends,
    // at 35, and is one unit narrower at each side.
    EXPECT_EQ(placed(d.m_tabBar), CRect(10, 10, 540, 35));
    EXPECT_EQ(placed(d.m_grid), CRect(11, 35, 539, 316));
    // A skinned button covers a plain one of the same id. The plain one must exist, be hidden and
    // have the same rectangle.
    struct Button {
      CPngButtonEx& button;
      UINT id, message;
    } buttons[] = {{d.m_btnOk, IDOK, 1135}, {d.m_btnPrev, CDlgProduct::kPrevId, 1136},
                   {d.m_btnNext, CDlgProduct::kNextId, 1137}, {d.m_btnQuery, CDlgProduct::kQueryId, 1138}};
    for (Button& b : buttons) {
      EXPECT_EQ(b.button.m_nNotifyMessage, b.message);
      HWND plain = nullptr;
      // Two children share the id, so asking for it by GetDlgItem could return the skinned button;
      // walking the children and passing over that one finds the plain one.
      for (HWND h = ::GetWindow(d.m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h != b.button.m_hWnd && ::GetDlgCtrlID(h) == int(b.id)) plain = h;
      EXPECT_NE(plain, nullptr) << b.id;
      if (!plain) continue;
      EXPECT_FALSE(::IsWindowVisible(plain)) << b.id;
      CRect rc;
      ::GetWindowRect(plain, &rc);
      d.ScreenToClient(&rc);
      EXPECT_EQ(placed(b.button), rc) << b.id;
    }
    // The skinned Query button posts its notice, and the dialog searches.
    Focus(d, 1);
    d.SetDlgItemText(CDlgProduct::kQueryEditId, u"黄");
    Click(d.m_btnQuery);
    // 黄 is neither a letter nor a digit, so the one recorded box proves that the click reached the
    // search.
    EXPECT_EQ(boxes.size(), 1u);
    Click(d.m_btnOk);
    return -2;
  });
  EXPECT_EQ(result, IDOK);
}

TEST_F(ProductLookupTest, PicturesOfBothSkins) {
  File({{0x50, u"XAUUSD", u"现货黄金", u"Gold", kProductLookupMetals}, {0x51, u"XAGUSD", u"现货白银", u"Silver", kProductLookupMetals},
        {0x52, u"EURUSD", u"欧元美元", u"EUR", kProductLookupForex}, {0x53, u"GBPUSD", u"英镑美元", u"GBP", kProductLookupForex}});
  WriteIni(SelectBlock({{kProductLookupMetals, 1}, {kProductLookupForex, 1}}));
  // The theme is set before the dialog is opened, so the window is built in that skin; 1 gives the
  // white picture, 0 the black one.
  for (int theme : {0, 1}) {
    SetTheme(theme);
    Run(2, [&](CDlgProduct& d) -> INT_PTR {
      Focus(d, 2);
      // Selects row 2 over columns 0 to 2, so the picture shows the highlight across the whole
      // row.
      d.m_grid.SetSelectedRange(2, 0, 2, 2);
      PumpMessages();
      const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/product-lookup-" +
                               (theme ? "white" : "black") + ".png";
      EXPECT_TRUE(RenderWindowToPng(&d, path));
      return IDCANCEL;
    });
  }
}

// The keys table's row (support/WindowKeysTable.h): the product lookup over the parent, whose box
// has the keyboard; its first tab lists codes, so the keys walk real rows.
TEST_F(ProductLookupTest, ByTheKeys) {
  FileMany(kProductLookupMetals, u"M", 0x1000, 3);
  CWnd box;
  // Gives the parent a box that holds the keyboard, so there is a place for the focus to return to
  // once the lookup closes.
  ASSERT_TRUE(keystable::KeysInABoxOf(parent, box));
  // The opener makes a new dialog for each run and leaves its mode at the default; DoModal returns
  // when the keys have closed it.
  keystable::Row row{"CDlgProduct", "", [&] {
                       CDlgProduct d(&parent);
                       return keystable::Ran(d.DoModal());
                     }, {CDlgProduct::kQueryEditId, CDlgProduct::kTabBarId, IDOK, CDlgProduct::kQueryId,
                         CDlgProduct::kGridId}};
  // Return in the query box is its template's default, the search.
  row.confirm = CDlgProduct::kQueryId, row.cancel = 0;
  keystable::CheckRow(row);
  wordstable::CheckRows({row});
}

}  // namespace
