// The texts shown for failed account requests, in the interface language: account error codes,
// web-service error codes and transfer failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/LangPublic.h"
#include "core/StringConvert.h"
#include "login/websvc/AccountErrorText.h"
#include "platform/lexora/TextRes.h"
#include "support/TempHome.h"

namespace {

class AccountErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(2);
  }
  void TearDown() override { CTextRes::DestroyInstance(); }
  static CString Lex(UINT id) { return LoadTextRes(id); }
  TempHome home;
};

TEST_F(AccountErrorTextTest, AccountCodesAreTriedInOrder) {
  struct Case {
    const char* code;
    const char* message;
    UINT text;             // 0: the message itself
    bool withCode;         // "<text>(<code>)"
  } cases[] = {
      {"RA0001", "", 64645, true},
      {"RA0002", "m", 64687, true},
      {"xxRA0003yy", "", 64681, true},  // anywhere in the code, shown whole
      {"RA0004", "", 64684, true},
      {"RA0005", "", 64690, true},
      {"RA0007", "", 64648, true},
      {"RA0001RA0003", "", 64645, true},  // the first row that matches
      {"RA0006", "m", 26057, false},
      {"0", "账户已绑定", 0, false},
      {"0", "", 26057, false},
      {"", "m", 26057, false},
  };
  for (const Case& c : cases) {
    const std::string message = CStringToStdString(CString::FromUtf8(c.message));
    CString want = c.text ? Lex(c.text) : CString::FromUtf8(c.message);
    if (c.withCode) want += FormatString(u"(%S)", c.code);
    EXPECT_EQ(GetAccountErrorText(c.code, message), want) << c.code;
  }
}

TEST_F(AccountErrorTextTest, WebServiceCodes) {
  struct Case {
    const char* code;
    const char* message;
    CString want;
  } cases[] = {
      {"E1026X", "busy", Lex(64648) + u"(E1026X)"},
      {"NOT JSON FORMAT DATA", "x", Lex(26057) + u"(-1001)"},
      {"E77", "refused", CString(u"refused E77")},
      {"", "", CString(u" ")},
  };
  for (const Case& c : cases) EXPECT_EQ(GetWebServiceErrorText(c.code, c.message), c.want) << c.code;
}

TEST_F(AccountErrorTextTest, TransferFailuresNameTheCodePlus3000) {
  EXPECT_EQ(FormatNetworkErrorText(7), CStringToStdString(Lex(26264) + u"(3007)"));
  EXPECT_EQ(FormatNetworkErrorText(28), CStringToStdString(Lex(26264) + u"(3028)"));
  EXPECT_FALSE(Lex(26264).IsEmpty());
}

}  // namespace
