/*
 * Answers HTTP queries for public notices and private messages with JSON built from two lists
 * seeded in the constructor. A handler splits the query string into pairs, fills a Query, records
 * it through Keep, checks the sid and then walks its list with filter, skip and limit. The lists
 * are not written after construction, so handlers on several threads read them without a lock;
 * mutex_ guards just the record that Queries copies out. Failures and answers both travel as HTTP
 * 200, told apart by the "code" member.
 */
#include "demoserver/MessageQueryService.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "demoserver/DemoServer.h"

namespace demo {

namespace {

std::string MessageQueryCompact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, value);
}

HttpResponse MessageQueryFail(const char* code, const char* message) {
  Json::Value reply;
  reply["code"] = "fail";
  reply["errors"][0]["code"] = code;
  reply["errors"][0]["message"] = message;
  return HttpResponse{200, MessageQueryCompact(reply)};
}

// The length is tested before decoding: nine digits fit an int, so atoi cannot overflow. With def
// 20 and max 100, "500" gives 100, "-5" gives 0 and "abc" also gives 0, while an absent, empty or
// ten-digit value gives 20.
int MessageQueryNumber(const std::map<std::string, std::string>& pairs, const char* name, int def, int max) {
  auto it = pairs.find(name);
  if (it == pairs.end() || it->second.empty() || it->second.size() > 9) return def;
  const int value = std::atoi(FormDecode(it->second).c_str());
  return std::clamp(value, 0, max);
}

// The column numbers go out as texts, the id and timestamp as 64-bit numbers. The owner's account
// is left out, so filtering by owner has to happen before this call.
Json::Value MessageQueryElement(const WebNotice& n) {
  Json::Value e;
  e["dataid"] = Json::Int64(n.dataid);
  e["updatetimestamp"] = Json::Int64(n.updatetimestamp);
  e["deleted"] = n.deleted;
  e["title"] = n.title;
  e["content"] = n.content;
  e["updatetime"] = n.updatetime;
  e["url"] = n.url;
  e["lang"] = n.lang;
  e["isvalid"] = n.isvalid;
  e["type"]["column"] = std::to_string(n.column);
  e["type"]["subcolumn"] = std::to_string(n.subcolumn);
  return e;
}

// An empty array is a valid answer: filters that match nothing still report success.
HttpResponse MessageQueryAnswer(const Json::Value& data) {
  Json::Value reply;
  reply["code"] = "success";
  reply["data"] = data;
  return HttpResponse{200, MessageQueryCompact(reply)};
}

}  // namespace

// The handlers capture this, so the service must outlive their use by http. Both lists are filled
// before the first handler is registered.
MessageQueryService::MessageQueryService(HttpService& http, DemoServer& server)
    : server_(server), private_(SeededPrivateMessages()), notices_(SeededNotices()) {
  http.Handle(kQueryPath, [this](const HttpRequest& request) { return Serve(request); });
  http.Handle(kPrivateListPath, [this](const HttpRequest& request) { return ServePrivateList(request); });
  http.Handle(kPrivateByIdPath, [this](const HttpRequest& request) { return ServePrivateById(request); });
}

std::vector<WebNotice> MessageQueryService::SeededPrivateMessages() {
  const auto make = [](std::int64_t id, const char* title, const char* content, bool deleted, int day) {
    WebNotice n;
    n.dataid = id;
    n.account = 80001;
    n.lang = "zh_CN";
    n.column = 9;
    n.subcolumn = 99;
    n.title = title;
    n.content = content;
    n.deleted = deleted;
    // Whole days are subtracted in seconds before the change to milliseconds: day 1 gives
    // 1765584000 - 86400 = 1765497600, stored as 1765497600000.
    n.updatetimestamp = (1765584000LL - day * 86400LL) * 1000;  // 2025-12-13 and the days before
    return n;
  };
  // Newest first, the order in which ServePrivateList pages them. The three differ on purpose of
  // use: HTML content, a deleted message, and content that is a bare URL.
  return {make(5003, "入金已到账", "<p>您的入金 1000 美元已到账。</p>", false, 0),
          make(5002, "已撤回的消息", "<p>此消息已删除。</p>", true, 1),
          make(5001, "账户资料说明", "http://127.0.0.1/private/5001.html", false, 2)};
}

