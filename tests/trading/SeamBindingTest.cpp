// A seam called before the subsystem that answers it registered refuses (no window, false, zero)
// and names itself in the log once; a registration then answers.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "fakes/NullTradeSeams.h"
#include "login/window/LoginSeams.h"
#include "orders/OrderDialogServices.h"
#include "support/TempHome.h"

namespace {

// Each test starts with a TempHome of its own and a log file inside it, so a count from LinesWith
// covers that test alone.
class SeamBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"seams.txt"));
    // The log level is a process-wide global: it is raised for the test and put back to 0 in
    // TearDown, so later tests do not inherit it.
    g_nLogLevel = 1;
  }
  void TearDown() override { g_nLogLevel = 0; }
  // How many log lines hold `text`.
  int LinesWith(const std::string& text) {
    // The file is read afresh on each call, so a count can be taken between steps. A line holding
    // the text twice still counts as one.
    std::istringstream in(home.Read("log/seams.txt"));
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
  }
  TempHome home;
};

TEST_F(SeamBindingTest, AnUnregisteredSeamRefusesAndIsLoggedOnce) {
  struct Case {
    const char* logged;
    std::function<bool()> refuses;  // true when the answer is the refusal
  };
  const std::vector<Case> cases = {
      {"TradeShellServices::HasMainView", [] { return !GetTradeShellServices().HasMainView(); }},
      {"TradeShellServices::GetPaneManager", [] { return GetTradeShellServices().GetPaneManager() == nullptr; }},
      {"TradeShellServices::IsProgramMessageBox",
       [] { return !GetTradeShellServices().IsProgramMessageBox(reinterpret_cast<HWND>(1)); }},
      {"OrderEntryWindows::MakeOrderDialog", [] { return GetOrderEntryWindows().MakeOrderDialog() == nullptr; }},
      {"TradePanelWindows::MakeOrderPanel", [] { return GetTradePanelWindows().MakeOrderPanel() == nullptr; }},
      {"WebPageWindows::CreateNoticeDialogs",
       [] { return GetWebPageWindows().CreateNoticeDialogs(nullptr) == nullptr; }},
      {"TradeLoginServices::GetPhoneLoginFlag", [] { return GetTradeLoginServices().GetPhoneLoginFlag() == 0; }},
      {"TradeSkinServices::MakeButton", [] { return GetTradeSkinServices().MakeButton() == nullptr; }},
      {"ILoginFrame::IsFrameVisible", [] { return !GetLoginFrame().IsFrameVisible(); }},
      {"ILoginTrading::GetLoginInfoFlag", [] { return GetLoginTrading().GetLoginInfoFlag() == 0; }},
      {"OrderDialogServices::BandFlag", [] { return !GetOrderDialogServices().BandFlag(); }},
  };
  // Both calls come before the count, so an exact 1 proves two things: the first call was logged
  // and the second added nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    EXPECT_TRUE(c.refuses());
    EXPECT_TRUE(c.refuses());  // called again: still refused, not logged again
    EXPECT_EQ(LinesWith(std::string("seam ") + c.logged + " called before registration"), 1);
  }
}

TEST_F(SeamBindingTest, ARegisteredSeamAnswersAndNullWithdrawsIt) {
  class FrameShell : public NullTradeShellServices {
   public:
    bool HasMainFrame() override { return true; }
  } shell;
  // HasMainFrame is not in the table of the test above, so a log line spent once per process is
  // still unspent when the seam is withdrawn.
  SetTradeShellServices(&shell);
  EXPECT_TRUE(GetTradeShellServices().HasMainFrame());
  EXPECT_EQ(LinesWith("TradeShellServices::HasMainFrame"), 0);
  // The registered object is a local of this test. Withdrawing it here also keeps the global seam
  // from pointing at it after the test returns.
  SetTradeShellServices(nullptr);
  EXPECT_FALSE(GetTradeShellServices().HasMainFrame());
  EXPECT_EQ(LinesWith("TradeShellServices::HasMainFrame"), 1);
}

}  // namespace
