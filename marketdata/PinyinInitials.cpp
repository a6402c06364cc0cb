/*
 * Turns GBK text into numbered sets of initials and works on those sets. ReadChar classifies one
 * character and gives its byte length; both the matcher and the initials builder advance by that
 * length, so a two-byte character is not split. A hanzi finds its set through Gb2312Index and the
 * table, while letters, digits and the asterisk map to sets directly. The tables are constant, so
 * calls share no changing state.
 */
#include "marketdata/PinyinInitials.h"

#include <cstdint>

#include "platform/win/CodePage.h"

namespace {

const std::uint8_t kInitialsTable[kGb2312HanziCount] = {
#include "resources/pinyin/gb2312-initials.inc"
};

// The position in this list is the set number that the hanzi table, LetterSet and the constants
// below refer to. Inserting or reordering an entry shifts them all, and the assertion after the
// list checks only the count.
const char* const kSetLetters[] = {
    "a",  "ae", "ahk", "ah", "an", "as",  "ay", "b",  "bf", "bg", "bh", "bm",  "bp", "bs", "c",  "cd",
    "cds", "cj", "cq", "cs", "ct", "cx", "cz", "d",  "dh", "ds", "dt", "dy",  "dz", "e",  "en", "eo",
    "ew", "ey", "f",  "fp", "g",  "gh",  "ghx", "gjq", "gj", "gk", "gkl", "gl", "gq", "gw", "gx", "gyz",
    "gy", "gz", "h",  "hk", "hm", "hs",  "hw", "hx", "hy", "j",  "jk",  "jl", "jn", "jq", "jx", "jy",
    "jz", "k",  "kq", "kw", "l",  "lm",  "ls", "lt", "lx", "ly", "m",   "mn", "ms", "mw", "n",  "nr",
    "ns", "ny", "nz", "o",  "oq", "p",   "q",  "qs", "qt", "qx", "qy",  "qz", "r",  "rs", "ry", "s",
    "st", "sx", "sy", "sz", "t",  "tx",  "ty", "tz", "w",  "wx", "wy",  "wz", "x",  "xy", "xz", "y",
    "yz", "z",  "0",  "1",  "2",  "3",   "4",  "5",  "6",  "7",  "8",   "9",  "*",  " ",  "i",  "u",
    "v",
};
static_assert(sizeof(kSetLetters) / sizeof(kSetLetters[0]) == 129);

constexpr int kDigitSets = 114;
constexpr int kAsteriskSet = 124;
constexpr int kSpaceSet = 125;

// What a character of GBK text stands for in an initials walk.
enum CharClass { kSet, kSpace, kOther };

struct GbkChar {
  CharClass kind = kOther;
  int set = -1;      // with kSet
  char letter = 0;   // letters and digits: the character itself (lower case)
  bool hanzi = false;
  std::size_t size = 1;
};

// Gives the set holding just that letter: 'b' is 7, 'i' is 126. The argument must be 'a' to 'z',
// since it indexes the array unchecked.
int LetterSet(char lower) {
  static const int kLetterSets[26] = {0,  7,  14, 23, 29, 34,  36,  50, 126, 57, 65, 68,  74,
                                      78, 83, 85, 86, 92, 95, 100, 127, 128, 104, 108, 111, 113};
  return kLetterSets[lower - 'a'];
}

GbkChar ReadChar(std::string_view text, std::size_t pos) {
  GbkChar c;
  const std::uint8_t b = std::uint8_t(text[pos]);
  // A lead byte with nothing after it is not paired; it falls through to the single-byte part and
  // stays kOther with size 1.
  if (b >= 0x81 && b <= 0xFE && pos + 1 < text.size()) {
    c.size = 2;
    const std::uint8_t t = std::uint8_t(text[pos + 1]);
    const unsigned code = unsigned(b) << 8 | t;
    if (code == 0xA1A1) {
      c.kind = kSpace;
    } else if (code == 0xA3AA) {
      c.kind = kSet, c.set = kAsteriskSet;
    } else if (b == 0xA3 && ((t >= 0xC1 && t <= 0xDA) || (t >= 0xE1 && t <= 0xFA))) {
      // Full-width capitals start at 0xC1 and small letters 0x20 higher, so the remainder folds
      // case: 0xC1 and 0xE1 both give 'a'.
      c.letter = char('a' + ((t - 0xC1) % 0x20));
      c.kind = kSet, c.set = LetterSet(c.letter);
    } else if (b == 0xA3 && t >= 0xB0 && t <= 0xB9) {
      c.letter = char('0' + (t - 0xB0));
      c.kind = kSet, c.set = kDigitSets + (t - 0xB0);
    } else if (int index = Gb2312Index(code); index >= 0) {
      c.kind = kSet, c.set = kInitialsTable[index], c.hanzi = true;
    }
    return c;  // any other double-byte character stays kOther
  }
  if (b >= 0x80) return c;
  const char ch = char(b);
  if (ch == ' ') {
    c.kind = kSpace;
  } else if (ch == '*') {
    c.kind = kSet, c.set = kAsteriskSet;
  } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
    c.letter = char(ch | 0x20);
    c.kind = kSet, c.set = LetterSet(c.letter);
  } else if (ch >= '0' && ch <= '9') {
    c.letter = ch;
    c.kind = kSet, c.set = kDigitSets + (ch - '0');
  } else {
    // With `letter` left at 0, such a character can match a query but adds nothing to
    // GetPinyinInitials.
    c.kind = kSet, c.set = 0;  // any other ASCII character counts as "a"
    c.hanzi = false;
    c.letter = 0;
  }
  return c;
}

}  // namespace

