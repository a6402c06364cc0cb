/*
 * Rectangle arithmetic and rounded scaling in the Win32 style. The free functions hold the logic
 * and check their pointers; the CRect members for intersection and union forward to them with
 * `this` as the output. Those two read both inputs in full before they write, so the output may be
 * one of the inputs.
 */
#include "platform/win/WinTypes.h"

#include <algorithm>
#include <climits>
#include <utility>

void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, &a, &b); }
BOOL CRect::UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, &a, &b); }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product of two 32-bit values fits in 64 bits, so only the final quotient needs a range
  // check.
  const long long n = (long long)number * numerator;
  const long long d = denominator;
  const bool negative = (n < 0) != (d < 0);
  const long long an = n < 0 ? -n : n, ad = d < 0 ? -d : d;
  // Adding half the divisor to the magnitudes before dividing rounds halves away from zero: 5 × 1
  // / 2 gives (5 + 1) / 2 = 3, and -5 gives -3 once the sign is put back.
  const long long q = (an + ad / 2) / ad;
  const long long r = negative ? -q : q;
  return r > INT_MAX || r < INT_MIN ? -1 : int(r);
}

BOOL PtInRect(const RECT* r, POINT p) { return r && CRect(*r).PtInRect(p); }
BOOL IsRectEmpty(const RECT* r) { return !r || CRect(*r).IsRectEmpty(); }

BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that merely touch do not intersect: spans 0..10 and 10..20 give left 10 and right
  // 10, which is empty.
  if (r.left >= r.right || r.top >= r.bottom) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *out = RECT{};
    return FALSE;
  }
  // An empty input adds nothing, so an all-zero rectangle does not stretch the union to the
  // origin.
  if (ea) *out = *b;
  else if (eb) *out = *a;
  else
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
  if (!r) return FALSE;
  *r = RECT{l, t, rr, b};
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* out, const RECT* in) {
  if (!out || !in) return FALSE;
  *out = *in;
  return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && CRect(*a) == *b; }