void MessageQueryService::Keep(const Query& q) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Dropping the oldest before adding keeps the deque at kMaxKept entries at most.
  if (queries_.size() >= kMaxKept) queries_.pop_front();
  queries_.push_back(q);
}

HttpResponse MessageQueryService::ServePrivateList(const HttpRequest& request) {
  const std::map<std::string, std::string> pairs = SplitPairs(request.query);
  Query q;
  q.path = kPrivateListPath;
  q.limit = MessageQueryNumber(pairs, "_limit", 20, kMaxLimit);
  q.skip = MessageQueryNumber(pairs, "_skip", 0, 1 << 20);
  if (auto it = pairs.find("_sid"); it != pairs.end()) q.sid = FormDecode(it->second);
  // Recorded before the sid is checked, so a refused request shows up in Queries too.
  Keep(q);
  const DWORD account = server_.WebSignOn().AccountOfSid(q.sid);
  if (!account) return MessageQueryFail("10004", "the sid is unknown or has expired");
  Json::Value data(Json::arrayValue);
  int skipped = 0;
  for (const WebNotice& n : private_) {
    if (n.account != account) continue;
    // Counted after the owner test, so skip and limit page through this account's messages alone.
    // For account 80001, _skip=1 and _limit=1 pass over 5003, append 5002 and stop at 5001. The
    // deleted message is returned with its flag set.
    if (skipped++ < q.skip) continue;
    if (int(data.size()) >= q.limit) break;
    data.append(MessageQueryElement(n));
  }
  return MessageQueryAnswer(data);
}

HttpResponse MessageQueryService::ServePrivateById(const HttpRequest& request) {
  const std::map<std::string, std::string> pairs = SplitPairs(request.query);
  Query q;
  q.path = kPrivateByIdPath;
  q.detail = true;
  if (auto it = pairs.find("_sid"); it != pairs.end()) q.sid = FormDecode(it->second);
  // A missing, overlong or non-numeric dataid ends up as 0, which no seeded message has, so the
  // answer is an empty list.
  if (auto it = pairs.find("dataid"); it != pairs.end() && it->second.size() <= 20)
    q.dataid = std::strtoll(FormDecode(it->second).c_str(), nullptr, 10);
  Keep(q);
  const DWORD account = server_.WebSignOn().AccountOfSid(q.sid);
  if (!account) return MessageQueryFail("10004", "the sid is unknown or has expired");
  Json::Value data(Json::arrayValue);
  for (const WebNotice& n : private_)
    if (n.account == account && n.dataid == q.dataid) data.append(MessageQueryElement(n));
  return MessageQueryAnswer(data);
}

std::vector<WebNotice> MessageQueryService::SeededNotices() {
  static const char* const kTitlesCn[] = {"十二月交易时间调整", "系统升级维护通知", "黄金保证金比例调整",
                                          "新客户入金优惠",     "圣诞节休市安排",   "元旦假期交易安排",
                                          "出金到账时间说明",   "行情服务器迁移",   "移动端新版本发布",
                                          "风险提示：非农数据", "客户服务热线调整", "交易软件使用指南"};
  static const char* const kTitlesTw[] = {"十二月交易時間調整", "系統升級維護通知", "黃金保證金比例調整",
                                          "新客戶入金優惠",     "聖誕節休市安排",   "元旦假期交易安排",
                                          "出金到賬時間說明",   "行情伺服器遷移",   "行動端新版本發佈",
                                          "風險提示：非農數據", "客戶服務熱線調整", "交易軟體使用指南"};
  std::vector<WebNotice> out;
  for (int lang = 0; lang < 2; ++lang) {
    for (int i = 0; i < 12; ++i) {
      WebNotice n;
      // Ids fall as i grows: 4012 down to 4001 in simplified Chinese, 4112 down to 4101 in
      // traditional. Serve does not sort, so this order is what a reader gets.
      n.dataid = (lang == 0 ? 4000 : 4100) + 12 - i;
      n.lang = lang == 0 ? "zh_CN" : "zh_TW";
      // Subcolumns run 1 to 9 and wrap: i = 8 gives 9, i = 9 gives 1 again.
      n.subcolumn = 1 + i % 9;
      n.title = lang == 0 ? kTitlesCn[i] : kTitlesTw[i];
      n.content = std::string("<p>") + n.title + (lang == 0 ? "：详情请见交易软件公告。" : "：詳情請見交易軟體公告。") + "</p>";
      char stamp[32];
      std::snprintf(stamp, sizeof(stamp), "2026-12-%02d 09:%02d:00", 12 - i / 2, i * 5 % 60);
      n.updatetime = stamp;
      n.updatetimestamp = (1765530000LL - i * 43200LL) * 1000;
      out.push_back(n);
    }
  }
  // One withdrawn notice of each language, which a valid-only reader skips.
  WebNotice withdrawn = out.front();
  // 4099 lies outside both id ranges, so a query by dataid still finds a single notice.
  withdrawn.dataid = 4099;
  withdrawn.isvalid = false;
  // Second place puts it on a reader's first page. Serve does not filter on isvalid, so a zh_CN
  // list with _limit=2 returns 4012 and 4099.
  out.insert(out.begin() + 1, withdrawn);
  return out;
}

