// ParseMultipartForm and ReadZipEntries: what a test service received as a multipart form (parts in
// order, with their names, file names and bytes), and what a zip archive holds (via libzip).
#pragma once

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct MultipartPart {
  std::string name;
  std::string filename;
  std::string data;
};

// The parts of `body`, sent with the Content-Type header `contentType`; empty when it is no form.
inline std::vector<MultipartPart> ParseMultipartForm(const std::string& contentType, const std::string& body) {
  std::vector<MultipartPart> parts;
  const std::size_t b = contentType.find("boundary=");
  if (contentType.rfind("multipart/form-data", 0) != 0 || b == std::string::npos) return parts;
  const std::string delimiter = "--" + contentType.substr(b + 9);
  std::size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    at += delimiter.size();
    if (body.compare(at, 2, "--") == 0) break;  // the closing delimiter
    at += 2;                                     // CRLF
    const std::size_t headEnd = body.find("\r\n\r\n", at);
    const std::size_t next = body.find("\r\n" + delimiter, headEnd);
    if (headEnd == std::string::npos || next == std::string::npos) break;
    const std::string head = body.substr(at, headEnd - at);
    MultipartPart part;
    auto quoted = [&head](const std::string& key) {
      const std::size_t k = head.find("; " + key + "=\"");
      if (k == std::string::npos) return std::string();
      const std::size_t start = k + key.size() + 4;
      return head.substr(start, head.find('"', start) - start);
    };
    part.name = quoted("name");
    part.filename = quoted("filename");
    part.data = body.substr(headEnd + 4, next - headEnd - 4);
    parts.push_back(part);
    at = next + 2;
  }
  return parts;
}

// The entries of the zip archive at `path` by name, with their bytes; empty when it cannot be read.
inline std::map<std::string, std::string> ReadZipEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, zip_uint64_t(i), 0, &st);
    std::string data(st.size, '\0');
    if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
      zip_fread(f, data.data(), data.size());
      zip_fclose(f);
    }
    entries[st.name] = data;
  }
  zip_discard(zip);
  return entries;
}

// Bytes that are a zip archive of `entries` (written through a temporary file).
inline bool WriteZip(const std::string& path, const std::map<std::string, std::string>& entries) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  for (const auto& [name, data] : entries) {
    void* copy = std::malloc(data.size() + 1);
    std::memcpy(copy, data.data(), data.size());
    zip_source_t* source = zip_source_buffer(zip, copy, data.size(), 1);
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_discard(zip);
      return false;
    }
  }
  return zip_close(zip) == 0;
}
