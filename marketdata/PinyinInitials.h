// The pinyin initials of GB2312 text: the table of every hanzi's initials set and the two uses
// the symbol search makes of it (matching a query of initials against a name, and the initials
// of a text). CDict's search, the keyboard wizard and the watch-list editor call them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/String.h"

// The number of GB2312 hanzi (lead bytes 0xB0-0xF7, trail bytes 0xA1-0xFE, 0xD7FA-0xD7FE unused).
inline constexpr int kGb2312HanziCount = 6763;

// The table index of a two-byte GB2312 hanzi code (lead << 8 | trail), 0 to 6762; -1 for any
// other code.
int Gb2312Index(unsigned code);
// The initials-set number (0-113) of the hanzi at that index; -1 outside the table.
int PinyinSetOfIndex(int index);
// The letters of initials set 0-128 in alphabetical order (sets 114-123 are the digits, 124 "*",
// 125 a space, 126-128 "i", "u", "v"); "" for another number.
const char* PinyinSetLetters(int set);

// True when the query (GBK bytes: lower-case letters, digits, "*" and spaces) equals the
// initials of a run of consecutive characters of the GBK name; a character with several
// readings matches any of its initials. With `keepSpaces` spaces of the name are passed over,
// otherwise a space of the name matches only a space of the query.
bool MatchPinyinInitials(std::string_view gbkName, std::string_view query, bool keepSpaces);

// The upper-cased initials of the text: hanzi give the first letter of their set, letters and
// digits (also full-width ones) stand for themselves, everything else is left out.
CString GetPinyinInitials(const char16_t* text);
