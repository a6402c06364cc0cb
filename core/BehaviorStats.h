// CBehaviorStats: reports what the user does (program start and end, login, buy and sell clicks,
// advisory and report links) to the broker's statistics collector, one GET per event on a worker
// thread, so no window waits for the network. The shell, login, trading and web windows call it
// with the event names of core/StatsEventNames.h.
#pragma once

#include <string>

class CBehaviorStats {
 public:
  // The reporter, filled by Init on the first call. UI thread.
  static CBehaviorStats* GetInstance();

  // (Re)reads the collector address and the values every event carries: config/zkclt.ini [risk]
  // host and BusinessPlatform ("4" when empty), config/custom.ini [packet] channel ("default"),
  // the version of config/zksvr.ini (each part 1 when missing) and the machine id.
  void Init();
  // The logged-in account (ANSI) and its session id (its digest text). UI thread.
  void SetAccount(const std::string& account);
  // Builds the event's query on the calling thread and sends it on a new worker; returns at once.
  // Sends nothing without a collector address or a machine id. Values are percent-encoded.
  void TrackEvent(const std::string& category, const std::string& action, const std::string& value,
                  const std::string& label);

  // The fields, all ANSI text.
  std::string host;
  std::string logType = "3";
  std::string deviceId;
  std::string deviceType = "PLOQ";
  std::string platformType = "VRM2";
  std::string platformName = "vrm2";
  std::string channel;
  std::string businessPlatform;
  std::string platformVersion;
  std::string account;
  std::string sessionId;

 private:
  CBehaviorStats() = default;
};

// Every byte outside the unreserved set (letters, digits, "-", "_", ".", "~") as "%XX".
std::string PercentEncode(const std::string& bytes);
