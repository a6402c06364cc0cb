#include "core/UnboundSeam.h"

#include <mutex>
#include <set>
#include <string>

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

}  // namespace

void ReportUnboundSeam(const char* seam, const char* member) {
  std::string key;
  if (UnboundSeamFirstReport(seam, member, &key)) WriteLog(1, u"seam %S called before registration", key.c_str());
}

void ReportUnbuiltMember(const char* owner, const char* member) {
  std::string key;
  if (UnboundSeamFirstReport(owner, member, &key)) WriteLog(1, u"%S is not built yet", key.c_str());
}
