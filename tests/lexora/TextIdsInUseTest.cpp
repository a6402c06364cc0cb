// Every text id the program's sources read with a literal or a named constant is in the table
// its reader reads, in all three languages: a new id can not ship as an empty message box.
// The sources are read as tokens; calls through a one-line wrapper of a reader count too.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramSources.h"
#include "platform/lexora/TextRes.h"
#include "platform/lexora/TextTable.h"

namespace {

namespace fs = std::filesystem;

enum class TextTable { Strings, Lexora, Menus, Program };

const char* TableName(TextTable t) {
  switch (t) {
    case TextTable::Strings: return "strings.txt";
    case TextTable::Lexora: return "lexora.txt";
    case TextTable::Menus: return "menus.txt";
    case TextTable::Program: return "program/strings.txt";
  }
  return "?";
}

// The readers and the table each reads. LoadStringW is Lexora's own call (CTextRes).
const std::map<std::string, TextTable> kReaders = {
    {"LoadLangString", TextTable::Strings},   {"LoadTextRes", TextTable::Lexora},
    {"LoadStringW", TextTable::Lexora},       {"LoadLangMenu", TextTable::Menus},
    {"LoadLangMenuHandle", TextTable::Menus}, {"LoadProgramString", TextTable::Program},
};

struct Token {
  enum Kind { Word, Number, Punct } kind;
  std::string text;
  unsigned long value = 0;  // numbers only
};

// C++ source as words, numbers and punctuation, without comments, literals and preprocessor
// lines; the quoted paths of #include lines go to `includes`.
std::vector<Token> TextIdsTokens(const std::string& s, std::vector<std::string>* includes = nullptr) {
  std::vector<Token> out;
  std::size_t i = 0;
  bool lineStart = true;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (lineStart && c == '#') {
      std::size_t end = i;
      while (end < s.size() && s[end] != '\n') end += s[end] == '\\' ? 2 : 1;
      const std::string line = s.substr(i, end - i);
      const std::size_t open = line.find('"');
      if (includes && line.find("include") != std::string::npos && open != std::string::npos) {
        const std::size_t close = line.find('"', open + 1);
        if (close != std::string::npos) includes->push_back(line.substr(open + 1, close - open - 1));
      }
      i = end;
      continue;
    }
    lineStart = false;
    if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? s.size() : end + 2;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      std::string word = s.substr(i, j - i);
      // A prefixed literal (u"..", u8R"(..)", L'x') is a literal, not a word.
      const bool raw = j < s.size() && s[j] == '"' && !word.empty() && word.back() == 'R';
      if (j < s.size() && (s[j] == '"' || s[j] == '\'') &&
          (word == "u" || word == "u8" || word == "U" || word == "L" || word == "R" || word == "uR" ||
           word == "u8R" || word == "UR" || word == "LR")) {
        if (raw) {
          const std::size_t open = s.find('(', j);
          const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
          const std::size_t end = s.find(close, open);
          i = end == std::string::npos ? s.size() : end + close.size();
          continue;
        }
        i = j;  // the literal itself is skipped below
        continue;
      }
      out.push_back({Token::Word, word});
      i = j;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      i = j + 1;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.' || s[j] == '\'')) ++j;
      std::string digits = s.substr(i, j - i);
      std::erase(digits, '\'');
      Token t{Token::Number, digits};
      try {
        std::size_t used = 0;
        t.value = std::stoul(digits, &used, 0);
        const std::string suffix = digits.substr(used);
        // Floating-point numbers and odd suffixes are no ids.
        if (suffix.find_first_not_of("uUlL") != std::string::npos) t.kind = Token::Punct;
      } catch (...) {
        t.kind = Token::Punct;
      }
      out.push_back(t);
      i = j;
      continue;
    }
    // Two-character operators that matter here: comparisons, ->, ::.
    static const char* const kPairs[] = {"==", "!=", "<=", ">=", "->", "::", "&&", "||", "<<", ">>"};
    std::string p(1, c);
    for (const char* pair : kPairs)
      if (s.compare(i, 2, pair) == 0) p = pair;
    out.push_back({Token::Punct, p});
    i += p.size();
  }
  return out;
}

bool IsConstantName(const std::string& w) {
  return w.size() > 1 && w[0] == 'k' && std::isupper(static_cast<unsigned char>(w[1]));
}

// One source file read for text ids.
struct SourceFile {
  std::string path;  // relative to the source root
  std::vector<Token> tokens;
  std::vector<std::string> includes;
  std::vector<std::size_t> included;  // the indexes of the included files among the sources
  std::map<std::string, std::vector<unsigned long>> constants;  // kName = 1 or kName[] = {1, 2}
  std::map<std::string, TextTable> wrappers;                      // CString Name(UINT id) { return Reader(id..
};

