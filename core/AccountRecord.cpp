#include "core/AccountRecord.h"

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CommonHelpers.h"
#include "core/Log.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/PrivateProfile.h"

namespace {

constexpr DWORD kTextBuffer = 260;
constexpr char16_t kAccountSection[] = u"account";

CString ReadText(const CString& file, const CString& section, const CString& key, const char16_t* def = u"") {
  WCHAR buf[kTextBuffer] = {};
  GetPrivateProfileStringW(section, key, def, buf, kTextBuffer, file);
  return CString(buf);
}

int ReadInt(const CString& file, const CString& section, const CString& key) {
  return int(GetPrivateProfileIntW(section, key, 0, file));
}

void WriteText(const CString& file, const CString& section, const CString& key, const CString& value) {
  WritePrivateProfileStringW(section, key, value, file);
}

// The key names of one list: [account] spells them in lower case, the old lists not.
struct ListKeys {
  const char16_t* check;
  const char16_t* lang;
  const char16_t* style;
  const char16_t* lastTime;
  const char16_t* encrypt;
};
constexpr ListKeys kAccountKeys{u"check%d", u"lang%d", u"style%d", u"lasttime%d", u"encrypt%d"};
constexpr ListKeys kLegacyKeys{u"nCheck%d", u"nLang%d", u"nStyle%d", u"LastTime%d", u"Encrypt%d"};

void ReadList(const CString& section, const ListKeys& keys, AccountList& list) {
  const CString file = GetUserIniPath();
  const int count = ReadAccountCount(file, section);
  for (int i = 1; i <= count; ++i) {
    AccountRecord r;
    r.name = ReadText(file, section, FormatString(u"name%d", i));
    if (r.name.IsEmpty()) continue;
    r.check = ReadInt(file, section, FormatString(keys.check, i)) != 0 ? 1 : 0;
    r.lang = ReadInt(file, section, FormatString(keys.lang, i));
    r.style = ReadInt(file, section, FormatString(keys.style, i));
    r.lastTime = _wtoi64(ReadText(file, section, FormatString(keys.lastTime, i)));
    r.encrypted = ReadText(file, section, FormatString(keys.encrypt, i));
    list.push_back(std::move(r));
  }
  std::stable_sort(list.begin(), list.end(), CompareAccountsByLastTime);
}

// Whether the section has a key `key` at all (one with an empty value is there).
bool HasKey(const CString& file, const CString& section, const CString& key) {
  constexpr char16_t kAbsent[] = u"\x01";
  return ReadText(file, section, key, kAbsent) != kAbsent;
}

}  // namespace

CString GetUserIniPath() { return GetAppDirectory() + u"UserData/User.ini"; }

int ReadAccountCount(const CString& file, const CString& section) {
  // The count as written: plain digits. A negative one or one that is not a number cannot say
  // where the list ends, so the entries that are there are read, as for a count past them.
  CString text = ReadText(file, section, u"count");
  text.Trim();
  const bool readable = !text.IsEmpty() && std::all_of(text.Str().begin(), text.Str().end(),
                                                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
  long long declared = 0;
  if (readable)
    for (char16_t c : text.Str()) declared = std::min<long long>(declared * 10 + (c - u'0'), INT_MAX);
  const bool absent = !readable && !HasKey(file, section, u"count");
  const long long limit = readable ? declared : absent ? 0 : kMaxRememberedAccounts;
  int entries = 0;
  while (entries < limit && entries < kMaxRememberedAccounts &&
         HasKey(file, section, FormatString(u"name%d", entries + 1)))
    ++entries;
  if (!absent && (!readable || entries < declared)) {
    // One line for each list and count: the login window reads the list at every opening. The
    // key holds the texts themselves: a pair of CStrings orders by their buffers' addresses.
    static std::set<std::pair<std::u16string, std::u16string>> told;
    if (told.insert({section.Str(), text.Str()}).second) {
      if (readable)
        WriteLog(1, u"[account] %s [%s] says count=%s; the list ends after %d accounts, the rest is ignored.", file,
                 section, text, entries);
      else
        WriteLog(1, u"[account] %s [%s] says count=%s, which is no count; the %d accounts there are read.", file,
                 section, text, entries);
    }
  }
  return entries;
}

void LoadAccountList(AccountList& list) {
  list.clear();
  if (AccountExists(GetUserIniPath(), kAccountSection)) {
    ReadAccountSection(list);
  } else {
    ReadLegacyAccountList(1, list);
    ReadLegacyAccountList(0, list);
  }
}

void ReadAccountSection(AccountList& list) { ReadList(kAccountSection, kAccountKeys, list); }

void ReadLegacyAccountList(int env, AccountList& list) {
  ReadList(env == 1 ? u"Demo" : u"Real", kLegacyKeys, list);
}

bool CompareAccountsByLastTime(const AccountRecord& a, const AccountRecord& b) { return a.lastTime > b.lastTime; }

int RemoveRememberedAccount(const CString& name) {
  AccountList list;
  LoadAccountList(list);
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const AccountRecord& r) { return r.name.CompareNoCase(name) == 0; });
  if (it == list.end()) return 1;
  list.erase(it);
  const CString file = GetUserIniPath();
  WritePrivateProfileSectionW(kAccountSection, nullptr, file);
  WriteAccountSection(file, kAccountSection, list);
  return 1;
}

