/*
 * Answers the demo broker's web pages: the sign-on landing, an account's deals and positions,
 * simple title pages, and the JSON and bitmaps for the login pictures. The constructor registers a
 * handler for each path, and those handlers build their HTML through the helpers in the unnamed
 * namespace, with words looked up in the language of the request. The two account pages recognise
 * a session by digesting the tokens of the broker's accounts with DigestText and comparing the
 * results. Both then record the accepted session under the mutex, where LastAcceptedSession reads
 * it.
 */
#include "demoserver/ReportPageService.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "demoserver/Broker.h"
#include "demoserver/BrokerWords.h"
#include "demoserver/DemoServer.h"

namespace demo {

namespace {

// The language of a page as an HTML lang attribute.
const char* ReportPageLang(int language) {
  // A language other than the two Chinese ones falls through to "en".
  return language == kSimplifiedChinese ? "zh-CN" : language == kTraditionalChinese ? "zh-TW" : "en";
}

// The title is used twice, in the head and as the heading; the body is markup the caller has
// already built.
std::string ReportPageHtml(const std::string& title, const std::string& body, int language) {
  return "<!DOCTYPE html>\n<html lang=\"" + std::string(ReportPageLang(language)) +
         "\">\n<head><meta charset=\"utf-8\"><title>" + title +
         "</title></head>\n<body style=\"font-family:sans-serif;font-size:13px;margin:12px\">\n<h3>" + title +
         "</h3>\n" + body + "</body>\n</html>\n";
}

HttpResponse ReportPageAnswer(int status, const std::string& title, const std::string& body, int language) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/html;charset=UTF-8";
  response.body = ReportPageHtml(title, body, language);
  return response;
}

// A page of one paragraph: its title and the paragraph's words, in the language asked.
HttpResponse ReportPageMessage(int status, const char* title, const char* words, int language) {
  // Both title and words are English keys for BrokerWord, so callers pass the English text
  // whatever the language.
  return ReportPageAnswer(status, BrokerWord(title, language), "<p>" + BrokerWord(words, language) + "</p>\n", language);
}

// "%s" of a table word replaced by `value`.
std::string ReportPageFill(const std::string& pattern, const std::string& value) {
  // Replaces the first "%s" only, by joining strings, so a percent sign in the value stays as it
  // is. For "The %s page", at is 4: the first four characters are kept and two are skipped. A
  // pattern without the mark comes back unchanged.
  const std::size_t at = pattern.find("%s");
  return at == std::string::npos ? pattern : pattern.substr(0, at) + value + pattern.substr(at + 2);
}

// A price at its product's digits (the broker's symbol table; 5 for a symbol it does not know).
std::string ReportPagePrice(double price, int digits) {
  char text[64];
  // The clamp matters at the low end: printf treats a negative precision as if none were given and
  // would print six decimals. With 5 digits, 1.5 becomes "1.50000".
  std::snprintf(text, sizeof text, "%.*f", std::clamp(digits, 0, 10), price);
  return text;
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

// Checks the form DigestText produces, 16 bytes at two decimal digits each, before a session is
// looked up.
bool ReportPageDigits(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A plain picture of `rgb` (0xRRGGBB), `width` x `height`, as a 24-bit BMP.
std::string ReportPageBmp(int width, int height, std::uint32_t rgb) {
  // BMP rows are padded to a multiple of four bytes: a width of 430 needs 1290 bytes and takes
  // 1292, so 50 rows make 64600 bytes of pixels.
  const int row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = std::uint32_t(row * height), size = 54 + pixels;
  std::string out;
  // Writes the low byte first, as the format requires, whatever the byte order of the machine.
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  };
  out += "BM";
  // The pixels start at 54, after the 14 bytes of this header and the 40 of the next.
  put(size, 4), put(0, 4), put(54, 4);                                   // file header
  put(40, 4), put(std::uint32_t(width), 4), put(std::uint32_t(height), 4);  // info header
  put(1, 2), put(24, 2), put(0, 4), put(pixels, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  std::string line;
  // A 24-bit pixel is stored blue, green, red, so the low byte of rgb goes first.
  for (int x = 0; x < width; ++x) line += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char((rgb >> 16) & 0xFF)};
  line.resize(std::size_t(row), '\0');
  // The format stores rows bottom-up, which makes no difference here because all rows are equal.
  for (int y = 0; y < height; ++y) out += line;
  return out;
}

// Matched by index with kNewsPaths, so both must keep the same order. The texts are also the keys
// for BrokerWord.
const char* const kReportNewsTitles[5] = {"Instant news", "News", "Economic calendar", "Market comment", "Live video"};

}  // namespace

// Turns the MD5 of the text into 32 decimal digits, two for each byte. A byte of 100 or more loses
// its last digit: 255 gives "25", 7 gives "07" and 99 stays "99". Sessions are compared with this
// exact form, so a change here stops existing ones from matching.
std::string DigestText(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The empty result of a failed digest equals no session, since ReportPageDigits has already
  // required 32 digits.
  if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) || length != 16) return {};
  std::string out;
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned two = digest[i] < 100 ? digest[i] : digest[i] / 10u;
    out += char('0' + two / 10);
    out += char('0' + two % 10);
  }
  return out;
}

