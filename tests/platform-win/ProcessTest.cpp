#include <gtest/gtest.h>

#include "platform/win/Process.h"

namespace {

std::vector<std::string> Split(const char16_t* line) {
  std::vector<std::string> out;
  for (const CString& a : SplitCommandLine(line)) out.push_back(a.ToUtf8());
  return out;
}

TEST(SplitCommandLine, FollowsTheCRuntimeRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::string> args;
  } cases[] = {
      {u"a \"b c\" d", {"a", "b c", "d"}},
      {u"x\\\"y", {"x\"y"}},
      {u"\"C:\\d\\\"", {"C:\\d\""}},
      {u"a\\\\\\\\\"b c\"", {"a\\\\b c"}},
      {u"two words", {"two", "words"}},
      // Backslashes not before a quote stay; an odd run before a quote makes it literal.
      {u"a\\b\\\\c \\\\\\\"q", {"a\\b\\\\c", "\\\"q"}},
      // "" inside quotes is a literal quote; "" alone is one empty argument.
      {u"\"a\"\"b\" \"\" end", {"a\"b", "", "end"}},
      // Leading, trailing and repeated blanks and tabs make no arguments.
      {u"  \t -lang:1  -cmy: \t", {"-lang:1", "-cmy:"}},
      {u"", {}},
      // An open quote runs to the end.
      {u"-des:\"/home/my folder/", {"-des:/home/my folder/"}},
      {u"-des:\"/home/x/\" -url:http://h/u.zip", {"-des:/home/x/", "-url:http://h/u.zip"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.args) << CString(c.line).ToUtf8();
}

}  // namespace
