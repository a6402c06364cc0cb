// CBehaviorStats: the usage statistics. Start-up, exit, the login window and the frame send one
// event each through TrackEvent; nothing is sent until a statistics host is configured.
#pragma once

#include <string>

class CBehaviorStats {
 public:
  // The one reporter, created on first use.
  static CBehaviorStats* GetInstance();

  // Sends one usage event (category, action, value, label) without blocking the caller; does
  // nothing while no statistics host is configured.
  void TrackEvent(const std::string& category, const std::string& action, const std::string& value,
                  const std::string& label);
};
