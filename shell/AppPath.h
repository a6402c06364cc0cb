// GetAppPath: the program folder as the application shell hands it to the subsystems that build
// file names below it (the formula set, ...).
#pragma once

#include "platform/win/String.h"

// The program folder (the executable's folder, or VRM2_HOME) with a trailing separator.
CString GetAppPath();
