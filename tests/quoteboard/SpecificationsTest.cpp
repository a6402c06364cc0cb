// The contract specification: the rows built from the JSON sheet over a fake account context (a
// table of sheets and accounts), the dialog's grid, the margin-level button with and without its
// picture, the runner the trading controller calls, and pictures of the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <filesystem>

#include "TileTestKit.h"
#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/DlgSpecifications.h"
#include "support/WndTestKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"
#include "trading/PellantDlg.h"
#include "trading/QuoteBoardSeam.h"

namespace {

// Together with SetTimeZone(8) in SetUp this gives the closing row "64503:x=06:13:20"; change the
// time or the zone and that expectation changes too.
constexpr __int64 kDealListTime = 1700000000;  // 2023-11-14 22:13:20 UTC, 06:13:20 at UTC+8

// SetUp hands these ids to LoadFixtureLanguage, and the expectations then read each text as
// "<id>:x". An id that a test expects in that form belongs in this list.
const std::vector<int> kSheetTexts = {7510,  23711, 40621, 60748, 63300, 63303, 64400, 64406, 64409, 64412,
                                      64415, 64451, 64457, 64460, 64463, 64466, 64469, 64472, 64475, 64503,
                                      64506, 64509, 64512, 64515, 64518, 64521, 64524, 64527, 64600};

// The symbol id is fixed at 7 because the sheet's "symbolID" is 7 and FakeContext returns levels
// for that id alone.
VRM2_SYMBOL_MARGIN_LEVEL Level(DWORD uid, double low, double high, double margin, WORD hedged) {
  VRM2_SYMBOL_MARGIN_LEVEL l;
  l.uID = uid, l.symbolid = 7, l.RangeMin = low, l.RangeMax = high, l.MarginInit = margin, l.hedged = hedged;
  return l;
}

// Stands in for the account. Tests set its public fields before they build rows or run the dialog;
// the answers are plain enough to recognise in the expected text.
class FakeContext : public ISpecificationContext {
 public:
  bool UsesMarginLevels() override { return levelMode; }
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> GetMarginLevels(int symbolId) override {
    // Any other id gets an empty list, so rows built with an id not taken from the sheet would
    // show no levels.
    return symbolId == 7 ? levels : std::vector<VRM2_SYMBOL_MARGIN_LEVEL>{};
  }
  // The factor 7 makes a conversion visible: a margin of 1000 must show as 7000.00, and a level of
  // 1500 as 10500.00. A figure that stays the same was not converted.
  double ConvertUsdToAccountCurrency(double amount) override { return amount * 7; }
  CString GetAccountCurrency() override { return currency; }
  bool GetDictionaryType(int productId, int* typeCode) override {
    // Only the product that Build and Run use by default is known. For another one the answer is
    // false and *typeCode is left untouched.
    if (productId != 0x313031) return false;
    *typeCode = dictionaryType;
    return true;
  }
  __int64 GetDealListTime() override { return kDealListTime; }

