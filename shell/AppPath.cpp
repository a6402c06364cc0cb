#include "shell/AppPath.h"

#include "platform/win/Paths.h"

// Asked each time rather than kept from start-up: the folder never changes in a run, and tests
// point VRM2_HOME at a fresh folder per test.
CString GetAppPath() { return GetProgramFolder(); }
