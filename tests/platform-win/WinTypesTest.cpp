/*
 * Checks the Windows base types, their packing macros, the rectangle arithmetic and MulDiv against
 * fixed values. The cases hold no shared state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/win/WinTypes.h"

namespace {

TEST(WinTypes, WidthsOfStoredTypes) {
  // On platforms where long has 64 bits, LONG cannot simply be long.
  static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WORD) == 2);
  static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), 0xABCD1234u);
  EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
  EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
}

TEST(WinTypes, MousePointsSignExtend) {
  // WORD(-5) is 0xFFFB; read back without sign extension it would be 65531.
  LPARAM lp = MAKELPARAM(WORD(-5), WORD(-20));
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), -20);
  CPoint p(lp);
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, -20);
}

TEST(WinTypes, RectangleRules) {
  CRect r(10, 10, 20, 30);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 10)));
  EXPECT_FALSE(r.PtInRect(CPoint(20, 15)));  // right edge is outside
  EXPECT_FALSE(r.PtInRect(CPoint(15, 30)));  // bottom edge is outside
  EXPECT_EQ(r.CenterPoint(), CPoint(15, 20));
  CRect i;
  // The overlap takes the larger left and top and the smaller right and bottom: 15, 10, 20, 12.
  EXPECT_TRUE(i.IntersectRect(r, CRect(15, 0, 40, 12)));
  EXPECT_EQ(i, CRect(15, 10, 20, 12));
  // These only touch at x = 20, which lies outside r, so the result is emptied.
  EXPECT_FALSE(i.IntersectRect(r, CRect(20, 0, 30, 5)));
  EXPECT_TRUE(i.IsRectEmpty());
  CRect u;
  u.UnionRect(r, CRect(0, 0, 1, 1));
  EXPECT_EQ(u, CRect(0, 0, 20, 30));
  CRect n(5, 5, 1, 1);
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(1, 1, 5, 5));
  r.DeflateRect(1, 2);
  EXPECT_EQ(r, CRect(11, 12, 19, 28));
  r.OffsetRect(-11, -12);
  EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
}

}  // namespace

TEST(WinTypes, MulDivRoundsThroughSixtyFourBits) {
  struct Case {
    int number, numerator, denominator, result;
  } cases[] = {
      {364, 566, 364, 566},           {5, 3, 2, 8},       {-5, 3, 2, -8},  {5, -3, 2, -8},
      {7, 1, 3, 2},                   {100000, 100000, 100000, 100000},  {1, 1, 0, -1},
      {2147483647, 2, 1, -1},          {-2147483647, 2, 1, -1},          {2147483647, 2, 2, 2147483647},
  };
  // Halves round away from zero: 15 / 2 gives 8, -15 / 2 gives -8. A zero denominator or a result
  // beyond 32 bits gives -1, while 2147483647 * 2 / 2 succeeds because only the product is too
  // wide.
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result) << c.number << " " << c.numerator << " " << c.denominator;
}
