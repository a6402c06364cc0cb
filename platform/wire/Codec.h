// WireWriter and WireReader: the field-by-field encoding of the records that frames carry (and of the
// cached list buffers). Each record lists its fields once, in a Fields(io, record) function that both
// directions share, so writing and reading can never disagree. Used by SessionCodec and its users.
//
// Encoding, little-endian throughout:
// - integers and floating-point numbers at their width; bool as one byte (0 or 1);
// - CString as a u16 count of UTF-16 units, then the units (UTF-16LE); at most 65535 units;
// - an 8-bit text of a fixed-width field (ANSI bytes, see Narrow) as a u16 byte count, then the
//   bytes; never longer than its field;
// - a long 8-bit text (Long) as a u32 byte count, then the bytes;
// - std::vector as a u32 element count, then the elements; a list capped at a smaller count
//   (Capped) is refused beyond it both ways;
// - a UTF-16 text in a fixed array of `width` units (FixedWide) as a u16 count of the units before
//   the first zero, then the units; the reader refuses a count above the width and cuts a text that
//   fills the array one unit short, so the array always ends with a zero.
// A writer that meets a text or list it cannot encode fails (Ok() false) and its bytes must not be
// sent. A reader never reads past its buffer: a short record, a count the remaining bytes cannot
// hold, or a text longer than its field fails it, and a failed reader yields no record.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/String.h"

namespace wire {

constexpr std::size_t kMaxTextUnits = 0xFFFF;

// An 8-bit text held in a field of `width` bytes on the other side's records.
template <class S>
struct NarrowText {
  S& text;
  std::size_t width;
};
template <class S>
NarrowText<S> Narrow(S& text, std::size_t width) {
  return {text, width};
}

// A long 8-bit text (a JSON document): a u32 byte count, then the bytes.
template <class S>
struct LongText {
  S& text;
};
template <class S>
LongText<S> Long(S& text) {
  return {text};
}

// A list that may hold at most `max` elements (a count field narrower than 32 bits on the other side).
template <class V>
struct CappedList {
  V& list;
  std::size_t max;
};
template <class V>
CappedList<V> Capped(V& list, std::size_t max) {
  return {list, max};
}

// A UTF-16 text in a fixed array of `width` units (char16_t or const char16_t).
template <class C>
struct FixedWideText {
  C* units;
  std::size_t width;
};
template <class C, std::size_t N>
FixedWideText<C> FixedWide(C (&units)[N]) {
  return {units, N};
}

// True when R is T, const or not (Fields overloads take both).
template <class R, class T>
concept Is = std::same_as<std::remove_const_t<R>, T>;

template <class T>
concept Number = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

class WireWriter {
 public:
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  const std::vector<std::uint8_t>& Data() const { return out_.Data(); }
  std::vector<std::uint8_t> Take() { return out_.Take(); }
  std::size_t Size() const { return out_.Size(); }

  template <Number T>
  void operator()(const T& v) {
    if constexpr (std::is_floating_point_v<T>) {
      if constexpr (sizeof(T) == 4) out_.F32(v); else out_.F64(double(v));
    } else if constexpr (sizeof(T) == 1) {
      out_.U8(std::uint8_t(v));
    } else if constexpr (sizeof(T) == 2) {
      out_.U16(std::uint16_t(v));
    } else if constexpr (sizeof(T) == 4) {
      out_.U32(std::uint32_t(v));
    } else {
      static_assert(sizeof(T) == 8);
      out_.U64(std::uint64_t(v));
    }
  }
  void operator()(const bool& v) { out_.U8(v ? 1 : 0); }
  void operator()(const CString& text);
  template <class S>
  void operator()(const NarrowText<S>& f) {
    Narrow(f.text, f.width);
  }
  template <class S>
  void operator()(const LongText<S>& f) {
    if (f.text.size() > 0xFFFFFFFFu) {
      Fail();
      return;
    }
    out_.U32(std::uint32_t(f.text.size()));
    out_.Bytes(f.text.data(), f.text.size());
  }
  template <class T>
  void operator()(const std::vector<T>& list) {
    if (list.size() > 0xFFFFFFFFu) {
      Fail();
      return;
    }
    out_.U32(std::uint32_t(list.size()));
    for (const T& item : list) (*this)(item);
  }
  template <class V>
  void operator()(const CappedList<V>& f) {
    if (f.list.size() > f.max) {
      Fail();
      return;
    }
    (*this)(f.list);
  }
  template <class C>
  void operator()(const FixedWideText<C>& f) {
    FixedWide(f.units, f.width);
  }
  template <class T>
    requires(!Number<T> && !std::is_same_v<T, bool>)
  void operator()(const T& record) {
    Fields(*this, record);  // found by argument-dependent lookup in namespace wire
  }

