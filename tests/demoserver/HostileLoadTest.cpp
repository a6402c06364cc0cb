// The demo broker on loopback against clients that do not play by the rules: more connections than
// the process has descriptors, connections that never log in, a peer that asks and never reads,
// many peers that begin huge frames and never finish them. Each is bounded in time and memory.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BrokerTestKit.h"
#include "demoserver/DemoServer.h"
#include "fakes/RecordingSessionHandler.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/Frame.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "platform/win/LogSink.h"
#include "support/RawTcp.h"

namespace {

using Clock = std::chrono::steady_clock;

// The broker's log lines, kept while a test runs.
class LogCapture {
 public:
  LogCapture() {
    Instance() = this;
    vlog::SetSink({[](int level) { return level <= 2; },
                   [](int, const CString& text) {
                     std::lock_guard<std::mutex> lock(Instance()->mutex_);
                     Instance()->lines_.push_back(text.ToUtf8());
                   }});
  }
  ~LogCapture() {
    vlog::SetSink({});
    Instance() = nullptr;
  }
  // Waits up to `seconds` for a line holding `text`.
  bool WaitFor(const std::string& text, int seconds = 10) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& line : lines_)
          if (line.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  static LogCapture*& Instance() {
    static LogCapture* instance = nullptr;
    return instance;
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

struct Broker {
  explicit Broker(demo::BrokerSetup setup = {}) : clock(kit::Weekday()) {
    setup.seed = 7;
    server = std::make_unique<demo::DemoServer>(setup, clock, prices);
    EXPECT_TRUE(server->Start("127.0.0.1", 0));
  }
  demo::ManualClock clock;
  demo::FixedPriceSource prices;
  std::unique_ptr<demo::DemoServer> server;
};

int Connect(WORD port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes all of `bytes`, or until the peer closes or `deadline` passes.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    pollfd p{fd, POLLOUT, 0};
    if (Clock::now() >= deadline || ::poll(&p, 1, 50) < 0) return false;
    if (!(p.revents & POLLOUT)) {
      if (p.revents & (POLLERR | POLLHUP)) return false;
      continue;
    }
    const ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (n > 0) done += std::size_t(n);
  }
  return true;
}

template <class T>
std::vector<std::uint8_t> FrameOf(WORD cmd, DWORD seq, const T& payload) {
  std::vector<std::uint8_t> body, frame;
  EXPECT_TRUE(wire::Encode(payload, &body));
  EXPECT_TRUE(wire::EncodeFrame(cmd, 0, seq, body.data(), body.size(), &frame));
  return frame;
}

// True when the peer has closed the connection (read gives end of file or an error) within `ms`;
// what arrives before is read and dropped.
bool ClosedByPeer(int fd, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  do {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  } while (Clock::now() < deadline);
  return false;
}

// What the process holds: the allocator first gives back what was freed (the buffers of peers the
// broker closed), or the reading would count the allocator's cache, which depends on the order in
// which a loaded machine let the broker's threads read and close, as the broker's own memory.
std::size_t ResidentBytes() {
  ::malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A trade login through the session library; its result, or -1 when none came.
int TradeLogin(WORD port) {
  RecordingSessionHandler handler;
  CZkConSession* session = CZkConSession::Open(&handler);
  session->Connect(0, u"127.0.0.1", port, 0, CString(), 0, CString(), CString());
  int result = -1;
  if (handler.WaitFor("slot0 s0")) {
    VRM2_USERLOGIN login;
    login.loginName = u"80001";
    login.password = u"demo123";
    session->Login2(login);
    if (handler.WaitFor("slot7 s0")) result = handler.waiter.Read([&] { return handler.loginInfos.back().result; });
  }
  delete session;
  return result;
}

TEST(HostileLoad, MoreIdleConnectionsThanDescriptorsLeaveTheBrokerIdleAndItRecovers) {
  LogCapture log;
  Broker broker;
  const WORD port = broker.server->TradePort();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = rlim_t(OpenDescriptors() + 60);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

  // Idle clients until the process runs out: each takes a descriptor here and one in the broker,
  // so the broker meets "too many open files" while connections still wait in its backlog.
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = Connect(port);
    if (fd < 0) break;
    idle.push_back(fd);
  }
  ASSERT_GE(idle.size(), 30u);
  // The connections above wait in the backlog until the broker takes them; what it does for those it
  // can take is honest work. Measure from its first refused accept on, when nothing is left to do.
  ASSERT_TRUE(log.WaitFor("Listener: accept failed")) << "the broker never met the descriptor limit";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double cpu = ProcessCpuSeconds();
  const auto wall = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the broker's own time: nothing to drive
  const double cpuShare = (ProcessCpuSeconds() - cpu) / std::chrono::duration<double>(Clock::now() - wall).count();
  EXPECT_LT(cpuShare, 0.2) << "the listener spins on the accept error";

  for (int fd : idle) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  const auto start = Clock::now();
  EXPECT_EQ(TradeLogin(port), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST(HostileLoad, AConnectionThatNeverLogsInIsClosedAfterTheTimeOut) {
  demo::BrokerSetup setup;
  setup.loginTimeout = 10;
  Broker broker(setup);
  const struct {
    const char* server;
    WORD port;
  } cases[] = {{"trade", broker.server->TradePort()},
               {"message", broker.server->MessagePort()},
               {"market", broker.server->MarketPort()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    const int fd = Connect(c.port);
    ASSERT_GE(fd, 0);
    // Not before the time-out...
    broker.server->Tick();
    EXPECT_FALSE(ClosedByPeer(fd, 100));
    // ...but once it has passed (the broker may not have seen the connection at the first tick).
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) {
      broker.clock.Advance(setup.loginTimeout);
      broker.server->Tick();
      closed = ClosedByPeer(fd, 200);
    }
    EXPECT_TRUE(closed);
    ::close(fd);
  }
}

TEST(HostileLoad, APeerThatAsksAndNeverReadsIsClosedAtTheOutputBudget) {
  LogCapture log;
  Broker broker;
  const int fd = Connect(broker.server->MarketPort());
  ASSERT_GE(fd, 0);
  const int small = 64 * 1024;  // the peer's receive buffer stays small: it never reads anyway
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  const std::size_t before = ResidentBytes();
  std::vector<std::uint8_t> requests;
  const auto login = FrameOf(wire::CMD_MKT_REQ_LOGIN, 1, wire::MarketLoginRequest{u"guest", 2});
  requests.insert(requests.end(), login.begin(), login.end());
  for (int i = 0; i < 2000; ++i) {
    const KLineRequest request{i, 0, int(demo::FindCatalogueProduct("XAUUSD")->CodeId()),
                               DWORD(broker.clock.Now()), -2000, 0, 35, 0};
    const auto frame = FrameOf(wire::CMD_MKT_REQ_KLINE, DWORD(i + 2), request);
    requests.insert(requests.end(), frame.begin(), frame.end());
  }
  WriteAll(fd, requests.data(), requests.size(), Clock::now() + std::chrono::seconds(20));
  EXPECT_TRUE(log.WaitFor("past the budget", 20));
  const std::size_t grown = ResidentBytes() > before ? ResidentBytes() - before : 0;
  EXPECT_LE(grown, demo::DemoServer::kOutputBudget + 20u * 1024 * 1024);
  ::close(fd);
  // The broker goes on serving.
  EXPECT_EQ(TradeLogin(broker.server->TradePort()), 0);
}

TEST(HostileLoad, HalfSentHugeFramesStayWithinThePartialFrameBudget) {
  Broker broker;
  const WORD port = broker.server->MarketPort();
  const std::size_t before = ResidentBytes();
  std::vector<std::uint8_t> head(wire::kFrameHeaderSize);
  wire::WriteFrameHeader({wire::kMaxFramePayload - 1, wire::CMD_MKT_REQ_KLINE, 0, 1}, head.data());
  std::vector<std::uint8_t> half(wire::kMaxFramePayload / 2, 0x5A);
  std::vector<int> peers;
  const auto deadline = Clock::now() + std::chrono::seconds(40);
  for (int i = 0; i < 200; ++i) {
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    peers.push_back(fd);
    if (WriteAll(fd, head.data(), head.size(), deadline)) WriteAll(fd, half.data(), half.size(), deadline);
  }
  // What was written may still wait in the socket buffers: the server's I/O thread reads it when it
  // gets its turn.
  while (broker.server->ReadBudget().Peak() <= demo::DemoServer::kReadBudget / 2 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::size_t peak = broker.server->ReadBudget().Peak();
  // Past the budget by one step of a buffer's growth at most, for the moment it takes to close one.
  EXPECT_LE(peak, demo::DemoServer::kReadBudget + wire::FrameAssembler::kGrowStep + 64u * 1024);
  EXPECT_GT(peak, demo::DemoServer::kReadBudget / 2) << "the peers' bytes were held up to the budget";
  const std::size_t grown = ResidentBytes() > before ? ResidentBytes() - before : 0;
  EXPECT_LE(grown, demo::DemoServer::kReadBudget + 20u * 1024 * 1024);
  for (int fd : peers) ::close(fd);
  EXPECT_EQ(TradeLogin(broker.server->TradePort()), 0);
}

}  // namespace
