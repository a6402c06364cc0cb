/*
 * Times TCP connects to the servers listed in ini files, without blocking the caller. ServerTest
 * starts one worker thread per kind; the worker measures servers in batches of threads, publishes
 * the results under lock_ and posts a message, after which the caller fetches them by calling
 * ServerTest again with start 0. A generation number and a stop flag per kind keep a replaced test
 * from publishing. Starting a test, StopTest and the destructor go through Stop, which waits for
 * the old worker to end.
 */
#include "platform/pingbench/Pingbench.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"

namespace {

constexpr int kProbes = 3;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kPollSliceMs = 50;  // how soon a stopped test notices
constexpr int kUnreachableDelay = 10000;
constexpr std::size_t kParallelServers = 16;

struct Server {
  CString host;
  WORD port = 0;
};

// A function-local static is built on first use, so a factory can be set even while other files'
// statics are still being initialised.
std::function<IPingbench*()>& Factory() {
  static std::function<IPingbench*()> factory;
  return factory;
}

std::function<CString()>& AccountSource() {
  static std::function<CString()> source;
  return source;
}

CString Format(const char16_t* pattern, int n) {
  CString s;
  s.Format(pattern, n);
  return s;
}

// The servers of one list, in file order: `hostKey` and `portKey` carry the 1-based index.
std::vector<Server> ReadServers(const CString& file, const WCHAR* section, const char16_t* hostKey,
                                const char16_t* portKey) {
  std::vector<Server> out;
  const int count = int(GetPrivateProfileIntW(section, u"count", 0, file));
  // The cap bounds the loop when the ini file holds an absurd count.
  for (int i = 1; i <= count && i <= 1000; ++i) {
    WCHAR host[260] = {};
    GetPrivateProfileStringW(section, Format(hostKey, i), u"0.0.0.0", host, 260, file);
    const int port = int(GetPrivateProfileIntW(section, Format(portKey, i), 0, file));
    out.push_back({CString(host), WORD(port)});
  }
  return out;
}

// One timed TCP connect; the milliseconds it took, or -1 when it failed, timed out or was stopped.
int Probe(const sockaddr_storage& address, socklen_t length, const std::atomic<bool>& stop) {
  // Non-blocking, so that connect returns at once and the wait below can be cut into slices that
  // notice a stop.
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  int result = -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    result = 0;
  } else if (errno == EINPROGRESS) {
    // At most 3000 / 50 = 60 slices. An interrupted poll uses up its slice and the loop goes on;
    // other poll errors end the probe.
    for (int waited = 0; waited < kConnectTimeoutMs && !stop.load(); waited += kPollSliceMs) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, kPollSliceMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) {
        // A socket also becomes ready when its connect fails, so only SO_ERROR tells success from,
        // say, a refused connection.
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) result = 0;
        break;
      }
    }
  }
  ::close(fd);
  if (result < 0 || stop.load()) return -1;
  const auto took = std::chrono::steady_clock::now() - start;
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
}

// Three probes of one server; an address that names no server ("0.0.0.0", port 0) or cannot be
// resolved loses them all.
ServerTestResult Measure(const Server& server, const std::atomic<bool>& stop) {
  ServerTestResult r;
  r.address = server.host;
  r.port = server.port;
  // Filled in as a complete loss first, so each early return below already hands back a valid
  // unreachable result.
  r.sent = kProbes;
  r.lost = kProbes;
  r.delay = kUnreachableDelay;
  const std::string host = server.host.ToUtf8();
  if (host.empty() || host == "0.0.0.0" || server.port == 0) return r;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0 || !found) return r;
  // Only the first resolved address is probed. It is copied out so that the resolver's list can be
  // freed before the probes start.
  sockaddr_storage address{};
  const socklen_t length = std::min<socklen_t>(found->ai_addrlen, sizeof(address));
  std::memcpy(&address, found->ai_addr, length);
  ::freeaddrinfo(found);
  int total = 0, answered = 0;
  // A stop leaves `sent` at 3 and counts the probes not made as lost; Run discards such results.
  for (int i = 0; i < kProbes && !stop.load(); ++i) {
    const int ms = Probe(address, length, stop);
    if (ms >= 0) total += ms, ++answered;
  }
  r.lost = kProbes - answered;
  if (answered > 0) {
    // Mean rounded to the nearest millisecond: probes of 10, 11 and 11 ms give (32 + 1) / 3 = 11,
    // where plain division would give 10. Lost probes do not enter the mean.
    r.delay = (total + answered / 2) / answered;
    r.sourceState = 1;
  }
  return r;
}

class CPingbench : public IPingbench {
 public:
  // The worker uses this object's members, and destroying a std::thread that is still joinable
  // ends the program, so both tests are joined first.
  ~CPingbench() override { StopTest(); }

  int Init() override { return 1; }
  void Uninit() override { StopTest(); }
  void SetNotifyWindow(HWND wnd, UINT msg) override {
    std::lock_guard<std::mutex> guard(lock_);
    wnd_ = wnd;
    msg_ = msg;
  }
  void Reserved() override {}
  void SetDemo(BOOL demo) override {
    std::lock_guard<std::mutex> guard(lock_);
    demo_ = demo != 0;
  }
  void SetTestMode(int mode) override { mode_ = mode; }
  void SetAccountName(const CString& account) override {
    std::lock_guard<std::mutex> guard(lock_);
    account_ = account;
  }
  void SetOption(int option) override { option_ = option; }

