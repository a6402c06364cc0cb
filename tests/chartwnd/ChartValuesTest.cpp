/*
 * Checks how chart values turn into text, how the indicator table hangs together, and how the
 * reference line dialog reads and returns prices. The formatting tests call the function directly
 * with a table of cases, and repeat them under a locale with a decimal comma. The dialog tests run
 * on the chart fixture and install a modal answerer, a callback that stands in for the user: it
 * reads the fields, types into them and sends OK or Cancel. That callback is shared by all
 * dialogs, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ChartTestKit.h"
#include "chartwnd/ChartValues.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/qt/WndHarness.h"
#include "support/TempHome.h"

namespace {

// priceDecimals matters in the kind -1 rows. For kinds 0 and up the number of decimals follows
// from the kind, which is why kind 3 prints "999.500" although the row passes 0.
struct ValueCase {
  const char* name;
  int kind;
  float value;
  int priceDecimals;
  const char* text;
};

// From a thousand up, the value is divided and loses its trailing zeros: 1500 becomes 1.5K and
// 2000000 becomes 2M, not 2.00M. Below that the decimals stay fixed, so 999.987 rounds to 999.99.
// The tiny negative rows make sure that a value rounded to zero shows no minus sign.
const ValueCase kValueCases[] = {
    {"millions", 2, 1234567.0f, 0, "1.23M"},
    {"whole millions", 2, 2000000.0f, 0, "2M"},
    {"thousands", 2, 1500.0f, 0, "1.5K"},
    {"negative thousands", 2, -1500.0f, 0, "-1.5K"},
    {"below a thousand", 2, 999.987f, 0, "999.99"},
    {"tiny negative", 2, -5e-9f, 0, "0.00"},
    {"no decimals", 0, 12.6f, 0, "13"},
    {"three decimals", 3, 999.5f, 0, "999.500"},
    {"a thousand ignores the decimals", 3, 1000.0f, 0, "1K"},
    {"one million", 1, 1000000.0f, 0, "1M"},
    {"ten and a half millions", 1, 10500000.0f, 0, "10.5M"},
    {"price", -1, 1.23456f, 3, "1.235"},
    {"price, no value", -1, NoValueFloat, 3, "---"},
    {"price, tiny negative", -1, -5e-9f, 3, "0.000"},
};

// The table once as it stands, and once where a decimal comma would show (when the system has such
// a locale): the code never consults the locale.
TEST(ChartValuesTest, FormatChartValueByKind) {
  auto check = [](const char* where) {
    SCOPED_TRACE(where);
    for (const ValueCase& c : kValueCases) {
      CString out;
      EXPECT_EQ(FormatChartValue(out, c.kind, c.value, c.priceDecimals).ToUtf8(), c.text) << c.name;
    }
    // Only kind -1 tests the no-value pattern; -2 and -3 are exactly the market side's formatters.
    CString out;
    EXPECT_NE(FormatChartValue(out, 2, NoValueFloat, 0), CString(u"---"));
    for (float v : {0.0f, 0.3f, 999.0f, 1500.0f, -2500000.0f, NoValueFloat}) {
      CString expected, expectedOrDash;
      FormatVolume(expected, v);
      FormatVolumeOrDash(expectedOrDash, v);
      EXPECT_EQ(FormatChartValue(out, kChartValueVolume, v, 2), expected) << v;
      EXPECT_EQ(FormatChartValue(out, kChartValueVolumeOrDash, v, 2), expectedOrDash) << v;
    }
  };
  check("C locale");
  // Copied into a string because the pointer setlocale returns may be overwritten by the next
  // call.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* comma : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    // setlocale returns null and changes nothing when the locale is not installed. The first one
    // that works is checked; with none of them, the test ends after the C locale pass.
    if (!std::setlocale(LC_NUMERIC, comma)) continue;
    check(comma);
    break;
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(ChartValuesTest, LevelledIndicatorsShareOneLevelList) {
  int levelled = 0;
  for (const IndicatorInfo& row : IndicatorInfoTable) {
    if (row.levelCount == 0) {
      EXPECT_EQ(row.levels, nullptr) << CString(row.name).ToUtf8();
      continue;
    }
    ++levelled;
    EXPECT_EQ(row.levelCount, 5);
    // Compares the pointer, not the contents: the levelled rows have to point to the one shared
    // array.
    EXPECT_EQ(row.levels, IndicatorLevels) << CString(row.name).ToUtf8();
  }
  EXPECT_EQ(levelled, 8);
  // Address equality shows that the lookup returns the row inside the table rather than a copy.
  EXPECT_EQ(FindIndicatorInfo(u"BDDTQ"), &IndicatorInfoTable.back());
  EXPECT_EQ(FindIndicatorInfo(u"W&R"), FindIndicatorInfo(u"W&R")) << "the same record every time";
  EXPECT_EQ(FindIndicatorInfo(u""), nullptr);
}

// Every row names a formula of the shipped default set.
TEST(ChartValuesTest, EveryIndicatorRowIsAFormulaOfTheDefaultSet) {
  TempHome home;
  CFormulaRegistry registry;
  SerializeFormularSet(true, registry, CString::FromUtf8(home.Path("UserData/none/formular.dat")),
                       CString::FromUtf8(VRM2_PROGRAM_DIR "/DATA/Formular"));
  // Stops here when nothing was loaded; otherwise the loop would report a failure for each row and
  // bury the cause.
  ASSERT_GT(registry.GetFormulaCount(), 0) << "the build generates DATA/Formular";
  for (const IndicatorInfo& row : IndicatorInfoTable)
    EXPECT_NE(registry.FindFormula(row.name), nullptr) << CString(row.name).ToUtf8();
}

class ReferenceLineDlgTest : public ChartScreenTest {
 protected:
  void TearDown() override {
    // The answerers capture the fixture or locals of the test by reference, so none may stay
    // installed once the test body has ended.
    CDialog::SetModalAnswerer(nullptr);
    ChartScreenTest::TearDown();
  }
  FakeQuotes quotes;
};

TEST_F(ReferenceLineDlgTest, ShowsThePricesAndTakesBackThePlainNumbers) {
  quotes.AddProduct(0x554158, 8, 2, u"Gold");
  CReferenceLineDlg dlg(&view);
  dlg.m_nProductId = 0x554158;
  // Ten prices for eight fields: the last two have no field to show them. The 0 in second place
  // appears as "---", and the product's two digits turn 1850.5 into "1850.50".
  dlg.m_prices = {1850.5f, 0.0f, 1790.25f, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<const char16_t*> typed = {u"1850.5", u"", u"abc", u"1790", u"  12 ", u"-12", u"---", u"1.2.3"};
  std::vector<CString> shown;
  CString title, ok, cancel;
  // Runs while DoModal has the dialog open. Each field is read before it is overwritten, so shown
  // holds what the dialog displayed and typed what it gets back.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    for (int i = 0; i < 8; ++i) {
      CString text;
      d.GetDlgItemText(int(CReferenceLineDlg::kFirstEditId) + i, text);
      shown.push_back(text);
      d.SetDlgItemText(int(CReferenceLineDlg::kFirstEditId) + i, typed[std::size_t(i)]);
    }
    d.GetWindowText(title);
    d.GetDlgItemText(IDOK, ok);
    d.GetDlgItemText(IDCANCEL, cancel);
    d.SendMessage(WM_COMMAND, IDOK, 0);
    // The value returned here differs from the command on purpose: the IDOK expected from DoModal
    // can then come only from the command.
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, (std::vector<CString>{u"1850.50", u"---", u"1790.25", u"1.00", u"2.00", u"3.00", u"4.00", u"5.00"}));
  EXPECT_EQ(title, CString(u"参考线"));
  EXPECT_EQ(ok, CString(u"确定"));
  EXPECT_EQ(cancel, CString(u"取消"));
  // Of the eight entries three survive: "1850.5", "1790" and "  12 ", whose spaces are dropped.
  // Empty, "abc", "-12", "---" and "1.2.3" are left out, and the list closes up without gaps.
  EXPECT_EQ(dlg.m_prices, (std::vector<float>{1850.5f, 1790.0f, 12.0f}));

  // Cancel leaves the list as it was given.
  CReferenceLineDlg second(&view);
  second.m_nProductId = 0x554158;
  second.m_prices = {1850.5f, 1820.0f, 1790.25f};
  CDialog::SetModalAnswerer([this](CDialog& d) -> INT_PTR {
    EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, OutputPath("reference-lines.png")));
    // An edit made before Cancel, so that the unchanged list below proves the typed 99 was
    // discarded.
    d.SetDlgItemText(int(CReferenceLineDlg::kFirstEditId), u"99");
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    return IDCANCEL;
  });
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_EQ(second.m_prices, (std::vector<float>{1850.5f, 1820.0f, 1790.25f}));
}

TEST(ReferenceLineEntries, OnlyPlainNumbersAreTaken) {
  const struct {
    const char16_t* text;
    bool taken;
  } cases[] = {
      {u"1850.5", true}, {u"0.5", true},  {u"5.", true},    {u".5", true},   {u"12", true},
      {u"", false},      {u".", false},   {u"1.2.3", false}, {u"-12", false}, {u"abc", false},
      {u"1 2", false},   {u"1e3", false}, {u"---", false},  {u"+1", false},
  };
  // An entry needs at least one digit and has at most one point, on either side of the digits.
  // Signs, exponents and inner spaces are refused, although a general number parser would accept
  // "+1" and "1e3".
  for (const auto& c : cases) EXPECT_EQ(IsDigitsAndPoints(c.text), c.taken) << CString(c.text).ToUtf8();
}

}  // namespace
