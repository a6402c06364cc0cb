/*
 * Lists processes by walking the numeric directories of a /proc tree and resolving the exe link in
 * each, skipping those whose link gives nothing.
 */
#include "platform/win/ProcessList.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

std::vector<RunningProcess> ListRunningProcesses(const std::string& procRoot) {
  std::vector<RunningProcess> out;
  DIR* d = ::opendir(procRoot.c_str());
  if (!d) return out;
  static const std::string kDeleted = " (deleted)";
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Nine digits at most, so the id fits a DWORD: 999999999 is below 4294967295.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) continue;
    char buf[PATH_MAX];
    // readlink adds no NUL, so the text is built from the returned length.
    const ssize_t n = ::readlink((procRoot + "/" + name + "/exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) continue;
    std::string path(buf, std::size_t(n));
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
      path.resize(path.size() - kDeleted.size());
    out.push_back({DWORD(std::strtoul(name.c_str(), nullptr, 10)), CString::FromUtf8(path)});
  }
  ::closedir(d);
  return out;
}
