/*
 * Turns an argument list and an accounts file into a filled BrokerOptions, refusing bad input with
 * one line of text. ParseBrokerOptions walks the arguments from left to right and writes accepted
 * values straight into the caller's struct, so after a failure the struct still holds what came
 * before the bad argument. The accounts file is read when its option is met and handed as text to
 * ParseAccounts, which appends to the same struct. Numbers go through two small parsers that leave
 * their output untouched on failure.
 */
#include "demoserver/BrokerOptions.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace demo {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T min, T max, T* out) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes no leading blank or plus sign, and p != end refuses trailing text, so "50x"
  // and an empty string both fail. Both limits are inclusive.
  if (ec != std::errc() || p != end || value < min || value > max) return false;
  *out = value;
  return true;
}

bool ParseMoney(const std::string& text, double* out) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan". A NaN compares false with both limits and would pass
  // without the isfinite test.
  if (ec != std::errc() || p != end || !std::isfinite(value) || value < 0 || value > 1e12) return false;
  *out = value;
  return true;
}

}  // namespace

bool ParseBrokerOptions(const std::vector<std::string>& args, BrokerOptions* options, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances the loop's own i, so the loop's ++i then steps over the value: for {"--seed", "7",
    // "--port", "0"} i goes 0, 1, 2. arg stays bound to the option's name, which the messages rely
    // on.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--weekend-closed") {
      options->setup.weekendClosed = true;
    } else if (arg == "--seed") {
      if (!value(&v)) return false;
      // The comma expression stores the message first and then returns false; the same form is
      // used throughout. The type is spelled out because the literal 0 would not deduce as the
      // 64-bit type.
      if (!ParseNumber<std::uint64_t>(v, 0, UINT64_MAX, &options->setup.seed)) return *error = "bad --seed: " + v, false;
    } else if (arg == "--port") {
      // Read as an int and range-checked before narrowing, so 70000 is refused instead of
      // wrapping. The ceiling leaves room for the ports at P + 1 and P + 2.
      int port = 0;
      if (!value(&v)) return false;
      if (!ParseNumber(v, 0, 65532, &port)) return *error = "bad --port (0-65532): " + v, false;
      options->port = WORD(port);
    } else if (arg == "--page-size") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, 1, 100000, &options->setup.pageSize)) return *error = "bad --page-size: " + v, false;
    } else if (arg == "--order-delay") {
      int delay = 0;
      if (!value(&v)) return false;
      if (!ParseNumber(v, 0, 255, &delay)) return *error = "bad --order-delay (0-255): " + v, false;
      options->setup.orderDelay = BYTE(delay);
    } else if (arg == "--market-band") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, 1, 65535, &options->setup.marketBand)) return *error = "bad --market-band (1-65535): " + v, false;
    } else if (arg == "--max-orders") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, 1, 100000, &options->setup.maxRestingOrders)) return *error = "bad --max-orders: " + v, false;
    } else if (arg == "--max-connections") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, 1, 100000, &options->setup.maxConnections)) return *error = "bad --max-connections: " + v, false;
    } else if (arg == "--login-timeout") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, 1, 3600, &options->setup.loginTimeout)) return *error = "bad --login-timeout: " + v, false;
    } else if (arg == "--web-sid-ttl") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, 1, 30 * 86400, &options->setup.webSidTtl)) return *error = "bad --web-sid-ttl: " + v, false;
    } else if (arg == "--client-home") {
      if (!value(&options->clientHome)) return false;
      if (options->clientHome.empty()) return *error = "--client-home needs a folder", false;
    } else if (arg == "--upload-dir") {
      if (!value(&options->setup.uploadDir)) return false;
      if (options->setup.uploadDir.empty()) return *error = "--upload-dir needs a folder", false;
    } else if (arg == "--offer-version") {
      if (!value(&options->setup.offerVersion)) return false;
      const std::string& v = options->setup.offerVersion;
      // Any mix of digits and dots passes, such as "1.2.3"; "v1.2" does not.
      if (v.empty() || v.find_first_not_of("0123456789.") != std::string::npos)
        return *error = "bad --offer-version (digits and dots): " + v, false;
    } else if (arg == "--update-dir") {
      if (!value(&options->setup.updateDir)) return false;
      if (options->setup.updateDir.empty()) return *error = "--update-dir needs a folder", false;
    } else if (arg == "--force-update") {
      options->setup.forceUpdate = true;
    } else if (arg == "--accounts") {
      if (!value(&options->accountsFile)) return false;
      std::ifstream in(options->accountsFile, std::ios::binary);
      if (!in) return *error = "cannot read " + options->accountsFile, false;
      std::stringstream text;
      // An empty file sets the fail bit of text, but str() still returns an empty string, so it
      // counts as a file with no accounts.
      text << in.rdbuf();
      std::string why;
      if (!ParseAccounts(text.str(), &options->setup.extraAccounts, &why)) {
        return *error = options->accountsFile + ": " + why, false;
      }
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

bool ParseAccounts(const std::string& text, std::vector<AccountSpec>* accounts, std::string* error) {
  std::set<DWORD> taken;
  // Starting with the built-in logins lets one set catch both a clash with them and a repeat
  // within the text.
  for (const AccountSpec& a : DefaultAccounts()) taken.insert(a.login);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Tested on the first word, so an indented '#' line is skipped too. Skipped lines still count
    // in number, which keeps messages in step with the file.
    if (w.empty() || w[0][0] == '#') continue;
    AccountSpec spec;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (w.size() < 2 || w.size() > 4) return *error = where + "expected <account> <password> [<balance>] [disabled]", false;
    // A leading zero is refused although it would parse: "080010" would become 80010, while the
    // login name is the number's decimal text.
    if (w[0][0] == '0' || !ParseNumber<DWORD>(w[0], 1, 0xFFFFFFFFu, &spec.login)) {
      return *error = where + "bad account number " + w[0], false;
    }
    if (!taken.insert(spec.login).second) return *error = where + "account " + w[0] + " is already defined", false;
    spec.password = w[1];
    for (std::size_t k = 2; k < w.size(); ++k) {
      if (w[k] == "disabled") spec.enabled = false;
      else if (k == 2 && ParseMoney(w[k], &spec.balance)) continue;
      else return *error = where + "bad field " + w[k], false;
    }
    accounts->push_back(spec);
  }
  return true;
}

}  // namespace demo
