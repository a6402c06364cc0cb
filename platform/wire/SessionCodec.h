// The field lists of every record and payload of the trading session protocol, in wire order. With
// Codec.h they give Encode/Decode for each of them; the session library decodes the server's
// answers with them and the demo broker the client's requests.
#pragma once

#include "platform/wire/Codec.h"
#include "platform/wire/SessionMessages.h"

namespace wire {

// --- records of the trading store

template <class IO, Is<VRM2_DATA_SYMBOL> R>
void Fields(IO& io, R& r) {
  // Each io call handles one field, so the sequence of calls is itself the layout: adding,
  // dropping or moving one shifts what follows for a peer built with the old list. The margins run
  // in three groups of four (plain, special, holiday), each as initial, maintenance, stopout,
  // hedged. Further on, uRangeKind4 precedes uRangeKind2; keep that order although it looks
  // unsorted.
  io(r.id); io(r.Groupid); io(r.Name); io(r.Source); io(r.Name2); io(r.Enable); io(r.Digits);
  io(r.Contract); io(r.spread); io(r.spread2); io(r.interestType); io(r.CompanyId);
  io(r.marginInitial); io(r.marginMaintenance); io(r.marginStopout); io(r.marginHedged);
  io(r.specialMarginInitial); io(r.specialMarginMaintenance); io(r.specialMarginStopout);
  io(r.specialMarginHedged);
  io(r.holidayMarginInitial); io(r.holidayMarginMaintenance); io(r.holidayMarginStopout);
  io(r.holidayMarginHedged);
  io(r.minVolume); io(r.volumeStep); io(r.maxVolume); io(r.volumeList); io(r.MlVolume);
  io(r.StopLevel); io(r.MaxStopL); io(r.PipsRatio); io(r.buyRate); io(r.saleRate);
  io(r.LargePipsRatio); io(r.threeDayInterestWeekday); io(r.strBaseCurrency_);
  io(r.strProfitCurrency_); io(r.marginCurrency); io(r.Tradable); io(r.starttime); io(r.endtime);
  io(r.uRange_); io(r.uRangeKind4); io(r.uRangeKind2); io(r.type); io(r.DipName);
}

// closeTime comes last, after orderId, and not beside openTime or closePrice.
template <class IO, Is<_st_Data2_Pos> R>
void Fields(IO& io, R& r) {
  io(r.PositionId); io(r.Login); io(r.direction); io(r.UpdateAction); io(r.volume); io(r.symbol);
  io(r.openPrice); io(r.openTime); io(r.closePrice); io(r.PositionTime); io(r.StopLoss);
  io(r.TakeProfit); io(r.swap); io(r.commission); io(r.comment); io(r.orderId); io(r.closeTime);
}

// One list serves both directions: the client sends this record for CMD_ORDER_MODIFY and receives
// it as the answer to CMD_ORDER_ADD and CMD_ORDER_UPDATE. A field added for one of these uses
// changes the others too.
template <class IO, Is<VRM2_DATA_ORDER> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.refId); io(r.comment); io(r.groupId); io(r.accountId); io(r.posid);
  io(r.direction); io(r.type); io(r.status); io(r.symbol); io(r.volume); io(r.price); io(r.usedip);
  io(r.stopLoss); io(r.takeProfit); io(r.losspoint); io(r.winpoint); io(r.time); io(r.cancelTime);
  io(r.userId); io(r.range); io(r.validity); io(r.requestId);
}

template <class IO, Is<VRM2_DATA_DEAL> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.posid); io(r.orderId); io(r.direction); io(r.Status); io(r.Reason); io(r.Symbol);
  io(r.volume); io(r.price); io(r.time); io(r.openPrice); io(r.openTime); io(r.ASrc); io(r.ADst);
  io(r.Profit); io(r.Swap); io(r.Commission); io(r.Comment); io(r.Balance);
}

template <class IO, Is<VRM2_HOLIDAY_INFO> R>
void Fields(IO& io, R& r) {
  io(r.ID); io(r.FromTime); io(r.ToTime); io(r.text1); io(r.Enable); io(r.name); io(r.deleted);
  io(r.text2);
}

// Enable and inactive are two separate fields and both travel; neither is derived from the other
// here.
template <class IO, Is<VRM2_TRADETIME_INFO> R>
void Fields(IO& io, R& r) {
  io(r.ID); io(r.SymbolID); io(r.DayOfWeek); io(r.StartTime); io(r.EndTime); io(r.Holiday);
  io(r.Enable); io(r.inactive); io(r.text1); io(r.deleted); io(r.text2);
}

// CMD_SYMBOL_MARGIN_LEVEL_ADD carries this full record, while the update command carries the
// shorter MarginLevelUpdate and the delete command just an id.
template <class IO, Is<VRM2_SYMBOL_MARGIN_LEVEL> R>
void Fields(IO& io, R& r) {
  io(r.uID); io(r.symbolid); io(r.RangeMin); io(r.RangeMax); io(r.MarginInit); io(r.MarginMaint);
  io(r.hedged); io(r.ModiTime); io(r.status); io(r.text);
}

