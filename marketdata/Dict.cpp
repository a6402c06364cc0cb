/*
 * Holds the code dictionary and answers lookups and text searches on it. ProcessDict merges each
 * record through AddDictItem, files the code by category, applies the language and notifies the
 * windows; the first merge of a session also requests the opening quotes. Option records are filed
 * a second time by underlying, expiry and strike, and past codes go to a table of their own. The
 * tables are guarded by lock_ and readers get copies, so an entry handed out stays valid when the
 * dictionary changes.
 */
#include "marketdata/Dict.h"

#include <algorithm>
#include <memory>
#include <cctype>
#include <set>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PinyinInitials.h"
#include "marketdata/State.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "trading/TradeDataReader.h"

namespace {

// A letter's position plus one is the month: F is 1, H is 3, Z is 12.
constexpr char16_t kFuturesMonths[] = u"FGHJKMNQUVXZ";
constexpr DWORD kCnyPairDefault = 0x313231;  // "121"
constexpr std::size_t kMaxResults = 50;

// The category pages requested for the first dictionary of a session, in order.
struct StartupPage {
  DWORD key;
  WORD sortKey;
  WORD order;
};
constexpr StartupPage kStartupPages[] = {
    {0x80301, 0, 0}, {0x80302, 0, 0}, {0x80304, 0, 0}, {0x80306, 0, 0}, {0x80303, 0, 0}, {0x80307, 8, 2},
};

// The same packing as the page keys above: bytes {1, 3, 8} give 0x80301.
DWORD DictTypeKeyOf(const BYTE (&bytes)[3]) { return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16; }

// A text field of a record: up to its first zero, never past the field.
template <std::size_t N>
CString FieldText(const char16_t (&field)[N]) {
  // A field filled to its last character has no zero, and is then taken whole.
  const char16_t* end = std::find(field, field + N, u'\0');
  return CString(std::u16string(field, end));
}

// Applied to both sides of a comparison, so "USD/CNY" finds "USDCNY".
CString WithoutSlashesAndDots(CString text) {
  text.Remove(u'/');
  text.Remove(u'.');
  return text;
}

// The digit value of a character, 0 for any other.
int DigitOf(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : 0; }

// Changes A to Z only, which is enough to compare codes; other characters stay as they are.
std::u16string AsciiLower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return text;
}

// The class of a search text and its normalised form (GBK bytes, letters lowered).
struct SearchText {
  int cls = 0;
  std::string normalised;
  bool keepSpaces = true;
};

// The highest class met wins: 1 for digits and other plain bytes, 2 for letters, asterisk or
// space, 3 for Chinese characters. Punctuation or a double-byte sign outside the accepted range
// ends the scan with class 0, and the normalised text is then incomplete and must not be used. An
// empty text is class 0 too.
SearchText ClassifySearchText(const std::string& gbk) {
  SearchText out;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const std::uint8_t b = std::uint8_t(gbk[i]);
    // A lead byte with no byte after it is not a pair and falls through to the single-byte rules.
    if (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size()) {
      const unsigned code = unsigned(b) << 8 | std::uint8_t(gbk[i + 1]);
      if (code == 0xA1A1) out.keepSpaces = false;
      // In GBK 0xA1A1 is the full-width space and 0xA3AA the full-width asterisk; both are let
      // through, although they lie outside the range of lead bytes for Chinese characters.
      if (code != 0xA1A1 && code != 0xA3AA && (b < 0xB0 || b > 0xF7)) {
        out.cls = 0;
        return out;
      }
      out.normalised.append(gbk, i, 2);
      out.cls = std::max(out.cls, 3);
      ++i;
      continue;
    }
    char c = char(b);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The asterisk counts as punctuation for ispunct, so it has to be accepted before that test.
    if (letter || c == '*' || c == ' ') {
      if (letter) c = char(c | 0x20);
      if (c == ' ') out.keepSpaces = false;
      out.normalised += c;
      out.cls = std::max(out.cls, 2);
    } else if (b < 0x80 && std::ispunct(b)) {
      out.cls = 0;
      return out;
    } else {
      out.normalised += c;
      out.cls = std::max(out.cls, 1);
    }
  }
  return out;
}

}  // namespace

