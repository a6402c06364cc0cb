// Fuzz target: the readers of the account service's replies (phone lookup, bind, the three new-demo
// replies, activation) and of the other pushed or fetched JSON (live schedule, notices). The first
// byte picks the reader. Whatever the text, a reader returns its result code; none throws or aborts.
#include <cstdint>
#include <list>
#include <string>

#include "fuzz/FuzzKit.h"
#include "login/websvc/Logic.h"
#include "trading/LiveSchedule.h"
#include "trading/PellantDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::Home::Path();
  fuzzkit::Selected in;
  if (!fuzzkit::Select(data, size, 7, &in)) return 0;
  Logic* logic = Logic::GetInstance();
  switch (in.which) {
    case 0: logic->parsephoneaccountjson(in.text); break;
    case 1: logic->ParseBindCustomerReply(in.text); break;
    case 2: logic->parsenewdemojson(in.text); break;
    case 3: logic->parsenewdemojson2(in.text); break;
    case 4: logic->parseAccountActivateTimeInfoJsonResult(in.text); break;
    case 5: {
      std::list<LiveScheduleItem> items;
      ParseLiveList(&items, in.text);
      break;
    }
    default: ParseNotice(in.text.c_str()); break;
  }
  return 0;
}
