/*
 * Runs the settings dialog: the appearance page on the first tab, two check boxes for automatic
 * start and tray mode on the second. OnInitDialog creates the controls, looks up how the system is
 * set to start the program, and lets Layout and ShowTab arrange them. Changes stay in the controls
 * until OK reaches Apply, which confirms the page, updates the main frame and the start-up
 * entries, and stores the switches last. The system calls go through a replaceable table whose
 * empty entries fall back to the real functions.
 */
#include "shell/app/DlgSysSetting.h"

#include "controls/BufferedPaint.h"
#include "controls/ColorManager.h"
#include "controls/SkinPngButton.h"
#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/DialogTemplate.h"
#include "shell/app/AutoRun.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"

namespace {

constexpr UINT kSysSettingCaption = 2034;
constexpr UINT kSysSettingOk = 23711;      // Lexora
constexpr UINT kSysSettingCancel = 23714;  // Lexora
constexpr UINT kSysSettingAppearanceTab = 63511;  // Lexora
CString SysSettingGeneralTab() { return LanguageText(u"常规     ", u"一般     ", u"General  "); }
CString SysSettingAutoRunText() { return LanguageText(u"开机自动启动", u"開機自動啟動", u"Start with the system"); }
CString SysSettingTrayText() {
  return LanguageText(u"关闭程序时隐藏到任务栏通知区域，不退出程序", u"關閉程式時隱藏到工作列通知區域，不結束程式",
                      u"On close, hide in the notification area; keep running");
}
constexpr int kSysSettingBackground = 87;
constexpr int kSysSettingButtonText = 93;
// The strip is as high as its tabs: the window manager's title bar above carries the caption and
// the close button, and a taller strip left a plain band under it that read as a second, empty one.
constexpr int kSysSettingTabHeight = 24;

// A static inside the function is built on first use, so the table can be set at any time, even
// before other globals are initialised.
SysSettingAutoStart& SysSettingCalls() {
  static SysSettingAutoStart calls;
  return calls;
}

DialogTemplate SysSettingTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = RECT{0, 0, 273, 233};
  t.caption = u"系统设置";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  return t;
}

COLORREF SysSettingPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

// Replaces the whole table, so an entry left null in calls returns to the real function even if
// one was set before.
void SetSysSettingAutoStart(const SysSettingAutoStart& calls) { SysSettingCalls() = calls; }

CDlgSysSetting::CDlgSysSetting(CWnd* parent) : CDialog(kTemplateId, parent), m_page(nullptr) {
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &SysSettingTemplate);
  m_fontTitle.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