  bool levelMode = false;
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
  CString currency = u"EUR";
  // With this type the stop range row 64406 is present; the case that sets 0x80306 expects it to
  // be gone.
  int dictionaryType = 0x80301;
};

// A sheet as the trading session writes it, with `extra` keys replacing or adding to it.
std::string Sheet(const std::string& extra = "", const std::string& symbolType = "0") {
  // `symbolType` is pasted in as raw JSON, so "1" gives a number while R"("1")" gives a string,
  // which one case uses to test a value of the wrong type.
  std::string text = R"({"symbolID":7,"showName":"现货黄金","pointDiff":"浮动","digits":2,"minSLRange":"5.0点",)"
                     R"("contractSize":"100.00","baseCurrency":"XAU","profitCurrency":"USD","marginCurrency":"USD",)"
                     R"("marginInitial":1000,"holidayMarginInitial":3000,"marginHedged":25,"minVolume":"0.01",)"
                     R"("maxVolume":"50.00","volumeStep":"0.01","buyRate":"-1.25%","saleRate":"0.50%",)"
                     R"("threeDayInterest":"周三","showEndTime":1,"endTime":"2027-01-15 08:00:00",)"
                     R"("tradeTime":["","01:00-24:00. ","01:00-24:00. ","01:00-24:00. ","01:00-24:00. ","01:00-24:00. ","00:00-05:00. "],)"
                     R"("symbolType":)" + symbolType;
  // `extra` must start with a comma, as it follows the symbolType value directly. A key it repeats
  // then stands twice in the object, and the cases count on the later one winning:
  // "marginCurrency":"CNY" after "USD" must read as CNY.
  return text + extra + "}";
}

// "<label id>=value" per row; the fixture texts are "<id>:x".
std::vector<std::string> Rows(const SpecificationSheet& sheet) {
  // Rows without a label come out starting with "=", such as "=周一:01:00-24:00. " for the second
  // trading day.
  std::vector<std::string> out;
  for (const SpecificationRow& r : sheet.rows) out.push_back(r.label.ToUtf8() + "=" + r.value.ToUtf8());
  return out;
}
// Gives the value of the first row with this label. An absent row reads as "(none)", which keeps
// it apart from a row whose value is empty, as in the case where tradeTime is no array.
std::string Row(const SpecificationSheet& sheet, const std::string& label) {
  for (const std::string& r : Rows(sheet))
    if (r.rfind(label + "=", 0) == 0) return r.substr(label.size() + 1);
  return "(none)";
}

// Each test gets its own home directory and fake context, while skin, time zone, language and the
// modal answerer are shared by the whole process. SetUp gives the shared ones known values and
// TearDown puts them back.
class SpecificationsTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    LoadFixtureLanguage(home, {}, kSheetTexts);
    CColorManager::GetInstance()->m_nSkin = 1;
    SetTimeZone(8);
  }
  void TearDown() override {
    CColorManager::GetInstance()->m_nSkin = 0;
    SetTimeZone(0);
    // The answerer holds references to locals of the test or of Run, which are gone by now; a
    // dialog shown later must not call it.
    CDialog::SetModalAnswerer(nullptr);
    // Takes back what RegisterSpecificationsDialog sets in the controller test, so that no later
    // test finds a dialog registered.
    SetSpecificationsDialog(nullptr);
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    delete CClientConfig::GetInstance();
    WndTest::TearDown();
  }
  // Builds the rows without any window. The context's fields are read during this call, so set
  // them first.
  SpecificationSheet Build(const std::string& json, int product = 0x313031) {
    return BuildSpecificationRows(json, product, context);
  }
  // Runs the dialog over the sheet; `act` sees it open.
  void Run(const std::string& json, const std::function<void(CDlgSpecifications&)>& act) {
    CDlgSpecifications dialog;
    dialog.m_nProductId = 0x313031;
    dialog.m_pContext = &context;
    dialog.SetReplyText(json);
    CDialog::SetModalAnswerer([&](CDialog& shown) {
      // Lets messages still waiting from the opening be handled, so that `act` sees the dialog
      // laid out.
      PumpMessages();
      act(static_cast<CDlgSpecifications&>(shown));
      return IDOK;
    });
    dialog.DoModal();
  }

  TempHome home;
  FakeContext context;
};

