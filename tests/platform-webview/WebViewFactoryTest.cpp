// Which backend a window gets, and the address form handed to link handlers.
#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeWebView.h"
#include "platform/webview/WebView.h"
#include "support/GuiApp.h"

namespace {

TEST(WebViewFactory, ScriptedPagesGetTheEngineOnlyWhenItStarts) {
  EnsureGuiApp();
  struct Case {
    const char* engine;  // "none", "starts", "fails"
    WebViewKind kind;
    const char* backend;
  } cases[] = {
      {"none", WebViewKind::Scripted, "plain"},
      {"starts", WebViewKind::Scripted, "fake"},  // the fake stands in for the engine here
      {"starts", WebViewKind::Local, "plain"},
      {"fails", WebViewKind::Scripted, "plain"},
  };
  for (const Case& c : cases) {
    const std::string engine = c.engine;
    if (engine == "none") SetScriptedWebViewMaker(nullptr);
    else
      SetScriptedWebViewMaker([engine](WebViewKind) -> std::unique_ptr<IWebView> {
        if (engine == "fails") return nullptr;
        return std::make_unique<FakeWebView>();
      });
    EXPECT_STREQ(CreateWebView(c.kind)->BackendName(), c.backend) << c.engine;
  }
  // A test's maker serves every kind.
  SetWebViewMaker([](WebViewKind) { return std::make_unique<FakeWebView>(); });
  EXPECT_STREQ(CreateWebView(WebViewKind::Local)->BackendName(), "fake");
  SetWebViewMaker(nullptr);
  SetScriptedWebViewMaker(nullptr);
}

TEST(WebViewFactory, AddressesAreHandedOverPercentEncoded) {
  EXPECT_EQ(EncodeWebAddress(u"http://a/价格?q=1 2"), u"http://a/%E4%BB%B7%E6%A0%BC?q=1%202");
  EXPECT_EQ(EncodeWebAddress(u"HTTPS://A.B/x%20y"), u"HTTPS://A.B/x%20y");
}

}  // namespace
