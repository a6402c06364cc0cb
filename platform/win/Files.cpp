/*
 * Maps Windows-style file calls onto POSIX ones. The calls taking a CString or WCHAR path pass it
 * through ResolvePath first, while the two native helpers use their path as given. Copies read the
 * whole source into memory and then go through AtomicWriteFile, which swaps a finished temporary
 * file into place. A folder search takes a sorted snapshot when it starts; its handle owns that
 * snapshot until FindClose.
 */
#include "platform/win/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/win/Paths.h"

namespace {
bool StatPath(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

// write may take fewer bytes than asked: if 4096 of 10000 are taken, the pointer moves on and the
// loop offers the other 5904. A call interrupted by a signal is simply repeated.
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
  // Mode 0 asks for existence alone; 2 and 4 add the write and read tests, so 6 needs both.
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
  // The normal attribute is reported only when no other bit is set.
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes) {
  struct stat st;
  if (!path) return FALSE;
  std::string p = ResolvePath(path);
  if (!StatPath(p, st)) return FALSE;
  // Read-only takes write permission from everybody, but clearing it gives it back to the owner
  // alone: 0664 becomes 0444 and then 0644.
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
  // Makes each prefix that ends at a slash or at the end: /a/b gives /a, then /a/b. Starting at 1
  // skips the leading slash, which would give an empty name.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // A plain file in the way also reports EEXIST above, so only this check tells whether the result
  // is a folder.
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
  // rename would replace an existing file without notice, hence the look at the target first.
  std::string dst = ResolvePath(to);
  struct stat st;
  if (StatPath(dst, st)) return FALSE;  // Windows does not replace an existing target
  return ::rename(ResolvePath(from).c_str(), dst.c_str()) == 0;
}

bool ReadWholeFile(const CString& path, std::string& bytes) { return ReadNativeFile(ResolvePath(path), bytes); }

// Reads until read returns 0, so it does not depend on a size reported beforehand. If opening
// fails, bytes is left alone; if a read fails later, it holds the part read so far, so use it only
// after true.
bool ReadNativeFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    bytes.append(chunk, std::size_t(n));
  }
}

bool WriteNativeFile(const std::string& path, std::string_view bytes, bool append) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  // close comes first in the expression so that the descriptor is released even after a failed
  // write; an error reported by close also counts as failure.
  return (::close(fd) == 0) && written;
}

bool AtomicWriteFile(const CString& path, std::string_view bytes) {
  std::string target = ResolvePath(path);
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // In the target's own folder, because rename cannot cross file systems. For /d/x.ini the name
  // begins with /d/.x.ini.tmp, and mkostemp replaces the six X characters in place.
  std::string tmp = dir + "/." + name + ".tmpXXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The data is forced to disk before the rename, or a crash could leave the final name on a file
  // whose contents were never stored.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Keep the permissions of the file being replaced; new files get the usual 0644.
  struct stat st;
  ::fchmod(fd, StatPath(target, st) ? (st.st_mode & 07777) : 0644);
  ok = (::close(fd) == 0) && ok;
  // On any failure the temporary file is removed and the old target stays as it was.
  if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- folder searches

namespace {

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// A star tries the rest of the pattern at every remaining position, the end included, so it can
// stand for no characters too. For a*b against axxb, the rest "b" fails at both x and matches at
// the last letter. Only A to Z are folded.
bool Match(const char16_t* p, const char16_t* pe, const char16_t* n, const char16_t* ne) {
  while (p != pe) {
    if (*p == u'*') {
      ++p;
      for (const char16_t* at = n;; ++at) {
        if (Match(p, pe, at, ne)) return true;
        if (at == ne) return false;
      }
    }
    if (n == ne) return false;
    if (*p != u'?' && Fold(*p) != Fold(*n)) return false;
    ++p, ++n;
  }
  return n == ne;
}

// One search: the matches found at the start and the index of the next one to hand out. Later
// changes in the folder do not show.
struct FindState {
  std::vector<std::pair<CString, DWORD>> entries;  // name, attributes
  std::size_t next = 0;
};

void Fill(const std::pair<CString, DWORD>& entry, WIN32_FIND_DATAW* data) {
  data->dwFileAttributes = entry.second;
  // Longer names are cut so that the closing zero still fits in the array.
  const int n = std::min(entry.first.GetLength(), MAX_PATH - 1);
  for (int i = 0; i < n; ++i) data->cFileName[i] = entry.first[i];
  data->cFileName[n] = 0;
}

}  // namespace

bool MatchesWildcard(const CString& pattern, const CString& name) {
  const std::u16string_view p(pattern.GetString(), std::size_t(pattern.GetLength()));
  const std::u16string_view n(name.GetString(), std::size_t(name.GetLength()));
  // "*.*" stands for every name, with a dot or without.
  if (p.size() >= 3 && p.substr(p.size() - 3) == u"*.*" && name.Find(u'.') < 0) {
    // For a name without a dot, "ab*.*" is also tried as "ab*", so "abc" matches.
    const std::u16string_view head = p.substr(0, p.size() - 2);  // "...*" without the ".*"
    return Match(head.data(), head.data() + head.size(), n.data(), n.data() + n.size()) ||
           Match(p.data(), p.data() + p.size(), n.data(), n.data() + n.size());
  }
  return Match(p.data(), p.data() + p.size(), n.data(), n.data() + n.size());
}

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data) return INVALID_HANDLE_VALUE;
  const CString full(pattern);
  // Either kind of slash may come last: logs\*.txt splits into the folder logs and the mask *.txt.
  // With no slash the index is -1, so the mask is the whole pattern and the folder is ".".
  const int slash = std::max(full.ReverseFind(u'\\'), full.ReverseFind(u'/'));
  const CString folder = slash >= 0 ? full.Left(slash) : CString(u".");
  const CString mask = full.Mid(slash + 1);
  const std::string dir = ResolvePath(folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return INVALID_HANDLE_VALUE;
  auto state = std::make_unique<FindState>();
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const CString wide = CString::FromUtf8(name);
    if (!MatchesWildcard(mask, wide)) continue;
    // The entry itself, never what a link points to.
    struct stat st;
    if (::lstat((dir + "/" + name).c_str(), &st) != 0) continue;
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISLNK(st.st_mode)) a |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    state->entries.emplace_back(wide, a ? a : FILE_ATTRIBUTE_NORMAL);
  }
  ::closedir(d);
  if (state->entries.empty()) return INVALID_HANDLE_VALUE;
  // readdir promises no order, so sorting is what gives callers the name order.
  std::sort(state->entries.begin(), state->entries.end(),
            [](const auto& a, const auto& b) { return a.first.Str() < b.first.Str(); });
  Fill(state->entries[0], data);
  state->next = 1;
  // The caller now owns the state and must give it back through FindClose, exactly once.
  return state.release();
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data) {
  if (!search || search == INVALID_HANDLE_VALUE || !data) return FALSE;
  auto* state = static_cast<FindState*>(search);
  if (state->next >= state->entries.size()) return FALSE;
  Fill(state->entries[state->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  if (!search || search == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<FindState*>(search);
  return TRUE;
}