// Close to CItemAccout below but not interchangeable with it: this list has MarginCall and StopOut
// between Margin and FreeMargin, and has no uuid or uuTime after the id.
template <class IO, Is<VRM2_ACCOUNT_INFO> R>
void Fields(IO& io, R& r) {
  io(r.AccID); io(r.UserID); io(r.GroupID); io(r.Enable); io(r.closeOnly); io(r.Balance);
  io(r.Credit); io(r.Bonus); io(r.Equity); io(r.Margin); io(r.MarginCall); io(r.StopOut);
  io(r.FreeMargin); io(r.MarginLevel); io(r.Status); io(r.LastDealID); io(r.text1);
  io(r.CustomerNo); io(r.text3);
}

template <class IO, Is<VRM2_GROUP_INFO> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.Name); io(r.Currency); io(r.Company); io(r.marginMode); io(r.CreateUserID);
}

// Starts with id, uuid and uuTime as CItemUser does, but its texts go through plain io, without
// the Narrow widths used there, so the two layouts differ from the texts on.
template <class IO, Is<LoginUserInfo> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.uuid); io(r.uuTime); io(r.number1); io(r.loginName); io(r.text2); io(r.phone);
  io(r.text4); io(r.text5); io(r.number2); io(r.text6); io(r.text7); io(r.text8); io(r.text9);
  io(r.text10); io(r.text11); io(r.text12); io(r.text13); io(r.accountNumber); io(r.text14);
  io(r.number3); io(r.number4); io(r.byte1); io(r.byte2); io(r.byte3); io(r.byte4); io(r.text15);
  io(r.text16);
}

// --- login

template <class IO, Is<CItemUser> R>
void Fields(IO& io, R& r) {
  // The texts and their widths are read with the same index, so kTextWidths needs an entry for
  // each of the kTextCount texts, in the same order. text14 stays outside the loop because value1
  // lies between it and the others.
  io(r.id); io(r.uuid); io(r.uuTime);
  for (int i = 0; i < CItemUser::kTextCount; ++i) io(Narrow(r.texts[i], CItemUser::kTextWidths[i]));
  io(r.value1); io(Narrow(r.text14, CItemUser::kText14Width)); io(r.value2); io(r.value3);
  // The reference matters when decoding: with a plain auto the value read would land in a copy and
  // the record's flag would keep its old value.
  for (auto& flag : r.flags) io(flag);
}

template <class IO, Is<CItemAccout> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.uuid); io(r.uuTime); io(r.userId); io(r.groupId); io(r.enable); io(r.closeOnly);
  io(r.balance); io(r.credit); io(r.bonus); io(r.equity); io(r.margin); io(r.freeMargin);
  io(r.marginLevel); io(r.status); io(r.lastDealId); io(r.value1); io(r.value2);
}

// Used for both CMD_USER_LOGIN and CMD_USER_PHONE_LOGIN. There is no branch on loginType, so
// loginName and phone are both carried whichever kind of login it is.
template <class IO, Is<VRM2_USERLOGIN> R>
void Fields(IO& io, R& r) {
  io(r.loginType); io(r.reserved1); io(r.loginName); io(r.phone); io(r.password); io(r.option);
  io(r.text); io(r.machine); io(r.companyId); io(r.reserved2); io(r.reserved3); io(r.loginTime);
}

template <class IO, Is<LoginInfoRecord> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.result); io(Narrow(r.comment, LoginInfoRecord::kCommentWidth));
  io(Narrow(r.token, LoginInfoRecord::kTokenWidth)); io(r.user); io(r.account);
}

// The same sequence as LoginInfoRecord, but with width constants of its own; changing the widths
// of one record leaves the other as it was.
template <class IO, Is<VRM2_USERLOGININFO> R>
void Fields(IO& io, R& r) {
  io(r.id); io(r.ret); io(Narrow(r.comment, VRM2_USERLOGININFO::kCommentWidth));
  io(Narrow(r.token, VRM2_USERLOGININFO::kTokenWidth)); io(r.user); io(r.account);
}

// --- lists and answers

template <class IO, Is<VRM2_GROUP_LIST_VERSION_ITEM> R>
void Fields(IO& io, R& r) {
  io(r.symbolListId); io(r.symbolListVersion); io(r.tradeTimeListId); io(r.tradeTimeListVersion);
}

template <class IO, Is<VRM2_DATA_DEALTODAYLIST> R>
void Fields(IO& io, R& r) {
  io(r.uTotal); io(r.time); io(r.list);
}

template <class IO, Is<VRM2_DATA_POSHISTORYLIST> R>
void Fields(IO& io, R& r) {
  io(r.list);
}

