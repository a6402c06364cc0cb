// Replies from outside that are hostile or broken: nesting 1,001 deep, a number far beyond any
// account, a truncated text, a reply of the wrong shape. Every reader gives its failure answer;
// none throws, none converts out of range.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "trading/JsonReply.h"
#include "login/websvc/Logic.h"
#include "quoteboard/SpecificationRows.h"
#include "support/TempHome.h"
#include "trading/LiveSchedule.h"
#include "trading/PellantDlg.h"
#include "web/WebPageDlg.h"

namespace {

// Reads in binary so that the bytes reach the parser unchanged. A file that cannot be opened gives
// an empty text and no error.
std::string ReplyFixture(const std::string& name) {
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/replies/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The inputs every reader is fed, and the failure each must give.
struct HostileInput {
  // Shown in failure traces, and also compared by the first test to single out "wrong shape", so
  // renaming that entry changes what is tested.
  const char* name;
  std::string text;
};

std::vector<HostileInput> HostileInputs() {
  return {
      {"nested 1,001 deep", ReplyFixture("deep-1001.json")},
      {"version reply nested 1,001 deep", ReplyFixture("version-deep-1001.json")},
      {"truncated", R"({"code":"SUCCESS","result":{"code":"OK","context":{"customerNumber":"6100)"},
      {"wrong shape", R"(["SUCCESS",1,2,3])"},
      {"empty", ""},
  };
}

TEST(HostileReplies, TheCheckedReaderRefusesEveryBadInputWithAReason) {
  for (const HostileInput& in : HostileInputs()) {
    SCOPED_TRACE(in.name);
    Json::Value root;
    std::string error;
    const bool parsed = ParseJsonReply(in.text, &root, &error);
    if (std::string(in.name) == "wrong shape") {
      EXPECT_TRUE(parsed);  // JSON, but not an object: the readers refuse its shape
      continue;
    }
    EXPECT_FALSE(parsed);
    EXPECT_FALSE(error.empty());
    // A refused text must not leave a partly built tree behind.
    EXPECT_TRUE(root.isNull());
  }
  Json::Value root;
  EXPECT_TRUE(ParseJsonReply(R"({"a":[1,2,{"b":"c"}]})", &root));
  EXPECT_EQ(root["a"][2]["b"].asString(), "c");
}

TEST(HostileReplies, EveryReaderGivesItsFailureAnswer) {
  TempHome home;
  home.MakeDir("config");
  struct Reader {
    const char* name;
    // Returns true when the reader gave its own kind of failure answer, since these differ: -1, an
    // invalid sheet, a false with an empty list, or a notice with id 0.
    std::function<bool(const std::string&)> fails;
  };
  Logic* logic = Logic::GetInstance();
  const std::vector<Reader> readers = {
      {"phone lookup", [logic](const std::string& t) { return logic->parsephoneaccountjson(t) == -1; }},
      {"bind", [logic](const std::string& t) { return logic->ParseBindCustomerReply(t) == -1; }},
      {"new demo", [logic](const std::string& t) { return logic->parsenewdemojson(t) == -1; }},
      {"new demo, second company", [logic](const std::string& t) { return logic->parsenewdemojson2(t) == -1; }},
      {"activation", [logic](const std::string& t) { return logic->parseAccountActivateTimeInfoJsonResult(t) == -1; }},
      {"specification sheet",
       [](const std::string& t) { return !BuildSpecificationRows(t, 101, StoreSpecificationContext()).valid; }},
      {"live schedule", [](const std::string& t) {
         std::list<LiveScheduleItem> items;
         return !ParseLiveList(&items, t) && items.empty();
       }},
      {"pushed notice", [](const std::string& t) { return ParseNotice(t.c_str()).dataId == 0; }},
      {"version reply", [&home](const std::string& t) {
         // This reader takes its reply from a file, not from an argument, so the text is first
         // written into the temporary home.
         home.Write("config/MsgVersion.txt", t);
         CString version, comment, url;
         // Starts at a value that is not the expected one, so the 0 afterwards proves that the
         // reader reset it.
         int force = 7;
         return !ReadVersionReply(CWebPageDlg::kVersionRequestId, version, comment, url, force) && force == 0;
       }},
  };
  // Nine readers by five inputs, 45 combinations; the trace names the pair that failed.
  for (const Reader& reader : readers)
    for (const HostileInput& in : HostileInputs()) {
      SCOPED_TRACE(std::string(reader.name) + ", " + in.name);
      EXPECT_TRUE(reader.fails(in.text));
    }
}

// The 7 is an ordinary number and is refused as well, because only a result of 0 means success.
// The schedule data is valid throughout, and the last call accepts the same data with 0, so the
// result alone causes each refusal.
TEST(HostileReplies, AScheduleResultBeyondEveryIntegerTypeIsARefusal) {
  // Whole numbers past the signed 64-bit range made the integer read throw and end the program.
  for (const char* result : {"9223372036854775808", "18446744073709551615", "1e19", "7"}) {
    SCOPED_TRACE(result);
    std::list<LiveScheduleItem> items;
    EXPECT_FALSE(ParseLiveList(&items, std::string(R"({"result":)") + result +
                                           R"(,"data":[{"startTime":"09:30","endTime":"10:30","title":"T","lecturer":"L"}]})"));
    EXPECT_TRUE(items.empty());
  }
  std::list<LiveScheduleItem> items;
  EXPECT_TRUE(ParseLiveList(&items, R"({"result":0,"data":[{"startTime":"09:30","endTime":"10:30","title":"T","lecturer":"L"}]})"));
  EXPECT_EQ(items.size(), 1u);
}

TEST(HostileReplies, ANewDemoAccountNumberOutOfRangeIsRefusedNotConverted) {
  Logic* logic = Logic::GetInstance();
  // Proves that the surrounding reply is acceptable and that a number given as text is taken. The
  // -4 further down, unlike the -1 for a reply of the wrong shape, is thus due to the number
  // itself.
  ASSERT_EQ(logic->parsenewdemojson(
                R"({"msg":"ok","data":{"code":"OK","context":{"customerNumber":"51000001","password":"p"}}})"),
            0);
  // 1e85 is no account: refused.
  EXPECT_EQ(logic->parsenewdemojson(ReplyFixture("new-demo-customer-1e85.json")), -4);
  // A whole number that fits is the account.
  EXPECT_EQ(logic->parsenewdemojson(
                R"({"msg":"ok","data":{"code":"OK","context":{"customerNumber":51000123,"password":"p"}}})"),
            0);
  struct Case {
    const char* json;
    // True when the value is accepted, not when it has no fraction: 12.9 is accepted and cut to
    // 12.
    bool whole;
    std::int64_t value;
  };
  // The fraction is cut before the range counts, so -0.5 becomes 0 and passes while -3 is below
  // the minimum. INT64_MAX is the last accepted value, one more is refused, and "42" in quotes is
  // refused because it is a string.
  const Case cases[] = {
      {"1e85", false, 0},        {"-1e85", false, 0},      {"12.9", true, 12},
      {"51000123", true, 51000123}, {"5.1e7", true, 51000000}, {"-3", false, 0},
      {"9.3e18", false, 0},      {"-0.5", true, 0},
      {"9223372036854775807", true, INT64_MAX}, {"9223372036854775808", false, 0},
      {"18446744073709551615", false, 0},       {"\"42\"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Json::Value v;
    ASSERT_TRUE(ParseJsonReply(c.json, &v));
    // No accepted value can be -1, so a result that was never written cannot pass for the 0
    // expected from -0.5.
    std::int64_t out = -1;
    EXPECT_EQ(JsonIntegerInRange(v, 0, INT64_MAX, &out), c.whole);
    if (c.whole) { EXPECT_EQ(out, c.value); }
  }
}

}  // namespace
