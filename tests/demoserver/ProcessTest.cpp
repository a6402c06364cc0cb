// vrm2-demo-server as a child process: its one JSON line of ports, a login it serves, live quotes
// on its market port, its HTTP services and the client home it writes, an admin command on its
// input, a clean stop on SIGINT and SIGTERM, and its refusal of a bad command line.
#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/HttpClient.h"
#include "fakes/RecordingKDataCallBack.h"
#include "fakes/RecordingSessionHandler.h"
#include "platform/kdata/KDataClient.h"
#include "platform/netmoor/ZkConSession.h"

namespace {

// The broker started with `args`; its standard input and output are pipes.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      std::vector<char*> argv{const_cast<char*>(DEMO_SERVER_PATH)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(DEMO_SERVER_PATH, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(input_);
    ::close(output_);
  }

  // The next line of its output; empty when none comes within 10 s.
  std::string ReadLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return {};
      char chunk[512];
      const ssize_t n = ::read(output_, chunk, sizeof(chunk));
      if (n <= 0) return {};
      buffer_.append(chunk, std::size_t(n));
    }
  }
  void WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(input_, text.data(), text.size()), ssize_t(text.size()));
  }
  // Its exit status after `signal` (or by itself when 0); -1 when it does not end within 10 s.
  int Stop(int signal) {
    if (signal) ::kill(pid_, signal);
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

TEST(DemoServerProcess, PrintsItsPortsServesAndStopsCleanlyOnEitherSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    Child child({"--seed", "7", "--port", "0"});
    Json::Value ports;
    std::istringstream line(child.ReadLine());
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), line, &ports, nullptr));
    const int trade = ports["trade"].asInt();
    const int message = ports["message"].asInt();
    const int market = ports["market"].asInt();
    EXPECT_GT(trade, 0);
    EXPECT_GT(message, 0);
    EXPECT_GT(market, 0);
    EXPECT_NE(trade, message);
    EXPECT_NE(market, trade);
    EXPECT_NE(market, message);
    EXPECT_EQ(ports["seed"].asInt(), 7);

    RecordingSessionHandler handler;
    CZkConSession* session = CZkConSession::Open(&handler);
    session->Connect(0, u"127.0.0.1", WORD(trade), 0, CString(), 0, CString(), CString());
    ASSERT_TRUE(handler.WaitFor("slot0 s0"));
    VRM2_USERLOGIN login;
    login.loginName = u"80005";
    login.password = u"demo123";
    session->Login2(login);
    ASSERT_TRUE(handler.WaitFor("slot7 s0"));
    EXPECT_EQ(handler.waiter.Read([&] { return handler.loginInfos.back().result; }), 0);

    child.WriteLine("drop 80005");
    EXPECT_EQ(child.ReadLine(), "ok");
    EXPECT_TRUE(handler.WaitFor("slot2 s0"));
    child.WriteLine("drop 80005");
    EXPECT_EQ(child.ReadLine(), "error: account 80005 is not logged in");
    delete session;

    EXPECT_EQ(child.Stop(signal), 0) << "signal " << signal;
  }
}

TEST(DemoServerProcess, ServesLiveQuotesOnItsMarketPort) {
  Child child({"--port", "0"});
  Json::Value ports;
  std::istringstream line(child.ReadLine());
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), line, &ports, nullptr));
  RecordingKDataCallBack callback;
  CKDataClient quotes(CKDataClient::Role::kQuote);
  const std::vector<BYTE> record = BuildMarketServerRecord(1, {{1, CString(u"127.0.0.1"), ports["market"].asInt()}});
  quotes.Register(&callback, record.data(), DWORD(record.size()));
  ASSERT_TRUE(callback.WaitFor("state 1 1 0"));
  quotes.Login(u"guest");
  ASSERT_TRUE(callback.WaitFor("dict 19"));
  int codes[SubscribeList::kMaxCodes] = {0x313031};
  const SubscribeList gold{0, 1, codes};
  quotes.SubscribeMarket(&gold);
  // The broker ticks on its own clock; the newest quote comes with its first tick.
  ASSERT_TRUE(callback.WaitFor("quote 3223601"));
  const MarketQuoteRecord quote = callback.waiter.Read([&] { return callback.quotes.back(); });
  EXPECT_LT(quote.sellPrice, quote.buyPrice);
  quotes.InformExit();
  EXPECT_EQ(child.Stop(SIGTERM), 0);
}

TEST(DemoServerProcess, ABadCommandLineIsRefused) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"}, {"--port", "65535"},
                                               {"--seed"}, {"--accounts", "/nonexistent/accounts.txt"}}) {
    Child child(args);
    EXPECT_EQ(child.Stop(0), 2) << args[0];
  }
}

}  // namespace

TEST(DemoServerProcess, ServesHttpAndPointsAClientHomeAtItself) {
  const std::string home = ::testing::TempDir() + "vrm2-client-home-" + std::to_string(::getpid());
  Child child({"--port", "0", "--client-home", home});
  Json::Value ports;
  std::istringstream line(child.ReadLine());
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), line, &ports, nullptr));
  const int http = ports["http"].asInt();
  EXPECT_GT(http, 0);
  for (const char* other : {"trade", "message", "market"}) EXPECT_NE(http, ports[other].asInt()) << other;

  // The account service answers a request it cannot read with its error envelope.
  std::string reply;
  int length = 0;
  const std::string url = "http://127.0.0.1:" + std::to_string(http) + "/invokeApi/invoke";
  ASSERT_EQ(CHttpClient::GetInstance()->Post("", url.c_str(), "loginName=&param=AAAA", reply, length, true, false, false), 0);
  EXPECT_NE(reply.find("\"code\":\"PARAM_ERROR\""), std::string::npos) << reply;

  std::ifstream ini(home + "/config/zkclt.ini");
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("CenterUrl=http://127.0.0.1:" + std::to_string(http)), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("LoginName=\n"), std::string::npos) << text.str();
  EXPECT_EQ(child.Stop(SIGTERM), 0);
  std::filesystem::remove_all(home);
}
