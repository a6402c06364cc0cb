// Fuzz target: the update service's version reply, as the login window reads it: the reply file
// is read, its offer checked and the version notes page written. A bad reply is refused; nothing
// throws, and the version number parse accepts any text.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/FuzzKit.h"
#include "login/window/LoginChecks.h"
#include "web/WebPageDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& home = fuzzkit::Home::Path();
  std::ofstream(home + "/config/MsgVersion.txt", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CString version, comment, url;
  int force = 0;
  if (ReadVersionReply(CWebPageDlg::kVersionRequestId, version, comment, url, force)) {
    ParseVersionNumber(version);
    IsAcceptableUpdateOffer(version, url);
  }
  return 0;
}
