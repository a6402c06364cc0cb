// The command line of vrm2-demo-server and the accounts file it may name.
#include <gtest/gtest.h>

#include "demoserver/BrokerOptions.h"

namespace {

using demo::AccountSpec;

// An empty command line must succeed and leave every default in place; the second half then sets
// each option to a value different from its default, so an option that is parsed but not stored is
// noticed.
TEST(BrokerOptions, ValuesAndDefaults) {
  demo::BrokerOptions defaults;
  std::string error;
  ASSERT_TRUE(demo::ParseBrokerOptions({}, &defaults, &error));
  EXPECT_EQ(defaults.port, 18600);
  EXPECT_EQ(defaults.setup.pageSize, 50);
  EXPECT_EQ(defaults.setup.orderDelay, 0);
  EXPECT_FALSE(defaults.setup.weekendClosed);
  EXPECT_EQ(defaults.setup.maxRestingOrders, 200);
  EXPECT_EQ(defaults.setup.maxConnections, 256);
  EXPECT_EQ(defaults.setup.loginTimeout, 10);
  EXPECT_EQ(defaults.setup.uploadDir, "");
  EXPECT_EQ(defaults.setup.offerVersion, "");
  EXPECT_FALSE(defaults.setup.forceUpdate);
  EXPECT_EQ(defaults.setup.webSidTtl, 3600);
  // Zero is reached only by leaving the option out: an explicit --market-band 0 is among the
  // refused values in the next test.
  EXPECT_EQ(defaults.setup.marketBand, 0);
  EXPECT_EQ(defaults.setup.updateDir, "");

  demo::BrokerOptions o;
  // The seed is 2^64 - 1, the largest unsigned 64-bit value, so parsing through a signed or
  // narrower type would fail. --weekend-closed and --force-update take no value; the argument
  // after each must be read as the next option.
  ASSERT_TRUE(demo::ParseBrokerOptions({"--seed", "18446744073709551615", "--port", "0", "--page-size", "5",
                                        "--order-delay", "3", "--market-band", "500", "--weekend-closed", "--max-orders", "7",
                                        "--max-connections", "9", "--login-timeout", "30", "--upload-dir", "/tmp/up",
                                        "--offer-version", "9.0.0", "--force-update", "--web-sid-ttl", "60",
                                        "--update-dir", "/tmp/packages"},
                                       &o, &error))
      << error;
  EXPECT_EQ(o.setup.seed, 18446744073709551615ull);
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.setup.pageSize, 5);
  EXPECT_EQ(o.setup.orderDelay, 3);
  EXPECT_EQ(o.setup.marketBand, 500);
  EXPECT_TRUE(o.setup.weekendClosed);
  EXPECT_EQ(o.setup.maxRestingOrders, 7);
  EXPECT_EQ(o.setup.maxConnections, 9);
  EXPECT_EQ(o.setup.loginTimeout, 30);
  EXPECT_EQ(o.setup.uploadDir, "/tmp/up");
  EXPECT_EQ(o.setup.offerVersion, "9.0.0");
  EXPECT_TRUE(o.setup.forceUpdate);
  EXPECT_EQ(o.setup.webSidTtl, 60);
  EXPECT_EQ(o.setup.updateDir, "/tmp/packages");
}

// Covers numbers just outside a range, such as an order delay of 256 or a market band of 65536,
// trailing characters as in 12ab, an option at the end without its value, empty strings and an
// unknown option.
TEST(BrokerOptions, BadValuesAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "65533"}, {"--port", "65535"},   {"--port", "-1"},     {"--port", "12ab"},   {"--page-size", "0"},
      {"--order-delay", "256"}, {"--market-band", "0"}, {"--market-band", "65536"}, {"--seed", "x"},   {"--seed"},           {"--verbose"},
      {"--max-orders", "0"},    {"--max-connections", "x"}, {"--login-timeout", "0"},
      {"--upload-dir"},         {"--upload-dir", ""},     {"--offer-version", "9.0 beta"},
      {"--offer-version", ""},  {"--web-sid-ttl", "0"}, {"--web-sid-ttl"},
      {"--update-dir"},         {"--update-dir", ""},
  };
  for (const auto& args : cases) {
    // Options and error are fresh for each case, so a message left by an earlier one cannot
    // satisfy the check that a reason was given.
    demo::BrokerOptions o;
    std::string error;
    EXPECT_FALSE(demo::ParseBrokerOptions(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(BrokerOptions, AccountsFileLines) {
  std::vector<AccountSpec> accounts;
  std::string error;
  // Comment and blank lines yield no account. The first account line ends in a carriage return,
  // which must not become part of the password. The third field may be a balance or the word
  // disabled, and with a balance present disabled comes fourth.
  ASSERT_TRUE(demo::ParseAccounts("# demo accounts\n\n90001 pw1\r\n90002 pw2 2500.50\n90003 pw3 disabled\n"
                                  "90004 pw4 10 disabled\n",
                                  &accounts, &error))
      << error;
  ASSERT_EQ(accounts.size(), 4u);
  EXPECT_EQ(accounts[0].login, 90001u);
  EXPECT_EQ(accounts[0].password, "pw1");
  // No balance was given on this line, so the account gets the default of 100000.
  EXPECT_DOUBLE_EQ(accounts[0].balance, 100000.00);
  EXPECT_DOUBLE_EQ(accounts[1].balance, 2500.50);
  EXPECT_FALSE(accounts[2].enabled);
  EXPECT_DOUBLE_EQ(accounts[3].balance, 10);
  EXPECT_FALSE(accounts[3].enabled);

  const struct {
    const char* text;
    const char* mentions;
  } bad[] = {{"90001\n", "line 1"},          {"90001 a b c d\n", "line 1"}, {"abc pw\n", "bad account"},
             {"0123 pw\n", "bad account"},   {"4294967296 pw\n", "bad account"},
             {"90001 pw\n90001 pw\n", "line 2"}, {"80001 pw\n", "already"}, {"90001 pw -5\n", "bad field"},
             {"90001 pw 10 enabled\n", "bad field"}};
  for (const auto& c : bad) {
    std::vector<AccountSpec> out;
    EXPECT_FALSE(demo::ParseAccounts(c.text, &out, &error)) << c.text;
    // Only a fragment of the message is compared, so its wording may change as long as the line
    // number or the reason stays in it.
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
