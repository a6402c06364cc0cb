/*
 * Loads and saves order defaults in the user's OrderInfo.ini, under a section the caller names.
 * Reading and writing must use the same key names: a key renamed on one side would quietly read
 * back as its default. Text values pass through unparsed, and the two points modes are stored as
 * decimal text.
 */
#include "orders/OrderInfo.h"

#include <vector>

#include "core/EnvironmentFiles.h"
#include "platform/win/PrivateProfile.h"

namespace {

CString ReadKey(const CString& file, const CString& section, const WCHAR* key, const WCHAR* def) {
  // The 256 characters include the terminating zero, so a longer value is cut to 255.
  std::vector<WCHAR> buffer(256);
  GetPrivateProfileStringW(section, key, def, buffer.data(), DWORD(buffer.size()), file);
  return CString(buffer.data());
}

}  // namespace

OrderInfoValues ReadOrderInfo(const CString& section) {
  OrderInfoValues v;
  CString file;
  // An empty section or an unresolved path returns v with the defaults of its declaration.
  if (section.IsEmpty() || !GetUserFilePath(u"OrderInfo.ini", file)) return v;
  v.band = ReadKey(file, section, u"Band", u"0");
  v.hands = ReadKey(file, section, u"Hands", u"0");
  v.pips = int(GetPrivateProfileIntW(section, u"nPips", 0, file));
  v.conPrice = ReadKey(file, section, u"ConPrice", u"0");
  v.conHands = ReadKey(file, section, u"ConHands", u"0");
  v.conPips = int(GetPrivateProfileIntW(section, u"ConPips", 0, file));
  return v;
}

void WriteOrderInfo(const CString& section, const OrderInfoValues& v) {
  CString file;
  if (section.IsEmpty() || !GetUserFilePath(u"OrderInfo.ini", file, true)) return;
  WritePrivateProfileStringW(section, u"Band", v.band, file);
  WritePrivateProfileStringW(section, u"Hands", v.hands, file);
  WritePrivateProfileStringW(section, u"nPips", FormatString(u"%d", v.pips), file);
  WritePrivateProfileStringW(section, u"ConPrice", v.conPrice, file);
  WritePrivateProfileStringW(section, u"ConHands", v.conHands, file);
  WritePrivateProfileStringW(section, u"ConPips", FormatString(u"%d", v.conPips), file);
}

// Changes one key and leaves the rest of the section as it is, whereas WriteOrderInfo replaces all
// six.
void WriteOrderInfoKey(const CString& section, const WCHAR* key, const CString& value) {
  CString file;
  if (section.IsEmpty() || !GetUserFilePath(u"OrderInfo.ini", file, true)) return;
  WritePrivateProfileStringW(section, key, value, file);
}
