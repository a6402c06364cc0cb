// The pieces shared by the program's UTF-8 text tables (language texts, menus): reading
// a table file, checking UTF-8 and resolving the \n, \t and \\ escapes of a text field.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/String.h"

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view s);
// The text with its escapes resolved; false (with `why`) for an unknown escape or a
// backslash at the end.
bool UnescapeTableText(std::string_view in, std::string& out, std::string& why);
// Reads a whole table file; false with "<path>: the file cannot be read" in `error`.
bool ReadTableFile(const CString& path, std::string& bytes, CString* error);