// The constants of plain numbers this file defines: "kName = 123" and "kName[..] = {1, 2, 3}".
void FindConstants(SourceFile& f) {
  const std::vector<Token>& t = f.tokens;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i].kind != Token::Word || !IsConstantName(t[i].text)) continue;
    std::size_t j = i + 1;
    if (t[j].text == "[") {
      while (j < t.size() && t[j].text != "]") ++j;
      ++j;
    }
    if (j + 1 >= t.size() || t[j].text != "=") continue;
    ++j;
    std::vector<unsigned long> values;
    if (t[j].kind == Token::Number && j + 1 < t.size() &&
        (t[j + 1].text == ";" || t[j + 1].text == "," || t[j + 1].text == "}")) {
      values.push_back(t[j].value);
    } else if (t[j].text == "{") {
      bool plain = true;
      for (++j; j < t.size() && t[j].text != "}"; ++j) {
        if (t[j].kind == Token::Number) values.push_back(t[j].value);
        else if (t[j].text != ",") plain = false;
      }
      if (!plain) values.clear();
    }
    if (!values.empty()) f.constants[t[i].text] = values;
  }
}

// Functions that hand their one id parameter straight to a reader or to another such function:
// "CString Name(UINT id) { return <..>Reader(id". `known` tells what a called name reads.
template <typename Known>
void FindWrappers(SourceFile& f, Known known) {
  const std::vector<Token>& t = f.tokens;
  for (std::size_t i = 0; i + 8 < t.size(); ++i) {
    if (t[i].text != "CString" || t[i + 1].kind != Token::Word || t[i + 2].text != "(") continue;
    std::size_t j = i + 3;
    if (t[j].text == "const") ++j;
    if (t[j].text != "UINT" && t[j].text != "int" && t[j].text != "unsigned") continue;
    const std::string param = t[j + 1].text;
    if (t[j + 2].text != ")") continue;
    j += 3;
    if (t[j].text == "const") ++j;
    if (t[j].text != "{" || t[j + 1].text != "return") continue;
    for (std::size_t k = j + 2; k + 2 < t.size() && t[k].text != ";"; ++k) {
      // The parameter itself is the id: "Reader(id)" or "Reader(id, 1)", not "Reader(id == 1 ? ..".
      if (t[k + 1].text != "(" || t[k + 2].text != param || t[k].text == t[i + 1].text) continue;
      if (k + 3 >= t.size() || (t[k + 3].text != ")" && t[k + 3].text != ",")) continue;
      if (const TextTable* table = known(f, t[k].text)) {
        if (!kReaders.count(t[i + 1].text)) f.wrappers[t[i + 1].text] = *table;
        break;
      }
    }
  }
}

struct IdUse {
  TextTable table;
  unsigned long id;
  std::string where;
  bool operator<(const IdUse& o) const {
    return std::tie(table, id, where) < std::tie(o.table, o.id, o.where);
  }
};

class TextIdScan {
 public:
  void Add(const std::string& path, const std::string& text) {
    SourceFile f;
    f.path = path;
    f.tokens = TextIdsTokens(text, &f.includes);
    FindConstants(f);
    // The public text functions: "CString Name(UINT id);" in a header.
    const std::vector<Token>& t = f.tokens;
    if (path.ends_with(".h"))
      for (std::size_t i = 0; i + 5 < t.size(); ++i)
        if (t[i].text == "CString" && t[i + 1].kind == Token::Word && t[i + 2].text == "(" &&
            (t[i + 3].text == "UINT" || t[i + 3].text == "int" || t[i + 3].text == "unsigned") &&
            t[i + 5].text == ")" && t[i + 6].text == ";")
          declared_.insert(t[i + 1].text);
    files_.push_back(std::move(f));
  }

