#include "platform/win/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/win/Paths.h"

namespace {
bool StatPath(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= std::size_t(n);
  }
  return true;
}
}  // namespace

bool FileExists(const CString& path) {
  struct stat st;
  return StatPath(ResolvePath(path), st) && S_ISREG(st.st_mode);
}

bool FolderExists(const CString& path) {
  struct stat st;
  return StatPath(ResolvePath(path), st) && S_ISDIR(st.st_mode);
}

int _waccess(const WCHAR* path, int mode) {
  if (!path) return -1;
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return ::access(ResolvePath(path).c_str(), m) == 0 ? 0 : -1;
}

DWORD GetFileAttributesW(const WCHAR* path) {
  struct stat st;
  if (!path || !StatPath(ResolvePath(path), st)) return INVALID_FILE_ATTRIBUTES;
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes) {
  struct stat st;
  if (!path) return FALSE;
  std::string p = ResolvePath(path);
  if (!StatPath(p, st)) return FALSE;
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else mode |= S_IWUSR;
  return ::chmod(p.c_str(), mode) == 0;
}

BOOL CreateDirectoryW(const WCHAR* path, void*) {
  if (!path) return FALSE;
  return ::mkdir(ResolvePath(path).c_str(), 0755) == 0;
}

bool MakeFolders(const CString& path) {
  std::string p = ResolvePath(path);
  if (p.empty()) return false;
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  return StatPath(p, st) && S_ISDIR(st.st_mode);
}

BOOL RemoveDirectoryW(const WCHAR* path) { return path && ::rmdir(ResolvePath(path).c_str()) == 0; }
BOOL DeleteFileW(const WCHAR* path) { return path && ::unlink(ResolvePath(path).c_str()) == 0; }

BOOL CopyFileW(const WCHAR* from, const WCHAR* to, BOOL failIfExists) {
  if (!from || !to) return FALSE;
  std::string bytes;
  if (!ReadWholeFile(from, bytes)) return FALSE;
  if (failIfExists && FileExists(to)) return FALSE;
  return AtomicWriteFile(to, bytes);
}

BOOL MoveFileW(const WCHAR* from, const WCHAR* to) {
  if (!from || !to) return FALSE;
  std::string dst = ResolvePath(to);
  struct stat st;
  if (StatPath(dst, st)) return FALSE;  // Windows does not replace an existing target
  return ::rename(ResolvePath(from).c_str(), dst.c_str()) == 0;
}

bool ReadWholeFile(const CString& path, std::string& bytes) {
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool AtomicWriteFile(const CString& path, std::string_view bytes) {
  std::string target = ResolvePath(path);
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmp = dir + "/." + name + ".tmpXXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Keep the permissions of the file being replaced; new files get the usual 0644.
  struct stat st;
  ::fchmod(fd, StatPath(target, st) ? (st.st_mode & 07777) : 0644);
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}