void WriteAccountSection(const CString& file, const CString& section, const AccountList& list) {
  // The count is that of the records actually written, so that it never promises a record
  // the section does not hold. An empty list keeps the section with count=0: erasing it would
  // let the next CConfig::Load move the old lists, with their passwords, back in.
  const int count =
      int(std::count_if(list.begin(), list.end(), [](const AccountRecord& r) { return !r.name.IsEmpty(); }));
  WriteText(file, section, u"count", FormatString(u"%d", count));
  int index = 0;
  for (const AccountRecord& r : list) {
    if (r.name.IsEmpty()) continue;
    ++index;
    WriteText(file, section, FormatString(u"name%d", index), r.name);
    WriteText(file, section, FormatString(u"check%d", index), r.check ? u"1" : u"0");
    WriteText(file, section, FormatString(u"lang%d", index), FormatString(u"%d", r.lang));
    WriteText(file, section, FormatString(u"style%d", index), FormatString(u"%d", r.style));
    WriteText(file, section, FormatString(u"lasttime%d", index), FormatString(u"%lld", r.lastTime));
    WriteText(file, section, FormatString(u"encrypt%d", index), r.encrypted);
  }
}

namespace {

// The keys and values of one record as WriteAccountRecord writes them, in its order.
std::vector<std::pair<CString, CString>> RecordEntries(const AccountRecord& record, int index) {
  return {{FormatString(u"name%d", index), record.name},
          {FormatString(u"lasttime%d", index), FormatString(u"%lld", record.lastTime)},
          {FormatString(u"lang%d", index), FormatString(u"%d", record.lang)},
          {FormatString(u"style%d", index), FormatString(u"%d", record.style)},
          {FormatString(u"check%d", index), record.check ? CString(u"1") : CString(u"0")},
          {FormatString(u"encrypt%d", index), record.encrypted}};
}

}  // namespace

void WriteAccountRecord(const CString& file, const AccountRecord& record, const CString& section, int index) {
  for (const auto& [key, value] : RecordEntries(record, index)) WriteText(file, section, key, value);
}

void WriteMovedAccounts(const CString& file, const CString& section, const AccountList& list) {
  std::u16string lines;  // "key=value" lines, each ended by a NUL, the whole by another
  int index = 0;
  for (const AccountRecord& record : list)
    for (const auto& [key, value] : RecordEntries(record, ++index)) lines += (key + u"=" + value).Str() + u'\0';
  lines += FormatString(u"count=%d", index).Str() + u'\0';
  lines += u'\0';
  WritePrivateProfileSectionW(section, lines.c_str(), file);
}

bool AccountExists(const CString& file, const CString& section) {
  // Every name is looked at: a name the old fixed buffer cut off would make Load move the
  // old lists in again over [account].
  for (const CString& name : GetProfileSectionNames(file))
    if (name == section) return true;
  return false;
}