BOOL CDlgSysSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadLangString(kSysSettingCaption));
  const bool white = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  // Created in the order Tab follows: the tabs, the page's controls, OK and Cancel.
  if (m_tabBar.Create(nullptr, nullptr, 0x56002800, CRect(0, 0, 200, 24), this, kTabId)) {
    m_tabBar.m_nNotifyMsg = WM_SETTINGS_TAB;
    m_tabBar.m_nItemHeight = 24;
    m_tabBar.m_clrBk = SysSettingPalette(90);
    m_tabBar.m_clrSelBk = SysSettingPalette(91);
    m_tabBar.m_clrSelLine = SysSettingPalette(148);
    m_tabBar.m_clrText = SysSettingPalette(151);
    m_tabBar.m_clrTextSel = SysSettingPalette(152);
    m_tabBar.m_clrLine = SysSettingPalette(166);
    // The order fixes the indexes ShowTab works with: 0 is the appearance page, 1 the general tab.
    m_tabBar.AddItem(LoadTextRes(kSysSettingAppearanceTab), FALSE);
    m_tabBar.AddItem(SysSettingGeneralTab(), TRUE);
  }
  const auto box = [&](CMySkinCheckBox& b, const CString& text, UINT id, UINT message) {
    b.m_bBoxLeft = TRUE;
    b.Create(text, CRect(0, 0, 140, 28), this, id, message);
    b.ApplySkin(white);
    b.m_clrBk = SysSettingPalette(kSysSettingBackground);
    b.ShowWindow(SW_HIDE);
  };
  box(m_chkAutoRun, SysSettingAutoRunText(), kAutoRunId, WM_AUTORUN_BOX);
  box(m_chkTray, SysSettingTrayText(), kTrayId, WM_TRAY_BOX);

  // The switches as they are: a start-up entry to this program, else the Run entry; the stored
  // switch follows what was found before the user changes anything.
  const SysSettingAutoStart& calls = SysSettingCalls();
  CString name;
  GetAutoRunName(name);
  // The Run entry is looked up only when no start-up shortcut was found; either one is enough to
  // show the box as checked.
  BOOL found = calls.findStartupShortcutToSelf ? calls.findStartupShortcutToSelf() : FindStartupShortcutToSelf();
  if (!found) found = calls.hasRunValue ? calls.hasRunValue(name) : HasRunValue(name);
  m_bAutoRun = found ? 1 : 0;
  // This writes the stored switch while the dialog opens, so the correction remains even if the
  // user then cancels.
  if (IsAutoRun() != (m_bAutoRun != 0)) SetAutoRun(m_bAutoRun != 0);
  m_bTray = IsTrayMode() ? 1 : 0;
  m_chkAutoRun.SetCheck(m_bAutoRun);
  m_chkTray.SetCheck(m_bTray);

  // The page was constructed without a parent and gets it here, before its window is created. Its
  // m_bFirstRun stays 0, so it opens as a child and hides its own confirm button.
  m_page.m_pParentWnd = this;
  m_page.Create(CDlgDefaultSetting::kTemplateId, this);
  PngButtonLook look;
  look.font = &m_font;
  look.backgroundEntry = kSysSettingBackground;
  look.textEntry = kSysSettingButtonText;
  CreateThemedPngButton(m_btnOk, this, LoadTextRes(kSysSettingOk), CRect(0, 0, 90, 26), IDOK, WM_SETTINGS_OK, look);
  CreateThemedPngButton(m_btnCancel, this, LoadTextRes(kSysSettingCancel), CRect(0, 0, 90, 26), IDCANCEL,
                        WM_SETTINGS_CANCEL, look);
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  CenterWindow();
  if (m_tabBar.m_hWnd) m_tabBar.SetCurSel(0);
  ShowTab(0);
  return TRUE;
}

void CDlgSysSetting::Layout() {
  CRect client;
  GetClientRect(&client);
  if (m_tabBar.m_hWnd) m_tabBar.MoveWindow(0, 0, client.Width(), kSysSettingTabHeight);
  // The page takes what the tabs leave, less 51 pixels at the bottom for OK and Cancel, which
  // start 35 pixels above the edge.
  if (m_page.m_hWnd) m_page.MoveWindow(0, kSysSettingTabHeight, client.Width(), client.Height() - kSysSettingTabHeight - 51);
  // The buttons stand 20 pixels to either side of the middle: in a client 400 wide OK takes x 90
  // to 180 and Cancel 220 to 310.
  const int half = client.Width() / 2;
  if (m_btnOk.m_hWnd) m_btnOk.MoveWindow(half - 110, client.bottom - 35, 90, 26);
  if (m_btnCancel.m_hWnd) m_btnCancel.MoveWindow(half + 20, client.bottom - 35, 90, 26);
  if (m_chkAutoRun.m_hWnd) m_chkAutoRun.MoveWindow(40, kSysSettingTabHeight + 40, 350, 28);
  if (m_chkTray.m_hWnd) m_chkTray.MoveWindow(40, kSysSettingTabHeight + 88, 350, 28);
}

void CDlgSysSetting::ShowTab(int index) {
  const bool general = index == 1;
  if (m_page.m_hWnd) m_page.ShowWindow(general ? SW_HIDE : SW_SHOW);
  m_chkAutoRun.ShowWindow(general ? SW_SHOW : SW_HIDE);
  m_chkTray.ShowWindow(general ? SW_SHOW : SW_HIDE);
  // The keyboard in a control of the page just hidden goes to the tabs, as Ctrl+Tab leaves it on
  // a desktop's tabbed dialog.
  const HWND focus = ::GetFocus();
  // IsWindowVisible is also false for a control whose parent is hidden, so a tile inside the
  // hidden page counts. The test therefore has to follow the ShowWindow calls above, and it leaves
  // focus in other windows alone.
  if (focus && m_tabBar.m_hWnd && (focus == m_hWnd || ::IsChild(m_hWnd, focus)) && !::IsWindowVisible(focus))
    m_tabBar.SetFocus();
}

