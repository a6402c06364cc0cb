#include "demoserver/ReportPageService.h"

#include <openssl/evp.h>

#include <cstdio>
#include <iterator>
#include <vector>

#include "demoserver/Broker.h"
#include "demoserver/DemoServer.h"

namespace demo {

namespace {

std::string ReportPageHtml(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" + title +
         "</title></head>\n<body style=\"font-family:sans-serif;font-size:13px;margin:12px\">\n<h3>" + title +
         "</h3>\n" + body + "</body>\n</html>\n";
}

HttpResponse ReportPageAnswer(int status, const std::string& title, const std::string& body) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/html;charset=UTF-8";
  response.body = ReportPageHtml(title, body);
  return response;
}

// Only this listener's own pages are landed on: never a redirect to elsewhere.
bool ReportPageOwnAddress(const std::string& url) {
  for (const char* host : {"http://127.0.0.1:", "http://localhost:"}) {
    const std::string h(host);
    if (url.compare(0, h.size(), h) != 0) continue;
    const std::size_t slash = url.find('/', h.size());
    return slash != std::string::npos && url.find_first_not_of("0123456789", h.size()) == slash;
  }
  return false;
}

bool ReportPageDigits(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A plain picture of `rgb` (0xRRGGBB), `width` x `height`, as a 24-bit BMP.
std::string ReportPageBmp(int width, int height, std::uint32_t rgb) {
  const int row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = std::uint32_t(row * height), size = 54 + pixels;
  std::string out;
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  };
  out += "BM";
  put(size, 4), put(0, 4), put(54, 4);                                   // file header
  put(40, 4), put(std::uint32_t(width), 4), put(std::uint32_t(height), 4);  // info header
  put(1, 2), put(24, 2), put(0, 4), put(pixels, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  std::string line;
  for (int x = 0; x < width; ++x) line += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char((rgb >> 16) & 0xFF)};
  line.resize(std::size_t(row), '\0');
  for (int y = 0; y < height; ++y) out += line;
  return out;
}

const char* const kReportNewsTitles[5] = {"Instant news", "News", "Economic calendar", "Market comment", "Live video"};

}  // namespace

std::string DigestText(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) || length != 16) return {};
  std::string out;
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned two = digest[i] < 100 ? digest[i] : digest[i] / 10u;
    out += char('0' + two / 10);
    out += char('0' + two % 10);
  }
  return out;
}

ReportPageService::ReportPageService(DemoServer& server) : server_(server) {
  server_.Http().Handle(kLandingPath, [this](const HttpRequest& r) { return Landing(r); });
  server_.Http().Handle(kTradeRecordPath, [this](const HttpRequest& r) { return TradeRecord(r); });
  server_.Http().Handle(kAccountReportPath, [this](const HttpRequest& r) { return AccountReport(r); });
  server_.Http().Handle(kLoginPicturesPath, [this](const HttpRequest& r) { return LoginPictures(r); });
  const struct {
    const char* path;
    int width, height;
    std::uint32_t colour;
  } pictures[] = {{"/ad/login.bmp", 430, 50, kLoginPictureColour},
                  {"/ad/top-real.bmp", 210, 25, kTopLogoRealColour},
                  {"/ad/top-demo.bmp", 210, 25, kTopLogoDemoColour}};
  for (const auto& p : pictures) {
    const std::string bmp = ReportPageBmp(p.width, p.height, p.colour);
    server_.Http().Handle(p.path, [bmp](const HttpRequest&) {
      HttpResponse response;
      response.contentType = "image/bmp";
      response.body = bmp;
      return response;
    });
  }
  std::vector<SitePage> site(std::begin(kAccountPages), std::end(kAccountPages));
  site.insert(site.end(), std::begin(kSitePages), std::end(kSitePages));
  for (const SitePage& page : site) {
    const std::string title = page.title;
    server_.Http().Handle(page.path, [title](const HttpRequest&) {
      return ReportPageAnswer(200, title, "<p id=\"page\">The " + title + " page of the demo broker.</p>\n");
    });
  }
  for (int i = 0; i < 5; ++i) {
    const std::string title = kReportNewsTitles[i];
    server_.Http().Handle(kNewsPaths[i], [title](const HttpRequest&) {
      return ReportPageAnswer(200, title, "<p id=\"news\">" + title + " of the demo broker.</p>\n");
    });
  }
}

std::string ReportPageService::LastAcceptedSession() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastAccepted_;
}

HttpResponse ReportPageService::Landing(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = SplitPairs(request.query);
  const std::string ticket = FormDecode(pairs["token"]);
  const std::string service = FormDecode(pairs["service"]);
  if (ticket.empty() || server_.WebSignOn().AccountOfTicket(ticket) == 0)
    return ReportPageAnswer(403, "Sign-on refused", "<p>The ticket is unknown or has expired.</p>\n");
  if (!ReportPageOwnAddress(service))
    return ReportPageAnswer(400, "Sign-on refused", "<p>The page asked for is not one of this site.</p>\n");
  HttpResponse response = ReportPageAnswer(302, "Signed on", "<p>Signed on.</p>\n");
  response.headers.emplace_back("Location", service);
  return response;
}

