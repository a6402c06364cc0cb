/*
 * Writes and replays the flat byte stream that holds a chart window's state. A name is turned into
 * bytes by StateNameBytes, its byte count goes into the fixed data, and ChartStateWriter::Record
 * appends both behind a header. ReplayChartState walks the stream by the record sizes and offers
 * the trailing bytes while a field is applied, which is when ReadStateName can be used on them.
 */
#include "chartbase/ChartStateStream.h"

#include "core/Log.h"
#include "marketdata/IndicatorResultSet.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

void ChartStateWriter::Record(int fieldId, const StateFieldBytes& data, std::span<const std::uint8_t> trailing) {
  ByteWriter w;
  // The size includes the 12 header bytes: a sub-pane record named "MA" has 8 fixed and 6 name
  // bytes, so 26.
  w.I32(StateRecordSize(int(data.size()), int(trailing.size())));
  w.I32(int(data.size()));
  w.I32(fieldId);
  const StateStream head = w.Take();
  bytes_.insert(bytes_.end(), head.begin(), head.end());
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  bytes_.insert(bytes_.end(), trailing.begin(), trailing.end());
}

StateFieldBytes StateNameBytes(const CString& name) {
  ByteWriter w;
  for (char16_t c : name.Str()) w.U16(c);
  w.U16(0);
  return w.Take();
}

// The first terminator ends the name, and bytes after it are ignored. `out` may be null to test a
// name only.
bool ReadStateName(std::span<const std::uint8_t> trailing, int byteCount, CString* out) {
  if (byteCount < 2 || byteCount % 2 != 0 || std::size_t(byteCount) > trailing.size()) return false;
  ByteReader r(trailing.data(), std::size_t(byteCount));
  std::u16string text;
  for (int i = 0; i < byteCount / 2; ++i) {
    const char16_t c = r.U16();
    if (c == 0) {
      if (out) *out = CString(text);
      return true;
    }
    text.push_back(c);
  }
  return false;
}

int ReplayChartState(std::span<const ChartStateField> table, const std::uint8_t* stream, std::size_t size,
                     std::span<const std::uint8_t>* trailing) {
  if (!stream) return 0;
  int applied = 0;
  std::size_t pos = 0;
  while (size - pos >= 12) {
    ByteReader r(stream + pos, 12);
    const std::int32_t recordSize = r.I32();
    const std::int32_t dataSize = r.I32();
    const std::int32_t fieldId = r.I32();
    // A size of at least 12 also makes `pos` advance, and one within the rest keeps `size - pos`
    // from wrapping below zero.
    if (recordSize < 12 || std::size_t(recordSize) > size - pos || dataSize < 0 || dataSize > recordSize - 12) {
      WriteLog(2, u"chart state: damaged record at byte %d of %d; the rest is skipped", int(pos), int(size));
      break;
    }
    const std::uint8_t* data = stream + pos + 12;
    if (trailing) *trailing = std::span<const std::uint8_t>(data + dataSize, std::size_t(recordSize - 12 - dataSize));
    if (RestoreChartStateField(table, fieldId, data, dataSize)) ++applied;
    // Cleared so that no later reader sees the trailing bytes of a record already done.
    if (trailing) *trailing = {};
    pos += std::size_t(recordSize);
  }
  return applied;
}

void RecordMainIndicatorNames(ChartStateWriter& out, int fieldId, const IndicatorSetList& sets) {
  for (const auto& set : sets) {
    const StateFieldBytes name = StateNameBytes(set->name);
    ByteWriter w;
    w.I32(int(name.size()));
    out.Record(fieldId, w.Take(), name);
  }
}

void RecordSubIndicatorNames(ChartStateWriter& out, int fieldId, const IndicatorSetList& sets, int count) {
  for (int i = 0; i < count; ++i) {
    const StateFieldBytes name = StateNameBytes(sets[std::size_t(i)]->name);
    ByteWriter w;
    w.I32(i);
    w.I32(int(name.size()));
    out.Record(fieldId, w.Take(), name);
  }
}
