// Fuzz target: a byte stream cut into frames, fed in pieces whose sizes the input chooses. Every
// frame handed out stays within the limit, the bytes held never exceed what was fed, and a failed
// assembler stays failed.
#include <cstdint>
#include <cstdlib>

#include "platform/wire/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = std::size_t(data[0]) + 1;
  wire::FrameAssembler assembler;
  std::size_t fed = 0, taken = 0;
  bool failed = false;
  for (std::size_t at = 1; at < size; at += piece) {
    const std::size_t n = std::min(piece, size - at);
    assembler.Feed(data + at, n);
    fed += n;
    for (;;) {
      wire::Frame frame;
      const auto result = assembler.Next(&frame);
      if (result == wire::FrameAssembler::Result::kNeedMore) break;
      if (result == wire::FrameAssembler::Result::kTooLarge) {
        failed = true;
        break;
      }
      if (failed || frame.payload.size() > wire::kMaxFramePayload) std::abort();
      taken += wire::kFrameHeaderSize + frame.payload.size();
    }
    if (failed && !assembler.Failed()) std::abort();
    if (!failed && assembler.Pending() != fed - taken) std::abort();
  }
  return 0;
}
