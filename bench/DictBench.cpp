// The code dictionary: filing a dictionary of 2,000 codes (names, categories) and the symbol
// search the keyboard wizard runs on every key, by code text and by pinyin initials.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "marketdata/Data.h"

namespace {

std::vector<DictRecord> Records() {
  std::vector<DictRecord> records(2000);
  const char16_t* names[] = {u"现货黄金", u"中国银行", u"欧元美元", u"伦敦银", u"美国原油"};
  for (int i = 0; i < 2000; ++i) {
    DictRecord& r = records[std::size_t(i)];
    r.codeId = DWORD(0x10000 + i);
    r.typeKey[0] = BYTE(1 + i % 7), r.typeKey[1] = 3, r.typeKey[2] = 8;
    // The digits run from the lowest up: i = 123 gives the letter T and the code CT321. Letter and
    // digits together repeat only after 13,000 records, so all 2,000 codes differ.
    const std::u16string code = u"C" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i % 10) +
                                char16_t(u'0' + i / 10 % 10) + char16_t(u'0' + i / 100 % 10);
    std::copy(code.begin(), code.end(), r.code);
    // Five names in turn, so each is shared by 400 records and a name search has many hits to
    // collect.
    const std::u16string name = names[i % 5];
    std::copy(name.begin(), name.end(), r.nameSc);
  }
  return records;
}

void BM_FileDictionary(benchmark::State& state) {
  const std::vector<DictRecord> records = Records();
  // The message only points at the records, so the vector must stay alive while it is used.
  const DictMessage message{DWORD(records.size()), records.data()};
  CData* hub = CData::GetInstance();
  for (auto _ : state) {
    hub->GetDict()->ProcessDict(&message);
    state.PauseTiming();
    // Saving happens with the timer paused, so the figure covers the filing alone.
    hub->Save();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(records.size()));
}
BENCHMARK(BM_FileDictionary)->Unit(benchmark::kMillisecond);

// Filing and language setup come before the loop; each pass fills a fresh map, whose construction
// and destruction are timed too.
void BM_Search(benchmark::State& state, const char16_t* text) {
  const std::vector<DictRecord> records = Records();
  const DictMessage message{DWORD(records.size()), records.data()};
  CDict* dict = CData::GetInstance()->GetDict();
  dict->ProcessDict(&message);
  dict->ApplyLanguage(0);
  for (auto _ : state) {
    std::map<CString, CodeDictItem> found;
    dict->CollectItems(text, &found);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK_CAPTURE(BM_Search, code_text, u"ca19")->Unit(benchmark::kMicrosecond);
// The initials of 中国银行 (zhong guo yin hang).
BENCHMARK_CAPTURE(BM_Search, pinyin_initials, u"zgyh")->Unit(benchmark::kMicrosecond);
// The last two characters of 现货黄金.
BENCHMARK_CAPTURE(BM_Search, display_name, u"黄金")->Unit(benchmark::kMicrosecond);

}  // namespace
