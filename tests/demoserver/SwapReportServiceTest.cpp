// The broker's swap report: the swaps booked at each trading-day boundary, selected by account and
// by whole UTC days (both included), paged, newest first with by=desc, as "Result"/"Swap" XML.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/HttpClient.h"
#include "core/XmlDocument.h"
#include "demoserver/ClientHome.h"
#include "demoserver/FixedPriceSource.h"
#include "support/SwapWeek.h"

namespace {

// A total of -1 and an empty code mark a reply without a Result element. No case expects either,
// so such a reply fails instead of passing as an empty page.
struct Report {
  std::string code;
  int total = -1;
  std::vector<std::vector<std::string>> rows;  // time, code, swap_long, swap_short, interest_mode
};

// Finds Result, reads its two attributes, then collects each Swap under it as one row in the fixed
// column order that Row also uses, so the two can be compared whole.
Report Read(const std::string& xml) {
  Report r;
  CXmlDocument doc(CString::FromUtf8(xml));
  if (!doc.FindElement(u"Result")) return r;
  r.code = doc.GetAttribute(u"Code").ToUtf8();
  // The leading "0" turns an empty attribute into 0, where std::stoi would throw. It does not
  // change a real number: "014" is read as decimal 14.
  r.total = std::stoi("0" + doc.GetAttribute(u"TotalCount").ToUtf8());
  const int result = doc.GetCurrentPos();
  // The position of Result stays in its own variable because the search moves on. Each search
  // starts from the previous hit, and 0 serves both as the start and as the end.
  for (int at = doc.FindElementUnder(result, 0, u"Swap"); at; at = doc.FindElementUnder(result, at, u"Swap")) {
    std::vector<std::string> row;
    for (const char16_t* a : {u"time", u"code", u"swap_long", u"swap_short", u"interest_mode"})
      row.push_back(doc.GetAttribute(a).ToUtf8());
    r.rows.push_back(row);
  }
  return r;
}

std::string Money(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v + 0.0);  // +0.0 keeps "-0.00" away
  return text;
}

// Builds the row the report must show for a booked charge. The date is counted in whole days from
// 1 June: a charge on the 7th lies 6 days after it and prints as 07, so this holds for June 2024
// only. The time of day is written as 18:00:00, not taken from the charge.
std::vector<std::string> Row(const SwapCharge& c) {
  char time[32];
  const std::int64_t day = c.time / 86400;
  std::snprintf(time, sizeof time, "2024-06-%02d 18:00:00", int(day - demo::DaysFromCivil(2024, 6, 1)) + 1);
  return {time, c.symbol, c.direction == 1 ? Money(c.amount) : "0.00", c.direction == 1 ? "0.00" : Money(c.amount),
          "1"};
}

TEST(SwapReportService, ListsTheAccountsBookedSwapsByDayAndPage) {
  demo::ManualClock clock{SwapWeekUtc(5, 10)};
  demo::FixedPriceSource prices;
  demo::DemoServer server({}, clock, prices);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  const std::vector<SwapCharge> charges = RunSwapWeek(server, clock);
  ASSERT_EQ(charges.size(), 14u);
  // With a zero amount both swap columns would read "0.00", and a report that mixed up long and
  // short would still match.
  for (const SwapCharge& c : charges) EXPECT_NE(c.amount, 0.0);
  // The charges come oldest first, so they are turned round once and the pages are cut from the
  // result: indexes 0 to 9 are page 1, 10 to 13 page 2. The one-day case takes 8 and 9, behind the
  // eight charges of 8 to 11 June.
  std::vector<std::vector<std::string>> newest;
  for (auto it = charges.rbegin(); it != charges.rend(); ++it) newest.push_back(Row(*it));

  struct Case {
    const char* name;
    std::string query;
    std::string code;
    // Counts all matches, not the rows of the page: page 3 still expects 14 with no rows.
    int total;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"the week, page 1", "Login=80001&page_no=1&page_count=10&BeginTime=2024-06-05&EndTime=2024-06-11&by=desc",
       "QD_RET_OK", 14, {newest.begin(), newest.begin() + 10}},
      {"the week, page 2", "Login=80001&page_no=2&page_count=10&BeginTime=2024-06-05&EndTime=2024-06-11&by=desc",
       "QD_RET_OK", 14, {newest.begin() + 10, newest.end()}},
      {"a page beyond the last", "Login=80001&page_no=3&page_count=10&BeginTime=2024-06-05&EndTime=2024-06-11&by=desc",
       "QD_RET_OK", 14, {}},
      {"oldest first", "Login=80001&page_no=1&page_count=2&BeginTime=2024-06-05&EndTime=2024-06-11&by=asc",
       "QD_RET_OK", 14, {Row(charges[0]), Row(charges[1])}},
      {"one day, begin = end", "Login=80001&page_no=1&page_count=10&BeginTime=2024-06-07&EndTime=2024-06-07&by=desc",
       "QD_RET_OK", 2, {newest[8], newest[9]}},
      {"days before the positions", "Login=80001&BeginTime=2024-06-01&EndTime=2024-06-04&by=desc", "QD_RET_OK", 0,
       {}},
      {"another account's own", "Login=80002&page_no=1&page_count=10&BeginTime=2024-06-05&EndTime=2024-06-05&by=desc",
       "QD_RET_OK", 1, {}},
      {"an unknown account", "Login=99999&page_no=1&page_count=10&BeginTime=2024-06-05&EndTime=2024-06-11&by=desc",
       "QD_RET_NO_ACCOUNT", 0, {}},
      {"a day that does not exist", "Login=80001&BeginTime=2024-02-30&EndTime=2024-06-11&by=desc",
       "QD_RET_PARAM_ERROR", 0, {}},
      {"page 0", "Login=80001&page_no=0&BeginTime=2024-06-05&EndTime=2024-06-11&by=desc", "QD_RET_PARAM_ERROR", 0, {}},
  };
  for (const Case& c : cases) {
    const std::string url = demo::HttpBase(server.HttpPort()) + "/rpt_swap.ucs?" + c.query;
    std::string reply;
    int length = 0;
    ASSERT_EQ(CHttpClient::GetInstance()->Post("", url.c_str(), "", reply, length, false, false, false), 0) << c.name;
    const Report r = Read(reply);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << reply;
    EXPECT_EQ(r.total, c.total) << c.name;
    // The charges from RunSwapWeek are not matched to this account here, so its row is checked by
    // column and its exact amount is left open.
    if (std::string(c.name) == "another account's own") {
      // 80002's sold XAUUSD: its swap stands as short.
      ASSERT_EQ(r.rows.size(), 1u) << c.name;
      EXPECT_EQ(r.rows[0][1], "XAUUSD") << c.name;
      EXPECT_EQ(r.rows[0][2], "0.00") << c.name;
      EXPECT_NE(r.rows[0][3], "0.00") << c.name;
    } else {
      EXPECT_EQ(r.rows, c.rows) << c.name << ": " << reply;
    }
  }
  server.Stop();
}

}  // namespace
