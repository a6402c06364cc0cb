/*
 * Packs a trading list into one store record and unpacks it again, giving back only bytes that
 * pass its checks. Save puts the id, the version and a CRC-32 beside the zlib bytes, or beside the
 * raw bytes when packing fails. Load compares id and version, inflates the blob if it is flagged
 * so, then compares the CRC-32. The caller's vector is written only on success.
 */
#include "trading/TradeListCache.h"

#include <zlib.h>

#include "core/StringConvert.h"
#include "platform/storvik/Storvik.h"

namespace tradelist {
namespace {

Compressor& TestCompressor() {
  static Compressor compressor;
  return compressor;
}

// As with zlib, outSize holds the room on entry and the bytes written on return. An empty test
// function converts to false, which leads to zlib's compress.
int Compress(BYTE* out, unsigned long* outSize, const BYTE* in, unsigned long inSize) {
  if (TestCompressor()) return TestCompressor()(out, outSize, in, inSize);
  uLongf size = *outSize;
  const int result = compress(out, &size, in, inSize);
  *outSize = size;
  return result;
}

}  // namespace

void SetCompressorForTest(Compressor compressor) { TestCompressor() = std::move(compressor); }

bool Load(Type type, DWORD groupId, WORD listId, ULONGLONG version, std::vector<BYTE>* bytes) {
  CStorvik* store = CStorvik::GetInstance();
  tagTradeInfoDB info;
  info.nListType = type;
  info.dwGroupId = groupId;
  // Asked twice: this call comes before a buffer is set and tells the size; the second fills the
  // buffer made from it.
  if (!store->LoadTradeInfoBlobInfo1(&info)) return false;
  if (info.wListId != listId || info.ullListVersion != version || info.nDataSize <= 0) return false;
  // The blob comes from disk: its size is taken only as far as the store confirms it.
  std::vector<BYTE> stored(std::size_t(info.nDataSize));
  const DWORD crc = info.dwCrc;
  const WORD compressed = info.wCompressed;
  info.pData = stored.data();
  if (!store->LoadTradeInfoBlobInfo1(&info) || info.nDataSize != int(stored.size())) return false;
  std::vector<BYTE> list;
  if (compressed) {
    list.resize(kMaxListBytes);
    // The room given to uncompress is the limit: a blob that would inflate past it makes the call
    // fail.
    uLongf size = kMaxListBytes;
    if (uncompress(list.data(), &size, stored.data(), uLong(stored.size())) != Z_OK) return false;
    list.resize(size);
  } else {
    if (stored.size() > kMaxListBytes) return false;
    list = std::move(stored);
  }
  if (Crc32(list.data(), unsigned(list.size())) != crc) return false;
  *bytes = std::move(list);
  return true;
}

bool Save(Type type, DWORD groupId, WORD listId, ULONGLONG version, const BYTE* data, DWORD size) {
  if (!data) return false;
  tagTradeInfoDB info;
  info.nListType = type;
  info.dwCrc = Crc32(data, size);
  info.wListId = listId;
  info.ullListVersion = version;
  info.dwGroupId = groupId;
  // As large as the list: a list that does not shrink is stored as it is.
  std::vector<BYTE> packed(size);
  unsigned long packedSize = size;
  // An empty list takes the raw branch and is stored with size 0, which Load answers with false.
  if (size > 0 && Compress(packed.data(), &packedSize, data, size) == Z_OK) {
    info.wCompressed = 1;
    info.pData = packed.data();
    info.nDataSize = int(packedSize);
  } else {
    info.wCompressed = 0;
    info.pData = const_cast<BYTE*>(data);
    info.nDataSize = int(size);
  }
  return CStorvik::GetInstance()->SaveTradeInfoBlobInfo1(&info) != 0;
}

}  // namespace tradelist
