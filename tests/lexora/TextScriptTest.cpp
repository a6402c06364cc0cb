// Each language's shipped texts are written in that language's script: the simplified tables
// hold no character only traditional Chinese writes, the traditional ones none only simplified
// Chinese writes, and the English ones no Chinese at all. The texts are those of the language
// tables, the language twins of the shipped configuration files and the installed pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lexora/TextRes.h"
#include "platform/lexora/TextTable.h"
#include "support/ScriptKit.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoot = VRM2_SOURCE_DIR;
const char* const kLanguageNames[] = {"simplified", "traditional", "English"};

// Names that are the same in every language: each language's own name in the language menu (a
// user finds his language by it) and the font face the configuration names (never shown as text).
// The updater's English state-1 text keeps the full-width mark it was given with.
const std::vector<std::string> kAllowed[] = {
    {"繁體中文"}, {"简体中文"}, {"简体中文", "繁體中文", "宋体", "Successfully loaded the upgrade script！"}};

// The text with the allowed names taken out.
std::string WithoutAllowed(std::string text, int language) {
  for (const std::string& name : kAllowed[language])
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.erase(at, name.size());
  return text;
}

struct ShippedText {
  int language;
  std::string where;  // file and key
  std::string text;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string LangFolder(int language) { return CString(CTextRes::LanguageFolder(language)).ToUtf8(); }

// Menus every library holds in one language's version, of which each interface loads its own: the
// main menu (129 simplified, 1426 traditional, 1427 English), the analysis menu (178, 441, 1428)
// and the chart title's menu (116 simplified, 199 the other two). A library's copies of the other
// languages' versions are never shown in its interface.
const std::set<int> kOtherLanguagesMenus[] = {
    {1426, 1427, 441, 1428, 199}, {129, 1427, 178, 1428, 116}, {129, 1426, 178, 441, 116}};

// The string tables and the menu texts of the three language libraries.
void AddLanguageTables(std::vector<ShippedText>& out) {
  for (int language = 0; language < 3; ++language) {
    const std::string folder = kRoot + "/resources/lang/" + LangFolder(language) + "/";
    for (const char* table : {"strings.txt", "lexora.txt"}) {
      CTextTable texts;
      CString error;
      EXPECT_TRUE(texts.Load(CString::FromUtf8(folder + table), &error)) << error;
      for (UINT id : texts.Ids())
        out.push_back({language, LangFolder(language) + "/" + table + " " + std::to_string(id), texts.Find(id)->ToUtf8()});
    }
    std::istringstream menus(ReadFile(folder + "menus.txt"));
    int number = 0;
    bool shown = true;
    for (std::string line; std::getline(menus, line);) {
      ++number;
      line.erase(0, line.find_first_not_of(" \t"));
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string f; std::getline(parts, f, '\t');) fields.push_back(f);
      if (fields.size() >= 2 && fields[0] == "menu") shown = !kOtherLanguagesMenus[language].count(std::stoi(fields[1]));
      if (!shown) continue;
      std::string text;
      if (fields.size() >= 2 && fields[0] == "popup") text = fields[1];
      if (fields.size() >= 3 && fields[0] == "item") text = fields[2];
      if (!text.empty()) out.push_back({language, LangFolder(language) + "/menus.txt line " + std::to_string(number), text});
    }
  }
}

// The texts of the shipped configuration files that come in language twins: "name" is
// simplified Chinese, "namew" the text of the other languages (English) and "nametr" the
// traditional one; a number may follow ("blockname2", "blocknamew2", "blocknametr2").
void AddConfigTwins(std::vector<ShippedText>& out) {
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kRoot + "/resources/config")) {
    if (e.path().extension() != ".ini") continue;
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string section;
    std::istringstream lines(ReadFile(e.path()));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line[0] == '[') {
        section = line.substr(1, line.find(']') - 1);
        continue;
      }
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) sections[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    const std::string file = fs::relative(e.path(), kRoot).string();
    for (const auto& [name, keys] : sections) {
      for (const auto& [key, value] : keys) {
        const std::size_t digits = key.find_last_not_of("0123456789") + 1;
        const std::string stem = key.substr(0, digits), number = key.substr(digits);
        const std::string where = file + " [" + name + "] " + key;
        auto has = [&](const std::string& k) { return keys.count(k + number) != 0; };
        if (stem.ends_with("tr") && has(stem.substr(0, stem.size() - 2))) out.push_back({1, where, value});
        else if (stem.ends_with("w") && has(stem.substr(0, stem.size() - 1))) out.push_back({2, where, value});
        else if (has(stem + "w")) out.push_back({0, where, value});
      }
    }
  }
}

