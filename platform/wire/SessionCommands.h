// The command ids of the trading session protocol. A request carries the id of the answer it
// provokes, so a failed request's id is also what a simple response (CMD_SIMPLE_RESPONSE) reports.
// Shared by the session library and the demo broker.
#pragma once

#include "platform/win/WinTypes.h"

namespace wire {

// --- trade server (session 0)
constexpr WORD CMD_KEEPALIVE = 0x1009;                  // request: KeepLiveRequest; answer: empty
constexpr WORD CMD_SERVER_NOTIFY_SETTLEMENT = 0x100C;   // push: SettlementNotice
constexpr WORD CMD_SERVER_GET_TIME = 0x100D;            // request: empty; answer: ServerTime
constexpr WORD CMD_SYMBOL_ADD = 0x1101;                 // VRM2_DATA_SYMBOL
constexpr WORD CMD_SYMBOL_UPDATE = 0x1102;              // VRM2_DATA_SYMBOL
constexpr WORD CMD_SYMBOL_DELETE = 0x1103;              // IdNotice (symbol id)
constexpr WORD CMD_GROUP_ADD = 0x1201;                  // VRM2_GROUP_INFO
constexpr WORD CMD_GROUP_UPDATE = 0x1202;               // VRM2_GROUP_INFO
constexpr WORD CMD_GROUP_GET = 0x1204;                  // VRM2_GROUP_INFO
constexpr WORD CMD_GROUP_SYMBOL_LIST = 0x1208;          // request: ListRequest; answer: SymbolListPage
constexpr WORD CMD_GROUP_TRADETIME_LIST = 0x120C;       // request: ListRequest; answer: TradeTimeListPage
constexpr WORD CMD_GROUP_LIST_VERSION = 0x1218;         // VRM2_GROUP_LIST_VERSION_ITEM
constexpr WORD CMD_SYMBOL_MARGIN_LEVEL_ADD = 0x1220;    // VRM2_SYMBOL_MARGIN_LEVEL
constexpr WORD CMD_SYMBOL_MARGIN_LEVEL_UPDATE = 0x1221; // MarginLevelUpdate
constexpr WORD CMD_SYMBOL_MARGIN_LEVEL_DELETE = 0x1222; // IdNotice (margin-level uID)
constexpr WORD CMD_SYMBOL_MARGIN_LEVEL_LIST = 0x1224;   // request: ListRequest; answer: MarginLevelListPage
constexpr WORD CMD_USER_LOGIN = 0x1307;                 // request: VRM2_USERLOGIN; answer: LoginInfoRecord
constexpr WORD CMD_USER_LOGOUT = 0x1308;                // LogoutResult
constexpr WORD CMD_USER_LOGIN_INFO = 0x1309;            // request: empty; answer: VRM2_USERLOGININFO
constexpr WORD CMD_USER_ACCOUNT_LIST = 0x130A;          // std::vector<VRM2_ACCOUNT_INFO>
constexpr WORD CMD_USER_PHONE_LOGIN = 0x1314;           // as CMD_USER_LOGIN, for login type 3
constexpr WORD CMD_USER_LOGOUT2 = 0x1315;               // request: LogoutRequest; answer: LogoutResult
constexpr WORD CMD_USER_FORCE_LOGOUT = 0x1316;          // ForceLogout
constexpr WORD CMD_ACCOUNT_UPDATE = 0x1402;             // VRM2_ACCOUNT_INFO
constexpr WORD CMD_ACCOUNT_GET = 0x1404;                // VRM2_ACCOUNT_INFO
constexpr WORD CMD_ORDER_ADD = 0x1701;                  // request: PendOrderRequest; answer: VRM2_DATA_ORDER
constexpr WORD CMD_ORDER_UPDATE = 0x1702;               // request: PendOrderRequest (a close); answer: VRM2_DATA_ORDER
constexpr WORD CMD_ORDER_DELETE = 0x1703;               // OrderDelete
constexpr WORD CMD_ORDER_LIST = 0x1705;                 // request: ListRequest; answer: OrderListPage
constexpr WORD CMD_ORDER_MODIFY = 0x1708;               // request: VRM2_DATA_ORDER (UpdateOrder)
constexpr WORD CMD_ORDER_CANCEL = 0x1709;               // request: CancelOrderRequest; answer: OrderCancel
constexpr WORD CMD_DEAL_ADD = 0x1801;                   // VRM2_DATA_DEAL
constexpr WORD CMD_DEAL_UPDATE = 0x1802;                // VRM2_DATA_DEAL
constexpr WORD CMD_DEAL_TODAY_LIST = 0x1807;            // request: ListRequest; answer: DealTodayPage
constexpr WORD CMD_POSITION_ADD = 0x1901;               // _st_Data2_Pos
constexpr WORD CMD_POSITION_UPDATE = 0x1902;            // request: UpdatePositionRequest; answer: _st_Data2_Pos
constexpr WORD CMD_POSITION_LIST = 0x1905;              // request: ListRequest; answer: PositionListPage
constexpr WORD CMD_POSITION_HISTORY_LIST = 0x1906;      // VRM2_DATA_POSHISTORYLIST
constexpr WORD CMD_HOLIDAY_ADD = 0x1C01;                // VRM2_HOLIDAY_INFO
constexpr WORD CMD_HOLIDAY_UPDATE = 0x1C02;             // VRM2_HOLIDAY_INFO
constexpr WORD CMD_HOLIDAY_GET = 0x1C04;                // VRM2_HOLIDAY_INFO
constexpr WORD CMD_HOLIDAY_LIST = 0x1C05;               // std::vector<VRM2_HOLIDAY_INFO>
constexpr WORD CMD_TRADETIME_ADD = 0x1E01;              // VRM2_TRADETIME_INFO
constexpr WORD CMD_TRADETIME_UPDATE = 0x1E02;           // VRM2_TRADETIME_INFO
constexpr WORD CMD_TRADETIME_DELETE = 0x1E03;           // IdNotice (trade-time id)
constexpr WORD CMD_TRADETIME_GET = 0x1E04;              // VRM2_TRADETIME_INFO
constexpr WORD CMD_TRADETIME_LIST = 0x1E05;             // std::vector<VRM2_TRADETIME_INFO>
constexpr WORD CMD_COMPANY_GET = 0x2304;                // CompanyInfo
constexpr WORD CMD_SYMBOL_MARGIN_LEVEL_BATCH = 0x3207;  // request: ListRequest; answer: MarginLevelBatchPage
constexpr WORD CMD_SIMPLE_RESPONSE = 0x4001;            // VRM2_SIMPLE_RESPONSE

// --- message server (session 1); these never reach the trading store
constexpr WORD CMD_MSG_LOGIN = 0x6001;        // request: MsgLoginRequest; answer: MsgLoginResult
constexpr WORD CMD_MSG_KEEPALIVE = 0x6002;    // request and answer: empty (either session)
constexpr WORD CMD_MSG_NOTICE = 0x6003;       // push: NoticePush
constexpr WORD CMD_MSG_STATUS_CODE = 0x6004;  // push: StatusCode

}  // namespace wire
