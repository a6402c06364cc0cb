// The small Win32 type vocabulary the program is written in: integer types with
// their Windows widths, COLORREF, and the RECT/POINT/SIZE geometry classes.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;  // 32 bits, as in stored layouts
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;  // 32 bits, unlike Linux's long
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using __int64 = std::int64_t;
using __time64_t = std::int64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;  // pointer-sized: carries handles and pointers
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using FLOAT = float;
using COLORREF = DWORD;  // 0x00BBGGRR: red in the low byte

// Wide text is UTF-16 everywhere (see CString).
using WCHAR = char16_t;
using TCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPTSTR = WCHAR*;
using LPCTSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;

// The paste yields a char16_t literal that matches TCHAR. The argument is not macro-expanded
// first, so it has to be the literal itself: a macro called NAME would turn into the identifier
// uNAME.
#define _T(x) u##x
#define _TEXT(x) u##x

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Stands for no limit rather than a number of milliseconds; vthread::WaitForWorkers tests for it
// before it builds a timed wait.
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;
constexpr int MAX_PATH = 260;

// Widening to DWORD before the shift keeps the high word out of signed int arithmetic.
// MAKELONG(0x1234, 0x5678) is 0x56781234.
constexpr DWORD MAKELONG(WORD low, WORD high) { return DWORD(low) | (DWORD(high) << 16); }
constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
// Takes bits 16 to 31 of a pointer-sized value; whatever lies above bit 31 in a 64-bit WPARAM is
// ignored.
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
constexpr WORD MAKEWORD(BYTE low, BYTE high) { return WORD(low | (WORD(high) << 8)); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return WPARAM(MAKELONG(low, high)); }
// The packed value is unsigned, so with a 64-bit LPARAM the upper half is zero even when the high
// word holds a negative coordinate. GET_X_LPARAM and GET_Y_LPARAM bring the signs back from the
// separate halves.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(MAKELONG(low, high)); }
constexpr LRESULT MAKELRESULT(WORD low, WORD high) { return LRESULT(MAKELONG(low, high)); }
// Mouse points left of or above a window are negative: the 16-bit halves sign-extend.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(std::int16_t(LOWORD(std::uintptr_t(lp)))); }
// A high word of 0xFFFB reads as -5; a plain HIWORD would give 65531.
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(std::int16_t(HIWORD(std::uintptr_t(lp)))); }

// Each component is cut to its low 8 bits, not clamped: 256 becomes 0 and -1 becomes 255. RGB(255,
// 128, 0) is 0x000080FF.
constexpr COLORREF RGB(int r, int g, int b) {
  return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
// An aggregate, so RECT{l, t, r, b} fills the edges in this order, and RECT{} is the all-zero
// rectangle that IntersectRect and UnionRect write for an empty result.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// wDayOfWeek sits between the month and the day, so a positional initialiser has to supply it or
// the later fields shift.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// Adds no data to POINT, so passing a CPoint where a POINT is taken by value loses nothing; the
// implicit constructor converts back.
class CPoint : public POINT {
 public:
  constexpr CPoint() = default;
  constexpr CPoint(int x0, int y0) : POINT{LONG(x0), LONG(y0)} {}
  constexpr CPoint(POINT p) : POINT(p) {}
  // A point packed in an LPARAM, as mouse messages carry it.
  explicit constexpr CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
  void Offset(int dx, int dy) { x += dx, y += dy; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
  CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
  CPoint& operator+=(const CPoint& o) { x += o.x, y += o.y; return *this; }
  CPoint& operator-=(const CPoint& o) { x -= o.x, y -= o.y; return *this; }
};

class CSize : public SIZE {
 public:
  constexpr CSize() = default;
  constexpr CSize(int cx0, int cy0) : SIZE{LONG(cx0), LONG(cy0)} {}
  constexpr CSize(SIZE s) : SIZE(s) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

// The edges are stored as given and may be crossed (left > right or top > bottom). Such a
// rectangle counts as empty and contains no point until NormalizeRect swaps its edges.
class CRect : public RECT {
 public:
  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : RECT{LONG(l), LONG(t), LONG(r), LONG(b)} {}
  constexpr CRect(const RECT& r) : RECT(r) {}
  // The far edges are the corner plus the size, so a zero width or height makes an empty
  // rectangle.
  constexpr CRect(POINT topLeft, SIZE size)
      : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

  // Negative when the edges are crossed; call NormalizeRect first where a real extent is needed.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
  // -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Right and bottom edges are outside the rectangle.
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  // Stricter than IsRectEmpty: (5, 5, 5, 9) has no width and so is empty, but it is not null.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  // Moves by the distance from the current corner, so the size is kept: edges 10..30 moved to x 0
  // become 0..20.
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void MoveToX(int x) { OffsetRect(x - left, 0); }
  void MoveToY(int y) { OffsetRect(0, y - top); }
  // Each side moves outwards by the amount, so the width grows by twice dx: 10..20 inflated by 2
  // becomes 8..22. Negative amounts shrink.
  void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
  void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  // Nothing stops at zero size: a span of 0..10 deflated by 6 becomes 6..4, which IsRectEmpty
  // reports as empty.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void NormalizeRect();
  // Both return FALSE and leave an empty rectangle when the result is empty.
  BOOL IntersectRect(const RECT& a, const RECT& b);
  BOOL UnionRect(const RECT& a, const RECT& b);
  // Compares the edges exactly, so two empty rectangles at different places are not equal.
  bool operator==(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const RECT& o) const { return !(*this == o); }
  // Two CRects compare without a conversion either way (C++20 also tries the reversed order).
  bool operator==(const CRect& o) const { return *this == static_cast<const RECT&>(o); }
  bool operator!=(const CRect& o) const { return !(*this == o); }
  // These let a CRect go straight to a function that takes a RECT pointer. The pointer is to this
  // object itself: writes through it change the rectangle, and it must not outlive it.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

// number × numerator / denominator through 64 bits, rounded half away from zero; -1 when the
// denominator is 0 or the result does not fit 32 bits.
int MulDiv(int number, int numerator, int denominator);

// The pointer forms accept null: the two queries treat it as containing no point and as empty, and
// the functions that write return FALSE without touching anything. Inside CRect the members of the
// same name hide these, so calls from there need the `::` prefix.
BOOL PtInRect(const RECT* r, POINT p);
BOOL IsRectEmpty(const RECT* r);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL SetRect(RECT* r, int l, int t, int rr, int b);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* out, const RECT* in);
// FALSE when either pointer is null, even when both are.
BOOL EqualRect(const RECT* a, const RECT* b);
