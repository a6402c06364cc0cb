#include "shell/frame/LogArchive.h"

#include <zip.h>

namespace {
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}
}  // namespace

bool AddFilesToArchive(const std::string& archive, const std::vector<LogArchiveFile>& files, std::string* error) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE, &code);
  if (!zip && (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)) {
    // A damaged archive left from an earlier run would block every later upload.
    zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  }
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    return Fail(error, "cannot open " + archive + ": " + why);
  }
  for (const LogArchiveFile& file : files) {
    zip_source_t* source = zip_source_file(zip, file.path.c_str(), 0, -1);
    if (!source || zip_file_add(zip, file.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      std::string why = zip_strerror(zip);
      if (source) zip_source_free(source);
      zip_discard(zip);
      return Fail(error, "cannot add " + file.path + ": " + why);
    }
  }
  // The library writes a temporary file beside the archive and renames it over the old one.
  if (zip_close(zip) != 0) {
    std::string why = zip_strerror(zip);
    zip_discard(zip);
    return Fail(error, "cannot write " + archive + ": " + why);
  }
  return true;
}
