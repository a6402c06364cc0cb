// KDataDecode: the cleaner of the local K-line cache files below one folder; start-up lets it
// clear the files of the Real and Demo folders that are no longer wanted.
#pragma once

#include "platform/win/String.h"

class KDataDecode {
 public:
  explicit KDataDecode(const CString& folder) : m_strFolder(folder) {}
  // Deletes the cache files its check selects, logging each; no cache files are written yet, so
  // there is nothing to check.
  void ClearFiles() {}

 private:
  CString m_strFolder;
};
