// vrm2::CAckCmdBase: the base of every decoded server answer. The session library creates one per
// answer and pushes it into the trading store's queue; the dispatcher pops, handles and deletes it.
#pragma once

#include "platform/win/WinTypes.h"

namespace vrm2 {

class CAckCmdBase {
 public:
  CAckCmdBase(WORD cmd, DWORD seq) : cmd_(cmd), seq_(seq) {}
  virtual ~CAckCmdBase() = default;
  CAckCmdBase(const CAckCmdBase&) = delete;
  CAckCmdBase& operator=(const CAckCmdBase&) = delete;

  // The command id, the switch key of the dispatcher.
  WORD GetCmd() const { return cmd_; }
  // The sequence number of the request answered; 0 for a push the server sent unasked.
  DWORD GetSeq() const { return seq_; }

 private:
  WORD cmd_;
  DWORD seq_;
};

}  // namespace vrm2
