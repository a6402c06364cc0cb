/*
 * Moves texts between memory and counted little-endian fields. The writers check a length before
 * they put out the first byte, and the readers check a count against the bytes left before they
 * allocate or copy. Trouble is kept as a state instead of being returned, so the caller has to
 * look at Ok() after the record.
 */
#include "platform/wire/Codec.h"

namespace wire {

void WireWriter::operator()(const CString& text) {
  const std::u16string& s = text.Str();
  if (s.size() > kMaxTextUnits) {
    Fail();
    return;
  }
  out_.U16(std::uint16_t(s.size()));
  for (char16_t c : s) out_.U16(std::uint16_t(c));
}

void WireWriter::Narrow(const std::string& text, std::size_t width) {
  if (text.size() > width || text.size() > 0xFFFF) {
    Fail();
    return;
  }
  out_.U16(std::uint16_t(text.size()));
  out_.Bytes(text.data(), text.size());
}

void WireWriter::FixedWide(const char16_t* units, std::size_t width) {
  std::size_t count = 0;
  while (count < width && units[count] != 0) ++count;
  if (count > 0xFFFF) {
    Fail();
    return;
  }
  out_.U16(std::uint16_t(count));
  for (std::size_t i = 0; i < count; ++i) out_.U16(std::uint16_t(units[i]));
}

void WireReader::operator()(CString& text) {
  text.Empty();
  const std::size_t units = in_.U16();
  // Dividing the bytes left avoids multiplying the count: with 5 bytes left, 2 units pass and 3
  // fail.
  if (!Ok() || units > in_.Remaining() / 2) {
    Fail();
    return;
  }
  std::u16string s(units, u'\0');
  for (char16_t& c : s) c = char16_t(in_.U16());
  text = CString(std::move(s));
}

void WireReader::Narrow(std::string& text, std::size_t width) {
  text.clear();
  const std::size_t bytes = in_.U16();
  if (!Ok() || bytes > width || bytes > in_.Remaining()) {
    Fail();
    return;
  }
  text.resize(bytes);
  in_.Bytes(text.data(), bytes);
}

void WireReader::Long(std::string& text) {
  text.clear();
  const std::size_t bytes = in_.U32();
  if (!Ok() || bytes > in_.Remaining()) {
    Fail();
    return;
  }
  text.resize(bytes);
  in_.Bytes(text.data(), bytes);
}

void WireReader::FixedWide(char16_t* units, std::size_t width) {
  std::fill(units, units + width, char16_t(0));
  const std::size_t count = in_.U16();
  if (!Ok() || count > width || count > in_.Remaining() / 2) {
    Fail();
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // A unit is read even when it is not stored, or the next field would start in the wrong place.
    // With width 4 and count 4, three units are kept and units[3] stays zero from the fill.
    const char16_t unit = char16_t(in_.U16());
    // The last unit of a full array gives way to the terminating zero.
    if (i + 1 < width) units[i] = unit;
  }
}

}  // namespace wire
