// FormulaServices: what the formula engine asks of the core services (the logged-in account, the
// interface language, the configuration's period-kind table). The set loader and the run front read it.
#pragma once

#include "platform/win/String.h"

// Until the configuration and the text library answer these, fixed values stand in: the account
// "guest" and language 0. The application registers the real answers at start-up
// (CCurrentUser::GetAccount and the text library's language type); tests register their own.
struct FormulaServices {
  CString (*account)() = nullptr;  // the logged-in account that names "UserData\<account>\"
  int (*language)() = nullptr;     // 0 simplified Chinese, 1 traditional Chinese, 2 English
};
void SetFormulaServices(const FormulaServices& services);

CString GetFormulaAccount();
// The interface language index, 0..2 (anything else reads as 0).
int GetFormulaLanguage();

// Position of a period kind in the configuration's fixed table of period codes
// (35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15, 8); 0 when the kind is not in it.
int FormulaPeriodSlot(int periodKind);