  void ServerTest(BOOL start, int kind, std::vector<ServerTestResult>& results) override {
    results.clear();
    // The kind indexes kinds_, which has just two entries, so other values must not get past here.
    if (kind != kPingbenchTradeKind && kind != kPingbenchMarketKind) return;
    Kind& k = kinds_[kind];
    // Reading does not disturb a running test; until that test publishes, the copy is empty.
    if (!start) {
      std::lock_guard<std::mutex> guard(lock_);
      results = k.results;
      return;
    }
    // Must run before lock_ is taken here: Stop locks it too and joins the old worker, which may
    // need it to finish. It also leaves k.worker empty, ready for the new thread.
    Stop(kind);
    const std::vector<Server> servers = ServersOf(kind);
    std::lock_guard<std::mutex> guard(lock_);
    k.results.clear();
    // Each test gets its own flag, as the previous one stays true. The thread holds a shared copy,
    // so the flag lives as long as the worker does.
    k.stop = std::make_shared<std::atomic<bool>>(false);
    const unsigned generation = ++k.generation;
    k.worker = std::thread([this, kind, generation, servers, stop = k.stop] { Run(kind, generation, servers, *stop); });
  }

  void StopTest() override {
    Stop(kPingbenchTradeKind);
    Stop(kPingbenchMarketKind);
  }

 private:
  struct Kind {
    unsigned generation = 0;
    std::vector<ServerTestResult> results;
    std::shared_ptr<std::atomic<bool>> stop;
    std::thread worker;
  };

  // The files its callers read: the market servers of the environment's candlefetch.ini; the
  // trading servers of the account's own zksvr.ini when it has one, else of the environment's.
  std::vector<Server> ServersOf(int kind) {
    // The settings are copied under the lock, so the account source and the file reads below run
    // without holding it.
    bool demo;
    CString account;
    {
      std::lock_guard<std::mutex> guard(lock_);
      demo = demo_;
      account = account_;
    }
    const CString folder = GetProgramFolder();
    const char16_t* environment = demo ? u"demo" : u"real";
    if (kind == kPingbenchMarketKind)
      return ReadServers(folder + u"config/" + environment + u"/candlefetch.ini", u"stocksvr", u"IP%d", u"port%d");
    if (account.IsEmpty() && AccountSource()) account = AccountSource()();
    // The account becomes a folder name in the path, so it must pass this check first; otherwise
    // the environment's list is used.
    if (IsValidAccountName(account)) {
      const CString own = folder + u"config/" + account + u"/zksvr.ini";
      if (FileExists(ResolvePathW(own))) return ReadServers(own, u"ZKGAMESVR", u"host%d", u"port%d");
    }
    return ReadServers(folder + u"config/zksvr" + environment + u".ini", u"ZKGAMESVR", u"host%d", u"port%d");
  }

  // The worker of one test: measures every server, several at a time, keeps the results and
  // announces them, unless the test was stopped or replaced meanwhile.
  void Run(int kind, unsigned generation, std::vector<Server> servers, const std::atomic<bool>& stop) {
    // Sized up front and never resized while probing: each thread writes only its own element, so
    // no lock is needed.
    std::vector<ServerTestResult> out(servers.size());
    // Forty servers run as batches of 16, 16 and 8. Each batch is joined before the next starts,
    // so its slowest server sets its length.
    for (std::size_t first = 0; first < servers.size() && !stop.load(); first += kParallelServers) {
      std::vector<std::thread> probes;
      for (std::size_t i = first; i < servers.size() && i < first + kParallelServers; ++i)
        probes.emplace_back([&, i] { out[i] = Measure(servers[i], stop); });
      for (std::thread& t : probes) t.join();
    }
    int best = -1;
    // The strict comparison keeps the earlier server in the file when two delays are equal.
    // Unreachable servers are skipped, so there may be no recommendation at all.
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i].sourceState == 1 && (best < 0 || out[i].delay < out[std::size_t(best)].delay)) best = int(i);
    if (best >= 0) out[std::size_t(best)].recommended = 1;

    // Checked and posted under the lock that Stop takes first: a stopped test never posts.
    std::lock_guard<std::mutex> guard(lock_);
    Kind& k = kinds_[kind];
    if (stop.load() || generation != k.generation) return;
    k.results = std::move(out);
    if (wnd_) ::PostMessageW(wnd_, msg_, 0, LPARAM(kind));
  }

  // Stops the kind's test: its results are no longer taken and nothing of it is posted; the
  // worker notices within a poll slice.
  void Stop(int kind) {
    // The thread is moved out under the lock but joined after its release: Run takes the same lock
    // to publish, so joining while holding it would deadlock.
    std::thread worker;
    {
      std::lock_guard<std::mutex> guard(lock_);
      Kind& k = kinds_[kind];
      // Outdates the running test's number, so Run drops its results even if it has finished
      // measuring and is waiting for the lock.
      ++k.generation;
      if (k.stop) k.stop->store(true);
      worker = std::move(k.worker);
    }
    if (worker.joinable()) worker.join();
  }

  std::mutex lock_;  // everything below that the worker reads
  HWND wnd_ = nullptr;
  UINT msg_ = 0;
  bool demo_ = false;
  CString account_;
  std::atomic<int> mode_{0};
  std::atomic<int> option_{0};
  Kind kinds_[2];
};

}  // namespace

void SetPingbenchFactory(std::function<IPingbench*()> factory) { Factory() = std::move(factory); }
void SetPingbenchLoginAccountSource(std::function<CString()> source) { AccountSource() = std::move(source); }

IPingbench* GetPingbenchInterface() {
  // A factory that returns null falls through to the library's own object, which keeps the result
  // non-null.
  if (Factory())
    if (IPingbench* bench = Factory()()) return bench;
  return new CPingbench;
}

void ReleasePingbenchInterface(IPingbench* bench) {
  if (bench) bench->StopTest();
  delete bench;
}
