// The login window's checks besides the form: the update offer, the start-up report and the server
// lists of the account service.
#include <memory>

#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/HttpClient.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginChecks.h"
#include "platform/win/Paths.h"
#include "login/window/LoginSeams.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Process.h"
#include "platform/win/WinThread.h"
#include "web/WebPageDlg.h"

namespace {

// Any other force value leaves the user a choice, even one above 2, because the test is for
// equality.
constexpr int kForceMandatory = 2;
constexpr UINT kTextUpdateCaption = 61680;
constexpr UINT kTextUpdateOffer = 61683;
constexpr UINT kTextUpdateForced = 61686;
constexpr UINT kTextUpdaterFailed = 61689;

// The sender's buffer, owned from here on; null (and not adopted) for a message without text.
std::unique_ptr<char[]> AdoptReply(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return nullptr;
  // The buffer is released with delete[], so the sender must have made it with new char[] and must
  // not use it afterwards.
  return std::unique_ptr<char[]>(reinterpret_cast<char*>(wParam));
}

std::string ReplyText(const std::unique_ptr<char[]>& buffer, LPARAM length) {
  // A negative length is adopted by AdoptReply but read as empty here, so the buffer is still
  // freed.
  if (!buffer || length <= 0) return std::string();
  // The sender's text is NUL-terminated; never read past the length it gave.
  const std::string_view bytes(buffer.get(), std::size_t(length));
  // Without a NUL, find gives npos and substr takes the whole view. With one, the text ends there:
  // length 5 over a, b, NUL, c, d gives "ab".
  return std::string(bytes.substr(0, bytes.find('\0')));
}

// A value read with the design's 260-character buffer.
CString ReadValue260(const WCHAR* section, const WCHAR* key, const CString& file) {
  // The terminator takes one place, so a value keeps at most 259 characters and a longer one is
  // cut. A missing key or file gives an empty string.
  WCHAR buf[260] = {};
  GetPrivateProfileStringW(section, key, u"", buf, 260, file);
  return CString(buf);
}

CString ExecutableName() {
  const CString path = GetExecutablePath();
  // "/opt/app/terminal" gives "terminal"; a path without a slash is used whole.
  const int slash = path.ReverseFind(u'/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

// Takes an offer from the version reply to a running updater. Each return before the message box
// drops the offer without telling the user; after the user has agreed, the program either ends or
// reports that the updater did not start.
void CDlgLogin::OnUpdateOffer(WPARAM, LPARAM lParam) {
  if (lParam == 0) return;
  CString version, comment, url;
  int force = 0;
  if (!ReadVersionReply(int(lParam), version, comment, url, force)) return;
  CConfig* config = CConfig::GetInstance();
  config->SetAppVerCode(version);
  // This must pass before either text reaches the updater's command line, which is later split
  // into separate arguments.
  if (!IsAcceptableUpdateOffer(version, url)) {
    WriteLog(1, u"[login] update offer refused: version or address not acceptable");
    return;
  }
  const DWORD announced = ParseVersionNumber(version);
  // Both sides are compared unsigned, and an equal version is no update. A version without a dot
  // parses to 0, so it is never offered.
  if (DWORD(config->GetVersionNumber()) >= announced) return;

  const bool mandatory = force == kForceMandatory;
  const CString text = LoadTextRes(mandatory ? kTextUpdateForced : kTextUpdateOffer);
  const int answer = ShowMessageBoxEx(text, LoadTextRes(kTextUpdateCaption), mandatory ? 0 : 1);
  // The answer counts only for an optional offer. For a mandatory one, closing the box by any
  // means goes on to the update.
  if (answer != IDOK && !mandatory) return;

  const CString line = UpdaterCommandLine(GetCurrentLanguage(), version, url, ExecutableName(), comment);
  WriteLog(1, u"%s", line);
  const CString updater = FindUpdaterProgram();
  // The updater must be running before this process ends, because nothing after the termination
  // could report a failed start.
  if (!updater.IsEmpty() && StartProgram(updater.ToUtf8(), UpdaterArguments(line)) > 0) {
    TerminateCurrentProcess(0);
    return;
  }
  // The terminal keeps running; the offer comes again at the next start.
  WriteLog(1, u"[login] the updater could not be started: %s", updater.IsEmpty() ? CString(u"no update program") : updater);
  ShowMessageBoxEx(LoadTextRes(kTextUpdaterFailed), LoadTextRes(kTextUpdateCaption), 0);
}

void CDlgLogin::SendStartupStats() {
  const CString base = ReadValue260(u"log", u"Url", GetAppDirectory() + u"config/zkclt.ini");
  const CString zksvr = GetAppDirectory() + u"config/zksvr.ini";
  // A missing file or key counts as 0, so the report still goes out with a version.
  const int major = int(GetPrivateProfileIntW(u"Version", u"Major", 0, zksvr));
  const int minor = int(GetPrivateProfileIntW(u"Version", u"Minor", 0, zksvr));
  const int third = int(GetPrivateProfileIntW(u"Version", u"ThirdVer", 0, zksvr));
  const CString regReal = ReadValue260(u"URL", u"RegReal", GetAppDirectory() + u"config/zksvrReal.ini");
  const std::string body = BuildStartupStatsBody(kStatsPackageName, major, minor, third, regReal.ToUtf8());
  const std::string url = (base + u"/public/app/startLog").ToUtf8();
  // The transfer runs on a worker with the client's time-outs: the window never waits for it.
  // A counted worker, so whoever ends the program or a test can wait for it.
  const bool started = vthread::StartWorker([url, body] {
    // The address and body were copied into the worker, since SendStartupStats returns while the
    // transfer may still be running. The reply is required by the call but not used.
    std::string reply;
    int length = 0;
    const int code = CHttpClient::GetInstance()->Post("", url.c_str(), body.c_str(), reply, length, true, true, true);
    if (code != 0) WriteLog(1, u"CBehaviorStats curl error(%d)", code);
  });
  if (!started) WriteLog(1, u"[login] no worker for the start-up report");
}

LRESULT CDlgLogin::OnBackupServerList(WPARAM wParam, LPARAM lParam) {
  // Adopted before any test, so each return path frees the buffer.
  const std::unique_ptr<char[]> text = AdoptReply(wParam, lParam);
  int* flags = CConfig::GetInstance()->Parked().loginFlags;
  // Kind 0 only checks the list and writes no file; 0 is the one result that means usable.
  if (lParam != 0 && ParseServerListReply(ReplyText(text, lParam), 0) == 0) {
    flags[CConfig::kLoginFlagUseEnvironmentList] = 1;
    flags[CConfig::kLoginFlagLoginCentre] = 1;
    GetLoginFrame().StartLoginSpeedTest(1);
    WriteLog(1, u"Login With backini!");
    return 1;
  }
  flags[CConfig::kLoginFlagUseEnvironmentList] = 0;
  GetLoginTrading().ResetAfterListRefusal();
  return 0;
}

void CDlgLogin::OnBackupMarketList(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<char[]> text = AdoptReply(wParam, lParam);
  // State 6 ends the busy display, shows the connection failure and resets the login, so a missing
  // or unusable reply leaves the window ready for another try.
  if (lParam == 0 || ParseServerListReply(ReplyText(text, lParam), 0) != 0) {
    OnTypeStates(6);
    return;
  }
  // Posted rather than sent, so it is handled from the message queue and not inside this call.
  PostMessage(kMsgFrameReady, 2, 0);
  WriteLog(1, u"Marekt Server Login With backini!");
}

void CDlgLogin::OnAccountServerList(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<char[]> text = AdoptReply(wParam, lParam);
  CConfig* config = CConfig::GetInstance();
  int& flag = config->Parked().loginFlags[CConfig::kLoginFlagAccountList];
  if (lParam != 0) {
    // Kind 1 also saves the list under the account's folder. A failed save gives a nonzero result
    // too, so the flag is 1 only when the file was written.
    flag = ParseServerListReply(ReplyText(text, lParam), 1) == 0 ? 1 : 0;
  } else {
    const CString account = config->GetAccountName();
    // Without a reply, a list saved by an earlier login will do. The account name is checked first
    // because it becomes part of the path.
    flag = IsValidAccountName(account) && FileExists(GetAppDirectory() + u"config/" + account + u"/zksvr.ini") ? 1 : 0;
  }
  // The speed test starts whatever the flag became, so a refused list does not stop the login
  // here.
  GetLoginFrame().StartLoginSpeedTest(0);
}
