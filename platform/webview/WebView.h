// The embedded browser layer: one interface through which every window of the program shows a
// page. Three implementations: the plain view (local pages, no scripts), the engine view (page
// scripts and remote pages; built only when the web engine is installed) and a fake in tests.
// A window asks for what its page needs; CreateWebView picks the backend.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/win/qt/WndTypes.h"

enum class WebViewKind { Local, Scripted };

// Navigation flags: the no-cache navigation passes all three (14).
constexpr DWORD kWebNavNoHistory = 0x02;
constexpr DWORD kWebNavNoReadFromCache = 0x04;
constexpr DWORD kWebNavNoWriteToCache = 0x08;
constexpr DWORD kWebNavNoCache = kWebNavNoHistory | kWebNavNoReadFromCache | kWebNavNoWriteToCache;

// What was right-clicked: a form control (2), selected text (4), an image, anything else.
enum class WebMenuKind { Other = 0, Image = 1, Control = 2, TextSelection = 4 };
// The host's answer: no menu, the browser's own menu, or the host showed its own.
enum class WebMenuAnswer { None, Browser, Custom };

// The page's events, raised on the UI thread. Every member may be left empty.
struct WebViewEvents {
  // The main document finished loading (url as loaded).
  std::function<void(const CString& url)> documentComplete;
  // A navigation is about to start; return true to cancel it. A cancelled navigation is not a
  // page error and is never retried.
  std::function<bool(const CString& url, bool mainFrame, bool userInitiated)> beforeNavigate;
  // A click inside an anchor: the layer walked up from the clicked element to the nearest <a>,
  // cancelled the anchor's own navigation and hands over its href, percent-encoded (ASCII).
  // In-page anchors ("#...") are not links: they raise elementClicked only. Without this
  // handler anchors navigate as the page says.
  std::function<void(const CString& href)> linkClicked;
  // A click on an element with an id, or inside one (the nearest id walking up).
  std::function<void(const CString& id)> elementClicked;
  // A right-click; without a handler the browser's menu shows.
  std::function<WebMenuAnswer(WebMenuKind kind)> contextMenu;
  // alert()/confirm(): the text and a message-box style (MB_OK | MB_ICONWARNING for alert,
  // MB_OKCANCEL | MB_ICONQUESTION for confirm); the answer (IDOK, IDCANCEL) goes back to the page.
  std::function<int(const CString& text, UINT style)> pageMessage;
  // window.external.<name>(args...): arguments as text.
  std::function<void(const CString& name, const std::vector<CString>& args)> externalCall;
};

// A result that comes back from the page: ok is false when the view runs no scripts, the
// element is missing or the script failed.
using WebResultCallback = std::function<void(bool ok, const CString& value)>;

class IWebView {
 public:
  virtual ~IWebView() = default;

  // Creates the view's child window over `rect` (client coordinates of `parent`) with control id
  // `id`, visible; FALSE when it could not (no parent).
  virtual BOOL Create(HWND parent, const RECT& rect, UINT id) = 0;
  // The view's child window (null before Create).
  virtual HWND GetHwnd() const = 0;

  // Opens an address: http/https, file:// or a local path; "" shows an empty page. Flags as above.
  virtual void Navigate(const CString& url, DWORD flags = 0) = 0;
  // Shows HTML text; relative names resolve against `baseUrl` (a file:// folder or page).
  virtual void LoadHtml(const CString& html, const CString& baseUrl) = 0;
  virtual void Stop() = 0;
  virtual CString GetCurrentUrl() const = 0;
  // TRUE once the current document finished loading.
  virtual bool IsDocumentComplete() const = 0;
  // Silent mode: page script errors are neither shown nor logged.
  virtual void SetSilent(bool silent) = 0;
  virtual bool GetSilent() const = 0;

  // The inner HTML of the element with this id: set (nothing when it is missing) and read.
  virtual void SetElementInnerHtml(const CString& id, const CString& html) = 0;
  virtual void GetElementInnerHtml(const CString& id, WebResultCallback done) = 0;
  // Runs a script in the main document; `done` gets its result as text. Views that run no
  // scripts answer (false, "").
  virtual void RunScript(const CString& script, WebResultCallback done = {}) = 0;
  // Loads the frame of this name (or id) again from its source.
  virtual void ReloadFrame(const CString& name) = 0;

  // Which backend this is ("plain", "engine", "fake") and whether it runs page scripts.
  virtual const char* BackendName() const = 0;
  virtual bool RunsScripts() const = 0;

  void SetEvents(WebViewEvents events) { events_ = std::move(events); }
  WebViewEvents& Events() { return events_; }

 protected:
  WebViewEvents events_;
};

// A view of the kind asked for: the engine view for "scripted" when it is built and could be
// started, the plain view otherwise (the choice is logged once). Tests register their own maker,
// which then serves both kinds.
std::unique_ptr<IWebView> CreateWebView(WebViewKind kind);
using WebViewMaker = std::function<std::unique_ptr<IWebView>(WebViewKind kind)>;
void SetWebViewMaker(WebViewMaker maker);  // tests: null restores the program's choice
// The engine's maker, registered by InitWebViewBackend when the engine is built; it returns null
// when the engine cannot start.
void SetScriptedWebViewMaker(WebViewMaker maker);

// Called by main() before the QApplication exists: prepares the engine backend (shared OpenGL
// contexts; the sandbox switch when running as root) and registers it when built. Harmless
// without the engine.
void InitWebViewBackend();
// Whether the engine view is part of this program (InitWebViewBackend registered it).
bool IsWebEngineBuilt();

// The percent-encoded (ASCII) form of an address: characters outside ASCII are never lost.
CString EncodeWebAddress(const CString& url);
