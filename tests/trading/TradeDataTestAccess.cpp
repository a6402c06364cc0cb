/*
 * Gives the store tests a filled CTradeData and a text form of its state. FillModel puts
 * recognisable, mostly nonzero values and small sets of records into the model, so that a later
 * clear has something to remove. DumpModel writes the state as one string, so two stores, or one
 * store before and after a call, can be compared with a single equality check. Both work on the
 * model under its lock and reach margin levels, queue and notify list through separate accessors.
 */
#include "TradeDataTestAccess.h"

#include <sstream>

// Containers appear by size only, and of the account, user and group just a few fields are
// written. Equal dumps therefore mean equal counts and equal listed fields, not equal records. A
// field that a test should notice has to be added here.
std::string DumpModel(CTradeData& store) {
  using A = TradeDataTestAccess;
  std::ostringstream out;
  {
    CScopedLock lock(A::ModelLock(store));
    const A::Model& m = A::Get(store);
    for (const CString& t : m.texts) out << "text=" << t.ToUtf8() << ";";
    // The flags are cast to int so that they come out as digits; a character-sized type would be
    // streamed as a raw character.
    out << "value=" << m.value << ";serverTime=" << m.serverTime << ";tick=" << m.serverTimeTick
        << ";tickHigh=" << m.serverTimeTickHigh << ";flag0=" << int(m.flag0) << ";flag1=" << int(m.flag1)
        << ";counters=" << m.counters[0] << "," << m.counters[1] << "," << m.counters[2]
        << ";flag2=" << int(m.flag2) << ";token=" << m.loginToken.ToUtf8()
        << ";kindNumber=" << m.serverKindNumber << ";kindText=" << m.serverKindText.ToUtf8()
        << ";kindFlag=" << m.serverKindFlag << ";totals=" << m.productTotals.size()
        << ";account=" << m.account.AccID << "," << m.account.Balance << "," << m.account.CustomerNo.ToUtf8()
        << ";user=" << m.user.id << "," << m.user.loginName.ToUtf8() << "," << m.user.accountNumber
        << ";group=" << m.group.id << "," << m.group.Name.ToUtf8() << ";accounts=" << m.accounts.size()
        << ";positions=" << m.positions.size() << ";entries=" << m.positionEntries.size()
        << ";bySource=" << m.productsBySource.size() << ";byName=" << m.productsByName.size()
        << ";aliases=" << m.nameToDisplay.size() << "," << m.displayToName.size()
        << ";deals=" << m.deals.size() << "," << m.dealList.size() << ";orders=" << m.orders.size()
        << ";requests=" << m.requests.size() << ";figures=" << m.positionTotal << "," << m.totalMargin
        << "," << m.figure3 << ";times=" << m.lastServerTime << "," << m.firstServerTime
        << ";holidays=" << m.holidays.size() << "," << m.holidayList.size()
        << ";tradeTimes=" << m.tradeTimes.size() << "," << m.tradeTimeList.size()
        << ";settings=" << m.settings.TradeMode << "," << m.settings.CloseMode << ","
        << m.settings.IsConstVol << "," << m.settings.ConstVol << "," << m.settings.LastVol << "," << m.settings.CurrentVol
        << ";loginAccount=" << m.loginAccount.ToUtf8() << ";second=" << m.secondLoginText.ToUtf8()
        << ";dict=" << int(m.dictionaryFlag) << ";company=" << m.companyId
        << ";listCounter=" << m.listCounter << ";textRecords=" << m.textRecords.size()
        << ";textFlag=" << int(m.textRecordsFlag) << ";blocks=" << m.blockMap.size()
        << ";dealListTime=" << m.dealListTime;
  }
  // Read after the block above has ended, so the model lock is no longer held when these accessors
  // run.
  out << ";margins=" << A::MarginLevels(store).size() << ";queue=" << A::QueueSize(store)
      << ";notify=" << A::NotifyCount(store);
  return out.str();
}

