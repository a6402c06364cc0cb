/*
 * Picks the implementation behind each new web view and holds what the backends share: the child
 * window around a Qt widget and the address encoder. Two registered makers are consulted on each
 * CreateWebView call, the test maker first, and the plain view stands in when the engine's maker
 * is absent or returns null.
 */
#include "platform/webview/WebView.h"

#include <QVBoxLayout>

#include <mutex>

#include "platform/webview/PlainWebView.h"
#include "platform/webview/WebViewWindow.h"
#include "platform/win/LogSink.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/Wnd.h"

namespace {

// The view's window hands its input on to the page's widget once the pre-translate chain has
// seen it (so a window may still swallow a right-button press), as a control does.
class WebViewNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
};
NativeWindow* MakeWebViewNative() { return new WebViewNative; }

// The lambda runs once, on first use, and registers the class unless one of that name exists.
const WCHAR* WebViewClassName() {
  static const WCHAR* name = [] {
    WindowClass c;
    c.name = u"VRM2WebView";
    c.make = &MakeWebViewNative;
    if (!FindWindowClass(c.name)) AddWindowClass(c);
    return u"VRM2WebView";
  }();
  return name;
}

// Built on first use, so the maker exists however early a setter is called.
WebViewMaker& TestMaker() {
  static WebViewMaker maker;
  return maker;
}
WebViewMaker& EngineMaker() {
  static WebViewMaker maker;
  return maker;
}

}  // namespace

void SetWebViewMaker(WebViewMaker maker) { TestMaker() = std::move(maker); }
void SetScriptedWebViewMaker(WebViewMaker maker) { EngineMaker() = std::move(maker); }
bool IsWebEngineBuilt() { return bool(EngineMaker()); }

std::unique_ptr<IWebView> CreateWebView(WebViewKind kind) {
  // The test maker's result is handed on as it is, with no fallback to the plain view.
  if (TestMaker()) return TestMaker()(kind);
  std::unique_ptr<IWebView> view;
  if (kind == WebViewKind::Scripted && EngineMaker()) view = EngineMaker()(kind);
  static bool logged = false;
  if (kind == WebViewKind::Scripted && !logged) {
    logged = true;
    vlog::Write(1, u"[webview] scripted pages use the %s view%s", view ? u"engine" : u"plain",
                view ? u"" : (IsWebEngineBuilt() ? u" (the web engine could not start)" : u" (no web engine in this build)"));
  }
  if (!view) view = std::make_unique<PlainWebView>();
  return view;
}

CString EncodeWebAddress(const CString& url) {
  // Bytes outside printable ASCII become %XX of their UTF-8 form; everything else stays as written.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // A space becomes "%20" and "é" (bytes C3 A9) becomes "%C3%A9". '%' itself stays, so an address
  // already encoded is not encoded twice.
  for (unsigned char c : url.ToUtf8()) {
    if (c > 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return CString::FromUtf8(out);
}

HWND CreateWebViewWindow(HWND parent, const RECT& rect, UINT id, QWidget* content) {
  if (!parent || !IsWindow(parent) || !content) return nullptr;
  HWND h = CreateWindowExW(0, WebViewClassName(), u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, id, nullptr, nullptr);
  QWidget* host = h ? WidgetOfWindow(h) : nullptr;
  if (!host) return nullptr;
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The layout makes the content a child of the host, so from here it is deleted with the window.
  layout->addWidget(content);
  content->show();
  return h;
}

void DestroyWebViewWindow(HWND h) {
  // The window may already have gone, for instance with its parent.
  if (h && IsWindow(h)) DestroyWindow(h);
}
