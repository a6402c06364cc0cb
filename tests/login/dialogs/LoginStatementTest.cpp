// The login statement and the short disclaimer: the page of each language and skin, the layout,
// the skin, agreeing and disagreeing, the swallowed right button, and pictures of both.
#include "DisclaimerKit.h"

#include <cstring>

#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "login/dialogs/DialogMZSM.h"
#include "login/dialogs/DlgLoginSM.h"
#include "shell/frame/MainFrame.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

// The frame keeps the close it was sent and the exit flag it had then, and does nothing else.
class CloseRecordingFrame : public CMainFrame {
 public:
  // WM_CLOSE stops here and never reaches CMainFrame, so the frame outlives it and one frame can
  // serve several ways of leaving. The flag is copied at that moment, which shows whether it was
  // set before the close arrived.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_CLOSE) {
      closes.push_back(m_nExitFlag);
      return TRUE;
    }
    return CMainFrame::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> closes;
};

}  // namespace

// Holds one statement dialog per test, made at the first call of Statement(). The fixture owns it
// and destroys it before the base TearDown, which deletes the settings and language singletons.
class LoginStatementTest : public DisclaimerTest {
 protected:
  // Later calls return the same dialog, so what one step of a test leaves in it is seen by the
  // next. Callers assert that the result is not null.
  CDlgLoginSM* Statement() {
    if (!statement) statement.reset(CDlgLoginSM::CreateHidden(nullptr));
    return statement.get();
  }
  void TearDown() override {
    statement.reset();
    DisclaimerTest::TearDown();
  }
  std::unique_ptr<CDlgLoginSM> statement;
};

// Goes through three languages and two skins with a single statement dialog, which must change its
// page in ApplySkin. The short disclaimer is opened anew for each case.
TEST_F(LoginStatementTest, EachLanguageAndSkinHasItsPage) {
  const struct {
    int language, light;
    const char16_t* statementPage;
    const char16_t* shortPage;
  } cases[] = {
      {0, 0, u"htmlpage/Disclaimer.html", u"htmlpage/Disclaimer_meg.html"},
      {0, 1, u"htmlpage/Disclaimer_white.html", u"htmlpage/Disclaimer_meg_white.html"},
      {1, 0, u"htmlpage/Disclaimer_tr.html", u"htmlpage/Disclaimer_meg_tr.html"},
      {1, 1, u"htmlpage/Disclaimer_tr_white.html", u"htmlpage/Disclaimer_meg_tr_white.html"},
      // English: one statement page for both skins; the short disclaimer has its own pages.
      {2, 0, u"htmlpage/Disclaimer_en.html", u"htmlpage/Disclaimer_meg_en.html"},
      {2, 1, u"htmlpage/Disclaimer_en.html", u"htmlpage/Disclaimer_meg_en_white.html"},
  };
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  ASSERT_NE(ViewOf(sm->m_smallBrowser), nullptr);
  // The small view has a page from creation on, although it stays hidden.
  EXPECT_EQ(ViewOf(sm->m_smallBrowser)->navigations.back().url, GetAppDirectory() + u"htmlpage/sysmsgpage2.html");
  EXPECT_FALSE(sm->m_smallBrowser.IsWindowVisible());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.light);
    // The second half accepts a false return when the wanted language is already the current one,
    // as can happen in the first row, since SetUp chose 0, and in the second row of each language.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language) || GetCurrentLanguage() == c.language);
    SetTheme(c.light);
    sm->ApplySkin();
    EXPECT_EQ(sm->m_browser.GetLocationURL(), GetAppDirectory() + c.statementPage);
    CString shown;
    // The answerer stands in for the user of the modal dialog: it notes the page address while the
    // dialog exists and then closes it with IDOK. It captures a local of this pass, so each pass
    // installs a new one.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      shown = dynamic_cast<CDialogMZSM&>(d).m_browser.GetLocationURL();
      return IDOK;
    });
    RunShortDisclaimer();
    EXPECT_EQ(shown, GetAppDirectory() + c.shortPage);
    // An address can be right while the page is absent, so both files are also looked up through
    // the linked htmlpage folder.
    for (const char16_t* page : {c.statementPage, c.shortPage})
      EXPECT_TRUE(std::filesystem::exists(home.Path(CString(page).ToUtf8()))) << CString(page).ToUtf8();
  }
}

