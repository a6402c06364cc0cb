// Fuzz target: every payload decoder of both protocols. The first byte picks the decoder, the rest
// is the payload; a payload that decodes must encode to a record that decodes and encodes again to
// the same bytes.
#include <cstdint>
#include <cstdlib>

#include "support/WireDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto& decoders = wiretest::AllDecoders();
  const wiretest::Decoder& d = decoders[data[0] % decoders.size()];
  bool stable = true;
  std::vector<std::uint8_t> again;
  if (d.run(data + 1, size - 1, &stable, &again) == wiretest::Outcome::kDecoded && !stable) std::abort();
  return 0;
}
