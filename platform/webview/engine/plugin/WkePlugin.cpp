// node.so: the web-engine plug-in of the trade-record dialog. Five C calls over an engine view
// placed in the host's window (found through the window layer's handle map, which the program
// exports to its plug-ins). The engine cannot be restarted inside one process, so "finalise" only
// drops the views and a later "initialise" works again.
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/RequestLanguage.h"
#include "platform/win/qt/Wnd.h"

#define WKE_EXPORT extern "C" __attribute__((visibility("default")))

// The program's language for web requests, when the program that loads the plug-in has it.
std::string RequestAcceptLanguage() __attribute__((weak));

namespace {

std::vector<QWebEngineView*>& WkeViews() {
  static std::vector<QWebEngineView*> views;
  return views;
}

// Remote pages get the engine's own web rules; nothing more: no plug-ins, no pop-up windows,
// unknown schemes never handed to the desktop.
class WkePage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return !url.isLocalFile() || this->url().isLocalFile() || this->url().isEmpty();
  }
};

}  // namespace

WKE_EXPORT void wkeInitializeEx(const void*) {}

WKE_EXPORT void* wkeCreateWebWindow(int, HWND parent, int x, int y, int width, int height) {
  QWidget* host = WidgetOfWindow(parent);
  if (!host) return nullptr;
  // The pages ask in the interface language (the trade record is often the first page of a run:
  // the profile learns it before the page is made).
  if (RequestAcceptLanguage) {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    const QString language = QString::fromStdString(RequestAcceptLanguage());
    if (!language.isEmpty() && profile->httpAcceptLanguage() != language) profile->setHttpAcceptLanguage(language);
  }
  auto* view = new QWebEngineView(host);
  auto* page = new WkePage(view);
  QWebEngineSettings* s = page->settings();
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  view->setPage(page);
  view->setGeometry(x, y, width, height);
  WkeViews().push_back(view);
  return view;
}

WKE_EXPORT void wkeShowWindow(void* view, bool show) {
  auto& views = WkeViews();
  if (std::find(views.begin(), views.end(), view) != views.end()) static_cast<QWebEngineView*>(view)->setVisible(show);
}

WKE_EXPORT void wkeLoadURL(void* view, const char* url) {
  auto& views = WkeViews();
  if (!url || std::find(views.begin(), views.end(), view) == views.end()) return;
  static_cast<QWebEngineView*>(view)->load(QUrl::fromEncoded(QByteArray(url)));
}

WKE_EXPORT void wkeFinalize() {
  for (QWebEngineView* view : WkeViews()) delete view;
  WkeViews().clear();
}
