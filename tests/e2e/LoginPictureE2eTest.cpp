// The login picture and the login-configuration address against the demo broker: a picture the
// cache knows is drawn in the login window, the hand shows over it and a click opens its link; the
// address built for an account is answered by the broker's login-configuration service.
#include <filesystem>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "E2eHarness.h"
#include "core/Config.h"
#include "core/HttpClient.h"
#include "login/websvc/LoginImageCache.h"
#include "login/websvc/Logic.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/ShellOpen.h"
#include "support/WndTestKit.h"

namespace e2e {

TEST_F(E2eTest, TheLoginPictureOpensItsLink) {
  StartTerminal();
  // The folder's client file enables pictures and the picture file is in "ad/".
  const std::string home = Terminal().Home();
  WritePrivateProfileStringW(u"source", u"LoginEnable", u"1", CString::FromUtf8(home + "/config/zkclt.ini"));
  std::filesystem::create_directories(home + "/ad");
  QImage picture(430, 50, QImage::Format_RGB32);
  picture.fill(QColor(30, 160, 90));
  ASSERT_TRUE(picture.save(QString::fromStdString(home + "/ad/100.png")));
  TerminalRun& t = Terminal();
  std::vector<CString> opened;
  SetOpenService([&](const CString& target) {
    opened.push_back(target);
    return true;
  });
  // The broker's login configuration brings its own picture record at start; the scenario's record
  // goes in after it, so that a late configuration reply cannot replace it.
  t.RunUntil([] {
    std::string text, link, path;
    LoginImageCache::GetInstance()->GetImage(LoginImageCache::kLoginPicture, 0, text, link, path);
    return !link.empty();
  }, 10s);
  LoginImageCache::GetInstance()->SetRecordsForTests(false, LoginImageCache::kLoginPicture,
                                                     {{"http://promo.example/spring", "Spring", "http://x/spring.png"}});

  CDlgLogin* login = t.Login();
  // The picture's producer says it is ready.
  login->PostMessage(CDlgLogin::kMsgPictureReady, LoginImageCache::kLoginPicture, 0);
  ASSERT_TRUE(t.RunUntil([&] { return !login->m_strPictureLink.IsEmpty(); }, 10s));
  EXPECT_TRUE(login->m_bPictureEnabled);
  const RECT spot = login->m_rcHot[CDlgLogin::kSpotPicture];
  const int x = (spot.left + spot.right) / 2, y = (spot.top + spot.bottom) / 2;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  input::Move(login->m_hWnd, x, y);
  // The hand shows once the move is handled (a loaded machine takes longer than a fixed pause).
  EXPECT_TRUE(t.RunUntil([] { return ::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND); }, 10s));
  input::Click(login->m_hWnd, x, y);
  ASSERT_TRUE(t.RunUntil([&] { return !opened.empty(); }, 10s));
  EXPECT_EQ(opened, std::vector<CString>{u"http://promo.example/spring"});
  const std::string png = t.RenderPng(login, "login-picture.png");
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(QImage(QString::fromStdString(png)).pixelColor(x, y), QColor(30, 160, 90));
  SetOpenService(nullptr);
  LoginImageCache::GetInstance()->SetRecordsForTests(false, LoginImageCache::kLoginPicture, {});
}

TEST_F(E2eTest, TheLoginConfigurationAddressIsAnswered) {
  StartTerminal();
  CConfig* config = CConfig::GetInstance();
  config->SetDemo(0);
  config->SetLoginAccount(u"80001", CString(), 0);  // the environment's [NEWS] address
  const CString url = Logic::GetInstance()->generanalloginconfigcenterurl(u"80001", u"demo123", 1);
  ASSERT_NE(url.Find(u"/loginApi?apiUser="), -1) << url.ToUtf8();
  std::string reply;
  int length = 0;
  ASSERT_EQ(CHttpClient::GetInstance()->Post("", url.ToUtf8().c_str(), "", reply, length, false, false, false), 0);
  // 80001 belongs to no customer, so the broker answers the switch to the other environment in
  // its own words, in the language the terminal asks in (traditional Chinese here).
  const QJsonObject error =
      QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object()["errors"].toArray().first().toObject();
  EXPECT_EQ(error["code"].toString(), u"10005") << reply;
  EXPECT_EQ(error["message"].toString(), u"沒有模擬賬戶") << reply;
}

}  // namespace e2e