// --- reading

bool CDict::GetOneDict(int codeId, CodeDictItem* item) const {
  // A null `item` turns the call into a plain test for the code; on false `item` is left
  // unchanged.
  CScopedLock guard(lock_);
  auto it = dict_.find(std::uint32_t(codeId));
  if (it == dict_.end()) return false;
  if (item) *item = it->second;
  return true;
}

bool CDict::HasCode(int codeId) const {
  CScopedLock guard(lock_);
  return dict_.count(std::uint32_t(codeId)) != 0;
}

std::vector<CodeDictItem> CDict::CopyEntries() const {
  CScopedLock guard(lock_);
  std::vector<CodeDictItem> out;
  out.reserve(dict_.size());
  for (const auto& [code, entry] : dict_) out.push_back(entry);
  return out;
}

std::size_t CDict::GetCodeCount() const {
  CScopedLock guard(lock_);
  return dict_.size();
}

bool CDict::GetOnePastDict(int codeId, CodeDictItem* item) const {
  CScopedLock guard(lock_);
  auto it = past_.find(std::uint32_t(codeId));
  if (it == past_.end()) return false;
  if (item) *item = it->second;
  return true;
}

bool CDict::FindByName(const CString& codeText, CodeDictItem* item) const {
  // Read before the lock: the company mode may come from the client file.
  const std::int64_t companyMode = std::int32_t(CClientConfig::GetInstance()->GetConfigInt(1));
  const CString wanted = WithoutSlashesAndDots(codeText);
  CScopedLock guard(lock_);
  for (const auto& [id, entry] : dict_) {
    // An entry is visible when its 64-bit mask shares a bit with the company mode. The mode is
    // widened with its sign, so -1 has all 64 bits set and matches any mask that is not zero. The
    // first match in code id order wins.
    const std::uint64_t mask = std::uint64_t(entry.uMaskHigh) << 32 | entry.uMaskLow;
    if ((std::uint64_t(companyMode) & mask) == 0) continue;
    if (WithoutSlashesAndDots(entry.strCode) != wanted) continue;
    if (item) *item = entry;
    return true;
  }
  return false;
}

int CDict::GetFirstQueryCode() const {
  const int configured = ReadClientIniInt(clientini::kFirstQueryId);
  CScopedLock guard(lock_);
  // The configured code counts only if it is both in the dictionary and tradable; otherwise the
  // lowest tradable id is taken, and 0 means there is none.
  if (dict_.count(std::uint32_t(configured)) && IsCodeTradable(configured)) return configured;
  for (const auto& entry : dict_) {
    if (IsCodeTradable(int(entry.first))) return int(entry.first);
  }
  return 0;
}

int CDict::GetSecondQueryCode() const {
  const int first = GetFirstQueryCode();
  CScopedLock guard(lock_);
  // Needed before the loop, because std::next on the begin of an empty map is undefined.
  if (dict_.empty()) return 0;
  for (auto it = std::next(dict_.begin()); it != dict_.end(); ++it) {
    const int code = int(it->first);
    if (code != first && IsCodeTradable(code)) return code;
  }
  return 0;
}

int CDict::GetNthTradableCode(int* index, int current) const {
  if (!index) return current;
  const int start = *index;
  // Advances even when the result is `current`, so a caller can step on by calling again. The
  // index counts all entries, tradable or not: if entry 0 is not tradable and entry 1 is, both 0
  // and 1 give entry 1.
  ++*index;
  CScopedLock guard(lock_);
  if (start < 0 || std::size_t(start) >= dict_.size()) return current;
  for (auto it = std::next(dict_.begin(), start); it != dict_.end(); ++it) {
    const int code = int(it->first);
    if (code != current && IsCodeTradable(code)) return code;
  }
  return current;
}