// The first four handlers capture this, so the object must stay alive as long as they can be
// called. The others hold copies of what they need.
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
    // Each picture is drawn once here, and its handler keeps the bytes by value, so a request only
    // copies them.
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
    // A copy for the handler to own: page refers into the local vector, which is gone when the
    // constructor returns.
    const std::string english = page.title;
    server_.Http().Handle(page.path, [english](const HttpRequest& request) {
      // A query without a locale reads as an empty string here, and AskedLanguage also gets the
      // request itself to decide from.
      const int language = AskedLanguage(request, SplitPairs(request.query)["locale"]);
      const std::string title = BrokerWord(english, language);
      return ReportPageAnswer(200, title,
                              "<p id=\"page\">" + ReportPageFill(BrokerWord("The %s page of the demo broker.", language), title) +
                                  "</p>\n",
                              language);
    });
  }
  for (int i = 0; i < 5; ++i) {
    const std::string english = kReportNewsTitles[i];
    server_.Http().Handle(kNewsPaths[i], [english](const HttpRequest& request) {
      const int language = AskedLanguage(request, SplitPairs(request.query)["locale"]);
      const std::string title = BrokerWord(english, language);
      return ReportPageAnswer(
          200, title, "<p id=\"news\">" + ReportPageFill(BrokerWord("%s of the demo broker.", language), title) + "</p>\n",
          language);
    });
  }
}

std::string ReportPageService::LastAcceptedSession() const {
  // The handlers write this string under the same mutex; the copy returned is made before the lock
  // is released.
  std::lock_guard<std::mutex> lock(mutex_);
  return lastAccepted_;
}

// Exchanges a sign-on ticket for a redirect to the page asked for. The language is settled first
// so that refusals use it too, and the ticket is checked before the address.
HttpResponse ReportPageService::Landing(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = SplitPairs(request.query);
  const std::string ticket = FormDecode(pairs["token"]);
  const std::string service = FormDecode(pairs["service"]);
  const int language = AskedLanguage(request, FormDecode(pairs["lang"]));
  // Account 0 stands for no account, so an unknown ticket ends here.
  if (ticket.empty() || server_.WebSignOn().AccountOfTicket(ticket) == 0)
    return ReportPageMessage(403, "Sign-on refused", "The ticket is unknown or has expired.", language);
  if (!ReportPageOwnAddress(service))
    return ReportPageMessage(400, "Sign-on refused", "The page asked for is not one of this site.", language);
  HttpResponse response = ReportPageMessage(302, "Signed on", "Signed on", language);
  response.headers.emplace_back("Location", service);
  return response;
}

// Finds the account whose token digests to the session, copies its deals, and formats them after
// the broker call has returned.
HttpResponse ReportPageService::TradeRecord(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = SplitPairs(request.query);
  const std::string session = FormDecode(pairs["AccountSessionID"]);
  const int language = AskedLanguage(request, FormDecode(pairs["locale"]));
  if (!ReportPageDigits(session)) return ReportPageMessage(403, "Trade record", "No session.", language);
  std::vector<VRM2_DATA_DEAL> deals;
  std::vector<int> digits;  // each deal's product's
  // Every token is digested until one matches, as the session can't be turned back into its token.
  // The symbol pointers are used only inside this call; the deals and digits are copied out.
  const DWORD account = server_.WithBroker([&](Broker& broker) {
    for (const auto& [login, a] : broker.Book().accounts)
      for (const std::string& token : a.tokens)
        if (DigestText(token) == session) {
          deals = broker.Book().DealsOf(login);
          for (const VRM2_DATA_DEAL& d : deals) {
            const VRM2_DATA_SYMBOL* symbol = broker.Book().FindSymbolByName(d.Symbol);
            digits.push_back(symbol ? symbol->Digits : 5);
          }
          return login;
        }
    // Means that no token matched. The cast gives both returns the one type the lambda's deduced
    // result needs.
    return DWORD(0);
  });
  if (account == 0) return ReportPageMessage(403, "Trade record", "The session is unknown.", language);
  {
    // Reached only by a session that matched, so a refused one never replaces the last accepted.
    // The block ends the lock before the page is built.
    std::lock_guard<std::mutex> lock(mutex_);
    lastAccepted_ = session;
  }
  const auto word = [language](const char* english) { return BrokerWord(english, language); };
  std::string rows;
  char line[256];
  for (std::size_t i = 0; i < deals.size(); ++i) {
    const VRM2_DATA_DEAL& d = deals[i];
    // The temporary strings behind the c_str() calls live until the end of this statement, long
    // enough for snprintf. digits[i] belongs to deals[i] because both were filled in the same
    // order.
    std::snprintf(line, sizeof line, "<tr><td>%u</td><td>%s</td><td>%s</td><td>%.2f</td><td>%s</td></tr>\n",
                  unsigned(d.id), d.Symbol.ToUtf8().c_str(), word(d.direction == 1 ? "buy" : "sell").c_str(), d.volume,
                  ReportPagePrice(d.price, digits[i]).c_str());
    rows += line;
  }
  return ReportPageAnswer(200, word("Trade record") + " " + std::to_string(account),
                          "<table id=\"deals\" border=\"1\">\n<tr><th>" + word("Deal") + "</th><th>" + word("Symbol") +
                              "</th><th>" + word("Side") + "</th><th>" + word("Lots") + "</th><th>" + word("Price") +
                              "</th></tr>\n" + rows + "</table>\n",
                          language);
}

