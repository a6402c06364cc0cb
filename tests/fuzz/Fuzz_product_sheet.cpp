// Fuzz target: the specification sheet's reply turned into its rows. The first byte picks the
// product the sheet is for; nothing in the text can make the build fail or throw.
#include <cstdint>
#include <string>

#include "fuzz/FuzzKit.h"
#include "quoteboard/SpecificationRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::Home::Path();
  fuzzkit::Selected in;
  if (!fuzzkit::Select(data, size, 256, &in)) return 0;
  const SpecificationSheet sheet = BuildSpecificationRows(in.text, 100 + int(in.which), StoreSpecificationContext());
  if (!sheet.valid && !sheet.rows.empty()) std::abort();
  return 0;
}
