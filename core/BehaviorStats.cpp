#include "core/BehaviorStats.h"

CBehaviorStats* CBehaviorStats::GetInstance() {
  static auto* stats = new CBehaviorStats;
  return stats;
}

// No statistics host is configured yet, so no event leaves the program.
void CBehaviorStats::TrackEvent(const std::string&, const std::string&, const std::string&, const std::string&) {}
