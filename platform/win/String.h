// CString: the UTF-16 text class of the user interface, files and ini keys, with
// Format/AppendFormat that follow the Windows wide printf rules, type-checked per call.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win/WinTypes.h"

class CString;

namespace vfmt {

// One argument of a Format call, captured with its kind so that the formatter
// checks each conversion against what was really passed.
struct Arg {
  enum Kind : std::uint8_t { None, Int, UInt, Float, WStr, W32Str, NStr, Ptr, Char16 };
  Kind kind = None;
  union {
    std::int64_t i;
    std::uint64_t u;
    double d;
    const char16_t* ws;
    const wchar_t* w32;
    const char* ns;
    const void* p;
  };
  std::int64_t len = -1;  // string length when known (not NUL-terminated views)
  Arg() : i(0) {}
};

inline Arg MakeArg(const Arg& a) { return a; }
inline Arg MakeArg(const ::CString& s);
inline Arg MakeArg(const std::u16string& s) {
  Arg a; a.kind = Arg::WStr; a.ws = s.c_str(); return a;
}
inline Arg MakeArg(std::u16string_view s) {
  Arg a; a.kind = Arg::WStr; a.ws = s.data(); a.len = std::int64_t(s.size()); return a;
}
inline Arg MakeArg(const std::string& s) {
  Arg a; a.kind = Arg::NStr; a.ns = s.c_str(); return a;
}
inline Arg MakeArg(std::string_view s) {
  Arg a; a.kind = Arg::NStr; a.ns = s.data(); a.len = std::int64_t(s.size()); return a;
}
inline Arg MakeArg(const std::wstring& s) {
  Arg a; a.kind = Arg::W32Str; a.w32 = s.c_str(); return a;
}
inline Arg MakeArg(const char16_t* s) { Arg a; a.kind = Arg::WStr; a.ws = s; return a; }
inline Arg MakeArg(char16_t* s) { return MakeArg(static_cast<const char16_t*>(s)); }
inline Arg MakeArg(const wchar_t* s) { Arg a; a.kind = Arg::W32Str; a.w32 = s; return a; }
inline Arg MakeArg(wchar_t* s) { return MakeArg(static_cast<const wchar_t*>(s)); }
inline Arg MakeArg(const char* s) { Arg a; a.kind = Arg::NStr; a.ns = s; return a; }
inline Arg MakeArg(char* s) { return MakeArg(static_cast<const char*>(s)); }
inline Arg MakeArg(const unsigned char* s) { return MakeArg(reinterpret_cast<const char*>(s)); }
inline Arg MakeArg(unsigned char* s) { return MakeArg(reinterpret_cast<const char*>(s)); }
inline Arg MakeArg(std::nullptr_t) { Arg a; a.kind = Arg::Ptr; a.p = nullptr; return a; }
inline Arg MakeArg(char16_t c) { Arg a; a.kind = Arg::Char16; a.u = c; return a; }
inline Arg MakeArg(wchar_t c) { Arg a; a.kind = Arg::Char16; a.u = std::uint64_t(c); return a; }
inline Arg MakeArg(bool b) { Arg a; a.kind = Arg::Int; a.i = b ? 1 : 0; return a; }
inline Arg MakeArg(float f) { Arg a; a.kind = Arg::Float; a.d = f; return a; }
inline Arg MakeArg(double f) { Arg a; a.kind = Arg::Float; a.d = f; return a; }
inline Arg MakeArg(long double f) { Arg a; a.kind = Arg::Float; a.d = double(f); return a; }

template <class T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>)
Arg MakeArg(T v) {
  Arg a;
  if constexpr (std::is_enum_v<T>) {
    return MakeArg(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_signed_v<T>) {
    a.kind = Arg::Int;
    a.i = v;
  } else {
    a.kind = Arg::UInt;
    a.u = v;
  }
  return a;
}

template <class T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char> &&
           !std::is_same_v<std::remove_cv_t<T>, char16_t> &&
           !std::is_same_v<std::remove_cv_t<T>, wchar_t> &&
           !std::is_same_v<std::remove_cv_t<T>, unsigned char>)
