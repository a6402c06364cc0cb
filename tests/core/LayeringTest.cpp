// The library direction: core and controls include only their own headers and the layers below
// them, never a subsystem above (a higher library registers a port instead).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Layering, CoreAndControlsIncludeNothingAboveThem) {
  const struct {
    const char* folder;
    std::set<std::string> allowed;  // first path components a project include may start with
  } cases[] = {
      {"core", {"core", "platform"}},
      {"controls", {"core", "controls", "platform"}},
  };
  const std::regex include(R"(^\s*#\s*include\s*"([^/"]+)/)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VRM2_SOURCE_DIR) / c.folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (std::regex_search(line, m, include)) {
          EXPECT_TRUE(c.allowed.count(m[1].str())) << entry.path().string() << ":" << number << ": " << line;
        }
      }
    }
    EXPECT_GT(files, 0);
  }
}

}  // namespace
