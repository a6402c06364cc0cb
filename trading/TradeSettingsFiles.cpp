/*
 * Moves per-symbol order values and the trade settings between the user's ini files and memory.
 * Writers pass true to GetUserFilePath and give up when it fails; readers also require the file to
 * exist. The settings block in the model is shared under modelLock_, which is held only for the
 * copy in or out, not during file access.
 */
#include "trading/TradeSettingsFiles.h"

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/ScopedLock.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"

namespace {
constexpr char16_t kOrderInfo[] = u"OrderInfo.ini";
constexpr char16_t kTradeSetting[] = u"TradeSetting.ini";

// Volumes are read as text because GetPrivateProfileIntW would cut 0.25 down to 0.
double ReadVolume(const CString& key, const CString& file) {
  WCHAR text[261] = {};
  GetPrivateProfileStringW(u"VOLSet", key, u"", text, 261, file);
  return _wtof(text);
}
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
  // The default -1 marks a missing key, so a stored 0 still counts as found. With the file present
  // but no "Pips", both outputs are written and the result is false.
  const int storedPips = int(GetPrivateProfileIntW(section, u"Pips", -1, file));
  if (digits) *digits = TakePriceDigits(storedDigits, section);
  if (pips) *pips = storedPips;
  return storedPips != -1;
}

void SaveOneClickVolume(double volume, const CString& symbol) {
  CString file;
  if (symbol.IsEmpty() || !GetUserFilePath(kOrderInfo, file, true)) return;
  // Two decimals are kept: 1.5 is stored as 1.50.
  WritePrivateProfileStringW(symbol, u"Hands", FormatString(u"%.2f", volume), file);
}

bool CTradeData::LoadTradeSetting() {
  TradeSettings settings;
  CString file;
  const bool found = GetUserFilePath(kTradeSetting, file) && FileExists(file);
  if (found) {
    settings.TradeMode = int(GetPrivateProfileIntW(u"TradeSet", u"TradeMode", 0, file));
    settings.CloseMode = int(GetPrivateProfileIntW(u"TradeSet", u"CloseMode", 0, file));
    settings.IsConstVol = GetPrivateProfileIntW(u"VOLSet", u"IsConstVol", 0, file) != 0;
    settings.ConstVol = ReadVolume(u"ConstVol", file);
    settings.LastVol = ReadVolume(u"LastVol", file);
  }
  // Set even when no file was found, so the defaults replace the settings of an account used
  // before.
  SetTradeSettings(settings);
  return found;
}

void CTradeData::SaveTradeSetting() const {
  // Works on a copy, so the values written belong together even if the settings change meanwhile.
  const TradeSettings s = GetTradeSettings();
  CString file;
  if (!GetUserFilePath(kTradeSetting, file, true)) return;
  WritePrivateProfileStringW(u"TradeSet", u"TradeMode", FormatString(u"%d", s.TradeMode), file);
  WritePrivateProfileStringW(u"TradeSet", u"CloseMode", FormatString(u"%d", s.CloseMode), file);
  WritePrivateProfileStringW(u"VOLSet", u"IsConstVol", FormatString(u"%d", s.IsConstVol ? 1 : 0), file);
  WritePrivateProfileStringW(u"VOLSet", u"ConstVol", FormatString(u"%.2f", s.ConstVol), file);
  WritePrivateProfileStringW(u"VOLSet", u"LastVol", FormatString(u"%.2f", s.LastVol), file);
}

TradeSettings CTradeData::GetTradeSettings() const {
  CScopedLock lock(modelLock_);
  return model_.settings;
}

// Replaces the whole block; the lock does not span a get, change and set sequence.
void CTradeData::SetTradeSettings(const TradeSettings& settings) {
  CScopedLock lock(modelLock_);
  model_.settings = settings;
}
