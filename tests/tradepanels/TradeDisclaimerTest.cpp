// The trade disclaimer: the local page of the language and skin in the browser view, the agree and
// disagree buttons with the "do not show again" flag, the template's own check box, the dragging
// hit test, and the one-click panel's question answered through it.
#include "IndentPanelKit.h"
#include "chartwnd/ChartOrderOpener.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "fakes/FakeWebView.h"
#include "tradepanels/DlgTradeMZSM.h"
#include "trading/TradeHelperFunctions.h"

// Runs the trade disclaimer dialog under a scripted modal answerer, so each test can act on the
// live dialog and then check its result, its page and the stored flag. SetUp registers the dialog
// templates and a fake web view before a dialog is built. Run installs the answerer, which hands
// the dialog to the test's callback and then saves the page address in lastPage for checks made
// after the dialog is gone. The one-click test installs its own answerer instead, because there
// the dialog is opened by the registered runner.
class TradeDisclaimerTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    CDlgTradeMZSM::RegisterTemplates();
    SetWebViewMaker([](WebViewKind) { return std::make_unique<FakeWebView>(); });
  }
  void TearDown() override {
    // Run leaves its answerer installed, and that lambda refers to locals of a finished call, so
    // it must be cleared before anything else could open a dialog.
    CDialog::SetModalAnswerer(nullptr);
    SetWebViewMaker(nullptr);
    SetTradeDisclaimerRunner(nullptr);
    IndentPanelTest::TearDown();
  }
  // Runs the dialog modally; `act` plays the user's part while it shows.
  INT_PTR Run(std::function<void(CDlgTradeMZSM&)> act, BOOL templateCheck = FALSE) {
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& disclaimer = dynamic_cast<CDlgTradeMZSM&>(d);
      act(disclaimer);
      // The view goes with the dialog: its page is read while it shows.
      lastPage = disclaimer.m_browser.GetLocationURL();
      // This is only the fallback for a callback that did not end the dialog: the agree cases
      // below expect IDOK from DoModal although IDCANCEL is returned here.
      return IDCANCEL;
    });
    CDlgTradeMZSM dialog(&owner);
    dialog.m_bShowTemplateCheck = templateCheck;
    return dialog.DoModal();
  }
  CString LastPage() const { return lastPage; }
  CString lastPage;
};

TEST_F(TradeDisclaimerTest, ThePageFollowsTheLanguageAndTheSkin) {
  const struct {
    int language, light;
    const char16_t* page;
  } cases[] = {
      {0, 0, u"htmlpage/DisclaimerTrade.html"},       {0, 1, u"htmlpage/DisclaimerTrade_white.html"},
      {1, 0, u"htmlpage/DisclaimerTrade_tr.html"},    {1, 1, u"htmlpage/DisclaimerTrade_tr_white.html"},
      {2, 0, u"htmlpage/DisclaimerTrade_en.html"},    {2, 1, u"htmlpage/DisclaimerTrade_en_white.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CDlgTradeMZSM::PageName(c.language, c.light != 0), CString(c.page));
    // A false return from SetLanguage is accepted as long as the wanted language is already the
    // current one.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language) || GetCurrentLanguage() == c.language);
    SetTheme(c.light);
    Run([](CDlgTradeMZSM&) {});
    EXPECT_EQ(LastPage(), GetAppDirectory() + c.page) << c.language << " " << c.light;
  }
  // A language change while it shows loads the new language's page.
  SetTheme(0);
  CLangPublic::GetInstance()->SetLanguage(0);
  Run([&](CDlgTradeMZSM& d) {
    // The language is set before the notice, since the notice makes the dialog load the page of
    // the current language. SendMessage returns only after handling, so Run then reads the new
    // address.
    CLangPublic::GetInstance()->SetLanguage(2);
    d.SendMessage(kDataChangeMessage, CLangPublic::kLanguageChanged, 0);
  });
  EXPECT_EQ(LastPage(), GetAppDirectory() + u"htmlpage/DisclaimerTrade_en.html");
  // Every page the dialog names is installed.
  for (int language : {0, 1, 2})
    for (bool white : {false, true})
      EXPECT_TRUE(std::filesystem::exists(std::string(VRM2_PROGRAM_DIR "/") +
                                          CDlgTradeMZSM::PageName(language, white).ToUtf8()))
          << CDlgTradeMZSM::PageName(language, white).ToUtf8();
}

TEST_F(TradeDisclaimerTest, AgreeingCopiesTheCheckBoxAndDisagreeingChangesNothing) {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  struct Case {
    const char* name;
    int flagBefore;
    BOOL checked;
    int how;  // 0 the agree button, 1 Return (IDOK), 2 the disagree button
    INT_PTR result;
    int flagAfter;
  };
  const Case cases[] = {
      {"agree, checked", 0, TRUE, 0, IDOK, 1},    {"agree, unchecked", 1, FALSE, 0, IDOK, 0},
      {"return, checked", 0, TRUE, 1, IDOK, 1},   {"disagree, checked", 0, TRUE, 2, IDCANCEL, 0},
      {"disagree, unchecked", 1, FALSE, 2, IDCANCEL, 1},
  };
  for (const Case& c : cases) {
    habit->m_nTradeNoticeOff = c.flagBefore;
    // The starting flag is saved too, because the disagree cases expect the file to still hold it
    // afterwards.
    habit->SaveFxNoticeFlag();
    const INT_PTR result = Run([&](CDlgTradeMZSM& d) {
      // Each case sets the box opposite to the starting flag, so a copied value can be told from
      // an untouched one.
      d.m_check.SetCheck(c.checked);
      if (c.how == 0) d.SendMessage(CDlgTradeMZSM::kMsgAgree, CDlgTradeMZSM::kButtonId, 0);
      if (c.how == 1) d.SendMessage(WM_COMMAND, IDOK, 0);
      if (c.how == 2) d.SendMessage(CDlgTradeMZSM::kMsgDisagree, CDlgTradeMZSM::kButtonId, 0);
    });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(habit->m_nTradeNoticeOff, c.flagAfter) << c.name;
    EXPECT_NE(UserSetting().find(std::string("NoShowAgain=") + (c.flagAfter ? "1" : "0")), std::string::npos)
        << c.name << ": " << UserSetting();
  }
}

TEST_F(TradeDisclaimerTest, TheTemplateCheckBoxShowsOnlyWhenOfferedAndTheWholeDialogDrags) {
  for (BOOL offered : {FALSE, TRUE}) {
    Run(
        [&](CDlgTradeMZSM& d) {
          EXPECT_EQ(::IsWindowVisible(::GetDlgItem(d.m_hWnd, CDlgTradeMZSM::kTemplateCheck)) != FALSE, offered != FALSE);
          EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.m_hWnd, IDOK)));
          EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.m_hWnd, IDCANCEL)));
          CRect client;
          d.GetClientRect(&client);
          EXPECT_EQ(client.Width(), 650);
          EXPECT_EQ(client.Height(), 550);
          CRect browser;
          d.m_browser.GetWindowRect(&browser);
          d.ScreenToClient(&browser);
          // The browser spans 32 to 618 across and 85 to 458 down, which leaves 92 pixels below
          // it.
          EXPECT_EQ(browser, CRect(32, 85, 650 - 32, 550 - 92));
          // The points are a corner, the centre (inside the browser's rectangle) and the opposite
          // corner. WM_NCHITTEST carries screen coordinates, hence the conversion, and HTCAPTION
          // makes Windows drag the window as if by its title bar.
          for (CPoint p : {CPoint(5, 5), CPoint(325, 275), CPoint(640, 540)}) {
            d.ClientToScreen(&p);
            EXPECT_EQ(d.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), LRESULT(HTCAPTION));
          }
        },
        offered);
  }
}

