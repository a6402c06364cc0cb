#include "trading/TradeSettingsFiles.h"

#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "trading/ProductHelpers.h"

namespace {
constexpr char16_t kOrderInfo[] = u"OrderInfo.ini";
}  // namespace

void SaveSymbolOrderInfo(const VRM2_DATA_SYMBOL& symbol) {
  CString file;
  if (!GetUserFilePath(kOrderInfo, file, true)) return;
  WritePrivateProfileStringW(symbol.Source, u"Digit", FormatString(u"%d", int(symbol.Digits)), file);
  WritePrivateProfileStringW(symbol.Source, u"Pips", FormatString(u"%d", GetPipsRatio(symbol)), file);
}

bool ReadSymbolOrderInfo(const CString& section, int* digits, int* pips) {
  CString file;
  // Before a login there is no account and nothing stored (and no error to log).
  if (CConfig::GetInstance()->GetAccountName().IsEmpty()) return false;
  if (!GetUserFilePath(kOrderInfo, file) || !FileExists(file)) return false;
  const int storedDigits = int(GetPrivateProfileIntW(section, u"Digit", 0, file));
  const int storedPips = int(GetPrivateProfileIntW(section, u"Pips", -1, file));
  if (digits) *digits = storedDigits;
  if (pips) *pips = storedPips;
  return storedPips != -1;
}
