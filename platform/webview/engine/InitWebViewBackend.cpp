#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>

#include "platform/webview/WebView.h"

#ifdef VRM2_HAVE_WEBENGINE
#include "platform/webview/engine/EngineWebView.h"
#endif

void InitWebViewBackend() {
#ifdef VRM2_HAVE_WEBENGINE
  // The engine shares OpenGL contexts with the widgets; Qt wants this before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The engine refuses to start as root with its sandbox on.
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  SetScriptedWebViewMaker([](WebViewKind) -> std::unique_ptr<IWebView> {
    if (!EngineAvailable()) return nullptr;
    return std::make_unique<EngineWebView>();
  });
#endif
}
