// No Chinese word is written into the program's code as a text a user reads in every language:
// a shown word comes from the language tables or from a LanguageText triple. The check reads the
// sources; what may stay (log lines, font faces, dialog templates the dialogs replace, keys the
// broker, the web pages or stored files know the word by) is listed below with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramSources.h"
#include "support/ScriptKit.h"

namespace {


// Statements whose Chinese words are not interface text: log lines; font face names; the words of
// a dialog template (each dialog sets its labels from the tables when it opens); the account pages'
// keys (the web pages are found by their simplified name); the trade summary lines (the summary page
// parses their words); trade message lines (the message log writes their traditional and English
// twins when it takes them).
const std::regex kCodeLiteralsKeptStatement(
    R"(\b(WriteLog|WriteUpdateLog|OutputDebugStringW?|TraceAppCall|printf|CreateFont|CreateFontW|lfFaceName|)"
    R"(FaceName|t\.Add|t\.caption|OpenAccountMenuPage|FrameAccountPage|AppendSummaryLine|SetStatusText|)"
    R"(Quoted|m\.title\w*|m\.text\w*)\b)");

// Font faces: names, never drawn.
const std::set<std::string> kCodeLiteralsFontFaces = {"宋体", "微软雅黑"};

// Words that stay in Chinese, file by file ("" keeps every word of the file).
struct CodeLiteralsKept {
  const char* file;
  const char* words;
};
const CodeLiteralsKept kCodeLiteralsKept[] = {
    // Tables that hold each language's words side by side, chosen by language where shown.
    {"updater/UpdateTexts.cpp", ""},      // the updater's own three-language table
    {"trading/TradeMessageLog.cpp", ""},  // broker message words and their traditional and English twins
    {"marketdata/Dict.cpp", ""},          // simplified and traditional product names
    {"shell/bars/ZKStatusBar.cpp", ""},   // time-zone names in three languages, stored page names
    {"web/WebPageDlg1.cpp", ""},          // notice categories: the Chinese branch, English answered first
    {"web/WebPageDlg.cpp", ""},           // caption and skip box chosen by the notice list's language
    {"web/NewPopDlg.cpp", "查看详情"},
    {"web/NewPopDlg.cpp", "查看詳情"},
    {"login/window/DlgLogin.cpp", "简体"},  // each language named in its own script
    {"login/window/DlgLogin.cpp", "繁體"},
    {"platform/win/qt/DataExchange.cpp", ""},  // the input refusals in three languages
    {"platform/win/qt/Font.cpp", ""},          // font faces
    {"formula/AutoRichEditCtrl.cpp", ""},  // the edit menu's fallback copy; the menu tables hold all three
    {"web/WebDlgResources.cpp", ""},       // the notice page; its caption and skip box are set by language
    // Template words and samples replaced before anything is shown: the notice pop-up's title, the
    // report caption's fallback, the formula editor's parameter headers, the usable-period boxes,
    // the formula test tip's sizing lines.
    {"web/NewPopDlg.cpp", "最新公告2"},
    {"web/DlgWkeReport.cpp", "报表"},
    {"formula/dialogs/KlineDlgEditScreenStock.cpp", ""},  // also the hidden horizon box, stored in the formula
    {"formula/dialogs/KlineDlgCanUsedPeriod.cpp", ""},
    {"formula/TaiTestTipWin.cpp", ""},
    // Stored or exchanged words: the version notes page the updater writes; the trade summary lines
    // the summary page parses; the names of stored pages, blocks, hot keys, formula categories and
    // indicators, the backup folder, the account pages' keys; the crash record's first line; the
    // updater's retry notes (replaced by the failure text before any is shown).
    {"core/VersionNotesPage.cpp", ""},
    {"trading/PellantDlgSummary.cpp", ""},
    {"trading/PellantDlgCallbacks.cpp", ""},
    {"trading/TradeHelperFunctions.cpp", ""},
    {"core/MarketData.h", ""},
    {"core/StartupConstants.h", ""},  // the formula tree's command words, read by no window
    {"core/ConfigHotKeys.cpp", "新订单"},
    {"kline/KLineViewIndicators.cpp", ""},
    {"formula/FormulaSet.cpp", "备份"},
    {"shell/frame/MainFrame.cpp", "最新页面"},
    {"shell/dialogs/PageManage.cpp", "最新页面"},
    {"shell/view/MainView.cpp", ""},
    {"shell/view/MainViewMenus.cpp", ""},
    {"shell/view/MainViewCommands.cpp", ""},
    {"quoteboard/ReportView.cpp", "持有品种"},
    {"quoteboard/SpecificationRows.cpp", "点"},  // the product sheet's points word, replaced when shown
    {"trading/ProductSheet.cpp", ""},              // the product sheet's own words (the rows name days anew)
    {"trading/TradeDataSheet.cpp", ""},
    {"login/window/DlgLogin.cpp", "自选板块"},
    {"shell/app/CorvaneApp.cpp", "错误报告"},
    {"updater/UpdateWorker.cpp", ""},
};

bool CodeLiteralsIsCjk(const std::string& s) {
  for (char32_t c : scriptkit::CodePoints(s))
    if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
  return false;
}

struct CodeLiteral {
  std::size_t at;     // where the literal starts
  std::string words;  // its text as written (escapes kept)
};

// Walks C++ source: calls `literal` for each string literal (plain, u, u8, L and raw) and returns the
// source with its comments blanked out (newlines kept, so lines still count). Character literals
// are skipped whole, so a quote character never opens a string.
template <typename OnLiteral>
std::string CodeLiteralsWalk(const std::string& s, OnLiteral literal) {
  std::string out = s;
  for (std::size_t i = 0; i < s.size();) {
    const bool word = i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_');
    if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !word || s[i - 1] == 'u' || s[i - 1] == '8' ||
                                                               s[i - 1] == 'L')) {
      const std::size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = s.find(close, open);
      const std::size_t stop = end == std::string::npos ? s.size() : end + close.size();
      literal(CodeLiteral{i, s.substr(open + 1, (end == std::string::npos ? s.size() : end) - open - 1)});
      i = stop;
    } else if (s[i] == '"' || (s[i] == '\'' && !(word && std::isdigit(static_cast<unsigned char>(s[i - 1]))))) {
      const char quote = s[i];
      std::size_t k = i + 1;
      while (k < s.size() && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
      if (quote == '"') literal(CodeLiteral{i, s.substr(i + 1, std::min(k, s.size()) - i - 1)});
      i = k + 1;
    } else if (s.compare(i, 2, "//") == 0) {
      for (; i < s.size() && s[i] != '\n'; ++i) out[i] = ' ';
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
    } else {
      ++i;
    }
  }
  return out;
}

