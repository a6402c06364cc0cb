// CDict: the hub's dictionary of market codes (type key, code text, price digits, names in three
// languages and the display name), the past dictionary, the option chain and the spread lists.
// The data interface fills it on the quote library's thread; every window that shows a product
// reads it; the keyboard wizard and the watch-list editor search it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/DataBase.h"
#include "core/MarketData.h"
#include "core/MyCriticalSection.h"
#include "platform/wire/MarketRecords.h"

// The call and put codes of one strike of an option chain (0 for a side not filed).
struct OptionPair {
  int callCode = 0;
  int putCode = 0;
  bool operator==(const OptionPair&) const = default;
};

class CDict : public CDataBase {
 public:
  // The language the display names are in before a language is applied.
  static constexpr int kNoLanguage = 9999;
  // The most spread entries a group carries.
  static constexpr int kSpreadEntriesPerGroup = SpreadInfoMessage::kEntriesPerGroup;

  CDict() = default;
  ~CDict() override = default;

  // --- reading; any thread, each under the dictionary lock

  // Copies the entry (all fields and the five texts); false (item untouched) when the code is
  // not in the dictionary. The past dictionary is not searched.
  bool GetOneDict(int codeId, CodeDictItem* item) const;
  bool HasCode(int codeId) const;
  // Copies of every entry in code-id order (the past dictionary not included).
  std::vector<CodeDictItem> CopyEntries() const;
  // The number of codes filed (past codes not counted).
  std::size_t GetCodeCount() const;
  // The entry of a past (no longer listed) code; false when there is none.
  bool GetOnePastDict(int codeId, CodeDictItem* item) const;
  // The first entry in code-id order whose code text equals `codeText` once every "/" and "."
  // is removed from both, and whose visibility mask shares a bit with the company mode (sign
  // extended); false (item untouched) when none qualifies.
  bool FindByName(const CString& codeText, CodeDictItem* item) const;
  // The configured first code ("firstqueryid") when listed and tradable, else the first
  // tradable code in code-id order, else 0.
  int GetFirstQueryCode() const;
  // The first tradable code after the dictionary's first entry that is not GetFirstQueryCode;
  // 0 when none.
  int GetSecondQueryCode() const;
  // From position *index on (code-id order), the first tradable code other than `current`, or
  // `current` when none; *index grows by one either way.
  int GetNthTradableCode(int* index, int current) const;
  // Runs the symbol search and puts a copy of each entry found into `out`, keyed by its code
  // text (the first entry in code-id order wins a text). False, with `out` untouched, when the
  // search did not run: empty text, or text with a character GBK cannot hold.
  bool CollectItems(const char16_t* text, std::map<CString, CodeDictItem>* out) const;
  // The option codes of a strike of an underlying and expiry (year << 16 | month).
  bool FindOptionPair(const CString& underlying, int expiry, int strike, OptionPair* out) const;
  // Copies of a spread list (0-3) and of the spread-group keys in the order first seen.
  std::vector<SpreadEntry> GetSpreadEntries(int list) const;
  std::vector<std::uint16_t> GetSpreadKeys() const;
  // The language the display names are in: 0, 1, 2, or kNoLanguage.
  int GetLanguage() const { return language_.load(); }

  // --- filling; the quote library's thread

  // Files every record, names futures and options, files each code into its two categories,
  // applies the language, posts kind 26, requests the start-up quotes and pages for the first
  // dictionary since Save (or every one while the quote connection is logged in), posts kinds
  // 25 and 27, and for a "CNY" account keeps USDCNY subscribed. Never holds the dictionary lock
  // while it calls the categories or the quote store.
  void ProcessDict(const DictMessage* dict);
  // Keeps the records as past codes (no naming, no categories), then applies the language.
  void SavePastDict(const DictMessage* dict);
  // Appends each group's entries (at most 51) to the spread list of the group's key.
  void SaveSpreadInfo(const SpreadInfoMessage* message);
  // Sets every display name (both maps) to the name of language 0 (simplified Chinese), 1
  // (traditional Chinese) or 2 (English); any other value changes nothing. Any thread.
  void ApplyLanguage(int language);
  // The end of a session: empties both maps, the option chain and the spread lists, keeps the
  // spread keys, and counts the next dictionary as the first again.
  void Save() override;

 private:
  using OptionChain = std::map<std::u16string, std::map<int, std::map<int, OptionPair>>>;

  // Files one record under the lock.
  void AddDictItem(const DictRecord& record);
  // The ordered ids of at most 50 entries that match the text; false when it cannot be searched.
  bool SearchDictionary(const char16_t* text, std::vector<int>* found) const;
  void SetDisplayNames(std::map<std::uint32_t, CodeDictItem>& map, int language);
  void RequestStartupQuotes();
  void SubscribeCnyPair();

  std::map<std::uint32_t, CodeDictItem> dict_;
  std::map<std::uint32_t, CodeDictItem> past_;
  OptionChain options_;
  mutable CMyCriticalSection lock_;  // everything above and below
  std::vector<SpreadEntry> spreads_[4];
  std::vector<std::uint16_t> spreadKeys_;
  int counter_ = 0;  // dictionaries since the last Save
  std::atomic<int> language_{kNoLanguage};
};