TEST_F(SpecificationsTest, RowsOfAFixedMarginDollarAccount) {
  const SpecificationSheet sheet = Build(Sheet());
  EXPECT_TRUE(sheet.valid);
  EXPECT_EQ(sheet.caption, CString(u"7510:x"));
  EXPECT_EQ(sheet.title, CString(u"现货黄金"));
  // The whole list is compared, so order counts and an extra row fails. Adjacent literals join
  // into one entry: "64457:x=1000.00" "64463:x/手" is the figure followed by the unit text, split
  // so the digits do not run together. tradeTime starts on Sunday, whose empty string leaves "周日:"
  // bare. Although showEndTime is 1 there is no 60748 row, since symbolType is 0.
  EXPECT_EQ(Rows(sheet), (std::vector<std::string>{
                             "64409:x=100.00", "64412:x=XAU", "64415:x=USD", "64524:x=2", "64400:x=浮动",
                             "64521:x=0.01手 ~ 50.00手", "64406:x=5.0点", "64518:x=0.01手",
                             "64457:x=1000.00" "64463:x/手", "64460:x=3000.00" "64463:x/手", "64512:x=64515:x25%",
                             "64509:x=-1.25% / 0.50%", "64451:x=周三", "64506:x=周日:", "=周一:01:00-24:00. ",
                             "=周二:01:00-24:00. ", "=周三:01:00-24:00. ", "=周四:01:00-24:00. ", "=周五:01:00-24:00. ",
                             "=周六:00:00-05:00. ", "64503:x=06:13:20"}));
}

// The units and day names the rows add to the sheet's figures, in each interface language.
TEST_F(SpecificationsTest, UnitsAndDayNamesReadInTheInterfaceLanguage) {
  // The labels stay "<id>:x" in every language here; what changes is the wording around the
  // figures. That includes words the sheet itself brings in Chinese: "5.0点" becomes "5.0點" or "5.0
  // points", and "周三" becomes "週三" or "Wed".
  const struct {
    int language;
    std::vector<std::string> rows;
  } cases[] = {
      {1,
       {"64521:x=0.01手 ~ 50.00手", "64518:x=0.01手", "64457:x=1000.00" "64463:x/手", "64451:x=週三", "64506:x=週日:",
        "=週一:01:00-24:00. ", "64406:x=5.0點"}},
      {2,
       {"64521:x=0.01 lots ~ 50.00 lots", "64518:x=0.01 lots", "64457:x=1000.00" "64463:x/lot", "64451:x=Wed",
        "64506:x=Sun:", "=Mon:01:00-24:00. ", "64406:x=5.0 points"}},
  };
  for (const auto& c : cases) {
    // The language has to be set before Build, because the rows hold finished text.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    const std::vector<std::string> rows = Rows(Build(Sheet()));
    for (const std::string& row : c.rows)
      EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << c.language << ": " << row;
  }
  // The other expectations are written for language 0.
  CLangPublic::GetInstance()->SetLanguage(0);
}

