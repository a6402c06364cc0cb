#include "controls/OpenWebPage.h"

#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "platform/win/qt/ShellOpen.h"

namespace {

constexpr UINT kOpenWebPageTextNotSet = 64701;    // the page's address is not configured
constexpr UINT kOpenWebPageTextNotOpened = 64703;  // the page could not be opened: %s

}  // namespace

bool OpenWebPage(const CString& address, HWND owner, const char16_t* what) {
  const CString lower = CString(address).MakeLower();
  if (lower.Find(u"http://") != 0 && lower.Find(u"https://") != 0) {
    // An address that is not configured, or a configured file name or command: never started.
    WriteLog(1, u"%s not opened: no web address", what);
    ShowMessageBox(LoadTextRes(kOpenWebPageTextNotSet), 0x30, owner);
    return false;
  }
  if (INT_PTR(::ShellExecuteW(owner, u"open", address.GetString(), nullptr, nullptr, SW_SHOW)) > 32) return true;
  // The address may carry a sign-on ticket: the log names the page, never the address.
  WriteLog(1, u"%s not opened: the desktop has no browser that took it", what);
  // The box says why and which page, without the ticket: the address up to its query.
  ShowMessageBox(FormatString(LoadTextRes(kOpenWebPageTextNotOpened).GetString(), AddressToShow(address).GetString()),
                 0x30, owner);
  return false;
}
