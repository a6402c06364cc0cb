/*
 * Keeps sorted lists of code ids in a map from masked key to vector and answers look-ups and steps
 * through them. SaveOneStock keeps the order at insertion, so the readers never sort. Each public
 * method holds the one lock for its whole look-up, because Find hands back a pointer into the map.
 * Tradability is asked afresh on each call rather than stored with the pair.
 */
#include "marketdata/FenLei.h"

#include <algorithm>

#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/MarketHelpers.h"

namespace {
constexpr std::uint32_t kKeyMask = 0xFFFFFF;
}  // namespace

// The caller must hold the lock until it is done with the pointer, since Clear destroys the vector
// behind it. The key is not masked here.
const CFenLei::Category* CFenLei::Find(std::uint32_t key) const {
  auto it = categories_.find(key);
  return it == categories_.end() ? nullptr : &it->second;
}

void CFenLei::SaveOneStock(std::uint32_t key, const char16_t* codeText, int codeId) {
  const std::u16string text = codeText ? codeText : u"";
  // Logged before the lock is taken: a log write never holds up a reader.
  WriteLog(1, u"SaveOneStock %d %s %d", key, text, codeId);
  CScopedLock guard(lock_);
  // Creates the category on first filing; readers go through Find, so asking for an unknown key
  // adds nothing.
  Category& category = categories_[key & kKeyMask];
  auto first = std::lower_bound(category.begin(), category.end(), text,
                                [](const auto& pair, const std::u16string& t) { return pair.first < t; });
  // Walks the run of equal texts to its end. With (A,1), (B,5), (B,7) held, filing (B,9) inserts
  // at index 3, while (B,7) returns unchanged.
  auto last = first;
  while (last != category.end() && last->first == text) {
    if (last->second == codeId) return;
    ++last;
  }
  category.insert(last, {text, codeId});
}

int CFenLei::GetCount(std::uint32_t key) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key & kKeyMask);
  return category ? int(category->size()) : 0;
}

int CFenLei::GetCodeAt(std::uint32_t key, int index) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key);
  if (!category || index < 0 || std::size_t(index) >= category->size()) return 0;
  return (*category)[std::size_t(index)].second;
}

bool CFenLei::GetCodes(std::uint32_t key, std::vector<int>* out) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key & kKeyMask);
  if (!category || !out) return false;
  out->clear();
  for (const auto& pair : *category) out->push_back(pair.second);
  return true;
}

bool CFenLei::Contains(std::uint32_t key, int codeId) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key & kKeyMask);
  if (!category) return false;
  return std::any_of(category->begin(), category->end(), [&](const auto& pair) { return pair.second == codeId; });
}

int CFenLei::CountTradableCodes(std::uint32_t key) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key & kKeyMask);
  if (!category) return 0;
  return int(std::count_if(category->begin(), category->end(),
                           [](const auto& pair) { return IsCodeTradable(pair.second); }));
}

int CFenLei::NextTradableCode(int current, std::uint32_t key) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key & kKeyMask);
  if (!category || category->empty()) return current;
  const std::size_t n = category->size();
  bool passed = false;
  // Two rounds suffice: one to meet `current`, one to try the others. For 10, 20, 30 and current
  // 30, step 2 meets it and steps 3 and 4 try 10 and 20.
  for (std::size_t step = 0; step < 2 * n; ++step) {
    const int code = (*category)[step % n].second;
    if (!passed) {
      passed = code == current;
    } else if (code != current && IsCodeTradable(code)) {
      return code;
    }
  }
  return current;
}

int CFenLei::PrevTradableCode(int current, std::uint32_t key) const {
  CScopedLock guard(lock_);
  const Category* category = Find(key & kKeyMask);
  if (!category || category->empty()) return current;
  const std::size_t n = category->size();
  std::size_t i = 0;
  while (i < n && (*category)[i].second != current) ++i;
  if (i == n) return current;
  // The search took i steps of the 2n; the backward walk gets the rest.
  for (std::size_t step = i; step < 2 * n; ++step) {
    // Adding n first keeps the unsigned index from going below zero: with n = 3, index 0 moves to
    // 2.
    i = (i + n - 1) % n;
    const int code = (*category)[i].second;
    if (IsCodeTradable(code)) return code;
  }
  return current;
}

void CFenLei::Clear() {
  CScopedLock guard(lock_);
  categories_.clear();
}
