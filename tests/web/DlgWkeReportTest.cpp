// The trade-record dialog and its engine plug-in: where the plug-in is found, what it is called
// with, a plug-in that cannot serve, opening twice; and the real plug-in showing a loopback page.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <dlfcn.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Dialog.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "platform/lexora/TextRes.h"
#include "web/DlgWkeReport.h"

#ifdef VRM2_HAVE_WEBENGINE
#include <QWebEngineView>

#include "platform/webview/WebView.h"
#include "platform/win/RequestLanguage.h"
#endif

namespace {

struct WkeFakeCounts {
  int initialize = 0, create = 0, show = 0, load = 0, finalize = 0;
  int type = -1, x = -1, y = -1, width = -1, height = -1;
  void* parent = nullptr;
  std::string url;
};

// The counts of the plug-in file at `path` (the same file the dialog bound: one copy per file).
WkeFakeCounts* CountsOf(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  auto fn = reinterpret_cast<WkeFakeCounts* (*)()>(::dlsym(handle, "wkeFakeCounts"));
  return fn ? fn() : nullptr;
}

// Places the fake plug-in (`which` built file) as node.so at `rel` below a fresh folder.
std::string Place(const TempHome& home, const char* which, const std::string& rel) {
  home.MakeDir(rel);
  const std::string to = home.Path(rel + "/node.so");
  std::filesystem::copy_file(which, to);
  return to;
}

TEST(DlgWkeReport, FindsAndCallsThePlugIn) {
  EnsureGuiApp();
  struct Case {
    const char* name;
    const char* plugin;    // which fake, or null
    const char* placedAt;  // below the temporary folder
    const char* searched;  // the folder the dialog searches
    bool opens;
    bool twice;
  } cases[] = {
      {"beside the program", WKE_FAKE_PLUGIN, "app", "app", true, false},
      {"only two folders up", WKE_FAKE_PLUGIN, "app", "app/a/b", true, false},
      {"no plug-in", nullptr, "", "app", false, false},
      {"a plug-in without wkeLoadURL", WKE_FAKE_PLUGIN_NO_LOAD, "app", "app", false, false},
      {"opened twice", WKE_FAKE_PLUGIN, "app", "app", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.MakeDir("app/a/b");
    const std::string searched = home.Path(c.searched);
    std::string placed;
    if (c.plugin) placed = Place(home, c.plugin, c.placedAt);
    const int runs = c.twice ? 2 : 1;
    for (int run = 0; run < runs; ++run) {
      CDlgWkeReport dlg;
      dlg.m_strUrl = u"http://127.0.0.1/rgsLogin.rgs?token=t&service=a%2Bb";
      dlg.m_strSearchFolder = CString::FromUtf8(searched);
      BOOL init = -1;
      RECT client{};
      CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
        init = d.GetSafeHwnd() != nullptr;
        ::GetClientRect(d.m_hWnd, &client);
        EXPECT_EQ(GetWindowCString(d.m_hWnd), CString(u"交易记录"));
        d.SendMessage(WM_CLOSE);
        return IDCANCEL;
      });
      dlg.DoModal();
      CDialog::SetModalAnswerer(nullptr);
      WkeFakeCounts* counts = placed.empty() ? nullptr : CountsOf(std::filesystem::path(placed).lexically_normal().string());
      if (!c.opens) {
        EXPECT_TRUE(!counts || (counts->initialize == 0 && counts->finalize == 0 && counts->create == 0));
        continue;
      }
      ASSERT_NE(counts, nullptr);
      EXPECT_EQ(counts->initialize, run + 1);
      EXPECT_EQ(counts->finalize, run + 1);
      EXPECT_EQ(counts->create, run + 1);
      EXPECT_EQ(counts->show, run + 1);
      EXPECT_EQ(counts->type, 2);
      EXPECT_EQ(std::tuple(counts->x, counts->y, counts->width, counts->height),
                std::tuple(int(client.left), int(client.top), int(client.right - client.left),
                           int(client.bottom - client.top)));
      EXPECT_EQ(counts->url, "http://127.0.0.1/rgsLogin.rgs?token=t&service=a%2Bb");
    }
  }
}

