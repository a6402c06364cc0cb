// CStringArray: the class library's array of strings, as the program passes column names and
// other lists of texts: a thin wrapper over a vector with the operations callers use.
#pragma once

#include <utility>
#include <vector>

#include "platform/win/String.h"

class CStringArray {
 public:
  CStringArray() = default;
  CStringArray(std::initializer_list<CString> texts) : items_(texts) {}

  int GetSize() const { return int(items_.size()); }
  int GetCount() const { return int(items_.size()); }
  BOOL IsEmpty() const { return items_.empty(); }
  // The index of the added text.
  int Add(const CString& text) {
    items_.push_back(text);
    return int(items_.size()) - 1;
  }
  // The index must lie inside the array, as for the class library's array.
  const CString& GetAt(int index) const { return items_[std::size_t(index)]; }
  CString& ElementAt(int index) { return items_[std::size_t(index)]; }
  const CString& operator[](int index) const { return GetAt(index); }
  CString& operator[](int index) { return ElementAt(index); }
  void RemoveAll() { items_.clear(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<CString> items_;
};
