// Recording callbacks for Logic's five result slots: each keeps the records it is given with their
// context window, in order, from any thread. InstallSlotRecorders clears them and installs all five.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "login/websvc/Logic.h"

template <class Record, int Slot>
struct SlotRecorder {
  struct Got {
    HWND context;
    std::shared_ptr<Record> record;
  };
  static int Take(HWND context, Record* record) {
    std::lock_guard<std::mutex> lock(mutex);
    got.push_back({context, std::shared_ptr<Record>(record)});
    return 0;
  }
  static std::vector<Got> All() {
    std::lock_guard<std::mutex> lock(mutex);
    return got;
  }
  // The newest record (null when none came).
  static std::shared_ptr<Record> Last() {
    std::lock_guard<std::mutex> lock(mutex);
    return got.empty() ? nullptr : got.back().record;
  }
  static void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    got.clear();
  }
  static inline std::mutex mutex;
  static inline std::vector<Got> got;
};

using Slot1 = SlotRecorder<PhoneLoginResult, 1>;
using Slot2 = SlotRecorder<AccountListResult, 2>;
using Slot3 = SlotRecorder<DemoListResult, 3>;
using Slot4 = SlotRecorder<NewDemoResult, 4>;
using Slot5 = SlotRecorder<AccountListResult, 5>;

inline void InstallSlotRecorders() {
  Slot1::Clear();
  Slot2::Clear();
  Slot3::Clear();
  Slot4::Clear();
  Slot5::Clear();
  Logic* logic = Logic::GetInstance();
  logic->SetPhoneLoginCallback(&Slot1::Take);
  logic->SetRealQueryCallback(&Slot2::Take);
  logic->SetDemoQueryCallback(&Slot3::Take);
  logic->SetNewDemoCallback(&Slot4::Take);
  logic->SetRealListCallback(&Slot5::Take);
}
