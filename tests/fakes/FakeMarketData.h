// FakeMarketData: an in-memory market-data hub (dictionary, categories, watch lists) that tests of core
// register while it lives; it records its watch-list calls and whether the lock was held during each.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/MarketData.h"

class FakeMarketData : public IMarketData {
 public:
  // A lock that counts how deeply it is held and logs each take and release.
  class RecordingLock : public CMySyncObject {
   public:
    explicit RecordingLock(std::vector<std::string>& log) : log_(log) {}
    bool Lock(DWORD) override {
      ++depth;
      log_.push_back("lock");
      return true;
    }
    bool Unlock(int) override {
      --depth;
      log_.push_back("unlock");
      return true;
    }
    int depth = 0;

   private:
    std::vector<std::string>& log_;
  };

  FakeMarketData() { SetMarketData(this); }
  ~FakeMarketData() override { SetMarketData(nullptr); }
  FakeMarketData(const FakeMarketData&) = delete;
  FakeMarketData& operator=(const FakeMarketData&) = delete;

  // A dictionary entry for `code` whose texts carry the code, so tests can tell entries apart.
  static CodeDictItem Item(int code) {
    CodeDictItem item;
    item.nCodeId = code;
    item.byType[2] = 4;
    item.nDigits = 5;
    item.strCode = FormatString(u"C%d", code);
    item.strName = item.strNameGB = item.strNameBig5 = item.strNameEn = FormatString(u"N%d", code);
    return item;
  }
  void AddToDictionary(int code) { dictionary[code] = Item(code); }

  bool GetOneDict(int codeId, CodeDictItem& item) override {
    auto it = dictionary.find(codeId);
    if (it == dictionary.end()) return false;
    item = it->second;
    return true;
  }
  int GetCategoryCount(int categoryId) override {
    auto it = categories.find(categoryId & 0xFFFFFF);
    return it == categories.end() ? 0 : int(it->second.size());
  }
  int GetCategoryCodeAt(int categoryId, int index) override {
    auto it = categories.find(categoryId & 0xFFFFFF);
    if (it == categories.end() || index < 0 || index >= int(it->second.size())) return 0;
    return it->second[std::size_t(index)];
  }
  CMySyncObject& GetWatchListLock() override { return lock; }
  bool FindWatchBlock(const CString& blockName, int& codeCount) override {
    calls.push_back(Held("find"));
    auto it = blocks.find(StoredName(blockName));
    if (it == blocks.end()) return false;
    codeCount = int(it->second.size());
    return true;
  }
  int GetWatchBlockCodeAt(const CString& blockName, int index) override {
    calls.push_back(Held("codeat"));
    auto it = blocks.find(StoredName(blockName));
    if (it == blocks.end() || index < 0 || index >= int(it->second.size())) return 0;
    return it->second[std::size_t(index)];
  }

  int AddWatchBlock(const CString& blockName) override {
    calls.push_back(Held("add " + blockName.ToUtf8()));
    if (blocks.count(StoredName(blockName))) return -3;
    if (blocks.size() >= 6) return -4;
    blocks[StoredName(blockName)];
    return 0;
  }
  int ClearWatchBlock(const CString& blockName) override {
    calls.push_back(Held("clear " + blockName.ToUtf8()));
    auto it = blocks.find(StoredName(blockName));
    if (it == blocks.end()) return -2;
    it->second.clear();
    return 0;
  }
  int SetWatchBlockCodes(const CString& blockName, const std::vector<int>& codes) override {
    calls.push_back(Held("set " + blockName.ToUtf8()));
    auto it = blocks.find(StoredName(blockName));
    if (it == blocks.end()) return -2;
    const bool capped = StoredName(blockName) != kHeldBlockName && codes.size() > 50;
    it->second.assign(codes.begin(), capped ? codes.begin() + 50 : codes.end());
    return capped ? -1 : 0;
  }
  void MarkWatchListsRead() override { watchListsRead = true; }
  std::vector<int> GetMarketCodes() override { return marketCodes; }
  // Every dictionary entry whose code text contains `text`, and every formula whose name
  // contains it (at most 50).
  bool CollectItems(const CString& text, std::map<CString, CodeDictItem>& out) override {
    out.clear();
    for (const auto& [code, item] : dictionary)
      if (item.strCode.Find(text.GetString()) >= 0) out[item.strCode] = item;
    return !out.empty();
  }
  bool CollectFormulas(const CString& text, std::map<CString, CString>& out) override {
    out.clear();
    for (const auto& [name, second] : formulas)
      if (name.Find(text.GetString()) >= 0 && out.size() < 50) out[name] = second;
    return !out.empty();
  }

  std::map<int, CodeDictItem> dictionary;
  std::map<int, std::vector<int>> categories;
  std::map<CString, std::vector<int>> blocks;
  bool watchListsRead = false;
  std::vector<int> marketCodes;
  std::map<CString, CString> formulas;  // name -> second text
  // "lock", "unlock", and "find"/"codeat" with " held" or " free" as the lock was then.
  std::vector<std::string> calls;
  RecordingLock lock{calls};

 private:
  std::string Held(const std::string& what) const { return what + (lock.depth > 0 ? " held" : " free"); }
  static CString StoredName(const CString& name) { return IsCustomBlockAlias(name) ? CString(kCustomBlockName) : name; }
};
