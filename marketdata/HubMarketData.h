// CHubMarketData: the hub as core sees it (IMarketData: dictionary entries, categories, watch
// lists) and the language listener that switches the dictionary's display names. Start-up
// registers both with RegisterMarketDataSeams; core's name tables and CLangPublic call them.
#pragma once

#include "core/LanguageListener.h"
#include "core/MarketData.h"

class CHubMarketData : public IMarketData, public ILanguageListener {
 public:
  bool GetOneDict(int codeId, CodeDictItem& item) override;
  int GetCategoryCount(int categoryId) override;
  int GetCategoryCodeAt(int categoryId, int index) override;
  CMySyncObject& GetWatchListLock() override;
  bool FindWatchBlock(const CString& blockName, int& codeCount) override;
  int GetWatchBlockCodeAt(const CString& blockName, int index) override;
  int AddWatchBlock(const CString& blockName) override;
  int ClearWatchBlock(const CString& blockName) override;
  int SetWatchBlockCodes(const CString& blockName, const std::vector<int>& codes) override;
  void MarkWatchListsRead() override;
  // The hub's list of shown blocks, which the quote board writes; empty until it does.
  std::vector<int> GetMarketCodes() override;
  bool CollectItems(const CString& text, std::map<CString, CodeDictItem>& out) override;
  // The formula set registry's FindFormulasByName (name -> description); none while no registry
  // is registered.
  bool CollectFormulas(const CString& text, std::map<CString, CString>& out) override;

  // ILanguageListener: the dictionary's ApplyLanguage.
  void SetLanguage(int language) override;
};

// Registers the hub with core (SetMarketData), the dictionary as the language listener and the
// K-line store's registry as the formula set's, and applies the language already in force. Start-up, UI thread; calling it again is harmless.
void RegisterMarketDataSeams();
// Removes both registrations (exit, tests).
void UnregisterMarketDataSeams();
