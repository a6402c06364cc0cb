// The default indicators over 300 bars of a seeded random walk, against values computed apart from
// the engine from the indicators' textbook definitions (tests/fixtures/formula-crosscheck).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "FormulaTestSupport.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "support/TempHome.h"

namespace {

// Checks the formula engine against tables of numbers read from CSV files. The fixture puts the
// built formula set into a temporary home, loads it into a registry and reads the bars; each run
// then fills a fresh result set. Lines are paired with the table's columns by position and
// compared in name, first bar, end and value. A second test runs every formula of the set and asks
// only whether something is drawn.
const std::string kFolder = std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/formula-crosscheck/";

// Splits at plain commas, without quoting. Blank cells are kept, since a blank means "no value at
// this bar".
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  // getline gives no cell after a final comma: "7,1.5," would yield two cells, and the last line's
  // blank would be lost. An empty text gives no cells at all.
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

// Skips the header and takes seven columns in fixed order: time, open, high, low, close, volume,
// amount. A missing file gives no bars, which the count check in SetUp catches.
std::vector<KLineBar> ReadBars() {
  std::ifstream in(kFolder + "bars.csv");
  std::string line;
  std::getline(in, line);
  std::vector<KLineBar> bars;
  while (std::getline(in, line)) {
    const auto cells = SplitCsv(line);
    KLineBar b;
    b.time = std::uint32_t(std::stoul(cells[0]));
    b.open = float(std::strtod(cells[1].c_str(), nullptr));
    b.high = float(std::strtod(cells[2].c_str(), nullptr));
    b.low = float(std::strtod(cells[3].c_str(), nullptr));
    b.close = float(std::strtod(cells[4].c_str(), nullptr));
    b.volume = float(std::strtod(cells[5].c_str(), nullptr));
    b.amount = float(std::strtod(cells[6].c_str(), nullptr));
    // The whole-number volume is taken from the float one, dropping any fraction, so that a
    // formula reading either sees the same bar.
    b.intVolume = std::int32_t(b.volume);
    bars.push_back(b);
  }
  return bars;
}

// One expected line: its name, first bar and the values from there on.
struct ExpectedLine {
  std::string name;
  // Stays -1 until the first filled cell is met.
  int begin = -1;
  std::vector<double> values;  // indexed by bar
};

// The first column is the bar's index and each further column is one line. With the header
// "BAR,A,B" the row "4,,2.5" leaves A without a beginning and makes B begin at bar 4. A row must
// not have more cells than the header, as the cell's position picks the line.
std::vector<ExpectedLine> ReadExpected(const std::string& file) {
  std::ifstream in(kFolder + "expected/" + file);
  std::string line;
  std::getline(in, line);
  std::vector<ExpectedLine> lines;
  const auto header = SplitCsv(line);
  for (std::size_t k = 1; k < header.size(); ++k) lines.push_back({header[k], -1, {}});
  while (std::getline(in, line)) {
    const auto cells = SplitCsv(line);
    const int bar = std::stoi(cells[0]);
    for (std::size_t k = 1; k < cells.size(); ++k) {
      ExpectedLine& e = lines[k - 1];
      // Grows the line before the blank is skipped, so `values` can be indexed by bar directly;
      // bars without a value hold 0.
      e.values.resize(std::size_t(bar) + 1, 0.0);
      if (cells[k].empty()) continue;
      if (e.begin < 0) e.begin = bar;
      e.values[std::size_t(bar)] = std::strtod(cells[k].c_str(), nullptr);
    }
  }
  return lines;
}

class IndicatorCrossCheck : public ::testing::Test {
 protected:
  // The set has to be in the temporary home before it is loaded, because the paths come from the
  // program's own path functions. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    UseTestServices();
    std::ifstream in(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << "the build generates DATA/Formular";
    home_.Write("DATA/Formular", bytes);
    SerializeFormularSet(true, registry_, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
    bars_ = ReadBars();
    ASSERT_EQ(bars_.size(), 300u);
  }

  // Runs `name` as a chart does (a result set of its own, every bar and the empty one past them).
  bool Run(const CString& name) {
    // A new set for each run, so no line of the formula before can remain. References into the old
    // set end here.
    set_ = std::make_unique<IndicatorResultSet>();
    const int count = int(bars_.size());
    return registry_.RunFormula(name, bars_.data(), count, 5, 0, count, 0, set_.get());
  }

  // Declared first and so destroyed last: the folder is there as long as the registry is.
  TempHome home_;
  CFormulaRegistry registry_;
  std::vector<KLineBar> bars_;
  std::unique_ptr<IndicatorResultSet> set_;
};

TEST_F(IndicatorCrossCheck, CommonIndicatorsMatchTheirTextbookValues) {
  // One-line formulas of the three averages, beside the default set's own.
  registry_.AddFormula(MakeRecord(u"MA7", u"MA7:MA(CLOSE,7);").release());
  // release() gives up the owning pointer, as AddFormula takes a raw one.
  registry_.AddFormula(MakeRecord(u"EMA12", u"EMA12:EMA(CLOSE,12);").release());
  registry_.AddFormula(MakeRecord(u"SMA73", u"SMA73:SMA(CLOSE,7,3);").release());
  const struct {
    const char16_t* formula;
    const char* file;
  } kCases[] = {
      {u"MA", "MA.csv"},     {u"MA7", "MA7.csv"},   {u"EMA12", "EMA12.csv"}, {u"SMA73", "SMA73.csv"},
      {u"MACD", "MACD.csv"}, {u"KDJ", "KDJ.csv"},   {u"RSI", "RSI.csv"},     {u"BOLL", "BOLL.csv"},
      {u"W&R", "WR.csv"},    {u"BIAS", "BIAS.csv"}, {u"CCI", "CCI.csv"},     {u"ATR", "ATR.csv"},
      {u"OBV", "OBV.csv"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const auto expected = ReadExpected(c.file);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(Run(c.formula));
    // Must hold before the loop, which uses one index for both the columns and the lines.
    ASSERT_EQ(set_->lineCount, int(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const ExpectedLine& e = expected[k];
      const IndicatorLine& line = set_->lines[k];
      SCOPED_TRACE(e.name);
      CString name = line.name;  // the engine reads the text lower-cased
      EXPECT_EQ(name.MakeUpper().ToUtf8(), e.name);
      ASSERT_EQ(line.begin, e.begin);
      ASSERT_EQ(line.end, 300);
      int mismatches = 0;
      // Stops after five wrong bars, so a line that is off everywhere does not flood the log.
      for (int i = e.begin; i < 300 && mismatches < 5; ++i) {
        const double want = e.values[std::size_t(i)], got = line.values[i];
        // The tolerance is relative to the larger value: 3e-6 at 3000. Two zeros pass, but a tiny
        // value against an exact zero does not, and a NaN fails because its comparison is false.
        const bool close = std::fabs(got - want) <= 1e-9 * std::max(std::fabs(got), std::fabs(want));
        EXPECT_TRUE(close) << "bar " << i << ": " << got << " against " << want;
        mismatches += !close;
      }
    }
  }
}

TEST_F(IndicatorCrossCheck, EveryDefaultFormulaRunsOverTheBars) {
  for (int i = 0; i < registry_.GetFormulaCount(); ++i) {
    const CString name = registry_.GetFormulaAt(i)->name;
    SCOPED_TRACE(name.ToUtf8());
    ASSERT_TRUE(Run(name));
    bool anyValues = false;
    // A line whose begin equals its end holds no bar; one non-empty line is enough.
    for (int k = 0; k < set_->lineCount; ++k) anyValues |= set_->lines[k].begin < set_->lines[k].end;
    // OI has no source of open interest and by design draws nothing.
    EXPECT_EQ(anyValues, name != CString(u"OI"));
  }
}

}  // namespace
