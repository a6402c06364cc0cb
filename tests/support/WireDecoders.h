// Every payload decoder of the session and market protocols, as both sides use them (the clients'
// answers and pushes, the demo broker's requests), in one table: the corpus replay test and the
// fuzz targets run their inputs through each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wire/MarketCodec.h"
#include "platform/wire/SessionCodec.h"

namespace wiretest {

// What one decoder made of one input.
enum class Outcome { kRefused, kDecoded };

struct Decoder {
  const char* name;
  // Decodes `data`; a decoded record is encoded again, and that encoding decoded and encoded once
  // more must give the same bytes (`stable` false otherwise). `reencoded` gets the first encoding.
  Outcome (*run)(const std::uint8_t* data, std::size_t size, bool* stable, std::vector<std::uint8_t>* reencoded);
};

template <class T>
Outcome Run(const std::uint8_t* data, std::size_t size, bool* stable, std::vector<std::uint8_t>* reencoded) {
  T first{};
  if (!wire::Decode(data, size, &first)) return Outcome::kRefused;
  std::vector<std::uint8_t> once, twice;
  T second{};
  *stable = wire::Encode(first, &once) && wire::Decode(once, &second) && wire::Encode(second, &twice) && once == twice;
  *reencoded = once;
  return Outcome::kDecoded;
}

#define VRM2_DECODER(T) Decoder{#T, &Run<T>}

inline const std::vector<Decoder>& AllDecoders() {
  using namespace wire;
  static const std::vector<Decoder> all = {
      // the trading session: requests
      VRM2_DECODER(VRM2_USERLOGIN), VRM2_DECODER(KeepLiveRequest), VRM2_DECODER(LogoutRequest),
      VRM2_DECODER(ListRequest), VRM2_DECODER(PendOrderRequest), VRM2_DECODER(CancelOrderRequest),
      VRM2_DECODER(UpdatePositionRequest), VRM2_DECODER(MsgLoginRequest), VRM2_DECODER(VRM2_DATA_ORDER),
      // answers and pushes
      VRM2_DECODER(LoginInfoRecord), VRM2_DECODER(VRM2_USERLOGININFO), VRM2_DECODER(SettlementNotice),
      VRM2_DECODER(ServerTime), VRM2_DECODER(VRM2_DATA_SYMBOL), VRM2_DECODER(IdNotice),
      VRM2_DECODER(VRM2_GROUP_INFO), VRM2_DECODER(SymbolListPage), VRM2_DECODER(TradeTimeListPage),
      VRM2_DECODER(VRM2_GROUP_LIST_VERSION_ITEM), VRM2_DECODER(VRM2_SYMBOL_MARGIN_LEVEL),
      VRM2_DECODER(MarginLevelUpdate), VRM2_DECODER(MarginLevelListPage), VRM2_DECODER(MarginLevelBatchPage),
      VRM2_DECODER(LogoutResult), VRM2_DECODER(std::vector<VRM2_ACCOUNT_INFO>), VRM2_DECODER(ForceLogout),
      VRM2_DECODER(VRM2_ACCOUNT_INFO), VRM2_DECODER(OrderDelete), VRM2_DECODER(OrderListPage),
      VRM2_DECODER(OrderCancel), VRM2_DECODER(VRM2_DATA_DEAL), VRM2_DECODER(DealTodayPage),
      VRM2_DECODER(_st_Data2_Pos), VRM2_DECODER(PositionListPage), VRM2_DECODER(VRM2_DATA_POSHISTORYLIST),
      VRM2_DECODER(VRM2_HOLIDAY_INFO), VRM2_DECODER(std::vector<VRM2_HOLIDAY_INFO>),
      VRM2_DECODER(VRM2_TRADETIME_INFO), VRM2_DECODER(std::vector<VRM2_TRADETIME_INFO>),
      VRM2_DECODER(CompanyInfo), VRM2_DECODER(VRM2_SIMPLE_RESPONSE), VRM2_DECODER(MsgLoginResult),
      VRM2_DECODER(NoticePush), VRM2_DECODER(StatusCode),
      // market data: requests
      VRM2_DECODER(MarketLoginRequest), VRM2_DECODER(ZiXuanMessage), VRM2_DECODER(SubscribeMessage),
      VRM2_DECODER(MarketPageRequest), VRM2_DECODER(KLineRequest), VRM2_DECODER(TickRequest),
      VRM2_DECODER(UptrendRequest), VRM2_DECODER(CancelRecord), VRM2_DECODER(ClearDataRequest),
      // answers and pushes
      VRM2_DECODER(MarketLoginResult), VRM2_DECODER(MarketQuoteRecord), VRM2_DECODER(MarketPageMessage),
      VRM2_DECODER(KLineMessage), VRM2_DECODER(ValueRecord), VRM2_DECODER(TickMessage),
      VRM2_DECODER(FinanceMessageData), VRM2_DECODER(DictMessageData), VRM2_DECODER(UptrendMessage),
      VRM2_DECODER(BourseMessage), VRM2_DECODER(BuySellRecord), VRM2_DECODER(SpreadInfoMessage),
      VRM2_DECODER(MarketStateRecord), VRM2_DECODER(PriceNotifyRecord), VRM2_DECODER(NetFlowRecord),
      VRM2_DECODER(CodeRecord),
  };
  return all;
}

#undef VRM2_DECODER

}  // namespace wiretest
