// The login window on a real X display under a window manager: it shows the picture of the
// broker's login configuration, and the picture, the register and the forgotten-password links
// open the broker's pages in the desktop's browser; the network settings link opens the proxy
// settings, where the user picks an HTTP proxy with the pointer and types its address and port;
// the login then goes through that proxy to the main frame, whose top logo shows the broker's
// advert of the environment, and the frame's System menu opens the same settings again.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>
#include <iterator>
#include <string>

#include "XrealKit.h"
#include "demoserver/ReportPageService.h"
#include "support/TunnelProxyStub.h"

namespace xreal {
namespace {

constexpr int kProxyTypeListId = 993, kProxyAddressId = 1310, kProxyPortId = 1312, kProxyOkId = 1314,
              kProxyCancelId = 1315;

// The screen's colour at the centre of spot `name` of window `w`.
QColor LoginLinksColourAt(Terminal& t, XServer& x, const UiWindow& w, const QString& name) {
  std::optional<QPoint> at = t.SpotCentre(w, name);
  return at ? x.Screen().pixelColor(*at) : QColor();
}

std::string LoginLinksFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LoginLinksXreal : public XrealTest {
 protected:
  // The proxy settings dialog: a shown top-level window holding the proxy type list.
  static const UiWindow* ProxyDialog(const UiLayout& l) {
    return l.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && l.Control(w.Hwnd(), kProxyTypeListId); });
  }
  // Clicks into edit `id` of `dialog`, empties it with BackSpace and types `text`.
  void Retype(const QString& dialog, int id, const std::string& text) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* edit = l->Control(dialog, id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    ASSERT_TRUE(edit->Enabled()) << "edit " << id << " is disabled";
    std::optional<QPoint> at = Term().Centre(*edit);
    ASSERT_TRUE(at);
    X().Click(*at);
    const QString hwnd = edit->Hwnd();
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 10s)) << "edit " << id << " takes no keys";
    X().Key("End");
    for (int i = 0; i < 24; ++i) X().Key("BackSpace");
    X().Type(text);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* e = now.ByHwnd(hwnd);
      return e && e->Text() == QString::fromStdString(text);
    }, 10s)) << "edit " << id << " does not show " << text;
  }
};

