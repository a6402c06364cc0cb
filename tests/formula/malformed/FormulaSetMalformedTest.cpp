// Damaged and hostile set files: the load stops where the bytes stop making sense, keeps the
// records read before, and never reads past the data (this program runs under AddressSanitizer).
#include <gtest/gtest.h>

#include "FormulaTestSupport.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "support/TempHome.h"

namespace {

// Computes where the second record's tag and name start in a good two-record file, then cuts or
// patches at those offsets and loads each result as the user's set. Every case gets its own home
// folder and registry, so the names found come from that load alone. The offsets depend on the
// record layout and must change with it.
Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(std::min(n, b.size()))); }

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FormulaSetMalformed, LoadStopsAndKeepsWhatWasRead) {
  UseTestServices();
  auto a = MakeRecord(u"A"), b = MakeRecord(u"B");
  const Bytes good = SetFile({a.get(), b.get()});
  // 34 is the 12-byte file header plus the first record's 22-byte class tag: mark, schema and name
  // length at two bytes each, then 16 name bytes. A later record of the same class has only a
  // two-byte tag.
  const std::size_t bodyB = SetFile({b.get()}).size() - 34;
  const std::size_t tagB = good.size() - bodyB - 2;  // the 01 80 of the second record
  // The second record: numeric block, stamp, style flag 0, row count 0, then its name.
  const std::size_t nameB = tagB + 2 + 240 + 4 + 1 + 1;
  ASSERT_EQ(good[nameB], 0xFF);

  auto patched = [&](std::size_t at, std::uint8_t v) {
    Bytes p = good;
    p[at] = v;
    return p;
  };
  Bytes hugeCount = good;
  hugeCount[8] = 0x00, hugeCount[9] = 0xCA, hugeCount[10] = 0x9A, hugeCount[11] = 0x3B;  // 10^9 records
  // Replaces the short tag with a full class tag of schema 2, reusing the 16 class name bytes at
  // offsets 18 to 33.
  const Bytes schema2 = Join(Cut(good, tagB), Join({0xFF, 0xFF, 0x02, 0x00, 0x10, 0x00},
                                                   Bytes(good.begin() + 18, good.begin() + 34)));
  // The length escapes from one byte to two and then to four, because FF and FFFF each mean a
  // wider field follows; the last holds 10^9.
  const Bytes hugeString = Join(Cut(good, nameB), {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xCA, 0x9A, 0x3B, 'x', 0});

  struct Case {
    const char* what;
    Bytes file;
    std::vector<CString> registered;
  };
  // The second tag reads 0x8001, a new object of class 1. Clearing its high byte leaves 0x0001, a
  // back-reference, and 0x07 in the low byte names class 7, which was never stored.
  const std::vector<Case> cases = {
      {"cut in the header", Cut(good, 6), {}},
      {"cut after the count", Cut(good, 12), {}},
      {"cut in the first record", Cut(good, 100), {}},
      {"cut in the first record's texts", Cut(good, tagB - 3), {}},
      {"cut in the second record's numeric block", Cut(good, tagB + 100), {u"A"}},
      {"cut in the second record's name", Cut(good, nameB + 6), {u"A"}},
      {"parameter count 200", patched(tagB + 2 + 197, 200), {u"A"}},
      {"parameter count 9", patched(tagB + 2 + 197, 9), {u"A"}},
      {"string length past the end", patched(nameB + 3, 0xFE), {u"A"}},
      {"string length of 10^9", hugeString, {u"A"}},
      {"count of 10^9", hugeCount, {u"A", u"B"}},
      {"schema 2", schema2, {u"A"}},
      {"reference to an earlier object", patched(tagB + 1, 0x00), {u"A"}},
      {"unknown class index", patched(tagB, 0x07), {u"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.Write("UserData/trader/formular.dat", AsString(c.file));
    CFormulaRegistry registry;
    SerializeFormularSet(true, registry, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
    std::vector<CString> names;
    for (int i = 0; i < registry.GetFormulaCount(); ++i) names.push_back(registry.GetFormulaAt(i)->name);
    EXPECT_EQ(names, c.registered);
    EXPECT_EQ(registry.GetCopyCount(), int(c.registered.size()));
    EXPECT_FALSE(IsFormulaLayoutCurrent());
  }
}

}  // namespace
