/*
 * Turns an errno value into what a thrown file error carries: a readable text for the base class
 * and, through OsErrorToCause, a coarser cause code. The constructor does not derive the cause
 * itself; it stores the one it is given.
 */
#include "platform/win/FileException.h"

#include <cerrno>
#include <cstring>

namespace {
// ENOENT with the name a.zip gives "file error: No such file or directory (a.zip)"; a zero error
// or an empty name drops its part.
std::string Describe(int osError, const CString& fileName) {
  std::string text = "file error";
  if (osError != 0) text += std::string(": ") + std::strerror(osError);
  if (!fileName.IsEmpty()) text += " (" + fileName.ToUtf8() + ")";
  return text;
}
}  // namespace

CFileException::CFileException(int cause, int osError, const CString& fileName)
    : CException(Describe(osError, fileName)), m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

int CFileException::OsErrorToCause(int osError) {
  switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return genericException;
  }
}