int Gb2312Index(unsigned code) {
  const unsigned lead = code >> 8, trail = code & 0xFF;
  if (code > 0xFFFF || lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return -1;
  if (lead == 0xD7 && trail > 0xF9) return -1;
  // Each lead byte spans 94 trail bytes, and 16705 brings the first code to 0: 0xB0A1 is 176 * 94
  // + 161 - 16705 = 0.
  int index = int(lead * 94 + trail) - 16705;
  // Closes the gap of five unused codes: 0xD7F9 is 3754 and 0xD8A1, 3760 before this step, becomes
  // 3755.
  if (code > 0xD7FE) index -= 5;
  return index;
}

int PinyinSetOfIndex(int index) {
  return index >= 0 && index < kGb2312HanziCount ? kInitialsTable[index] : -1;
}

const char* PinyinSetLetters(int set) {
  return set >= 0 && set < int(sizeof(kSetLetters) / sizeof(kSetLetters[0])) ? kSetLetters[set] : "";
}

bool MatchPinyinInitials(std::string_view gbkName, std::string_view query, bool keepSpaces) {
  // The name's characters, counted once.
  std::size_t total = 0;
  for (std::size_t pos = 0; pos < gbkName.size(); pos += ReadChar(gbkName, pos).size) ++total;

  std::size_t q = 0, counted = 0, matched = 0, pos = 0;
  // Each pass either moves on by one character or resets a partial match; after a reset the same
  // character must match or be passed over, so the loop ends.
  for (;;) {
    // An empty query matches at once, even against an empty name.
    if (q == query.size()) return true;
    // Must precede ReadChar, which reads at `pos` unchecked. It also stops early: with 6
    // characters, 4 counted and 3 query bytes left, no match can fit.
    if (counted >= total || total - counted < query.size() - q) return false;
    const GbkChar c = ReadChar(gbkName, pos);
    int set = c.set;
    if (c.kind == kSpace) {
      if (keepSpaces) {
        ++counted;
        pos += c.size;
        continue;
      }
      set = kSpaceSet;
    } else if (c.kind == kOther) {
      return false;
    }
    const std::string_view letters = PinyinSetLetters(set);
    // One query byte is compared with every reading: a character of set 16, "cds", accepts 'c',
    // 'd' or 's'.
    if (letters.find(query[q]) != std::string_view::npos) {
      ++counted, ++matched, ++q;
      pos += c.size;
    } else if (matched == 0) {
      ++counted;
      pos += c.size;
    } else {
      // A partial match broke off: start over on this same character.
      matched = 0;
      q = 0;
    }
  }
}

CString GetPinyinInitials(const char16_t* text) {
  CString out;
  if (!text) return out;
  const std::string gbk = WideToGbk(text);
  for (std::size_t pos = 0; pos < gbk.size();) {
    const GbkChar c = ReadChar(gbk, pos);
    pos += c.size;
    if (c.kind != kSet) continue;
    if (c.hanzi) {
      out.AppendChar(char16_t(PinyinSetLetters(c.set)[0]));
    } else if (c.letter) {
      out.AppendChar(char16_t(c.letter));
    }
  }
  out.MakeUpper();
  return out;
}
