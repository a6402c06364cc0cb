#include "web/DlgWkeReport.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "core/LangPublic.h"
#include "platform/webview/WebView.h"
#include "platform/win/LogSink.h"
#include "platform/win/Process.h"
#include "platform/win/qt/DialogTemplate.h"
#include "web/WorkAreaFit.h"

namespace {

// The window shows the account's trade records: it is captioned so (Lexora), as the menu entry that
// opens it reads, not as the account reports of the other report window.
constexpr UINT kTextTradeRecordCaption = 15003;

DialogTemplate WkeReportTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.rect = {0, 0, 713, 245};
  t.caption = u"交易记录";
  return t;
}

std::string WkeReportExecutableFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

const WkeLibrary* BindWkeLibrary(const std::string& path) {
  // Bound once per file for the whole run: the library stays loaded.
  static std::mutex mutex;
  static std::map<std::string, WkeLibrary*> bound;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bound.find(path);
  if (it != bound.end()) return it->second;
  WkeLibrary* lib = nullptr;
  if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    WkeLibrary l;
    l.initializeEx = reinterpret_cast<decltype(l.initializeEx)>(::dlsym(handle, "wkeInitializeEx"));
    l.createWebWindow = reinterpret_cast<decltype(l.createWebWindow)>(::dlsym(handle, "wkeCreateWebWindow"));
    l.showWindow = reinterpret_cast<decltype(l.showWindow)>(::dlsym(handle, "wkeShowWindow"));
    l.loadUrl = reinterpret_cast<decltype(l.loadUrl)>(::dlsym(handle, "wkeLoadURL"));
    l.finalize = reinterpret_cast<decltype(l.finalize)>(::dlsym(handle, "wkeFinalize"));
    if (l.initializeEx && l.createWebWindow && l.showWindow && l.loadUrl && l.finalize) {
      lib = new WkeLibrary(l);  // lives as long as the process, as the library does
    } else {
      vlog::Write(1, u"[web] %s lacks an engine call; the report page stays empty", CString::FromUtf8(path));
    }
  } else {
    const char* why = ::dlerror();
    vlog::Write(1, u"[web] cannot load %s: %s", CString::FromUtf8(path), CString::FromUtf8(why ? why : "?"));
  }
  bound[path] = lib;
  return lib;
}

CDlgWkeReport::CDlgWkeReport(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, WkeReportTemplate);
}

CDlgWkeReport::~CDlgWkeReport() { FinalizeEngine(); }

BOOL CDlgWkeReport::OnInitDialog() {
  CDialog::OnInitDialog();
  // The caption in the interface language; the template's words where the table lacks them.
  const CString caption = LoadTextRes(kTextTradeRecordCaption);
  if (!caption.IsEmpty()) SetWindowText(caption);
  // The page is wider than a small screen: the window and its close box stay on it.
  CRect page;
  GetClientRect(&page);
  FitToWorkArea(*this, page.Width(), page.Height());
  const std::filesystem::path folder =
      m_strSearchFolder.IsEmpty() ? WkeReportExecutableFolder() : m_strSearchFolder.ToUtf8();
  std::filesystem::path plugin = folder / kWkePluginName;
  if (!std::filesystem::exists(plugin)) plugin = folder / ".." / ".." / kWkePluginName;
  if (!std::filesystem::exists(plugin)) return FALSE;  // no page; closing calls nothing
  const WkeLibrary* lib = BindWkeLibrary(plugin.lexically_normal().string());
  if (!lib) return FALSE;
  lib->initializeEx(nullptr);
  engine_ = lib;
  CRect client;
  GetClientRect(&client);
  m_pWebView = lib->createWebWindow(2, m_hWnd, client.left, client.top, client.Width(), client.Height());
  if (!m_pWebView) return TRUE;
  lib->showWindow(m_pWebView, true);
  // The engine takes ASCII: anything else in the address goes percent-encoded, never lost.
  const std::string url = EncodeWebAddress(m_strUrl).ToUtf8();
  lib->loadUrl(m_pWebView, url.c_str());
  return TRUE;
}

void CDlgWkeReport::FinalizeEngine() {
  if (!engine_) return;
  const WkeLibrary* lib = engine_;
  engine_ = nullptr;
  m_pWebView = nullptr;
  lib->finalize();
}

BOOL CDlgWkeReport::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Shut the engine down when the dialog closes, whichever way (the close box, Escape).
  if (msg == WM_CLOSE || msg == WM_DESTROY) FinalizeEngine();
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}
