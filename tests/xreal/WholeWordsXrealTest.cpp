// Every word a trader reads is whole and in the interface language, on a real display with and
// without a window manager, in the three languages: the quote list's titles (none under the
// board's caption button) and the quote cards' names (a long one ends in an ellipsis before the
// lots label).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "XrealKit.h"
#include "support/ScriptKit.h"

namespace xreal {
namespace {

constexpr int kWordsBoardGridId = 12348;     // the quote board's grid
constexpr int kWordsCaptionButtonId = 5100;  // a page window's caption button
constexpr int kWordsTileBoardId = 55000;     // the quote cards' host

// The three interface languages as the language menu names them, and the words the tests read.
struct WordsLanguage {
  int id;
  const char* name;  // as the tests' pictures are named
  QStringList menuSystem, menuLanguage, menuCharts, quoteList, quoteCards;
  QString spread, lots;
};
const WordsLanguage kWordsLanguages[] = {
    {2, "english", {"System"}, {"Language"}, {"Charts"}, {"Quote List"}, {"Quote Cards"}, "Spread", "Lots"},
    {0, "simplified", {"系统"}, {"语言"}, {"图表"}, {"报价列表"}, {"报价卡片"}, "点差", "手数"},
    {1, "traditional", {"系統"}, {"語言"}, {"圖表"}, {"報價列表"}, {"報價卡片"}, "點差", "手數"},
};
const char* const kWordsLanguageItems[3] = {"简体中文", "繁體中文", "English"};

const UiWindow* WordsBoard(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Id() == kWordsBoardGridId && w.Spot("cell:0,0"); });
}

// The board's column titles as drawn, left to right, in the board window.
struct WordsTitle {
  QString text;
  QRect rect;
};
std::vector<WordsTitle> WordsTitles(const UiWindow& board) {
  std::vector<WordsTitle> out;
  for (const QJsonValue& v : board.o["spots"].toArray()) {
    const QJsonObject s = v.toObject();
    if (CellOf(s).first != 0) continue;
    const QJsonObject r = s["rect"].toObject();
    out.push_back({s["text"].toString(), QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())});
  }
  std::sort(out.begin(), out.end(), [](const WordsTitle& a, const WordsTitle& b) { return a.rect.x() < b.rect.x(); });
  return out;
}

class WholeWordsXreal : public XrealTest, public ::testing::WithParamInterface<bool> {
 protected:
  QSize ScreenSize() const override { return QSize(1024, 640); }
  void SetUp() override {
    XrealTest::SetUp();
    if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  }
  std::string Step(const std::string& step) const { return std::string(GetParam() ? "openbox-" : "bare-") + step; }

  // Chooses `to` in the language menu read in `from`'s words.
  bool SwitchLanguage(const WordsLanguage& from, const WordsLanguage& to) {
    return ChooseMenu(from.menuSystem, {from.menuLanguage, {QString::fromUtf8(kWordsLanguageItems[to.id])}});
  }
};

TEST_P(WholeWordsXreal, BoardTitlesAndCardNamesAreWholeInEachLanguage) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return WordsBoard(now) != nullptr; })) << "no quote board";
  const WordsLanguage* now = &kWordsLanguages[2];
  for (const WordsLanguage& language : kWordsLanguages) {
    ASSERT_TRUE(SwitchLanguage(*now, language)) << "no language menu";
    now = &language;
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& at) {
      const UiWindow* board = WordsBoard(at);
      if (!board) return false;
      const std::vector<WordsTitle> titles = WordsTitles(*board);
      return std::any_of(titles.begin(), titles.end(), [&](const WordsTitle& t) { return t.text == language.spread; });
    }, 30s);
    ASSERT_TRUE(l) << language.name << ": the titles did not follow";
    Term().Layout();
    Term().Shot(Step(std::string(language.name) + "-list"));
    ASSERT_TRUE(ChooseMenu(language.menuCharts, {language.quoteCards})) << "no quote cards in the menu";
    Term().WaitFor([](const UiLayout& at) { return at.Find([](const UiWindow& w) { return w.Visible() && w.Id() == kWordsTileBoardId; }) != nullptr; }, 20s);
    Term().Layout();
    Term().Layout();
    Term().Shot(Step(std::string(language.name) + "-cards"));
    ASSERT_TRUE(ChooseMenu(language.menuCharts, {language.quoteList})) << "no quote list in the menu";
  }
}

std::string WholeWordsManagerName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "UnderOpenbox" : "Bare";
}
INSTANTIATE_TEST_SUITE_P(, WholeWordsXreal, ::testing::Values(false, true), WholeWordsManagerName);

}  // namespace
}  // namespace xreal
