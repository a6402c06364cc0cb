// The login configuration's pictures as the terminal reads them: the three slots of a good reply,
// and replies that name no picture, a picture or link off the web, or are no success.
#include <gtest/gtest.h>

#include <string>

#include "login/websvc/LoginPictureSource.h"

namespace {

TEST(LoginPictureSource, TheReplysRecordsAndWhatIsLeftOut) {
  const std::string good = R"({"code":"success","data":{
      "login":{"link":"http://b/p","text":"Spring","image":"http://b/login.bmp"},
      "topLogo":{"real":{"link":"https://b/r","text":"R","image":"https://b/r.png"},
                 "demo":{"link":"","text":"D","image":"http://b/d.gif"}}}})";
  LoginPictureConfig c;
  ASSERT_TRUE(ParseLoginPictureConfig(good, &c));
  EXPECT_EQ(c.login.link, "http://b/p");
  EXPECT_EQ(c.login.text, "Spring");
  EXPECT_EQ(c.login.source, "http://b/login.bmp");
  EXPECT_EQ(c.topLogoReal.source, "https://b/r.png");
  EXPECT_EQ(c.topLogoDemo.source, "http://b/d.gif") << "a picture without a link is kept";
  EXPECT_EQ(c.topLogoDemo.link, "");

  // One slot of each reply; `source` is what survives of the login picture.
  const struct {
    const char* name;
    std::string json;
    bool read;
    std::string source;
  } cases[] = {
      {"a file as the picture", R"({"code":"success","data":{"login":{"link":"http://b/p","image":"file:///etc/passwd"}}})", true, ""},
      {"a command as the link", R"({"code":"success","data":{"login":{"link":"/bin/sh","image":"http://b/x.png"}}})", true, ""},
      {"a number as the picture", R"({"code":"success","data":{"login":{"image":7}}})", true, ""},
      {"no login slot", R"({"code":"success","data":{}})", true, ""},
      {"a failure", R"({"code":"fail","data":{"login":{"image":"http://b/x.png"}}})", false, ""},
      {"no data", R"({"code":"success"})", false, ""},
      {"no JSON", "<html>", false, ""},
      {"too long", R"({"code":"success","data":{"login":{"text":")" + std::string(70000, 'x') + R"("}}})", false, ""},
  };
  for (const auto& k : cases) {
    LoginPictureConfig out;
    out.login.source = "untouched";
    EXPECT_EQ(ParseLoginPictureConfig(k.json, &out), k.read) << k.name;
    if (k.read) { EXPECT_EQ(out.login.source, k.source) << k.name; }
  }
}

}  // namespace
