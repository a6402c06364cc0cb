/*
 * Builds the start-up notices and turns a notice into the JSON text that the message server
 * pushes. DefaultNotices formats the given time once and shares the stamp among its entries;
 * NoticeJson leaves out kind, which the caller sends beside the text.
 */
#include "demoserver/Notices.h"

#include <json/json.h>

#include <cstdio>

#include "demoserver/TradingDay.h"

namespace demo {

namespace {

// The day is rounded down, so the rest stays within 0 to 86399 even before 1970. For t =
// 1765587725 the rest is 3725 s, which gives "2025-12-13 01:02:05".
std::string UtcText(std::int64_t t) {
  const std::int64_t days = FloorDiv(t, kSecondsPerDay);
  const CivilDate date = CivilFromDays(days);
  const std::int64_t seconds = t - days * kSecondsPerDay;
  char text[64];
  std::snprintf(text, sizeof(text), "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(date.year), date.month,
                date.day, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  return text;
}

}  // namespace

// The message server calls this in its constructor, so the stamp is that moment and not the time
// of a login. The initialisers follow the field order of Notice; reordering its fields would shift
// the values.
std::vector<Notice> DefaultNotices(std::int64_t now) {
  const std::string stamp = UtcText(now);
  return {
      {1, 1001, "zh_CN", "欢迎使用 VRM2 模拟交易", "本服务器是运行在您电脑上的模拟经纪商，报价与成交仅供演示。", stamp, "", 1, 1},
      {2, 1002, "zh_CN", "交易时间提示", "贵金属与外汇全天候交易；指数差价合约仅在工作日交易，圣诞节休市。", stamp, "", 2, 3},
      {1, 1003, "en", "Welcome to VRM2 demo trading",
       "This server is a demo broker on your own computer; its prices and fills are for demonstration only.", stamp, "",
       1, 1},
      {2, 1004, "en", "Trading hours",
       "Metals and forex trade around the clock; index CFDs trade on weekdays only and close on Christmas Day.", stamp,
       "", 2, 3},
      {1, 1005, "zh_TW", "歡迎使用 VRM2 模擬交易", "本伺服器是執行在您電腦上的模擬經紀商，報價與成交僅供示範。", stamp, "", 1, 1},
      {2, 1006, "zh_TW", "交易時間提示", "貴金屬與外匯全天候交易；指數差價合約僅在工作日交易，聖誕節休市。", stamp, "", 2, 3},
  };
}

std::string NoticeJson(const Notice& notice) {
  Json::Value data(Json::objectValue);
  data["dataid"] = notice.dataId;
  data["title"] = notice.title;
  data["description"] = notice.description;
  data["updatetime"] = notice.updateTime;
  data["url"] = notice.url;
  data["lang"] = notice.lang;
  // The terminal reads the column numbers as texts.
  data["type"]["column"] = std::to_string(notice.column);
  data["type"]["subcolumn"] = std::to_string(notice.subcolumn);
  Json::Value root(Json::objectValue);
  root["data"] = data;
  Json::StreamWriterBuilder builder;
  // No indentation keeps the document on one line, and emitUTF8 leaves the Chinese titles
  // unescaped.
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, root);
}

}  // namespace demo
