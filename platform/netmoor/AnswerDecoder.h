// DecodeAnswer: turns a frame of the trade server into its answer object (AckCmds.h,
// GroupListAckCmd.h). The session library calls it on its I/O thread for every answer and push.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/netmoor/AckCmdBase.h"

namespace vrm2 {

enum class AnswerDecode {
  kOk,         // `out` holds the answer
  kUnknown,    // no answer class has this command id; nothing decoded
  kMalformed,  // the payload does not decode as the command's record; nothing decoded
};

AnswerDecode DecodeAnswer(WORD cmd, DWORD seq, const std::vector<std::uint8_t>& payload,
                          std::unique_ptr<CAckCmdBase>* out);

}  // namespace vrm2
