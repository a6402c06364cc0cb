// The display name of a trade symbol, as the trading store knows it: the trading side registers
// the lookup at start-up (tests a table), and CRivenalWnd::GetGameName asks it.
#pragma once

#include "platform/win/String.h"

using GameNameLookup = CString (*)(const CString& symbol);
// Null removes the lookup (symbols then show as themselves).
void SetGameNameLookup(GameNameLookup lookup);
GameNameLookup GetGameNameLookup();
