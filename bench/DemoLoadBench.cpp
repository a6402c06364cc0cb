// The demo broker on loopback with 2,000 market clients, each logged in and following every code,
// read as fast as they come by one thread, the broker ticking every 250 ms: the round trip of a
// trade request (the server time) under that load. Reports the median and the 99th percentile.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
  wire::SubscribeMessage all;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) all.codes.push_back(int(p.CodeId()));
  std::vector<int> market;
  for (int i = 0; i < clients; ++i) {
    const int fd = Connect(server.MarketPort());
    if (fd < 0) break;
    SendFrame(fd, wire::CMD_MKT_REQ_LOGIN, 1, wire::MarketLoginRequest{u"guest", 1});
    SendFrame(fd, wire::CMD_MKT_REQ_SUBSCRIBE, 2, all);
    market.push_back(fd);
  }
  if (int(market.size()) < clients) {
    state.SkipWithError("not enough descriptors for the clients");
    for (int fd : market) ::close(fd);
    return;
  }
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> pushedBytes{0};
  std::thread reader([&] {
    std::vector<pollfd> fds;
    for (int fd : market) fds.push_back({fd, POLLIN, 0});
    char buf[65536];
    while (!stop) {
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (pollfd& p : fds) {
        if (!(p.revents & POLLIN)) continue;
        const ssize_t n = ::recv(p.fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0) pushedBytes += std::uint64_t(n);
      }
    }
  });
  server.StartTicker(std::chrono::milliseconds(250));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the pushes run

  const int trade = Connect(server.TradePort());
  std::vector<double> ms;
  for (auto _ : state) {
    for (DWORD seq = 1; seq <= 400; ++seq) {
      const auto sent = Clock::now();
      SendFrame(trade, wire::CMD_SERVER_GET_TIME, seq, std::vector<std::uint8_t>{});
      std::uint8_t head[wire::kFrameHeaderSize];
      std::size_t got = 0;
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
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // spread over the ticks
    }
  }
  stop = true;
  reader.join();
  ::close(trade);
  for (int fd : market) ::close(fd);
  server.Stop();
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["pushed_MB"] = double(pushedBytes.load()) / 1e6;
}
BENCHMARK(BM_TradeRoundTripUnderMarketLoad)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
