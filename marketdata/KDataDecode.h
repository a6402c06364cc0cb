// KDataDecode: the check of the K-line library's local cache files below "<program>/KData": every
// file "K_*.*" of the Real and Demo folders is parsed, and one that holds a bar 180 days old or
// older is deleted so that the library fetches that history afresh. Start-up runs it once, before
// the login window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "marketdata/KLineBar.h"
#include "platform/win/String.h"

class KDataDecode {
 public:
  // now - t above this many seconds is old (t at or before now).
  static constexpr std::uint32_t kOldAgeSeconds = 15551999;
  // A larger file is not read (kept), so a damaged or foreign file cannot exhaust memory.
  static constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
  static constexpr std::size_t kHeaderBytes = 52;
  static constexpr std::size_t kSectionHeaderBytes = 20;
  static constexpr std::size_t kRecordBytes = 36;

  // One section of a file as parsed.
  struct Section {
    std::int32_t firstKey = 0;
    std::int32_t firstKeyCopy = 0;
    std::int32_t secondKey = 0;
    std::uint8_t byteValue = 0;
    std::int16_t shortValue = 0;
    std::int32_t recordCount = 0;
    std::vector<KLineBar> bars;  // the whole records that lie inside the file
  };

  // Deletes a file; DeleteFileW unless a test replaced it.
  using DeleteFunction = BOOL (*)(const WCHAR* path);
  static void SetDeleteFunction(DeleteFunction fn);

  // The base folder, "<program>/KData"; its "Real" and "Demo" folders are found without case.
  void SetBaseDir(const CString& folder);
  // Parses `name` in the Real (real) or Demo folder; true when it holds a bar 180 days old or
  // older. An unreadable or too large file is logged and judged false.
  bool ReadFile(bool real, const CString& name);
  // Appends the names matching "K_*.*" in the Real or Demo folder that are plain files (folders
  // and symbolic links are skipped).
  void ListFiles(bool real, std::vector<CString>& out) const;
  // The check for both folders: every file with old bars is deleted and logged.
  void ClearFiles();

  // The kept header fields of the last file read, and its sections.
  std::uint8_t m_header0[8] = {};
  std::uint32_t m_value8 = 0, m_value12 = 0, m_value16 = 0;
  std::uint8_t m_header20[12] = {};
  std::uint32_t m_value32 = 0, m_value36 = 0;
  std::uint16_t m_sectionCount = 0;
  std::uint8_t m_header42[10] = {};
  std::vector<Section> m_sections;

 private:
  CString FolderOf(bool real) const;

  CString m_strBaseDir;
};
