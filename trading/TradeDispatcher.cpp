/*
 * Takes the server's answers from the store's queue one by one and turns each into store changes,
 * calls on the dispatch target, window notifications and log lines. Drain owns each answer while
 * Handle picks a case by command id, casts the answer to the matching class and reads its record.
 * A case that has dealt with its answer returns; one that cannot read it breaks out to the warning
 * at the end. Order, deal and position lists arrive in pages: the next page is requested from the
 * offset of the last, and the final page marks the list as loaded. While the target is rechecking
 * lists, those pages go to it and not to the store.
 */
#include "trading/TradeDispatcher.h"

#include <memory>

#include "core/CurrentUser.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/TimeHelpers.h"
#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/netmoor/ZkConSession.h"
#include "shell/TradeSymbolMapping.h"
#include "shell/app/CorvaneApp.h"
#include "trading/ServerKindKnown.h"
#include "trading/TradeData.h"

using namespace vrm2;
using namespace wire;

// Every log line below formats its arguments once: server texts (names, comments, currencies)
// are arguments, never part of a format, so they show as received.

namespace {

// The answer as the class its command id promises; null for an object of another class (then
// the answer is dropped as one whose record could not be read).
template <class T>
T* As(CAckCmdBase& answer) {
  // The result points into the answer itself, which Drain frees after handling, so it must not be
  // kept beyond the current Handle call.
  return dynamic_cast<T*>(&answer);
}

// The two formats differ in the profit currency at the end. Each has its own argument list, so a
// field added to one branch has to be added to the other in the same position.
void LogSymbol(const char16_t* name, const VRM2_DATA_SYMBOL& s, bool withCurrency) {
  if (withCurrency) {
    WriteLog(1,
             u"%s , id = %u , Groupid = %u, Name = %s,Source = %s, Enable = %d ,Digits = %d ,LargePipsRatio = %d, "
             u"Tradable = %d, Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = %s, spread = %d(%d),"
             u"strProfitCurrency_=%s.",
             name, s.id, s.Groupid, s.Name, s.Source, int(s.Enable), int(s.Digits), int(s.LargePipsRatio),
             int(s.Tradable), s.Contract, s.MlVolume, unsigned(s.uRange_), s.DipName, int(s.spread), int(s.spread2),
             s.strProfitCurrency_);
  } else {
    WriteLog(1,
             u"%s , id = %u , Groupid = %u, Name = %s,Source = %s, Enable = %d ,Digits = %d ,LargePipsRatio = %d, "
             u"Tradable = %d, Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = %s, spread = %d(%d).",
             name, s.id, s.Groupid, s.Name, s.Source, int(s.Enable), int(s.Digits), int(s.LargePipsRatio),
             int(s.Tradable), s.Contract, s.MlVolume, unsigned(s.uRange_), s.DipName, int(s.spread), int(s.spread2));
  }
}

void LogGroup(int level, const char16_t* name, WORD cmd, const VRM2_GROUP_INFO& g) {
  // A cmd of 0 means the name is printed without the hexadecimal id. The group update case uses
  // this form.
  const CString head = cmd ? FormatString(u"%s(0x%x)", name, unsigned(cmd)) : CString(name);
  WriteLog(level, u"%s , id = %u , Name = %s, Currency = %s, Company = %s, CreateUserID = %d.", head, g.id, g.Name,
           g.Currency, g.Company, g.CreateUserID);
}

// The formats differ in the Enable field, which comes before AccID. Formats and arguments must
// stay in step in both branches.
void LogAccount(const char16_t* name, WORD cmd, const VRM2_ACCOUNT_INFO& a, bool withEnable) {
  if (withEnable) {
    WriteLog(3,
             u"%s(0x%x) , Enable = %u, AccID = %u, UserID = %u , GroupID = %d,Status = %d ,Balance = %.5f ,"
             u"Credit = %.2f,Margin = %.2f,Equity = %.5f.",
             name, unsigned(cmd), unsigned(a.Enable), a.AccID, a.UserID, int(a.GroupID), int(a.Status), a.Balance,
             a.Credit, a.Margin, a.Equity);
  } else {
    WriteLog(3,
             u"%s(0x%x) , AccID = %u, UserID = %u , GroupID = %d,Status = %d ,Balance = %.5f ,Credit = %.2f,"
             u"Margin = %.2f,Equity = %.5f.",
             name, unsigned(cmd), a.AccID, a.UserID, int(a.GroupID), int(a.Status), a.Balance, a.Credit, a.Margin,
             a.Equity);
  }
}

// The sequence number is printed as a signed int, so values from 0x80000000 upwards show as
// negative in the log.
void LogOrder(const char16_t* name, WORD cmd, const VRM2_DATA_ORDER& o, DWORD seq) {
  WriteLog(3,
           u"%s(0x%x) , id = %u , dr = %d,Status = %d ,Symbol = %s ,price = %.5f,Comment = %s, Type = %u, seq = %d, "
           u"pos = %d.",
           name, unsigned(cmd), o.id, int(o.direction), int(o.status), o.symbol, o.price, o.comment, unsigned(o.type),
           int(seq), int(o.posid));
}

void LogDeal(const char16_t* name, WORD cmd, const VRM2_DATA_DEAL& d, bool tabs) {
  // Both formats take the same arguments in the same order and differ in the punctuation after
  // posid's neighbours not at all, only in the run of tabs before Profit. A new field must go into
  // both, because the single argument list below serves either one.
  const char16_t* format =
      tabs ? u"%s(0x%x) , id = %u , posid = %u dr = %d,Status = %d, Reason = %d ,Symbol = %s ,price = %.5f,Comment = %s, "
             u"ASrc = %.5f, ADst = %.5f, \t\t\t\t\t\t\t\t\t Profit = %.2f, Swap = %.2f, Commission = %.2f."
           : u"%s(0x%x) , id = %u , posid = %u dr = %d,Status = %d, Reason = %d ,Symbol = %s ,price = %.5f,Comment = %s, "
             u"ASrc = %.5f, ADst = %.5f, Profit = %.2f, Swap = %.2f, Commission = %.2f.";
  WriteLogText(3, FormatString(format, name, unsigned(cmd), d.id, d.posid, int(d.direction), int(d.Status),
                               int(d.Reason), d.Symbol, d.price, d.Comment, d.ASrc, d.ADst, d.Profit, d.Swap,
                               d.Commission));
}

void LogHoliday(const char16_t* name, WORD cmd, const VRM2_HOLIDAY_INFO& h) {
  WriteLog(3, u"%s(0x%x) FromTime(%lld) ToTime(%lld) Enable(%d) ID(%u) name(%s).", name, unsigned(cmd), h.FromTime,
           h.ToTime, int(h.Enable), h.ID, h.name);
}

void LogTradeTime(const char16_t* name, WORD cmd, const VRM2_TRADETIME_INFO& t) {
  WriteLog(3, u"%s(0x%x) Enable(%d) SymbolID(%d) ID(%u).", name, unsigned(cmd), int(t.Enable), int(t.SymbolID), t.ID);
}

}  // namespace