// Checks positions against the client area, counted from the right and bottom edges where the code
// does so, and the rest as fixed numbers.
TEST_F(LoginStatementTest, TheStatementIsLaidOutAsTheWindowSays) {
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  EXPECT_FALSE(sm->IsWindowVisible()) << "created hidden";
  CRect window;
  sm->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 680);
  EXPECT_EQ(window.Height(), 580);
  const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // One pixel of difference is allowed, because halving an odd width or height has to round.
  EXPECT_LE(std::abs(window.CenterPoint().x - screen.CenterPoint().x), 1);
  EXPECT_LE(std::abs(window.CenterPoint().y - screen.CenterPoint().y), 1);
  EXPECT_TRUE(sm->GetExStyle() & WS_EX_APPWINDOW);
  CString caption;
  sm->GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"免责声明"));
  const CString icon = CClientConfig::GetInstance()->GetPicturePath(9);
  // Picture 9 of the client file wins; the program's own main.ico is expected when that entry
  // gives an empty path.
  EXPECT_EQ(sm->m_strIconPath, icon.IsEmpty() ? GetAppDirectory() + u"img\\main.ico" : icon);
  EXPECT_NE(sm->m_hIcon, nullptr);

  CRect client;
  sm->GetClientRect(&client);
  // The margins leave 32 on both sides of the page. Its bottom at h - 92 stays 27 above the
  // buttons, which start at h - 65 and are 28 high.
  const int w = client.Width(), h = client.Height();
  // The page starts under the heading drawn at 65 (it covered the heading when it started there).
  EXPECT_EQ(ChildRect(*sm, sm->m_browser.m_hWnd), CRect(32, 85, w - 32, h - 92));
  EXPECT_EQ(ChildRect(*sm, sm->m_smallBrowser.m_hWnd), CRect(w - 77, h - 57, w - 32, h - 37));
  EXPECT_EQ(ChildRect(*sm, sm->m_btnAgree.m_hWnd), CRect(175, h - 65, 305, h - 37));
  EXPECT_EQ(ChildRect(*sm, sm->m_btnDisagree.m_hWnd), CRect(385, h - 65, 515, h - 37));
  // The template's own check box stays hidden, but its place decides where the drawn one goes.
  // Moving it in the template moves the visible one too.
  HWND templateBox = ::GetDlgItem(sm->m_hWnd, CDlgLoginSM::kTemplateCheck);
  EXPECT_EQ(ChildRect(*sm, sm->m_check.m_hWnd), ChildRect(*sm, templateBox));
  // The template's standard buttons and box exist without being seen; the drawn controls take
  // their place on the screen.
  for (int id : {IDOK, IDCANCEL, int(CDlgLoginSM::kTemplateCheck)})
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sm->m_hWnd, id))) << id;
  struct {
    CWnd* control;
    UINT id, notify;
    const char16_t* text;
  } controls[] = {{&sm->m_btnAgree, 110001, 0x5F5, u"同意"},
                  {&sm->m_btnDisagree, 110001, 0x5F6, u"不同意"},
                  {&sm->m_check, 2001, 0x6C3, u"以后不再显示"}};
  for (const auto& c : controls) {
    CString text;
    c.control->GetWindowText(text);
    EXPECT_EQ(text, CString(c.text));
    EXPECT_EQ(UINT(c.control->GetDlgCtrlID()), c.id);
  }
  // Both buttons carry the id 110001, so the message number is what tells agreeing from
  // disagreeing.
  EXPECT_EQ(sm->m_btnAgree.m_nNotifyMessage, 0x5F5u);
  EXPECT_EQ(sm->m_btnDisagree.m_nNotifyMessage, 0x5F6u);
  // The window drags by any point.
  for (CPoint p : {CPoint(3, 3), CPoint(340, 290), CPoint(670, 570)}) {
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first. The message
    // goes straight to the dialog, so the middle point is answered by it even though the page
    // covers that spot.
    sm->ClientToScreen(&p);
    EXPECT_EQ(sm->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), LRESULT(HTCAPTION));
  }
}

