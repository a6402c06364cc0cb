// ReportPageService: the demo broker's report site on the HTTP listener: the small news, calendar,
// comment and video pages the client file's [URL] keys name, the sign-on landing "/rgsLogin.rgs"
// (a ticket of "sso/register" leads on to the page the request names) and the trade-record page
// "/tradeRecord.do", which lists the day's deals of the account whose login token the request's
// AccountSessionID digests, and "/accountReport.do", that account's figures and open positions;
// besides, the account pages the landing leads to and the site pages the client file names.
// DemoServer owns one; its handlers run on the HTTP threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "demoserver/HttpService.h"

namespace demo {

class DemoServer;

class ReportPageService {
 public:
  static constexpr char kLandingPath[] = "/rgsLogin.rgs";
  static constexpr char kTradeRecordPath[] = "/tradeRecord.do";
  // The account report (balance, equity, margin, the open positions) of the session's account.
  static constexpr char kAccountReportPath[] = "/accountReport.do";
  // The pages of the client file's keys NewsInstant, NewsSsjp, NewsCjrl, NewsComment, NewsVideo.
  static constexpr const char* kNewsPaths[5] = {"/news/instant.html", "/news/ssjp.html", "/news/cjrl.html",
                                                "/news/comment.html", "/news/video.html"};
  static constexpr const char* kNewsKeys[5] = {"NewsInstant", "NewsSsjp", "NewsCjrl", "NewsComment", "NewsVideo"};

  // A page of the site: its path and title, and the client file's [URL] key that names it (none
  // for the account pages, which the sign-on landing leads to).
  struct SitePage {
    const char* key;
    const char* path;
    const char* title;
  };
  static constexpr SitePage kAccountPages[] = {
      {"", "/fundDepositOnline.do", "Deposit"},        {"", "/fundDrawings.do", "Withdrawal"},
      {"", "/updatePassWord.do", "Change password"},   {"", "/personaInfo.do", "Personal details"},
      {"", "/recommendActivity.do", "Recommend a friend"}, {"", "/index.do", "Customer centre"},
  };
  static constexpr SitePage kSitePages[] = {
      {"RegReal", "/site/register-real.html", "Open a real account"},
      {"RegDemo", "/site/register-demo.html", "Open a demo account"},
      {"ForgetPwd", "/site/forgot-password.html", "Forgotten password"},
      {"CommonQuestion", "/site/questions.html", "Common questions"},
      {"LiveRoom", "/site/live-room.html", "Live room"},
      {"OnlineService", "/site/service.html", "Online service"},
      {"QQService", "/site/messenger.html", "Messenger service"},
      {"", "/site/promotion.html", "Promotion"},
  };

  // The login configuration's pictures: "/loginConfig/pictures" names the login window's picture
  // and the top logo's advert of each environment (plain-coloured pictures of these colours,
  // 0xRRGGBB, served as BMP below "/ad/"), each leading to the promotion page.
  static constexpr char kLoginPicturesPath[] = "/loginConfig/pictures";
  static constexpr char kPromotionPath[] = "/site/promotion.html";  // also a site page
  static constexpr std::uint32_t kLoginPictureColour = 0x1EA05A;
  static constexpr std::uint32_t kTopLogoRealColour = 0xC8781E;
  static constexpr std::uint32_t kTopLogoDemoColour = 0x2878C8;

  explicit ReportPageService(DemoServer& server);

  // The AccountSessionID of the last trade-record or account-report request that was accepted ("" before); any thread.
  std::string LastAcceptedSession() const;

 private:
  HttpResponse Landing(const HttpRequest& request);
  HttpResponse TradeRecord(const HttpRequest& request);
  HttpResponse AccountReport(const HttpRequest& request);
  HttpResponse LoginPictures(const HttpRequest& request);

  DemoServer& server_;
  mutable std::mutex mutex_;
  std::string lastAccepted_;
};

// The digest text of `text` as the terminal writes it: the 16 MD5 bytes as two decimal digits
// each (a byte of 100-255 gives the first two digits of its decimal form), 32 digits.
std::string DigestText(const std::string& text);

}  // namespace demo