// The installed pages' texts: the disclaimer texts by language, and the pages named "_tr"
// (traditional), "_en" (English) or neither (simplified).
void AddPages(std::vector<ShippedText>& out) {
  const std::string cmake = ReadFile(kRoot + "/resources/disclaimer/DisclaimerPages.cmake");
  const std::regex text(R"re(set\((DISC_\w+_(zh_CN|zh_TW|en)_(TITLE|BODY)) "((?:[^"\\]|\\.)*)"\))re");
  int found = 0;
  for (std::sregex_iterator it(cmake.begin(), cmake.end(), text), end; it != end; ++it, ++found) {
    const std::string lang = (*it)[2];
    out.push_back({lang == "zh_CN" ? 0 : lang == "zh_TW" ? 1 : 2, "DisclaimerPages.cmake " + (*it)[1].str(), (*it)[4]});
  }
  EXPECT_GT(found, 10) << "the disclaimer texts were not found";
  for (const char* folder : {"/resources/htmlpage", "/resources/webdlg"}) {
    for (const fs::directory_entry& e : fs::directory_iterator(kRoot + folder)) {
      const std::string name = e.path().filename().string();
      const int language = name.find("_tr") != std::string::npos ? 1 : name.find("_en") != std::string::npos ? 2 : 0;
      out.push_back({language, fs::relative(e.path(), kRoot).string(), ReadFile(e.path())});
    }
  }
}

// The texts the program holds beside its tables, in the three languages at once: every
// LanguageText call of the sources, and the rows of the updater's own table and of the zone
// box's places ({.., u"simplified", u"traditional", u"English"}).
void AddCodeTriples(std::vector<ShippedText>& out) {
  const std::string literal = R"re(u"((?:[^"\\]|\\.)*)")re";
  const std::string triple = literal + R"re(\s*,\s*)re" + literal + R"re(\s*,\s*)re" + literal;
  const std::regex call("LanguageText\\(\\s*" + triple + "\\s*\\)");
  const std::regex row("\\{[^{}\"]*\\{?\\s*" + triple + "\\s*\\}");
  const std::set<std::string> tables = {"updater/UpdateTexts.cpp", "shell/bars/ZKStatusBar.cpp"};
  int calls = 0;
  for (const char* top : {"chartwnd", "controls", "core", "drawlines", "formula", "intraday", "kline", "login",
                          "marketdata", "orders", "quoteboard", "shell", "tradepanels", "trading", "updater", "web"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kRoot + "/" + top)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      const std::string file = fs::relative(e.path(), kRoot).string();
      const std::string source = ReadFile(e.path());
      if (!tables.count(file) && source.find("LanguageText(u") == std::string::npos) continue;
      for (const std::regex* pattern : {&call, &row}) {
        if (pattern == &row && !tables.count(file)) continue;
        for (std::sregex_iterator it(source.begin(), source.end(), *pattern), end; it != end; ++it) {
          for (int language = 0; language < 3; ++language)
            out.push_back({language, file + " " + (*it)[1].str(), (*it)[language + 1]});
          calls += pattern == &call;
        }
      }
    }
  }
  EXPECT_GT(calls, 10) << "the LanguageText calls were not found";
}

// The source without its line comments (a "//" inside a string literal stays).
std::string WithoutLineComments(const std::string& source) {
  std::string out;
  out.reserve(source.size());
  bool inString = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (inString) {
      if (c == '\\' && i + 1 < source.size()) {
        out += c;
        out += source[++i];
        continue;
      }
      if (c == '"' || c == '\n') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '\'') {
      // A character literal such as '"' is copied whole.
      const std::size_t close = source.find('\'', i + (i + 1 < source.size() && source[i + 1] == '\\' ? 3 : 2));
      if (close != std::string::npos && close - i <= 4) {
        out.append(source, i, close - i + 1);
        i = close;
        continue;
      }
    } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      while (i < source.size() && source[i] != '\n') ++i;
      if (i < source.size()) out += '\n';
      continue;
    }
    out += c;
  }
  return out;
}

// A literal handed straight to a call that shows it (a box, a caption, a drawn label, a list
// cell, a menu entry, a tip) reads the same in every language; one written with characters only
// simplified Chinese has would show them to a traditional Chinese reader. "<file>:<line> <text>"
// of each such literal; a text meant for every language goes through LanguageText instead.
std::vector<std::string> SimplifiedLiteralsShownInEveryLanguage(const scriptkit::Scripts& scripts) {
  const std::regex shows(
      "\\b(ShowMessageBox|ShowMessageBoxEx|ShowOwnedBox|MessageBox|AfxMessageBox|DrawLabel|DrawTextInRect|"
      "DrawTextAt|DrawText|TextOut|SetItemText|SetWindowText|SetDlgItemText|SetCaption|SetNotice|AddItem|"
      "AddString|AppendMenu|InsertMenu|ModifyMenu|SetToolTipText|Create|InsertRow|InsertItem)\\s*\\(");
  const std::string literal = R"re(u"((?:[^"\\]|\\.)*)")re";
  const std::regex triple("LanguageText\\(\\s*" + literal + "\\s*,\\s*" + literal + "\\s*,\\s*" + literal + "\\s*\\)");
  const std::regex text(literal);
  // The language pop-up names each language in its own script, as the language menu does.
  const std::string allowed = "简体";
  std::vector<std::string> found;
  for (const char* top : {"chartwnd", "controls", "core", "drawlines", "formula", "intraday", "kline", "login",
                          "marketdata", "orders", "quoteboard", "shell", "tradepanels", "trading", "updater", "web"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kRoot + "/" + top)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      const std::string source = WithoutLineComments(ReadFile(e.path()));
      for (std::sregex_iterator it(source.begin(), source.end(), shows), end; it != end; ++it) {
        const std::size_t from = std::size_t(it->position()), to = source.find(';', from);
        const std::string statement = std::regex_replace(source.substr(from, to - from), triple, "");
        for (std::sregex_iterator t(statement.begin(), statement.end(), text); t != end; ++t) {
          const std::string words = (*t)[1].str();
          if (words == allowed || scripts.Foreign(words, 1).empty()) continue;
          const auto line = std::count(source.begin(), source.begin() + std::ptrdiff_t(from), '\n') + 1;
          found.push_back(fs::relative(e.path(), kRoot).string() + ":" + std::to_string(line) + " " + words);
        }
      }
    }
  }
  return found;
}

TEST(TextScript, TheVariantsTellTheScriptsApart) {
  const scriptkit::Scripts& scripts = scriptkit::GetScripts();
  ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
  struct Case {
    const char* text;
    int language;
    const char* foreign;
  } cases[] = {
      {"系统维护公告", 1, "统维护"},   {"系統維護公告", 1, ""}, {"系統維護公告", 0, "統維護"},
      {"后台 後台 只 隻", 0, "後隻"}, {"后台 後台", 1, ""},   {"Orders, 1 Min", 2, ""},
      {"Buy（B）", 2, "（）"},          {"价格", 2, "价格"},     {"Deposit", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(scripts.Foreign(c.text, c.language), c.foreign) << c.text << " as " << c.language;
}

TEST(TextScript, EveryShippedTextIsInItsLanguagesScript) {
  const scriptkit::Scripts& scripts = scriptkit::GetScripts();
  ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
  std::vector<ShippedText> texts;
  AddLanguageTables(texts);
  AddConfigTwins(texts);
  AddPages(texts);
  AddCodeTriples(texts);
  int perLanguage[3] = {};
  for (const ShippedText& t : texts) {
    ++perLanguage[t.language];
    const std::string foreign = scripts.Foreign(WithoutAllowed(t.text, t.language), t.language);
    EXPECT_EQ(foreign, "") << t.where << " (" << kLanguageNames[t.language] << "): " << t.text.substr(0, 300);
  }
  // Each language has its texts read at all.
  for (int language = 0; language < 3; ++language) EXPECT_GT(perLanguage[language], 1000) << language;
}

TEST(TextScript, NoTextShownInEveryLanguageIsWrittenInSimplifiedChinese) {
  const scriptkit::Scripts& scripts = scriptkit::GetScripts();
  ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
  const std::vector<std::string> found = SimplifiedLiteralsShownInEveryLanguage(scripts);
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << list;
}

}  // namespace
