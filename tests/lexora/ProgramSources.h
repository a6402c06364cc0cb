// The program's own sources for the tests that read them: every .cpp and .h outside the tests,
// the benches, the demo broker, the shipped resources and the build folders.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

// Calls `visit` with each source's path relative to the source root and its text; returns how many
// files it read.
inline int ForEachProgramSource(const std::function<void(const std::string& file, const std::string& text)>& visit) {
  namespace fs = std::filesystem;
  static const std::set<std::string> kSkipped = {"tests", "build", "bench", "demoserver", "resources",
                                                 "scripts", "cmake", ".git", ".ci"};
  const fs::path root = VRM2_SOURCE_DIR;
  int files = 0;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    // Every build folder ("build", scripts/fuzz's "build-fuzz", ...), as the ignore list has them.
    if (!top.is_directory() || kSkipped.count(name) || name.rfind("build", 0) == 0) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      visit(fs::relative(e.path(), root).string(), text.str());
      ++files;
    }
  }
  return files;
}
