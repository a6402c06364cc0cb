// CFenLei: the categories of the hub: per type key (or kind-only key) its codes in code-text
// order. The dictionary files every code here; the quote board, the quote store and the charts
// read the lists, counts and the previous or next tradable product. The hub clears it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/MyCriticalSection.h"

class CFenLei {
 public:
  CFenLei() = default;
  virtual ~CFenLei() = default;
  CFenLei(const CFenLei&) = delete;
  CFenLei& operator=(const CFenLei&) = delete;

  // Every operation takes the category lock and uses the low 24 bits of the key, except
  // GetCodeAt, which uses the key as given. Any thread.

  // Files (code text, code id) under the key, once: a pair already there is not added again;
  // pairs with one text keep their filing order. Logs the filing at level 1.
  void SaveOneStock(std::uint32_t key, const char16_t* codeText, int codeId);
  // The number of pairs of the category; 0 when there is none.
  int GetCount(std::uint32_t key) const;
  // The code id at `index` in category order; 0 for a missing category or index.
  int GetCodeAt(std::uint32_t key, int index) const;
  // Replaces `out` with the category's code ids in order; false (out untouched) when missing.
  bool GetCodes(std::uint32_t key, std::vector<int>* out) const;
  bool Contains(std::uint32_t key, int codeId) const;
  // How many of the category's codes the trading store reports tradable.
  int CountTradableCodes(std::uint32_t key) const;
  // The nearest tradable code after (before) `current` in category order, wrapping at the
  // ends; `current` when there is none or `current` is not in the category.
  int NextTradableCode(int current, std::uint32_t key) const;
  int PrevTradableCode(int current, std::uint32_t key) const;
  // Frees every category; called by the hub's Save.
  virtual void Clear();

 private:
  // Pairs ordered by code text (UTF-16 units, a prefix first); equal texts in filing order.
  using Category = std::vector<std::pair<std::u16string, int>>;

  const Category* Find(std::uint32_t key) const;

  std::map<std::uint32_t, Category> categories_;
  mutable CMyCriticalSection lock_;
};
