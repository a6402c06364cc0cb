// Fuzz target: the input is an update package extracted into a fresh folder. Whatever the bytes, the
// extraction ends with success or an exception, leaks nothing, and never writes outside its folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/FileException.h"
#include "updater/UnzipToFolder.h"

namespace {
std::string MakeSandbox() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vrm2-fuzz-unzip-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string sandbox = MakeSandbox();
  const std::string archive = sandbox + "/in.zip";
  const std::string target = sandbox + "/out";
  std::ofstream(archive, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  try {
    UnzipToFolder(CString::FromUtf8(archive), CString::FromUtf8(target));
  } catch (const CException&) {
  }
  // Only the archive and the target may be in the sandbox.
  for (const auto& entry : std::filesystem::directory_iterator(sandbox)) {
    const std::string name = entry.path().filename().string();
    if (name != "in.zip" && name != "out") std::abort();
  }
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
  return 0;
}
