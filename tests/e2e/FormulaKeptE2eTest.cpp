// No formula is lost. A trader's formula file damaged by hand (cut to half its bytes): the login
// still offers every built-in indicator (the 67 of the shipped set), keeps the damaged file, tells
// the trader once, and the next day says nothing more. A parameter changed in the indicator's
// dialog survives a kill -9 of the terminal right after the dialog's OK.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "chartview/KLineView.h"
#include "controls/ShowMessageBox.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "kline/KLineWnd.h"
#include "marketdata/FormulaRegistry.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string KeptE2eRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the shipped formulas, from the set's text source (not from the set file the
// program reads).
std::vector<std::string> ShippedFormulaNames() {
  QFile file(VRM2_SOURCE_DIR "/resources/formulas/formulas.json");
  std::vector<std::string> names;
  if (!file.open(QIODevice::ReadOnly)) return names;
  for (const QJsonValue& f : QJsonDocument::fromJson(file.readAll()).object()["formulas"].toArray())
    names.push_back(f.toObject()["name"].toString().toStdString());
  return names;
}

std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return names;
  CScopedLock lock(registry->Lock());
  for (int i = 0; i < registry->GetFormulaCount(); ++i) names.push_back(registry->GetFormulaAt(i)->name.ToUtf8());
  return names;
}

}  // namespace

class FormulaKeptE2e : public E2eTest {
 protected:
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    E2eTest::TearDown();
  }
  // Logs in as 80001 with the boxes the terminal shows recorded; false when the frame did not show.
  bool LogInRecording(std::vector<std::string>* boxes) {
    SetMessageBoxHook([boxes](const CString& text, UINT, HWND) {
      boxes->push_back(text.ToUtf8());
      return 1;
    });
    return LogIn(u"80001", u"demo123");
  }
};

TEST_F(FormulaKeptE2e, ADamagedFormulaFileKeepsEveryBuiltInIndicatorAndTellsTheTraderOnce) {
  const std::vector<std::string> shipped = ShippedFormulaNames();
  ASSERT_EQ(shipped.size(), 67u);
  // The trader's own formula file (the whole set, as a save writes it), damaged by hand: cut to
  // half its bytes.
  StartTerminal();
  const std::string file = Terminal().Home() + "/UserData/80001/formular.dat";
  const std::string whole = KeptE2eRead(Terminal().Home() + "/DATA/Formular");
  ASSERT_GT(whole.size(), 1000u);
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  const std::string damaged = KeptE2eRead(file);
  std::vector<std::string> boxes;

  boxes.clear();
  ASSERT_TRUE(LogInRecording(&boxes)) << "the main frame did not show";
  std::vector<std::string> names = RegisteredNames();
  for (const std::string& name : shipped)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is gone";
  EXPECT_EQ(KeptE2eRead(file + ".damaged"), damaged) << "the damaged file was not kept as it was";
  // Told once, in the interface language (traditional Chinese here): how many were read, that the rest of the built-in
  // indicators came from the program's own set, and where the damaged file is.
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& notice = boxes[0];
  const std::string head = "指標公式檔案已損壞：只讀出了";
  ASSERT_EQ(notice.rfind(head, 0), 0u) << notice;
  const int read = std::atoi(notice.c_str() + head.size());
  EXPECT_GT(read, 0);
  EXPECT_LT(read, 67);
  EXPECT_NE(notice.find("個公式。損壞的檔案已保留為" + file + ".damaged。\n"), std::string::npos) << notice;
  EXPECT_NE(notice.find("\n其中缺少的" + std::to_string(67 - read) + "個系統指標已從程式自帶的公式集中恢復。"),
            std::string::npos)
      << notice;
  EXPECT_EQ(notice.find("您自編的公式"), std::string::npos) << notice;

  // The next day: the file reads whole, nothing is said, nothing more is kept aside.
  RestartTerminal();
  boxes.clear();
  ASSERT_TRUE(LogInRecording(&boxes)) << "the main frame did not show";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  names = RegisteredNames();
  for (const std::string& name : shipped)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is gone the next day";
  EXPECT_FALSE(fs::exists(file + ".damaged2"));
}

// The child of the kill scenario (this test program started again with this test only): logs in
// on the folder it is given, sets MACD's first value to 10 for every period in the parameter
// dialog, and kills itself with SIGKILL right after the dialog's OK.
TEST_F(FormulaKeptE2e, DISABLED_ChangesAParameterAndIsKilled) {
  const char* home = std::getenv("VRM2_E2E_KEPT_HOME");
  if (!home) GTEST_SKIP() << "run by its parent scenario only";
  StartTerminal(home);
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ClickIndicatorLines(t, Broker(), u"MACD", &why);
  ASSERT_NE(chart, nullptr) << why;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* params = dynamic_cast<CKlineDlgChangeIndexParam*>(&d);
    if (!params) return IDCANCEL;
    t.RunFor(100ms);
    CFloatEdit& first = params->m_edits[0];
    first.SetFocus();
    first.SetWindowText(u"");
    QTest::keyClicks(input::Widget(first.m_hWnd), "10");
    CRect box;
    params->m_chkAllPeriods.GetClientRect(&box);
    input::Click(params->m_chkAllPeriods.m_hWnd, 6, box.CenterPoint().y);
    t.RunUntil([&] { return params->m_bAllPeriods; }, 10s);
    CRect ok;
    params->m_btnOk.GetClientRect(&ok);
    input::Click(params->m_btnOk.m_hWnd, ok.CenterPoint().x, ok.CenterPoint().y);
    if (!params->IsModalLoopRunning()) ::raise(SIGKILL);  // right after the OK: no exit, no save at the end
    return IDCANCEL;
  });
  chart->SendMessage(WM_COMMAND, 33416, 0);
  ADD_FAILURE() << "the parameter dialog did not close at its OK";
}

TEST_F(FormulaKeptE2e, AParameterChangeSurvivesAKillRightAfterIt) {
  StartTerminal();
  const std::string home = Terminal().Home();
  Terminal().KeepHome();
  ResetTerminal();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("VRM2_E2E_KEPT_HOME", home.c_str(), 1);
    ::execl(self.c_str(), self.c_str(), "--gtest_filter=FormulaKeptE2e.DISABLED_ChangesAParameterAndIsKilled",
            "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;

  // The next start on the folder: MACD's first value is 10 in every period slot.
  StartTerminal(home);
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  ASSERT_NE(registry, nullptr);
  CScopedLock lock(registry->Lock());
  const CFormularContent* macd = registry->FindFormula(u"MACD");
  ASSERT_NE(macd, nullptr);
  ASSERT_FALSE(macd->periodParams.empty());
  for (std::size_t slot = 0; slot < 16; ++slot) EXPECT_EQ(macd->periodParams[0][slot], 10) << slot;
}

}  // namespace e2e
