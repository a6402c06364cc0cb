// CZipException: what the updater's zip reader throws for an archive it cannot or will not read
// (not a zip, an unsafe entry name, damaged data, a CRC mismatch). Caught by the package driver,
// which logs the reason and installs nothing.
#pragma once

#include "platform/win/FileException.h"
#include "platform/win/String.h"

class CZipException : public CException {
 public:
  // The causes keep the numbers the rest of the updater logs.
  enum Cause {
    generic = 1,       // any other error
    streamEnd = 2,     // end of the compressed stream
    needDict = 3,      // preset dictionary needed
    errNo = 4,         // file error inside the inflater
    streamError = 5,   // inconsistent inflate state
    dataError = 6,     // damaged compressed data
    memError = 7,      // out of memory
    bufError = 8,      // no progress possible: the input ended too early
    versionError = 9,  // incompatible inflater
    badFuncParam = 10, // wrong use of the reader: no entry open, no current entry
    badZipFile = 11,   // not a valid or not an acceptable zip archive
    badCrc = 12,       // CRC-32 mismatch
  };

  // `entryName` names the entry at fault when there is one (an unsafe name, a short entry).
  CZipException(int cause, const CString& archivePath, const CString& entryName = CString(),
                const char* reason = nullptr);

  CString m_szFileName;  // the archive; empty when it was not open
  int m_iCause;
  CString m_szEntryName;
};
