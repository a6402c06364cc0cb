// The chart windows' state stream: self-describing records {int32 record size, int32 data size,
// int32 field id, the field's fixed data, trailing bytes} that the K-line, intraday and tick
// windows write into their views' layouts and class snapshots and replay through their field tables.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ChartStateField.h"
#include "platform/win/String.h"

using StateStream = std::vector<std::uint8_t>;

class IndicatorResultSet;
using IndicatorSetList = std::vector<std::unique_ptr<IndicatorResultSet>>;

// Appends records to a stream.
class ChartStateWriter {
 public:
  // One record: the field's fixed bytes and the trailing bytes (a name, a line's text).
  void Record(int fieldId, const StateFieldBytes& data, std::span<const std::uint8_t> trailing = {});
  const StateStream& Bytes() const { return bytes_; }
  StateStream Take() { return std::move(bytes_); }

 private:
  StateStream bytes_;
};

// Bytes of one record holding `dataSize` fixed bytes and `trailingSize` trailing bytes.
inline int StateRecordSize(int dataSize, int trailingSize) { return 12 + dataSize + trailingSize; }

// A name as trailing bytes: UTF-16LE with its terminator (2 × length + 2 bytes).
StateFieldBytes StateNameBytes(const CString& name);
// The name of `byteCount` trailing bytes. False, with `out` untouched, when the count is odd,
// below 2, larger than the trailing bytes, or the name does not end in a terminator within it.
bool ReadStateName(std::span<const std::uint8_t> trailing, int byteCount, CString* out);

// One `fieldId` record per main-pane indicator, in order: {int32 name bytes} and the name.
void RecordMainIndicatorNames(ChartStateWriter& out, int fieldId, const IndicatorSetList& sets);
// One `fieldId` record for each of the first `count` sub-pane indicators: {int32 index,
// int32 name bytes} and the name.
void RecordSubIndicatorNames(ChartStateWriter& out, int fieldId, const IndicatorSetList& sets, int count);

// Replays a stream through a window's field table: each record's fixed bytes laid over the
// field's default (RestoreChartStateField) and applied while `*trailing` holds the record's
// trailing bytes, which never reach past the record. A record with an unknown id is skipped; the
// replay stops at the first damaged header (fewer than 12 bytes left, a size below 12 or beyond
// the stream, data beyond the record). Returns the records applied.
int ReplayChartState(std::span<const ChartStateField> table, const std::uint8_t* stream, std::size_t size,
                     std::span<const std::uint8_t>* trailing);
