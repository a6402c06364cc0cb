// The answer classes of the trading session: one per command the trade server sends, each decoded
// by the session library on its I/O thread and pushed into the trading store's queue; the
// dispatcher pops it, reads it through the accessors or named members below and deletes it.
// Every object carries its command id and the sequence of the request it answers (0 for a push).
#pragma once

#include <utility>
#include <vector>

#include "platform/netmoor/AckCmdBase.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionMessages.h"

namespace vrm2 {

// An answer whose payload is read through accessors.
template <WORD Cmd, class Payload>
class CPayloadAckCmd : public CAckCmdBase {
 public:
  // The decoder table takes its key from this constant, so a class and the id it is registered
  // under cannot drift apart.
  static constexpr WORD kCmd = Cmd;
  // The payload is taken by value and moved in, so a caller that moves its decoded record here
  // avoids copying its lists and strings. The base always receives Cmd, which keeps GetCmd() equal
  // to kCmd.
  CPayloadAckCmd(DWORD seq, Payload payload) : CAckCmdBase(Cmd, seq), payload_(std::move(payload)) {}

 protected:
  // Derived classes expose this through const accessors, so reading an answer does not use it up
  // and may be repeated.
  Payload payload_;
};

// An answer whose fields are public members (those the dispatcher reads at fixed places).
template <WORD Cmd, class FieldSet>
class CFieldsAckCmd : public CAckCmdBase, public FieldSet {
 public:
  // Plays the same part as in CPayloadAckCmd, so one registration template in the decoder serves
  // both families.
  static constexpr WORD kCmd = Cmd;
  // The field set is a base class rather than a member, so its fields are named directly on the
  // answer object, without an accessor or a payload name in between.
  CFieldsAckCmd(DWORD seq, FieldSet fields) : CAckCmdBase(Cmd, seq), FieldSet(std::move(fields)) {}
};

// One page of a paged list; the program asks for the next page from GetOffset() until IsFinish().
template <WORD Cmd, class T>
class CPagedAckCmd : public CPayloadAckCmd<Cmd, wire::ListPage<T>> {
 public:
  using CPayloadAckCmd<Cmd, wire::ListPage<T>>::CPayloadAckCmd;
  // `this->` is required: payload_ sits in a base that depends on the template parameters, where
  // an unqualified name would not be looked up.
  BYTE IsFinish() const { return this->payload_.finished; }
  // Passed on exactly as the page carries it; nothing here adds the number of records in the list.
  DWORD GetOffset() const { return this->payload_.offset; }
  // Not compared with the size of the list, which holds this page's records only.
  DWORD GetTotal() const { return this->payload_.total; }
  // The page's records. Always true: a page that does not decode never reaches the store (virtual
  // so a test answer can fail, as a reader of another library could).
  virtual bool GetList(std::vector<T>& out) const {
    // Replaces whatever `out` held. A caller that gathers pages must append from a vector of its
    // own: pages of 100 and 40 records read into the same vector leave 40, not 140.
    out = this->payload_.list;
    return true;
  }
};

// A record answer: Get copies the record and returns true.
template <WORD Cmd, class Record>
class CRecordAckCmd : public CPayloadAckCmd<Cmd, Record> {
 public:
  using CPayloadAckCmd<Cmd, Record>::CPayloadAckCmd;

 protected:
  // Protected, so that each answer publishes it under its own accessor name. The record is copied,
  // not moved, and the answer stays readable afterwards.
  bool Get(Record& out) const {
    out = this->payload_;
    return true;
  }
};

// --- server

class CKeepAliveAckCmd : public CAckCmdBase {  // 0x1009, no payload
 public:
  // Declared by hand because this class derives straight from CAckCmdBase and gets no constant
  // from a template.
  static constexpr WORD kCmd = wire::CMD_KEEPALIVE;
  // Explicit because a single DWORD would otherwise convert silently into an answer object.
  explicit CKeepAliveAckCmd(DWORD seq) : CAckCmdBase(kCmd, seq) {}
};

// The inherited constructor takes the sequence number together with a complete field set, so an
// answer of this family cannot be built without its fields.
class CServerNotifySettlementAckCmd : public CFieldsAckCmd<wire::CMD_SERVER_NOTIFY_SETTLEMENT, wire::SettlementNotice> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

class CServerGetTimeAckCmd : public CFieldsAckCmd<wire::CMD_SERVER_GET_TIME, wire::ServerTime> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

// --- symbols

class CSymbolAddAckCmd : public CRecordAckCmd<wire::CMD_SYMBOL_ADD, VRM2_DATA_SYMBOL> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  // Overwrites `out` as a whole; nothing is merged with values the caller had put there.
  bool GetSymbolInfo(VRM2_DATA_SYMBOL& out) const { return Get(out); }
};

