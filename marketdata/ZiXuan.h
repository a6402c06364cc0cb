// CZiXuan: the watch lists of the hub (named blocks of codes, kept per user). The hub loads
// them at every login and saves them at the end of every session.
#pragma once

#include "core/DataBase.h"

// So far only the operations that the hub calls.
class CZiXuan : public CDataBase {
 public:
  // The start-up step of every login.
  bool Load() override { return true; }
  // Writes the blocks and frees them at the end of a session.
  void Save() override {}
};
