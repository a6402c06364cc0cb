/*
 * Turns a command id and its payload bytes into the matching answer object. DecodeAnswer looks the
 * id up in a table of decoding functions, which is built on first use and constant from then on,
 * and calls the one it finds. Those functions signal a bad payload by returning null, and the
 * caller's pointer is written only on success. A further command needs an answer class with a kCmd
 * and a row in the table.
 */
#include "platform/netmoor/AnswerDecoder.h"

#include <map>

#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/wire/SessionCodec.h"

namespace vrm2 {

namespace {

using Decoder = std::unique_ptr<CAckCmdBase> (*)(DWORD seq, const std::vector<std::uint8_t>& payload);

// Payload must be default-constructible and acceptable to the constructor of Answer, so a row that
// pairs unrelated types does not compile. Decoding fills a local, so whatever a failed decode left
// in it is dropped.
template <class Answer, class Payload>
std::unique_ptr<CAckCmdBase> Make(DWORD seq, const std::vector<std::uint8_t>& payload) {
  Payload decoded;
  if (!wire::Decode(payload, &decoded)) return nullptr;
  return std::make_unique<Answer>(seq, std::move(decoded));
}

// There is no record to decode, so emptiness is the whole check: a payload of even one byte yields
// null.
std::unique_ptr<CAckCmdBase> MakeKeepAlive(DWORD seq, const std::vector<std::uint8_t>& payload) {
  if (!payload.empty()) return nullptr;
  return std::make_unique<CKeepAliveAckCmd>(seq);
}

// Builds a row from the class's own kCmd, so a class cannot be filed under another's id by a
// typing slip.
template <class Answer, class Payload>
std::pair<const WORD, Decoder> Entry() {
  return {Answer::kCmd, &Make<Answer, Payload>};
}

const std::map<WORD, Decoder>& Decoders() {
  using namespace wire;
  // Initialisation of a local static runs once, even if several threads arrive together. The map
  // keeps the first of two rows with equal ids and drops the other without an error, so each kCmd
  // must be unique.
  static const std::map<WORD, Decoder> decoders = {
      {CMD_KEEPALIVE, &MakeKeepAlive},
      Entry<CServerNotifySettlementAckCmd, SettlementNotice>(),
      Entry<CServerGetTimeAckCmd, ServerTime>(),
      Entry<CSymbolAddAckCmd, VRM2_DATA_SYMBOL>(),
      Entry<CSymbolUpdateAckCmd, VRM2_DATA_SYMBOL>(),
      Entry<CSymbolDeleteAckCmd, IdNotice>(),
      Entry<CGroupAddAckCmd, VRM2_GROUP_INFO>(),
      Entry<CGroupUpdateAckCmd, VRM2_GROUP_INFO>(),
      Entry<CGroupGetAckCmd, VRM2_GROUP_INFO>(),
      Entry<CGroupSymbolListAckCmd, SymbolListPage>(),
      Entry<CGroupTradeTimeListAckCmd, TradeTimeListPage>(),
      Entry<CGroupListVersionAckCmd, VRM2_GROUP_LIST_VERSION_ITEM>(),
      Entry<CSymbolMarginLevelAddAckCmd, VRM2_SYMBOL_MARGIN_LEVEL>(),
      Entry<CSymbolMarginLevelUpdateAckCmd, MarginLevelUpdate>(),
      Entry<CSymbolMarginLevelDeleteAckCmd, IdNotice>(),
      Entry<CSymbolListMarginLevelAckCmd, MarginLevelListPage>(),
      Entry<CSymbolMarginLevelBatchUpdateAckCmd, MarginLevelBatchPage>(),
      Entry<CUserLogoutAckCmd, LogoutResult>(),
      Entry<CUserLoginInfoAckCmd, VRM2_USERLOGININFO>(),
      Entry<CUserAccountListAckCmd, std::vector<VRM2_ACCOUNT_INFO>>(),
      Entry<CUserLogout2AckCmd, LogoutResult>(),
      Entry<CUserForceLogoutAckCmd, ForceLogout>(),
      Entry<CAccountUpdateAckCmd, VRM2_ACCOUNT_INFO>(),
      Entry<CAccountGetAckCmd, VRM2_ACCOUNT_INFO>(),
      Entry<CPendOrderAckCmd, VRM2_DATA_ORDER>(),
      Entry<COrdersUpdateAckCmd, VRM2_DATA_ORDER>(),
      Entry<COrderDeleteAckCmd, OrderDelete>(),
      Entry<COrderListAckCmd, OrderListPage>(),
      Entry<COrderCancelAckCmd, OrderCancel>(),
      Entry<CDealAddAckCmd, VRM2_DATA_DEAL>(),
      Entry<CDealUpdateAckCmd, VRM2_DATA_DEAL>(),
      Entry<CDealTodayListAckCmd, DealTodayPage>(),
      Entry<CPosAddAckCmd, _st_Data2_Pos>(),
      Entry<CPosUpdateAckCmd, _st_Data2_Pos>(),
      Entry<CPosListAckCmd, PositionListPage>(),
      Entry<CPosHistoryListAckCmd, VRM2_DATA_POSHISTORYLIST>(),
      Entry<CHolidayAddAckCmd, VRM2_HOLIDAY_INFO>(),
      Entry<CHolidayUpdateAckCmd, VRM2_HOLIDAY_INFO>(),
      Entry<CHolidayGetAckCmd, VRM2_HOLIDAY_INFO>(),
      Entry<CHolidayListAckCmd, std::vector<VRM2_HOLIDAY_INFO>>(),
      Entry<CTradeTimeAddAckCmd, VRM2_TRADETIME_INFO>(),
      Entry<CTradeTimeUpdateAckCmd, VRM2_TRADETIME_INFO>(),
      Entry<CTradeTimeDeleteAckCmd, IdNotice>(),
      Entry<CTradeTimeGetAckCmd, VRM2_TRADETIME_INFO>(),
      Entry<CTradeTimeListAckCmd, std::vector<VRM2_TRADETIME_INFO>>(),
      Entry<CCompanyGetAckCmd, CompanyInfo>(),
      Entry<CSimpleResponseAckCmd, VRM2_SIMPLE_RESPONSE>(),
  };
  return decoders;
}

}  // namespace

AnswerDecode DecodeAnswer(WORD cmd, DWORD seq, const std::vector<std::uint8_t>& payload,
                          std::unique_ptr<CAckCmdBase>* out) {
  const auto& decoders = Decoders();
  const auto it = decoders.find(cmd);
  // Tested before the payload is looked at, so an id without a row gives kUnknown whatever bytes
  // follow. A keep-alive with an empty payload gives kOk, and with one byte kMalformed.
  if (it == decoders.end()) return AnswerDecode::kUnknown;
  std::unique_ptr<CAckCmdBase> answer = it->second(seq, payload);
  if (!answer) return AnswerDecode::kMalformed;
  *out = std::move(answer);
  return AnswerDecode::kOk;
}

}  // namespace vrm2
