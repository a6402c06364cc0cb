// TempHome: a fresh temporary program folder for one test (VRM2_HOME points at
// it while the object lives), removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// A new folder "<prefix>XXXXXX" under the temporary folder; empty when none could be made. The log
// writes the first "ZK" of a line as "QN", so a folder whose random name holds "ZK" would not be
// found in the log lines that name it: such a folder is renamed with that pair in lower case (a
// name taken meanwhile keeps the folder where it is).
inline std::string MakeTestFolder(const std::string& prefix) {
  std::string made = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(made.data())) return std::string();
  const std::size_t cut = made.size() - 6;
  std::string plain = made;
  for (std::size_t at = plain.find("ZK", cut); at != std::string::npos; at = plain.find("ZK", at + 2))
    plain.replace(at, 2, "zk");
  if (plain != made && ::mkdir(plain.c_str(), 0700) == 0) {
    ::rmdir(made.c_str());
    return plain;
  }
  return made;
}

class TempHome {
 public:
  TempHome() {
    root_ = MakeTestFolder("vrm2-test-");
    if (root_.empty()) root_ = (std::filesystem::temp_directory_path() / "vrm2-test-none").string();
    if (const char* old = std::getenv("VRM2_HOME")) old_ = old, hadOld_ = true;
    ::setenv("VRM2_HOME", root_.c_str(), 1);
  }
  ~TempHome() {
    if (hadOld_) ::setenv("VRM2_HOME", old_.c_str(), 1);
    else ::unsetenv("VRM2_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // Absolute path of `rel` below the folder.
  std::string Path(const std::string& rel = "") const { return rel.empty() ? root_ + "/" : root_ + "/" + rel; }
  void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Path(rel)); }
  void Write(const std::string& rel, const std::string& bytes) const {
    auto p = std::filesystem::path(Path(rel));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

 private:
  std::string root_;
  std::string old_;
  bool hadOld_ = false;
};
