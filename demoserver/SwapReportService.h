// SwapReportService: the demo broker's swap report, "/rpt_swap.ucs" on the HTTP listener: the swaps
// the trade server booked to an account's positions between two days, paged, as the XML the
// terminal's swap report reads. DemoServer owns one; its handler runs on the HTTP threads.
#pragma once

#include <string>

#include "demoserver/HttpService.h"

namespace demo {

class DemoServer;

class SwapReportService {
 public:
  static constexpr char kPath[] = "/rpt_swap.ucs";
  static constexpr char kOk[] = "QD_RET_OK";
  static constexpr char kNoAccount[] = "QD_RET_NO_ACCOUNT";
  static constexpr char kBadRequest[] = "QD_RET_PARAM_ERROR";
  static constexpr int kMaxPageCount = 1000;

  explicit SwapReportService(DemoServer& server);

 private:
  HttpResponse Report(const HttpRequest& request);

  DemoServer& server_;
};

// "YYYY-MM-DD" as the UTC day's first second; false for anything else.
bool ParseReportDay(const std::string& text, std::int64_t* start);

}  // namespace demo