HttpResponse ReportPageService::TradeRecord(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = SplitPairs(request.query);
  const std::string session = FormDecode(pairs["AccountSessionID"]);
  if (!ReportPageDigits(session)) return ReportPageAnswer(403, "Trade record", "<p>No session.</p>\n");
  std::vector<VRM2_DATA_DEAL> deals;
  const DWORD account = server_.WithBroker([&](Broker& broker) {
    for (const auto& [login, a] : broker.Book().accounts)
      for (const std::string& token : a.tokens)
        if (DigestText(token) == session) {
          deals = broker.Book().DealsOf(login);
          return login;
        }
    return DWORD(0);
  });
  if (account == 0) return ReportPageAnswer(403, "Trade record", "<p>The session is unknown.</p>\n");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastAccepted_ = session;
  }
  std::string rows;
  char line[256];
  for (const VRM2_DATA_DEAL& d : deals) {
    std::snprintf(line, sizeof line, "<tr><td>%u</td><td>%s</td><td>%s</td><td>%.2f</td><td>%.5g</td></tr>\n",
                  unsigned(d.id), d.Symbol.ToUtf8().c_str(), d.direction == 1 ? "buy" : "sell", d.volume, d.price);
    rows += line;
  }
  return ReportPageAnswer(200, "Trade record " + std::to_string(account),
                          "<table id=\"deals\" border=\"1\">\n<tr><th>Deal</th><th>Symbol</th><th>Side</th>"
                          "<th>Lots</th><th>Price</th></tr>\n" + rows + "</table>\n");
}

HttpResponse ReportPageService::AccountReport(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = SplitPairs(request.query);
  const std::string session = FormDecode(pairs["AccountSessionID"]);
  if (!ReportPageDigits(session)) return ReportPageAnswer(403, "Account report", "<p>No session.</p>\n");
  AccountFigures figures;
  std::vector<_st_Data2_Pos> positions;
  const DWORD account = server_.WithBroker([&](Broker& broker) {
    for (const auto& [login, a] : broker.Book().accounts)
      for (const std::string& token : a.tokens)
        if (DigestText(token) == session) {
          figures = broker.Book().Figures(a);
          positions = broker.Book().PositionsOf(login);
          return login;
        }
    return DWORD(0);
  });
  if (account == 0) return ReportPageAnswer(403, "Account report", "<p>The session is unknown.</p>\n");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastAccepted_ = session;
  }
  char line[256];
  std::string body = "<table id=\"figures\" border=\"1\">\n";
  const std::pair<const char*, double> rows[] = {{"Balance", figures.balance},       {"Equity", figures.equity},
                                                 {"Margin", figures.margin},         {"Free margin", figures.freeMargin},
                                                 {"Floating profit", figures.floating}};
  for (const auto& [name, value] : rows) {
    std::snprintf(line, sizeof line, "<tr><th>%s</th><td>%.2f</td></tr>\n", name, value);
    body += line;
  }
  body += "</table>\n<table id=\"positions\" border=\"1\">\n<tr><th>Position</th><th>Symbol</th><th>Side</th>"
          "<th>Lots</th><th>Open price</th></tr>\n";
  for (const _st_Data2_Pos& p : positions) {
    std::snprintf(line, sizeof line, "<tr><td>%u</td><td>%s</td><td>%s</td><td>%.2f</td><td>%.5g</td></tr>\n",
                  unsigned(p.PositionId), p.symbol.ToUtf8().c_str(), p.direction == 1 ? "buy" : "sell", p.volume,
                  p.openPrice);
    body += line;
  }
  body += "</table>\n";
  return ReportPageAnswer(200, "Account report " + std::to_string(account), body);
}

HttpResponse ReportPageService::LoginPictures(const HttpRequest&) {
  const std::string base = "http://127.0.0.1:" + std::to_string(server_.HttpPort());
  auto record = [&](const char* image, const char* text) {
    return std::string("{\"link\":\"") + base + kPromotionPath + "\",\"text\":\"" + text + "\",\"image\":\"" + base +
           image + "\"}";
  };
  HttpResponse response;
  response.body = "{\"code\":\"success\",\"data\":{\"login\":" + record("/ad/login.bmp", "Demo broker") +
                  ",\"topLogo\":{\"real\":" + record("/ad/top-real.bmp", "Real accounts") +
                  ",\"demo\":" + record("/ad/top-demo.bmp", "Demo accounts") + "}}}";
  return response;
}

}  // namespace demo
