/*
 * Packs code texts into four-byte ids and back, sorts symbols by where USD stands in them, and
 * converts text between UTF-16 and a code page. The two lookups of trade information fill a local
 * record and read it only when the store reports success. Nothing is kept between calls.
 */
#include "marketdata/MarketHelpers.h"

#include <atomic>

#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/wire/SessionRecords.h"
#include "trading/TradeDataReader.h"

DWORD PackCode3(std::string_view source) {
  DWORD code = 0;
  // The cast to an unsigned byte comes before the widening; a signed char of 0x80 or above would
  // otherwise set the higher bytes of the code as well.
  for (std::size_t i = 0; i < 4 && i < source.size(); ++i) code |= DWORD(std::uint8_t(source[i])) << (8 * i);
  return code;
}

std::string UnpackCode3(DWORD code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = char((code >> (8 * i)) & 0xFF);
    if (c == 0) break;
    text += c;
  }
  return text;
}

int GetPairKind(const VRM2_DATA_SYMBOL* symbol) {
  if (!symbol) return 0;
  // The profit currency is tested first, so USD on both sides gives 1.
  if (symbol->strProfitCurrency_ == u"USD") return 1;
  if (symbol->strBaseCurrency_ == u"USD") return 2;
  return 3;
}

bool IsCodeTradable(int codeId) {
  SymbolSearchItem info;
  return GetTradeDataReader().GetCodeTradeInfo(codeId, &info) && info.bTradable != 0;
}

CString AfterLastSlash(const CString& text) {
  const int slash = text.ReverseFind(u'/');
  return slash < 0 ? text : text.Mid(slash + 1);
}

std::string AfterLastSlashA(const std::string& text) {
  return WideToGbk(AfterLastSlash(CString(GbkToWide(text))).Str());
}

char* WideToCodePage(char* buffer, const char16_t* text, int size, UINT codePage) {
  if (!buffer || !text || size <= 0) return nullptr;
  buffer[0] = 0;
  // Length -1 converts the terminating zero too, so three ASCII letters need a `size` of 4.
  if (WideCharToMultiByte(codePage, 0, text, -1, buffer, size, nullptr, nullptr) == 0) return nullptr;
  return buffer;
}

char16_t* CodePageToWide(char16_t* buffer, const char* text, int size, UINT codePage) {
  if (!buffer || !text || size <= 0) return nullptr;
  buffer[0] = 0;
  if (MultiByteToWideChar(codePage, 0, text, -1, buffer, size) == 0) return nullptr;
  return buffer;
}

int GetSymbolDigits(int codeId) {
  SymbolSearchItem info;
  return GetTradeDataReader().GetCodeTradeInfo(codeId, &info) ? info.nDigits : 3;
}
