// vrm2-demo-server as a child process: its one JSON line of ports, a login it serves, live quotes
// on its market port, its HTTP services and the client home it writes, an admin command on its
// input, a clean stop on SIGINT and SIGTERM, and its refusal of a bad command line.
#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <signal.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "core/HttpClient.h"
#include "demoserver/Catalogue.h"
#include "fakes/RecordingKDataCallBack.h"
#include "fakes/RecordingSessionHandler.h"
#include "platform/kdata/KDataClient.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/Frame.h"
#include "support/WaitBudget.h"

namespace {

// The broker started with `args`; its standard input and output are pipes, its standard error
// `errorFd` when given.
class Child {
 public:
  explicit Child(std::vector<std::string> args, int errorFd = -1) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      if (errorFd >= 0) ::dup2(errorFd, 2);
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
    const auto deadline = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(10));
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
  pid_t Pid() const { return pid_; }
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

TEST(DemoServerProcess, ALogNobodyReadsNeverStallsTheServers) {
  // Standard error is a pipe that is full from the start and never read: any write to it blocks.
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  ::fcntl(err[1], F_SETPIPE_SZ, 4096);
  ::fcntl(err[1], F_SETFL, O_NONBLOCK);
  const std::string filler(4096, 'x');
  while (::write(err[1], filler.data(), filler.size()) > 0) {
  }
  ::fcntl(err[1], F_SETFL, 0);
  Child child({"--seed", "7", "--port", "0"}, err[1]);
  Json::Value ports;
  std::istringstream line(child.ReadLine());
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), line, &ports, nullptr)) << "no ports line";
  const int trade = ports["trade"].asInt();

  // 5,000 refused requests on each of 20 connections: far more log lines than the pipe holds.
  std::vector<std::uint8_t> frames;
  for (DWORD i = 0; i < 5000; ++i) {
    std::vector<std::uint8_t> one;
    wire::EncodeFrame(0x7777, 0, i, nullptr, 0, &one);
    frames.insert(frames.end(), one.begin(), one.end());
  }
  for (int c = 0; c < 20; ++c) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(WORD(trade));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::send(fd, frames.data(), frames.size(), MSG_NOSIGNAL), ssize_t(frames.size()));
    ::close(fd);
  }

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
  delete session;
  EXPECT_EQ(child.Stop(SIGTERM), 0) << "it also stops with its log unread";
  ::close(err[0]);
  ::close(err[1]);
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
  ASSERT_TRUE(callback.WaitFor("dict " + std::to_string(2 * demo::CatalogueProducts().size())));  // both categories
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

// A stop signal may be delivered to any thread that does not block it, and would then kill the broker
// outright instead of reaching its orderly stop: every thread it runs must block SIGINT and SIGTERM.
TEST(DemoServerProcess, EveryThreadBlocksTheStopSignals) {
  Child child({"--port", "0"});
  ASSERT_FALSE(child.ReadLine().empty());
  const std::string tasks = "/proc/" + std::to_string(child.Pid()) + "/task";
  std::set<std::string> seen;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    // The main thread waits for them in sigwait, which unblocks them while it waits.
    if (task.path().filename() == std::to_string(child.Pid())) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) != 0) continue;
      const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
      for (int sig : {SIGINT, SIGTERM})
        EXPECT_TRUE(blocked & (1ULL << (sig - 1))) << "thread " << task.path().filename() << " signal " << sig;
      seen.insert(task.path().filename());
    }
  }
  EXPECT_GT(seen.size(), 1u);  // the log's writer and the servers' threads at least
  EXPECT_EQ(child.Stop(SIGTERM), 0);
}
