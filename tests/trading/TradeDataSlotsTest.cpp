/*
 * Exercises CTradeData through its base class and then its command queue and block map. The slot
 * test runs a table of call and expect pairs on one shared store, so the order of the rows
 * matters. The queue tests cover push order, ownership, a semaphore count that disagrees with the
 * deque, and several producers feeding one consumer. A popped command belongs to the caller, while
 * commands still queued are freed with the store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "TradeDataTestAccess.h"
#include "platform/win/Clock.h"
#include "trading/DeferredFree.h"

namespace {

using TradeDataSlotsA = TradeDataTestAccess;

class TradeDataSlots : public ::testing::Test {
 protected:
  // The second argument is the starting tick count, which the SetServerTime row expects to find
  // stored as 5000.
  void SetUp() override { vclock::SetTestClock(1'700'000'000'000, 5000); }
  void TearDown() override { vclock::UseRealClock(); }
};

TEST_F(TradeDataSlots, EverySlotThroughTheBaseInSlotOrder) {
  CTradeData store;
  CTradeDataBase* base = &store;
  const TradeDataSlotsA::Model& m = TradeDataSlotsA::Get(store);
  vrm2::CAckCmdBase* pushed = new TestCommand(0x1101, 9);

  struct Row {
    const char* slot;
    std::function<void()> call;
    std::function<void()> expect;
  };
  // Filled by the call half of the slot 6 row and compared in its expect half, so it has to
  // outlive both lambdas.
  std::string before;
  const std::vector<Row> rows = {
      {"0 PushCommand", [&] { EXPECT_EQ(base->PushCommand(pushed), 1); },
       [&] { EXPECT_EQ(TradeDataSlotsA::QueueSize(store), 1u); }},
      {"1 PopCommand", [&] { EXPECT_EQ(base->PopCommand(), pushed); },
       [&] { EXPECT_EQ(TradeDataSlotsA::QueueSize(store), 0u); }},
      {"2 SetText1", [&] { base->SetText1(u"账户一"); }, [&] { EXPECT_EQ(m.texts[0], u"账户一"); }},
      {"3 SetText3", [&] { base->SetText3(u"secret"); }, [&] { EXPECT_EQ(m.texts[2], u"secret"); }},
      {"4 SetText4", [&] { base->SetText4(u"four"); }, [&] { EXPECT_EQ(m.texts[3], u"four"); }},
      {"5 SetText5", [&] { base->SetText5(u""); }, [&] { EXPECT_EQ(m.texts[4], u""); }},
      {"6 (no effect)", [&] { before = DumpModel(store); base->Reserved(42); },
       [&] { EXPECT_EQ(DumpModel(store), before); }},
      {"7 SetValue", [&] { base->SetValue(-7); }, [&] { EXPECT_EQ(m.value, -7); }},
      {"8 SetServerTime", [&] { base->SetServerTime(1'700'000'123); },
       [&] {
         EXPECT_EQ(m.serverTime, 1'700'000'123);
         EXPECT_EQ(m.serverTimeTick, 5000u);
         EXPECT_EQ(m.serverTimeTickHigh, 0u);
       }},
      {"8 SetServerTime(0)", [&] { vclock::Advance(250); base->SetServerTime(0); },
       [&] {
         // A zero time is ignored: the earlier time and its tick both stay, although the clock has
         // moved on by 250 ms.
         EXPECT_EQ(m.serverTime, 1'700'000'123);
         EXPECT_EQ(m.serverTimeTick, 5000u);
       }},
      {"10 ResetAccountFigures",
       [&] {
         // Gives the figures nonzero values first, so that the zeros below prove a reset. The slot
         // 11 row also relies on this fill, as it needs positions and products to clear.
         FillModel(store);  // the connect step stored company id 7, the dictionary had arrived
         EXPECT_TRUE(base->ResetAccountFigures());
       },
       [&] {
         EXPECT_EQ(m.positionTotal, 0.0);
         EXPECT_EQ(m.totalMargin, 0.0);
         EXPECT_EQ(m.figure3, 0.0);
         EXPECT_EQ(m.lastServerTime, 0);
         EXPECT_EQ(m.firstServerTime, 0);
         EXPECT_EQ(m.dictionaryFlag, 0);
         // The company id goes back to its starting value of 1, not to 0.
         EXPECT_EQ(m.companyId, 1);
         EXPECT_EQ(m.serverTime, 1'700'000'000);  // the slot-8 time is not one of them
       }},
      {"11 ClearSessionData", [&] { base->ClearSessionData(); },
       [&] {
         EXPECT_TRUE(m.positions.empty());
         EXPECT_TRUE(m.productsBySource.empty());
       }},
      {"12 SetText6", [&] { base->SetText6(u"six"); }, [&] { EXPECT_EQ(m.texts[5], u"six"); }},
      {"13 SetFlag1", [&] { base->SetFlag1(3); }, [&] { EXPECT_EQ(m.flag1, 3); }},
      {"14 SetFlag2", [&] { base->SetFlag2(0xFF); }, [&] { EXPECT_EQ(m.flag2, 0xFF); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    row.call();
    row.expect();
  }
  // The slot 1 row took this command out of the queue, so the test owns it and the store will not
  // free it.
  delete pushed;
  // The products and other records cleared by slot 11 wait five seconds in the deferred list; ten
  // seconds make them due.
  vclock::Advance(10'000);
  PurgeDeferredFrees();
}

TEST_F(TradeDataSlots, DeletingThroughTheBaseFreesQueuedAnswersAndRecords) {
  CTradeDataBase* base = new CTradeData;
  FillModel(*static_cast<CTradeData*>(base));
  base->PushCommand(new TestCommand(1, 1));
  base->PushCommand(new TestCommand(1, 2));
  // Deleting through the base pointer must reach the derived destructor, which frees the two
  // queued commands and the filled records.
  delete base;  // slot 9; the leak checker sees any record left behind
  EXPECT_EQ(TestCommand::live, 0);
}

TEST_F(TradeDataSlots, QueueGivesCommandsInPushOrderThenNull) {
  CTradeData store;
  std::vector<vrm2::CAckCmdBase*> pushed = {new TestCommand(1, 1), new TestCommand(1, 2),
                                            new TestCommand(1, 3)};
  for (auto* cmd : pushed) EXPECT_EQ(store.PushCommand(cmd), 1);
  // Each successful push adds one unit to the semaphore and each successful pop takes one, so the
  // count goes from 3 back to 0.
  EXPECT_EQ(TradeDataSlotsA::SemaphoreCount(store), 3);
  for (auto* cmd : pushed) {
    vrm2::CAckCmdBase* got = store.PopCommand();
    EXPECT_EQ(got, cmd);
    delete got;
  }
  EXPECT_EQ(store.PopCommand(), nullptr);
  EXPECT_EQ(TradeDataSlotsA::SemaphoreCount(store), 0);
  // A null command is refused with 0 and adds nothing to the queue. PopCommand can therefore use
  // null to mean empty.
  EXPECT_EQ(store.PushCommand(nullptr), 0);
  EXPECT_EQ(TradeDataSlotsA::QueueSize(store), 0u);
}

TEST_F(TradeDataSlots, PopOnEmptyQueueLeavesTheCountAlone) {
  CTradeData store;
  TradeDataSlotsA::ReleaseUnits(store, 2);  // a count ahead of the deque
  EXPECT_EQ(store.PopCommand(), nullptr);
  // Pop looks at the deque first: finding it empty, it returns null without using up either of the
  // two units.
  EXPECT_EQ(TradeDataSlotsA::SemaphoreCount(store), 2);
}

TEST_F(TradeDataSlots, PopDoesNotWaitWhenTheCountFellBehind) {
  CTradeData store;
  auto* cmd = new TestCommand(1, 1);
  store.PushCommand(cmd);
  // Leaves one command in the deque with a count of 0, the opposite mismatch to the test above.
  ASSERT_TRUE(TradeDataSlotsA::TakeUnit(store));  // as if the release had failed
  vrm2::CAckCmdBase* got = store.PopCommand();  // would hang if pop waited on the count
  EXPECT_EQ(got, cmd);
  delete got;
  EXPECT_EQ(store.PopCommand(), nullptr);
}

TEST_F(TradeDataSlots, FourProducersEveryCommandOnceInEachProducersOrder) {
  CTradeData store;
  constexpr int kProducers = 4, kEach = 10'000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&store, p] {
      // The command number carries the producer and the sequence number its position, which lets
      // the consumer check each producer's order separately.
      for (int i = 0; i < kEach; ++i) store.PushCommand(new TestCommand(WORD(p), DWORD(i)));
    });
  }
  std::vector<int> next(kProducers, 0);
  int received = 0;
  while (received < kProducers * kEach) {
    vrm2::CAckCmdBase* cmd = store.PopCommand();
    // The consumer runs while the producers are still pushing, so null only means empty at this
    // moment, and it tries again.
    if (!cmd) {
      std::this_thread::yield();
      continue;
    }
    // The command number indexes next below, so a value out of range has to end the test here.
    ASSERT_LT(cmd->GetCmd(), kProducers);
    EXPECT_EQ(cmd->GetSeq(), DWORD(next[cmd->GetCmd()]));
    // Continues from the number received rather than adding one, so a single gap is reported once
    // and not for every later command.
    next[cmd->GetCmd()] = int(cmd->GetSeq()) + 1;
    ++received;
    delete cmd;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(store.PopCommand(), nullptr);
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next[p], kEach);
  EXPECT_EQ(TestCommand::live, 0);
}

TEST_F(TradeDataSlots, BlockMapIsCopiedBothWays) {
  CTradeData store;
  BlockMap blocks = {{255, u"全部"}, {0x80301, u"外汇"}};
  store.SetBlockMap(blocks);
  // Emptying the caller's map must not change the store, which shows that SetBlockMap took a copy.
  blocks.clear();
  EXPECT_EQ(store.GetBlockMap(), (BlockMap{{255, u"全部"}, {0x80301, u"外汇"}}));
  store.SetBlockMap(BlockMap{});
  EXPECT_TRUE(store.GetBlockMap().empty());
}

}  // namespace
