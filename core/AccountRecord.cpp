#include "core/AccountRecord.h"

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CommonHelpers.h"
#include "core/Log.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/PrivateProfile.h"

namespace {

constexpr DWORD kTextBuffer = 260;
constexpr char16_t kAccountSection[] = u"account";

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

// The index of a key `prefix`<n> (n from 1 to INT_MAX, plain digits without a leading 0), else 0.
int KeyIndex(const std::u16string& key, std::u16string_view prefix) {
  if (key.size() <= prefix.size() || key.size() > prefix.size() + 10) return 0;
  if (key.compare(0, prefix.size(), prefix) != 0 || key[prefix.size()] == u'0') return 0;
  long long n = 0;
  for (std::size_t i = prefix.size(); i < key.size(); ++i) {
    if (key[i] < u'0' || key[i] > u'9') return 0;
    n = n * 10 + (key[i] - u'0');
  }
  return n <= INT_MAX ? int(n) : 0;
}

std::u16string LowerAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

// The list of `section` as it stands, read in one pass over the section: every index with a name
// key, whatever the count says, so a count that is short of the entries, 0, negative or no number
// loses none, and a huge count or a far index costs nothing.
StoredAccountList ScanList(const CString& file, const CString& section, const ListKeys& keys) {
  StoredAccountList out;
  // Key names compare without regard to case; the first of a key written twice counts.
  std::unordered_map<std::u16string, std::u16string> values;
  std::vector<int> indexes;
  for (const auto& [key, value] : GetProfileSectionEntries(section, file)) {
    std::u16string lower = LowerAscii(key.Str());
    const int index = KeyIndex(lower, u"name");
    if (values.emplace(std::move(lower), value.Str()).second && index > 0) indexes.push_back(index);
  }
  std::sort(indexes.begin(), indexes.end());
  out.highest = indexes.empty() ? 0 : indexes.back();
  const auto text = [&](const char16_t* format, int i) {
    const auto it = values.find(LowerAscii(FormatString(format, i).Str()));
    // As the profile reader with its buffer: a value is cut to its first 259 characters.
    return it == values.end() ? CString() : CString(it->second.substr(0, kTextBuffer - 1));
  };
  for (int i : indexes) {
    StoredAccount a;
    a.index = i;
    AccountRecord& r = a.record;
    r.name = text(u"name%d", i);
    if (r.name.IsEmpty()) continue;
    r.check = _wtoi(text(keys.check, i)) != 0 ? 1 : 0;
    r.lang = _wtoi(text(keys.lang, i));
    r.style = _wtoi(text(keys.style, i));
    r.lastTime = _wtoi64(text(keys.lastTime, i));
    r.encrypted = text(keys.encrypt, i);
    out.accounts.push_back(std::move(a));
  }
  const std::size_t named = out.accounts.size();
  if (named > std::size_t(kMaxRememberedAccounts)) {
    // No trader's list: the newest are kept (equal times: the first in the file), in file order.
    std::stable_sort(out.accounts.begin(), out.accounts.end(), [](const StoredAccount& a, const StoredAccount& b) {
      return CompareAccountsByLastTime(a.record, b.record);
    });
    out.accounts.resize(std::size_t(kMaxRememberedAccounts));
    std::sort(out.accounts.begin(), out.accounts.end(),
              [](const StoredAccount& a, const StoredAccount& b) { return a.index < b.index; });
  }

  const auto count = values.find(u"count");
  CString declared = count == values.end() ? CString() : CString(count->second);
  declared.Trim();
  const bool number = !declared.IsEmpty() && declared.GetLength() <= 9 &&
                      std::all_of(declared.Str().begin(), declared.Str().end(),
                                  [](char16_t c) { return c >= u'0' && c <= u'9'; });
  out.tidy = number && _wtoi(declared) == out.highest && out.highest <= kMaxRememberedAccounts;
  if (!out.tidy && (count != values.end() || !indexes.empty())) {
    // One line for each list and count: the login window reads the list at every opening. The
    // key holds the texts themselves: a pair of CStrings orders by their buffers' addresses.
    static std::set<std::pair<std::u16string, std::u16string>> told;
    if (told.insert({section.Str(), declared.Str()}).second)
      WriteLog(1, u"[account] %s [%s] says count=%s over %d named entries up to index %d; %d of them are read.", file,
               section, declared, int(named), out.highest, int(out.accounts.size()));
  }
  return out;
}

void ReadList(const CString& section, const ListKeys& keys, AccountList& list) {
  for (StoredAccount& a : ScanList(GetUserIniPath(), section, keys).accounts) list.push_back(std::move(a.record));
  std::stable_sort(list.begin(), list.end(), CompareAccountsByLastTime);
}

}  // namespace

CString GetUserIniPath() { return GetAppDirectory() + u"UserData/User.ini"; }

StoredAccountList ReadStoredAccounts(const CString& file, const CString& section) {
  return ScanList(file, section, kAccountKeys);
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

namespace {

// The section's lines as WritePrivateProfileSectionW takes them: "key=value", each ended by a NUL,
// the whole by another; the records numbered from 1, "count" before or after them.
std::u16string ListLines(const AccountList& list, bool countFirst) {
  std::u16string lines;
  const auto add = [&](const CString& line) { lines += line.Str() + u'\0'; };
  if (countFirst) add(FormatString(u"count=%d", int(list.size())));
  int index = 0;
  for (const AccountRecord& record : list)
    for (const auto& [key, value] : RecordEntries(record, ++index)) add(key + u"=" + value);
  if (!countFirst) add(FormatString(u"count=%d", index));
  lines += u'\0';
  return lines;
}

}  // namespace

void WriteMovedAccounts(const CString& file, const CString& section, const AccountList& list) {
  WritePrivateProfileSectionW(section, ListLines(list, false).c_str(), file);
}

void ReplaceAccountSection(const CString& file, const CString& section, const AccountList& list) {
  WritePrivateProfileSectionW(section, ListLines(list, true).c_str(), file);
}

bool AccountExists(const CString& file, const CString& section) {
  // Every name is looked at: a name the old fixed buffer cut off would make Load move the
  // old lists in again over [account].
  for (const CString& name : GetProfileSectionNames(file))
    if (name == section) return true;
  return false;
}
