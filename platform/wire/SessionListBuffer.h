// SessionListBuffer: a group's symbol list or trade-time list as one block of bytes, grown page by
// page while the list arrives and kept by the client store between runs (compressed, under the
// list's id and version). The session library's list answers fill it; the trading controller
// saves it and, at the next login, decodes it instead of fetching the list again.
//
// Format (version 1, little-endian): a 24-byte header {u32 magic "VLST", u16 version, u16 kind
// (1 symbols, 2 trade times), u32 byte length of the whole buffer, u32 count of records, u32 total
// the server announced, u32 CRC-32 of the record bytes}, then the records as the session codec
// writes them. The format changes only together with the version; a reader refuses other versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wire/SessionCodec.h"

namespace vrm2 {

class SessionListBuffer {
 public:
  enum Kind : WORD { kSymbols = 1, kTradeTimes = 2 };
  static constexpr DWORD kMagic = 0x54534C56;  // the bytes "VLST"
  static constexpr WORD kVersion = 1;
  static constexpr std::size_t kHeaderSize = 24;

  // The whole buffer, header included, GetByteLength() bytes.
  const BYTE* GetData() const { return bytes_.data(); }
  DWORD GetByteLength() const { return DWORD(bytes_.size()); }
  // Records held.
  DWORD GetCount() const;
  // Records in the whole list, as the last page announced.
  DWORD GetTotal() const;

 protected:
  explicit SessionListBuffer(Kind kind);
  bool AppendEncoded(const std::vector<std::uint8_t>& records, DWORD count, DWORD total);
  // Checks the header and the CRC of a buffer of this kind; on success the record bytes start at
  // kHeaderSize and run to the end.
  static bool CheckHeader(const BYTE* data, std::size_t size, Kind kind, DWORD* count, DWORD* total);

 private:
  std::vector<std::uint8_t> bytes_;
};

template <class T, SessionListBuffer::Kind K>
class ProtocolList : public SessionListBuffer {
 public:
  ProtocolList() : SessionListBuffer(K) {}

  // Appends the records of one page and takes `total` as the list's total. False, and nothing
  // changed, when they cannot be encoded or the buffer would pass 4 GiB.
  bool Append(const std::vector<T>& records, DWORD total) {
    wire::WireWriter w;
    for (const T& r : records) w(r);
    return w.Ok() && AppendEncoded(w.Data(), DWORD(records.size()), total);
  }

  // Decodes a buffer written by Append (read back from the store). False for a buffer that is
  // truncated, corrupted, of the other kind or of another version; `records` is then empty.
  static bool Parse(const BYTE* data, std::size_t size, std::vector<T>* records, DWORD* total) {
    records->clear();
    DWORD count = 0;
    if (!CheckHeader(data, size, K, &count, total)) return false;
    wire::WireReader r(data + kHeaderSize, size - kHeaderSize);
    if (count > r.Remaining() / std::max<std::size_t>(1, wire::MinEncodedSize<T>())) return false;
    records->resize(count);
    for (T& record : *records) r(record);
    if (!r.Ok() || r.Remaining() != 0) {
      records->clear();
      return false;
    }
    return true;
  }
};

using ProtocolGroupSymbolList = ProtocolList<VRM2_DATA_SYMBOL, SessionListBuffer::kSymbols>;
using ProtocolGroupTradeTimeList = ProtocolList<VRM2_TRADETIME_INFO, SessionListBuffer::kTradeTimes>;

}  // namespace vrm2
