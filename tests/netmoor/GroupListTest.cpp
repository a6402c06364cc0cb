/*
 * Feeds decoded list pages to the ack commands, which gather them into one static buffer per kind
 * of list, and then decodes the gathered bytes with a fresh command. The buffer and its counters
 * are static, so they outlive the command objects and pass from one test to the next unless they
 * are reset. The refusal cases start from a good gathered buffer and spoil it, so gathering has to
 * work before they mean anything.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/netmoor/GroupListAckCmd.h"
#include "support/SessionFixtures.h"

namespace {

using vrm2::CGroupSymbolListAckCmd;
using vrm2::CGroupTradeTimeListAckCmd;

// offset counts the records delivered up to the end of this page, not where the page starts: five
// symbols sent as 2, 2 and 1 carry offsets 2, 4 and 5 with total 5. finished is 1 on the last
// page.
wire::SymbolListPage SymbolPage(std::vector<DWORD> ids, DWORD offset, DWORD total, BYTE finished) {
  wire::SymbolListPage page;
  for (DWORD id : ids) page.list.push_back(fixtures::Symbol(id));
  page.offset = offset;
  page.total = total;
  page.finished = finished;
  return page;
}

std::vector<VRM2_DATA_SYMBOL> Symbols(std::vector<DWORD> ids) {
  std::vector<VRM2_DATA_SYMBOL> out;
  for (DWORD id : ids) out.push_back(fixtures::Symbol(id));
  return out;
}

class GroupListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGroupSymbolListAckCmd::ResetList();
    CGroupTradeTimeListAckCmd::ResetList();
  }
  // Resetting afterward as well keeps gathered pages from reaching other tests in the same
  // process.
  void TearDown() override { SetUp(); }

  // Three pages of five symbols, gathered; returns the gathered bytes.
  std::vector<std::uint8_t> GatherThreePages() {
    CGroupSymbolListAckCmd pages[] = {
        {1, SymbolPage({1, 2}, 2, 5, 0)},
        {2, SymbolPage({3, 4}, 4, 5, 0)},
        {3, SymbolPage({5}, 5, 5, 1)},
    };
    for (auto& page : pages) EXPECT_TRUE(page.Depack());
    const auto* list = CGroupSymbolListAckCmd::m_s_pList;
    // The bytes are copied out, so they stay usable after a test resets the static list.
    return std::vector<std::uint8_t>(list->GetData(), list->GetData() + list->GetByteLength());
  }
};

TEST_F(GroupListTest, DepackGathersEveryPageAndTheCounts) {
  CGroupSymbolListAckCmd page1(1, SymbolPage({1, 2}, 2, 5, 0));
  ASSERT_TRUE(page1.Depack());
  EXPECT_FALSE(page1.Depack());  // a page is gathered once
  std::vector<VRM2_DATA_SYMBOL> list;
  ASSERT_TRUE(page1.GetList(list));
  EXPECT_EQ(list, Symbols({1, 2}));  // the page's own records

  CGroupSymbolListAckCmd page2(2, SymbolPage({3, 4}, 4, 5, 0));
  CGroupSymbolListAckCmd page3(3, SymbolPage({5}, 5, 5, 1));
  ASSERT_TRUE(page2.Depack() && page3.Depack());
  EXPECT_EQ(page3.IsFinish(), 1);
  EXPECT_EQ(page3.GetOffset(), 5u);
  EXPECT_EQ(page3.GetTotal(), 5u);

  // The counters cover all three pages: 2 + 2 + 1 = 5, while GetList on page1 gave just its own
  // two records.
  EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uRevSize, 5u);
  EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uOffset, 5u);
  const auto* buffer = CGroupSymbolListAckCmd::m_s_pList;
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetCount(), 5u);
  EXPECT_EQ(buffer->GetTotal(), 5u);
  EXPECT_GT(buffer->GetByteLength(), vrm2::SessionListBuffer::kHeaderSize);
  // The other list's statics are its own.
  EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_pList, nullptr);
  EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uRevSize, 0u);
}

TEST_F(GroupListTest, DecodeExOfTheGatheredBytesGivesTheSameList) {
  const std::vector<std::uint8_t> bytes = GatherThreePages();
  // With the static list gone, the five symbols found below can come only from the bytes.
  CGroupSymbolListAckCmd::ResetList();
  CGroupSymbolListAckCmd fresh;
  ASSERT_TRUE(fresh.DecodeEx(bytes.data(), DWORD(bytes.size())));
  std::vector<VRM2_DATA_SYMBOL> list;
  ASSERT_TRUE(fresh.GetList(list));
  EXPECT_EQ(list, Symbols({1, 2, 3, 4, 5}));
  EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uAllSize, 5u);
  EXPECT_EQ(fresh.GetCmd(), wire::CMD_GROUP_SYMBOL_LIST);
}

TEST_F(GroupListTest, DecodeExRefusesADamagedOrForeignBuffer) {
  const std::vector<std::uint8_t> good = GatherThreePages();
  vrm2::ProtocolGroupTradeTimeList times;
  ASSERT_TRUE(times.Append({fixtures::TradeTime()}, 1));
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
  };
  // Each buffer is built when its case runs. The first case flips one bit in the middle and leaves
  // the length alone, so length checks cannot catch it. Versions 0 and 2 lie on either side of the
  // accepted one. The trade-time list is intact in itself and must be refused for its kind.
  const Case cases[] = {
      {"a record byte changed", [&] { auto b = good; b[b.size() / 2] ^= 0x40; return b; }},
      {"the last byte cut", [&] { return std::vector<std::uint8_t>(good.begin(), good.end() - 1); }},
      {"only the header", [&] { return std::vector<std::uint8_t>(good.begin(), good.begin() + 24); }},
      {"an older version", [&] { auto b = good; b[4] = 0; return b; }},
      {"a newer version", [&] { auto b = good; b[4] = 2; return b; }},
      {"no magic", [&] { auto b = good; b[0] = 'X'; return b; }},
      {"a trade-time list", [&] { return std::vector<std::uint8_t>(times.GetData(), times.GetData() + times.GetByteLength()); }},
      {"empty", [] { return std::vector<std::uint8_t>(); }},
  };
  for (const Case& c : cases) {
    // 77 matches no real count here, so finding it again shows that a refused decode leaves the
    // static total alone. It is set anew for each case because the static keeps its value between
    // rounds.
    CGroupSymbolListAckCmd::m_s_uAllSize = 77;
    const std::vector<std::uint8_t> bytes = c.bytes();
    CGroupSymbolListAckCmd fresh;
    EXPECT_FALSE(fresh.DecodeEx(bytes.data(), DWORD(bytes.size()))) << c.name;
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uAllSize, 77u) << c.name;
    std::vector<VRM2_DATA_SYMBOL> list;
    // The result of GetList is not checked; what counts is that no record comes out of a refused
    // buffer.
    fresh.GetList(list);
    EXPECT_TRUE(list.empty()) << c.name;
  }
}

TEST_F(GroupListTest, TradeTimePagesGatherInTheirOwnList) {
  wire::TradeTimeListPage first{0, 1, 2, {fixtures::TradeTime(1)}};
  wire::TradeTimeListPage last{1, 2, 2, {fixtures::TradeTime(2)}};
  CGroupTradeTimeListAckCmd a(1, first), b(2, last);
  ASSERT_TRUE(a.Depack() && b.Depack());
  // The two pages hold one record each, so a decode of this buffer must give both records in page
  // order and a total of 2.
  const auto* buffer = CGroupTradeTimeListAckCmd::m_s_pList;
  CGroupTradeTimeListAckCmd fresh;
  ASSERT_TRUE(fresh.DecodeEx(buffer->GetData(), buffer->GetByteLength()));
  std::vector<VRM2_TRADETIME_INFO> list;
  fresh.GetList(list);
  EXPECT_EQ(list, (std::vector<VRM2_TRADETIME_INFO>{fixtures::TradeTime(1), fixtures::TradeTime(2)}));
  EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uAllSize, 2u);
  EXPECT_EQ(CGroupSymbolListAckCmd::m_s_pList, nullptr);
}

}  // namespace