 private:
  void Narrow(const std::string& text, std::size_t width);
  void FixedWide(const char16_t* units, std::size_t width);
  ByteWriter out_;
  bool ok_ = true;
};

class WireReader {
 public:
  WireReader(const void* data, std::size_t size) : in_(data, size) {}
  bool Ok() const { return ok_ && in_.Ok(); }
  void Fail() { ok_ = false; }
  std::size_t Remaining() const { return Ok() ? in_.Remaining() : 0; }

  template <Number T>
  void operator()(T& v) {
    if constexpr (std::is_floating_point_v<T>) {
      if constexpr (sizeof(T) == 4) v = in_.F32(); else v = T(in_.F64());
    } else if constexpr (sizeof(T) == 1) {
      v = T(in_.U8());
    } else if constexpr (sizeof(T) == 2) {
      v = T(in_.U16());
    } else if constexpr (sizeof(T) == 4) {
      v = T(in_.U32());
    } else {
      static_assert(sizeof(T) == 8);
      v = T(in_.U64());
    }
  }
  void operator()(bool& v) { v = in_.U8() != 0; }
  void operator()(CString& text);
  template <class S>
  void operator()(const NarrowText<S>& f) {
    Narrow(f.text, f.width);
  }
  template <class S>
  void operator()(const LongText<S>& f) {
    Long(f.text);
  }
  template <class T>
  void operator()(std::vector<T>& list) {
    ReadList(list, 0xFFFFFFFFu);
  }
  template <class V>
  void operator()(const CappedList<V>& f) {
    ReadList(f.list, f.max);
  }
  void operator()(const FixedWideText<char16_t>& f) { FixedWide(f.units, f.width); }
  template <class T>
    requires(!Number<T> && !std::is_same_v<T, bool>)
  void operator()(T& record) {
    Fields(*this, record);
  }

 private:
  template <class T>
  void ReadList(std::vector<T>& list, std::size_t max);
  void Narrow(std::string& text, std::size_t width);
  void Long(std::string& text);
  void FixedWide(char16_t* units, std::size_t width);
  ByteReader in_;
  bool ok_ = true;
};

// The fewest bytes one T takes on the wire (its encoding with empty texts and lists).
template <class T>
std::size_t MinEncodedSize() {
  static const std::size_t size = [] {
    WireWriter w;
    w(T{});
    return w.Size();
  }();
  return size;
}

template <class T>
void WireReader::ReadList(std::vector<T>& list, std::size_t max) {
  list.clear();
  const std::uint32_t count = in_.U32();
  if (!Ok()) return;
  if (count > max) {
    Fail();
    return;
  }
  const std::size_t least = std::max<std::size_t>(1, MinEncodedSize<T>());
  if (count > in_.Remaining() / least) {
    Fail();
    return;
  }
  list.resize(count);
  for (T& item : list) {
    (*this)(item);
    if (!Ok()) {
      list.clear();
      return;
    }
  }
}

// The payload bytes of a record. False when it cannot be encoded (a text or list too long).
template <class T>
bool Encode(const T& record, std::vector<std::uint8_t>* out) {
  WireWriter w;
  w(record);
  if (!w.Ok()) return false;
  *out = w.Take();
  return true;
}

// A whole payload as one record: false (and `out` left unspecified) when the bytes are short,
// inconsistent, or longer than the record.
template <class T>
bool Decode(const std::uint8_t* data, std::size_t size, T* out) {
  WireReader r(data, size);
  r(*out);
  return r.Ok() && r.Remaining() == 0;
}
template <class T>
bool Decode(const std::vector<std::uint8_t>& bytes, T* out) {
  return Decode(bytes.data(), bytes.size(), out);
}

}  // namespace wire