// cmd comes first and tells which request the response is about: a refused CMD_ORDER_ADD, for
// example, is reported with 0x1701.
template <class IO, Is<VRM2_SIMPLE_RESPONSE> R>
void Fields(IO& io, R& r) {
  io(r.cmd); io(r.id); io(r.ret); io(r.comment); io(r.Msgid);
}

template <class IO, Is<SettlementNotice> R>
void Fields(IO& io, R& r) { io(r.id); io(r.weekend); io(r.time); }

template <class IO, Is<ServerTime> R>
void Fields(IO& io, R& r) { io(r.time); }

// Shared by the symbol, margin-level and trade-time delete commands; the payload does not say what
// kind of id it holds, so the receiver must go by the command.
template <class IO, Is<IdNotice> R>
void Fields(IO& io, R& r) { io(r.id); }

template <class IO, Is<LogoutResult> R>
void Fields(IO& io, R& r) { io(r.ret); io(r.comment); }

template <class IO, Is<ForceLogout> R>
void Fields(IO& io, R& r) { io(r.UserID); io(r.Reason); }

template <class IO, Is<OrderDelete> R>
void Fields(IO& io, R& r) { io(r.AccountID); io(r.id); }

// The account comes before the order here, but CancelOrderRequest has orderId before accountId.
// Keep each as it is: swapped ids of equal width would decode without an error.
template <class IO, Is<OrderCancel> R>
void Fields(IO& io, R& r) { io(r.AccountID); io(r.orderId); io(r.Ret); io(r.seq); io(r.order); }

template <class IO, Is<CompanyInfo> R>
void Fields(IO& io, R& r) { io(r.orderDelay); io(r.companyId); }

template <class IO, Is<MarginLevelUpdate> R>
void Fields(IO& io, R& r) { io(r.id); io(r.level); }

// T has to be deduced from the page type, and a non-const ListPage<T>& does not accept a const
// page, so there are two overloads. Both lists must stay identical, or a page written through the
// const one would be read back wrongly through the other.
template <class IO, class T>
void Fields(IO& io, ListPage<T>& r) { io(r.finished); io(r.offset); io(r.total); io(r.list); }
template <class IO, class T>
void Fields(IO& io, const ListPage<T>& r) { io(r.finished); io(r.offset); io(r.total); io(r.list); }

// The four fields of ListPage with symbolId in front, so this page cannot be decoded as a
// ListPage.
template <class IO, Is<MarginLevelBatchPage> R>
void Fields(IO& io, R& r) { io(r.symbolId); io(r.finished); io(r.offset); io(r.total); io(r.list); }

// Unlike ListPage it carries no total; of the paging fields, a receiver gets just finished and
// offset.
template <class IO, Is<DealTodayPage> R>
void Fields(IO& io, R& r) { io(r.finished); io(r.offset); io(r.deals); }

// --- requests

template <class IO, Is<KeepLiveRequest> R>
void Fields(IO& io, R& r) { io(r.userId); }

template <class IO, Is<LogoutRequest> R>
void Fields(IO& io, R& r) { io(r.accountId); io(r.companyId); }

// Seven list commands share this request, from CMD_GROUP_SYMBOL_LIST to
// CMD_SYMBOL_MARGIN_LEVEL_BATCH, so a change here alters all of them.
template <class IO, Is<ListRequest> R>
void Fields(IO& io, R& r) { io(r.id); io(r.offset); }

// Opening an order and closing one both send this wrapper, with reserved ahead of the order;
// CMD_ORDER_MODIFY sends a bare VRM2_DATA_ORDER instead.
template <class IO, Is<PendOrderRequest> R>
void Fields(IO& io, R& r) { io(r.reserved); io(r.order); }

template <class IO, Is<CancelOrderRequest> R>
void Fields(IO& io, R& r) { io(r.orderId); io(r.accountId); io(r.requestId); io(r.groupId); io(r.time); }

template <class IO, Is<UpdatePositionRequest> R>
void Fields(IO& io, R& r) { io(r.requestId); io(r.position); io(r.time); }

// --- message server

template <class IO, Is<MsgLoginRequest> R>
void Fields(IO& io, R& r) {
  // The four texts share one width constant, so changing kMsgTextWidth changes the form of all of
  // them at once.
  io(r.id); io(Narrow(r.token, kMsgTextWidth)); io(Narrow(r.account, kMsgTextWidth));
  io(Narrow(r.companyId, kMsgTextWidth)); io(Narrow(r.environment, kMsgTextWidth));
}

template <class IO, Is<MsgLoginResult> R>
void Fields(IO& io, R& r) { io(r.result); }

// json is the one text in these lists wrapped in Long. The wrapper is part of the format: sender
// and receiver both need it.
template <class IO, Is<NoticePush> R>
void Fields(IO& io, R& r) { io(r.kind); io(Long(r.json)); }

template <class IO, Is<StatusCode> R>
void Fields(IO& io, R& r) { io(r.code); }

}  // namespace wire