// Expects a store without records. The maps hold plain pointers and are assigned by key, so
// filling twice would overwrite pointers to the first set without freeing them. From here on the
// store owns what is allocated. The command queue and the notify list are left alone; tests add to
// them themselves.
void FillModel(CTradeData& store) {
  using A = TradeDataTestAccess;
  {
    CScopedLock lock(A::ModelLock(store));
    A::Model& m = A::Get(store);
    // Gives each text its own value, from text1 to text6, so that two swapped fields would change
    // the dump.
    for (int i = 0; i < 6; ++i) m.texts[i] = CString(u"text") + CString(char16_t(u'1' + i));
    m.value = 5;
    m.serverTime = 1700000000;
    m.serverTimeTick = 99;
    m.flag0 = m.flag1 = m.flag2 = 1;
    m.counters[0] = m.counters[1] = m.counters[2] = 4;
    m.loginToken = u"token";
    // These three differ from the 15, ZK and 1 of a new store, so a teardown that left them alone
    // would be noticed.
    m.serverKindNumber = 3;
    m.serverKindText = u"XX";
    m.serverKindFlag = 0;
    m.productTotals["XAUUSD"] = new ProductTotals{"XAUUSD", {1, 2, 3}, {0, 0, 0}};
    m.account.AccID = 11;
    m.account.Balance = 1000;
    m.user.id = 21;
    m.user.loginName = u"trader";
    m.group.id = 31;
    m.group.Name = u"pm";
    m.accounts = {VRM2_ACCOUNT_INFO{}, VRM2_ACCOUNT_INFO{}};
    for (DWORD id : {101u, 102u}) {
      m.positions[id] = new _st_Data2_Pos;
      m.positions[id]->PositionId = id;
    }
    // Each product is one object held by two maps: XAU by source is the same pointer as XAUUSD by
    // display name. Clearing must free it once, not once per map.
    for (const char* source : {"XAU", "XAG"}) {
      auto* p = new ProductEntry;
      p->source = source;
      p->displayName = CString(source) + u"USD";
      m.productsBySource[p->source] = p;
      m.productsByName[p->displayName] = p;
    }
    for (const char16_t* key : {u"101", u"102"}) {
      auto* e = new VRM2_CHICANG_INDENT;
      e->key = key;
      // Both entries belong to XAU, and the link runs both ways: the entry points to the product
      // and the product lists the entry. XAG stays without positions.
      e->product = m.productsBySource["XAU"];
      e->product->positions.push_back(e);
      m.positionEntries[e->key] = e;
    }
    // The two alias maps mirror each other, so they should be filled and cleared together.
    m.nameToDisplay["GOLD"] = "XAUUSD";
    m.displayToName["XAUUSD"] = "GOLD";
    // Two rounds give two of each record. Deals, holidays and trade times are shared between a map
    // and a list, while orders sit in a map alone and requests hold a plain number with nothing to
    // free.
    for (DWORD id : {1u, 2u}) {
      auto* d = new VRM2_DATA_DEAL;
      d->id = id;
      m.deals[id] = d;
      m.dealList.push_back(d);
      auto* o = new VRM2_DATA_ORDER;
      o->id = id;
      m.orders[id] = o;
      m.requests[id] = 1;
      auto* h = new VRM2_HOLIDAY_INFO;
      h->ID = id;
      m.holidays[id] = h;
      m.holidayList.push_back(h);
      auto* t = new VRM2_TRADETIME_INFO;
      t->ID = id;
      m.tradeTimes[id] = t;
      m.tradeTimeList.push_back(t);
      m.textRecords.push_back(new TextRecord);
    }
    // Together these make 60, so the sum checked after a clear can reach 0 only if the figures
    // were really reset.
    m.positionTotal = 10;
    m.totalMargin = 20;
    m.figure3 = 30;
    m.lastServerTime = 1700000001;
    m.firstServerTime = 1700000002;
    m.settings = TradeSettings{1, 1, true, 0.5, 0.2, 0.3};
    m.loginAccount = u"8001";
    m.secondLoginText = u"second";
    m.dictionaryFlag = 1;
    // Any value other than the starting 1 would do, as ResetAccountFigures is expected to bring it
    // back to 1.
    m.companyId = 7;
    m.listCounter = 3;
    m.textRecordsFlag = 1;
    m.blockMap[255] = u"all";
    m.dealListTime = 12345;
  }
  // The margin levels are not part of Model and have an accessor of their own, so they are filled
  // after the model lock is released.
  auto& levels = A::MarginLevels(store);
  levels[1] = VRM2_SYMBOL_MARGIN_LEVEL{};
  levels[2] = VRM2_SYMBOL_MARGIN_LEVEL{};
}
