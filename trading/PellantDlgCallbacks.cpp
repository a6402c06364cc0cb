// The controller's face towards the session library's threads (the nine handler slots), the
// status-text and pushed-notice messages, and the handling of a new deal.
#include <json/json.h>

#include "trading/JsonReply.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "controls/ShowMessageBox.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/lexora/TextRes.h"
#include "platform/netmoor/ZkConSession.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"

namespace {

CString PellantDlgCallbacksText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

void FreeLoginRecord(WPARAM, LPARAM lParam) { delete reinterpret_cast<LoginInfoRecord*>(lParam); }
void FreeNoticeBuffer(WPARAM, LPARAM lParam) { CZkConSession::FreeBuffer(reinterpret_cast<char*>(lParam)); }

// Session 0 and 1 have messages of their own; any other session posts nothing.
bool ValidSession(int session) { return session == 0 || session == 1; }

// Members of the notice JSON are read only after their type is checked: the text comes from a
// server, and a member of another type reads as absent.
CString MemberText(const Json::Value& object, const char* name) {
  const Json::Value& v = object[name];
  return v.isString() ? Utf8ToCString(v.asCString()) : CString();
}

std::int64_t MemberInt(const Json::Value& object, const char* name) {
  const Json::Value& v = object[name];
  return v.isInt64() ? v.asInt64() : 0;
}

int MemberAtoi(const Json::Value& object, const char* name) {
  const Json::Value& v = object[name];
  return v.isString() ? std::atoi(v.asCString()) : 0;
}

int LanguageOf(const Json::Value& data) {
  const Json::Value& v = data["lang"];
  if (!v.isString()) return 0;
  std::string lang = v.asString();
  if (lang == "zh_TW") return 1;
  if (lang == "en") return 2;
  return 0;
}

}  // namespace

NoticeRecord ParseNotice(const char* json) {
  NoticeRecord notice;
  Json::Value root;
  if (!json || !ParseJsonReply(json, json + std::strlen(json), &root) || !root.isObject()) return notice;
  const Json::Value& data = root["data"];
  if (!data.isObject()) return notice;
  notice.description = MemberText(data, "description");
  notice.updateTime = MemberText(data, "updatetime");
  notice.link = MemberText(data, "url");
  notice.title = MemberText(data, "title");
  notice.dataId = MemberInt(data, "dataid");
  notice.language = LanguageOf(data);
  const Json::Value& type = data["type"];
  if (type.isObject()) {
    notice.column = MemberAtoi(type, "column");
    notice.subColumn = MemberAtoi(type, "subcolumn");
  }
  return notice;
}

// ---------------------------------------------------------------- slots (library thread)

void CPellantDlg::OnConnected(int session) {
  if (!ValidSession(session)) return;
  ::PostMessageW(m_hPostTarget.load(), session == 0 ? trademsg::kConnect0 : trademsg::kConnect1, WPARAM(session), 0);
}

void CPellantDlg::OnConnectFailed(int session) {
  if (!ValidSession(session)) return;
  ::PostMessageW(m_hPostTarget.load(), session == 0 ? trademsg::kConnect0 : trademsg::kConnect1, WPARAM(session), 1);
}

void CPellantDlg::OnDisconnected(int session) {
  if (!ValidSession(session)) return;
  ::PostMessageW(m_hPostTarget.load(), session == 0 ? trademsg::kDisconnect0 : trademsg::kDisconnect1,
                 WPARAM(session), 0);
}

void CPellantDlg::OnStatusCode(int code) {
  auto* text = new CString(FormatString(u"%s %x", PellantDlgCallbacksText(60751), code));
  ::PostMessageW(m_hPostTarget.load(), trademsg::kStatusText, WPARAM(text), 0, &DeleteWParam<CString>);
}

void CPellantDlg::OnLoginResult(int session, BYTE result) {
  // Session 0's login answer comes only as a record (slot 7); a byte posted as 0x596 would be read
  // as a record pointer.
  if (session != 1) {
    WriteLog(1, u"ERR: login result %d of session %d ignored", int(result), session);
    return;
  }
  ::PostMessageW(m_hPostTarget.load(), trademsg::kLoginResult1, 1, LPARAM(result));
}

void CPellantDlg::OnKeepAlive(int session) {
  if (!ValidSession(session)) return;
  ::PostMessageW(m_hPostTarget.load(), trademsg::kKeepAlive, WPARAM(session), 0);
}

void CPellantDlg::OnDataArrived() { ::PostMessageW(m_hPostTarget.load(), trademsg::kDataArrived, 0, 0); }

void CPellantDlg::OnLoginInfo(int session, DWORD, const LoginInfoRecord* info) {
  if (session != 0 || !info) return;
  // The record's items hold their texts by value: the copy owns everything it points to.
  auto* copy = new LoginInfoRecord(*info);
  ::PostMessageW(m_hPostTarget.load(), trademsg::kLoginInfo0, 0, LPARAM(copy), &FreeLoginRecord);
}

void CPellantDlg::OnPushMessage(int kind, char* buffer) {
  if (!buffer) return;
  ::PostMessageW(m_hPostTarget.load(), trademsg::kPushNotice, WPARAM(kind), LPARAM(buffer), &FreeNoticeBuffer);
}

// ---------------------------------------------------------------- UI thread

void CPellantDlg::OnStatusText(WPARAM wParam) {
  std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
  if (text) GetTradeShellServices().ShowMessageBox(*text, 0, VisibleOwner());
}