// Follows the same session steps as TradeRecord, but takes the figures and the open positions in a
// single broker call.
HttpResponse ReportPageService::AccountReport(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = SplitPairs(request.query);
  const std::string session = FormDecode(pairs["AccountSessionID"]);
  const int language = AskedLanguage(request, FormDecode(pairs["locale"]));
  if (!ReportPageDigits(session)) return ReportPageMessage(403, "Account report", "No session.", language);
  AccountFigures figures;
  std::vector<_st_Data2_Pos> positions;
  std::vector<int> digits;  // each position's product's
  const DWORD account = server_.WithBroker([&](Broker& broker) {
    for (const auto& [login, a] : broker.Book().accounts)
      for (const std::string& token : a.tokens)
        if (DigestText(token) == session) {
          figures = broker.Book().Figures(a);
          positions = broker.Book().PositionsOf(login);
          for (const _st_Data2_Pos& p : positions) {
            const VRM2_DATA_SYMBOL* symbol = broker.Book().FindSymbolByName(p.symbol);
            digits.push_back(symbol ? symbol->Digits : 5);
          }
          return login;
        }
    return DWORD(0);
  });
  if (account == 0) return ReportPageMessage(403, "Account report", "The session is unknown.", language);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastAccepted_ = session;
  }
  const auto word = [language](const char* english) { return BrokerWord(english, language); };
  char line[256];
  std::string body = "<table id=\"figures\" border=\"1\">\n";
  // The names are BrokerWord keys as well as row headings; the order here is the order on the
  // page.
  const std::pair<const char*, double> rows[] = {{"Balance", figures.balance},       {"Equity", figures.equity},
                                                 {"Margin", figures.margin},         {"Free margin", figures.freeMargin},
                                                 {"Floating profit", figures.floating}};
  for (const auto& [name, value] : rows) {
    std::snprintf(line, sizeof line, "<tr><th>%s</th><td>%.2f</td></tr>\n", word(name).c_str(), value);
    body += line;
  }
  body += "</table>\n<table id=\"positions\" border=\"1\">\n<tr><th>" + word("Position") + "</th><th>" + word("Symbol") +
          "</th><th>" + word("Side") + "</th><th>" + word("Lots") + "</th><th>" + word("Open price") + "</th></tr>\n";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const _st_Data2_Pos& p = positions[i];
    std::snprintf(line, sizeof line, "<tr><td>%u</td><td>%s</td><td>%s</td><td>%.2f</td><td>%s</td></tr>\n",
                  unsigned(p.PositionId), p.symbol.ToUtf8().c_str(), word(p.direction == 1 ? "buy" : "sell").c_str(),
                  p.volume, ReportPagePrice(p.openPrice, digits[i]).c_str());
    body += line;
  }
  body += "</table>\n";
  return ReportPageAnswer(200, word("Account report") + " " + std::to_string(account), body, language);
}

HttpResponse ReportPageService::LoginPictures(const HttpRequest& request) {
  const std::string base = "http://127.0.0.1:" + std::to_string(server_.HttpPort());
  const int language = AskedLanguage(request, SplitPairs(request.query)["lang"]);
  // Each record shares the promotion link; its image must be one of the picture paths registered
  // in the constructor.
  auto record = [&](const char* image, const char* text) {
    return std::string("{\"link\":\"") + base + kPromotionPath + "\",\"text\":\"" + BrokerWord(text, language) +
           "\",\"image\":\"" + base + image + "\"}";
  };
  HttpResponse response;
  // The three closing braces end topLogo, data and the whole object, in that order.
  response.body = "{\"code\":\"success\",\"data\":{\"login\":" + record("/ad/login.bmp", "Demo broker") +
                  ",\"topLogo\":{\"real\":" + record("/ad/top-real.bmp", "Real accounts") +
                  ",\"demo\":" + record("/ad/top-demo.bmp", "Demo accounts") + "}}}";
  return response;
}

}  // namespace demo