void CDlgSysSetting::Apply() {
  // The page first, as its own confirm does; it stays alive: only a modal page ends itself.
  TraceAppCall("settings: apply page");
  m_page.Apply();
  // The page tells the frame only when the frame is visible; here an existing window is enough, so
  // a hidden frame takes the new settings too, followed by the chart layout.
  if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd) {
    TraceAppCall("settings: ApplyDefaultSettings");
    frame->ApplyDefaultSettings();
    TraceAppCall("settings: ApplyChartLayout");
    frame->ApplyChartLayout();
  }
  const SysSettingAutoStart& calls = SysSettingCalls();
  TraceAppCall("settings: EnableDebugPrivilege");
  if (calls.enableDebugPrivilege) calls.enableDebugPrivilege();
  else EnableDebugPrivilege();
  m_bAutoRun = m_chkAutoRun.m_bChecked ? 1 : 0;
  m_bTray = m_chkTray.m_bChecked ? 1 : 0;
  CString name;
  GetAutoRunName(name);
  // A failing entry does not stop the switches from being stored as chosen.
  if (!m_bAutoRun) {
    TraceAppCall("settings: DeleteRunValue, DeleteStartupShortcuts");
    // Both kinds of entry are removed, since either may have been what OnInitDialog found;
    // removing one could leave the program starting by the other.
    if (calls.deleteRunValue) calls.deleteRunValue(name);
    else DeleteRunValue(name);
    if (calls.deleteStartupShortcuts) calls.deleteStartupShortcuts(name);
    else DeleteStartupShortcuts(name);
  } else {
    TraceAppCall("settings: EnsureRunValue");
    // The shortcut is the fallback, created only when the Run entry could not be ensured, so a
    // successful call adds no second way to start.
    const BOOL ensured = calls.ensureRunValue ? calls.ensureRunValue(name) : EnsureRunValue(name);
    if (!ensured) {
      TraceAppCall("settings: CreateStartupShortcut");
      if (calls.createStartupShortcut) calls.createStartupShortcut(name);
      else CreateStartupShortcut(name);
    }
  }
  TraceAppCall("settings: store autorun, tray");
  SetAutoRun(m_bAutoRun != 0);
  SetTrayMode(m_bTray != 0);
  EndDialog(IDOK);
}

BOOL CDlgSysSetting::PreTranslateMessage(MSG* msg) {
  if (m_tabBar.TakeCtrlTab(msg)) return TRUE;
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgSysSetting::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  switch (msg) {
    case WM_SETTINGS_OK: Apply(); return AnswerMessage(result);
    case WM_SETTINGS_CANCEL: EndDialog(IDCANCEL); return AnswerMessage(result);
    case WM_SETTINGS_TAB: ShowTab(int(wParam)); return AnswerMessage(result);
    // Toggling a box needs no work here: Apply reads both check states when the user confirms.
    case WM_AUTORUN_BOX:
    case WM_TRAY_BOX: return AnswerMessage(result);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        // Escape comes as IDCANCEL too: only the Cancel command closes.
        break;
      }
      // An IDOK without a control behind it is answered here and kept from the base class, so
      // confirming goes through WM_SETTINGS_OK and Apply.
      if (LOWORD(wParam) == IDOK && lParam == 0) return AnswerMessage(result);
      break;
    case WM_SIZE:
      Layout();
      break;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

void CDlgSysSetting::OnPaint(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, SysSettingPalette(kSysSettingBackground));
}

// Blocks until the dialog ends, giving IDOK after Apply and IDCANCEL after the Cancel button.
INT_PTR RunSysSettingDialog(CWnd* parent) {
  CDlgSysSetting dialog(parent);
  return dialog.DoModal();
}