  // Every id read with a literal or a named constant, with the file that reads it.
  std::set<IdUse> Uses() {
    // The includes as indexes, and the one definition of each constant (none where they differ).
    std::map<std::string, std::vector<std::size_t>> byPath;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const std::string& path = files_[i].path;
      byPath[path].push_back(i);
      for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        byPath[path.substr(slash + 1)].push_back(i);
    }
    for (SourceFile& f : files_) {
      f.included.clear();
      for (const std::string& include : f.includes)
        if (auto it = byPath.find(include); it != byPath.end())
          f.included.insert(f.included.end(), it->second.begin(), it->second.end());
    }
    globalConstants_.clear();
    std::set<std::string> ambiguous;
    for (const SourceFile& f : files_)
      for (const auto& [name, values] : f.constants) {
        auto [it, added] = globalConstants_.emplace(name, values);
        if (!added && it->second != values) ambiguous.insert(name);
      }
    for (const std::string& name : ambiguous) globalConstants_.erase(name);
    // Wrappers of wrappers (TradeText calls a file's own text function): repeat until no file
    // finds a new one.
    for (std::size_t found = 0, before = 1; found != before;) {
      before = found;
      for (SourceFile& f : files_) {
        FindWrappers(f, [this](const SourceFile& in, const std::string& name) -> const TextTable* {
          if (auto it = kReaders.find(name); it != kReaders.end()) return &it->second;
          return Wrapper(in, name);
        });
      }
      found = 0;
      for (const SourceFile& f : files_) found += f.wrappers.size();
    }
    std::set<IdUse> uses;
    for (const SourceFile& f : files_) Collect(f, uses);
    return uses;
  }

 private:
  // A constant's values: this file's, else those of a file it includes, else the one
  // definition the sources hold (several that disagree give nothing).
  const std::vector<unsigned long>* Resolve(const SourceFile& f, const std::string& name) const {
    if (auto it = f.constants.find(name); it != f.constants.end()) return &it->second;
    for (std::size_t i : f.included)
      if (auto it = files_[i].constants.find(name); it != files_[i].constants.end()) return &it->second;
    auto it = globalConstants_.find(name);
    return it == globalConstants_.end() ? nullptr : &it->second;
  }

  // A wrapper defined in this file, else in a header it includes, else the one definition the
  // sources hold (several that read different tables give nothing).
  const TextTable* Wrapper(const SourceFile& f, const std::string& name) const {
    if (auto it = f.wrappers.find(name); it != f.wrappers.end()) return &it->second;
    for (std::size_t i : f.included)
      if (auto it = files_[i].wrappers.find(name); it != files_[i].wrappers.end()) return &it->second;
    // A file-local helper of another file is not meant here; a public one is declared in a header.
    if (!declared_.count(name)) return nullptr;
    const TextTable* found = nullptr;
    for (const SourceFile& other : files_) {
      auto it = other.wrappers.find(name);
      if (it == other.wrappers.end()) continue;
      if (found && *found != it->second) return nullptr;
      found = &it->second;
    }
    return found;
  }

  void Collect(const SourceFile& f, std::set<IdUse>& uses) const {
    const std::vector<Token>& t = f.tokens;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i].kind != Token::Word || t[i + 1].text != "(") continue;
      const TextTable* table = nullptr;
      if (auto it = kReaders.find(t[i].text); it != kReaders.end()) table = &it->second;
      else table = Wrapper(f, t[i].text);
      if (!table) continue;
      // Lexora's LoadStringW is a member call; a free LoadStringW would be something else.
      if (t[i].text == "LoadStringW" && (i == 0 || (t[i - 1].text != "->" && t[i - 1].text != "."))) continue;
      // The argument: up to the matching parenthesis or the first top-level comma.
      std::size_t end = i + 2;
      for (int depth = 0; end < t.size(); ++end) {
        const std::string& p = t[end].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        else if ((p == ")" || p == "]" || p == "}") && depth-- == 0) break;
        else if (p == "," && depth == 0) break;
      }
      // A declaration or definition, not a call.
      static const std::set<std::string> kTypes = {"UINT", "int", "unsigned", "CString", "const"};
      if (kTypes.count(t[i + 2].text)) continue;
      for (std::size_t k = i + 2; k < end; ++k) {
        // Only a whole operand counts: a number after "==" or "[" or "+" is a comparison, an
        // index or an offset, never a text id of its own.
        const std::string& before = t[k - 1].text;
        if (before != "(" && before != "?" && before != ":") continue;
        const std::string& after = k + 1 < t.size() ? t[k + 1].text : "";
        if (t[k].kind == Token::Number && (after == ")" || after == "?" || after == ":" || after == "," || after == "+")) {
          if (t[k].value != 0) uses.insert({*table, t[k].value, f.path});
        } else if (t[k].kind == Token::Word && IsConstantName(t[k].text) && after != "." && after != "(" &&
                   after != "::") {
          if (const std::vector<unsigned long>* values = Resolve(f, t[k].text))
            for (unsigned long v : *values)
              if (v != 0) uses.insert({*table, v, f.path});
        }
      }
    }
  }

  std::vector<SourceFile> files_;
  std::set<std::string> declared_;
  std::map<std::string, std::vector<unsigned long>> globalConstants_;
};

