/*
 * Turns a text manifest and the data files it lists into one SQLite database. Build first reads
 * the whole manifest and runs each data file through ParseData, collecting the results in memory.
 * Only then does it create a temporary file beside the target, save the entries in manifest order
 * and rename the file. A mistake in a source therefore ends the work before anything is written.
 * The number parsers just return false; ParseData and Build add the file name and line to the
 * message.
 */
#include "platform/storvik/DefaultDbBuilder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/storvik/BlobDatabase.h"
#include "platform/win/ByteWriter.h"

namespace {

// Binary mode leaves the bytes as they are, so a "\r" before a line end is still there for Lines
// to drop. `text` is untouched when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The loop also runs with i equal to the text size, so whatever follows the last "\n" counts as a
// line, even when empty: "a\nb\n" gives "a", "b" and "". Blank lines are kept, so index n is line
// n + 1 of the file, which the error messages rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i <= text.size()) {
    auto j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    i = j + 1;
  }
  return lines;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// An integer of `bits` bits: decimal or 0x hex, negative values in two's complement.
bool ParseInt(const std::string& token, int bits, std::uint64_t& value) {
  std::string_view t(token);
  bool negative = !t.empty() && t[0] == '-';
  if (negative || (!t.empty() && t[0] == '+')) t.remove_prefix(1);
  int base = 10;
  // At least one character must follow the prefix. A bare "0x" stays decimal and is refused below,
  // because parsing stops at the "x".
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  // The whole token must be used up, so "12a" fails. "--5" fails too, since from_chars accepts no
  // sign for an unsigned type.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return false;
  // Shifting a 64-bit value by 64 is undefined, so the full width needs its own case.
  std::uint64_t max = bits == 64 ? ~0ull : (1ull << bits) - 1;
  if (negative) {
    // With 8 bits, "-128" has magnitude 128, which equals 1 << 7 and passes; (0 - 128) & 255 then
    // gives 0x80. "-129" is refused, while unsigned tokens may go up to 255.
    if (magnitude > (1ull << (bits - 1))) return false;
    value = (0 - magnitude) & max;
  } else {
    if (magnitude > max) return false;
    value = magnitude;
  }
  return true;
}

// from_chars also accepts "inf" and "nan"; the finite test refuses them.
bool ParseDouble(const std::string& token, double& value) {
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  return ec == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The rest of the line after its first `count` words, spaces inside kept.
std::string AfterWords(const std::string& line, int count) {
  // Each round skips blanks and then one word. With "layout 3 0 1 a.txt My  View" and a count of
  // 5, pos stops after "a.txt" and the result is "My  View" with both inner spaces, which Words
  // would lose. A line that ends with the last counted word gives an empty string.
  std::size_t pos = 0;
  for (int w = 0; w < count; ++w) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return std::string();
  }
  return Trim(line.substr(pos));
}

std::string At(const std::string& where, std::size_t line) { return where + ":" + std::to_string(line) + ": "; }

// One parsed manifest line. value1, value2 and name are filled for layouts only, and `layout`
// decides which save call Build makes.
struct ManifestEntry {
  bool layout = false;
  int type = 0;
  int value1 = 0;
  int value2 = 0;
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Goes through the 32-bit pattern, so "-1", "4294967295" and "0xFFFFFFFF" all give -1.
bool ParseI32(const std::string& token, int& out) {
  std::uint64_t v = 0;
  if (!ParseInt(token, 32, v)) return false;
  out = int(std::int32_t(std::uint32_t(v)));
  return true;
}

}  // namespace

