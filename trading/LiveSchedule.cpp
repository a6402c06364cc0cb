/*
 * Turns the schedule text into entries with their start and end as minutes of the day, and
 * searches them by such a minute. ScheduleMinuteNow supplies that minute on the same scale, so its
 * result can be passed to both lookups.
 */
#include "trading/LiveSchedule.h"

#include <json/json.h>

#include "trading/JsonReply.h"

#include <cstdlib>
#include <memory>

#include "core/ServerTime.h"
#include "core/StringConvert.h"
#include "platform/win/CodePage.h"
#include "platform/win/DebugOutput.h"

namespace {

// The file comes from outside: a member is read only when it has the expected type.
std::string MemberGbk(const Json::Value& object, const char* name) {
  const Json::Value* v = object.find(name, name + std::char_traits<char>::length(name));
  return v && v->isString() ? WideToGbk(Utf8ToCString(v->asCString()).Str()) : std::string();
}

}  // namespace

bool ParseLiveList(std::list<LiveScheduleItem>* out, const std::string& utf8Json) {
  Json::Value root;
  if (!ParseJsonReply(utf8Json, &root) || !root.isObject()) return false;
  // A missing "result" reads as null, which is not integral, so it does not count as a refusal.
  const Json::Value& result = root["result"];
  // A whole number other than 0 is a refusal, also one beyond any integer type (read as a double,
  // which never throws, where the integer reads would).
  if (result.isIntegral() && result.asDouble() != 0.0) return false;
  const Json::Value& msg = root["msg"];
  if (msg.isString()) OutputDebugStringW(Utf8ToCString(msg.asCString()).GetString());
  const Json::Value& data = root["data"];
  if (data.isNull()) return false;
  if (!data.isArray()) return true;
  for (const Json::Value& element : data) {
    if (!element.isObject()) continue;
    LiveScheduleItem item;
    item.lecturer = MemberGbk(element, "lecturer");
    if (item.lecturer.empty()) continue;
    item.startTime = MemberGbk(element, "startTime");
    item.endTime = MemberGbk(element, "endTime");
    item.title = MemberGbk(element, "title");
    item.startMinute = DWORD(ParseHourMinute(item.startTime));
    item.endMinute = DWORD(ParseHourMinute(item.endTime));
    // With a null list the text is still checked and the return value is the same.
    if (out) out->push_back(item);
  }
  return true;
}

int ParseHourMinute(const std::string& text) {
  // "09:30" gives 9 * 60 + 30 = 570, while "9:30" has four characters and gives 0.
  if (text.size() < 5) return 0;
  return std::atoi(text.substr(0, 2).c_str()) * 60 + std::atoi(text.substr(3, 2).c_str());
}

int ScheduleMinuteNow() {
  const std::int64_t seconds = std::int64_t(GetMarketServerTime()) + 28800;
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again. Server time 1000 becomes 29800, which is 8 hours and 16 minutes: 496.
  const std::int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
  return int(ofDay / 3600 * 60 + ofDay % 3600 / 60);
}

// Both ends count, so in a minute shared by two entries the earlier one in the list wins. The
// pointer leads into the caller's list and lasts as long as that entry.
const LiveScheduleItem* FindCurrentLive(const std::list<LiveScheduleItem>& schedule, int now) {
  for (const LiveScheduleItem& item : schedule)
    if (int(item.startMinute) <= now && now <= int(item.endMinute)) return &item;
  return nullptr;
}

// Looks at later starts of the same day only, so after the last start it returns null.
const LiveScheduleItem* FindNextLive(const std::list<LiveScheduleItem>& schedule, int now) {
  const LiveScheduleItem* next = nullptr;
  for (const LiveScheduleItem& item : schedule)
    if (int(item.startMinute) > now && (!next || item.startMinute < next->startMinute)) next = &item;
  return next;
}
