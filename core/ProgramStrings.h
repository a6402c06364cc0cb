// The program's own string table (lang/program/strings.txt below the program folder): the few
// texts that belong to the program itself rather than to a language library, such as the
// start-up error of the message-box helpers.
#pragma once

#include "platform/win/String.h"

// The text of `id`, "" when the table or the id is missing (the fault is logged).
CString LoadProgramString(UINT id);