// Appends the bytes of each directive in file order with nothing between them. `bytes` is assigned
// only at the end, so a failed parse leaves it unchanged.
bool DefaultDbBuilder::ParseData(const std::string& text, const std::string& where, std::vector<std::uint8_t>& bytes,
                                 std::string& error) {
  ByteWriter out;
  auto lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // Only the first colon separates, and the untrimmed line is split, so utf16 text may hold more
    // colons and keep its trailing spaces.
    auto colon = line.find(':');
    if (colon == std::string::npos) {
      error = At(where, n + 1) + "expected \"<kind>: <values>\"";
      return false;
    }
    std::string kind = Trim(line.substr(0, colon));
    std::string rest = line.substr(colon + 1);
    auto fail = [&](const std::string& why) {
      error = At(where, n + 1) + why;
      return false;
    };

    if (kind == "utf16" || kind.rfind("utf16[", 0) == 0) {
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      CString value = CString::FromUtf8(rest);
      if (kind == "utf16") {
        for (char16_t c : value.Str()) out.U16(c);
        continue;
      }
      std::uint64_t width = 0;
      // The test for "]" must come first: a bare "utf16[" has six characters, and size() - 7 would
      // wrap around. For "utf16[20]" the size is 9, so two characters from index 6 give "20".
      if (kind.back() != ']' || !ParseInt(kind.substr(6, kind.size() - 7), 32, width))
        return fail("bad field width in \"" + kind + "\"");
      if (std::uint64_t(value.GetLength()) > width) return fail("text longer than its field of " + std::to_string(width));
      out.FixedWide(value, std::size_t(width));
      continue;
    }

    std::vector<std::string> words = Words(rest);
    if (kind == "hex") {
      std::string digits;
      // Digits are joined before pairing, so their grouping is free: "1a2b" and "1 a2 b" both give
      // 0x1a 0x2b.
      for (const auto& w : words) digits += w;
      if (digits.size() % 2 != 0) return fail("odd number of hex digits");
      for (std::size_t i = 0; i < digits.size(); i += 2) {
        int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) return fail("not a hex digit in \"" + digits.substr(i, 2) + "\"");
        out.U8(std::uint8_t(hi * 16 + lo));
      }
    } else if (kind == "zero") {
      std::uint64_t count = 0;
      if (words.size() != 1 || !ParseInt(words[0], 32, count)) return fail("\"zero:\" takes one count");
      out.Zeros(std::size_t(count));
    } else if (kind == "u8" || kind == "u16" || kind == "u32" || kind == "u64") {
      // The kind's own name holds the width, so "u16" gives 16. The branch test admits only four
      // spellings, so stoi has a number to read.
      int bits = std::stoi(kind.substr(1));
      for (const auto& w : words) {
        std::uint64_t v = 0;
        if (!ParseInt(w, bits, v)) return fail("\"" + w + "\" is not a " + std::to_string(bits) + "-bit number");
        if (bits == 8) out.U8(std::uint8_t(v));
        else if (bits == 16) out.U16(std::uint16_t(v));
        else if (bits == 32) out.U32(std::uint32_t(v));
        else out.U64(v);
      }
    } else if (kind == "f32" || kind == "f64") {
      for (const auto& w : words) {
        double v = 0;
        if (!ParseDouble(w, v)) return fail("\"" + w + "\" is not a number");
        if (kind == "f32") out.F32(float(v));
        else out.F64(v);
      }
    } else {
      return fail("unknown kind \"" + kind + "\"");
    }
  }
  bytes = out.Take();
  return true;
}

bool DefaultDbBuilder::Build(const std::string& manifestPath, const std::string& outPath, std::string& error) {
  std::string text;
  if (!ReadFile(manifestPath, text)) {
    error = manifestPath + ": cannot read the manifest";
    return false;
  }
  auto slash = manifestPath.rfind('/');
  // The slash stays on, so a file name can be appended directly. Without one the folder is empty
  // and names are relative to the current directory.
  std::string folder = slash == std::string::npos ? std::string() : manifestPath.substr(0, slash + 1);

  std::vector<ManifestEntry> entries;
  std::set<int> configTypes;
  std::set<std::pair<int, std::string>> layoutNames;
  auto lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = Trim(lines[n]);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = At(manifestPath, n + 1) + why;
      return false;
    };
    std::vector<std::string> words = Words(line);
    ManifestEntry e;
    std::string file;
    if (words[0] == "config" && words.size() == 3) {
      if (!ParseI32(words[1], e.type)) return fail("bad type \"" + words[1] + "\"");
      // Compared as numbers, so "5" and "0x5" are the same type.
      if (!configTypes.insert(e.type).second) return fail("config type " + words[1] + " listed twice");
      file = words[2];
    } else if (words[0] == "layout" && words.size() >= 6) {
      e.layout = true;
      if (!ParseI32(words[1], e.type)) return fail("bad type \"" + words[1] + "\"");
      if (!ParseI32(words[2], e.value1) || !ParseI32(words[3], e.value2)) return fail("bad list values");
      file = words[4];
      e.name = AfterWords(line, 5);
      // Two types may share a name; only the pair of type and name must be unique.
      if (!layoutNames.insert({e.type, e.name}).second) return fail("layout \"" + e.name + "\" listed twice");
    } else {
      return fail("expected \"config <type> <file>\" or \"layout <type> <int1> <int2> <file> <name>\"");
    }
    std::string data;
    if (!ReadFile(folder + file, data)) return fail("cannot read " + folder + file);
    // `error` already names the data file and its line here; going through `fail` would replace
    // that with the manifest's line.
    if (!ParseData(data, folder + file, e.bytes, error)) return false;
    entries.push_back(std::move(e));
  }

  std::string temp = outPath + ".tmp";
  // An interrupted run may have left these behind. The build must start from nothing, and SQLite
  // could roll a leftover journal back into the new file.
  std::remove(temp.c_str());
  std::remove((temp + "-journal").c_str());
  bool ok = true;
  {
    // The block ends the life of `db` before the file is renamed or removed below.
    BlobDatabase db;
    if (!db.CreateFresh(temp)) {
      error = temp + ": cannot create the database";
      return false;
    }
    for (const auto& e : entries) {
      const void* data = e.bytes.data();
      int size = int(e.bytes.size());
      ok = e.layout ? db.SaveLayout(e.type, CString::FromUtf8(e.name), e.value1, e.value2, data, size)
                    : db.SaveConfig(e.type, data, size);
      if (!ok) {
        // Read now, while the connection that holds the message still exists.
        error = temp + ": " + db.Db().LastError();
        break;
      }
    }
  }
  if (ok && std::rename(temp.c_str(), outPath.c_str()) != 0) {
    error = outPath + ": cannot move the new database into place";
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}