bool CDict::SearchDictionary(const char16_t* text, std::vector<int>* found) const {
  // Cleared before any check, so a false result leaves no hits from an earlier search. True only
  // says that the text could be searched; the list may still be empty.
  found->clear();
  if (!text || !*text) return false;
  std::string gbk;
  if (!WideToGbkStrict(text, &gbk)) return false;
  const SearchText search = ClassifySearchText(gbk);
  const int language = language_.load();

  // A set, because the three passes below can hit the same code. It also puts the result in code
  // id order, not in order of match quality.
  std::set<int> result;
  auto full = [&] { return result.size() >= kMaxResults; };
  CScopedLock guard(lock_);
  // Classes 0 and 3 skip the code texts and search the display names only.
  if (search.cls == 1 || search.cls == 2) {
    const std::u16string query = GbkToWide(search.normalised);
    for (auto it = dict_.begin(); it != dict_.end() && !full(); ++it) {
      if (AsciiLower(it->second.strCode.Str()).find(query) != std::u16string::npos) result.insert(int(it->first));
    }
  }
  // Pinyin initials are tried only for text with letters while a Chinese language is shown, and
  // against the simplified name in both cases. This pass and the next start only with fewer than
  // 49 hits, and each stops at 50.
  if (search.cls == 2 && (language == 0 || language == 1) && result.size() < kMaxResults - 1) {
    for (auto it = dict_.begin(); it != dict_.end() && !full(); ++it) {
      const std::string name = WideToGbk(it->second.strNameGB.Str());
      if (MatchPinyinInitials(name, search.normalised, search.keepSpaces)) result.insert(int(it->first));
    }
  }
  if (result.size() < kMaxResults - 1) {
    for (auto it = dict_.begin(); it != dict_.end() && !full(); ++it) {
      // Uses the text as typed, neither normalised nor lowered.
      if (it->second.strName.Find(text) >= 0) result.insert(int(it->first));
    }
  }
  found->assign(result.begin(), result.end());
  return true;
}

bool CDict::CollectItems(const char16_t* text, std::map<CString, CodeDictItem>* out) const {
  if (!out) return false;
  // Held across the search, which takes the same lock again, so the lock must allow re-entry.
  // Released in between, a found id could disappear and dict_.at would throw.
  CScopedLock guard(lock_);
  std::vector<int> found;
  if (!SearchDictionary(text, &found)) return false;
  for (int id : found) {
    const CodeDictItem& entry = dict_.at(std::uint32_t(id));
    // `out` is not cleared, and a code text already in it keeps its earlier entry.
    out->try_emplace(entry.strCode, entry);
  }
  return true;
}

bool CDict::FindOptionPair(const CString& underlying, int expiry, int strike, OptionPair* out) const {
  // `expiry` has to be built as in AddDictItem, year << 16 | month: March 2015 is 132055043. The
  // pair found may have only one of its sides filed.
  CScopedLock guard(lock_);
  auto u = options_.find(underlying.Str());
  if (u == options_.end()) return false;
  auto e = u->second.find(expiry);
  if (e == u->second.end()) return false;
  auto s = e->second.find(strike);
  if (s == e->second.end()) return false;
  if (out) *out = s->second;
  return true;
}

std::vector<SpreadEntry> CDict::GetSpreadEntries(int list) const {
  CScopedLock guard(lock_);
  if (list < 0 || list >= 4) return {};
  return spreads_[list];
}

std::vector<std::uint16_t> CDict::GetSpreadKeys() const {
  CScopedLock guard(lock_);
  return spreadKeys_;
}

// --- filling

