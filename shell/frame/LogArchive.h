// AddFilesToArchive: the log upload's zip writer over libzip. It adds files to an archive (made when
// missing), replacing an entry of the same name, and writes the result to a new file that replaces
// the old one only when it is complete. Used by the log upload only.
#pragma once

#include <string>
#include <vector>

struct LogArchiveFile {
  std::string path;  // native path of the file to add
  std::string name;  // its name inside the archive
};

// True when every file was added and the archive written. On failure the old archive is left as it
// was and `error` (when given) says why. An archive that is no zip is made anew.
bool AddFilesToArchive(const std::string& archive, const std::vector<LogArchiveFile>& files,
                       std::string* error = nullptr);
