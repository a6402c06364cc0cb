// Fuzz target: the user's formula file (UserData/<account>/formular.dat) as the terminal loads it
// at the login. The input is the file. Whatever it holds, the load ends, and a file of more than
// 8 bytes either gives formulas or a notice for the user; a file the load found damaged is kept
// aside byte for byte, and a whole one is left as it was.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formula/FormulaServices.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "fuzz/FuzzKit.h"
#include "marketdata/FormulaRegistry.h"

namespace {

CString NamedText(UINT id) { return FormatString(u"text %u %%d %%s", id); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& home = fuzzkit::Home::Path();
  static const bool ready = [] {
    SetFormulaTextLoader(&NamedText);
    SetFormulaServices({[] { return CString(u"trader"); }, [] { return 0; }});
    return true;
  }();
  (void)ready;
  std::error_code ec;
  std::filesystem::remove_all(home + "/UserData", ec);
  std::filesystem::create_directories(home + "/UserData/trader");
  const std::string file(reinterpret_cast<const char*>(data), size);
  const std::string userFile = home + "/UserData/trader/formular.dat";
  std::ofstream(userFile, std::ios::binary | std::ios::trunc) << file;

  CFormulaRegistry registry;
  SerializeFormularSet(true, registry, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  const bool told = !TakeFormulaSetNotice().IsEmpty();
  // Every formula is gone and nobody is told: the next change would write the empty set over the file.
  if (size > 8 && registry.GetFormulaCount() == 0 && !told) std::abort();
  if (told) {
    // What the user is told about is kept: the damaged file beside the set, as it was.
    if (ReadAll(userFile + ".damaged") != file) std::abort();
  } else if (ReadAll(userFile) != file || std::filesystem::exists(userFile + ".damaged")) {
    std::abort();  // a whole file is read, never rewritten at the load
  }
  return 0;
}
