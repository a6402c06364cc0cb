// vrm2_function_help_gen: turns the function help texts (resources/formulas/function-help.json,
// texts by id in the three languages) into what the program needs at build time:
//   --builtin OUT.inc         the simplified-Chinese texts compiled into the program
//   --lang SRC_DIR OUT_DIR    each language's string table with the help texts added
// A text missing in a language, or an id the string table already holds, fails the build.
#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// These names serve both as the keys of each text in the source file and as the directory names of
// the string tables.
const char* const kLibraries[] = {"langGB", "langBig5", "langEn"};

// Binary mode keeps line ends as stored, so WriteIfChanged compares exact bytes.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Writes only when the content changed, so an unchanged table does not rebuild what reads it.
bool WriteIfChanged(const std::string& path, const std::string& content) {
  std::string old;
  // A file that does not exist yet fails the read and is written like a changed one.
  if (ReadFile(path, old) && old == content) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return bool(out);
}

// Returns false so that a caller can report and fail in one return statement.
bool Fail(const std::string& why) {
  std::cerr << "vrm2_function_help_gen: " << why << "\n";
  return false;
}

struct Source {
  // Sorted by number, so the generated output has a stable order: 9 comes before 10, which as text
  // keys would sort the other way round.
  std::map<unsigned, std::map<std::string, std::string>> texts;  // id -> library -> text
  struct Stored {
    int row;
    std::string title, help;
  };
  std::vector<Stored> stored;
};

// Stops at the first fault, possibly with src partly filled, so src may be used only after true.
bool Load(const std::string& path, Source& src) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return Fail("cannot read " + path);
  Json::CharReaderBuilder builder;
  Json::Value root;
  std::string errors;
  std::istringstream in(bytes);
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Fail(path + ": " + errors);
  const Json::Value& texts = root["texts"];
  if (!texts.isObject()) return Fail(path + ": no \"texts\" object");
  for (const std::string& key : texts.getMemberNames()) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(key.c_str(), &end, 10);
    // The conversion stops at the first character that is no digit, so "12a" leaves *end at 'a'
    // and is refused; 65536 fails the upper bound.
    if (key.empty() || *end || id == 0 || id > 65535) return Fail(path + ": bad id \"" + key + "\"");
    for (const char* lib : kLibraries) {
      const Json::Value& v = texts[key][lib];
      // A missing language reads as null, which is no string. Because gaps end the load here, the
      // writers can call at() on each language without a check.
      if (!v.isString() || v.asString().empty()) return Fail(path + ": id " + key + " has no text in " + lib);
      src.texts[unsigned(id)][lib] = v.asString();
    }
  }
  for (const Json::Value& s : root["stored"]) {
    if (!s["row"].isInt() || !s["title"].isString() || !s["help"].isString())
      return Fail(path + ": a stored row needs row, title and help");
    src.stored.push_back({s["row"].asInt(), s["title"].asString(), s["help"].asString()});
  }
  return true;
}

// Other UTF-8 bytes pass through as they are. A text of a, quote, b becomes u"a\"b".
std::string CppLiteral(const std::string& utf8) {
  std::string out = "u\"";
  for (char ch : utf8) {
    if (ch == '"' || ch == '\\') out += '\\', out += ch;
    else if (ch == '\n') out += "\\n";
    else if (ch == '\t') out += "\\t";
    else out += ch;
  }
  return out + "\"";
}

// A table entry is one line with a tab after its id, so breaks and tabs inside a text must be
// escaped. The backslash is doubled to keep a written \n distinct from a real break; quotes need
// nothing here.
std::string TableText(const std::string& utf8) {
  std::string out;
  for (char ch : utf8) {
    if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\t') out += "\\t";
    else out += ch;
  }
  return out;
}

bool WriteBuiltIn(const Source& src, const std::string& path) {
  std::string s = "// Generated from resources/formulas/function-help.json by vrm2_function_help_gen.\n";
  s += "constexpr FunctionHelpText kBuiltInTexts[] = {\n";
  for (const auto& [id, byLib] : src.texts) s += "    {" + std::to_string(id) + ", " + CppLiteral(byLib.at("langGB")) + "},\n";
  s += "};\nconstexpr FunctionHelpStoredRow kStoredRows[] = {\n";
  for (const auto& r : src.stored)
    s += "    {" + std::to_string(r.row) + ", " + CppLiteral(r.title) + ", " + CppLiteral(r.help) + "},\n";
  s += "};\n";
  return WriteIfChanged(path, s) || Fail("cannot write " + path);
}

// The ids of a string table ("id<TAB>text" lines; blank lines and "#" comments skipped).
std::set<unsigned> TableIds(const std::string& table) {
  std::set<unsigned> ids;
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    // A blank line of a file with CRLF ends arrives as a lone carriage return, because getline
    // removes just the line feed.
    if (line.empty() || line[0] == '#' || line[0] == '\r') continue;
    // The conversion ends at the tab, so "1203<TAB>text" gives 1203. A line without a leading
    // number gives 0, which Load refuses as an id and so cannot clash.
    ids.insert(unsigned(std::strtoul(line.c_str(), nullptr, 10)));
  }
  return ids;
}

// The ids are taken from the table as read, before anything is appended. Languages are written in
// turn, so a clash in a later one leaves the earlier tables written, but the exit code still
// reports failure.
bool WriteTables(const Source& src, const std::string& srcDir, const std::string& outDir) {
  for (const char* lib : kLibraries) {
    const std::string in = srcDir + "/" + lib + "/strings.txt";
    std::string table;
    if (!ReadFile(in, table)) return Fail("cannot read " + in);
    const std::set<unsigned> ids = TableIds(table);
    // Without this, a last entry lacking its line break would run into the added comment line.
    if (!table.empty() && table.back() != '\n') table += '\n';
    table += "# The formula function help texts, added from resources/formulas/function-help.json.\n";
    for (const auto& [id, byLib] : src.texts) {
      if (ids.count(id)) return Fail(in + " already holds id " + std::to_string(id));
      table += std::to_string(id) + "\t" + TableText(byLib.at(lib)) + "\n";
    }
    if (!WriteIfChanged(outDir + "/" + lib + "/strings.txt", table)) return Fail("cannot write the " + std::string(lib) + " table");
  }
  return true;
}

}  // namespace

// Exit codes: 0 done, 1 for a source or output failure, 2 for wrong usage. The source is loaded
// before the mode is checked, so a bad source is reported ahead of an unknown mode.
int main(int argc, char** argv) {
  const std::string usage = "usage: vrm2_function_help_gen SOURCE.json (--builtin OUT.inc | --lang SRC_DIR OUT_DIR)";
  if (argc < 4) return Fail(usage), 2;
  Source src;
  if (!Load(argv[1], src)) return 1;
  const std::string mode = argv[2];
  if (mode == "--builtin" && argc == 4) return WriteBuiltIn(src, argv[3]) ? 0 : 1;
  if (mode == "--lang" && argc == 5) return WriteTables(src, argv[3], argv[4]) ? 0 : 1;
  return Fail(usage), 2;
}
