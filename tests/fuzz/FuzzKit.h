// What the fuzz targets share: a program folder of their own for every reader that writes or reads
// files below it (VRM2_HOME), made once per process and removed at its end, and the input split
// into a selector byte and the rest.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzkit {

class Home {
 public:
  static const std::string& Path() {
    static Home home;
    return home.root_;
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  Home() {
    // In memory where the system has it: the readers that write the user's files sync them, and a
    // sync to a disk at every input would be most of the input's time.
    std::error_code ec;
    const std::filesystem::path shm("/dev/shm");
    const std::filesystem::path base = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                           ? shm
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "vrm2-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root_ = tmpl;
    ::setenv("VRM2_HOME", root_.c_str(), 1);
    std::filesystem::create_directories(root_ + "/config");
  }
  std::string root_;
};

// The first byte picks one of `count` readers; the rest is that reader's input.
struct Selected {
  unsigned which = 0;
  std::string text;
};
inline bool Select(const std::uint8_t* data, std::size_t size, unsigned count, Selected* out) {
  if (size < 1 || count == 0) return false;
  out->which = data[0] % count;
  out->text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  return true;
}

}  // namespace fuzzkit
