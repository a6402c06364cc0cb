/*
 * Runs one thread that files a large dictionary through CDataInterface::OnRecvDict against the UI
 * thread's reads of Dict() and FenLei(). While both run, the results of the reads are ignored,
 * since they depend on timing; what counts is that neither side crashes or hangs. The counts and
 * one entry are checked after the thread has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "DictTestSupport.h"
#include "core/LanguageListener.h"
#include "marketdata/HubMarketData.h"

namespace {

using DictConcurrencyTest = DictTest;

// The library thread files a 2,000-code dictionary twice while the UI thread searches, copies
// entries, walks the categories and switches the language.
TEST_F(DictConcurrencyTest, FilingWhileTheUiThreadReads) {
  // The singletons are created here, before the second thread exists, so that the two threads do
  // not race to create them.
  CClientConfig::GetInstance();
  CData::GetInstance();
  CState::GetInstance();
  CDataInterface* di = CDataInterface::GetInstance();
  RegisterMarketDataSeams();
  for (int i = 0; i < 2000; i += 3) trade.Know(0x10000 + i, true);
  g_nLogLevel = 0;  // filing logs two lines per code; the log is not what this test looks at

  std::vector<DictRecord> records;
  for (int i = 0; i < 2000; ++i) {
    std::u16string code = u"C" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'0' + i % 10));
    code += char16_t(u'0' + (i / 10) % 10);
    code += char16_t(u'0' + (i / 100) % 10);
    records.push_back(Record(DWORD(0x10000 + i), code, BYTE(1 + i % 4), 3, BYTE(i % 5 == 0 ? 2 : 8), u"中国银行",
                             u"中國銀行", u"Bank"));
  }
  std::atomic<bool> done{false};
  std::thread library([&] {
    const DictMessage message{DWORD(records.size()), records.data()};
    di->OnRecvDict(&message);
    di->OnRecvDict(&message);
    done.store(true);
  });

  int rounds = 0;
  // The second condition gives at least 50 rounds even if the filing ends first.
  while (!done.load() || rounds < 50) {
    std::map<CString, CodeDictItem> found;
    Dict()->CollectItems(rounds % 2 ? u"zg" : u"ca1", &found);
    CodeDictItem item;
    Dict()->GetOneDict(0x10000 + rounds % 2000, &item);
    std::vector<int> codes;
    FenLei()->GetCodes(0x80301, &codes);
    FenLei()->NextTradableCode(0x10000 + rounds % 2000, 0x80301);
    FenLei()->PrevTradableCode(0x10000 + rounds % 2000, 0x80000);
    GetLanguageListener()->SetLanguage(rounds % 3);
    int index = rounds % 100;
    Dict()->GetNthTradableCode(&index, 0);
    Dict()->FindByName(u"CA1", &item);
    ++rounds;
  }
  library.join();
  UnregisterMarketDataSeams();

  // Every fifth code has kind 2, which makes 400 of the 2,000, and the others have kind 8. The
  // second filing updates the same codes, so it must not double the counts.
  EXPECT_EQ(FenLei()->GetCount(0x80000), 1600);
  EXPECT_EQ(FenLei()->GetCount(0x20000), 400);
  CodeDictItem last;
  ASSERT_TRUE(Dict()->GetOneDict(0x10000 + 1999, &last));
  EXPECT_EQ(last.strNameEn, u"Bank");
}

}  // namespace