// Runs twice over both skins: first with the pictures named in the client file, then with those
// entries removed.
TEST_F(LoginStatementTest, TheSkinChoosesBackgroundImagesAndColours) {
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  for (int light : {0, 1}) {
    SCOPED_TRACE(light);
    SetTheme(light);
    sm->ApplySkin();
    // Picture 3 is the light background and picture 2 the dark one.
    EXPECT_EQ(sm->m_strBackPath, CClientConfig::GetInstance()->GetPicturePath(light ? 3 : 2));
    EXPECT_NE(sm->m_bmpBack.GetSafeHandle(), nullptr) << "the built background loads";
    EXPECT_EQ(sm->m_btnAgree.m_image.GetStateCount(), 3);
    EXPECT_EQ(sm->m_btnDisagree.m_image.GetStateCount(), 3);
    for (CPngButtonEx* b : {&sm->m_btnAgree, &sm->m_btnDisagree}) {
      // The expected colours are read from the palette after SetTheme, so they follow the skin,
      // and a dialog that kept its former colours fails where the two skins differ.
      EXPECT_EQ(b->m_clrText, Palette(93));
      EXPECT_EQ(b->m_clrBackground, Palette(19));
    }
    EXPECT_EQ(sm->m_check.m_clrText, Palette(93));
    EXPECT_EQ(sm->m_check.m_clrBk, Palette(176));
    EXPECT_EQ(sm->m_check.m_imgCheck.GetImageCount(), 2);
  }
  // Without the client file's pictures the program's own files serve.
  std::string ini = home.Read("config/zkclt.ini");
  // Each entry is cut out together with its line end. If the shipped file no longer holds exactly
  // this text, find gives npos and erase throws, so the test fails instead of passing with the
  // entry still there.
  for (const char* key : {"mzsm-bk=mzsm-bk.png\n", "mzsm-bk-white=mzsm-bk-white.png\n"}) ini.erase(ini.find(key), std::strlen(key));
  home.Write("config/zkclt.ini", ini);
  // The settings object has already read the old file. Deleting it makes the next GetInstance
  // build a new one from the edited file.
  CClientConfig::DeleteInstance();
  for (int light : {0, 1}) {
    SetTheme(light);
    sm->ApplySkin();
    EXPECT_EQ(sm->m_strBackPath,
              GetAppDirectory() + (light ? u"img\\mianzeshengming-white-bk.bmp" : u"img\\mianzeshengming-bk.bmp"));
    EXPECT_NE(sm->m_bmpBack.GetSafeHandle(), nullptr) << light;
  }
}

// The rows run in order on one user folder and one dialog. The first-use mark is 1 after the first
// agreement and 0 after the later ones, so the rows cannot be reordered freely.
TEST_F(LoginStatementTest, AgreeingStoresTheChoiceAndOpensTheMainWindow) {
  StartApp();
  struct Case {
    const char* name;
    BOOL checked;
    int how;  // 0 the agree button's message, 1 Return
    bool linkUp;
    const char* stored;
    int firstUse;
    bool hidden;
  } cases[] = {
      {"first agreement, unchecked", FALSE, 0, true, "NotShowAgain=0", 1, true},
      {"again, checked, by Return", TRUE, 1, true, "NotShowAgain=1", 0, true},
      {"market link down: the main window cannot show", FALSE, 0, false, "NotShowAgain=0", 0, false},
  };
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the first market link: 1 is up, 4 is not. With 4 the choice is still stored, but the
    // main window is not shown and the statement stays on the screen.
    CState::GetInstance()->ChangeNetState({c.linkUp ? 1 : 4, 1, 0});
    // Cleared for each row, so that MainShown is counted for this agreement alone.
    trace.clear();
    sm->ShowWindow(SW_SHOW);
    sm->m_check.SetCheck(c.checked);
    // Both ways are sent, not posted, so the handler has finished and the setting file can be read
    // on the next lines.
    if (c.how == 0) sm->SendMessage(CDlgLoginSM::kMsgAgree, CDlgLoginSM::kButtonId, 0);
    else sm->SendMessage(WM_COMMAND, IDOK, 0);
    const std::string setting = UserSetting();
    EXPECT_NE(setting.find(c.stored), std::string::npos) << setting;
    EXPECT_NE(setting.find("LastTime=1765620000"), std::string::npos) << setting;
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nFirstUse, c.firstUse);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "MainShown"), c.linkUp ? 1 : 0);
    // The statement goes away together with the main window's appearance; with the link down it
    // must remain visible, or the user would be left with no window.
    EXPECT_EQ(sm->IsWindowVisible() == FALSE, c.hidden);
    EXPECT_NE(sm->m_hWnd, nullptr) << "agreeing keeps the window for the next login";
    EXPECT_EQ(GetDisclaimerNotShowAgain(), c.checked != FALSE) << "the next login skips it only after 1";
  }
}

