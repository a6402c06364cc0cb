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

// The text resource is a single shared instance, so it is destroyed before and after each test and
// no loaded texts carry over. The language files must be in the temporary home before the instance
// is created and its language set.
class AccountErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(2);
  }
  void TearDown() override { CTextRes::DestroyInstance(); }
  TempHome home;
};

// A code without a row, such as RA0006, gives the general text even when a message came with it.
// Only the code "0" lets a non-empty message through, and an empty code does not.
TEST_F(AccountErrorTextTest, AccountCodesAreTriedInOrder) {
  struct Case {
    const char* code;
    const char* message;
    const char16_t* text;  // null: the message itself
    bool withCode;         // "<text>(<code>)"
  } cases[] = {
      {"RA0001", "", u"Wrong mobile number or password", true},
      {"RA0002", "m", u"The account is bound to another mobile number", true},
      {"xxRA0003yy", "", u"The account does not exist", true},  // anywhere in the code, shown whole
      {"RA0004", "", u"Wrong account password", true},
      {"RA0005", "", u"The account is disabled", true},
      {"RA0007", "", u"Too many requests; please try again later", true},
      {"RA0001RA0003", "", u"Wrong mobile number or password", true},  // the first row that matches
      {"RA0006", "m", u"The server sent data that could not be read; please try again later", false},
      {"0", "账户已绑定", nullptr, false},
      {"0", "", u"The server sent data that could not be read; please try again later", false},
      {"", "m", u"The server sent data that could not be read; please try again later", false},
  };
  for (const Case& c : cases) {
    // The literals are UTF-8, while the function takes the narrow encoding that CStringToStdString
    // produces, so the message is converted on the way in.
    const std::string message = CStringToStdString(CString::FromUtf8(c.message));
    CString want = c.text ? CString(c.text) : CString::FromUtf8(c.message);
    if (c.withCode) want += FormatString(u"(%S)", c.code);
    EXPECT_EQ(GetAccountErrorText(c.code, message), want) << c.code;
  }
}

// The unreadable-data marker is replaced by -1001 in the brackets. An unlisted code is appended to
// the message after a space, so two empty inputs still leave that one space.
TEST_F(AccountErrorTextTest, WebServiceCodes) {
  struct Case {
    const char* code;
    const char* message;
    CString want;
  } cases[] = {
      {"E1026X", "busy", CString(u"Too many requests; please try again later(E1026X)")},
      {"NOT JSON FORMAT DATA", "x", CString(u"The server sent data that could not be read; please try again later(-1001)")},
      {"E77", "refused", CString(u"refused E77")},
      {"", "", CString(u" ")},
  };
  for (const Case& c : cases) EXPECT_EQ(GetWebServiceErrorText(c.code, c.message), c.want) << c.code;
}

// The number in brackets is a sum: 28 + 3000 = 3028.
TEST_F(AccountErrorTextTest, TransferFailuresNameTheCodePlus3000) {
  EXPECT_EQ(FormatNetworkErrorText(7), "The network request failed(3007)");
  EXPECT_EQ(FormatNetworkErrorText(28), "The network request failed(3028)");
}

}  // namespace
