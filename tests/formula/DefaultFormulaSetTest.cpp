/*
 * Loads the generated default formula file through the same serializer the program uses and checks
 * what the registry then holds. Before each test the fixture copies that file into a temporary
 * home and fills a registry from it, so the tests share no state. They look up formulas by name
 * for their pane, group and texts, compile every body, run one formula over bars, and send the
 * whole set through a save and a reload.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FormulaTestSupport.h"
#include "formula/FormulaFunctions.h"
#include "formula/FormulaSet.h"
#include "formula/FormularComputeParent.h"
#include "marketdata/FormulaRegistry.h"
#include "support/TempHome.h"

namespace {

// The indicator names the charts know (their value formats), in that table's order.
const char16_t* const kChartIndicators[] = {
    u"DDI",    u"DMI",    u"DMA",   u"MACD", u"MTM",  u"PRICEOSC", u"STD",   u"TRIX",  u"VMACD", u"BIAS", u"B3612",
    u"CCI",    u"DBCD",   u"DPO",   u"KD",   u"KDJ",  u"LW&R",     u"SI",    u"ROC",   u"RSI",   u"SLOWKD",
    u"SRDM",   u"VROC",   u"VRSI",  u"W&R",  u"ARBR", u"CR",       u"PSY",   u"VR",    u"ASI",   u"OBV",
    u"PVT",    u"SOBV",   u"WVAD",  u"AMOUNT", u"MFI", u"OI",      u"VOL",   u"ATR",   u"AD",    u"MI",
    u"MICD",   u"RC",     u"RCCD",  u"SRMI", u"ZDZB", u"QHLSR",    u"QSS",   u"SHORT", u"LONG",  u"BDDTQ"};
const char16_t* const kMainPane[] = {u"MA",  u"BOLL", u"MIKE", u"ENV",   u"PBX",  u"SAR",
                                     u"BBI", u"BBIBOLL", u"CDP", u"DKX", u"EXPMA", u"RAIL"};
// Both directions are checked against this table: each name has isCommon 1, and the sum of
// isCommon over the registry equals the table's 15 entries, so a further formula marked common
// fails the test.
const char16_t* const kCommon[] = {u"MA",  u"BOLL", u"MIKE", u"BBI",  u"VOL",  u"MACD", u"RSI", u"KD",
                                   u"KDJ", u"W&R",  u"LW&R", u"ARBR", u"BIAS", u"OBV",  u"CCI"};

class DefaultFormulaSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestServices();
    std::string bytes;
    std::ifstream in(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A fatal failure in SetUp also skips the test body, so a missing or empty file is reported
    // once here rather than as failed lookups later.
    ASSERT_FALSE(bytes.empty()) << "the build generates DATA/Formular";
    home_.Write("DATA/Formular", bytes);
    // The first argument picks the direction: true fills the registry from the files, false writes
    // it out, as the save test does. The default file must already be in the temporary home at
    // this point.
    SerializeFormularSet(true, registry_, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  }
  TempHome home_;
  CFormulaRegistry registry_;
};

TEST_F(DefaultFormulaSetTest, HoldsTheChartIndicatorsAndTheMainPaneGroup) {
  // The total closes the set: 51 chart indicators, 12 main pane formulas and the 4 names looked up
  // singly below make 67. A formula added to the file needs this number changed, even when its
  // name is in none of the tables.
  EXPECT_EQ(registry_.GetFormulaCount(), 67);
  for (const char16_t* name : kChartIndicators) {
    const CFormularContent* r = registry_.FindFormula(name);
    ASSERT_NE(r, nullptr) << CString(name).ToUtf8();
    EXPECT_EQ(r->onMainChart, 0) << CString(name).ToUtf8();
  }
  for (const char16_t* name : kMainPane) {
    const CFormularContent* r = registry_.FindFormula(name);
    ASSERT_NE(r, nullptr) << CString(name).ToUtf8();
    EXPECT_EQ(r->onMainChart, 1) << CString(name).ToUtf8();
  }
  for (const char16_t* name : {u"ADTM", u"ZIG", u"ZVOL", u"ZAMOUNT"}) EXPECT_NE(registry_.FindFormula(name), nullptr);
  int common = 0;
  for (int i = 0; i < registry_.GetFormulaCount(); ++i) {
    const CFormularContent& r = *registry_.GetFormulaAt(i);
    EXPECT_EQ(r.isSystem, 1);
    EXPECT_TRUE(std::all_of(r.periodEnabled.begin(), r.periodEnabled.end(), [](auto b) { return b == 1; }));
    for (int l = 0; l < 3; ++l) {
      EXPECT_FALSE(r.descriptionByLang[std::size_t(l)].IsEmpty()) << r.name.ToUtf8();
      EXPECT_FALSE(r.categoryByLang[std::size_t(l)].IsEmpty()) << r.name.ToUtf8();
    }
    common += r.isCommon;
  }
  EXPECT_EQ(common, int(std::size(kCommon)));
  for (const char16_t* name : kCommon) EXPECT_EQ(registry_.FindFormula(name)->isCommon, 1);
  EXPECT_EQ(registry_.FindFormula(u"MA")->description, CString(u"均线"));
  EXPECT_EQ(registry_.FindFormula(u"W&R")->description, CString(u"威廉指标"));
  EXPECT_EQ(registry_.FindFormula(u"RSI")->categoryByLang[2], CString(u"Counter-Trend"));
}

TEST_F(DefaultFormulaSetTest, TheTerminalsOwnDefinitionsSaySoInEveryLanguage) {
  // Indicators defined for this terminal, whose names a trader could take for standard ones.
  const char16_t* const own[] = {u"QHLSR", u"QSS",  u"LONG", u"SHORT",  u"BDDTQ",
                                 u"SOBV",  u"RAIL", u"ZVOL", u"ZAMOUNT"};
  const char16_t* const marks[] = {u"本终端自定", u"本終端自定", u"This terminal's own definition"};
  for (const char16_t* name : own) {
    SCOPED_TRACE(CString(name).ToUtf8());
    const CFormularContent* r = registry_.FindFormula(name);
    ASSERT_NE(r, nullptr);
    // Find must return 0, so the mark has to open the explanation, not just occur in it. The first
    // two languages share one wording and index 2 is English.
    for (std::size_t l = 0; l < 3; ++l) EXPECT_EQ(r->explanationByLang[l].Find(marks[l]), 0) << "language " << l;
    EXPECT_EQ(r->GetNotes(), r->explanationByLang[0]);
  }
}

TEST_F(DefaultFormulaSetTest, EveryFormulaCompiles) {
  for (int i = 0; i < registry_.GetFormulaCount(); ++i) {
    const CFormularContent& r = *registry_.GetFormulaAt(i);
    KLineBar bar;
    bar.intVolume = -1;
    CFormularComputeParent check(0, 0, &bar, r.body);
    // Parameters are added before Compile so that the body can refer to them by name. The value 1
    // is enough for each, since no formula is run here.
    for (int p = 0; p < r.paramCount; ++p) EXPECT_EQ(check.AddParameter(r.paramName[std::size_t(p)], 1), 0);
    check.Compile();
    // An errorPosition of -1 means the compile met no error; the text id is printed to tell which
    // error it was.
    EXPECT_EQ(check.errorPosition, -1) << r.name.ToUtf8() << " " << check.errorTextId;
    EXPECT_GE(check.lineCount, 1) << r.name.ToUtf8();
  }
}

TEST_F(DefaultFormulaSetTest, OpenInterestHasNoValues) {
  const CFormularContent* oi = registry_.FindFormula(u"OI");
  ASSERT_NE(oi, nullptr);
  EXPECT_NE(oi->descriptionByLang[2].Find(u"not reported"), -1);
  const auto bars = FortyBars();
  IndicatorResultSet set;
  // Having no data is not a failed run: the call returns true and the set still has its one line,
  // but that line's range does not extend past its begin and valid is 0.
  ASSERT_TRUE(registry_.RunFormula(u"OI", bars.data(), 40, 5, 0, 40, 0, &set));
  ASSERT_EQ(set.lineCount, 1);
  EXPECT_GE(set.lines[0].begin, set.lines[0].end);
  EXPECT_EQ(set.valid, 0);
}

TEST_F(DefaultFormulaSetTest, SaveAndReloadGiveEqualRecords) {
  SerializeFormularSet(false, registry_, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  // Without this check the reload could fall back to the default file, which would give equal
  // records too and hide a save that wrote nothing.
  ASSERT_TRUE(home_.Exists("UserData/trader/formular.dat"));
  CFormulaRegistry again;
  SerializeFormularSet(true, again, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  ASSERT_EQ(again.GetFormulaCount(), registry_.GetFormulaCount());
  // Records are compared index by index, so the saved file has to keep their order as well as
  // their contents.
  for (int i = 0; i < again.GetFormulaCount(); ++i)
    EXPECT_TRUE(*again.GetFormulaAt(i) == *registry_.GetFormulaAt(i)) << again.GetFormulaAt(i)->name.ToUtf8();
}

}  // namespace