std::vector<MessageQueryService::Query> MessageQueryService::Queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<Query>(queries_.begin(), queries_.end());
}

HttpResponse MessageQueryService::Serve(const HttpRequest& request) {
  const std::map<std::string, std::string> pairs = SplitPairs(request.query);
  Query q;
  q.path = kQueryPath;
  q.limit = MessageQueryNumber(pairs, "_limit", 10, kMaxLimit);
  q.skip = MessageQueryNumber(pairs, "_skip", 0, 1 << 20);
  if (auto it = pairs.find("_sid"); it != pairs.end()) q.sid = FormDecode(it->second);
  Json::Value doc;
  {
    auto it = pairs.find("_doc");
    if (it == pairs.end()) return MessageQueryFail("20001", "no _doc");
    const std::string text = FormDecode(it->second);
    // A non-object is refused here because the member lookups below need an object. These early
    // returns come before Keep, so such requests are not recorded.
    if (text.size() > 4096 || !ReadClientJson(text, 20, &doc) || !doc.isObject())
      return MessageQueryFail("20002", "unreadable _doc");
  }
  // The presence of dataid alone selects the detail form, which ignores column and language. A
  // value that is not an integer becomes -1 and matches no notice.
  if (doc.isMember("dataid")) {
    q.detail = true;
    q.dataid = doc["dataid"].isInt64() ? doc["dataid"].asInt64() : -1;
  } else {
    // "type.column" is one flat key with a dot in it, not a path into a nested object. An empty
    // column means any column, whereas an empty lang matches no seeded notice.
    q.column = doc["type.column"].isString() ? doc["type.column"].asString() : std::string();
    q.lang = doc["lang"].isString() ? doc["lang"].asString() : std::string();
  }
  Keep(q);
  // A query that names a sid must name a live one; the public lists name none.
  if (pairs.count("_sid") && !server_.WebSignOn().AccountOfSid(q.sid))
    return MessageQueryFail("10004", "the sid is unknown or has expired");
  // Filters the query may hold: companyId (a number), channel.PLOQ ({"$exists": ...}).
  const Json::Value& company = doc["companyId"];
  // Looking up an absent key yields null, so a missing companyId and an explicit null both mean no
  // filter. 1 and 1.0 pass; another number or the text "1" gives an empty list, not a failure.
  if (!company.isNull() && !(company.isIntegral() && company.asDouble() == 1.0)) return MessageQueryAnswer(Json::Value(Json::arrayValue));
  const Json::Value& channel = doc["channel.PLOQ"];
  // Accepts no filter, the text "1" or {"$exists": true}; the number 1 is not accepted. The isBool
  // test keeps asBool from converting other types.
  const bool wantsChannel = channel.isNull() || (channel.isString() && channel.asString() == "1") ||
                            (channel.isObject() && channel["$exists"].isBool() && channel["$exists"].asBool());
  if (!wantsChannel) return MessageQueryAnswer(Json::Value(Json::arrayValue));
  Json::Value data(Json::arrayValue);
  int skipped = 0;
  for (const WebNotice& n : notices_) {
    if (q.detail) {
      if (n.dataid != q.dataid) continue;
    } else {
      if (!q.column.empty() && std::to_string(n.column) != q.column) continue;
      if (n.lang != q.lang) continue;
    }
    // Skip and limit apply to the detail form as well: _limit=0 returns nothing even when the
    // dataid exists.
    if (skipped++ < q.skip) continue;
    if (int(data.size()) >= q.limit) break;
    data.append(MessageQueryElement(n));
  }
  return MessageQueryAnswer(data);
}

}  // namespace demo
