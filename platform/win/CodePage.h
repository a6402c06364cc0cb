// Code-page conversions between UTF-16 and the byte encodings the program meets:
// "ANSI"/"OEM" (always GBK, whatever the locale) and UTF-8. Used by CString,
// the ini functions, the wire records and every text that crosses to bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

// All conversions stop at the first NUL. A character the target cannot hold
// becomes '?'; ill-formed UTF-8 gives U+FFFD; an invalid GBK sequence gives '?'.
std::string WideToGbk(std::u16string_view text);
// The same conversion, false when some character GBK cannot hold became '?' (`out` still
// gets the text with the '?'). For parsers that must refuse such text, never guess.
bool WideToGbkStrict(std::u16string_view text, std::string* out);
std::u16string GbkToWide(std::string_view bytes);
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view bytes);
// wchar_t is 32 bits here: characters above U+FFFF become surrogate pairs.
std::u16string WcharToWide(const wchar_t* text);
std::wstring WideToWchar(std::u16string_view text);

// Windows-shaped entry points. A source length of -1 means NUL-terminated (the
// count then includes the NUL); an output size of 0 asks for the needed size.
// `usedDefault`, when given, tells whether some character became '?' (GBK only).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcBytes, WCHAR* dst, int dstChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcChars, char* dst, int dstBytes,
                        const char* defaultChar, BOOL* usedDefault);

// 936 under a simplified-Chinese locale, 950 under zh_TW/zh_HK, else 1252.
// Conversions use GBK whatever it answers.
UINT GetACP();
// Tests pin the answer; 0 returns to the locale's answer.
void SetACPForTest(UINT codePage);
