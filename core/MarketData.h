// IMarketData: what core reads of the market-data hub (its code dictionary, category store and
// watch lists) without depending on market data. Market data registers it at start-up; tests register a fake.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/MySyncObject.h"
#include "platform/win/String.h"

// The dictionary entry of one product code, copied out whole to callers (who own the copy).
struct CodeDictItem {
  std::int32_t nCodeId = 0;
  std::uint8_t byType[3] = {0, 0, 0};  // the type key; byType[2] is the product kind
  std::int32_t nDigits = 0;            // decimals of the code's prices
  std::uint16_t wAttr = 0;             // attribute word (not filled for past-dictionary entries)
  std::uint8_t byAttrA = 0;
  std::uint8_t byAttrB = 0;
  CString strCode;      // code text
  CString strName;      // display name in the current language
  CString strNameGB;    // simplified Chinese
  CString strNameBig5;  // traditional Chinese
  CString strNameEn;    // English (also the fallback name)
  std::uint32_t uMaskLow = 0;   // 64-bit visibility mask, low word
  std::uint32_t uMaskHigh = 0;  // and high word (not filled for past-dictionary entries)

  bool operator==(const CodeDictItem&) const = default;
};

// The stored name of the user's own watch list; its localised name (Lexora text 60066) is
// accepted wherever a block is looked up by name.
inline constexpr char16_t kCustomBlockName[] = u"自选板块";
// True when `name` is the custom block's localised name in Lexora's current language.
bool IsCustomBlockAlias(const CString& name);

class IMarketData {
 public:
  virtual ~IMarketData() = default;

  // Copies the dictionary entry of the code into `item`; false (item untouched) when the
  // dictionary does not hold it. Takes the dictionary's lock; any thread.
  virtual bool GetOneDict(int codeId, CodeDictItem& item) = 0;

  // The number of codes in the category (only the low 24 bits of the id count); 0 for an
  // unknown category. Takes the category store's lock.
  virtual int GetCategoryCount(int categoryId) = 0;
  // The code id of the index-th member of the category; 0 for an unknown category or index.
  virtual int GetCategoryCodeAt(int categoryId, int index) = 0;

  // The watch-list store's lock (re-entrant). Hold it while a found block is read.
  virtual CMySyncObject& GetWatchListLock() = 0;
  // Finds the block of that name (the custom block also under its localised name) and gives
  // its number of codes; false when there is no such block. Takes the watch-list lock.
  virtual bool FindWatchBlock(const CString& blockName, int& codeCount) = 0;
  // The code id at that position of the named block; 0 when there is no such block or
  // position. Takes the watch-list lock.
  virtual int GetWatchBlockCodeAt(const CString& blockName, int index) = 0;

  // Creates an empty block: 0 when added, -3 when a block of that name exists, -4 when six
  // blocks exist already. Takes the watch-list lock.
  virtual int AddWatchBlock(const CString& blockName) = 0;
  // Removes every code of the block: 0, or -2 when there is no such block.
  virtual int ClearWatchBlock(const CString& blockName) = 0;
  // Replaces the block's codes in order: 0 when all were taken; -1 when a block other than
  // the held-products one stopped at 50 codes; -2 when there is no such block.
  virtual int SetWatchBlockCodes(const CString& blockName, const std::vector<int>& codes) = 0;
  // The user's stored watch lists are in the hub now (or there were none): from here on the hub
  // may write its blocks back over them.
  virtual void MarkWatchListsRead() = 0;

  // The market codes of the hub's markets, in its order (each the low 24 bits of its entry).
  virtual std::vector<int> GetMarketCodes() = 0;

  // The dictionary entries that match `text` (the dictionary's search, on its GBK bytes), as
  // copies keyed by their code text; `out` is emptied first. True when any matched. Takes the
  // dictionary's lock; any thread.
  virtual bool CollectItems(const CString& text, std::map<CString, CodeDictItem>& out) = 0;
  // The registered indicator formulas whose name contains `text` (case-sensitive), at most 50,
  // as name -> second text; `out` is emptied first. True when any matched; none while no formula
  // set is registered. Takes the K-line store's lock.
  virtual bool CollectFormulas(const CString& text, std::map<CString, CString>& out) = 0;
};

// The stored name of the block whose codes come from the open positions.
inline constexpr char16_t kHeldBlockName[] = u"持有品种";

// Registers the hub, not owned (null removes it). With none registered, core sees an empty
// dictionary, no categories and no watch lists.
void SetMarketData(IMarketData* marketData);
IMarketData* GetMarketData();
