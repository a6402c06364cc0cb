// The Tools and Help menus on a real X display under a window manager, in all three interface
// languages switched from the System menu: the calculator starts the desktop's calculator, the help
// document opens the guide the build wrote, and the common questions and the online service open
// the broker's pages in the desktop's browser; the Trade menu's trade settings show in English.
#include <gtest/gtest.h>

#include <QUrl>

#include <fstream>
#include <iterator>
#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kToolsHelpSettingsOkId = 4058;      // the trade settings' OK button
constexpr int kToolsHelpSettingsCancelId = 4059;  // and its Cancel button

class ToolsHelpXreal : public XrealTest {
 protected:
  // The argument the desktop's opener got after `before` calls.
  std::string Opened(size_t before) {
    std::vector<std::string> calls;
    Term().WaitFor([&](const UiLayout&) { return (calls = Term().ProgramCalls("xdg-open")).size() > before; }, 30s);
    return calls.size() > before ? calls.back() : std::string();
  }
  // System → Language → `language` (as the menu names it now); the menu bar then shows `system`.
  void SwitchLanguage(const QStringList& system, const QString& language, const QString& systemAfter) {
    ASSERT_TRUE(ChooseMenu(system, {{"語言", "语言", "Language"}, {language}})) << "no language " << language.toStdString();
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      return FindSpot(now, [&](const UiWindow&, const QJsonObject& s) {
               return s["name"].toString() == "menubar:0" && s["text"].toString().startsWith(systemAfter);
             }).has_value();
    }, 20s)) << "the menu bar did not change to " << language.toStdString();
  }
};

TEST_F(ToolsHelpXreal, CalculatorHelpQuestionsAndServiceInEachLanguage) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  Term().AddProgram("xdg-open");
  // First of the calculators looked for: found before any the machine has.
  Term().AddProgram("gnome-calculator");
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // Traditional Chinese: the calculator and the help document.
  ASSERT_TRUE(ChooseMenu({"工具"}, {{"計算機"}})) << "no calculator in the Tools menu";
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return !Term().ProgramCalls("gnome-calculator").empty(); }, 20s))
      << "the desktop's calculator did not start";
  size_t before = Term().ProgramCalls("xdg-open").size();
  ASSERT_TRUE(ChooseMenu({"幫助"}, {{"幫助文檔"}})) << "no help document in the Help menu";
  const std::string help = Opened(before);
  ASSERT_FALSE(help.empty()) << "the help document was not opened";
  const QUrl url(QString::fromStdString(help));
  std::ifstream in(url.isLocalFile() ? url.toLocalFile().toStdString() : help);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("<title>VRM2 帮助 / Help</title>"), std::string::npos) << help;
  // The menus of the three languages, the new items among them.
  for (const char* words : {"<li>交易設置</li>", "<li>交易设置</li>", "<li>Trade Settings</li>", "<li>網路設定</li>"})
    EXPECT_NE(page.find(words), std::string::npos) << words;
  Term().Shot("1-traditional");

  // English: the common questions, the online service and the trade settings.
  ASSERT_NO_FATAL_FAILURE(SwitchLanguage({"系統"}, "English", "System"));
  const struct {
    const char* item;
    const char* title;
  } pages[] = {{"General Questions", "Common questions"}, {"Online Services", "Online service"}};
  for (const auto& p : pages) {
    before = Term().ProgramCalls("xdg-open").size();
    ASSERT_TRUE(ChooseMenu({"Help"}, {{p.item}})) << "no " << p.item;
    EXPECT_EQ(FetchPage(Opened(before)).title, p.title) << p.item;
  }
  ASSERT_TRUE(ChooseMenu({"Transaction"}, {{"Trade Settings"}})) << "no trade settings in the English Transaction menu";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* ok = now.Find([&](const UiWindow& w) { return w.Id() == kToolsHelpSettingsOkId && w.Visible(); });
    return ok && ok->Xid() && OnScreen(ok->Xid());
  });
  ASSERT_TRUE(l) << "the trade settings did not show";
  // The dialog reads English: its OK button's caption.
  EXPECT_EQ(l->Find([&](const UiWindow& w) { return w.Id() == kToolsHelpSettingsOkId && w.Visible(); })->Text(), "OK");
  Term().Layout();
  Term().Shot("2-english-trade-settings");
  const UiWindow* cancel = l->Find([](const UiWindow& w) { return w.Id() == kToolsHelpSettingsCancelId && w.Visible(); });
  ASSERT_NE(cancel, nullptr);
  std::optional<QPoint> at = Term().Centre(*cancel);
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return !now.Find([&](const UiWindow& w) { return w.Id() == kToolsHelpSettingsOkId && w.Visible(); });
  }, 10s)) << "Cancel left the trade settings open";

  // Simplified Chinese: the calculator again and the online service.
  ASSERT_NO_FATAL_FAILURE(SwitchLanguage({"System"}, "简体中文", "系统"));
  const size_t started = Term().ProgramCalls("gnome-calculator").size();
  ASSERT_TRUE(ChooseMenu({"工具"}, {{"计算器"}})) << "no calculator in the simplified Tools menu";
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return Term().ProgramCalls("gnome-calculator").size() > started; }, 20s));
  before = Term().ProgramCalls("xdg-open").size();
  ASSERT_TRUE(ChooseMenu({"帮助"}, {{"在线客服"}})) << "no online service in the simplified Help menu";
  EXPECT_EQ(FetchPage(Opened(before)).title, "Online service");
  Term().Shot("3-simplified");
}

}  // namespace
}  // namespace xreal
