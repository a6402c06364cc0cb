// The demo broker on loopback with 2,000 market clients, each logged in and following every code,
// read as fast as they come by one thread, the broker ticking every 250 ms: the round trip of a
// trade request (the server time) under that load (median and 99th percentile), and the login of
// a late market client under it with the share of the 2,000 that got no quote push meanwhile.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demoserver/BrokerClock.h"
#include "demoserver/Catalogue.h"
#include "demoserver/DemoServer.h"
#include "platform/wire/Frame.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "platform/wire/SessionCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

// The returned descriptor is a blocking TCP socket that the caller must close; -1 means no
// connection, and a descriptor whose connect failed is closed here first.
int Connect(WORD port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// The payload is encoded before the frame because the header carries its length. MSG_NOSIGNAL
// turns a send to a closed peer into an error return, where the default SIGPIPE would end the
// whole benchmark.
template <class T>
void SendFrame(int fd, WORD cmd, DWORD seq, const T& payload) {
  std::vector<std::uint8_t> body, frame;
  wire::Encode(payload, &body);
  wire::EncodeFrame(cmd, 0, seq, body.data(), body.size(), &frame);
  (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
}

void BM_TradeRoundTripUnderMarketLoad(benchmark::State& state) {
  const int clients = int(state.range(0));
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // The broker runs in this process, so each client takes a descriptor at both ends: 2,000 clients
  // need over 4,000, more than a usual soft limit. Raising the soft limit as far as the hard one
  // needs no privilege.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  demo::ProgramClock clock;
  demo::BrokerSetup setup;
  setup.seed = 7;
  // The margin of 100 leaves room for connections beyond the market clients, such as the trade
  // connection opened later.
  setup.maxConnections = clients + 100;
  demo::DemoServer server(setup, clock);
  if (!server.Start("127.0.0.1", 0)) {
    state.SkipWithError("cannot listen");
    return;
  }
  wire::SubscribeMessage all;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) all.codes.push_back(int(p.CodeId()));
  std::vector<int> market;
  // Login and subscription go out back to back without waiting for an answer; TCP keeps their
  // order. The answers wait in the socket buffers until the reader thread starts.
  for (int i = 0; i < clients; ++i) {
    const int fd = Connect(server.MarketPort());
    if (fd < 0) break;
    SendFrame(fd, wire::CMD_MKT_REQ_LOGIN, 1, wire::MarketLoginRequest{u"guest", 1});
    SendFrame(fd, wire::CMD_MKT_REQ_SUBSCRIBE, 2, all);
    market.push_back(fd);
  }
  // Figures taken under a smaller load could not be compared, so the run ends here if any client
  // failed to connect.
  if (int(market.size()) < clients) {
    state.SkipWithError("not enough descriptors for the clients");
    for (int fd : market) ::close(fd);
    return;
  }
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> pushedBytes{0};
  // Drains the market sockets and only counts bytes, without parsing frames. The 50 ms poll
  // timeout bounds how long a set stop flag goes unnoticed when nothing arrives.
  std::thread reader([&] {
    std::vector<pollfd> fds;
    for (int fd : market) fds.push_back({fd, POLLIN, 0});
    char buf[65536];
    while (!stop) {
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (pollfd& p : fds) {
        if (!(p.revents & POLLIN)) continue;
        // One read of at most 64 KiB per ready socket and pass keeps a busy client from holding up
        // the others; what is left shows up in the next poll.
        const ssize_t n = ::recv(p.fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0) pushedBytes += std::uint64_t(n);
      }
    }
  });
  // Started after the reader, so that the pushes are drained from the first tick on.
  server.StartTicker(std::chrono::milliseconds(250));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the pushes run

  const int trade = Connect(server.TradePort());
  std::vector<double> ms;
  for (auto _ : state) {
    // With the 5 ms pause, 400 requests take at least 2 s, about eight ticks of 250 ms, so samples
    // fall both during and between the fan-outs.
    for (DWORD seq = 1; seq <= 400; ++seq) {
      const auto sent = Clock::now();
      SendFrame(trade, wire::CMD_SERVER_GET_TIME, seq, std::vector<std::uint8_t>{});
      std::uint8_t head[wire::kFrameHeaderSize];
      std::size_t got = 0;
      // TCP may deliver the header in pieces. Header and body are both read to the end, since
      // leftover bytes would be taken for the header of the next answer.
      while (got < sizeof(head)) {
        const ssize_t n = ::recv(trade, head + got, sizeof(head) - got, 0);
        if (n <= 0) break;
        got += std::size_t(n);
      }
      std::vector<std::uint8_t> body(wire::ReadFrameHeader(head).length);
      for (std::size_t b = 0; b < body.size();) {
        const ssize_t n = ::recv(trade, body.data() + b, body.size() - b, 0);
        if (n <= 0) break;
        b += std::size_t(n);
      }
      // Taken after the last body byte and before the pause, so the pause is not part of the
      // sample.
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // spread over the ticks
    }
  }
  // The reader polls these descriptors, so it must be joined before they are closed.
  stop = true;
  reader.join();
  ::close(trade);
  for (int fd : market) ::close(fd);
  server.Stop();
  std::sort(ms.begin(), ms.end());
  // Sorted order gives the percentiles by index: of 400 samples, the median is entry 200 and the
  // 99th percentile entry 396.
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["pushed_MB"] = double(pushedBytes.load()) / 1e6;
}
// One iteration already holds the 400 round trips; fixing the count also keeps the library from
// repeating the costly setup to find one.
BENCHMARK(BM_TradeRoundTripUnderMarketLoad)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

// Reads every market client's frames as they arrive (one epoll thread) and notes per client its
// login answer and the round (Reset) of its last quote push.
class PushWatcher {
 public:
  // Each epoll event carries the client's index, which leads Run straight to its state. The thread
  // starts last, once every descriptor is registered.
  explicit PushWatcher(const std::vector<int>& fds) : clients_(fds.size()), epoll_(::epoll_create1(0)) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      clients_[i].fd = fds[i];
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.u64 = i;
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fds[i], &e);
    }
    thread_ = std::thread([this] { Run(); });
  }
  // Joins the thread before closing the epoll descriptor it waits on. The client sockets stay
  // open: they belong to the caller, who must keep them open until the watcher is gone.
  ~PushWatcher() {
    stop_ = true;
    thread_.join();
    ::close(epoll_);
  }
  // A new round: pushes seen from here on count.
  void Reset() { ++round_; }
  int LoggedIn() const { return Count([](const Client& c) { return c.loggedIn.load(); }); }
  int Closed() const { return Count([](const Client& c) { return c.closed.load(); }); }
  // The round is loaded once, so every client is compared with the same value.
  int UnpushedThisRound() const {
    const unsigned round = round_.load();
    return Count([round](const Client& c) { return c.pushRound.load() != round; });
  }

 private:
  // The header and body progress belongs to the watcher thread alone; the atomics are what the
  // benchmark thread reads. pushRound starts at ~0u, which differs from round 0, so a client never
  // pushed counts as unpushed from the start.
  struct Client {
    int fd = -1;
    std::uint8_t head[wire::kFrameHeaderSize] = {};
    std::size_t headGot = 0;
    std::size_t bodyLeft = 0;
    std::atomic<bool> loggedIn{false};
    std::atomic<bool> closed{false};
    std::atomic<unsigned> pushRound{~0u};
  };
  template <class F>
  int Count(F f) const {
    int n = 0;
    for (const Client& c : clients_) n += f(c) ? 1 : 0;
    return n;
  }
  // Walks a byte stream whose frames may be split anywhere; the progress is kept in the client
  // between calls. If 100 bytes of a 300-byte body arrive, bodyLeft stays at 200 and the next call
  // skips those before looking for a header.
  void Take(Client& c, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
      if (c.bodyLeft > 0) {
        const std::size_t skip = std::min(c.bodyLeft, n);
        c.bodyLeft -= skip;
        data += skip;
        n -= skip;
        continue;
      }
      const std::size_t take = std::min(wire::kFrameHeaderSize - c.headGot, n);
      std::memcpy(c.head + c.headGot, data, take);
      c.headGot += take;
      data += take;
      n -= take;
      if (c.headGot < wire::kFrameHeaderSize) continue;
      const wire::FrameHeader h = wire::ReadFrameHeader(c.head);
      c.headGot = 0;
      c.bodyLeft = h.length;
      // The command is known once the header is complete, so an answer or push is noted without
      // waiting for its body.
      if (h.command == wire::CMD_MKT_LOGIN_STATE) c.loggedIn = true;
      if (h.command == wire::CMD_MKT_NOTIFY_MARKET) c.pushRound = round_.load();
    }
  }
  void Run() {
    std::vector<epoll_event> events(256);
    std::vector<std::uint8_t> buf(1 << 16);
    while (!stop_) {
      // The events are level-triggered, so one read per event is enough: unread bytes make the
      // next wait report the socket again.
      const int n = ::epoll_wait(epoll_, events.data(), int(events.size()), 50);
      for (int i = 0; i < n; ++i) {
        Client& c = clients_[events[std::size_t(i)].data.u64];
        const ssize_t got = ::recv(c.fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (got > 0) Take(c, buf.data(), std::size_t(got));
        else if (got == 0) {
          // A read of 0 means the server closed the connection. Unless removed from epoll, the
          // socket would be reported as readable on every wait.
          c.closed = true;
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        }
      }
    }
  }

  // Sized once in the constructor and never resized: the atomics make a Client impossible to copy
  // or move.
  std::vector<Client> clients_;
  int epoll_;
  std::atomic<unsigned> round_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Milliseconds from the connect of a new market client to its login answer; -1 when none came
// within `patience`.
double TimeMarketLogin(WORD port, std::chrono::milliseconds patience) {
  // The clock starts before the connect, so the time to be connected counts as part of the login.
  const auto start = Clock::now();
  const int fd = Connect(port);
  if (fd < 0) return -1;
  SendFrame(fd, wire::CMD_MKT_REQ_LOGIN, 1, wire::MarketLoginRequest{u"guest", 1});
  std::uint8_t head[wire::kFrameHeaderSize];
  std::size_t headGot = 0, bodyLeft = 0;
  std::vector<std::uint8_t> buf(1 << 16);
  double ms = -1;
  // The short poll lets the patience be checked again about every 50 ms even when nothing arrives.
  while (ms < 0 && Clock::now() - start < patience) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t got = ::recv(fd, buf.data(), buf.size(), 0);
    if (got <= 0) break;
    // Steps over frames as PushWatcher::Take does, so other frames may precede the login answer;
    // setting ms ends both loops.
    for (std::size_t at = 0; at < std::size_t(got) && ms < 0;) {
      if (bodyLeft > 0) {
        const std::size_t skip = std::min(bodyLeft, std::size_t(got) - at);
        bodyLeft -= skip;
        at += skip;
        continue;
      }
      const std::size_t take = std::min(wire::kFrameHeaderSize - headGot, std::size_t(got) - at);
      std::memcpy(head + headGot, buf.data() + at, take);
      headGot += take;
      at += take;
      if (headGot < wire::kFrameHeaderSize) continue;
      headGot = 0;
      const wire::FrameHeader h = wire::ReadFrameHeader(head);
      bodyLeft = h.length;
      if (h.command == wire::CMD_MKT_LOGIN_STATE)
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  ::close(fd);
  return ms;
}

// 2,000 market clients follow every code and are read as they come. One more client logs in while
// the 2,000 log in; once all are logged in and the pushes run, late market clients log in one after
// the other (each on its own connection, spread over the ticks) while the share of the 2,000
// without a quote push in that time is counted. Goals: each such login answered within 200 ms
// (-1: no answer within 15 s); every client pushed.
void BM_LateMarketLoginUnderPushes(benchmark::State& state) {
  const int clients = int(state.range(0));
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  demo::ProgramClock clock;
  demo::BrokerSetup setup;
  setup.seed = 7;
  setup.maxConnections = clients + 100;
  demo::DemoServer server(setup, clock);
  if (!server.Start("127.0.0.1", 0)) {
    state.SkipWithError("cannot listen");
    return;
  }
  // The ticker already runs while the clients connect and log in, so the login burst competes with
  // the ticks.
  server.StartTicker(std::chrono::milliseconds(250));
  wire::SubscribeMessage all;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) all.codes.push_back(int(p.CodeId()));
  std::vector<int> market;
  for (int i = 0; i < clients; ++i) {
    const int fd = Connect(server.MarketPort());
    if (fd < 0) break;
    market.push_back(fd);
  }
  if (int(market.size()) < clients) {
    state.SkipWithError("not enough descriptors for the clients");
    for (int fd : market) ::close(fd);
    return;
  }
  // Watching begins before the first login is sent, so answers are read as they come. The pointer
  // allows the watcher to be destroyed before the sockets are closed.
  auto watcher = std::make_unique<PushWatcher>(market);
  const auto loginStart = Clock::now();
  for (int fd : market) {
    SendFrame(fd, wire::CMD_MKT_REQ_LOGIN, 1, wire::MarketLoginRequest{u"guest", 1});
    SendFrame(fd, wire::CMD_MKT_REQ_SUBSCRIBE, 2, all);
  }
  // A client that comes while the 2,000 log in.
  const double duringBurst = TimeMarketLogin(server.MarketPort(), std::chrono::seconds(15));
  while (watcher->LoggedIn() + watcher->Closed() < clients && Clock::now() - loginStart < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double allLoggedInSeconds = std::chrono::duration<double>(Clock::now() - loginStart).count();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the pushes run

  std::vector<double> ms;
  int unanswered = 0;
  double unpushed = 0;
  for (auto _ : state) {
    // The new round covers all 20 logins. Their pauses alone add up to 2.6 s, about ten ticks, in
    // which each client should see a push.
    watcher->Reset();
    for (int k = 0; k < 20; ++k) {
      const double one = TimeMarketLogin(server.MarketPort(), std::chrono::seconds(15));
      if (one < 0) ++unanswered;
      else ms.push_back(one);
      std::this_thread::sleep_for(std::chrono::milliseconds(130));  // spread over the ticks
    }
    unpushed = watcher->UnpushedThisRound();
  }
  // Both counts must be read before the watcher is destroyed.
  const int closed = watcher->Closed();
  const int loggedIn = watcher->LoggedIn();
  watcher.reset();
  for (int fd : market) ::close(fd);
  server.Stop();
  std::sort(ms.begin(), ms.end());
  state.counters["all_logged_in_s"] = allLoggedInSeconds;
  state.counters["login_in_burst_ms"] = duringBurst;
  state.counters["logged_in"] = loggedIn;
  state.counters["closed_by_server"] = closed;
  // Unanswered logins are not in the list, only in their own counter. With all 20 answered the
  // median is entry 10; with none, -1 stands in for both figures.
  state.counters["late_login_p50_ms"] = ms.empty() ? -1 : ms[ms.size() / 2];
  state.counters["late_login_max_ms"] = ms.empty() ? -1 : ms.back();
  state.counters["late_login_unanswered"] = unanswered;
  // For example, 50 unpushed clients of 2,000 give 2.5.
  state.counters["unpushed_pct"] = 100.0 * unpushed / clients;
  state.SetLabel("goals: login_in_burst_ms and late_login_max_ms < 200, unpushed_pct 0");
}
BENCHMARK(BM_LateMarketLoginUnderPushes)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
