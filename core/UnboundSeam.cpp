#include "core/UnboundSeam.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "core/Log.h"

namespace {

// True the first time the pair is seen. The log write happens after the lock is released: a
// caller never waits on the file while holding it.
bool UnboundSeamFirstReport(const char* owner, const char* member, std::string* key) {
  static std::mutex lock;
  static std::set<std::string> reported;
  *key = std::string(owner) + "::" + member;
  std::lock_guard<std::mutex> guard(lock);
  return reported.insert(*key).second;
}

// The seam list; filled while the program's statics are made, read on the UI thread after.
std::vector<std::pair<std::string, bool (*)()>>& SeamList() {
  static std::vector<std::pair<std::string, bool (*)()>> list;
  return list;
}

}  // namespace

void ReportUnboundSeam(const char* seam, const char* member) {
  std::string key;
  if (UnboundSeamFirstReport(seam, member, &key)) WriteLog(1, u"seam %S called before registration", key.c_str());
}

SeamSlot::SeamSlot(const char* name, bool (*bound)()) { SeamList().emplace_back(name, bound); }

std::vector<std::string> UnboundSeams() {
  std::vector<std::string> unbound;
  for (const auto& [name, bound] : SeamList())
    if (!bound()) unbound.push_back(name);
  std::sort(unbound.begin(), unbound.end());
  return unbound;
}
