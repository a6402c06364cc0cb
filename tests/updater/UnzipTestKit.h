// Helpers of the zip reader's tests: a temporary folder holding the archive and the extraction
// target, one call that extracts and reports the outcome, and a listing of what was written.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/win/FileException.h"
#include "support/TempHome.h"
#include "updater/UnzipToFolder.h"
#include "updater/ZipException.h"

// Outcome of one extraction: 0 success, a CZipException cause, or kFileError.
constexpr int kFileError = -1;

struct UnzipOutcome {
  int cause = 0;
  CString entryName;  // of a CZipException
  bool returned = false;
};

class UnzipSandbox {
 public:
  std::string ArchivePath() const { return home_.Path("pkg.zip"); }
  std::string TargetPath() const { return home_.Path("out"); }
  std::string Root() const { return home_.Path(); }

  void WriteArchive(const std::string& bytes) const { home_.Write("pkg.zip", bytes); }

  UnzipOutcome Extract() const {
    UnzipOutcome o;
    try {
      o.returned = UnzipToFolder(CString::FromUtf8(ArchivePath()), CString::FromUtf8(TargetPath()));
    } catch (const CZipException& e) {
      o.cause = e.m_iCause;
      o.entryName = e.m_szEntryName;
    } catch (const CFileException&) {
      o.cause = kFileError;
    }
    return o;
  }
  UnzipOutcome Extract(const std::string& archive) const {
    WriteArchive(archive);
    return Extract();
  }

  // Regular files below the target, by path relative to it, with their bytes.
  std::map<std::string, std::string> Files() const { return Listing(TargetPath(), false); }
  // Every entry below the target; folders end with "/".
  std::map<std::string, std::string> Entries() const { return Listing(TargetPath(), true); }
  // Every entry of the sandbox's root except the archive.
  std::map<std::string, std::string> RootEntries() const {
    auto all = Listing(Root(), true);
    all.erase("pkg.zip");
    return all;
  }
  std::string Read(const std::string& rel) const { return home_.Read("out/" + rel); }
  struct stat Stat(const std::string& rel) const {
    struct stat st {};
    ::lstat((TargetPath() + "/" + rel).c_str(), &st);
    return st;
  }

 private:
  std::map<std::string, std::string> Listing(const std::string& root, bool withFolders) const {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(root, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string rel = std::filesystem::relative(it->path(), root, ec).string();
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        if (withFolders) out[rel + "/"] = "";
      } else {
        std::ifstream in(it->path(), std::ios::binary);
        out[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return out;
  }

  TempHome home_;
};

// Deterministic bytes that deflate only a little.
inline std::string NoisyBytes(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 16);
  }
  return s;
}