TEST_F(SpecificationsTest, RowsFollowTheSheetAndTheAccount) {
  // Deliberately out of order, to tell two rules apart: the table is sorted by range, so the
  // margin row shows 1000 from the level starting at 1, while the hedged margin comes from the
  // first one as stored, hence 40%.
  const std::vector<VRM2_SYMBOL_MARGIN_LEVEL> three = {Level(3, 10, 100, 3000, 40), Level(1, 1, 5, 1000, 20),
                                                       Level(2, 5, 10, 2000, 30)};
  // One variation of sheet and account, with only the rows it affects. Margins of 1000 and 3000 in
  // CNY become 7000.00 and 21000.00 with the unit text 64466 instead of 64463. In level mode HKD
  // amounts stay as they are, while JPY ones are converted and carry the account's EUR. An empty
  // level list gives a margin of 0.00 and falls back to the sheet's hedged 25%.
  struct Case {
    const char* what;
    std::string json;
    bool levelMode;
    std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
    int dictionaryType;
    std::vector<std::pair<std::string, std::string>> rows;  // label -> value ("(none)": absent)
  } cases[] = {
      {"symbolType 1: the margin currency instead of base and profit", Sheet("", "1"), false, {}, 0x80301,
       {{"64527:x", "USD"}, {"64412:x", "(none)"}, {"64415:x", "(none)"}}},
      {"reference category: no stop range", Sheet(), false, {}, 0x80306, {{"64406:x", "(none)"}}},
      {"CNY margins are converted", Sheet(R"(,"marginCurrency":"CNY")"), false, {}, 0x80301,
       {{"64457:x", "7000.0064466:x/手"}, {"64460:x", "21000.0064466:x/手"}}},
      {"another currency: no margin rows", Sheet(R"(,"marginCurrency":"EUR")"), false, {}, 0x80301,
       {{"64457:x", "(none)"}, {"64460:x", "(none)"}}},
      {"three levels: sorted, a header and the last open-ended; hedged from the store's first", Sheet(), true, three,
       0x80301,
       {{"64457:x", "64469:x1000.0064463:x/手"}, {"64460:x", "(none)"}, {"64512:x", "64515:x40%"}}},
      {"one level", Sheet(), true, {Level(1, 0, 100, 1500, 10)}, 0x80301, {{"64457:x", "1500.0064463:x/手"}}},
      {"levels without any", Sheet(), true, {}, 0x80301, {{"64457:x", "0.0064463:x/手"}, {"64512:x", "64515:x25%"}}},
      {"levels in HKD", Sheet(R"(,"marginCurrency":"HKD")"), true, {Level(1, 0, 100, 1500, 10)}, 0x80301,
       {{"64457:x", "1500.00HKD/手"}}},
      {"levels in another currency: the account's, converted", Sheet(R"(,"marginCurrency":"JPY")"), true,
       {Level(1, 0, 100, 1500, 10)}, 0x80301, {{"64457:x", "10500.00EUR/手"}}},
      {"end time with symbolType 2", Sheet("", "2"), false, {}, 0x80301, {{"60748:x", "2027-01-15 08:00:00"}}},
      {"no end time with symbolType 1", Sheet("", "1"), false, {}, 0x80301, {{"60748:x", "(none)"}}},
      {"end time switched off", Sheet(R"(,"showEndTime":false)", "2"), false, {}, 0x80301, {{"60748:x", "(none)"}}},
      {"nine trade-time elements fill the seven days", Sheet(R"(,"tradeTime":["a","b","c","d","e","f","g","h","i"])"),
       false, {}, 0x80301, {{"64506:x", "周日:a"}}},
      {"a trade time that is no array: seven empty days", Sheet(R"(,"tradeTime":"all week")"), false, {}, 0x80301,
       {{"64506:x", ""}}},
      {"values of another type count as absent", Sheet(R"(,"digits":"2","contractSize":[1],"maxVolume":{"a":1})"),
       false, {}, 0x80301, {{"64524:x", "0"}, {"64409:x", ""}, {"64521:x", "0.01手 ~ 手"}}},
      {"a symbolType of another type reads as 0", Sheet(R"(,"marginInitial":"1000")", R"("1")"), false, {}, 0x80301,
       {{"64412:x", "XAU"}, {"64457:x", "0.0064463:x/手"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three settings are written for each case, so nothing carries over from the case before.
    context.levelMode = c.levelMode;
    context.levels = c.levels;
    context.dictionaryType = c.dictionaryType;
    const SpecificationSheet sheet = Build(c.json);
    ASSERT_TRUE(sheet.valid);
    for (const auto& [label, value] : c.rows) EXPECT_EQ(Row(sheet, label), value) << label;
    // Seven trading-time rows, labelled only the first, whatever the sheet holds.
    std::vector<std::string> days;
    bool inDays = false;
    for (const SpecificationRow& r : sheet.rows) {
      // Switches on at the label 64506 and stays on while labels are empty; the next labelled row,
      // 64503, switches it off. That collects Sunday to Saturday.
      inDays = r.label == CString(u"64506:x") || (inDays && r.label.IsEmpty());
      if (inDays) days.push_back(r.value.ToUtf8());
    }
    EXPECT_EQ(days.size(), 7u);
    // The element "i" marks the case with nine trade times: Saturday takes the seventh, "g", and
    // "h" and "i" are dropped.
    if (c.json.find("\"i\"") != std::string::npos) {
      EXPECT_EQ(days.back(), "周六:g");
    }
    // Without an array the seven rows remain but are wholly empty, without even a day name.
    if (c.json.find("all week") != std::string::npos) {
      EXPECT_EQ(days, std::vector<std::string>(7));
    }
  }

  // The level table itself: header and level rows after the margin row.
  context.levelMode = true;
  context.levels = three;
  const SpecificationSheet sheet = Build(Sheet());
  // Leaves only the rows belonging to the level table, in their order in the sheet.
  std::vector<SpecificationRow> table;
  for (std::size_t i = 0; i < sheet.rows.size(); ++i)
    if (sheet.rows[i].kind != SpecificationRow::kPlain) table.push_back(sheet.rows[i]);
  using R = SpecificationRow;
  // A level's lower bound is exclusive and its upper one inclusive, so 5 lots fall in the first
  // level. The last level shows only ">10.00"; its stored upper bound of 100 does not appear. The
  // "|" parts the range from the margin within one value.
  EXPECT_EQ(table, (std::vector<R>{{u"64457:x", u"64469:x1000.0064463:x/手", R::kLevelMargin, 3},
                                   {u"", u"40621:x64472:x|64475:x", R::kLevelHeader, 0},
                                   {u"", u"1.00<40621:x≤5.00|1000.0064463:x/手", R::kLevel, 0},
                                   {u"", u"5.00<40621:x≤10.00|2000.0064463:x/手", R::kLevel, 0},
                                   {u"", u"40621:x>10.00|3000.0064463:x/手", R::kLevel, 0}}));
}

TEST_F(SpecificationsTest, TextThatIsNoJsonObjectGivesNothing) {
  // The five texts are: nothing, an object cut short, an array, a bare number, and no JSON at all.
  // The array and the number parse well but are still refused, as the top level must be an object.
  for (const char* text : {"", "{\"symbolID\":", "[1,2]", "42", "not json"}) {
    SCOPED_TRACE(text);
    const SpecificationSheet sheet = Build(text);
    EXPECT_FALSE(sheet.valid);
    EXPECT_TRUE(sheet.rows.empty());
    EXPECT_TRUE(sheet.caption.IsEmpty());
    EXPECT_TRUE(sheet.title.IsEmpty());
  }
  // The dialog itself still opens on such text. The one row left in its grid is the header row.
  Run("not json", [](CDlgSpecifications& d) {
    EXPECT_EQ(d.m_grid.GetRowCount(), 1);
    CString caption, title;
    d.GetWindowText(caption);
    d.GetDlgItemText(CDlgSpecifications::kTitleId, title);
    EXPECT_TRUE(caption.IsEmpty());
    EXPECT_TRUE(title.IsEmpty());
  });
}

TEST_F(SpecificationsTest, TheMarginButtonFoldsTheLevelRows) {
  context.levelMode = true;
  context.levels = {Level(1, 1, 5, 1000, 20), Level(2, 5, 10, 2000, 30), Level(3, 10, 100, 3000, 40)};
  // The button must work the same whether or not its bitmap can be loaded.
  for (bool picture : {true, false}) {
    SCOPED_TRACE(picture);
    // Clears the bitmap copied in the first pass; otherwise the second would still find it.
    std::filesystem::remove_all(home.Path("img"));
    if (picture) {
      home.MakeDir("img");
      std::filesystem::copy(VRM2_PROGRAM_DIR "/img/cell-right-btn.bmp", home.Path("img/cell-right-btn.bmp"));
    }
    Run(Sheet(), [&](CDlgSpecifications& d) {
      CGridCtrl& grid = d.m_grid;
      CRect rc;
      grid.GetWindowRect(&rc);
      d.ScreenToClient(&rc);
      // In the dialog's client coordinates: 340 pixels wide, of which the two columns take 105 +
      // 216 = 321.
      EXPECT_EQ(rc, CRect(5, 40, 345, 550));
      EXPECT_EQ(grid.GetColumnWidth(0), 105);
      EXPECT_EQ(grid.GetColumnWidth(1), 216);
      EXPECT_EQ(grid.GetItemText(0, 0), CString(u"63300:x"));
      EXPECT_EQ(grid.GetItemText(0, 1), CString(u"63303:x"));
      int margin = -1;
      // Row 0 holds the column headings, so the search starts at 1, and -1 can only mean that the
      // row was not found.
      for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetItemText(r, 0) == CString(u"64457:x")) margin = r;
      // A failing ASSERT leaves only this lambda; the dialog then closes normally and the loop
      // goes on.
      ASSERT_GT(margin, 0);
      // COLORREF keeps red in the lowest byte, so 0xEE8541 is red 0x41, green 0x85, blue 0xEE: a
      // blue. In the same way 0xFFF0E6 below is a pale blue.
      EXPECT_EQ(grid.GetCell(margin, 1)->GetTextClr(), COLORREF(0xEE8541));
      EXPECT_EQ(grid.GetCell(margin, 1)->GetToggleTag(), 3);
      EXPECT_EQ(grid.GetItemBkColour(margin + 1, 1), COLORREF(0xFFF0E6));
      // Heights of the four rows under the margin row: the table's header and its three levels. A
      // folded row stays in the grid with height 0, so row numbers do not shift.
      auto heights = [&] {
        std::vector<int> out;
        for (int r = margin + 1; r <= margin + 4; ++r) out.push_back(grid.GetRowHeight(r));
        return out;
      };
      EXPECT_EQ(heights(), (std::vector<int>{26, 26, 26, 26}));
      grid.SetFocusCell(margin, 1);
      CRect cell;
      grid.GetCellRect(margin, 1, &cell);
      // The table starts open, so the first click folds it and the second opens it again. The
      // cell's rectangle can be used for both, because the margin row lies above the rows that
      // fold.
      for (std::vector<int> expected : {std::vector<int>{0, 0, 0, 0}, std::vector<int>{26, 26, 26, 26}}) {
        // OnClick is called directly with a point 5 pixels inside the cell's top right corner,
        // where the button sits.
        grid.GetCell(margin, 1)->OnClick(CPoint(cell.right - 5, cell.top + 5), &grid, &cell);
        PumpMessages();
        EXPECT_EQ(heights(), expected);
      }
      EXPECT_EQ(grid.GetRowHeight(margin + 5), 26) << "the row after the table stays";
    });
  }
}

// Writes four pictures, open and folded for each skin, for a person to look at. The test checks
// that they could be written, not what they show.
TEST_F(SpecificationsTest, PicturesOfGoldWithThreeLevelsInBothSkins) {
  // Here the program's own language files replace the fixture texts, so that the pictures show
  // real words.
  std::filesystem::copy(VRM2_PROGRAM_DIR "/lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  home.MakeDir("img");
  std::filesystem::copy(VRM2_PROGRAM_DIR "/img/cell-right-btn.bmp", home.Path("img/cell-right-btn.bmp"));
  // Texts already loaded from the fixture would otherwise stay in use; both singletons are dropped
  // before the language is chosen again.
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  CLangPublic::GetInstance()->SetLanguage(0);
  context.levelMode = true;
  context.levels = {Level(1, 0, 5, 1000, 20), Level(2, 5, 20, 2000, 20), Level(3, 20, 100, 4000, 20)};
  const std::string dir = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/";
  std::filesystem::create_directories(dir);
  for (int skin : {0, 1}) {
    CColorManager::GetInstance()->m_nSkin = skin;
    const std::string name = dir + "specifications-" + (skin ? "white" : "black");
    Run(Sheet(), [&](CDlgSpecifications& d) {
      EXPECT_TRUE(RenderWindowToPng(&d, name + "-expanded.png"));
      CGridCtrl& grid = d.m_grid;
      // Finds the margin row by its toggle tag, since with the real texts its label is no longer
      // "64457:x".
      for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetCell(r, 1)->GetToggleTag() == 3) {
          CRect cell;
          grid.GetCellRect(r, 1, &cell);
          grid.SetFocusCell(r, 1);
          grid.GetCell(r, 1)->OnClick(cell.CenterPoint(), &grid, &cell);
        }
      PumpMessages();
      EXPECT_TRUE(RenderWindowToPng(&d, name + "-collapsed.png"));
    });
  }
}

// Each column as wide as its longest words in each language (text widths from fixed advances of 8
// pixels): the English "Min. stop distance" and "Swap (long/short)" were cut in 105 pixels while
// the values had room. The Chinese words keep the columns' 105 and 216 pixels. The note under the
// grid reads on the dark skin's grey, a contrast of at least 4.5 : 1 (its red was 2 : 1); the light
// skin keeps its red.
TEST_F(SpecificationsTest, TheItemsShowWholeAndTheNoteReadsOnTheDarkSkin) {
  FixedTextMetrics metrics(8, 16);
  // Declared after `metrics`, so it is destroyed first and never outlives the object it points to.
  ScopedTextMetrics useMetrics(&metrics);
  std::filesystem::copy(VRM2_PROGRAM_DIR "/lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  // The WCAG contrast of two colours.
  const auto luminance = [](QRgb c) {
    // Turns an sRGB channel of 0 to 255 into linear light between 0 and 1, which the weights for
    // red, green and blue need.
    const auto linear = [](int v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
  };
  // The order of the two colours does not matter. The result runs from 1 for equal colours to 21
  // for black on white: 1.05 / 0.05.
  const auto contrast = [&](QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  const struct {
    int language, skin;
    const char16_t* item;  // an item that must show whole
    bool designWidths;     // the columns keep 105 and 216
    double noteContrast;   // the least contrast of the note's strokes; 0: the given red
  } rows[] = {
      {2, 0, u"Min. stop distance", false, 4.5},
      {2, 1, u"Swap (long/short)", false, 0},
      {0, 0, u"止损止盈最小距离", true, 4.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.language) + (row.skin ? " light" : " dark"));
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    CColorManager::GetInstance()->m_nSkin = row.skin;
    Run(Sheet(), [&](CDlgSpecifications& d) {
      CGridCtrl& grid = d.m_grid;
      int items = 0, values = 0;
      bool found = false;
      for (int r = 1; r < grid.GetRowCount(); ++r) {
        // With fixed advances a text is 8 pixels per character: "Min. stop distance" has 18, so it
        // needs 144 and does not fit in 105. The eight Chinese characters of the third case need
        // only 64.
        items = std::max(items, 8 * grid.GetItemText(r, 0).GetLength());
        values = std::max(values, 8 * grid.GetItemText(r, 1).GetLength());
        found = found || grid.GetItemText(r, 0) == CString(row.item);
      }
      EXPECT_TRUE(found) << "no item " << CString(row.item).ToUtf8();
      // Room for the words and a few pixels either side, in a grid that holds both columns.
      EXPECT_GE(grid.GetColumnWidth(0), items + 8) << "an item is cut";
      EXPECT_GE(grid.GetColumnWidth(1), values + 8) << "a value is cut";
      // Columns may grow beyond the design's 105 + 216 = 321 pixels but not shrink below that sum.
      EXPECT_GE(grid.GetColumnWidth(0) + grid.GetColumnWidth(1), 321);
      CRect inside;
      grid.GetClientRect(&inside);
      EXPECT_GE(inside.Width(), grid.GetColumnWidth(0) + grid.GetColumnWidth(1)) << "the grid cuts its columns";
      if (row.designWidths) {
        EXPECT_EQ(grid.GetColumnWidth(0), 105);
        EXPECT_EQ(grid.GetColumnWidth(1), 216);
      }
      // The note's strokes: their colour farthest from the background (the colour most of the
      // note's box has).
      const QImage picture = RenderWindow(d.m_hWnd).convertToFormat(QImage::Format_RGB32);
      CRect note;
      d.GetDlgItem(int(CDlgSpecifications::kNoteId))->GetWindowRect(&note);
      // Brings the note's screen rectangle into the dialog's coordinates, which are used to index
      // the picture.
      d.ScreenToClient(&note);
      std::map<QRgb, int> colours;
      for (int y = note.top; y < note.bottom; ++y)
        for (int x = note.left; x < note.right; ++x) ++colours[picture.pixel(x, y)];
      QRgb background = 0, ink = 0;
      int most = 0;
      for (const auto& [colour, count] : colours)
        if (count > most) most = count, background = colour;
      // The first colour is taken whatever it is, then gives way to any with more contrast. The
      // background has a contrast of 1 with itself, so any other colour beats it.
      for (const auto& [colour, count] : colours)
        if (contrast(colour, background) > contrast(ink, background) || ink == 0) ink = colour;
      // A single colour in the box means that nothing was drawn there.
      ASSERT_GT(colours.size(), 1u) << "no note";
      if (row.noteContrast > 0) {
        EXPECT_GE(contrast(ink, background), row.noteContrast) << std::hex << "ink " << ink << " on " << background;
      } else {
        // Its strongest stroke: the given red but for the smoothing of the letters' edges.
        EXPECT_LE(std::abs(qRed(ink) - 0xFE) + std::abs(qGreen(ink) - 0x01) + std::abs(qBlue(ink)), 12)
            << std::hex << "ink " << ink;
      }
    });
  }
  CColorManager::GetInstance()->m_nSkin = 1;
  CLangPublic::GetInstance()->SetLanguage(0);
}

TEST_F(SpecificationsTest, TheControllerOpensTheRegisteredDialogOnlyForASheet) {
  RegisterSpecificationsDialog();
  std::vector<int> opened;
  // Replaces the real modal loop: it notes which product was opened and checks that the sheet's
  // text arrives unchanged.
  CDialog::SetModalAnswerer([&](CDialog& d) {
    auto& dialog = static_cast<CDlgSpecifications&>(d);
    opened.push_back(dialog.m_nProductId);
    EXPECT_EQ(dialog.m_strReply, Sheet());
    return IDOK;
  });
  EXPECT_TRUE(RunSpecificationsDialog(0x313031, Sheet(), nullptr));
  EXPECT_EQ(opened, std::vector<int>{0x313031});
  // The store knows no such product: no sheet, no dialog.
  CPellantDlg controller;
  controller.ShowProductSpecifications(0x999999);
  // Still one entry, the one from the direct call above; the controller added none.
  EXPECT_EQ(opened.size(), 1u);
}

// The keys table's row (support/WindowKeysTable.h): the specification of gold over a window whose
// box has the keyboard; Tab walks the sheet's grid and OK.
TEST_F(SpecificationsTest, ByTheKeys) {
  keystable::KeysOwner owner;
  ASSERT_TRUE(owner.Create());
  // The lambda makes a new dialog on each call, so the row can be run repeatedly. It borrows
  // `owner` and the fixture's context, which both outlive the checks below.
  keystable::Row row{"CDlgSpecifications", "", [&] {
                       CDlgSpecifications dialog;
                       dialog.m_pParentWnd = &owner.window;
                       dialog.m_nProductId = 0x313031;
                       dialog.m_pContext = &context;
                       dialog.SetReplyText(Sheet());
                       return keystable::Ran(dialog.DoModal());
                     }, {CDlgSpecifications::kGridId, IDOK}};
  row.cancel = 0;
  row.opensOn = IDOK;
  keystable::CheckRow(row);
  wordstable::CheckRows({row});
}

}  // namespace
