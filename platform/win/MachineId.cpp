/*
 * Reads the first line of an id file, trims it and returns it only if it passes the length and
 * character checks.
 */
#include "platform/win/MachineId.h"

#include <mutex>

#include "platform/win/Files.h"

namespace {

std::mutex g_mutex;
std::string g_path;  // empty: the system's file

}  // namespace

void SetMachineIdPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_path = path;
}

std::string ReadMachineId() {
  std::string path;
  {
    // Held only while the path is copied, so the file is read without the lock.
    std::lock_guard<std::mutex> lock(g_mutex);
    path = g_path.empty() ? "/etc/machine-id" : g_path;
  }
  std::string text;
  if (!ReadNativeFile(path, text) || text.empty()) return {};
  std::string line = text.substr(0, text.find('\n'));
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
  if (line.size() > 64) return {};
  // Unsigned, so bytes above 0x7F compare as large values; a blank inside the line is refused too.
  for (unsigned char c : line)
    if (c < 0x21 || c > 0x7E) return {};
  return line;
}