// Carries the same record type as the add answer, yets its template arguments make it an unrelated
// class. The dispatcher must settle the command id before it casts.
class CSymbolUpdateAckCmd : public CRecordAckCmd<wire::CMD_SYMBOL_UPDATE, VRM2_DATA_SYMBOL> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetSymbolInfo(VRM2_DATA_SYMBOL& out) const { return Get(out); }
};

// Brings an id and no symbol record, so anything else about the symbol has to come from what the
// receiver already holds.
class CSymbolDeleteAckCmd : public CFieldsAckCmd<wire::CMD_SYMBOL_DELETE, wire::IdNotice> {  // id: the symbol
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

// --- group

class CGroupAddAckCmd : public CRecordAckCmd<wire::CMD_GROUP_ADD, VRM2_GROUP_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetGroupInfo(VRM2_GROUP_INFO& out) const { return Get(out); }
};

class CGroupUpdateAckCmd : public CRecordAckCmd<wire::CMD_GROUP_UPDATE, VRM2_GROUP_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetGroupInfo(VRM2_GROUP_INFO& out) const { return Get(out); }
};

// The accessor here is GetInfo, while the add and update answers call theirs GetGroupInfo; generic
// code over the three cannot rely on one name.
class CGroupGetAckCmd : public CRecordAckCmd<wire::CMD_GROUP_GET, VRM2_GROUP_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_GROUP_INFO& out) const { return Get(out); }
};

// Holds a single version item and has no page accessors, so there is no next page to ask for.
class CGroupListVersionAckCmd : public CRecordAckCmd<wire::CMD_GROUP_LIST_VERSION, VRM2_GROUP_LIST_VERSION_ITEM> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetListVersionInfo(VRM2_GROUP_LIST_VERSION_ITEM& out) const { return Get(out); }
};

// --- margin levels

class CSymbolMarginLevelAddAckCmd : public CRecordAckCmd<wire::CMD_SYMBOL_MARGIN_LEVEL_ADD, VRM2_SYMBOL_MARGIN_LEVEL> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetSymbolMarginLevel(VRM2_SYMBOL_MARGIN_LEVEL& out) const { return Get(out); }
};

// Does not use CRecordAckCmd, since its payload has two parts and Get hands out just one record.
class CSymbolMarginLevelUpdateAckCmd
    : public CPayloadAckCmd<wire::CMD_SYMBOL_MARGIN_LEVEL_UPDATE, wire::MarginLevelUpdate> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  // The uID of the level replaced and the new level.
  bool GetSymbolMarginLevel(unsigned& id, VRM2_SYMBOL_MARGIN_LEVEL& out) const {
    // The id travels beside the level, so the entry to replace is found by `id`, not by an id
    // inside `out`.
    id = payload_.id;
    out = payload_.level;
    return true;
  }
};

// Uses the same notice type as the symbol and trade-time deletes, but keeps it as a protected
// payload: the id is reached through GetDeleteID() here and as a public member there.
class CSymbolMarginLevelDeleteAckCmd : public CPayloadAckCmd<wire::CMD_SYMBOL_MARGIN_LEVEL_DELETE, wire::IdNotice> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  DWORD GetDeleteID() const { return payload_.id; }
};

class CSymbolListMarginLevelAckCmd : public CPagedAckCmd<wire::CMD_SYMBOL_MARGIN_LEVEL_LIST, VRM2_SYMBOL_MARGIN_LEVEL> {
 public:
  using CPagedAckCmd::CPagedAckCmd;
};

// A paged answer that also names a symbol. CPagedAckCmd has no accessor for that, so the paging
// accessors are repeated here over the batch page.
class CSymbolMarginLevelBatchUpdateAckCmd
    : public CPayloadAckCmd<wire::CMD_SYMBOL_MARGIN_LEVEL_BATCH, wire::MarginLevelBatchPage> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  // One id for the whole page. GetList does not hand it out, so a receiver must read it
  // separately.
  DWORD GetSymbolID() const { return payload_.symbolId; }
  BYTE IsFinish() const { return payload_.finished; }
  DWORD GetOffset() const { return payload_.offset; }
  DWORD GetTotal() const { return payload_.total; }
  // Not virtual, unlike CPagedAckCmd::GetList, and it likewise replaces the contents of `out`.
  bool GetList(std::vector<VRM2_SYMBOL_MARGIN_LEVEL>& out) const {
    out = payload_.list;
    return true;
  }
};

