// Which script a text is written in: the characters only traditional Chinese writes, those only
// simplified Chinese writes, and CJK at all. The variants come from the Unicode Han database
// (Unihan_Variants of the unicode-data package), so no hand-made list can go stale.
#pragma once

#include <bzlib.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scriptkit {

inline constexpr const char* kVariantsFile = "/usr/share/unicode/Unihan_Variants.txt.bz2";

// UTF-8 to code points (a malformed byte stands for itself).
inline std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int n = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n && i + n >= s.size()) n = 0;
    char32_t cp = n == 0 ? c : n == 1 ? c & 0x1F : n == 2 ? c & 0x0F : c & 0x07;
    for (int k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

inline std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

// Ideographs, CJK punctuation and full-width forms: nothing an English text holds.
inline bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

class Scripts {
 public:
  // Reads the variants file; Loaded() says whether that worked and Error() why not.
  Scripts() {
    std::FILE* file = std::fopen(kVariantsFile, "rb");
    if (!file) {
      error_ = std::string(kVariantsFile) + " is missing (the unicode-data package)";
      return;
    }
    int bzError = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&bzError, file, 0, 0, nullptr, 0);
    std::string text;
    char buffer[1 << 16];
    while (bzError == BZ_OK) {
      const int n = BZ2_bzRead(&bzError, bz, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, n);
    }
    const bool ended = bzError == BZ_STREAM_END;
    BZ2_bzReadClose(&bzError, bz);
    std::fclose(file);
    if (!ended) {
      error_ = std::string(kVariantsFile) + " could not be decompressed";
      return;
    }
    std::unordered_map<char32_t, std::vector<char32_t>> simplifiedOf, traditionalOf;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string code, key, value;
      std::getline(fields, code, '\t');
      std::getline(fields, key, '\t');
      std::getline(fields, value);
      auto* into = key == "kSimplifiedVariant" ? &simplifiedOf : key == "kTraditionalVariant" ? &traditionalOf : nullptr;
      if (!into || code.size() < 3) continue;
      const char32_t c = char32_t(std::stoul(code.substr(2), nullptr, 16));
      std::istringstream values(value);
      for (std::string v; values >> v;)
        if (v.rfind("U+", 0) == 0) (*into)[c].push_back(char32_t(std::stoul(v.substr(2), nullptr, 16)));
    }
    // A character is of one script only when none of its variants in the other is itself
    // (后 is its own traditional form beside 後, so simplified and traditional both write it).
    auto only = [](const std::unordered_map<char32_t, std::vector<char32_t>>& variants, std::unordered_set<char32_t>& into) {
      for (const auto& [c, others] : variants) {
        bool self = false;
        for (char32_t o : others) self = self || o == c;
        if (!self) into.insert(c);
      }
    };
    only(simplifiedOf, traditionalOnly_);
    only(traditionalOf, simplifiedOnly_);
    for (const auto& [c, others] : traditionalOf)
      for (char32_t o : others)
        if (o != c) writtenOtherwise_.insert(c);
  }

  bool Loaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  bool IsTraditionalOnly(char32_t c) const { return traditionalOnly_.count(c) != 0; }
  bool IsSimplifiedOnly(char32_t c) const { return simplifiedOnly_.count(c) != 0; }
  // Whether traditional Chinese may write `c` otherwise (标 as 標, though 标 also stands as
  // itself): a simplified text holding it is not yet the traditional one.
  bool HasOtherTraditionalForm(char32_t c) const { return writtenOtherwise_.count(c) != 0; }

  // The characters of `utf8` that do not belong to `language` (0 simplified, 1 traditional,
  // 2 English), each once, in the order met; characters in `allowed` pass.
  std::string Foreign(const std::string& utf8, int language, const std::u32string& allowed = {}) const {
    std::string out;
    std::set<char32_t> seen;
    for (char32_t c : CodePoints(utf8)) {
      if (allowed.find(c) != std::u32string::npos) continue;
      const bool foreign = language == 0 ? IsTraditionalOnly(c) : language == 1 ? IsSimplifiedOnly(c) : IsCjk(c);
      if (foreign && seen.insert(c).second) out += Utf8(c);
    }
    return out;
  }

 private:
  std::string error_;
  std::unordered_set<char32_t> traditionalOnly_, simplifiedOnly_, writtenOtherwise_;
};

// The one table of the process (the file is read once).
inline const Scripts& GetScripts() {
  static const Scripts scripts;
  return scripts;
}

}  // namespace scriptkit