void CDict::AddDictItem(const DictRecord& record) {
  // The caller holds lock_. A record for a known code rewrites the entry in place, and the names
  // are taken afresh from the record, so the month suffix added below does not pile up when a code
  // is sent again.
  CodeDictItem& entry = dict_[record.codeId];
  entry.nCodeId = int(record.codeId);
  std::copy(std::begin(record.typeKey), std::end(record.typeKey), entry.byType);
  entry.nDigits = TakePriceDigits(record.priceDigits, u"code " + FieldText(record.code));
  entry.wAttr = record.attributeWord;
  entry.byAttrA = record.attributeA;
  entry.byAttrB = record.attributeB;
  entry.strCode = FieldText(record.code);
  entry.strNameGB = FieldText(record.nameSc);
  entry.strNameBig5 = FieldText(record.nameTc);
  entry.strNameEn = FieldText(record.nameEn);
  // Trimmed before the tests for empty names below, so a name of blanks also gets the fallback.
  entry.strNameGB.TrimRight();
  entry.strNameBig5.TrimRight();
  entry.strNameEn.TrimRight();
  entry.uMaskLow = std::uint32_t(record.visibilityMask);
  entry.uMaskHigh = std::uint32_t(record.visibilityMask >> 32);

  const CString& code = entry.strCode;
  const int length = code.GetLength();
  // The last character of the code is the year's digit within 2010 to 2019: 5 gives 2015, and
  // anything but a digit gives 2010.
  const int year = 2010 + (length > 0 ? DigitOf(code[length - 1]) : 0);
  switch (record.typeKey[2]) {
    case 2: {  // futures: the month letter is the fourth character
      // With H as the fourth character and 5 as the last, the suffix is 2015/03. A letter not in
      // the table, or a code shorter than four characters, gives month 00.
      const char16_t* letter = length > 3 ? std::char_traits<char16_t>::find(kFuturesMonths, 12, code[3]) : nullptr;
      const int month = letter ? int(letter - kFuturesMonths) + 1 : 0;
      CString sc, tc, en;
      if (DictTypeKeyOf(record.typeKey) == 0x20301) {
        sc.Format(u"%s%d/%02d", u"期货", year, month);
        tc.Format(u"%s%d/%02d", u"期貨", year, month);
        en.Format(u" Futures %d/%02d", year, month);
      } else {
        sc.Format(u"%d/%02d", year, month);
        tc = sc;
        en.Format(u" %d/%02d", year, month);
      }
      // The code stands in for a missing name before the suffix is added; otherwise the name would
      // be a bare date.
      if (entry.strNameGB.IsEmpty()) entry.strNameGB = code;
      if (entry.strNameBig5.IsEmpty()) entry.strNameBig5 = code;
      if (entry.strNameEn.IsEmpty()) entry.strNameEn = code;
      entry.strNameGB += sc;
      entry.strNameBig5 += tc;
      // Two months of one future must not read alike in English either.
      entry.strNameEn += en;
      break;
    }
    case 3: {  // options: underlying, strike, month and side, year digit
      // The next to last character gives side and month together: A to L are calls of months 1 to
      // 12, M to X puts of the same months. C is a call for March, O a put for March.
      const char16_t side = length >= 2 ? code[length - 2] : 0;
      const bool call = side >= u'A' && side <= u'L';
      const bool put = side >= u'M' && side <= u'X';
      // A month letter outside both ranges leaves the side unknown: nothing is filed or named.
      if (!call && !put) break;
      const int month = call ? side - u'A' + 1 : side - u'M' + 1;
      // Takes up to five characters after the underlying, and _wtoi stops at the first that is not
      // a digit. In ABC9000C5 the piece is "9000C" and the strike 9000.
      const int strike = _wtoi(code.Mid(std::min(3, length), 5).GetString());
      // Call and put of one strike share this pair, whichever arrives first creates it, and the
      // other fills its own side.
      OptionPair& pair = options_[code.Left(3).Str()][year << 16 | month][strike];
      (call ? pair.callCode : pair.putCode) = int(record.codeId);
      entry.strNameGB.AppendFormat(u"%d%s%d/%02d", strike, call ? u"认购期权" : u"认沽期权", year, month);
      entry.strNameBig5.AppendFormat(u"%d%s%d/%02d", strike, call ? u"認購期權" : u"認沽期權", year, month);
      // The trailing blanks were trimmed above, so the separator is added here, but not in front
      // of an empty name.
      if (!entry.strNameEn.IsEmpty()) entry.strNameEn += u' ';
      entry.strNameEn.AppendFormat(u"%d %s %d/%02d", strike, call ? u"Call" : u"Put", year, month);
      break;
    }
    default:
      if (entry.strNameGB.IsEmpty()) entry.strNameGB = entry.strNameEn;
      if (entry.strNameBig5.IsEmpty()) entry.strNameBig5 = entry.strNameEn;
      break;
  }

  // The display name is the trading side's name of the product, through its alias map; a code
  // the trading store cannot map keeps the name it had until a language is applied.
  const ITradeDataReader& trade = GetTradeDataReader();
  SymbolSearchItem info;
  if (trade.GetCodeTradeInfo(int(record.codeId), &info)) {
    entry.strName = CString(GbkToWide(trade.MapProductName(WideToGbk(info.strSymbol.Str()))));
  }
}

