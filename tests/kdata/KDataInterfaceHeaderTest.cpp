// The interface header comes first: it must compile on its own.
#include "platform/kdata/KDataInterface.h"

#include <gtest/gtest.h>

namespace {

// A callback of every slot, the placeholders answering 0: the header alone declares all it needs.
class NoCallBack : public IKDataCallBack {
 public:
  // Each method is marked override, so a name or signature that no longer matches the interface
  // stops compilation here instead of silently declaring a new method.
  int OnRecvNotifyMarket(const MarketQuoteRecord*, int) override { return 0; }
  int OnRecvMarket(const MarketPage*, int) override { return 0; }
  int OnRecvKLine(const KLinePacket*) override { return 0; }
  int OnRecvPriPriceFeed(const ValueRecord*) override { return 0; }
  int OnRecvTick(const TickPacket*) override { return 0; }
  int OnRecvFinance(const FinanceMessage*) override { return 0; }
  int OnRecvDict(const DictMessage*) override { return 0; }
  int OnRecvUptrend(const UptrendPacket*) override { return 0; }
  // The one slot that takes its value directly; the others with arguments receive a pointer to a
  // record or packet.
  int OnRecvServerTime(int) override { return 0; }
  int OnRecvServerState(const NetStateRecord*) override { return 0; }
  int OnRecvBourseInfo(const BoursePacket*) override { return 0; }
  int OnRecvBuySell(const BuySellRecord*) override { return 0; }
  int OnRecvSnapShotMarket(const MarketQuoteRecord*) override { return 0; }
  int OnRecvLoginState(const LoginStateRecord*) override { return 0; }
  int OnRecvSpreadInfo(const SpreadInfoMessage*) override { return 0; }
  int OnRecvNotifyMarketState(const MarketStateRecord*) override { return 0; }
  int OnRecvNotifySnapshotNum(const ValueRecord*) override { return 0; }
  int OnRecvPastDictNotify(const DictMessage*) override { return 0; }
  int OnRecvNominalPrice(const PriceNotifyRecord*) override { return 0; }
  int OnRecvFairPrice(const PriceNotifyRecord*) override { return 0; }
  int OnRecvJiesuanPrice(const PriceNotifyRecord*) override { return 0; }
  int OnRecvDataSrcState(const ValueRecord*) override { return 0; }
  int OnRecvNetFlow(const NetFlowRecord*) override { return 0; }
  int OnRecvPackageNum(const ValueRecord*) override { return 0; }
  int OnRecvCodeRecord(const CodeRecord*) override { return 0; }
  // The placeholders take no arguments, and their numbers go from 28 straight to 30.
  int Reserved25() override { return 0; }
  int Reserved26() override { return 0; }
  int Reserved27() override { return 0; }
  int Reserved28() override { return 0; }
  int Reserved30() override { return 0; }
  int Reserved31() override { return 0; }
};

// Most of the check happens at compile time: creating the object fails to build if the interface
// has a pure virtual method that NoCallBack does not override.
TEST(KDataInterfaceHeader, ACallBackCompilesFromTheHeaderAlone) {
  NoCallBack callback;
  IKDataCallBack* base = &callback;
  // Calling through the base pointer goes by virtual dispatch, so the 0 + 0 + 0 comes from the
  // overrides above. Three placeholders are sampled, among them the last one, after the gap in the
  // numbers.
  EXPECT_EQ(base->Reserved25() + base->Reserved28() + base->Reserved31(), 0);
}

}  // namespace
