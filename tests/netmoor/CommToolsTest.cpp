/*
 * Checks that an order record can be cleared back to its default state and that a display record
 * can be filled from a position. The copy cases cover large ids and symbol text that has to change
 * encoding.
 */
#include <gtest/gtest.h>

#include "platform/netmoor/CommTools.h"
#include "platform/win/CodePage.h"
#include "support/SessionFixtures.h"

namespace {

TEST(CommTools, ZeroStructClearsEveryField) {
  VRM2_DATA_ORDER order = fixtures::Order(41);
  CCommTools::ZeroStruct(&order);
  EXPECT_EQ(order, VRM2_DATA_ORDER{});
  EXPECT_TRUE(order.comment.IsEmpty() && order.symbol.IsEmpty());
  EXPECT_EQ(order.requestId, 0u);
}

TEST(CommTools, CopyStructFillsTheDisplayRecordFromThePosition) {
  struct Row {
    DWORD id;
    const char16_t* symbol;
    const char16_t* key;
  };
  // 2147483648 is 2^31 and 4294967295 is 2^32 - 1, so a key formatted as a signed 32-bit number
  // would come out negative and fail. The Chinese symbol makes the GBK conversion matter, since
  // ASCII is the same in both encodings.
  const Row rows[] = {
      {5001, u"XAUUSD", u"5001"},
      {2147483648u, u"EURUSD", u"2147483648"},
      {4294967295u, u"黄金", u"4294967295"},
  };
  for (const Row& row : rows) {
    _st_Data2_Pos pos = fixtures::Position(row.id);
    pos.symbol = row.symbol;
    VRM2_CHICANG_INDENT record;
    record.margin = 12.5;  // the program's own fields stay
    CCommTools::CopyStruct(&record, &pos);
    EXPECT_EQ(record.key, CString(row.key));
    EXPECT_EQ(record.symbol, WideToGbk(row.symbol));
    EXPECT_EQ(record.volume, pos.volume);
    EXPECT_EQ(record.openPrice, pos.openPrice);
    EXPECT_EQ(record.openTime, pos.openTime);
    EXPECT_EQ(record.swap, pos.swap);
    EXPECT_EQ(record.commission, pos.commission);
    EXPECT_EQ(record.direction, pos.direction);
    EXPECT_EQ(record.stopLoss, pos.StopLoss);
    EXPECT_EQ(record.takeProfit, pos.TakeProfit);
    EXPECT_EQ(record.margin, 12.5);
    EXPECT_EQ(record.product, nullptr);
  }
}

}  // namespace
