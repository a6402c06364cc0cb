// Folder searches as Windows lists a folder: the wildcard rules, the attribute word of each
// entry, name order, and the missing folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/win/Files.h"
#include "support/TempHome.h"

namespace {

// Each row is judged on its own by MatchesWildcard, with the pattern first and the name second. A
// star may stand for nothing, so "K_*.*" takes the bare "K_", while "K" fails for want of the
// underscore.
TEST(FindFilesTest, WildcardRules) {
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
  } cases[] = {
      {u"K_*.*", u"K_gold.dat", true},   {u"K_*.*", u"K_gold", true},     // "*.*" also without a dot
      {u"K_*.*", u"k_GOLD.DAT", true},   {u"K_*.*", u"X_gold.dat", false},  // letters without case
      {u"K_*.*", u"K_", true},           {u"K_*.*", u"K", false},
      {u"K_?.dat", u"K_1.dat", true},    {u"K_?.dat", u"K_12.dat", false},
      {u"*", u"anything", true},         {u"*.txt", u"a.txt", true},
      {u"*.txt", u"a.txt.bak", false},   {u"a*b*c", u"aXXbYYc", true},
      {u"a*b*c", u"aXXbYY", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match)
        << CString(c.pattern).ToUtf8() << " " << CString(c.name).ToUtf8();
}

TEST(FindFilesTest, ListsTheMatchingEntriesWithTheirAttributes) {
  TempHome home;
  // The entries are made out of name order, K_b.dat before K_a, so the sorted list expected below
  // cannot come from creation order.
  home.Write("KData/Real/K_b.dat", "b");
  home.Write("KData/Real/K_a", "a");
  home.Write("KData/Real/other.dat", "x");
  home.MakeDir("KData/Real/K_dir");
  ::chmod(home.Path("KData/Real/K_b.dat").c_str(), 0444);
  std::vector<std::pair<std::string, DWORD>> seen;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"KData\\Real\\K_*.*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // FindFirstFileW has already filled data with the first match, so the loop stores an entry
  // before it asks for the next one; a plain while loop would lose K_a.
  do seen.emplace_back(CString(data.cFileName).ToUtf8(), data.dwFileAttributes);
  while (FindNextFileW(h, &data));
  EXPECT_TRUE(FindClose(h));
  // other.dat is absent because it lacks the "K_" prefix. The mode 0444 turns K_b.dat into a
  // read-only entry, and K_a, with nothing special about it, carries the normal attribute.
  const std::vector<std::pair<std::string, DWORD>> expected = {
      {"K_a", FILE_ATTRIBUTE_NORMAL}, {"K_b.dat", FILE_ATTRIBUTE_READONLY}, {"K_dir", FILE_ATTRIBUTE_DIRECTORY}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(FindFirstFileW(u"KData\\Demo\\K_*.*", &data), INVALID_HANDLE_VALUE);  // no such folder
  EXPECT_EQ(FindFirstFileW(u"KData\\Real\\Z_*.*", &data), INVALID_HANDLE_VALUE);  // nothing matches
}

}  // namespace
