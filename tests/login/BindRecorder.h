// BindRecorder: while it lives, the account service's requests go to it instead of to workers; it
// keeps the binds (environment, customer number, password, receiving window) so a test sees what a
// window asked for, and answers a bind by posting its result as the service's worker would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringConvert.h"
#include "login/websvc/Logic.h"

struct RecordedBind {
  int real = 0;
  CString number;
  CString password;
  HWND window = nullptr;
};

class BindRecorder {
 public:
  BindRecorder() {
    Clear();
    Logic::SetRequestTaker([this](std::unique_ptr<Logic::Request> request) {
      if (auto* bind = dynamic_cast<Logic::BindRequest*>(request.get()))
        binds.push_back({bind->real, bind->customerNumber, bind->password, bind->window});
      else
        ++others;
      return true;
    });
  }
  ~BindRecorder() { Logic::SetRequestTaker(nullptr); }
  BindRecorder(const BindRecorder&) = delete;
  BindRecorder& operator=(const BindRecorder&) = delete;

  // Forgets the binds and clears both pending flags.
  void Clear() {
    binds.clear();
    others = 0;
    Logic::GetInstance()->realBindPending = 0;
    Logic::GetInstance()->demoBindPending = 0;
  }

  // A result record as the service's worker makes it.
  static BindResult* Record(int real, const std::string& number, const std::string& errorCode = {},
                            const std::string& errorMessage = {}) {
    auto* r = new BindResult;
    r->isReal = BYTE(real);
    r->code = errorCode.empty() ? 0 : -1;
    r->customerNumber = number;
    r->password = "pw";
    r->errorCode = errorCode;
    r->errorMessage = errorMessage;
    r->uuid = "uuid-1";
    r->mobilePhone = "13800000001";
    return r;
  }
  // Posts the answer of bind `i` to its window (the message of its environment); false when the
  // window is gone (the record is then freed).
  bool Answer(size_t i, int status, BindResult* record) const {
    const RecordedBind& b = binds.at(i);
    return PostMessageW(b.window, b.real ? WM_BIND_REAL_RESULT : WM_BIND_DEMO_RESULT, WPARAM(status), LPARAM(record),
                        DeleteLParam<BindResult>) != FALSE;
  }

  std::vector<RecordedBind> binds;
  int others = 0;
};