// Three ways of refusing must all lead to one close of the main frame. StartApp is not used,
// because its plain popup has no exit flag and records no closes.
TEST_F(LoginStatementTest, DisagreeingEndsTheProgramThroughTheFramesFullExit) {
  app = std::make_unique<CCorvaneApp>();
  auto* frame = new CloseRecordingFrame;
  CCreateContext context;
  ASSERT_TRUE(frame->LoadFrame(129, WS_OVERLAPPEDWINDOW, nullptr, &context));
  app->m_pMainWnd = frame;
  const struct {
    const char* name;
    std::function<void(CDlgLoginSM&)> act;
  } ways[] = {
      {"the disagree button", [](CDlgLoginSM& d) { d.SendMessage(CDlgLoginSM::kMsgDisagree, CDlgLoginSM::kButtonId, 0); }},
      {"Cancel", [](CDlgLoginSM& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); }},
      {"Escape", [](CDlgLoginSM& d) { ::PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // Back to 0 for each way, so a 1 seen at the close was set by this way and not left by the one
    // before.
    frame->m_nExitFlag = 0;
    frame->closes.clear();
    sm->ShowWindow(SW_SHOW);
    way.act(*sm);
    PumpMessages();
    // Comparing the whole list also checks the number: a second WM_CLOSE would give two entries
    // and fail.
    EXPECT_EQ(frame->closes, std::vector<int>{1}) << "the close comes with the exit flag set";
    EXPECT_FALSE(sm->IsWindowVisible());
  }
  frame->DestroyWindow();
  app->m_pMainWnd = nullptr;
}

// A true result from PreTranslateMessage means the message goes no further. The left press must
// give false, or links and scrolling in the page would stop working.
TEST_F(LoginStatementTest, RightButtonPressesInEitherViewAreSwallowed) {
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  // Create finds the dialog by its template number, so the templates are registered before it.
  CDialogMZSM::RegisterTemplates();
  CDialogMZSM shortOne;
  ASSERT_TRUE(shortOne.Create(CDialogMZSM::kTemplateId, nullptr));
  for (CExplorer* view : {&sm->m_browser, &sm->m_smallBrowser, &shortOne.m_browser}) {
    ASSERT_NE(ViewOf(*view), nullptr);
    for (UINT msg : {UINT(WM_RBUTTONDOWN), UINT(WM_RBUTTONUP)}) {
      MSG m{view->m_hWnd, msg, MK_RBUTTON, MAKELPARAM(10, 10), 0, {}};
      EXPECT_TRUE(view->PreTranslateMessage(&m));
    }
    MSG left{view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10), 0, {}};
    EXPECT_FALSE(view->PreTranslateMessage(&left));
    // The menu is refused at the web view as well, whichever part of the page it is asked for.
    for (WebMenuKind kind : {WebMenuKind::Other, WebMenuKind::Image, WebMenuKind::Control, WebMenuKind::TextSelection})
      EXPECT_EQ(ViewOf(*view)->FireContextMenu(kind), WebMenuAnswer::None);
  }
  shortOne.DestroyWindow();
}