std::set<unsigned long> TableIds(int language, TextTable table) {
  const std::string root = VRM2_SOURCE_DIR "/resources/lang/";
  std::set<unsigned long> ids;
  if (table == TextTable::Menus) {
    std::ifstream in(root + CString(CTextRes::LanguageFolder(language)).ToUtf8() + "/menus.txt");
    for (std::string line; std::getline(in, line);) {
      line.erase(0, line.find_first_not_of(" \t"));
      if (line.rfind("menu\t", 0) == 0) ids.insert(std::stoul(line.substr(5)));
    }
    return ids;
  }
  const std::string path = table == TextTable::Program
                               ? root + "program/strings.txt"
                               : root + CString(CTextRes::LanguageFolder(language)).ToUtf8() + "/" + TableName(table);
  CTextTable texts;
  CString error;
  EXPECT_TRUE(texts.Load(CString::FromUtf8(path), &error)) << error;
  for (UINT id : texts.Ids()) ids.insert(id);
  return ids;
}

std::string TextIdsUses(const char* source) {
  TextIdScan scan;
  scan.Add("a.cpp", source);
  std::ostringstream out;
  for (const IdUse& use : scan.Uses()) out << TableName(use.table) << ":" << use.id << " ";
  return out.str();
}

TEST(TextIdsInUse, ScannerFindsTheIdsACallReads) {
  struct Case {
    const char* source;
    const char* uses;
  } cases[] = {
      {"f(LoadLangString(4753));", "strings.txt:4753 "},
      {"constexpr UINT kNoPrinter = 4753u; g(LoadLangString(kNoPrinter));", "strings.txt:4753 "},
      {"x = LoadTextRes(flag ? 13072 : 13090);", "lexora.txt:13072 lexora.txt:13090 "},
      {"x = LoadTextRes(mode == 1 ? kA : kB); constexpr int kA = 5, kB = 6;", "lexora.txt:5 lexora.txt:6 "},
      {"constexpr UINT kTips[2] = {6081, 6082}; x = LoadLangString(kTips[i]);", "strings.txt:6081 strings.txt:6082 "},
      {"x = CTextRes::GetInstance()->LoadStringW(23711, 1);", "lexora.txt:23711 "},
      {"CString Text(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); } y = Text(64669);",
       "lexora.txt:64669 "},
      {"CString Text(UINT id) { return LoadLangString(id).Left(4); } y = Text(33634);", "strings.txt:33634 "},
      {"m = LoadLangMenu(kline ? 105 : 183);", "menus.txt:105 menus.txt:183 "},
      {"CString A(UINT id) { return LoadTextRes(id); } CString B(UINT id) { return A(id); } x = B(7001);",
       "lexora.txt:7001 "},
      // A function that picks the id itself is no wrapper; its literals count where it reads them.
      {"CString Side(int d) { return LoadTextRes(d == 1 ? 23558 : 23561); } x = Side(2);",
       "lexora.txt:23558 lexora.txt:23561 "},
      {"x = LoadTextRes(29264 + 3 * UINT(i));", "lexora.txt:29264 "},
      // Offsets, indexes, fields and the reader's own declaration are no ids.
      {"x = LoadTextRes(id + 1); y = LoadLangString(texts[3 + i]); z = LoadLangString(spec.nameId);", ""},
      {"CString LoadLangString(UINT id); // LoadLangString(99)\n const char* s = \"LoadTextRes(98)\";", ""},
      {"x = LoadLangString(kHotKeys[id]); constexpr UINT kHotKeys[3] = {0, 4001, 4002};",
       "strings.txt:4001 strings.txt:4002 "},
  };
  for (const Case& c : cases) EXPECT_EQ(TextIdsUses(c.source), c.uses) << c.source;
}

TEST(TextIdsInUse, EveryIdTheSourcesReadIsInItsTableInEveryLanguage) {
  TextIdScan scan;
  const int files =
      ForEachProgramSource([&](const std::string& file, const std::string& text) { scan.Add(file, text); });
  ASSERT_GT(files, 100) << "the sources were not found under " << VRM2_SOURCE_DIR;

  const std::set<IdUse> uses = scan.Uses();
  // The scan must see the readers at all: a broken tokenizer would find nothing and pass.
  ASSERT_GT(uses.size(), 300u);
  std::map<std::pair<int, TextTable>, std::set<unsigned long>> tables;
  for (const IdUse& use : uses) {
    const int languages = use.table == TextTable::Program ? 1 : 3;
    for (int language = 0; language < languages; ++language) {
      auto key = std::make_pair(language, use.table);
      if (!tables.count(key)) tables[key] = TableIds(language, use.table);
      EXPECT_TRUE(tables[key].count(use.id))
          << use.where << " reads " << use.id << " from " << TableName(use.table) << ", which "
          << CString(CTextRes::LanguageFolder(language)).ToUtf8() << " does not hold";
    }
  }
}

}  // namespace
