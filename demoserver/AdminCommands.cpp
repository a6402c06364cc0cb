/*
 * Splits a line into words and carries out the command on the broker. A chain of tests checks
 * name, word count and number ranges together, so a line that fails them mostly falls through to
 * the closing error. Numbers are range-checked before they are narrowed to the broker's types, and
 * the outcome is returned as text for the operator.
 */
#include "demoserver/AdminCommands.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

namespace demo {

namespace {

// The whole text must be one decimal number within min and max: "12x" stops before the end and
// fails, as do an empty text and a leading "+". On failure out keeps its old value.
bool Number(const std::string& text, long long min, long long max, long long* out) {
  long long v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < min || v > max) return false;
  *out = v;
  return true;
}

// Ten significant digits without trailing zeros, which hides binary rounding: 0.1 + 0.2 prints as
// 0.3.
std::string Figure(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// The account's positions, resting orders and deals as one JSON object (symbols are plain ASCII
// names of the catalogue, written as they are).
std::string BookOf(const BrokerBook& book, DWORD account) {
  std::string out = "{\"positions\":[";
  // Empty before the first element and a comma after it; it is reset for each array, so an empty
  // array stays "[]".
  const char* sep = "";
  for (const _st_Data2_Pos& p : book.PositionsOf(account)) {
    // The std::string conversion is needed because two character pointers cannot be added.
    out += sep + std::string("{\"id\":") + std::to_string(p.PositionId) + ",\"symbol\":\"" + p.symbol.ToUtf8() +
           "\",\"side\":" + std::to_string(int(p.direction)) + ",\"lots\":" + Figure(p.volume) +
           ",\"price\":" + Figure(p.openPrice) + ",\"sl\":" + Figure(p.StopLoss) + ",\"tp\":" + Figure(p.TakeProfit) + "}";
    sep = ",";
  }
  out += "],\"orders\":[";
  sep = "";
  for (const VRM2_DATA_ORDER& o : book.OrdersOf(account)) {
    out += sep + std::string("{\"id\":") + std::to_string(o.id) + ",\"symbol\":\"" + o.symbol.ToUtf8() +
           "\",\"side\":" + std::to_string(int(o.direction)) + ",\"type\":" + std::to_string(int(o.type)) +
           ",\"lots\":" + Figure(o.volume) + ",\"price\":" + Figure(o.price) + "}";
    sep = ",";
  }
  out += "],\"deals\":[";
  sep = "";
  for (const VRM2_DATA_DEAL& d : book.DealsOf(account)) {
    out += sep + std::string("{\"id\":") + std::to_string(d.id) + ",\"position\":" + std::to_string(d.posid) +
           ",\"symbol\":\"" + d.Symbol.ToUtf8() + "\",\"side\":" + std::to_string(int(d.direction)) +
           ",\"reason\":" + std::to_string(int(d.Reason)) + ",\"lots\":" + Figure(d.volume) +
           ",\"price\":" + Figure(d.price) + "}";
    sep = ",";
  }
  return out + "]}";
}

}  // namespace

std::string RunAdminCommand(Broker& broker, const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  // Extraction skips runs of blanks, so no word is empty, and an argument cannot contain a blank.
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty()) return "error: empty command";
  const std::string& cmd = w[0];
  long long a = 0, b = 0;
  TradeServer& trade = broker.Trade();
  // Leaves the parsed number in a for the command's body. The range 1 to 0xFFFFFFFF lets the later
  // DWORD casts keep the full value.
  auto account = [&](std::size_t i) { return w.size() > i && Number(w[i], 1, 0xFFFFFFFFLL, &a); };
  // The upper limit is 365 days, 31536000 seconds.
  if (cmd == "ignore-logins" && w.size() == 2 && Number(w[1], 0, 86400LL * 365, &a)) {
    trade.IgnoreLogins(a);
    return "ok";
  }
  if (cmd == "drop" && w.size() == 2 && account(1)) {
    return trade.DropAccount(DWORD(a)) ? "ok" : "error: account " + w[1] + " is not logged in";
  }
  if (cmd == "drop-next" && w.size() == 3 && account(1)) {
    using Point = TradeServer::DropPoint;
    // The value -1 marks an unknown word; kNone cannot serve for that, since "off" asks for it.
    const Point point = w[2] == "before" ? Point::kBeforeExecuting : w[2] == "after" ? Point::kAfterExecuting
                        : w[2] == "hold"   ? Point::kHold
                        : w[2] == "silent" ? Point::kSilent
                        : w[2] == "off"    ? Point::kNone
                                           : Point(-1);
    if (point == Point(-1)) return "error: drop-next takes before, after, hold, silent or off";
    trade.DropOnNextRequest(DWORD(a), point);
    return "ok";
  }
  if (cmd == "release-held" && w.size() == 1) return "ok " + std::to_string(trade.ReleaseHeld());
  if ((cmd == "disable" || cmd == "enable") && w.size() == 2 && account(1)) {
    return trade.SetAccountEnabled(DWORD(a), cmd == "enable") ? "ok" : "error: no account " + w[1];
  }
  if (cmd == "force-logout" && (w.size() == 2 || w.size() == 3) && account(1)) {
    // Without a third word the reason sent is 0.
    b = 0;
    if (w.size() == 3 && !Number(w[2], 0, 0xFFFFFFFFLL, &b)) return "error: bad reason " + w[2];
    return trade.ForceLogout(DWORD(a), DWORD(b)) ? "ok" : "error: account " + w[1] + " is not logged in";
  }
  if (cmd == "delete-symbol" && w.size() == 2) {
    const VRM2_DATA_SYMBOL* symbol = broker.Book().FindSymbolByName(CString::FromUtf8(w[1]));
    // The null test runs before the id is read, and a failed deletion gives the same error as an
    // unknown name.
    return symbol && trade.DeleteSymbol(symbol->id) ? "ok" : "error: no symbol " + w[1];
  }
  if (cmd == "book" && w.size() == 2 && account(1)) {
    if (!broker.Book().FindAccount(DWORD(a))) return "error: no account " + w[1];
    return "ok " + BookOf(broker.Book(), DWORD(a));
  }
  // Codes span the full signed 32-bit range, negative ones included, so the cast to int loses
  // nothing.
  if (cmd == "status-code" && w.size() == 2 && Number(w[1], -0x80000000LL, 0x7FFFFFFFLL, &a)) {
    return "ok " + std::to_string(broker.Messages().PushStatusCode(int(a)));
  }
  // Known commands with bad arguments end here too: "drop 0" fails the account range and is
  // reported as malformed.
  return "error: unknown or malformed command: " + line;
}

}  // namespace demo