void CDict::ProcessDict(const DictMessage* dict) {
  if (!dict || (dict->count > 0 && !dict->records)) return;
  CFenLei* fenLei = CData::GetInstance()->GetFenLei();
  for (DWORD i = 0; i < dict->count; ++i) {
    const DictRecord& record = dict->records[i];
    {
      // Locked per record, so readers get in between the records of a long message and the
      // category store is called without this lock.
      CScopedLock guard(lock_);
      AddDictItem(record);
    }
    const CString code = FieldText(record.code);
    // Each code is filed twice, under its full key and under its product kind alone: {1, 3, 8}
    // goes to 0x080301 and 0x080000.
    fenLei->SaveOneStock(DictTypeKeyOf(record.typeKey), code, int(record.codeId));
    fenLei->SaveOneStock(DWORD(record.typeKey[2]) << 16, code, int(record.codeId));
  }
  // Fills strName of the entries just merged, so it has to come before the windows are told to
  // read them.
  ApplyLanguage(language_.load());

  int counter = 0;
  {
    CScopedLock guard(lock_);
    ++counter_;
    // In state 3 the count starts again at 1, so this merge is treated as a session's first and
    // the opening quotes are requested again. The value is copied under the lock for the test
    // further down.
    if (CState::GetInstance()->GetNetState() == 3) counter_ = 1;
    counter = counter_;
  }
  NotifyAll(kKindDictMerged, 0);
  if (counter == 1) RequestStartupQuotes();
  NotifyAll(kKindDictSecondNotice, 0);
  NotifyAll(kKindDictThirdNotice, 0);
  if (GetTradeDataReader().GetAccountCurrency() == u"CNY") SubscribeCnyPair();
}

// Runs after the merge, since the query codes and the category counts come from it. Each request
// gets a fresh id, so none of them shares an id with another.
void CDict::RequestStartupQuotes() {
  CData* hub = CData::GetInstance();
  CMarketData* market = hub->GetMarketData();
  MarketItem item;
  RequestSlot slot{0, 0, NextMarketRequestId()};
  market->GetOneMarket(GetFirstQueryCode(), &item, &slot, true);
  slot = RequestSlot{0, 0, NextMarketRequestId()};
  market->GetOneMarket(GetSecondQueryCode(), &item, &slot, true);
  // The rows filled into the working page are not kept.
  auto page = std::make_unique<MarketItemPage>();
  for (const StartupPage& p : kStartupPages) {
    slot = RequestSlot{0, 0, NextMarketRequestId()};
    const WORD count = WORD(hub->GetFenLei()->GetCount(p.key) & 0xFFFF);
    market->RequestCategoryMarkets(p.key, p.sortKey, p.order, count, page.get(), &slot, true);
  }
}

