// CException and CFileException: the error objects of code that reports failures by throwing, as the
// updater's archive reader does. A file error carries its cause, the operating system's error number
// and the file's path, so the catcher can log a clear reason.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/win/String.h"

// Base of the thrown errors; what() is a readable English text for logs.
class CException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CFileException : public CException {
 public:
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException(int cause, int osError, const CString& fileName);

  // The cause of an errno value (ENOENT -> fileNotFound, EACCES -> accessDenied, ...).
  static int OsErrorToCause(int osError);

  int m_cause;
  int m_lOsError;  // errno, 0 when none
  CString m_strFileName;
};
