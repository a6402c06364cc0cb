// The payloads of the trading session protocol beyond the store's records: the login records, the
// list and answer payloads the server sends, and the requests the client sends. Plain value types;
// SessionCodec encodes them. Shared by the session library and the demo broker.
#pragma once

#include <string>
#include <vector>

#include "platform/wire/Items.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// The trade login request (Login2).
struct VRM2_USERLOGIN {
  BYTE loginType = 0;     // 3 phone login, 0 account login
  DWORD reserved1 = 0;
  CString loginName;      // the account text; a phone login: "86" and the mobile number
  CString phone;          // a phone login: the same "86"-prefixed number
  CString password;
  BYTE option = 0;        // the program sends 1
  CString text;           // sent empty
  CString machine;        // MAC address text of the first network adapter
  int companyId = 0;
  DWORD reserved2 = 0;
  BYTE reserved3 = 0;
  __int64 loginTime = 0;  // seconds since 1970

  friend bool operator==(const VRM2_USERLOGIN&, const VRM2_USERLOGIN&) = default;
};

// The answer to the trade login: the result and, on success, the user and the account. The session
// library hands it to the handler's login-information slot, on failure too.
struct LoginInfoRecord {
  static constexpr std::size_t kCommentWidth = 64;
  static constexpr std::size_t kTokenWidth = 32;

  DWORD id = 0;
  BYTE result = 0;        // 0 success
  std::string comment;    // 8-bit, at most 64 bytes
  std::string token;      // 8-bit, at most 32 bytes
  CItemUser user;
  CItemAccout account;

  friend bool operator==(const LoginInfoRecord&, const LoginInfoRecord&) = default;
};

// The login information the server sends after InitLoginInfo (CMD_USER_LOGIN_INFO).
struct VRM2_USERLOGININFO {
  static constexpr std::size_t kCommentWidth = 64;
  static constexpr std::size_t kTokenWidth = 32;

  DWORD id = 0;
  BYTE ret = 0;           // 0 success
  std::string comment;    // 8-bit, at most 64 bytes
  std::string token;      // 8-bit, at most 32 bytes
  LoginUserInfo user;
  VRM2_ACCOUNT_INFO account;

  friend bool operator==(const VRM2_USERLOGININFO&, const VRM2_USERLOGININFO&) = default;
};

// The versions of the group's symbol list and trade-time list; a cached list is used only while its
// id and version equal these.
struct VRM2_GROUP_LIST_VERSION_ITEM {
  WORD symbolListId = 0;
  ULONGLONG symbolListVersion = 0;
  WORD tradeTimeListId = 0;
  ULONGLONG tradeTimeListVersion = 0;

  friend bool operator==(const VRM2_GROUP_LIST_VERSION_ITEM&, const VRM2_GROUP_LIST_VERSION_ITEM&) = default;
};

// One page of today's deals.
struct VRM2_DATA_DEALTODAYLIST {
  DWORD uTotal = 0;       // deals in the whole list
  __int64 time = 0;       // the list's time value, kept by the store
  std::vector<VRM2_DATA_DEAL> list;

  friend bool operator==(const VRM2_DATA_DEALTODAYLIST&, const VRM2_DATA_DEALTODAYLIST&) = default;
};

// The account's position history (not paged).
struct VRM2_DATA_POSHISTORYLIST {
  std::vector<_st_Data2_Pos> list;

  friend bool operator==(const VRM2_DATA_POSHISTORYLIST&, const VRM2_DATA_POSHISTORYLIST&) = default;
};

// The result of a request that has no answer of its own, mostly a failure.
struct VRM2_SIMPLE_RESPONSE {
  WORD cmd = 0;           // command id of the request answered
  DWORD id = 0;           // the order or position concerned
  int ret = 0;            // result code, 0 success
  CString comment;
  DWORD Msgid = 0;        // the request's sequence number

  friend bool operator==(const VRM2_SIMPLE_RESPONSE&, const VRM2_SIMPLE_RESPONSE&) = default;
};

