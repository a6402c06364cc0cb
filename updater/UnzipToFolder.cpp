/*
 * Unpacks a zip archive into a folder tree, one entry at a time. UnzipToFolder drives a single
 * CUnzipFile: for the current entry it decodes the name, makes a folder or opens an output file,
 * copies the data in blocks, then stamps time and mode, which also closes the file. Failures
 * travel as exceptions, and the ExtractedFile destructor closes a descriptor still held when one
 * passes. Files finished before a failure stay in the folder.
 */
#include "updater/UnzipToFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/FileException.h"
#include "platform/win/Files.h"

namespace {
constexpr DWORD kCopyBlock = 204800;

[[noreturn]] void ThrowFileError(int osError, const CString& path) {
  throw CFileException(CFileException::OsErrorToCause(osError), osError, path);
}

int OpenForWriting(const CString& path) {
  std::string native = path.ToUtf8();
  int fd;
  do {
    // Only an interrupted open is retried; other failures return -1 with errno still set for the
    // caller.
    fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void WriteAll(const ExtractedFile& file, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked, so pointer and size advance by what it really took.
    ssize_t n = ::write(file.fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, file.path);
    }
    data += n;
    size -= std::size_t(n);
  }
}

mode_t EntryMode(const UnzipEntryInfo& info) {
  // The upper 16 bits carry the Unix mode: 0x81ED0000 gives 0x81ED, octal 0100755, and the mask
  // below leaves 0755.
  DWORD unixMode = info.externalAttributes >> 16;
  // Permission bits only: setuid, setgid and sticky bits and the file type are never applied.
  if ((info.versionMadeBy >> 8) == ZIP_OPSYS_UNIX && unixMode != 0) return mode_t(unixMode & 0777);
  return (info.externalAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
}
}  // namespace

ExtractedFile::~ExtractedFile() {
  if (fd >= 0) ::close(fd);
}

void CreateFolderTree(const CString& path) {
  std::string native = path.ToUtf8();
  for (std::size_t i = 1; i < native.size(); ++i) {
    // "/a/b/c" makes "/a/" and "/a/b/" here and the full path after the loop; a folder that exists
    // makes mkdir fail harmlessly.
    if (native[i] == '/') ::mkdir(native.substr(0, i + 1).c_str(), 0755);
  }
  ::mkdir(native.c_str(), 0755);
}

void ApplyEntryTimeAndAttributes(ExtractedFile& file, const UnzipEntryInfo& info) {
  std::int64_t nowMs = vclock::NowUtcMs();
  timespec times[2];
  times[0].tv_sec = time_t(nowMs / 1000);
  times[0].tv_nsec = long(nowMs % 1000) * 1000000L;
  times[1].tv_sec = time_t(info.time);
  times[1].tv_nsec = 0;
  // Set after the last write, since a later write would move the modification time again.
  if (::futimens(file.fd, times) != 0) ThrowFileError(errno, file.path);
  if (::fchmod(file.fd, EntryMode(info)) != 0) ThrowFileError(errno, file.path);
  int fd = file.fd;
  // Cleared before the close, so the destructor can't close the same number again when the throw
  // below unwinds.
  file.fd = -1;
  if (::close(fd) != 0) ThrowFileError(errno, file.path);
}

bool UnzipToFolder(const CString& archive, CString folder) {
  struct stat st;
  if (::stat(archive.ToUtf8().c_str(), &st) != 0) return false;

  CUnzipFile zip(archive);  // refuses a bad archive before anything is written
  CreateFolderTree(folder);
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != u'/') folder += u'/';

  std::vector<char> buffer(kCopyBlock);
  do {
    UnzipEntryInfo info;
    char rawName[kZipMaxNameBytes + 1];
    zip.GetEntryInfo(&info, rawName, sizeof rawName, nullptr, 0, nullptr, 0);
    CString name = DecodeEntryName(rawName, (info.flags & kZipFlagUtf8Name) != 0);
    name.Replace(u'\\', u'/');
    CString path = folder + name;
    if (name[name.GetLength() - 1] == u'/') {
      CreateFolderTree(path.Left(path.GetLength() - 1));
      // In a do-while loop this jumps to the condition, so MoveToNextEntry still runs.
      continue;
    }
    ExtractedFile file;
    file.path = path;
    file.fd = OpenForWriting(path);
    if (file.fd < 0) {
      // The entry's folders may not have had entries of their own.
      CreateFolderTree(path.Left(path.ReverseFind(u'/')));
      file.fd = OpenForWriting(path);
      if (file.fd < 0) ThrowFileError(errno, path);
    }
    zip.OpenEntry();
    // Read until the reader says the entry ended: its CRC is checked on that last read.
    for (;;) {
      int n = zip.ReadEntry(buffer.data(), kCopyBlock);
      if (n == 0) break;
      WriteAll(file, buffer.data(), std::size_t(n));
    }
    ApplyEntryTimeAndAttributes(file, info);
  } while (zip.MoveToNextEntry());
  zip.Close();
  return true;
}
