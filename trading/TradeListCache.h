// TradeListCache: the group's symbol list and trade-time list kept in the client store between
// logins, zlib-compressed under the list's id and version with the CRC-32 of the uncompressed
// bytes. The trading controller saves a list once it is complete and, when the server's version
// matches, loads it instead of fetching it page by page. User-interface thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/WinTypes.h"

namespace tradelist {

enum Type { kSymbols = 0, kTradeTimes = 1 };

// The most bytes a cached list may inflate to.
inline constexpr unsigned long kMaxListBytes = 1024000;

// The bytes of the list of that type and group when the store holds one of this list id and
// version that inflates (within kMaxListBytes) to bytes whose CRC-32 is the stored one; false
// otherwise (nothing cached, another id or version, empty, damaged).
bool Load(Type type, DWORD groupId, WORD listId, ULONGLONG version, std::vector<BYTE>* bytes);
// Stores the list compressed (raw, flagged so, when compression fails); false when the store
// refused it.
bool Save(Type type, DWORD groupId, WORD listId, ULONGLONG version, const BYTE* data, DWORD size);

// Tests: replaces zlib's compress (an empty function restores it).
using Compressor = std::function<int(BYTE* out, unsigned long* outSize, const BYTE* in, unsigned long inSize)>;
void SetCompressorForTest(Compressor compressor);

}  // namespace tradelist