TEST_F(TradeDisclaimerTest, TheOneClickQuestionIsAnsweredByTheDisclaimer) {
  RegisterTradeOrderOpeners();
  // This must run before the runner is set, as it checks the answer without one.
  EXPECT_EQ(ChartOrderOpener().ShowOneClickDisclaimer(), 0) << "declined while none is registered";
  SetTradeDisclaimerRunner(&RunTradeDisclaimerDialog);
  int runs = 0;
  bool agree = true;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    ++runs;
    auto& disclaimer = dynamic_cast<CDlgTradeMZSM&>(d);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.m_hWnd, CDlgTradeMZSM::kTemplateCheck)));
    d.SendMessage(agree ? CDlgTradeMZSM::kMsgAgree : CDlgTradeMZSM::kMsgDisagree, CDlgTradeMZSM::kButtonId, 0);
    // After disagreeing this gives IDOK once the loop has ended, yet 0 is expected below: the
    // button's own result decides.
    return disclaimer.IsModalLoopRunning() ? IDCANCEL : IDOK;
  });
  EXPECT_EQ(ChartOrderOpener().ShowOneClickDisclaimer(), 1);
  agree = false;
  EXPECT_EQ(ChartOrderOpener().ShowOneClickDisclaimer(), 0);
  EXPECT_EQ(runs, 2);
  // TearDown clears the runner but not this opener, so the test removes it itself.
  SetChartOrderOpener(nullptr);
}

TEST_F(TradeDisclaimerTest, PicturesInBothSkins) {
  for (bool white : {false, true}) {
    const std::string page = CDlgTradeMZSM::PageName(0, white).ToUtf8();
    std::ifstream in(std::string(VRM2_PROGRAM_DIR "/") + page);
    // Both pages of language 0 are copied into the test's folder before a dialog opens, so the
    // view has real content to draw.
    home.Write(page, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  for (int light : {0, 1}) {
    SetTheme(light);
    Run([&](CDlgTradeMZSM& d) {
      PumpMessages();  // the page completes on the next turn of the loop
      const std::string name =
          std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/trade-disclaimer-") + (light ? "light" : "dark") + ".png";
      const QImage image = RenderWindow(d.m_hWnd);
      // A failed assertion leaves only this callback; Run still closes the dialog.
      ASSERT_FALSE(image.isNull());
      image.save(QString::fromStdString(name));
      EXPECT_TRUE(d.m_btnAgree.IsWindowVisible());
      EXPECT_TRUE(d.m_btnDisagree.IsWindowVisible());
      EXPECT_TRUE(d.m_check.IsWindowVisible());
      // The page's own background shows in the browser's place.
      const QRgb inside = image.pixel(100, 300);
      // The mask drops the alpha byte of QRgb, leaving red, green and blue to compare.
      EXPECT_EQ(inside & 0xFFFFFF, light ? 0xFFFFFFu : 0x1A1A1Au) << name;
    });
  }
}
