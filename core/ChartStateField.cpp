/*
 * Builds default values for chart state fields and lays saved bytes over them.
 * RestoreChartStateField finds the field's row, brings its default to the field's size, copies the
 * saved part over the front and calls the setter, which therefore gets a full-sized value even
 * from a short record.
 */
#include "core/ChartStateField.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "platform/win/ByteWriter.h"

StateFieldBytes MakeStateDefault16() {
  ByteWriter w;
  w.I32(0);
  w.I32(1);
  w.F64(3.0);
  return w.Take();
}

StateFieldBytes MakeStateDefault8() {
  ByteWriter w;
  w.I32(1);
  w.I32(0);
  return w.Take();
}

StateFieldBytes MakeStateDefault144() {
  ByteWriter w;
  // 136 zeros, the 4-byte int and 4 more zeros make the 144 bytes.
  w.Zeros(136);
  w.U32(0xFF00FF);
  w.Zeros(4);
  return w.Take();
}

bool RestoreChartStateField(std::span<const ChartStateField> table, int fieldId, const std::uint8_t* bytes,
                            int length) {
  // A stored state blob may be damaged: its identifiers are not trusted.
  if (fieldId < 0 || std::size_t(fieldId) >= table.size()) {
    WriteLog(2, u"chart state: field %d is not in the window's table of %d; skipped", fieldId,
             int(table.size()));
    return false;
  }
  const ChartStateField& field = table[std::size_t(fieldId)];
  StateFieldBytes value = field.makeDefault ? field.makeDefault() : StateFieldBytes();
  // Must come before the copy, which needs the room. A field without a default maker starts as all
  // zeros.
  value.resize(std::size_t(std::max(0, field.size)), 0);
  // For a 16-byte field, 6 saved bytes leave the default's last 10 in place, and of 20 only the
  // first 16 are used. With no saved bytes the plain default is applied.
  if (bytes && length > 0) std::memcpy(value.data(), bytes, std::size_t(std::min(length, field.size)));
  if (field.apply) field.apply(value);
  return true;
}