CTradeDispatcher::CTradeDispatcher(ITradeDispatchTarget& target, CTradeData& store) : target_(target), store_(store) {}

// Runs until the queue gives back null, so answers that are queued while others are being handled
// are taken in the same call. The count includes answers that were dropped as unreadable and
// commands that have no case.
int CTradeDispatcher::Drain() {
  int handled = 0;
  while (std::unique_ptr<CAckCmdBase> answer{store_.PopCommand()}) {
    Handle(*answer);  // freed here whatever the handling did
    ++handled;
  }
  return handled;
}

void CTradeDispatcher::Handle(CAckCmdBase& answer) {
  const WORD cmd = answer.GetCmd();
  const DWORD seq = answer.GetSeq();
  // The session may be null. Each request for a further page checks it first; without a session
  // the current page is still processed, but no next page is requested.
  CZkConSession* session = target_.Session();
  switch (cmd) {
    case CMD_KEEPALIVE:
      target_.OnKeepAliveAnswer();
      return;

    case CMD_SERVER_NOTIFY_SETTLEMENT: {
      auto* a = As<CServerNotifySettlementAckCmd>(answer);
      if (!a) break;
      WriteLog(3, u"CMD_SERVER_NOTIFY_SETTLEMENT id(0x%x),weekend=%d,time=%lld.", a->id, a->weekend ? 1 : 0, a->time);
      target_.ClearSettlementGrids();
      return;
    }
    case CMD_SERVER_GET_TIME: {
      auto* a = As<CServerGetTimeAckCmd>(answer);
      if (!a) break;
      WriteLog(3, u"CMD_SERVER_GET_TIME(0x%x) , time = %lld . ", unsigned(cmd), a->time);
      store_.SetLastServerTime(a->time);
      // The first server time is set while the stored one is still 0. An answer carrying time 0
      // therefore leaves it open for a later answer, and the check below keeps such an answer from
      // setting the trade server time.
      if (store_.GetFirstServerTime() == 0) store_.SetFirstServerTime(a->time);
      if (a->time != 0) SetTradeServerTime(a->time);
      return;
    }

    // --- symbols
    case CMD_SYMBOL_ADD:
    case CMD_SYMBOL_UPDATE: {
      VRM2_DATA_SYMBOL symbol;
      // Add and update answers are separate classes, so cmd decides which cast is tried. The &&
      // stops before GetSymbolInfo when the cast gives null, and read is then false.
      const bool read = cmd == CMD_SYMBOL_ADD ? As<CSymbolAddAckCmd>(answer) && As<CSymbolAddAckCmd>(answer)->GetSymbolInfo(symbol)
                                              : As<CSymbolUpdateAckCmd>(answer) && As<CSymbolUpdateAckCmd>(answer)->GetSymbolInfo(symbol);
      if (!read) break;
      // A symbol of another group is not applied, but windows are still notified of it and it is
      // still logged.
      if (symbol.Groupid == target_.GroupId()) target_.ApplySymbol(symbol);
      store_.NotifyWindows(cmd == CMD_SYMBOL_ADD ? kKindSymbolAdded : kKindSymbolUpdated, LPARAM(symbol.id));
      LogSymbol(cmd == CMD_SYMBOL_ADD ? u"CMD_SYMBOL_ADD" : u"CMD_SYMBOL_UPDATE", symbol, cmd == CMD_SYMBOL_ADD);
      return;
    }
    case CMD_SYMBOL_DELETE: {
      auto* a = As<CSymbolDeleteAckCmd>(answer);
      if (!a) break;
      // The symbol is removed before the windows hear of it, so a window that looks it up on the
      // notification finds the new state. The notification carries 0, not the deleted id.
      target_.RemoveSymbol(a->id);
      store_.NotifyWindows(kKindSymbolDeleted, 0);
      WriteLog(1, u"CMD_SYMBOL_DELETE , id = %u.", a->id);
      return;
    }

    // --- group
    case CMD_GROUP_ADD: {
      VRM2_GROUP_INFO group;
      auto* a = As<CGroupAddAckCmd>(answer);
      if (!a || !a->GetGroupInfo(group)) break;
      // An added group is logged and nothing else; the stored group stays as it is.
      LogGroup(3, u"CMD_GROUP_ADD", cmd, group);
      return;
    }
    case CMD_GROUP_UPDATE: {
      VRM2_GROUP_INFO group;
      auto* a = As<CGroupUpdateAckCmd>(answer);
      if (!a || !a->GetGroupInfo(group)) break;
      // The stored group is replaced when the update has its id and a non-empty name. The account
      // notification and the log line follow for each update that could be read, including those
      // of other groups.
      if (!group.Name.IsEmpty() && group.id == store_.GetGroupInfo().id) store_.SetGroupInfo(group);
      store_.NotifyWindows(kKindAccountChanged, 0);
      LogGroup(1, u"CMD_GROUP_UPDATE", 0, group);
      return;
    }
    case CMD_GROUP_GET: {
      VRM2_GROUP_INFO group;
      auto* a = As<CGroupGetAckCmd>(answer);
      if (!a || !a->GetInfo(group)) break;
      // The group is stored before the server kind is classified. The kind is marked as known even
      // when classification fails; the failure adds a warning to the log and does not drop the
      // answer.
      store_.SetGroupInfo(group);
      const BOOL classified = ClassifyServerKind();
      SetServerKindKnown(true);
      LogGroup(3, u"CMD_GROUP_GET", cmd, group);
      if (!classified) WriteLog(2, u"MakeGroupType error! Name = %s", group.Name);
      return;
    }
    case CMD_GROUP_SYMBOL_LIST: {
      auto* a = As<CGroupSymbolListAckCmd>(answer);
      if (!a) break;
      // The target receives the whole answer, page state included. No follow-up page is requested
      // here, unlike in the list cases that read their records themselves.
      target_.OnSymbolListPage(*a);
      return;
    }
    case CMD_GROUP_TRADETIME_LIST: {
      auto* a = As<CGroupTradeTimeListAckCmd>(answer);
      if (!a) break;
      target_.OnTradeTimeListPage(*a);
      return;
    }
    case CMD_GROUP_LIST_VERSION: {
      VRM2_GROUP_LIST_VERSION_ITEM version;
      auto* a = As<CGroupListVersionAckCmd>(answer);
      if (!a || !a->GetListVersionInfo(version)) break;
      target_.OnListVersion(version);
      return;
    }

    // --- margin levels
    case CMD_SYMBOL_MARGIN_LEVEL_ADD: {
      VRM2_SYMBOL_MARGIN_LEVEL level;
      auto* a = As<CSymbolMarginLevelAddAckCmd>(answer);
      if (!a || !a->GetSymbolMarginLevel(level)) break;
      store_.AddMarginLevel(level);
      return;
    }
    case CMD_SYMBOL_MARGIN_LEVEL_UPDATE: {
      unsigned id = 0;
      VRM2_SYMBOL_MARGIN_LEVEL level;
      auto* a = As<CSymbolMarginLevelUpdateAckCmd>(answer);
      // The id comes out of the answer separately from the level record, and it is this id that
      // selects the entry to update.
      if (!a || !a->GetSymbolMarginLevel(id, level)) break;
      store_.UpdateMarginLevel(id, level);
      return;
    }
    case CMD_SYMBOL_MARGIN_LEVEL_DELETE: {
      auto* a = As<CSymbolMarginLevelDeleteAckCmd>(answer);
      if (!a) break;
      store_.DeleteMarginLevel(a->GetDeleteID());
      return;
    }
    case CMD_SYMBOL_MARGIN_LEVEL_LIST: {
      std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
      auto* a = As<CSymbolListMarginLevelAckCmd>(answer);
      if (!a || !a->GetList(levels)) break;
      // The store gets each page together with the finish flag, so it can tell the last page from
      // the earlier ones. The next page is requested after this one has been handed over.
      store_.SetMarginLevelList(a->IsFinish() != 0, levels);
      if (!a->IsFinish() && session) session->GetMarginLevelList(0, store_.GetAccountGroupId(), a->GetOffset());
      return;
    }
    case CMD_SYMBOL_MARGIN_LEVEL_BATCH: {
      std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
      auto* a = As<CSymbolMarginLevelBatchUpdateAckCmd>(answer);
      if (!a || !a->GetList(levels)) break;
      // The answer's offset is where the next page starts; the first page starts at 0 and
      // replaces the symbol's levels.
      const DWORD next = a->GetOffset();
      // With 50 levels on the page and a next offset of 150 the page starts at 100; with 50 and 50
      // it starts at 0. An offset smaller than the page also gives 0, since the unsigned
      // subtraction would otherwise wrap to a huge start.
      const DWORD start = next >= levels.size() ? DWORD(next - levels.size()) : 0;
      store_.BatchUpdateMarginLevels(a->GetSymbolID(), start, levels);
      if (!a->IsFinish() && session) session->GetMarginLevelBatchUpdateList(0, a->GetSymbolID(), next);
      // Order margin is recomputed after each page, not just after the last, so it follows the
      // levels received so far.
      target_.RecomputeOrderMargin();
      return;
    }

    // --- user
    case CMD_USER_LOGOUT:
    case CMD_USER_LOGOUT2: {
      // The cast to LogoutResult gives both arms of the ?: one pointer type, and a null from
      // either As stays null. The result is only logged; neither the store nor the target is told.
      const LogoutResult* result = cmd == CMD_USER_LOGOUT ? static_cast<const LogoutResult*>(As<CUserLogoutAckCmd>(answer))
                                                          : As<CUserLogout2AckCmd>(answer);
      if (!result) break;
      WriteLog(1, cmd == CMD_USER_LOGOUT ? u"CMD_USER_LOGOUT , ret = %u, comment = %s."
                                         : u"CMD_USER_LOGOUT2 , ret = %u, comment = %s.",
               unsigned(result->ret), result->comment);
      return;
    }
    case CMD_USER_LOGIN_INFO: {
      VRM2_USERLOGININFO info;
      auto* a = As<CUserLoginInfoAckCmd>(answer);
      if (!a || !a->GetInfo(info)) break;
      target_.OnLoginInfo(info);
      return;
    }
    case CMD_USER_ACCOUNT_LIST: {
      std::vector<VRM2_ACCOUNT_INFO> accounts;
      auto* a = As<CUserAccountListAckCmd>(answer);
      if (!a || !a->GetList(accounts)) break;
      store_.SetAccountList(accounts);
      for (const VRM2_ACCOUNT_INFO& account : accounts) LogAccount(u"CMD_USER_ACCOUNT_LIST", cmd, account, false);
      return;
    }
    case CMD_USER_FORCE_LOGOUT: {
      auto* a = As<CUserForceLogoutAckCmd>(answer);
      if (!a) break;
      if (GuestMode()) return;  // the shared guest account is used from many places at once
      WriteLog(1, u"CMD_USER_FORCE_LOGOUT, UserID = %u, Reason = %u ", a->UserID, a->Reason);
      // The server's reason is passed on unchanged. A guest session has already returned by now,
      // so it is neither kicked out nor logged.
      target_.OnKickOut(0, int(a->Reason));
      target_.ClosePanelPane();
      return;
    }

    // --- account
    case CMD_ACCOUNT_UPDATE:
    case CMD_ACCOUNT_GET: {
      VRM2_ACCOUNT_INFO account;
      const bool read = cmd == CMD_ACCOUNT_UPDATE
                            ? As<CAccountUpdateAckCmd>(answer) && As<CAccountUpdateAckCmd>(answer)->GetInfo(account)
                            : As<CAccountGetAckCmd>(answer) && As<CAccountGetAckCmd>(answer)->GetInfo(account);
      if (!read) break;
      store_.UpdateAccountInList(account);
      // The account list is updated for any account, while the result here tells whether the
      // record was also taken as the current account. The kick-out and the notification below
      // depend on it.
      const bool current = store_.UpdateCurrentAccount(account);
      // A disabled account ends the session when it comes as the answer to a get and is the
      // current one. An update with Enable 0 does not kick the user out; it is stored, announced
      // if current, and logged with its Enable value.
      if (cmd == CMD_ACCOUNT_GET && current && account.Enable == 0) {
        target_.OnKickOut(0, 2);
        target_.ClosePanelPane();
      }
      if (current) store_.NotifyWindows(kKindAccountChanged, 0);
      LogAccount(cmd == CMD_ACCOUNT_UPDATE ? u"CMD_ACCOUNT_UPDATE" : u"CMD_ACCOUNT_GET", cmd, account,
                 cmd == CMD_ACCOUNT_UPDATE);
      return;
    }

    // --- orders
    case CMD_ORDER_ADD:
    case CMD_ORDER_UPDATE: {
      VRM2_DATA_ORDER order;
      const bool read = cmd == CMD_ORDER_ADD
                            ? As<CPendOrderAckCmd>(answer) && As<CPendOrderAckCmd>(answer)->GetOrderInfo(order)
                            : As<COrdersUpdateAckCmd>(answer) && As<COrdersUpdateAckCmd>(answer)->GetOrderInfo(order);
      if (!read) break;
      // The order is handed to the target with its sequence number. This case does not write to
      // the store itself, unlike the order list below.
      if (cmd == CMD_ORDER_ADD) target_.OnOrderAdded(order, seq);
      else target_.OnOrderUpdated(order, seq);
      LogOrder(cmd == CMD_ORDER_ADD ? u"CMD_ORDER_ADD" : u"CMD_ORDER_UPDATE", cmd, order, seq);
      return;
    }
    case CMD_ORDER_DELETE: {
      auto* a = As<COrderDeleteAckCmd>(answer);
      if (!a) break;
      WriteLog(3, u"CMD_ORDER_DELETE(0x%x) , id = %u , AccountID = %d.", unsigned(cmd), a->id, int(a->AccountID));
      return;
    }
    case CMD_ORDER_LIST: {
      auto* a = As<COrderListAckCmd>(answer);
      if (!a) break;
      std::vector<VRM2_DATA_ORDER> orders;
      // While lists are being rechecked, the page goes to the target alone: no order is added to
      // the store, and the loaded mark and the row filling are skipped.
      if (target_.RecheckingLists()) {
        if (!a->GetList(orders)) break;
        // Keeps orders of type 2 or 4 whose status is 1 or 3: type 2 with status 1 stays, type 2
        // with status 2 goes, and type 3 goes whatever its status. The normal load below applies
        // the same test before storing, so both must change together or the recheck would see a
        // different set of orders.
        std::erase_if(orders, [](const VRM2_DATA_ORDER& o) { return !((o.type == 2 || o.type == 4) && (o.status == 1 || o.status == 3)); });
        if (!a->IsFinish() && session) session->GetOrderList(0, store_.GetCurrentAccount().AccID, a->GetOffset());
        target_.OnListsRecheckPage(orders, a->IsFinish() != 0);
        return;
      }
      // When the list cannot be read here, no order is added, but the paging and the final steps
      // below still run. A recheck page in the same state is dropped instead.
      if (a->GetList(orders)) {
        for (const VRM2_DATA_ORDER& o : orders) {
          // Orders that fail the test are not stored, yet they are still logged, so the log shows
          // the full page as received.
          if ((o.type == 2 || o.type == 4) && (o.status == 1 || o.status == 3)) store_.AddOrder(&o);
          WriteLog(3, u"CMD_ORDER_LIST(0x%x) , id = %u , dr = %d,Status = %d ,Symbol = %s ,price = %.5f,Comment = %s, Type = %u.",
                   unsigned(cmd), o.id, int(o.direction), int(o.status), o.symbol, o.price, o.comment, unsigned(o.type));
        }
      }
      // Returning before the last page keeps a partly received list from being marked as loaded or
      // shown.
      if (!a->IsFinish()) {
        if (session) session->GetOrderList(0, store_.GetCurrentAccount().AccID, a->GetOffset());
        return;
      }
      target_.SetOrdersLoaded();
      target_.ShowMainWindow();
      // Rows are filled here if the dictionary is already loaded. If it is not, the orders stay in
      // the store, marked as loaded, without rows from this case.
      if (IsDictionaryLoaded()) target_.FillPendingOrderRowsOnce();
      return;
    }
    case CMD_ORDER_CANCEL: {
      auto* a = As<COrderCancelAckCmd>(answer);
      if (!a) break;
      // The second argument is true when the answer's own seq field is 0. That field is read from
      // the cancel record, not from the seq taken at the top of Handle.
      target_.OnOrderCancelled(*a, a->seq == 0);
      WriteLog(3, u"CMD_ORDER_CANCEL(0x%x) , id = %u , AccountID = %d, Ret = %d, seq = %d.", unsigned(cmd), a->orderId,
               int(a->AccountID), int(a->Ret), int(a->seq));
      target_.SetStatusText(u"撤单成功");
      target_.WriteTradeSummary();
      return;
    }

    // --- deals
    case CMD_DEAL_ADD: {
      VRM2_DATA_DEAL deal;
      auto* a = As<CDealAddAckCmd>(answer);
      if (!a || !a->GetDealInfo(deal)) break;
      // AddDeal's result decides whether the target hears of the deal. The log line and the trade
      // summary are written in either case.
      if (store_.AddDeal(deal)) target_.OnDealAdded(deal, seq, TRUE);
      LogDeal(u"CMD_DEAL_ADD", cmd, deal, true);
      target_.WriteTradeSummary();
      return;
    }
    case CMD_DEAL_UPDATE: {
      VRM2_DATA_DEAL deal;
      auto* a = As<CDealUpdateAckCmd>(answer);
      if (!a || !a->GetInfo(deal)) break;
      // An update goes into the store through the same call as a new deal. Its result is not used,
      // and OnDealAdded is not called.
      store_.AddDeal(deal);
      LogDeal(u"CMD_DEAL_ADD", cmd, deal, true);
      return;
    }
    case CMD_DEAL_TODAY_LIST: {
      VRM2_DATA_DEALTODAYLIST page;
      auto* a = As<CDealTodayListAckCmd>(answer);
      if (!a || !a->GetList(page)) break;
      // Deals are passed to the recheck unfiltered, unlike orders, and the next page is requested
      // before the target receives this one.
      if (target_.RecheckingLists()) {
        if (!a->IsFinish() && session) session->GetDealTodayList(store_.GetCurrentAccount().AccID, a->GetOffset());
        target_.OnListsRecheckPage(page.list, a->IsFinish() != 0);
        return;
      }
      for (const VRM2_DATA_DEAL& deal : page.list) {
        store_.AddDeal(deal);
        LogDeal(u"CMD_DEAL_TODAY_LIST", cmd, deal, false);
      }
      // Set for each page, so after a list of several pages the time of the last one remains.
      store_.SetDealListTime(page.time);
      WriteLog(3, u"CMD_DEAL_TODAY_LIST(0x%x) size(%d) uTotal(%d)", unsigned(cmd), int(page.list.size()), int(page.uTotal));
      if (!a->IsFinish()) {
        if (session) session->GetDealTodayList(store_.GetCurrentAccount().AccID, a->GetOffset());
        return;
      }
      target_.SetDealsLoaded();
      if (IsDictionaryLoaded()) target_.FillDealRowsOnce();
      return;
    }

    // --- positions
    case CMD_POSITION_ADD: {
      _st_Data2_Pos position;
      auto* a = As<CPosAddAckCmd>(answer);
      if (!a || !a->GetPosInfo(position)) break;
      // The target is called before the position is added to the store, so its handler cannot
      // count on finding this position there. The update case below works the other way round.
      target_.OnPositionAdded(position, seq);
      store_.AddPosition(position);
      WriteLog(3,
               u"CMD_POSITION_ADD(0x%x) ,posid = %u , dr = %d,Status = %d ,volume = %.2f ,price = %.5f,time = %I64d,"
               u"swap = %.2f ,Comment = %s, seq = %d.",
               unsigned(cmd), position.PositionId, int(position.direction), int(position.UpdateAction), position.volume,
               position.openPrice, position.openTime, position.swap, position.comment, int(seq));
      // Directions 1 and 2 send the same event and differ in the third argument, 1 or 0. Any other
      // direction sends none.
      if (position.direction == 1) target_.TrackUsageEvent(u"Trade", u"Buy", u"1", u"");
      if (position.direction == 2) target_.TrackUsageEvent(u"Trade", u"Buy", u"0", u"");
      return;
    }
    case CMD_POSITION_UPDATE: {
      _st_Data2_Pos position;
      auto* a = As<CPosUpdateAckCmd>(answer);
      if (!a || !a->GetPosInfo(position)) break;
      WriteLog(3,
               u"CMD_POSITION_UPDATE(0x%x) ,posid = %u , dr = %d,Status = %d ,volume = %.2f ,price = %.5f,time = %I64d,"
               u"close_time=%I64d, swap = %.2f ,Comment = %s, seq = %d.",
               unsigned(cmd), position.PositionId, int(position.direction), int(position.UpdateAction), position.volume,
               position.openPrice, position.openTime, position.closeTime, position.swap, position.comment, int(seq));
      // The store is changed first, so the target's handler already finds the new position there.
      store_.ReplacePosition(position.PositionId, position);
      target_.OnPositionUpdated(position, seq);
      return;
    }
    case CMD_POSITION_LIST: {
      auto* a = As<CPosListAckCmd>(answer);
      if (!a) break;
      std::vector<_st_Data2_Pos> positions;
      // The list is read before the recheck test, so an unreadable page is dropped in both modes
      // and no next page is requested.
      if (!a->GetPosList(positions)) break;
      if (target_.RecheckingLists()) {
        if (!a->IsFinish() && session) session->GetPositionList(0, store_.GetCurrentAccount().AccID, a->GetOffset());
        target_.OnListsRecheckPage(positions, a->IsFinish() != 0);
        return;
      }
      for (const _st_Data2_Pos& p : positions) {
        store_.AddPosition(p);
        WriteLog(3,
                 u"CMD_POSITION_LIST(0x%x) ,posid = %u , dr = %d,type = %d ,volume = %.2f ,price = %.5f,time = %I64d,"
                 u"swap = %.2f ,Comment = %s.",
                 unsigned(cmd), p.PositionId, int(p.direction), int(p.UpdateAction), p.volume, p.openPrice, p.openTime,
                 p.swap, p.comment);
      }
      if (!a->IsFinish()) {
        if (session) session->GetPositionList(0, store_.GetCurrentAccount().AccID, a->GetOffset());
        return;
      }
      target_.SetPositionsLoaded();
      target_.ShowMainWindow();
      // These steps need the positions from all pages and the dictionary. Ticks are requested
      // first, then the rows are filled and the positions linked to their products; without the
      // dictionary none of the three runs here.
      if (IsDictionaryLoaded()) {
        target_.FirstReqTick();
        target_.FillPositionRowsOnce();
        target_.LinkPositionsToProducts();
      }
      return;
    }
    case CMD_POSITION_HISTORY_LIST: {
      VRM2_DATA_POSHISTORYLIST history;
      auto* a = As<CPosHistoryListAckCmd>(answer);
      if (!a || !a->GetList(history)) break;
      for (const _st_Data2_Pos& p : history.list) {
        // History positions enter the store through the same call as open ones. The list is not
        // paged here, and no rows are filled or notifications sent.
        store_.AddPosition(p);
        WriteLog(3,
                 u"CMD_POSITION_HISTORY_LIST(0x%x) ,posid = %u , dr = %d,type = %d ,volume = %.2f ,price = %.5f,"
                 u"time = %I64d,swap = %.2f ,Comment = %s, seq = %d.",
                 unsigned(cmd), p.PositionId, int(p.direction), int(p.UpdateAction), p.volume, p.openPrice, p.openTime,
                 p.swap, p.comment, int(seq));
      }
      return;
    }

    // --- holidays
    case CMD_HOLIDAY_ADD:
    case CMD_HOLIDAY_UPDATE:
    case CMD_HOLIDAY_GET: {
      VRM2_HOLIDAY_INFO holiday;
      // Stays false unless the branch for this command finds the right class and reads its record,
      // so a mismatch ends in the warning below.
      bool read = false;
      if (cmd == CMD_HOLIDAY_ADD) read = As<CHolidayAddAckCmd>(answer) && As<CHolidayAddAckCmd>(answer)->GetInfo(holiday);
      if (cmd == CMD_HOLIDAY_UPDATE) read = As<CHolidayUpdateAckCmd>(answer) && As<CHolidayUpdateAckCmd>(answer)->GetInfo(holiday);
      if (cmd == CMD_HOLIDAY_GET) read = As<CHolidayGetAckCmd>(answer) && As<CHolidayGetAckCmd>(answer)->GetInfo(holiday);
      if (!read) break;
      store_.AddHoliday(holiday);
      LogHoliday(cmd == CMD_HOLIDAY_ADD ? u"CMD_HOLIDAY_ADD" : cmd == CMD_HOLIDAY_UPDATE ? u"CMD_HOLIDAY_UPDATE" : u"CMD_HOLIDAY_GET",
                 cmd, holiday);
      // The answer to a get is announced as an added holiday, just like a real add; only an update
      // has its own kind. The store already holds the holiday at this point.
      store_.NotifyWindows(cmd == CMD_HOLIDAY_UPDATE ? kKindHolidayUpdated : kKindHolidayAdded, LPARAM(holiday.ID));
      return;
    }
    case CMD_HOLIDAY_LIST: {
      std::vector<VRM2_HOLIDAY_INFO> holidays;
      auto* a = As<CHolidayListAckCmd>(answer);
      if (!a || !a->GetList(holidays)) break;
      // A list stores and logs its holidays without notifying windows, unlike the single holiday
      // answers above.
      for (const VRM2_HOLIDAY_INFO& h : holidays) {
        store_.AddHoliday(h);
        LogHoliday(u"CMD_HOLIDAY_LIST", cmd, h);
      }
      return;
    }

    // --- trade times
    case CMD_TRADETIME_ADD:
    case CMD_TRADETIME_UPDATE:
    case CMD_TRADETIME_GET: {
      VRM2_TRADETIME_INFO time;
      bool read = false;
      if (cmd == CMD_TRADETIME_ADD) read = As<CTradeTimeAddAckCmd>(answer) && As<CTradeTimeAddAckCmd>(answer)->GetInfo(time);
      if (cmd == CMD_TRADETIME_UPDATE) read = As<CTradeTimeUpdateAckCmd>(answer) && As<CTradeTimeUpdateAckCmd>(answer)->GetInfo(time);
      if (cmd == CMD_TRADETIME_GET) read = As<CTradeTimeGetAckCmd>(answer) && As<CTradeTimeGetAckCmd>(answer)->GetInfo(time);
      if (!read) break;
      LogTradeTime(cmd == CMD_TRADETIME_ADD ? u"CMD_TRADETIME_ADD" : cmd == CMD_TRADETIME_UPDATE ? u"CMD_TRADETIME_UPDATE" : u"CMD_TRADETIME_GET",
                   cmd, time);
      // The store is changed before the windows and the deep report data are told, so whatever
      // they recompute can use the new trade time. As with holidays, a get is announced as an
      // addition.
      store_.AddTradeTime(time);
      store_.NotifyWindows(cmd == CMD_TRADETIME_UPDATE ? kKindTradeTimeUpdated : kKindTradeTimeAdded, LPARAM(time.ID));
      CDeepReportData::GetInstance()->NotifyRebuild();
      return;
    }
    case CMD_TRADETIME_DELETE: {
      auto* a = As<CTradeTimeDeleteAckCmd>(answer);
      if (!a) break;
      WriteLog(3, u"CMD_TRADETIME_DELETE id(%d).", int(a->id));
      // Removal comes before both notifications for the same reason as above. Here the windows do
      // receive the deleted id.
      store_.RemoveTradeTime(a->id);
      store_.NotifyWindows(kKindTradeTimeDeleted, LPARAM(a->id));
      CDeepReportData::GetInstance()->NotifyRebuild();
      return;
    }
    case CMD_TRADETIME_LIST: {
      std::vector<VRM2_TRADETIME_INFO> times;
      auto* a = As<CTradeTimeListAckCmd>(answer);
      if (!a || !a->GetList(times)) break;
      WriteLog(3, u"CMD_TRADETIME_LIST(0x%x).", unsigned(cmd));
      // Trade times from a list are stored and logged one by one, with no window notification and
      // no rebuild request.
      for (const VRM2_TRADETIME_INFO& t : times) {
        store_.AddTradeTime(t);
        LogTradeTime(u"CMD_TRADETIME_LIST", cmd, t);
      }
      return;
    }

    // --- company, simple response
    case CMD_COMPANY_GET: {
      auto* a = As<CCompanyGetAckCmd>(answer);
      if (!a) break;
      // The order delay sent with the company record becomes the current user's submit delay. The
      // company id is used in the log line alone.
      CCurrentUser::GetInstance()->submitDelay = a->orderDelay;
      WriteLog(3, u"CMD_COMPANY_GET id(0x%x), ID=%d .", unsigned(cmd), int(a->companyId));
      return;
    }
    case CMD_SIMPLE_RESPONSE: {
      auto* a = As<CSimpleResponseAckCmd>(answer);
      if (!a) break;
      // The cmd printed here is a field of the response record, not the command id of the answer
      // being handled.
      WriteLog(2, u"【SimpleResponse】cmd=0x%X,id=%u,ret=%d,Msgid=%u,comment=\"%s\"", unsigned(a->cmd), a->id, a->ret,
               a->Msgid, a->comment);
      target_.OnSimpleResponse(*a);
      return;
    }
    default:
      // An unknown command returns without a log line, so the warning below is kept for known
      // commands whose record could not be read.
      return;  // not a command of the trading session's table
  }
  // The answer's record could not be read (an object of another class under that id).
  WriteLog(2, u"Answer 0x%X (seq %u) could not be read; dropped", unsigned(cmd), seq);
}
