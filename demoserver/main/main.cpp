// vrm2-demo-server: the local demo broker. Prints one JSON line with its ports, serves until
// SIGINT or SIGTERM, and reads admin commands (AdminCommands.h) from its standard input.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demoserver/AdminCommands.h"
#include "demoserver/BrokerOptions.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "demoserver/LogQueue.h"
#include "platform/win/LogSink.h"

namespace {

// The log goes to standard error through a bounded queue: a log nobody reads drops lines (and says
// how many) instead of stalling the servers.
constexpr std::size_t kLogQueueBytes = 1024 * 1024;
demo::LogQueue* g_log = nullptr;

void WriteLogLine(int, const CString& text) { g_log->Push(text.ToUtf8()); }
bool LogEnabled(int level) { return level <= 2; }

void Say(const std::string& line) { g_log->Push("vrm2-demo-server: " + line); }

}  // namespace

int main(int argc, char** argv) {
  demo::BrokerOptions options;
  std::string error;
  if (!demo::ParseBrokerOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "vrm2-demo-server: %s\n", error.c_str());
    return 2;
  }
  // A reader of the log or of the admin replies that goes away must not end the broker.
  ::signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM are taken by sigwait below, never by a handler, on whatever thread. They are
  // blocked before the first thread starts (the log's writer): threads inherit the mask, and a stop
  // signal delivered to a thread that does not block it would kill the broker outright.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  static demo::LogQueue log(STDERR_FILENO, kLogQueueBytes);  // written out when the process ends
  g_log = &log;
  vlog::SetSink({&LogEnabled, &WriteLogLine});

  demo::ProgramClock clock;
  demo::DemoServer server(options.setup, clock);
  if (!server.Start("127.0.0.1", options.port)) {
    Say("cannot listen on 127.0.0.1 port " + std::to_string(options.port));
    return 1;
  }
  if (!options.clientHome.empty()) {
    const demo::BrokerPorts ports{server.TradePort(), server.MessagePort(), server.MarketPort(), server.HttpPort()};
    if (!demo::WriteClientHome(options.clientHome, ports, &error)) {
      Say("--client-home: " + error);
      server.Stop();
      return 1;
    }
  }
  server.StartTicker(std::chrono::milliseconds(250));
  std::printf("{\"trade\": %d, \"message\": %d, \"market\": %d, \"http\": %d, \"seed\": %llu, \"pid\": %d}\n",
              int(server.TradePort()), int(server.MessagePort()), int(server.MarketPort()), int(server.HttpPort()),
              static_cast<unsigned long long>(options.setup.seed), int(getpid()));
  std::fflush(stdout);

  // Admin commands; the end of the input ends only this thread.
  std::thread admin([&server] {
    for (std::string line; std::getline(std::cin, line);) {
      if (line.empty()) continue;
      const std::string reply = server.WithBroker([&](demo::Broker& broker) { return demo::RunAdminCommand(broker, line); });
      std::printf("%s\n", reply.c_str());
      std::fflush(stdout);
    }
  });
  admin.detach();

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  Say("stopped by signal " + std::to_string(signal));
  std::fflush(stdout);
  std::exit(0);  // writes what the log holds within a short time; the admin thread may still block on the input
}
