// Damaged and hostile exchange files: the import keeps the records read before the damage, says so
// once and never reads past the data (this program runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FormulaTestSupport.h"
#include "controls/ShowMessageBox.h"
#include "formula/FormulaExchange.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/Archive.h"

namespace {

// Derives damaged variants from one good image and imports each into the same registry, comparing
// the result, the formulas registered and the message boxes shown. The helper sets the global
// layout flag, then writes an eight-byte header and the records; its count is independent of how
// many records follow. Registry and message hook refer to locals of the test, so both are cleared
// before it ends.
Bytes ExchangeFileOf(const std::vector<const CFormularContent*>& records, std::int32_t count) {
  SetFormulaLayoutCurrent(true);
  CArchive ar;
  ar << count << std::int32_t(0);
  for (const CFormularContent* r : records) ar.WriteObject(r);
  return Bytes(ar.Data().begin(), ar.Data().end());
}

TEST(FormulaExchangeMalformed, ImportStopsAndKeepsWhatWasRead) {
  UseTestServices();
  CFormulaRegistry registry;
  SetFormulaSetRegistry(&registry);
  int messages = 0;
  SetMessageBoxHook([&](const CString&, UINT, HWND) {
    ++messages;
    return 1;
  });
  auto a = MakeRecord(u"A"), b = MakeRecord(u"B");
  auto nine = MakeRecord(u"NINE");
  nine->paramCount = 9;
  const Bytes good = ExchangeFileOf({a.get(), b.get()}, 2);
  Bytes hugeCount = good;
  hugeCount[0] = 0x00, hugeCount[1] = 0xCA, hugeCount[2] = 0x9A, hugeCount[3] = 0x3B;
  Bytes schema = good;
  // Offset 10 lies past the eight header bytes and the two-byte new-class mark, on the low byte of
  // the schema.
  schema[10] = 0x02;
  struct Case {
    const char* what;
    Bytes bytes;
    int registered;
  } cases[] = {
      {"whole", good, 2},
      {"count above the records", hugeCount, 2},
      {"cut in the second record", Bytes(good.begin(), good.end() - 5), 1},
      {"cut in the header", Bytes(good.begin(), good.begin() + 6), 0},
      {"wrong schema", schema, 0},
      {"nine parameters", ExchangeFileOf({nine.get()}, 1), 0},
  };
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vrm2-exchange-malformed";
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    registry.RemoveAllFormulas();
    messages = 0;
    const std::string path = (folder / "case.xj").string();
    // The temporary stream closes with this statement, so the bytes are written out before the
    // import opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    EXPECT_EQ(ImportFormulaFile(CString::FromUtf8(path), false), c.registered > 0) << c.what;
    EXPECT_EQ(registry.GetFormulaCount(), c.registered) << c.what;
    // The cut second record gives 1 + 1 + 0 = 2 boxes, the cut header 1 + 0 + 0 = 1. The inflated
    // count still registers both records, so its damage box needs the last term.
    EXPECT_EQ(messages, (c.registered < 2 ? 1 : 0) + (c.registered > 0 ? 1 : 0) + (c.what == std::string("count above the records")))
        << c.what;
  }
  std::filesystem::remove_all(folder);
  SetMessageBoxHook(nullptr);
  SetFormulaSetRegistry(nullptr);
}

}  // namespace