// "file:line words" for every Chinese literal of `source` that is shown as it is written.
std::vector<std::string> CodeLiteralsShownAsWritten(const std::string& file, const std::string& source) {
  const std::string literal = R"re(u"((?:[^"\\]|\\.)*)")re";
  // A LanguageText call holds each language's word; a call over several lines is cut whole.
  static const std::regex triple("LanguageText\\(\\s*" + literal + "\\s*,\\s*" + literal + "\\s*,\\s*" + literal +
                                 "\\s*\\)");
  std::set<std::string> keptWords;
  for (const CodeLiteralsKept& k : kCodeLiteralsKept) {
    if (file != k.file) continue;
    if (*k.words == 0) return {};
    keptWords.insert(k.words);
  }
  std::string code = CodeLiteralsWalk(source, [](const CodeLiteral&) {});
  // Blank the triples out, keeping the line count for the report.
  for (std::smatch m; std::regex_search(code, m, triple);) {
    std::string blank = m.str();
    for (char& c : blank)
      if (c != '\n') c = ' ';
    code.replace(std::size_t(m.position()), blank.size(), blank);
  }
  std::vector<CodeLiteral> literals;
  CodeLiteralsWalk(code, [&](const CodeLiteral& l) { literals.push_back(l); });
  std::vector<std::string> found;
  for (const CodeLiteral& l : literals) {
    const std::string& words = l.words;
    if (!CodeLiteralsIsCjk(words) || keptWords.count(words) || kCodeLiteralsFontFaces.count(words)) continue;
    const std::size_t at = l.at;
    const std::size_t from = code.find_last_of(";{}", at);
    const std::size_t to = code.find(';', at);
    const std::string statement = code.substr(from == std::string::npos ? 0 : from + 1,
                                              (to == std::string::npos ? code.size() : to) - (from == std::string::npos ? 0 : from + 1));
    if (std::regex_search(statement, kCodeLiteralsKeptStatement)) continue;
    const auto line = std::count(code.begin(), code.begin() + std::ptrdiff_t(at), '\n') + 1;
    found.push_back(file + ":" + std::to_string(line) + " " + words);
  }
  return found;
}

TEST(CodeLiterals, TheScanFindsShownWordsAndSkipsTheKeptOnes) {
  struct Case {
    const char* source;
    const char* found;
  } cases[] = {
      {"DrawTextInRect(u\"方    向:\", rc);", "a.cpp:1 方    向:"},
      {"x = 1;\n  label = FormatString(u\" %s 手  \", lots);", "a.cpp:2  %s 手  "},
      {"DrawTextInRect(LanguageText(u\"方    向:\", u\"方    向:\", u\"Side:\"), rc);", ""},
      {"s = LanguageText(u\"提交中\",\n    u\"提交中\", u\"Submitting\");", ""},
      {"WriteLog(FormatString(u\"【市价下单】%d\", n));", ""},
      {"f.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 2, 0x20, u\"宋体\");", ""},
      {"t.Add(u\"Button\", u\"确定\", IDOK, 1, 2, 3, 4, 0);", ""},
      {"// DrawTextInRect(u\"方向\")\n/* u\"止盈\" */ x = u\"Buy\";", ""},
      {"const char16_t* k = u\"存款\"; // the page's key", "a.cpp:1 存款"},
      // Narrow and raw literals count too; a quote character opens no string.
      {"char q = '\"'; std::string s = std::string(buf) + \"点\";", "a.cpp:1 点"},
      {"const char p[] = R\"P(<b>\"公告\"</b>)P\"; int x = 1'000;", "a.cpp:1 <b>\"公告\"</b>"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& f : CodeLiteralsShownAsWritten("a.cpp", c.source)) all += f;
    EXPECT_EQ(all, c.found) << c.source;
  }
}

TEST(CodeLiterals, NoChineseWordIsShownAsItIsWrittenInTheCode) {
  std::vector<std::string> found;
  const int files = ForEachProgramSource([&](const std::string& file, const std::string& text) {
    for (std::string& f : CodeLiteralsShownAsWritten(file, text)) found.push_back(std::move(f));
  });
  ASSERT_GT(files, 100) << "the sources were not found under " << VRM2_SOURCE_DIR;
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " Chinese words shown as written:\n" << list;
}

}  // namespace
