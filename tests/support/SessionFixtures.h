// Session records with every field set (Chinese UTF-16 texts, 8-bit texts at their full width),
// for the codec and session-library tests.
#pragma once

#include <string>

#include "platform/wire/SessionMessages.h"
#include "platform/win/CodePage.h"

namespace fixtures {

// GBK bytes of Chinese text cut or padded with 'x' to exactly `width` bytes.
inline std::string FullWidth(std::size_t width) {
  // The seed must be non-empty, or the doubling below would never end, and hold only characters of
  // two GBK bytes, or the even cut could split one.
  std::string s = WideToGbk(u"交易账户注释文本中文字段填满宽度用于测试编码器的边界情况以及读取器的限制条件");
  while (s.size() < width) s += s;
  // Rounds down to an even length so that no character is halved: width 33 gives 32 bytes, which
  // is 16 characters, and the next line adds one 'x'.
  s.resize(width & ~std::size_t(1));
  if (s.size() < width) s += 'x';
  return s;
}

// `n` moves the id and the last digit of DipName only: 1 gives id 101 and a final 1, 11 gives id
// 111 and again a final 1. TradeTime() and MarginLevel() refer to the default id 101.
inline VRM2_DATA_SYMBOL Symbol(DWORD n = 1) {
  VRM2_DATA_SYMBOL s;
  s.id = 100 + n; s.Groupid = 7; s.Name = u"XAUUSD"; s.Source = u"101"; s.Name2 = u"伦敦金";
  s.Enable = 1; s.Digits = 2; s.Contract = 100; s.spread = -3; s.spread2 = 4; s.interestType = 2;
  // The initial, maintenance and stopout margins come in three sets, the special ones twice and
  // the holiday ones three times the plain ones (1000, 2000, 3000), so a value read from the wrong
  // set shows.
  s.CompanyId = 9; s.marginInitial = 1000; s.marginMaintenance = 900; s.marginStopout = 500;
  s.marginHedged = 50; s.specialMarginInitial = 2000; s.specialMarginMaintenance = 1800;
  s.specialMarginStopout = 1000; s.specialMarginHedged = 60; s.holidayMarginInitial = 3000;
  s.holidayMarginMaintenance = 2700; s.holidayMarginStopout = 1500; s.holidayMarginHedged = 70;
  s.minVolume = 0.01; s.volumeStep = 0.01; s.maxVolume = 50; s.volumeList = {0.01, 0.1, 1.0, 5.0};
  s.MlVolume = 100; s.StopLevel = 30; s.MaxStopL = 5000; s.PipsRatio = 10; s.buyRate = -1.25;
  s.saleRate = 0.5; s.LargePipsRatio = 100; s.threeDayInterestWeekday = 3; s.strBaseCurrency_ = u"XAU";
  s.strProfitCurrency_ = u"USD"; s.marginCurrency = u"美元"; s.Tradable = 1; s.starttime = 1700000000;
  s.endtime = 1800000000; s.uRange_ = 20; s.uRangeKind4 = 30; s.uRangeKind2 = 40; s.type = 2;
  s.DipName = u"伦敦金" + CString(std::u16string(1, char16_t(u'0' + n % 10)));
  return s;
}

// A sold position (direction 2), so the stop loss of 2360 lies above the open price of 2350.25 and
// the take profit of 2300 below it.
inline _st_Data2_Pos Position(DWORD id = 5001) {
  _st_Data2_Pos p;
  p.PositionId = id; p.Login = 80001; p.direction = 2; p.UpdateAction = 5; p.volume = 0.35;
  p.symbol = u"XAUUSD"; p.openPrice = 2350.25; p.openTime = 1717171717; p.closePrice = 2351.5;
  p.PositionTime = 1717171800; p.StopLoss = 2360; p.TakeProfit = 2300; p.swap = -1.23;
  // Code that used this comment as a printf format would take the %s for a conversion, so the text
  // must come through unchanged.
  p.commission = 3.5; p.comment = u"手动 %s 开仓"; p.orderId = 777; p.closeTime = 1717172000;
  return p;
}

// Points to Position() by posid 5001 and to Account() by accountId 80001, but the symbol differs
// from the position's: the records are linked by id and do not describe one consistent trade.
inline VRM2_DATA_ORDER Order(DWORD requestId = 41) {
  VRM2_DATA_ORDER o;
  o.id = 9001; o.refId = 9002; o.comment = u"挂单备注"; o.groupId = 7; o.accountId = 80001;
  o.posid = 5001; o.direction = 1; o.type = 2; o.status = 1; o.symbol = u"EURUSD"; o.volume = 1.5;
  o.price = 1.08765; o.usedip = 1; o.stopLoss = 1.08; o.takeProfit = 1.1; o.losspoint = 300;
  o.winpoint = 500; o.time = 1717000000; o.cancelTime = 1717003600; o.userId = 42; o.range = 15;
  o.validity = 2; o.requestId = requestId;
  return o;
}

// Carries the ids of Position() and Order(), and its own default id 3001 is the last deal in
// Account() and AccountItem(). Change such an id in all of them together.
inline VRM2_DATA_DEAL Deal(DWORD id = 3001) {
  VRM2_DATA_DEAL d;
  d.id = id; d.posid = 5001; d.orderId = 9001; d.direction = 1; d.Status = 1; d.Reason = 8;
  d.Symbol = u"XAGUSD"; d.volume = 0.2; d.price = 29.515; d.time = 1717100000; d.openPrice = 29.4;
  d.openTime = 1717000000; d.ASrc = 1.0; d.ADst = 7.25; d.Profit = 115.5; d.Swap = -0.8;
  d.Commission = 1.2; d.Comment = u"平仓成功"; d.Balance = 100114.3;
  return d;
}

// The span is 86400 seconds, exactly one day. One name holds two symbols separated by a comma and
// ends in a bare percent sign.
inline VRM2_HOLIDAY_INFO Holiday() {
  VRM2_HOLIDAY_INFO h;
  h.ID = 12; h.FromTime = 1718000000; h.ToTime = 1718086400; h.text1 = u"端午节"; h.Enable = 1;
  h.name = u"XAUUSD,XAGUSD 休市 100%"; h.deleted = 0; h.text2 = u"备用";
  return h;
}

// `deleted` is 1 here and 0 in Holiday(), so between them both states of the flag occur.
inline VRM2_TRADETIME_INFO TradeTime(DWORD id = 21) {
  VRM2_TRADETIME_INFO t;
  t.ID = id; t.SymbolID = 101; t.DayOfWeek = 3; t.StartTime = 60; t.EndTime = 1380; t.Holiday = 1;
  t.Enable = 1; t.inactive = 0; t.text1 = u"周三"; t.deleted = 1; t.text2 = u"夜盘";
  return t;
}

inline VRM2_SYMBOL_MARGIN_LEVEL MarginLevel(DWORD id = 31) {
  VRM2_SYMBOL_MARGIN_LEVEL m;
  m.uID = id; m.symbolid = 101; m.RangeMin = 0.01; m.RangeMax = 10; m.MarginInit = 1000;
  m.MarginMaint = 800; m.hedged = 2; m.ModiTime = 1717200000; m.status = 1; m.text = u"第一档";
  return m;
}

// The derived amounts are typed in, not computed: FreeMargin is 100123.45 - 2350 = 97773.45, and
// MarginLevel is 100123.45 / 2350 * 100, about 4260.57. A new Equity or Margin needs both redone.
inline VRM2_ACCOUNT_INFO Account(DWORD id = 80001) {
  VRM2_ACCOUNT_INFO a;
  a.AccID = id; a.UserID = 42; a.GroupID = 7; a.Enable = 1; a.closeOnly = 1; a.Balance = 100000;
  a.Credit = 500; a.Bonus = 50; a.Equity = 100123.45; a.Margin = 2350; a.MarginCall = 1000;
  a.StopOut = 500; a.FreeMargin = 97773.45; a.MarginLevel = 4260.57; a.Status = 4;
  a.LastDealID = 3001; a.text1 = u"主账户"; a.CustomerNo = u"C80001"; a.text3 = u"模拟";
  return a;
}

inline VRM2_GROUP_INFO Group() {
  VRM2_GROUP_INFO g;
  g.id = 7; g.Name = u"fx-demo组"; g.Currency = u"USD"; g.Company = u"演示公司"; g.marginMode = 1;
  g.CreateUserID = -3;
  return g;
}

// Each numbered text holds its own number in Chinese, and number1 to number4 and byte1 to byte4
// run from 1 to 8, so a field that lands in its neighbour's place is noticed.
inline LoginUserInfo User() {
  LoginUserInfo u;
  u.id = 42; u.uuid = 4242; u.uuTime = 1717000000; u.number1 = 1; u.loginName = u"张三";
  u.text2 = u"二"; u.phone = u"8613800000000"; u.text4 = u"四"; u.text5 = u"五"; u.number2 = 2;
  u.text6 = u"六"; u.text7 = u"七"; u.text8 = u"八"; u.text9 = u"九"; u.text10 = u"十";
  u.text11 = u"十一"; u.text12 = u"十二"; u.text13 = u"十三"; u.accountNumber = 80001;
  u.text14 = u"十四"; u.number3 = 3; u.number4 = 4; u.byte1 = 5; u.byte2 = 6; u.byte3 = 7; u.byte4 = 8;
  u.text15 = u"十五"; u.text16 = u"十六";
  return u;
}

inline CItemUser UserItem() {
  CItemUser u;
  u.id = 42; u.uuid = 4242; u.uuTime = 1717000000;
  // Every text starts with the same characters, so only the lengths differ; each fills its
  // declared width to the last byte.
  for (int i = 0; i < CItemUser::kTextCount; ++i) u.texts[i] = FullWidth(CItemUser::kTextWidths[i]);
  u.value1 = 944; u.text14 = FullWidth(CItemUser::kText14Width); u.value2 = 964; u.value3 = -968;
  u.flags[0] = 1; u.flags[1] = 2; u.flags[2] = 3;
  return u;
}

// The sums agree: equity is 100000 + 1 + 2 and freeMargin is 100003 - 4. marginLevel is the plain
// ratio 100003 / 4 = 25000.75, while Account() gives its level times 100.
inline CItemAccout AccountItem() {
  CItemAccout a;
  a.id = 80001; a.uuid = 1; a.uuTime = 2; a.userId = 42; a.groupId = 7; a.enable = 1;
  a.closeOnly = true; a.balance = 100000; a.credit = 1; a.bonus = 2; a.equity = 100003;
  a.margin = 4; a.freeMargin = 99999; a.marginLevel = 25000.75; a.status = 2; a.lastDealId = 3001;
  a.value1 = 95; a.value2 = 99;
  return a;
}

// `text` is empty on purpose of coverage: it is the one string here without characters, between
// filled ones.
inline VRM2_USERLOGIN UserLogin() {
  VRM2_USERLOGIN l;
  l.loginType = 3; l.reserved1 = 0; l.loginName = u"8613800000000"; l.phone = u"8613800000000";
  l.password = u"密码demo123"; l.option = 1; l.text = u""; l.machine = u"00-1A-2B-3C-4D-5E";
  l.companyId = 1; l.reserved2 = 0; l.reserved3 = 0; l.loginTime = 1717000000;
  return l;
}

// The outer id equals the uuid of the nested user (4242), and the nested account's userId equals
// that user's id (42).
inline LoginInfoRecord LoginInfo(BYTE result = 0) {
  LoginInfoRecord r;
  r.id = 4242; r.result = result; r.comment = FullWidth(LoginInfoRecord::kCommentWidth);
  r.token = "0123456789abcdef0123456789ABCDEF";  // exactly 32 bytes
  r.user = UserItem(); r.account = AccountItem();
  return r;
}

// Nests User() and Account() where LoginInfo() nests the item records, and its id is the user's id
// 42, not the uuid.
inline VRM2_USERLOGININFO UserLoginInfo() {
  VRM2_USERLOGININFO r;
  r.id = 42; r.ret = 0; r.comment = FullWidth(VRM2_USERLOGININFO::kCommentWidth);
  r.token = FullWidth(VRM2_USERLOGININFO::kTokenWidth); r.user = User(); r.account = Account();
  return r;
}

// Answers Order(): id 9001 is that order's id and Msgid 41 its default requestId.
inline VRM2_SIMPLE_RESPONSE SimpleResponse() {
  VRM2_SIMPLE_RESPONSE r;
  r.cmd = 0x1701; r.id = 9001; r.ret = 17; r.comment = u"保证金不足 100%"; r.Msgid = 41;
  return r;
}

}  // namespace fixtures
