// The program-wide mark that the account group's server kind has been classified. The group
// answer sets it, the trading store clears it at every session reset, and the mapping between
// trade symbols and market-data codes reads it. Any thread.
#pragma once

void SetServerKindKnown(bool known);
bool IsServerKindKnown();
