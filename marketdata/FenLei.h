// CFenLei: the categories of the hub (per bourse key, its codes in category order), filled from
// the dictionary. The hub clears it at the end of every session.
#pragma once

#include "core/DataBase.h"

// So far only the operation that the hub calls.
class CFenLei : public CDataBase {
 public:
  // Frees every category; called by the hub's Save.
  virtual void Clear() {}
};