// The controller's own window stays hidden: a box it owned would sit behind the frame where
// nobody sees it. Its boxes belong to the main frame while it is shown, else to the window the
// user works in (the login window on the way back to it).
HWND CPellantDlg::VisibleOwner() const {
  const HWND frame = GetTradeShellServices().GetMainWindow();
  if (frame && ::IsWindow(frame) && ::IsWindowVisible(frame)) return frame;
  const HWND active = ::GetForegroundWindow();
  if (active && active != m_hWnd && ::IsWindowVisible(active)) return active;
  return nullptr;
}

void CPellantDlg::OnNoticePushed(WPARAM kind, LPARAM lParam) {
  char* buffer = reinterpret_cast<char*>(lParam);
  struct Free {
    char* b;
    ~Free() { CZkConSession::FreeBuffer(b); }
  } free{buffer};
  if (!buffer || (kind != 1 && kind != 2)) return;
  if (m_pNoticeDialogs && m_pNoticeDialogs->IsMessageCentreVisible()) return;
  WebPageWindows& web = GetWebPageWindows();
  HWND popup = web.FindOpenPopup();
  if (!popup) popup = web.CreatePopup(nullptr);
  NoticeRecord notice = ParseNotice(buffer);
  WriteLog(1, u"[notice] %lld pushed: %s", static_cast<long long>(notice.dataId), notice.title);
  if (notice.language != GetCurrentLanguage()) return;
  web.ShowNotice(popup, notice, PellantDlgCallbacksText(63390));
}

void CPellantDlg::OnDealAdded(const VRM2_DATA_DEAL& deal, DWORD requestId, BOOL updateBalance) {
  TradeMessageLog::GetInstance()->AddDealLine(deal);
  int kind = deal.Reason;
  bool opening = kind == 1 || kind == 2 || kind == 4;
  bool closing = kind == 8 || kind == 16 || kind == 32 || kind == 64 || kind == 128 || kind == 160;
  if (m_pDlgIndent && (opening || closing)) {
    m_pDlgIndent->AddDeal(deal);
    if (closing) m_pDlgIndent->AddProfitDeal(deal);
  }
  CTradeData* store = CTradeData::GetInstance();
  if ((kind == 8 || kind == 128) && m_pDlgPingCang) {
    const int* request = store->FindRequest(requestId);
    bool visible = IsTradeWindowVisible(m_pDlgPingCang.get());
    if (request && *request == 5 && visible) m_pDlgPingCang->TakeDeal(deal);
    // The close completes on its deal only once the position update has been seen: before it,
    // the store still holds the old lots, and a close reopened from it would offer them again.
    const _st_Data2_Pos* updated = m_pDlgPingCang->StoredPosition();
    if (visible && m_pDlgPingCang->Closing().positionId == deal.posid && updated && updated->PositionId == deal.posid)
      m_pDlgPingCang->OnCloseResult(updated, 0, requestId);
  }
  if (updateBalance) {
    store->SetAccountBalance(deal.Balance);
    store->NotifyWindows(kKindAccountChanged, 0);
  }
  if (kind != 8 || !IsSummaryEnabled()) return;
  WriteTradeSummary();
  ClosingPosition closing0 = m_pDlgPingCang ? m_pDlgPingCang->Closing() : ClosingPosition();
  CString direction = PellantDlgCallbacksText(closing0.direction == 2 ? 23410 : 23413);
  CString product = closing0.symbol;
  if (ProductEntry* entry = store->FindProductByName(CStringToStdString(closing0.symbol))) product = entry->displayName;
  auto cell = [this](IDlgIndent::Grid grid, int column) {
    return m_pDlgIndent ? m_pDlgIndent->GetItemText(grid, 1, column) : CString();
  };
  int account = int(closing0.account);
  AppendSummaryLine(FormatString(u"平仓成功,交易账号=\"%d\",订单号=\"%d\",方向=\"%s\",手数=\"%.2f\",产品=\"%s\"，价格=\"%f\"",
                                 account, int(closing0.orderId), direction, closing0.lots, product, closing0.closePrice),
                    1);
  using G = IDlgIndent;
  AppendSummaryLine(
      FormatString(u"仓位动态-当日盈亏,交易账号=\"%d\",产品=\"%s\",方向=\"%s\",手数=\"%s\",开仓价=\"%s\",平仓价=\"%s\",盈亏=\"%s\"",
                   account, cell(G::kTodayProfit, 0), cell(G::kTodayProfit, 1), cell(G::kTodayProfit, 2),
                   cell(G::kTodayProfit, 3), cell(G::kTodayProfit, 4), cell(G::kTodayProfit, 7)),
      1);
  AppendSummaryLine(
      FormatString(u"仓位动态-当日成交,交易账号=\"%d\",单号=\"%s\",方向=\"%s\",手数=\"%s\",产品=\"%s\",价格=\"%s\",类别=\"%s\"",
                   account, cell(G::kTodayDeals, 0), cell(G::kTodayDeals, 5), cell(G::kTodayDeals, 6),
                   cell(G::kTodayDeals, 2), cell(G::kTodayDeals, 8), cell(G::kTodayDeals, 4)),
      1);
  AppendSummaryLine(FormatString(u"仓位动态-实时动态,交易账号=\"%d\",时间=\"%s\",状态=\"%s\",信息=\"%s\"", account,
                                 cell(G::kLiveEvents, 0), cell(G::kLiveEvents, 1), cell(G::kLiveEvents, 2)),
                    1);
}