namespace wire {

// --- answers and pushes of the trade server

struct SettlementNotice {  // CMD_SERVER_NOTIFY_SETTLEMENT
  DWORD id = 0;
  BYTE weekend = 0;        // non-zero at the weekend settlement
  __int64 time = 0;
  friend bool operator==(const SettlementNotice&, const SettlementNotice&) = default;
};

struct ServerTime {  // CMD_SERVER_GET_TIME
  __int64 time = 0;  // server time, seconds since 1970
  friend bool operator==(const ServerTime&, const ServerTime&) = default;
};

struct IdNotice {  // CMD_SYMBOL_DELETE, CMD_SYMBOL_MARGIN_LEVEL_DELETE, CMD_TRADETIME_DELETE
  DWORD id = 0;
  friend bool operator==(const IdNotice&, const IdNotice&) = default;
};

struct LogoutResult {  // CMD_USER_LOGOUT, CMD_USER_LOGOUT2
  BYTE ret = 0;
  CString comment;
  friend bool operator==(const LogoutResult&, const LogoutResult&) = default;
};

struct ForceLogout {  // CMD_USER_FORCE_LOGOUT
  DWORD UserID = 0;
  DWORD Reason = 0;
  friend bool operator==(const ForceLogout&, const ForceLogout&) = default;
};

struct OrderDelete {  // CMD_ORDER_DELETE
  DWORD AccountID = 0;
  DWORD id = 0;
  friend bool operator==(const OrderDelete&, const OrderDelete&) = default;
};

struct OrderCancel {  // CMD_ORDER_CANCEL
  DWORD AccountID = 0;
  DWORD orderId = 0;
  BYTE Ret = 0;
  DWORD seq = 0;           // the cancel's request id; 0 when the system cancelled
  VRM2_DATA_ORDER order;
  friend bool operator==(const OrderCancel&, const OrderCancel&) = default;
};

struct CompanyInfo {  // CMD_COMPANY_GET
  BYTE orderDelay = 0;     // order submit delay, seconds
  DWORD companyId = 0;
  friend bool operator==(const CompanyInfo&, const CompanyInfo&) = default;
};

struct MarginLevelUpdate {  // CMD_SYMBOL_MARGIN_LEVEL_UPDATE
  DWORD id = 0;             // uID of the level replaced
  VRM2_SYMBOL_MARGIN_LEVEL level;
  friend bool operator==(const MarginLevelUpdate&, const MarginLevelUpdate&) = default;
};

// One page of a paged list: the client asks for the next page from `offset` until `finished`.
template <class T>
struct ListPage {
  BYTE finished = 0;
  DWORD offset = 0;        // where the next page starts
  DWORD total = 0;         // records in the whole list
  std::vector<T> list;
  friend bool operator==(const ListPage&, const ListPage&) = default;
};
using SymbolListPage = ListPage<VRM2_DATA_SYMBOL>;              // CMD_GROUP_SYMBOL_LIST
using TradeTimeListPage = ListPage<VRM2_TRADETIME_INFO>;        // CMD_GROUP_TRADETIME_LIST
using MarginLevelListPage = ListPage<VRM2_SYMBOL_MARGIN_LEVEL>; // CMD_SYMBOL_MARGIN_LEVEL_LIST
using OrderListPage = ListPage<VRM2_DATA_ORDER>;                // CMD_ORDER_LIST
using PositionListPage = ListPage<_st_Data2_Pos>;               // CMD_POSITION_LIST

struct MarginLevelBatchPage {  // CMD_SYMBOL_MARGIN_LEVEL_BATCH
  DWORD symbolId = 0;
  BYTE finished = 0;
  DWORD offset = 0;
  DWORD total = 0;
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> list;
  friend bool operator==(const MarginLevelBatchPage&, const MarginLevelBatchPage&) = default;
};

struct DealTodayPage {  // CMD_DEAL_TODAY_LIST
  BYTE finished = 0;
  DWORD offset = 0;
  VRM2_DATA_DEALTODAYLIST deals;
  friend bool operator==(const DealTodayPage&, const DealTodayPage&) = default;
};

// --- requests to the trade server

struct KeepLiveRequest {  // CMD_KEEPALIVE
  DWORD userId = 0;
  friend bool operator==(const KeepLiveRequest&, const KeepLiveRequest&) = default;
};

struct LogoutRequest {  // CMD_USER_LOGOUT2
  DWORD accountId = 0;
  int companyId = 0;
  friend bool operator==(const LogoutRequest&, const LogoutRequest&) = default;
};

// The paged-list requests: the group, symbol or account the list belongs to, and the first record.
struct ListRequest {
  DWORD id = 0;
  DWORD offset = 0;
  friend bool operator==(const ListRequest&, const ListRequest&) = default;
};

struct PendOrderRequest {  // CMD_ORDER_ADD, and CMD_ORDER_UPDATE for a close (type 8)
  int reserved = 0;        // the first argument of PendOrder
  VRM2_DATA_ORDER order;
  friend bool operator==(const PendOrderRequest&, const PendOrderRequest&) = default;
};

struct CancelOrderRequest {  // CMD_ORDER_CANCEL
  DWORD orderId = 0;
  DWORD accountId = 0;
  DWORD requestId = 0;
  DWORD groupId = 0;
  __int64 time = 0;  // the send time on the broker's clock as the terminal reckons it; 0: none
  friend bool operator==(const CancelOrderRequest&, const CancelOrderRequest&) = default;
};

struct UpdatePositionRequest {  // CMD_POSITION_UPDATE
  DWORD requestId = 0;
  _st_Data2_Pos position;
  __int64 time = 0;  // the send time on the broker's clock as the terminal reckons it; 0: none
  friend bool operator==(const UpdatePositionRequest&, const UpdatePositionRequest&) = default;
};

// --- message server

// 8-bit texts of the message-server login are bounded by this many bytes each.
constexpr std::size_t kMsgTextWidth = 1024;

struct MsgLoginRequest {  // CMD_MSG_LOGIN
  ULONGLONG id = 0;
  std::string token;       // texts in the ANSI code page, as the program passes them
  std::string account;
  std::string companyId;
  std::string environment; // "real" or "demo"
  friend bool operator==(const MsgLoginRequest&, const MsgLoginRequest&) = default;
};

struct MsgLoginResult {  // CMD_MSG_LOGIN answer
  BYTE result = 0;       // 0 success
  friend bool operator==(const MsgLoginResult&, const MsgLoginResult&) = default;
};

struct NoticePush {  // CMD_MSG_NOTICE
  int kind = 0;
  std::string json;      // UTF-8 JSON text
  friend bool operator==(const NoticePush&, const NoticePush&) = default;
};

struct StatusCode {  // CMD_MSG_STATUS_CODE
  int code = 0;
  friend bool operator==(const StatusCode&, const StatusCode&) = default;
};

}  // namespace wire
