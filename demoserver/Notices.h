// The notices the message server pushes to every session that logs in: a short list in simplified
// Chinese, in English and in traditional Chinese, each sent as the UTF-8 JSON document the terminal parses
// ({"data": {"dataid", "title", "description", "updatetime", "url", "lang", "type": {"column",
// "subcolumn"}}}).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct Notice {
  int kind = 1;           // 1 and 2 are shown by the terminal
  int dataId = 0;
  std::string lang;       // "zh_CN", "zh_TW" or "en"
  std::string title;      // UTF-8
  std::string description;
  std::string updateTime; // "YYYY-MM-DD HH:MM:SS", UTC
  std::string url;
  int column = 0;
  int subcolumn = 0;
};

// The broker's notices, stamped with `now` (seconds since 1970).
std::vector<Notice> DefaultNotices(std::int64_t now);
// The notice as one line of UTF-8 JSON.
std::string NoticeJson(const Notice& notice);

}  // namespace demo
