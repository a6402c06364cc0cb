// The market side's shared values and small helpers: the no-value float (the market server
// clock lives in core/ServerTime.h), code texts and the USD pair kind of a symbol. Stores, the data interface and the
// windows that show market data call them from any thread.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ServerTime.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

struct VRM2_DATA_SYMBOL;

// The float (a NaN) that stores write where a price or volume is absent; read as an int32 the
// same word is -1. A constant from the start, so no thread can see it unset.
inline constexpr float NoValueFloat = std::bit_cast<float>(std::uint32_t(0xFFFFFFFFu));
// True when `v` carries exactly the no-value bit pattern.
inline bool IsNoValue(float v) { return std::bit_cast<std::uint32_t>(v) == 0xFFFFFFFFu; }


// The market-data code id of a product's source text: its first four bytes (zero-padded), the
// first byte lowest. "101" is 0x313031; "USOIL" keeps "USOI".
DWORD PackCode3(std::string_view source);
// The code text of a market-data code id: its four bytes, low byte first, up to the first zero.
std::string UnpackCode3(DWORD code);

// The part after the last '/', or the whole text when it has none.
CString AfterLastSlash(const CString& text);
// The same for GBK text.
std::string AfterLastSlashA(const std::string& text);
// Converts into the caller's buffer (of `size` bytes or characters, empty first) with the code
// page; null when a pointer is null or the text does not fit.
char* WideToCodePage(char* buffer, const char16_t* text, int size, UINT codePage);
char16_t* CodePageToWide(char16_t* buffer, const char* text, int size, UINT codePage);
// The price digits the trading store reports for the code; 3 when it cannot map the code.
int GetSymbolDigits(int codeId);

// True when the trading store reports the code tradable (its trade information found and its
// tradable flag set). Any thread; the caller may hold the dictionary's or the categories' lock.
bool IsCodeTradable(int codeId);

// 0 for a null record; 1 when the profit currency is "USD"; else 2 when the base currency is
// "USD"; else 3 (a cross pair).
int GetPairKind(const VRM2_DATA_SYMBOL* symbol);
