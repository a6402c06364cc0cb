// The functions the updater lends to the script engine, called as the engine calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "support/TempHome.h"
#include "updater/UpdateApp.h"

namespace {

namespace fs = std::filesystem;

ScriptValue Int(int n) {
  ScriptValue v;
  SetScriptInt(&v, n);
  return v;
}
ScriptValue Str(const std::string& s) {
  ScriptValue v;
  SetScriptString(&v, s);
  return v;
}
std::string Gbk(const char16_t* text) { return WideToGbk(text); }

// Looks the function up by name and passes the arguments as a pointer and a count. An unknown name
// is recorded as a failure but does not stop the test; the caller then gets the integer -7 set
// below.
ScriptValue CallHost(const char* name, std::vector<ScriptValue> args) {
  uiCalcFunc* f = FindScriptFunction(name);
  EXPECT_NE(f, nullptr) << name;
  ScriptValue result;
  // With an integer seeded here, update_config passes its kScriptNone check only if the call
  // itself resets the result.
  SetScriptInt(&result, -7);  // whatever was there before
  if (f) f->Call(&result, args.data(), int(args.size()));
  return result;
}

TEST(UpdaterScriptHost, UpdateConfigFillsThePackageLists) {
  struct Case {
    const char* name;
    const char16_t* company;
    ScriptValue kind;
    std::size_t packages, companyPackages;
    std::string updateText;
  };
  // refToThree holds only a pointer to this value, and the table copies that pointer, so the value
  // must stay alive until the last case has run.
  ScriptValue three = Int(3);
  ScriptValue refToThree;
  refToThree.kind = kScriptReference | kScriptInt;
  refToThree.target = &three;
  // One package address is already listed before each call. Kind 1 appends the new one (1 + 1 =
  // 2), kind 2 stores it as the update text, and kind 3 puts it in the company list, but only when
  // a company is set. Kinds 0 and 4 change nothing.
  const Case cases[] = {
      {"kind 1", u"", Int(1), 2, 0, ""},
      {"kind 2", u"", Int(2), 1, 0, "http://b/pkg.zip"},
      {"kind 3 with a company", u"acme", Int(3), 1, 1, ""},
      {"kind 3 through a reference", u"acme", refToThree, 1, 1, ""},
      {"kind 3 without a company", u"", Int(3), 1, 0, ""},
      {"kind 0", u"acme", Int(0), 1, 0, ""},
      {"kind 4", u"acme", Int(4), 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUpdateApp app;
    app.m_lstPackageUrls.push_back("http://a/pkg.zip");
    // Set after the app is constructed, because the constructor empties the process-wide values.
    g_strCompany = c.company;
    const ScriptValue result = CallHost("update_config", {c.kind, Str("http://b/pkg.zip")});
    EXPECT_EQ(result.kind, kScriptNone);
    EXPECT_EQ(app.m_lstPackageUrls.size(), c.packages);
    EXPECT_EQ(app.m_lstCompanyPackageUrls.size(), c.companyPackages);
    EXPECT_EQ(app.m_strUpdateText, c.updateText);
    // The new address goes behind the existing one, so the order of the list is checked as well as
    // its size.
    if (c.packages == 2) { EXPECT_EQ(app.m_lstPackageUrls.back(), "http://b/pkg.zip"); }
    if (c.companyPackages == 1) { EXPECT_EQ(app.m_lstCompanyPackageUrls.back(), "http://b/pkg.zip"); }
  }
}

// The globals hold UTF-16, while a script string holds bytes. The expected text goes through the
// same GBK conversion, so the bytes are compared and not the characters.
TEST(UpdaterScriptHost, TheFoldersAndTheCompanyComeBackAsGbk) {
  CUpdateApp app;
  g_strSourceFolder = u"/tmp/解压";
  g_strDesFolder = u"/opt/交易终端";
  g_strCompany = u"公司";
  struct Case {
    const char* name;
    const char16_t* expected;
  } cases[] = {{"update_src_folder", u"/tmp/解压"}, {"update_des_folder", u"/opt/交易终端"}, {"update_cmy_name", u"公司"}};
  for (const Case& c : cases) {
    const ScriptValue result = CallHost(c.name, {});
    EXPECT_EQ(result.kind, kScriptString) << c.name;
    EXPECT_EQ(result.text, Gbk(c.expected)) << c.name;
  }
}

TEST(UpdaterScriptHost, CopyFolderAnswersOneOrZeroAtTheFirstFailingFile) {
  TempHome home;
  home.Write("src/a.txt", "a");
  home.Write("src/sub/b.txt", "b");
  CUpdateApp app;
  EXPECT_EQ(CallHost("copy_folder", {Str(home.Path("src")), Str(home.Path("dst"))}).number, 1);
  EXPECT_EQ(home.Read("dst/sub/b.txt"), "b");
  EXPECT_TRUE(home.Exists("dst/Update2.log"));  // the target receives the log
  // A folder that is not empty stands where the file a.txt has to go, so copying that file must
  // fail.
  fs::create_directories(home.Path("blocked/a.txt/x"));
  const ScriptValue failed = CallHost("copy_folder", {Str(home.Path("src")), Str(home.Path("blocked"))});
  EXPECT_EQ(failed.kind, kScriptInt);
  EXPECT_EQ(failed.number, 0);
  // No sub folder in the target shows that the copy stopped at a.txt and did not go on to the
  // remaining entries.
  EXPECT_FALSE(home.Exists("blocked/sub"));
}

// Index -1 stands for the result and 0 to count - 1 for the parameters, hence the i + 1 into the
// table. For update_config, -1 gives 0, index 0 gives 2 and index 1 gives 3.
TEST(UpdaterScriptHost, ParameterNamesAndTypesAnswerOnlyForTheirIndices) {
  struct Case {
    const char* name;
    int count;
    std::vector<int> types;  // result first
  } cases[] = {
      {"update_config", 2, {0, 2, 3}},     {"update_src_folder", 0, {3}}, {"update_des_folder", 0, {3}},
      {"update_cmy_name", 0, {3}},         {"copy_folder", 2, {2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uiCalcFunc* f = FindScriptFunction(c.name);
    ASSERT_NE(f, nullptr);
    // Starts at a value no function reports, so a ParamCount that writes nothing fails even for
    // functions without parameters.
    int count = -1;
    f->ParamCount(&count);
    EXPECT_EQ(count, c.count);
    for (int i = -1; i < c.count; ++i) {
      ASSERT_NE(f->ParamName(i), nullptr) << i;
      EXPECT_STREQ(f->ParamName(i), "");
      EXPECT_EQ(f->ParamType(i), c.types[std::size_t(i + 1)]) << i;
    }
    // The first index on either side of the valid range gives a null pointer, unlike a valid
    // index, whose name is never null.
    EXPECT_EQ(f->ParamName(-2), nullptr);
    EXPECT_EQ(f->ParamName(c.count), nullptr);
  }
}

}  // namespace
