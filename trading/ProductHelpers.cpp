/*
 * Answers questions about a symbol from three sources: the symbol record itself, the market-data
 * dictionary, and the text of the code or name. Dictionary questions go through LookUpDictEntry,
 * which copes with a missing dictionary. GetProductLanguageName brings the sources together: it
 * packs the product's source into a code, takes the dictionary name and, for a type-2 symbol,
 * passes the English one through ConvertFuturesCode.
 */
#include "trading/ProductHelpers.h"

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "platform/lexora/TextRes.h"
#include "trading/TradeData.h"

int ClassifySymbolRecord(const VRM2_DATA_SYMBOL& symbol) {
  switch (symbol.type) {
    case 2:
      // Comes before the Enable tests, so a type-2 record with neither name is left as it is even
      // when Enable would drop it.
      if (symbol.Name.IsEmpty() && symbol.Name2.IsEmpty()) return -1;
      if (symbol.Enable == 1) return 1;
      return symbol.Enable == 0 || symbol.Enable == 2 ? 2 : -1;
    case 0:
    case 1:
      return symbol.Enable == 0 || symbol.Enable == 2 ? 2 : -1;
    default:
      return -1;
  }
}

int GetPipsRatio(const VRM2_DATA_SYMBOL& symbol) {
  return symbol.LargePipsRatio ? int(symbol.LargePipsRatio) : int(symbol.PipsRatio);
}

bool IsOfferedToCompany(const CodeDictItem& entry) {
  // A negative mode fills the upper half with ones: -1 matches any entry whose mask is not 0.
  const std::int64_t mode = CClientConfig::GetInstance()->GetConfigInt(1);  // sign-extended
  const std::uint64_t mask = std::uint64_t(entry.uMaskHigh) << 32 | entry.uMaskLow;
  return (mask & std::uint64_t(mode)) != 0;
}

bool LookUpDictEntry(int codeId, CodeDictItem* entry) {
  CDict* dict = CData::GetInstance()->GetDict();
  return dict && dict->GetOneDict(codeId, entry);
}

int GetReducedDigits(int codeId) {
  CodeDictItem entry;
  if (LookUpDictEntry(codeId, &entry)) {
    for (const char16_t* code : {u"XAUUSD", u"CLWTI", u"USDX", u"LLG"})
      if (entry.strCode == code) return 2;
  }
  // One digit fewer than the code has, but at least 1 for a code with 0 digits: 5 gives 4, 0 gives
  // 1. A code with 1 digit gives 0.
  const int digits = GetTradeDataReader().GetDigitsByCode(codeId);
  return digits == 0 ? 1 : digits - 1;
}

bool IsTradableQuoteCode(int codeId) {
  CodeDictItem entry;
  return LookUpDictEntry(codeId, &entry) && entry.byType[0] == 3;
}

bool ConvertFuturesCode(CString* result, const CString& code) {
  if (!result) return false;
  CString& out = *result;
  // Copied first, so the caller has the unchanged code when false is returned, and also for the
  // index names, which return true without being rewritten.
  out = code;
  auto monthNumber = [](char16_t letter) -> CString {
    static const char16_t kLetters[] = u"FGHJKMNQUVXZ";
    for (int i = 0; i < 12; ++i)
      if (kLetters[i] == letter) return FormatString(u"%02d", i + 1);
    return CString();
  };
  // The oil month codes are read from the first word: an English name carries its contract
  // month after it ("BZ5 2015/12").
  const int space = code.Find(u' ');
  const CString word = space >= 0 ? code.Left(space) : code;
  const int length = word.GetLength();
  const bool brent = length == 3 && word[0] == u'B';
  const bool wti = length == 4 && word.Left(2) == u"CL";
  // "BZ5" becomes "UKOil1" + "5" + "12" = "UKOil1512", and "CLF6" becomes "USOil1601". A letter
  // outside the month table adds nothing.
  if (brent || wti) {
    out = CString(brent ? u"UKOil1" : u"USOil1");
    out += word[length - 1];
    out += monthNumber(word[length - 2]);
    return true;
  }
  for (const char16_t* index : {u"HK50", u"JPN225", u"SP500", u"DJ30", u"Tech100", u"CIF", u"CHINA300", u"HSI", u"HS50",
                                u"SSI", u"ES", u"YM"}) {
    if (code.Find(index) >= 0) return true;
  }
  return false;
}

CString FormatPriceWithDigits(int digits, bool upward, double price) {
  const CString format = FormatString(u"%%.%df", digits);
  CString text = FormatString(format.GetString(), price);
  if (upward && !text.IsEmpty() && text[text.GetLength() - 1] != u'0') {
    // Nine units carry a last digit of 1 to the next ten, and the extra hundredth absorbs
    // floating-point error. With 2 digits, 1.21 gives 1.30 and 1.29 gives 1.38, cut to 1.30 below;
    // 1.20 never gets here and stays.
    price += 9.01 * PowInt(10.0, -digits);
    text = FormatString(format.GetString(), price);
  }
  if (!text.IsEmpty()) text.SetAt(text.GetLength() - 1, u'0');
  return text;
}

void SplitLettersDigits(const CString& code, CString* letters, CString* digits) {
  // "X/AB12C3" gives "AB" and "12": the first other character after the digits ends the scan.
  const CString text = AfterLastSlash(code);
  CString l, d;
  bool seenDigit = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      d += c;
      seenDigit = true;
    } else if (!seenDigit) {
      l += c;
    } else {
      break;
    }
  }
  if (letters) *letters = l;
  if (digits) *digits = d;
}

CString GetProductLanguageName(CString& out, const ProductEntry* product, int language, bool* found) {
  out.Empty();
  if (found) *found = false;
  CodeDictItem entry;
  if (!product || !LookUpDictEntry(int(PackCode3(product->source)), &entry)) return out;
  if (found) *found = true;
  switch (language) {
    case 0: out = entry.strNameGB; break;
    case 1: out = entry.strNameBig5; break;
    case 2: {
      out = entry.strNameEn;
      BYTE type = 0;
      {
        // The lock is held just long enough to copy the type, since the symbol pointer belongs to
        // the store.
        CScopedLock lock(CTradeData::GetInstance()->GetModelLock());
        if (product->symbol) type = product->symbol->type;
      }
      if (type == 2) {
        CString futures;
        out = ConvertFuturesCode(&futures, out) ? futures : AfterLastSlash(out);
      }
      break;
    }
    default: break;
  }
  return out;
}

double GetSymbolPointSize(const VRM2_DATA_SYMBOL& symbol) {
  const unsigned d = symbol.Digits;
  if (d == 0) return 1.0;
  // 10^d by repeated squaring, every product in single precision.
  float p = 1.0f, factor = 10.0f;
  // For 5 digits (binary 101) the factors 10 and 10^4 are multiplied in. The result is the float
  // nearest to the step, so compare it with a tolerance.
  for (unsigned bits = d; bits; bits >>= 1) {
    if (bits & 1) p *= factor;
    factor *= factor;
  }
  return double(1.0f / p);
}
