/*
 * Fills the cached list buffers through Append and checks their size against the cache limit, then
 * that Parse accepts only a buffer of its own list kind.
 */
#include <gtest/gtest.h>

#include "platform/wire/SessionListBuffer.h"
#include "support/SessionFixtures.h"

namespace {

// The terminal inflates a cached list into at most 1,024,000 bytes.
TEST(SessionListBuffer, AFewThousandSymbolsFitTheCacheLimit) {
  // Six batches of 500, each passing the full total of 3000. The limit leaves about 341 bytes per
  // symbol.
  vrm2::ProtocolGroupSymbolList list;
  std::vector<VRM2_DATA_SYMBOL> page;
  for (DWORD n = 0; n < 3000; ++n) {
    VRM2_DATA_SYMBOL s = fixtures::Symbol(n);
    s.DipName = CString(u"伦敦金") + CString(std::u16string(1, char16_t(u'A' + n % 26)));
    page.push_back(s);
    if (page.size() == 500) {
      ASSERT_TRUE(list.Append(page, 3000));
      page.clear();
    }
  }
  EXPECT_EQ(list.GetCount(), 3000u);
  EXPECT_EQ(list.GetTotal(), 3000u);
  EXPECT_LE(list.GetByteLength(), 1024000u);
}

TEST(SessionListBuffer, AListOfTheOtherKindIsRefused) {
  vrm2::ProtocolGroupTradeTimeList times;
  ASSERT_TRUE(times.Append({fixtures::TradeTime(1)}, 1));
  std::vector<VRM2_DATA_SYMBOL> symbols;
  DWORD total = 0;
  EXPECT_FALSE(vrm2::ProtocolGroupSymbolList::Parse(times.GetData(), times.GetByteLength(), &symbols, &total));
  std::vector<VRM2_TRADETIME_INFO> back;
  // The same bytes parse as their own kind, so the refusal above is not due to a malformed buffer.
  EXPECT_TRUE(vrm2::ProtocolGroupTradeTimeList::Parse(times.GetData(), times.GetByteLength(), &back, &total));
  EXPECT_EQ(back, std::vector<VRM2_TRADETIME_INFO>{fixtures::TradeTime(1)});
}

}  // namespace
