// The keys table of the shell's windows (support/WindowKeysTable.h): the first-run appearance
// choice, the settings on each page, About, the exit question, the full-screen hint, the page
// manager in both modes, the text input, the custom period and the hot keys, each opened over
// the shown frame as the program opens it, the keyboard in the frame's view before.
#include <filesystem>

#include "FrameLookTestKit.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/DlgDefaultSetting.h"
#include "shell/app/DlgHotKey.h"
#include "shell/app/DlgSysSetting.h"
#include "shell/bars/ExitMarket.h"
#include "shell/dialogs/InputText.h"
#include "shell/dialogs/PageManage.h"
#include "shell/dialogs/RenYiZhouqi.h"
#include "shell/frame/FullScreenTishi.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

using keystable::Does;
using keystable::Row;

class ShellKeysTableTest : public FrameLookTest {
 protected:
  void SetUp() override {
    FrameLookTest::SetUp();
    std::filesystem::copy(std::string(VRM2_BUILD_DIR) + "/bin/img", home.Path("img"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    SetSysSettingAutoStart(QuietAutoStart());
    CDlgHotKey::UseEmptyHelpViewForTests(true);
    // The shipped hot keys, for the hot-key list's rows.
    CConfig::GetInstance()->LoadHotKeys();
    CConfig::GetInstance()->ApplyLanguageTexts();
    // Two saved pages, the second shown.
    view->BuildBlankPage();
    view->m_pageList.clear();
    int order = 1;
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      int size = 0;
      view->SavePage(name, order, 0, &size);
      view->m_pageList.push_back({name, order++, 0});
    }
    view->m_strPageName = u"B";
    frame->SetForegroundWindow();
    view->SetFocus();
    keystable::Settle();
  }
  void TearDown() override {
    CDlgHotKey::UseEmptyHelpViewForTests(false);
    SetSysSettingAutoStart({});
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_nTheme = habit->m_nChartMode = habit->m_nUpDownColorMode = 0;
    FrameLookTest::TearDown();
  }
  static SysSettingAutoStart QuietAutoStart() {
    SysSettingAutoStart calls;
    calls.findStartupShortcutToSelf = [] { return FALSE; };
    calls.hasRunValue = [](const CString&) { return FALSE; };
    calls.ensureRunValue = [](const CString&) { return TRUE; };
    calls.deleteRunValue = [](const CString&) { return TRUE; };
    calls.createStartupShortcut = [](const CString&) { return TRUE; };
    calls.deleteStartupShortcuts = [](const CString&) { return TRUE; };
    calls.enableDebugPrivilege = [] { return TRUE; };
    return calls;
  }
};

TEST_F(ShellKeysTableTest, EachWindowByTheKeys) {
  constexpr UINT kBlack = CDlgDefaultSetting::kBlackTile, kOneChart = CDlgDefaultSetting::kOneChartTile,
                 kRedDown = CDlgDefaultSetting::kRedDownTile, kConfirm = CDlgDefaultSetting::kConfirmId;
  std::vector<Row> rows;
  {
    // Return and Escape do nothing (the choice must be made); the window's close confirms the
    // choice as it opened.
    Row r{"CDlgDefaultSettingFirst", "first run", [] {
            CDlgDefaultSettingFirst d;
            return keystable::Ran(d.DoModal());
          }, {kBlack, kOneChart, kRedDown, kConfirm}};
    r.enter = r.buttonEnter = r.escape = Does::kNothing;
    r.close = Does::kConfirms;
    r.confirm = kConfirm, r.cancel = 0;
    rows.push_back(r);
  }
  {
    // Return and Escape do nothing here either; the close is Cancel.
    Row r{"CDlgSysSetting", "appearance page", [this] {
            return keystable::Ran(RunSysSettingDialog(frame));
          }, {CDlgSysSetting::kTabId, kBlack, kOneChart, kRedDown, IDOK, IDCANCEL}};
    r.enter = r.buttonEnter = r.escape = Does::kNothing;
    rows.push_back(r);
    Row general = r;
    general.opening = "general page";
    general.prepare = [](CWnd&) { keystable::Press(Qt::Key_Right); };
    general.walk = {CDlgSysSetting::kTabId, CDlgSysSetting::kAutoRunId, CDlgSysSetting::kTrayId, IDOK, IDCANCEL};
    rows.push_back(general);
  }
  rows.push_back(Row{"CAboutDlg", "", [] {
                       CAboutDlg d;
                       return keystable::Ran(d.DoModal());
                     }, {IDOK}});
  rows.back().cancel = 0;
  rows.push_back(Row{"CExitMarket", "", [this] {
                       CExitMarket d(frame);
                       return keystable::Ran(d.DoModal());
                     }, {IDOK, IDCANCEL}});
  rows.push_back(Row{"CFullScreenTishi", "", [this] {
                       CFullScreenTishi d(frame);
                       return keystable::Ran(d.DoModal());
                     }, {CFullScreenTishi::kShowAgainId, IDOK, IDCANCEL}});
  {
    Row save{"CPageManage", "save", [this] {
               CPageManage d(view);
               d.m_bSaveMode = TRUE;
               d.m_pMainView = view;
               return keystable::Ran(d.DoModal());
             }, {CPageManage::kNameEditId, CPageManage::kListId, CPageManage::kDefaultId, IDOK, IDCANCEL}};
    rows.push_back(save);
    Row manage{"CPageManage", "manage", [this] {
                 CPageManage d(view);
                 d.m_bSaveMode = FALSE;
                 d.m_pMainView = view;
                 return keystable::Ran(d.DoModal());
               }, {CPageManage::kListId, CPageManage::kUpId, CPageManage::kDownId, CPageManage::kDeleteId,
                   CPageManage::kDefaultId, CPageManage::kOpenId, IDOK}};
    manage.cancel = 0;
    // The middle page picked, as the arrows in the list pick it; making it the default shows
    // nothing until OK.
    manage.quiet = {CPageManage::kDefaultId};
    manage.prepare = [](CWnd& w) {
      const HWND list = keystable::Control(w, CPageManage::kListId);
      ::SendMessageW(list, LB_SETCURSEL, 2, 0);
      w.SendMessage(WM_COMMAND, MAKEWPARAM(CPageManage::kListId, LBN_SELCHANGE), LPARAM(list));
    };
    rows.push_back(manage);
  }
  rows.push_back(Row{"CInputText", "", [this] {
                       CInputText d(frame);
                       return keystable::Ran(d.DoModal());
                     }, {CInputText::kTextEditId, CInputText::kFontButtonId, IDOK, IDCANCEL}});
  rows.push_back(Row{"CRenYiZhouqi", "", [this] {
                       CRenYiZhouqi d(frame);
                       return keystable::Ran(d.DoModal());
                     }, {CRenYiZhouqi::kCountEditId, CRenYiZhouqi::kUnitComboId, IDOK}});
  rows.back().cancel = 0;
  {
    Row keys{"CDlgHotKey", "", [this] {
               CDlgHotKey d(frame);
               return keystable::Ran(d.DoModal());
             }, {CDlgHotKey::kGridId, CDlgHotKey::kOkId, CDlgHotKey::kCancelId}};
    keys.confirm = CDlgHotKey::kOkId, keys.cancel = CDlgHotKey::kCancelId;
    rows.push_back(keys);
  }
  for (const Row& row : rows) keystable::CheckRow(row);
  wordstable::CheckRows(rows);
}

}  // namespace
