// Fuzz target: the install journal an installation leaves in its stage folder, as a killed updater
// or a hostile hand leaves it. The input is the journal's bytes. A program folder of the target's
// own holds a few files, a folder linked to a folder outside it, and a stage with staged and old
// copies; the recovery runs over it. Whatever the journal says, nothing outside the program folder
// changes, and the recovery ends. "@OUTSIDE@" and "@PROG@" in the input stand for the two folders'
// paths (they differ in every run), so that seeds can name them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "fuzz/FuzzKit.h"
#include "updater/InstallStep.h"

namespace {

namespace fs = std::filesystem;

void JournalFuzzWrite(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string JournalFuzzRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string root = fuzzkit::Home::Path();
  const std::string prog = root + "/prog", outside = root + "/outside";
  std::error_code ec;
  fs::remove_all(prog, ec);
  fs::remove_all(outside, ec);
  JournalFuzzWrite(outside + "/keep.txt", "precious");
  JournalFuzzWrite(outside + "/sub/more.txt", "precious too");
  JournalFuzzWrite(prog + "/vrm2", "old terminal");
  JournalFuzzWrite(prog + "/lang/x.txt", "old language");
  JournalFuzzWrite(prog + "/KData/day.dat", "cache");
  fs::create_directory_symlink(outside, prog + "/linked", ec);
  const std::string stage = prog + "/.update-stage-fuzz00";
  JournalFuzzWrite(stage + "/new/f0", "new terminal");
  JournalFuzzWrite(stage + "/new/f1", "new language");
  JournalFuzzWrite(stage + "/old/f2", "an old copy");
  fs::create_directories(stage + "/new/m0", ec);
  fs::create_directory_symlink(outside, stage + "/old/m1", ec);
  std::string journal(reinterpret_cast<const char*>(data), size);
  for (const auto& [token, path] : {std::pair<std::string, std::string>{"@OUTSIDE@", outside}, {"@PROG@", prog}})
    for (std::size_t at = journal.find(token); at != std::string::npos; at = journal.find(token, at + path.size()))
      journal.replace(at, token.size(), path);
  JournalFuzzWrite(stage + "/journal", journal);

  RecoverInterruptedInstall(CString::FromUtf8(prog));

  if (JournalFuzzRead(outside + "/keep.txt") != "precious" || JournalFuzzRead(outside + "/sub/more.txt") != "precious too")
    std::abort();
  std::size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(outside, ec); it != fs::recursive_directory_iterator(); ++it) ++entries;
  if (entries != 3) std::abort();  // keep.txt, sub, sub/more.txt: nothing added either
  return 0;
}