// Captioned after the trade records it shows (as the Trade menu's entry reads), in the interface
// language: not "Reports", the account reports' own window.
TEST(DlgWkeReport, TheCaptionNamesTheTradeRecordsInTheInterfaceLanguage) {
  EnsureGuiApp();
  TempHome home;
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
  CTextRes::DestroyInstance();  // the text library reads this home's tables
  const struct {
    int language;
    const char16_t* caption;
  } rows[] = {{0, u"交易记录"}, {1, u"交易記錄"}, {2, u"Trade record"}};
  for (const auto& row : rows) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    CDlgWkeReport dlg;
    dlg.m_strSearchFolder = CString::FromUtf8(home.Path("none"));  // no plug-in: the empty page
    CString caption;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      d.GetWindowText(caption);
      return IDCANCEL;
    });
    dlg.DoModal();
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_EQ(caption, CString(row.caption)) << row.language;
  }
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
}

// The page is 1070 x 398 pixels, wider than a small screen (the test's is 800): the window is
// narrowed to the work area less the borders the window manager puts at its sides (a pixel
// each) and centred, so its edges and its close box stay on the screen; its height fits and stays.
TEST(DlgWkeReport, TheWindowFitsTheScreenItOpensOn) {
  EnsureGuiApp();
  TempHome home;
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(work.width(), 1070);
  CDlgWkeReport dlg;
  dlg.m_strSearchFolder = CString::FromUtf8(home.Path("none"));
  CRect client;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    d.GetClientRect(&client);
    d.ClientToScreen(&client);
    return IDCANCEL;
  });
  dlg.DoModal();
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(client.Width(), work.width() - 2);
  EXPECT_EQ(client.Height(), 398);
  EXPECT_LE(std::abs(int(client.CenterPoint().x) - work.center().x()), 2);
}

#ifdef VRM2_HAVE_WEBENGINE
TEST(DlgWkeReport, TheEnginePlugInShowsThePage) {
  if (!std::filesystem::exists(VRM2_PROGRAM_DIR "/node.so")) GTEST_SKIP() << "no engine plug-in built";
  if (!QCoreApplication::instance()) InitWebViewBackend();
  EnsureGuiApp();
  httplib::Server server;
  const int port = server.bind_to_any_port("127.0.0.1");
  // The page is asked for in the interface language, also when it is the first page of the run.
  SetRequestLanguage(1);
  std::mutex asked;
  std::string acceptLanguage = "(none)";
  server.Get("/tradeRecord.do", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(asked);
      acceptLanguage = req.get_header_value("Accept-Language");
    }
    res.set_content("<html><head><title>Trade record 80001</title></head><body>deals</body></html>", "text/html");
  });
  std::thread thread([&] { server.listen_after_bind(); });
  CDlgWkeReport dlg;
  dlg.m_strUrl = CString::FromUtf8("http://127.0.0.1:" + std::to_string(port) + "/tradeRecord.do");
  dlg.m_strSearchFolder = u"" VRM2_PROGRAM_DIR;
  QString title;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* view = WidgetOfWindow(d.m_hWnd)->findChild<QWebEngineView*>();
    EXPECT_NE(view, nullptr);
    if (view)
      PumpUntil([&] {
        if (view->title() == u"Trade record 80001") title = view->title();
        return !title.isEmpty();
      }, 60000);
    d.SendMessage(WM_CLOSE);
    return IDCANCEL;
  });
  dlg.DoModal();
  CDialog::SetModalAnswerer(nullptr);
  server.stop();
  thread.join();
  SetRequestLanguage(-1);
  EXPECT_EQ(title, u"Trade record 80001");
  EXPECT_EQ(acceptLanguage.substr(0, 5), "zh-TW") << acceptLanguage;
}
#endif

}  // namespace
