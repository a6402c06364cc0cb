// The command ids of the market-data protocol between the candlefetch and quotefetch libraries and
// the market servers. Shared by the libraries and the demo broker.
//
// A request frame's command is 0x8000 plus the IKDataInterface slot that sends it; a frame the
// server sends is 0x8100 plus the IKDataCallBack slot that delivers it. The sequence of a request
// is the request id its record carries (0 where it carries none); an answer carries the id of the
// request it answers, a push 0.
#pragma once

#include "platform/win/WinTypes.h"

namespace wire {

// --- requests (library to server); payloads in MarketMessages.h
constexpr WORD CMD_MKT_REQ_PAGE = 0x8001;       // MarketPageRequest
constexpr WORD CMD_MKT_REQ_ZIXUAN = 0x8002;     // ZiXuanMessage
constexpr WORD CMD_MKT_REQ_UPTREND = 0x8003;    // UptrendRequest
constexpr WORD CMD_MKT_REQ_KLINE = 0x8004;      // KLineRequest
constexpr WORD CMD_MKT_REQ_TICK = 0x8005;       // TickRequest
constexpr WORD CMD_MKT_REQ_CANCEL = 0x8006;     // CancelRecord; sequence: the id to cancel
constexpr WORD CMD_MKT_REQ_LOGIN = 0x800A;      // MarketLoginRequest; answered by CMD_MKT_LOGIN_STATE
constexpr WORD CMD_MKT_REQ_CLEAR = 0x800C;      // ClearDataRequest
constexpr WORD CMD_MKT_REQ_SUBSCRIBE = 0x800D;  // SubscribeMessage
constexpr WORD CMD_MKT_REQ_KEEPALIVE = 0x800E;  // empty; answered by CMD_MKT_KEEPALIVE

// --- server to library; each is delivered through the callback slot of the same low byte
constexpr WORD CMD_MKT_NOTIFY_MARKET = 0x8100;   // MarketQuoteRecord
constexpr WORD CMD_MKT_PAGE = 0x8101;            // MarketPageMessage
constexpr WORD CMD_MKT_KLINE = 0x8102;           // KLineMessage
constexpr WORD CMD_MKT_PRICE_FEED = 0x8103;      // ValueRecord
constexpr WORD CMD_MKT_TICK = 0x8104;            // TickMessage
constexpr WORD CMD_MKT_FINANCE = 0x8105;         // FinanceMessageData
constexpr WORD CMD_MKT_DICT = 0x8106;            // DictMessageData
constexpr WORD CMD_MKT_UPTREND = 0x8107;         // UptrendMessage
constexpr WORD CMD_MKT_SERVER_TIME = 0x8108;     // ValueRecord
// 0x8109 is not used: connection states (callback slot 9) are the library's own.
constexpr WORD CMD_MKT_BOURSE = 0x810A;          // BourseMessage
constexpr WORD CMD_MKT_BUYSELL = 0x810B;         // BuySellRecord
constexpr WORD CMD_MKT_SNAPSHOT = 0x810C;        // MarketQuoteRecord
constexpr WORD CMD_MKT_LOGIN_STATE = 0x810D;     // MarketLoginResult (the library adds the server kind)
constexpr WORD CMD_MKT_SPREAD = 0x810E;          // SpreadInfoMessage
constexpr WORD CMD_MKT_MARKET_STATE = 0x810F;    // MarketStateRecord
constexpr WORD CMD_MKT_SNAPSHOT_NUM = 0x8110;    // ValueRecord
constexpr WORD CMD_MKT_PAST_DICT = 0x8111;       // DictMessageData
constexpr WORD CMD_MKT_NOMINAL_PRICE = 0x8112;   // PriceNotifyRecord
constexpr WORD CMD_MKT_FAIR_PRICE = 0x8113;      // PriceNotifyRecord
constexpr WORD CMD_MKT_JIESUAN_PRICE = 0x8114;   // PriceNotifyRecord
constexpr WORD CMD_MKT_DATA_SRC_STATE = 0x8115;  // ValueRecord
constexpr WORD CMD_MKT_NET_FLOW = 0x8116;        // NetFlowRecord
constexpr WORD CMD_MKT_PACKAGE_NUM = 0x8117;     // ValueRecord
constexpr WORD CMD_MKT_CODE_RECORD = 0x8118;     // CodeRecord
// The answer to a keep-alive: empty, delivered to no slot (the library only counts it as a sign of
// life, as it counts every frame).
constexpr WORD CMD_MKT_KEEPALIVE = 0x811F;

}  // namespace wire
