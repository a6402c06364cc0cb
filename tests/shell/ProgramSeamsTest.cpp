// The seams the running program binds at start-up: after the start-up every seam that names
// itself in the seam list is bound (a seam left unbound answers nothing wherever it is called),
// and the quote board's shell opens the watch-list chooser.
#include <gtest/gtest.h>

#include "AppTestKit.h"
#include "core/UnboundSeam.h"
#include "quoteboard/QuoteBoardShell.h"
#include "shell/app/ProgramQuoteBoardShell.h"
#include "tradepanels/DlgMiniProduct.h"

namespace {

TEST_F(AppTest, TheStartUpBindsEverySeam) {
  TestApp& a = MakeApp();
  ASSERT_TRUE(a.InitInstance());
  EXPECT_EQ(UnboundSeams(), std::vector<std::string>{}) << "seams the start-up left unbound";
  for (const std::string& line : LogTexts()) EXPECT_EQ(line.find("is not bound"), std::string::npos) << line;
}

TEST_F(AppTest, ASeamSetToNoneIsListedAsUnbound) {
  TestApp& a = MakeApp();
  ASSERT_TRUE(a.InitInstance());
  SetQuoteBoardShell(nullptr);
  EXPECT_EQ(UnboundSeams(), std::vector<std::string>{"IQuoteBoardShell"});
  RegisterQuoteBoardShell();
  EXPECT_EQ(UnboundSeams(), std::vector<std::string>{});
}

TEST_F(AppTest, TheBoardsShellRunsTheWatchListChooserModally) {
  TestApp& a = MakeApp();
  ASSERT_TRUE(a.InitInstance());
  std::vector<std::string> shown;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    shown.push_back(dynamic_cast<CDlgMiniProduct*>(&d) ? "CDlgMiniProduct" : "another");
    return IDCANCEL;
  });
  QuoteBoardShell().OpenWatchListDialog();
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"CDlgMiniProduct"});
}

}  // namespace