Arg MakeArg(T* p) {
  Arg a;
  a.kind = Arg::Ptr;
  a.p = static_cast<const void*>(p);
  return a;
}

// Formats `fmt` with the Windows wide printf rules and appends to `out`.
// A missing argument or one of the wrong kind gives the marker "<?>".
void FormatTo(std::u16string& out, const char16_t* fmt, const Arg* args, std::size_t count);
void FormatTo(std::u16string& out, const wchar_t* fmt, const Arg* args, std::size_t count);

}  // namespace vfmt

class CString {
 public:
  CString() = default;
  CString(const char16_t* s) : s_(s ? s : u"") {}
  CString(const char16_t* s, int n) : s_(s ? std::u16string(s, n < 0 ? 0 : std::size_t(n)) : std::u16string()) {}
  CString(const wchar_t* s);  // L"..." (UTF-32 on Linux) becomes UTF-16
  CString(char16_t ch, int repeat = 1) : s_(repeat > 0 ? std::size_t(repeat) : 0, ch) {}
  CString(const std::u16string& s) : s_(s) {}
  CString(std::u16string&& s) : s_(std::move(s)) {}
  CString(std::u16string_view s) : s_(s) {}
  explicit CString(const char* utf8);      // UTF-8, explicitly
  explicit CString(const std::string& utf8);
  static CString FromUtf8(std::string_view utf8);