// The default code is used when no entry has the code text USDCNY. The registry is called after
// the lock is released, and this adds a reference without sending anything.
void CDict::SubscribeCnyPair() {
  int code = kCnyPairDefault;
  {
    CScopedLock guard(lock_);
    for (const auto& [id, entry] : dict_) {
      if (entry.strCode == u"USDCNY") {
        code = int(id);
        break;
      }
    }
  }
  CDataInterface::GetInstance()->AddWatchCode(code);
}

void CDict::SavePastDict(const DictMessage* dict) {
  if (!dict || (dict->count > 0 && !dict->records)) return;
  for (DWORD i = 0; i < dict->count; ++i) {
    const DictRecord& record = dict->records[i];
    CScopedLock guard(lock_);
    // Past codes stay out of the live table: no category, option pair, month suffix or
    // notification. The attribute word and the visibility mask are not copied here.
    CodeDictItem& entry = past_[record.codeId];
    entry.nCodeId = int(record.codeId);
    std::copy(std::begin(record.typeKey), std::end(record.typeKey), entry.byType);
    entry.nDigits = TakePriceDigits(record.priceDigits, u"code " + FieldText(record.code));
    entry.byAttrA = record.attributeA;
    entry.byAttrB = record.attributeB;
    entry.strCode = FieldText(record.code);
    entry.strNameGB = FieldText(record.nameSc);
    entry.strNameBig5 = FieldText(record.nameTc);
    entry.strNameEn = FieldText(record.nameEn);
    entry.strNameGB.TrimRight();
    entry.strNameBig5.TrimRight();
    entry.strNameEn.TrimRight();
    if (entry.strNameGB.IsEmpty()) entry.strNameGB = entry.strNameEn;
    if (entry.strNameBig5.IsEmpty()) entry.strNameBig5 = entry.strNameEn;
  }
  ApplyLanguage(language_.load());
}

void CDict::SaveSpreadInfo(const SpreadInfoMessage* message) {
  if (!message) return;
  CScopedLock guard(lock_);
  for (int group = 0; group < SpreadInfoMessage::kGroups; ++group) {
    const std::uint16_t key = message->groupKeys[group];
    // The position of a key in spreadKeys_ is the number of its list, given in order of first
    // appearance. A key after the third is still remembered, but its entries are not kept.
    auto it = std::find(spreadKeys_.begin(), spreadKeys_.end(), key);
    const std::size_t list = std::size_t(it - spreadKeys_.begin());
    if (it == spreadKeys_.end()) spreadKeys_.push_back(key);
    if (list >= 3) continue;
    // A count above the group's room is cut to it.
    const int count = std::min<int>(message->counts[group], kSpreadEntriesPerGroup);
    spreads_[list].insert(spreads_[list].end(), message->entries[group], message->entries[group] + count);
  }
}

// The caller holds lock_. Language 0 shows the simplified name, 1 the traditional one and any
// other value the English one.
void CDict::SetDisplayNames(std::map<std::uint32_t, CodeDictItem>& map, int language) {
  for (auto& [id, entry] : map) {
    entry.strName = language == 0 ? entry.strNameGB : language == 1 ? entry.strNameBig5 : entry.strNameEn;
  }
}

void CDict::ApplyLanguage(int language) {
  // An unknown language changes nothing: the earlier one stays in force for display and search.
  if (language < 0 || language > 2) return;
  CScopedLock guard(lock_);
  language_.store(language);
  SetDisplayNames(dict_, language);
  SetDisplayNames(past_, language);
}

void CDict::Save() {
  CScopedLock guard(lock_);
  dict_.clear();
  past_.clear();
  options_.clear();
  for (std::vector<SpreadEntry>& list : spreads_) list.clear();
  // Makes the next ProcessDict the first of a session, so the opening quotes are requested again.
  // The spread keys and the language are kept, so a key has the same list number afterwards.
  counter_ = 0;
}
