// A seam called before the subsystem that answers it registered: the getters of the seams hand
// out a refusing stand-in that reports each member once in the log and answers "nothing here"
// (no window, false, zero). Start-up registers every seam before anything calls it, so a line in
// the log names a fault of the start-up order, not a silent no-op. Each such seam also names
// itself in the seam list (SeamSlot), so that the start-up and its test can list every seam the
// running program left unbound.
#pragma once

#include <string>
#include <vector>

// Logs "seam <seam>::<member> called before registration" the first time that pair is refused.
void ReportUnboundSeam(const char* seam, const char* member);

// One seam the running program binds at start-up, and how to tell whether it is bound: a
// namespace-scope object beside the seam's getter. Never copied; lives as long as the program.
class SeamSlot {
 public:
  SeamSlot(const char* name, bool (*bound)());
  SeamSlot(const SeamSlot&) = delete;
  SeamSlot& operator=(const SeamSlot&) = delete;
};

// The names of the listed seams that are unbound now, in their names' order; empty when every
// seam of the program is bound.
std::vector<std::string> UnboundSeams();