  // --- access
  int GetLength() const { return int(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const char16_t* GetString() const { return s_.c_str(); }
  operator const char16_t*() const { return s_.c_str(); }
  char16_t GetAt(int i) const { return s_[std::size_t(i)]; }
  void SetAt(int i, char16_t ch) { s_[std::size_t(i)] = ch; }
  char16_t operator[](int i) const { return s_[std::size_t(i)]; }
  const std::u16string& Str() const { return s_; }
  std::u16string& Str() { return s_; }
  std::string ToUtf8() const;

  // Raw buffer for callers that write into it; ReleaseBuffer(-1) keeps the text up to the first NUL.
  char16_t* GetBuffer(int minLength = 0);
  char16_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // --- assignment and concatenation
  CString& operator=(const char16_t* s) { s_ = s ? s : u""; return *this; }
  CString& operator=(const wchar_t* s) { return *this = CString(s); }
  CString& operator=(char16_t ch) { s_.assign(1, ch); return *this; }
  CString& operator=(const std::u16string& s) { s_ = s; return *this; }
  CString& operator+=(const CString& s) { s_ += s.s_; return *this; }
  CString& operator+=(const char16_t* s) { if (s) s_ += s; return *this; }
  CString& operator+=(const wchar_t* s) { s_ += CString(s).s_; return *this; }
  CString& operator+=(char16_t ch) { s_ += ch; return *this; }
  void Append(const CString& s) { s_ += s.s_; }
  void Append(const char16_t* s, int n) { if (s && n > 0) s_.append(s, std::size_t(n)); }
  void AppendChar(char16_t ch) { s_ += ch; }

  // --- comparison (code-unit order, as wcscmp; NoCase folds ASCII letters)
  int Compare(const char16_t* s) const;
  int CompareNoCase(const char16_t* s) const;
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char16_t* b) { return a.s_ == (b ? b : u""); }
  friend bool operator==(const char16_t* a, const CString& b) { return b == a; }
  friend bool operator==(const CString& a, const wchar_t* b) { return a == CString(b); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
  friend bool operator!=(const char16_t* a, const CString& b) { return !(b == a); }
  friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
  friend bool operator>(const CString& a, const CString& b) { return b.s_ < a.s_; }
  friend bool operator<=(const CString& a, const CString& b) { return !(b.s_ < a.s_); }
  friend bool operator>=(const CString& a, const CString& b) { return !(a.s_ < b.s_); }

  // --- pieces
  CString Left(int n) const;
  CString Right(int n) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const char16_t* set) const;
  CString SpanExcluding(const char16_t* set) const;
  // Next token after `start` separated by any of `delims`; `start` is -1 when none is left.
  CString Tokenize(const char16_t* delims, int& start) const;

  // --- search (-1 when not found)
  int Find(char16_t ch, int start = 0) const;
  int Find(const char16_t* sub, int start = 0) const;
  int ReverseFind(char16_t ch) const;
  int FindOneOf(const char16_t* set) const;

  // --- editing
  int Replace(char16_t from, char16_t to);
  int Replace(const char16_t* from, const char16_t* to);
  int Remove(char16_t ch);
  int Insert(int index, char16_t ch);
  int Insert(int index, const char16_t* s);
  int Delete(int index, int count = 1);
  CString& Trim();
  CString& Trim(char16_t ch);
  CString& Trim(const char16_t* set);
  CString& TrimLeft();
  CString& TrimLeft(char16_t ch);
  CString& TrimLeft(const char16_t* set);
  CString& TrimRight();
  CString& TrimRight(char16_t ch);
  CString& TrimRight(const char16_t* set);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // --- formatting
  template <class... A>
  void Format(const char16_t* fmt, const A&... args) {
    const vfmt::Arg list[sizeof...(A) + 1] = {vfmt::MakeArg(args)..., vfmt::Arg()};
    std::u16string out;  // formatted apart: an argument may be this very string
    vfmt::FormatTo(out, fmt, list, sizeof...(A));
    s_.swap(out);
  }
  template <class... A>
  void Format(const wchar_t* fmt, const A&... args) {
    const vfmt::Arg list[sizeof...(A) + 1] = {vfmt::MakeArg(args)..., vfmt::Arg()};
    std::u16string out;
    vfmt::FormatTo(out, fmt, list, sizeof...(A));
    s_.swap(out);
  }
  template <class... A>
  void AppendFormat(const char16_t* fmt, const A&... args) {
    const vfmt::Arg list[sizeof...(A) + 1] = {vfmt::MakeArg(args)..., vfmt::Arg()};
    std::u16string out;
    vfmt::FormatTo(out, fmt, list, sizeof...(A));
    s_ += out;  // formatted separately: an argument may be this very string
  }
  template <class... A>
  void AppendFormat(const wchar_t* fmt, const A&... args) {
    const vfmt::Arg list[sizeof...(A) + 1] = {vfmt::MakeArg(args)..., vfmt::Arg()};
    std::u16string out;
    vfmt::FormatTo(out, fmt, list, sizeof...(A));
    s_ += out;
  }

  // Loads the text of a language string-table id (through the registered loader);
  // FALSE and an empty text when the id is unknown.
  BOOL LoadString(UINT id);
  using StringLoader = CString (*)(UINT id);
  static void SetStringLoader(StringLoader loader);

 private:
  std::u16string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char16_t* b);
CString operator+(const char16_t* a, const CString& b);
CString operator+(const CString& a, const wchar_t* b);
CString operator+(const wchar_t* a, const CString& b);
CString operator+(const CString& a, char16_t b);
CString operator+(char16_t a, const CString& b);

// Formats into a new CString (the Windows wide printf rules, see CString::Format).
template <class... A>
CString FormatString(const char16_t* fmt, const A&... args) {
  CString s;
  s.Format(fmt, args...);
  return s;
}
template <class... A>
CString FormatString(const wchar_t* fmt, const A&... args) {
  CString s;
  s.Format(fmt, args...);
  return s;
}

namespace vfmt {
inline Arg MakeArg(const ::CString& s) {
  Arg a;
  a.kind = Arg::WStr;
  a.ws = s.GetString();
  return a;
}
}  // namespace vfmt

// Printing for test diagnostics (UTF-8).
void PrintTo(const CString& s, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const CString& s);

template <>
struct std::hash<CString> {
  std::size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>()(s.Str()); }
};

// Length of a NUL-terminated UTF-16 text.
std::size_t WStrLen(const char16_t* s);
