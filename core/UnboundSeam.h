// A seam called before the subsystem that answers it registered: the getters of the seams hand
// out a refusing stand-in that reports each member once in the log and answers "nothing here"
// (no window, false, zero). Start-up registers every seam before anything calls it, so a line in
// the log names a fault of the start-up order, not a silent no-op.
#pragma once

// Logs "seam <seam>::<member> called before registration" the first time that pair is refused.
void ReportUnboundSeam(const char* seam, const char* member);

// Logs "<owner>::<member> is not built yet" the first time that pair is called: a placeholder
// the running program binds until the work that builds the member lands.
void ReportUnbuiltMember(const char* owner, const char* member);