// --- user

class CUserLogoutAckCmd : public CFieldsAckCmd<wire::CMD_USER_LOGOUT, wire::LogoutResult> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
  CString GetComment() const { return comment; }
};

// Has the same fields as CUserLogoutAckCmd under another command id. Code meant for both can take
// a wire::LogoutResult reference, since each derives from it.
class CUserLogout2AckCmd : public CFieldsAckCmd<wire::CMD_USER_LOGOUT2, wire::LogoutResult> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
  CString GetComment() const { return comment; }
};

class CUserLoginInfoAckCmd : public CRecordAckCmd<wire::CMD_USER_LOGIN_INFO, VRM2_USERLOGININFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_USERLOGININFO& out) const { return Get(out); }
};

// The vector itself is the payload, so the list comes in one answer with no finish flag or offset.
// An empty list still makes GetList return true and leaves `out` empty.
class CUserAccountListAckCmd : public CPayloadAckCmd<wire::CMD_USER_ACCOUNT_LIST, std::vector<VRM2_ACCOUNT_INFO>> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  bool GetList(std::vector<VRM2_ACCOUNT_INFO>& out) const {
    out = payload_;
    return true;
  }
};

class CUserForceLogoutAckCmd : public CFieldsAckCmd<wire::CMD_USER_FORCE_LOGOUT, wire::ForceLogout> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

// --- account

class CAccountUpdateAckCmd : public CRecordAckCmd<wire::CMD_ACCOUNT_UPDATE, VRM2_ACCOUNT_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_ACCOUNT_INFO& out) const { return Get(out); }
};

class CAccountGetAckCmd : public CRecordAckCmd<wire::CMD_ACCOUNT_GET, VRM2_ACCOUNT_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_ACCOUNT_INFO& out) const { return Get(out); }
};

// --- orders

class CPendOrderAckCmd : public CRecordAckCmd<wire::CMD_ORDER_ADD, VRM2_DATA_ORDER> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  // This class is bound to the order-add command although its name does not say so;
  // COrdersUpdateAckCmd below is its update counterpart.
  bool GetOrderInfo(VRM2_DATA_ORDER& out) const { return Get(out); }
};

class COrdersUpdateAckCmd : public CRecordAckCmd<wire::CMD_ORDER_UPDATE, VRM2_DATA_ORDER> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetOrderInfo(VRM2_DATA_ORDER& out) const { return Get(out); }
};

// Has a field set of its own instead of the bare id notice, so a handler written for the symbol or
// trade-time delete does not fit it.
class COrderDeleteAckCmd : public CFieldsAckCmd<wire::CMD_ORDER_DELETE, wire::OrderDelete> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

class COrderListAckCmd : public CPagedAckCmd<wire::CMD_ORDER_LIST, VRM2_DATA_ORDER> {
 public:
  using CPagedAckCmd::CPagedAckCmd;
};

// Cancel and delete are separate commands with separate field sets, and neither class can stand in
// for the other.
class COrderCancelAckCmd : public CFieldsAckCmd<wire::CMD_ORDER_CANCEL, wire::OrderCancel> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

// --- deals

class CDealAddAckCmd : public CRecordAckCmd<wire::CMD_DEAL_ADD, VRM2_DATA_DEAL> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetDealInfo(VRM2_DATA_DEAL& out) const { return Get(out); }
};

class CDealUpdateAckCmd : public CRecordAckCmd<wire::CMD_DEAL_UPDATE, VRM2_DATA_DEAL> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  // Named GetInfo here but GetDealInfo in the add answer, although both copy the same record type.
  bool GetInfo(VRM2_DATA_DEAL& out) const { return Get(out); }
};

// Stays outside CPagedAckCmd because its records come inside a VRM2_DATA_DEALTODAYLIST, not in a
// plain vector.
class CDealTodayListAckCmd : public CPayloadAckCmd<wire::CMD_DEAL_TODAY_LIST, wire::DealTodayPage> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  BYTE IsFinish() const { return payload_.finished; }
  DWORD GetOffset() const { return payload_.offset; }
  // The total is taken from within the deal list, while the finish flag and offset belong to the
  // page around it. After GetList the same number is in out.uTotal.
  DWORD GetTotal() const { return payload_.deals.uTotal; }
  // Each page overwrites the whole structure, so deals of earlier pages must be saved before the
  // next call.
  bool GetList(VRM2_DATA_DEALTODAYLIST& out) const {
    out = payload_.deals;
    return true;
  }
};

