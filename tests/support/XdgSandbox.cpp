// Every test program runs with desktop folders of its own: the user's data, settings and runtime
// folders and the system-wide settings folder point into a fresh temporary folder, set before
// main() and removed at exit. So no test touches the real desktop (URL handlers, auto-start
// entries, the single-instance channel), and parallel test programs never see each other.
// The web engine refuses to start as root (CI) with its sandbox on: every test program, and every
// terminal it starts, runs with the sandbox off unless the caller chose otherwise.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

class XdgSandbox {
 public:
  XdgSandbox() {
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "vrm2-xdg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern;
    const struct {
      const char* var;
      const char* sub;
    } folders[] = {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CONFIG_DIRS", "etc-xdg"},
                   {"XDG_RUNTIME_DIR", "run"}};
    for (const auto& f : folders) {
      const std::string path = root_ + "/" + f.sub;
      ::mkdir(path.c_str(), 0700);
      ::setenv(f.var, path.c_str(), 1);
    }
  }
  ~XdgSandbox() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
};

const XdgSandbox g_sandbox;

}  // namespace
