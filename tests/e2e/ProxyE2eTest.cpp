// The trade connection through the proxy the environment's server file names.
#include <gtest/gtest.h>

#include <algorithm>

#include "E2eHarness.h"
#include "demoserver/BrokerJournal.h"
#include "platform/win/PrivateProfile.h"
#include "platform/wire/SessionCommands.h"
#include "shell/frame/MainFrame.h"
#include "support/TunnelProxyStub.h"

namespace e2e {
namespace {

class ProxyE2e : public E2eTest {};

TEST_F(ProxyE2e, TheLoginGoesThroughTheSocks5ProxyOfTheServerFile) {
  TunnelProxyStub proxy(TunnelProxyStub::Kind::kSocks5, "trader", "secret");
  StartTerminal();
  TerminalRun& t = Terminal();
  // The server file of the environment the login chooses (the demo account's).
  const CString file = CString::FromUtf8(t.Home() + "/config/zksvrdemo.ini");
  const CString port = CString::FromUtf8(std::to_string(proxy.Port()));
  for (const auto& [key, value] : {std::pair<const char16_t*, CString>{u"nType", u"2"}, {u"Addr", u"127.0.0.1"},
                                   {u"Port", port}, {u"Name", u"trader"}, {u"Password", u"secret"}})
    WritePrivateProfileStringW(u"SetWeb", key, value, file);

  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  // Both trade sessions went through it: the trade server's and the message server's.
  const std::string trade = "127.0.0.1:" + std::to_string(Broker().Ports().trade);
  const std::string message = "127.0.0.1:" + std::to_string(Broker().Ports().message);
  const std::vector<std::string> targets = proxy.Targets();
  EXPECT_EQ(proxy.Tunnels(), int(targets.size()));
  EXPECT_NE(std::find(targets.begin(), targets.end(), trade), targets.end());
  for (const std::string& target : targets) EXPECT_TRUE(target == trade || target == message) << target;
  const size_t logins = Broker().Server().WithBroker(
      [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN).size(); });
  EXPECT_EQ(logins, 1u);
  EXPECT_FALSE(t.RenderPng(t.Frame(), "e2e-proxy-frame.png").empty());
}

}  // namespace
}  // namespace e2e