TEST_F(LoginLinksXreal, TheNetworkLinkSetsTheProxyTheLoginGoesThrough) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  TunnelProxyStub proxy(TunnelProxyStub::Kind::kHttpConnect);
  Term().AddProgram("xdg-open");
  ASSERT_TRUE(Term().Start());
  std::optional<UiLayout> l = WaitForLoginWindow();
  ASSERT_TRUE(l) << "the login window did not show";

  // The login configuration's picture, in the broker's colour, over the form.
  const QColor loginColour(QRgb(demo::ReportPageService::kLoginPictureColour));
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(loginHwnd_);
    return w && w->Spot("picture") && !(*w->Spot("picture"))["text"].toString().isEmpty() &&
           LoginLinksColourAt(Term(), X(), *w, "picture") == loginColour;
  }, 30s);
  ASSERT_TRUE(l) << "the login window shows no picture of the login configuration";
  Term().Shot("1-login");

  // The picture and the two links open the broker's pages in the desktop's browser.
  const struct {
    const char* spot;
    const char* title;
  } links[] = {{"picture", "Promotion"}, {"register", "Open a real account"}, {"forgot", "Forgotten password"}};
  for (const auto& link : links) {
    const size_t before = Term().ProgramCalls("xdg-open").size();
    std::optional<QPoint> spot = Term().SpotCentre(*l->ByHwnd(loginHwnd_), link.spot);
    ASSERT_TRUE(spot) << link.spot;
    X().MoveTo(*spot);
    Term().Layout();
    X().Click(*spot);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return Term().ProgramCalls("xdg-open").size() > before; }, 20s))
        << "the " << link.spot << " link opened nothing";
    EXPECT_EQ(FetchPage(Term().ProgramCalls("xdg-open").back()).title, link.title) << link.spot;
  }
  l = Term().Layout();
  ASSERT_TRUE(l);

  // The link beside the others opens the proxy settings.
  const UiWindow* login = l->ByHwnd(loginHwnd_);
  ASSERT_TRUE(login->Spot("network")) << "the login window offers no network settings link";
  std::optional<QPoint> at = Term().SpotCentre(*login, "network");
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = ProxyDialog(now);
    return d && d->Xid() && OnScreen(d->Xid());
  });
  ASSERT_TRUE(l) << "the network link opened no proxy settings";
  const QString dialog = ProxyDialog(*l)->Hwnd();
  Term().Shot("2-proxy-settings");

  // HTTP proxy from the type list, then its address and port.
  at = Term().Centre(*l->Control(dialog, kProxyTypeListId));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(ChooseFromPopup([](const QString& text) { return text.startsWith("HTTP"); })) << "no HTTP entry in the type list";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* address = now.Control(dialog, kProxyAddressId);
    return address && address->Enabled();
  }, 10s)) << "the address stayed disabled after the HTTP choice";
  ASSERT_NO_FATAL_FAILURE(Retype(dialog, kProxyAddressId, "127.0.0.1"));
  ASSERT_NO_FATAL_FAILURE(Retype(dialog, kProxyPortId, std::to_string(proxy.Port())));
  Term().Shot("3-proxy-typed");
  l = Term().Layout();
  ASSERT_TRUE(l);
  at = Term().Centre(*l->Control(dialog, kProxyOkId));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !ProxyDialog(now); }, 10s)) << "the proxy settings stayed open";
  // Before a login the environment is open: both environments' server files hold the proxy.
  for (const char* environment : {"demo", "real"}) {
    const std::string file = LoginLinksFile(Term().Home() + "/config/zksvr" + environment + ".ini");
    EXPECT_NE(file.find("nType=1"), std::string::npos) << environment;
    EXPECT_NE(file.find("Port=" + std::to_string(proxy.Port())), std::string::npos) << environment;
  }

  // The login goes through the proxy.
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open through the proxy";
  const std::string trade = "127.0.0.1:" + std::to_string(Brk().Ports().trade);
  const std::vector<std::string> targets = proxy.Targets();
  EXPECT_NE(std::find(targets.begin(), targets.end(), trade), targets.end()) << "the trade session did not use the proxy";

  // The top logo shows the broker's advert of the demo environment (80001 is a demo account).
  const QColor demoColour(QRgb(demo::ReportPageService::kTopLogoDemoColour));
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* top = now.Find([](const UiWindow& w) { return w.Visible() && w.Spot("toplogo-ad"); });
    return top && !(*top->Spot("toplogo-ad"))["text"].toString().isEmpty() &&
           LoginLinksColourAt(Term(), X(), *top, "toplogo-ad") == demoColour;
  }, 30s)) << "the top logo shows no advert of the demo environment";
  Term().Shot("4-main-frame-advert");

  // The System menu offers the same settings, showing what was saved; Cancel closes them.
  ASSERT_TRUE(ChooseMenu({"系統", "系统", "System"}, {{"網路設定", "网络设置", "Network Settings"}}))
      << "no network settings in the System menu";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = ProxyDialog(now);
    return d && d->Xid() && OnScreen(d->Xid());
  });
  ASSERT_TRUE(l) << "the System menu opened no proxy settings";
  const QString again = ProxyDialog(*l)->Hwnd();
  EXPECT_EQ(l->Control(again, kProxyPortId)->Text(), QString::number(proxy.Port()));
  Term().Shot("5-system-menu-proxy");
  at = Term().Centre(*l->Control(again, kProxyCancelId));
  ASSERT_TRUE(at);
  X().Click(*at);
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !ProxyDialog(now); }, 10s)) << "Cancel left the settings open";
}

}  // namespace
}  // namespace xreal
