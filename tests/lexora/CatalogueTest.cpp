// The shipped text catalogue of resources/lang: three languages that agree on ids and on
// format specifiers, so a switch of language never loses a text or breaks a Format call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lexora/TextRes.h"
#include "platform/lexora/TextTable.h"

namespace {

// Every check loads the tables straight from the source tree, one CTextTable per language and file
// name. Language 0 is the yardstick: the other two are compared with its ids and with the
// conversions in its texts. Specifiers does the reduction that makes texts of different languages
// comparable, and SpecifierScan pins its behaviour on small samples first.
const char16_t* const kTables[] = {u"strings.txt", u"lexora.txt"};

CString TablePath(int language, const char16_t* table) {
  return CString::FromUtf8(VRM2_SOURCE_DIR "/resources/lang/") + CTextRes::LanguageFolder(language) + u"/" + table;
}

// The printf conversions of a text in order ("%%" is a literal, not a conversion).
std::vector<std::u16string> Specifiers(const CString& text) {
  const std::u16string& s = text.Str();
  std::vector<std::u16string> found;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'%') continue;
    // Both percent signs are passed over; otherwise the second would start a conversion of its
    // own.
    if (i + 1 < s.size() && s[i + 1] == u'%') {
      ++i;
      continue;
    }
    // From here j runs ahead over flags, width, precision and length while i stays on the percent
    // sign, so "%-8.2f" is cut out whole.
    std::size_t j = i + 1;
    auto skip = [&](const std::u16string& set) {
      while (j < s.size() && set.find(s[j]) != std::u16string::npos) ++j;
    };
    skip(u"-+ #0");
    skip(u"0123456789*");
    if (j < s.size() && s[j] == u'.') ++j, skip(u"0123456789*");
    // Longer prefixes stand before their own beginnings: were "l" tried before "ll", "%lld" would
    // be cut to "%ll".
    for (const char16_t* length : {u"I64", u"I32", u"ll", u"hh", u"l", u"h", u"L", u"w"}) {
      std::u16string_view l(length);
      if (s.compare(j, l.size(), l) == 0) {
        j += l.size();
        break;
      }
    }
    // A percent sign that ends the text has no letter to take and is recorded as "%" alone.
    if (j < s.size()) ++j;  // the conversion letter (or whatever stands there)
    found.push_back(s.substr(i, j - i));
    // The loop's own increment then lands on j, the first character after the conversion.
    i = j - 1;
  }
  return found;
}

TEST(Catalogue, SpecifierScan) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> want;
  } cases[] = {
      {u"no format", {}},
      {u"100%% sure", {}},
      {u"%d of %s", {u"%d", u"%s"}},
      {u"%-8.2f|%I64d|%02d:%02d|%ls", {u"%-8.2f", u"%I64d", u"%02d", u"%02d", u"%ls"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Specifiers(c.text), c.want) << CString(c.text);
}

TEST(Catalogue, EveryLanguageHoldsTheSameIdsWithTextsAndMatchingSpecifiers) {
  for (const char16_t* name : kTables) {
    CTextTable tables[3];
    for (int language = 0; language < 3; ++language) {
      CString error;
      ASSERT_TRUE(tables[language].Load(TablePath(language, name), &error)) << error;
    }
    const std::vector<UINT> ids = tables[0].Ids();
    for (int language = 1; language < 3; ++language)
      EXPECT_EQ(tables[language].Ids(), ids) << CString(name) << " of " << CString(CTextRes::LanguageFolder(language));
    // Only ids of language 0 are walked; an extra id in another language shows up in the list
    // comparison above.
    for (UINT id : ids) {
      for (int language = 0; language < 3; ++language) {
        const CString* text = tables[language].Find(id);
        if (!text) continue;  // reported above
        EXPECT_FALSE(text->IsEmpty()) << CString(name) << " id " << id << " language " << language;
        const CString* simplified = tables[0].Find(id);
        // The order counts as well, since printf arguments are matched by position: "%d of %s" and
        // "%s of %d" differ.
        EXPECT_EQ(Specifiers(*text), Specifiers(*simplified))
            << CString(name) << " id " << id << " language " << language << ": " << *text;
      }
    }
  }
}

TEST(Catalogue, LoginLinksAreInTheLexoraTables) {
  for (int language = 0; language < 3; ++language) {
    CTextTable lexora;
    ASSERT_TRUE(lexora.Load(TablePath(language, u"lexora.txt")));
    // EXPECT rather than ASSERT, so one run names each missing id in each language.
    for (UINT id : {60736u, 60739u, 60742u}) EXPECT_NE(lexora.Find(id), nullptr) << id << " language " << language;
  }
  CTextTable simplified;
  ASSERT_TRUE(simplified.Load(TablePath(0, u"lexora.txt")));
  EXPECT_EQ(*simplified.Find(60736), CString(u"游客登录"));
}

}  // namespace
