/*
 * Checks a target and hands it to the desktop or, when one is set, to the replacement service.
 * ShellExecuteW passes its target through IsOpenableTarget, while OpenFolder makes its own folder
 * check; both then give the opener the accepted form, not the caller's text. Refusals and failed
 * openings are logged, and ShellExecuteW sends what it logs through AddressToShow, so the query
 * and fragment of a web address stay out of the log.
 */
#include "platform/win/qt/ShellOpen.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>

#include "platform/win/DesktopPrograms.h"
#include "platform/win/LogSink.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

OpenService& ShellOpenService() {
  static OpenService service;
  return service;
}

bool IsWebAddress(const CString& target) {
  CString lower(target);
  lower.MakeLower();
  return lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0;
}

// Whether the desktop has a program that takes web addresses, looked for as the toolkit looks for
// one: without any, the toolkit's opener prints the whole address on the error output (with the
// sign-on ticket it may carry), so it is not asked.
bool HasWebOpener() {
  // A platform without a desktop (offscreen) opens nothing, and its services print the address.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  const auto found = [](const QString& name) { return !name.isEmpty() && !QStandardPaths::findExecutable(name).isEmpty(); };
  if (found(QString::fromLatin1(kDesktopOpener))) return true;
  QString variable = qEnvironmentVariable("DEFAULT_BROWSER");
  if (variable.isEmpty()) variable = qEnvironmentVariable("BROWSER");
  // A variable that names no program that can be found is not an error: the search goes on with
  // the list of browsers.
  if (found(variable)) return true;
  for (const char* browser : kDesktopBrowsers)
    if (found(QString::fromLatin1(browser))) return true;
  return false;
}

HINSTANCE Code(int code) { return reinterpret_cast<HINSTANCE>(std::intptr_t(code)); }

}  // namespace

void SetOpenService(OpenService service) { ShellOpenService() = std::move(service); }

CString AddressToShow(const CString& address) {
  if (!IsWebAddress(address)) return address;
  int cut = address.Find(u'?');
  const int hash = address.Find(u'#');
  if (cut < 0 || (hash >= 0 && hash < cut)) cut = hash;
  return cut < 0 ? address : address.Left(cut) + u"?\u2026";
}

bool IsOpenableTarget(const CString& target, CString* accepted) {
  CString t(target);
  t.Trim();
  if (t.IsEmpty()) return false;
  if (IsWebAddress(t)) {
    if (accepted) *accepted = t;
    return true;
  }
  // Anything with a scheme ("javascript:", "file:", "ms-settings:") is not a plain path.
  int colon = t.Find(u':');
  // A drive path such as "C:\a.txt" has its colon at 1 and is refused here as well.
  if (colon > 0) return false;
  std::error_code ec;
  std::string path = ResolvePath(t);
  // With the error_code a failing lookup answers false instead of throwing. A folder is not a
  // regular file, so it is refused too.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  if (accepted) *accepted = CString::FromUtf8(path);
  return true;
}

HINSTANCE ShellExecuteW(HWND, const WCHAR* verb, const WCHAR* file, const WCHAR*, const WCHAR*, int) {
  CString v(verb ? verb : u"open");
  if (v.CompareNoCase(u"open") != 0) {
    vlog::Write(2, u"[open] verb \"%s\" is not supported", v);
    return Code(SE_ERR_NOASSOC);
  }
  CString target(file ? file : u"");
  CString accepted;
  if (!IsOpenableTarget(target, &accepted)) {
    bool hasScheme = target.Find(u':') > 0;
    vlog::Write(2, u"[open] refused to open \"%s\": not a web address or an existing file", AddressToShow(target));
    return Code(hasScheme ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
  }
  bool opened = false;
  // A service takes each accepted target itself, so HasWebOpener is asked only on the way to the
  // desktop. A web address without any opener leaves `opened` false and ends as SE_ERR_NOASSOC.
  if (ShellOpenService()) {
    opened = ShellOpenService()(accepted);
  } else if (!IsWebAddress(accepted)) {
    opened = QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(accepted)));
  } else if (HasWebOpener()) {
    opened = QDesktopServices::openUrl(QUrl(ToQString(accepted)));
  }
  if (!opened) vlog::Write(2, u"[open] the desktop could not open \"%s\"", AddressToShow(accepted));
  return opened ? Code(42) : Code(SE_ERR_NOASSOC);
}

BOOL OpenFolder(const CString& folder) {
  std::error_code ec;
  const std::string path = ResolvePath(folder);
  if (folder.IsEmpty() || folder.Find(u':') > 0 || !std::filesystem::is_directory(path, ec)) {
    vlog::Write(2, u"[open] refused to open \"%s\": not an existing folder", folder);
    return FALSE;
  }
  const CString accepted = CString::FromUtf8(path);
  const bool opened = ShellOpenService() ? ShellOpenService()(accepted)
                                         : QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(accepted)));
  if (!opened) vlog::Write(2, u"[open] the desktop could not open \"%s\"", accepted);
  return opened ? TRUE : FALSE;
}