// Opens the dialog anew for each way and skin, because each way ends it. The layout and texts are
// checked inside the answerer, while the window still exists.
TEST_F(LoginStatementTest, TheShortDisclaimerHasOneButtonThatCloses) {
  for (int light : {0, 1}) {
    SetTheme(light);
    const struct {
      const char* name;
      std::function<void(CDialogMZSM&)> act;
      INT_PTR result;
    } ways[] = {
        {"its button", [](CDialogMZSM& d) { d.SendMessage(CDialogMZSM::kMsgClose, CDialogMZSM::kButtonId, 0); }, IDOK},
        {"Enter", [](CDialogMZSM& d) { ::PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
        {"Escape", [](CDialogMZSM& d) { ::PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(testing::Message() << way.name << " " << light);
      bool ended = false;
      CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
        auto& d = dynamic_cast<CDialogMZSM&>(dialog);
        PumpMessages();  // the posted WM_SIZE places the button
        CRect client;
        d.GetClientRect(&client);
        const CRect button = ChildRect(d, d.m_btnOk.m_hWnd);
        // The button is 100 wide, centred, and 25 high, with 10 left below it: in a client area
        // 400 wide it runs from 150 to 250.
        EXPECT_EQ(button, CRect(client.Width() / 2 - 50, client.Height() - 35, client.Width() / 2 + 50,
                                client.Height() - 10));
        CString text, caption;
        d.m_btnOk.GetWindowText(text);
        d.GetWindowText(caption);
        EXPECT_EQ(text, CString(u"确定"));
        EXPECT_EQ(caption, CString(u"免责声明"));
        EXPECT_EQ(d.m_btnOk.GetDlgCtrlID(), 110001);
        EXPECT_EQ(d.m_btnOk.m_clrText, Palette(93));
        EXPECT_EQ(d.m_btnOk.m_clrBackground, Palette(177));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.m_hWnd, IDOK)));
        // One picture is enough, so it is taken in the dark skin on the pass for the button.
        if (light == 0 && way.result == IDOK && std::string(way.name) == "its button") {
          EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/short-disclaimer.png"));
        }
        way.act(d);
        PumpMessages();
        // Read after pumping, since the posted keys act only then.
        ended = !d.IsModalLoopRunning();
        // This value does not reach the caller: the dialog has already ended itself, and its own
        // result, IDOK or IDCANCEL, is what RunShortDisclaimer must return.
        return -1;
      });
      EXPECT_EQ(RunShortDisclaimer(), way.result);
      EXPECT_TRUE(ended);
    }
  }
}

// Writes six pictures, one for each language and skin, such as statement-light-2.png. It checks
// that they can be written, not what they show.
TEST_F(LoginStatementTest, PicturesOfTheStatementInBothSkinsAndThreeLanguages) {
  CDlgLoginSM* sm = Statement();
  ASSERT_NE(sm, nullptr);
  for (int language : {0, 1, 2})
    for (int light : {0, 1}) {
      CLangPublic::GetInstance()->SetLanguage(language);
      SetTheme(light);
      sm->ApplySkin();
      // ApplySkin is followed by the language message, sent directly so that the dialog has
      // handled it before the picture is taken.
      sm->SendMessage(kDataChangeMessage, CLangPublic::kLanguageChanged, 0);
      sm->ShowWindow(SW_SHOW);
      PumpMessages();
      const std::string name = std::string(VRM2_TEST_OUTPUT_DIR "/login/statement-") + (light ? "light-" : "dark-") +
                               std::to_string(language) + ".png";
      EXPECT_TRUE(RenderWindowToPng(sm, name)) << name;
    }
}

// The keys table's rows (support/WindowKeysTable.h): the login statement, the first window a new
// user meets (agree, disagree and its do-not-show-again tick, which Space ticks), and the short
// disclaimer.
TEST_F(LoginStatementTest, ByTheKeys) {
  // StartApp supplies the window that the short disclaimer takes as its parent further down.
  StartApp();
  // The opener makes a new statement each time it is called, and the reset destroys the one
  // before. The button id stands twice in the list because agree and disagree share it.
  keystable::Row statementRow{"CDlgLoginSM", "", [&] {
                                statement.reset(CDlgLoginSM::CreateHidden(nullptr));
                                statement->ShowWindow(SW_SHOW);
                                statement->SetForegroundWindow();
                                statement->m_btnAgree.SetFocus();
                                return statement.get();
                              }, {CDisclaimerDialog::kButtonId, CDisclaimerDialog::kButtonId, CDlgLoginSM::kCheckId}};
  statementRow.confirm = CDisclaimerDialog::kButtonId, statementRow.cancel = 0;
  statementRow.keysBack = false;
  keystable::CheckRow(statementRow);
  CDialogMZSM::RegisterTemplates();
  // This dialog is modal and lives on the opener's stack, so it is gone when DoModal returns,
  // while the statement is kept by the fixture.
  keystable::Row shortRow{"CDialogMZSM", "", [&] {
                            CDialogMZSM d;
                            d.m_pParentWnd = &main;
                            return keystable::Ran(d.DoModal());
                          }, {CDialogMZSM::kButtonId}};
  shortRow.confirm = CDialogMZSM::kButtonId, shortRow.cancel = 0;
  keystable::CheckRow(shortRow);
  // The same rows serve the words check, so their openers run again here and still need the
  // fixture and its main window.
  wordstable::CheckRows({statementRow, shortRow});
}
