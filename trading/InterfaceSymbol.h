// CInterfaceSymbol: the program-wide registry of the session's symbol records, which product
// entries point into. Created on first use and kept for the run (entries may still point at its
// records); the trading controller empties it at every reset and at close.
#pragma once

#include <cstddef>

class CInterfaceSymbol {
 public:
  static CInterfaceSymbol* GetInstance();
  // Forgets every record.
  void Clear() { count_ = 0; }
  std::size_t Count() const { return count_; }

 private:
  CInterfaceSymbol() = default;
  std::size_t count_ = 0;
};