// --- positions

class CPosAddAckCmd : public CRecordAckCmd<wire::CMD_POSITION_ADD, _st_Data2_Pos> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetPosInfo(_st_Data2_Pos& out) const { return Get(out); }
};

class CPosUpdateAckCmd : public CRecordAckCmd<wire::CMD_POSITION_UPDATE, _st_Data2_Pos> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetPosInfo(_st_Data2_Pos& out) const { return Get(out); }
};

class CPosListAckCmd : public CPagedAckCmd<wire::CMD_POSITION_LIST, _st_Data2_Pos> {
 public:
  using CPagedAckCmd::CPagedAckCmd;
  // Goes through the virtual GetList, so an override of that method also decides what this one
  // returns.
  bool GetPosList(std::vector<_st_Data2_Pos>& out) const { return GetList(out); }
};

// A record answer despite its name: the history list is copied out in one piece, and no page
// accessors are offered.
class CPosHistoryListAckCmd : public CRecordAckCmd<wire::CMD_POSITION_HISTORY_LIST, VRM2_DATA_POSHISTORYLIST> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetList(VRM2_DATA_POSHISTORYLIST& out) const { return Get(out); }
};

// --- holidays

class CHolidayAddAckCmd : public CRecordAckCmd<wire::CMD_HOLIDAY_ADD, VRM2_HOLIDAY_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_HOLIDAY_INFO& out) const { return Get(out); }
};

class CHolidayUpdateAckCmd : public CRecordAckCmd<wire::CMD_HOLIDAY_UPDATE, VRM2_HOLIDAY_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_HOLIDAY_INFO& out) const { return Get(out); }
};

class CHolidayGetAckCmd : public CRecordAckCmd<wire::CMD_HOLIDAY_GET, VRM2_HOLIDAY_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_HOLIDAY_INFO& out) const { return Get(out); }
};

// Delivered in one piece like the account list, so GetList needs no paging loop around it.
class CHolidayListAckCmd : public CPayloadAckCmd<wire::CMD_HOLIDAY_LIST, std::vector<VRM2_HOLIDAY_INFO>> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  bool GetList(std::vector<VRM2_HOLIDAY_INFO>& out) const {
    out = payload_;
    return true;
  }
};

// --- trade times

class CTradeTimeAddAckCmd : public CRecordAckCmd<wire::CMD_TRADETIME_ADD, VRM2_TRADETIME_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_TRADETIME_INFO& out) const { return Get(out); }
};

class CTradeTimeUpdateAckCmd : public CRecordAckCmd<wire::CMD_TRADETIME_UPDATE, VRM2_TRADETIME_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_TRADETIME_INFO& out) const { return Get(out); }
};

class CTradeTimeDeleteAckCmd : public CFieldsAckCmd<wire::CMD_TRADETIME_DELETE, wire::IdNotice> {  // id: the trade time
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

class CTradeTimeGetAckCmd : public CRecordAckCmd<wire::CMD_TRADETIME_GET, VRM2_TRADETIME_INFO> {
 public:
  using CRecordAckCmd::CRecordAckCmd;
  bool GetInfo(VRM2_TRADETIME_INFO& out) const { return Get(out); }
};

// Follows the holiday list: the vector is the payload, and `out` is replaced rather than extended.
class CTradeTimeListAckCmd : public CPayloadAckCmd<wire::CMD_TRADETIME_LIST, std::vector<VRM2_TRADETIME_INFO>> {
 public:
  using CPayloadAckCmd::CPayloadAckCmd;
  bool GetList(std::vector<VRM2_TRADETIME_INFO>& out) const {
    out = payload_;
    return true;
  }
};

// --- company and results

class CCompanyGetAckCmd : public CFieldsAckCmd<wire::CMD_COMPANY_GET, wire::CompanyInfo> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

// The members are the response's: `cmd` is the id of the request answered (GetCmd() is 0x4001).
class CSimpleResponseAckCmd : public CFieldsAckCmd<wire::CMD_SIMPLE_RESPONSE, VRM2_SIMPLE_RESPONSE> {
 public:
  using CFieldsAckCmd::CFieldsAckCmd;
};

}  // namespace vrm2
