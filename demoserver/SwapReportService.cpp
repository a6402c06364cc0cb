/*
 * Answers a paged query for an account's booked swaps with an XML document. The handler decodes
 * and checks the query first, then copies the matching bookings while it holds the broker, and
 * formats the rows after letting go, so slow text work does not hold up trading. Failures also
 * come back as XML, with an error code, a total of 0 and no rows.
 */
#include "demoserver/SwapReportService.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <vector>

#include "demoserver/DemoServer.h"

namespace demo {

namespace {

// The whole text must be one number within min and max: "12x", "" and " 5" all fail. On failure
// *out keeps its value, which lets the caller's defaults stand.
bool ParseInt(const std::string& text, int min, int max, int* out) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end || value < min || value > max) return false;
  *out = value;
  return true;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string TimeText(std::int64_t t) {
  const std::time_t seconds = std::time_t(t);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

std::string Money(double amount) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

HttpResponse Xml(const std::string& code, std::size_t total, const std::string& rows) {
  HttpResponse response;
  response.contentType = "text/xml;charset=UTF-8";
  response.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Result Code=\"" + code + "\" TotalCount=\"" +
                  std::to_string(total) + "\">\r\n" + rows + "</Result>\r\n";
  return response;
}

}  // namespace

bool ParseReportDay(const std::string& text, std::int64_t* start) {
  int year = 0, month = 0, day = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ParseInt(text.substr(0, 4), 1970, 9999, &year) ||
      !ParseInt(text.substr(5, 2), 1, 12, &month) || !ParseInt(text.substr(8, 2), 1, 31, &day))
    return false;
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  // timegm carries an impossible day over into the next month, 30 February 2024 becoming 1 March,
  // so converting back and comparing reveals it.
  const std::time_t t = timegm(&utc);
  std::tm back{};
  gmtime_r(&t, &back);
  if (back.tm_mday != day || back.tm_mon != month - 1) return false;  // 2024-02-30
  *start = std::int64_t(t);
  return true;
}

SwapReportService::SwapReportService(DemoServer& server) : server_(server) {
  server_.Http().Handle(kPath, [this](const HttpRequest& r) { return Report(r); });
}

HttpResponse SwapReportService::Report(const HttpRequest& request) {
  std::map<std::string, std::string> q = SplitPairs(request.query);
  for (auto& [name, value] : q) value = FormDecode(value);
  int page = 1, count = 10;
  std::int64_t begin = 0, end = 0;
  // A page number or size that is absent keeps its default, but one that is present and malformed
  // fails the request. Both days are required: an absent one reads as empty text and does not
  // parse.
  if ((q.count("page_no") && !ParseInt(q["page_no"], 1, 1000000, &page)) ||
      (q.count("page_count") && !ParseInt(q["page_count"], 1, kMaxPageCount, &count)) ||
      !ParseReportDay(q["BeginTime"], &begin) || !ParseReportDay(q["EndTime"], &end))
    return Xml(kBadRequest, 0, "");
  const bool newestFirst = q["by"] == "desc";
  std::vector<SwapBooking> bookings;
  const bool known = server_.WithBroker([&](Broker& broker) {
    const DemoAccount* account = broker.Book().FindAccountByName(q["Login"]);
    if (!account) return false;
    // EndTime is inclusive: adding 86400 seconds to its first second takes in the whole day. Equal
    // days thus give one full day, and an end before the begin gives no rows.
    for (const SwapBooking& b : broker.Book().swapBookings)
      if (b.account == account->spec.login && b.time >= begin && b.time < end + 86400) bookings.push_back(b);
    return true;
  });
  if (!known) return Xml(kNoAccount, 0, "");
  // The book keeps them oldest first.
  const std::size_t total = bookings.size();
  // Page 3 of 10 starts at index 20. A page past the end yields no rows but still the full total.
  const std::size_t first = std::size_t(page - 1) * std::size_t(count);
  std::string rows;
  for (std::size_t k = first; k < total && k < first + std::size_t(count); ++k) {
    // Newest first mirrors the index: of 25 bookings, k = 0 reads number 24.
    const SwapBooking& b = bookings[newestFirst ? total - 1 - k : k];
    const std::string amount = Money(b.amount);
    rows += "<Swap time=\"" + TimeText(b.time) + "\" code=\"" + Escape(b.symbol.ToUtf8()) + "\" swap_long=\"" +
            (b.direction == 1 ? amount : "0.00") + "\" swap_short=\"" + (b.direction == 1 ? "0.00" : amount) +
            "\" interest_mode=\"" + std::to_string(int(b.interestType)) + "\"/>\r\n";
  }
  return Xml(kOk, total, rows);
}

}  // namespace demo
