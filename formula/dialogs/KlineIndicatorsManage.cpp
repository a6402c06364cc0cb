/*
 * Runs the formula manager dialog, one class serving three modes that it tells apart by its
 * caption text. RunFormulaManager sets that text before DoModal, and OnInitDialog then covers the
 * template's plain controls with skinned ones and lays them out for the mode. Clicks arrive as the
 * skinned buttons' own messages or as WM_COMMAND, tree events as WM_NOTIFY, and they end in the
 * same handlers. A handler that changes a common flag writes it under the registry's lock, updates
 * the tree, stores the set and then sends the change notice. OnTreeSelChanged derives the button
 * states and the notes from the current selection.
 */
#include "formula/dialogs/KlineIndicatorsManage.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "marketdata/FormulaRegistry.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Keyboard.h"
#include "shell/frame/MainFrame.h"

namespace {

using ManageDlg = CKlineIndicatorsManage;

// Entries of CColorManager. WM_PAINT and OnCtlColor read theirs on each call, while the tab bar
// gets copies in OnInitDialog and keeps those until the dialog closes.
constexpr int kManageBackgroundEntry = 48, kManageTextEntry = 89;
constexpr int kManageTabBackEntry = 90, kManageTabSelBackEntry = 91, kManageTabSelLineEntry = 148,
              kManageTabTextEntry = 151, kManageTabSelTextEntry = 152, kManageFrameEntry = 166;
constexpr DWORD kManageTabBarStyle = 0x56002800;

// The tab control and the buttons here serve as placeholders: OnInitDialog hides them and puts the
// skinned controls on their rectangles. The positions are dialog units, so the pixel places are
// known only once the dialog exists. The tree and the notes box are used as they are.
DialogTemplate ManageTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 324, 208};
  t.caption = u"指标公式管理";
  t.Add(u"SysTabControl32", u"", ManageDlg::kTabBarId, 7, 7, 235, 12, 0);
  t.Add(u"SysTreeView32", u"", ManageDlg::kTreeId, 7, 19, 235, 118,
        WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT);
  t.Add(u"Edit", u"", ManageDlg::kNotesId, 7, 145, 234, 54, WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY);
  t.Add(u"Button", u"", ManageDlg::kNewId, 255, 23, 60, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", ManageDlg::kModifyId, 256, 43, 60, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", ManageDlg::kDeleteId, 256, 64, 60, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", ManageDlg::kCommonId, 255, 85, 60, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", ManageDlg::kExportId, 255, 111, 60, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", ManageDlg::kImportId, 255, 135, 60, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"OK", IDOK, 255, 163, 60, 14, BS_DEFPUSHBUTTON);
  t.Add(u"Button", u"Cancel", IDCANCEL, 255, 185, 60, 14, BS_PUSHBUTTON);
  return t;
}

CString ManageText(UINT id) { return LoadTextRes(id); }

// The charts' library threads read the records under the registry's lock.
void SetCommonFlag(CFormularContent* f, int common) {
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return;
  CScopedLock lock(registry->Lock());
  f->isCommon = common;
}

}  // namespace

void RegisterFormulaManager() {
  RegisterDialogTemplate(ManageDlg::kTemplateId, ManageTemplate);
  SetFormulaManagerEntry([](CWnd* owner, int mode) { RunFormulaManager(owner, mode); });
}

// Mode 1 and mode 2 replace the caption that the constructor set; another value leaves the full
// manager. The text has to be in place before DoModal, because OnInitDialog chooses the layout
// from it.
void RunFormulaManager(CWnd* owner, int mode) {
  CKlineIndicatorsManage manager(owner);
  if (mode == 1) manager.m_strMode = ManageText(4151);
  else if (mode == 2) manager.m_strMode = ManageText(4154);
  manager.DoModal();
}

CKlineIndicatorsManage::CKlineIndicatorsManage(CWnd* parent) : CDialog(kTemplateId, parent) {
  // Registered here as well as in RegisterFormulaManager, so that a dialog constructed directly
  // also has its template before DoModal looks for it.
  RegisterDialogTemplate(kTemplateId, ManageTemplate);
  m_strMode = ManageText(63513);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 134, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

// The mode is not stored but compared afresh with the language texts on each call. Text 4151 gives
// the add mode, 4154 the remove mode, and whatever else the caption says counts as the full
// manager. The two texts must therefore differ, and the language must not change while the dialog
// is open.
CKlineIndicatorsManage::Mode CKlineIndicatorsManage::GetMode() const {
  if (m_strMode == ManageText(4151)) return kAddMode;
  if (m_strMode == ManageText(4154)) return kRemoveMode;
  return kFullMode;
}

// In the full mode the tab index is itself the list type, so the order in which OnInitDialog adds
// the tabs matters. With no tab selected (-1) the result is 0, the list by category.
int CKlineIndicatorsManage::ListTypeShown() const {
  switch (GetMode()) {
    case kAddMode: return 1;
    case kRemoveMode: return 2;
    default: return std::max(0, m_tabBar.m_nCurSel);
  }
}

// Finds the template's own control for an id that a skinned control shares. GetDlgItem could
// return either of the two, so the walk passes over the windows of m_tabBar and m_buttons. The
// result is null when no plain control has the id, which callers must test.
CWnd* CKlineIndicatorsManage::Placeholder(UINT id) const {
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(h) != int(id)) continue;
    bool skinned = h == m_tabBar.m_hWnd;
    for (const CPngButtonEx& b : m_buttons) skinned |= b.m_hWnd == h;
    if (!skinned) return CWnd::FromHandle(h);
  }
  return nullptr;
}

// A button that could not be created has no window and is passed over.
void CKlineIndicatorsManage::EnableButton(ButtonIndex button, bool enable) {
  if (m_buttons[button].m_hWnd) m_buttons[button].EnableButton(enable);
}

void CKlineIndicatorsManage::ShowNotes(const CString& text) {
  m_strNotes = text;
  SetDlgItemText(int(kNotesId), m_strNotes);
}

// The order matters: the placeholders are measured before the skinned controls take their places,
// and the buttons exist before the tree is filled and the first selection sets their states.
BOOL CKlineIndicatorsManage::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strMode);
  // Attached before LoadTree, which needs the window to insert items.
  m_tree.SubclassDlgItem(kTreeId, this);
  CColorManager* c = CColorManager::GetInstance();
  CRect tabRect;
  if (CWnd* place = Placeholder(kTabBarId)) {
    place->GetWindowRect(&tabRect);
    ScreenToClient(&tabRect);
    place->ShowWindow(SW_HIDE);
  }
  if (m_tabBar.Create(nullptr, nullptr, kManageTabBarStyle, CRect(0, 0, 200, 24), this, kTabBarId)) {
    m_tabBar.m_nNotifyMsg = kTabMessage;
    m_tabBar.m_clrBk = c->GetColor(kManageTabBackEntry);
    m_tabBar.m_clrSelBk = c->GetColor(kManageTabSelBackEntry);
    m_tabBar.m_clrSelLine = c->GetColor(kManageTabSelLineEntry);
    m_tabBar.m_clrText = c->GetColor(kManageTabTextEntry);
    m_tabBar.m_clrTextSel = c->GetColor(kManageTabSelTextEntry);
    m_tabBar.m_clrLine = c->GetColor(kManageFrameEntry);
    m_tabBar.m_nItemHeight = 24;
    // Its tabs are 24 pixels high: the bar ends where the tree begins.
    tabRect.top = tabRect.bottom - 24;
    m_tabBar.MoveWindow(&tabRect);
  }
  // Made top to bottom, so that Tab walks them in the order they stand (each a tab stop of the
  // dialog, taking Return and Space as its click).
  for (ButtonIndex i : {kNewButton, kModifyButton, kDeleteButton, kCommonButton, kExportButton, kImportButton,
                        kOkButton, kExitButton}) {
    CPngButtonEx& button = m_buttons[i];
    CRect place;
    // The plain button is hidden, not destroyed: placeAt below reads its rectangle again when a
    // reduced mode moves a skinned button.
    if (CWnd* plain = Placeholder(kButtons[i].id)) {
      plain->GetWindowRect(&place);
      ScreenToClient(&place);
      plain->ShowWindow(SW_HIDE);
    }
    const CString text = ManageText(kButtons[i].text);
    if (!button.Create(text, place, this, kButtons[i].id, kButtons[i].message)) continue;
    SkinPngButton(this, &button);
    button.SetWindowText(text);
  }

  const Mode mode = GetMode();
  // Moves a skinned button onto the place of another control, dy pixels lower, and relabels it. In
  // the add mode OK takes the place of the New button and the exit button stands 50 pixels below
  // that.
  auto placeAt = [&](ButtonIndex button, UINT placeholder, int dy, UINT text) {
    CRect rc;
    if (CWnd* plain = Placeholder(placeholder)) {
      plain->GetWindowRect(&rc);
      ScreenToClient(&rc);
    }
    rc.OffsetRect(0, dy);
    m_buttons[button].MoveWindow(&rc);
    m_buttons[button].SetWindowText(ManageText(text));
    m_buttons[button].ShowWindow(SW_SHOW);
  };
  if (mode == kFullMode) {
    // These tabs become indices 0 to 3, which ListTypeShown hands to the tree as list types: by
    // category, all, common and user-made.
    for (UINT text : {4048u, 4049u, 4050u, 4051u}) m_tabBar.AddItem(ManageText(text), TRUE);
    m_tree.LoadTree(0, false, 0);
    for (ButtonIndex b : {kDeleteButton, kModifyButton, kNewButton, kExportButton}) EnableButton(b, true);
  } else {
    m_tabBar.AddItem(ManageText(mode == kAddMode ? 4049 : 4050), TRUE);
    m_tree.LoadTree(0, false, mode == kAddMode ? 1 : 2);
    // The reduced modes keep two buttons: OK and exit when adding, delete and exit when removing.
    // In the remove mode OK is neither moved nor hidden here.
    for (ButtonIndex b : {kNewButton, kModifyButton, kImportButton, kExportButton, kCommonButton})
      m_buttons[b].ShowWindow(SW_HIDE);
    if (mode == kAddMode) {
      m_buttons[kDeleteButton].ShowWindow(SW_HIDE);
      placeAt(kOkButton, kNewId, 0, 4152);
      placeAt(kExitButton, kNewId, 50, 4153);
    } else {
      placeAt(kDeleteButton, kNewId, 0, 4036);
      placeAt(kExitButton, kNewId, 50, 4153);
    }
    // The reduced modes give up the notes area. The window loses the height of the notes box plus
    // 12 pixels, so a window 400 high with notes of 100 becomes 288 high.
    CRect notes, window;
    if (CWnd* edit = GetDlgItem(int(kNotesId))) edit->GetWindowRect(&notes);
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.Width(), window.Height() - (notes.Height() + 12));
  }
  m_tabBar.SetCurSel(0);
  m_tabBar.ShowWindow(SW_SHOW);
  // The explicit call after the selection also covers an empty tree, where no selection change is
  // reported and the delete and modify buttons must still be disabled.
  if (HTREEITEM first = m_tree.GetRootItem()) m_tree.SelectItem(first);
  OnTreeSelChanged();
  return TRUE;
}

// Does nothing while m_bSelectionHandling is false, which OnImportFormulas uses to keep quiet
// during a reload. A category node yields no record, so it disables the three record buttons and
// empties the notes.
void CKlineIndicatorsManage::OnTreeSelChanged() {
  if (!m_bSelectionHandling) return;
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) {
    EnableButton(kDeleteButton, false);
    EnableButton(kModifyButton, false);
    ShowNotes(CString());
    return;
  }
  int kind = -1;
  CFormularContent* f = m_tree.GetSelection(&kind);
  if (f) {
    EnableButton(kDeleteButton, true);
    // A record with a locked text can be deleted or marked as common but not edited; ModifyFormula
    // makes the same test, since it can also be reached by a double click or Return.
    EnableButton(kModifyButton, f->lockedText.IsEmpty());
    EnableButton(kCommonButton, true);
  } else {
    EnableButton(kDeleteButton, false);
    EnableButton(kModifyButton, false);
    EnableButton(kCommonButton, false);
  }
  if (m_buttons[kCommonButton].m_hWnd) {
    // The button names what a click will do: text 4748 for a formula that is common now, 4055 for
    // one that is not or when no formula is selected.
    m_buttons[kCommonButton].SetWindowText(ManageText(f && f->isCommon == 1 ? 4748 : 4055));
    m_buttons[kCommonButton].Invalidate();
  }
  ShowNotes(f ? f->explanation : CString());
}

// The tab is recorded first because the editor's common box for a new formula follows it.
// ReloadAll then selects the first root item. An empty list has nothing to select, so the notes
// are cleared and the record buttons disabled here.
void CKlineIndicatorsManage::OnTabChanged() {
  SetFormulaManagerTab(m_tabBar.m_nCurSel);
  if (m_tabBar.m_nCurSel >= 0) m_tree.ReloadAll(ListTypeShown());
  if (!m_tree.GetRootItem()) ShowNotes(CString());
  if (!m_tree.GetSelectedItem()) {
    EnableButton(kDeleteButton, false);
    EnableButton(kModifyButton, false);
    EnableButton(kCommonButton, false);
  }
}

void CKlineIndicatorsManage::OnNewFormula() {
  // The tree labels its rows by its own list type, so that is brought in line with the tab before
  // the editor opens.
  m_tree.m_nListType = ListTypeShown();
  m_tree.NewFormula();
  OnTreeSelChanged();
}

void CKlineIndicatorsManage::OnModifyFormula() {
  m_tree.m_nListType = ListTypeShown();
  m_tree.ModifyFormula();
  OnTreeSelChanged();
}

void CKlineIndicatorsManage::OnTreeDblClk() {
  if (GetMode() == kFullMode && m_tree.GetSelection()) OnModifyFormula();
}

// In the full mode the record itself is deleted by the tree. In the remove mode the formula stays
// registered and merely loses its common flag and its row. In the add mode nothing happens.
void CKlineIndicatorsManage::OnDeleteFormula() {
  const Mode mode = GetMode();
  if (mode == kFullMode) {
    m_tree.DeleteFormula();
    OnTreeSelChanged();
    return;
  }
  if (mode != kRemoveMode) return;
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) {
    ShowMessageBox(ManageText(4720), 0, m_hWnd);
    return;
  }
  CFormularContent* f = m_tree.GetSelection();
  if (!f || f->isCommon != 1) return;
  if (f->onMainChart == 0) {
    // At least four common sub-chart formulas must remain: with five the removal goes ahead and
    // leaves four, with four it is refused. Main-chart formulas are not counted.
    if (m_tree.m_nCommonSubChartCount <= 4) {
      ShowMessageBox(ManageText(4719), 0, m_hWnd);
      return;
    }
    --m_tree.m_nCommonSubChartCount;
  }
  SetCommonFlag(f, 0);
  // The style map is keyed by item handle, so its entry goes before the handle becomes invalid.
  m_tree.ForgetItem(item);
  m_tree.DeleteItem(item);
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
  OnTreeSelChanged();
}

// Flips the common flag of the selected formula. Clearing it is subject to the same minimum of
// four sub-chart formulas as OnDeleteFormula; setting it has no limit here.
void CKlineIndicatorsManage::OnToggleCommon() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  CFormularContent* f = m_tree.GetSelection();
  if (!f) {
    ShowMessageBox(ManageText(4720), 0, m_hWnd);
    return;
  }
  const int type = ListTypeShown();
  m_tree.m_nListType = type;
  // False once the row has been deleted; the item handle must not be used after that.
  bool kept = true;
  if (f->isCommon == 1) {
    if (f->onMainChart == 0 && m_tree.m_nCommonSubChartCount <= 4) {
      ShowMessageBox(ManageText(4719), 0, m_hWnd);
      return;
    }
    SetCommonFlag(f, 0);
    // The common list (type 2) shows common formulas alone, so a cleared formula leaves it. The
    // other lists keep the row and change its label.
    if (type == 2) {
      m_tree.ForgetItem(item);
      m_tree.DeleteItem(item);
      kept = false;
    } else {
      m_tree.SetItemText(item, CKlineTreeCtl::LabelOf(*f, type));
      m_buttons[kCommonButton].SetWindowText(ManageText(4055));
    }
    if (f->onMainChart == 0) --m_tree.m_nCommonSubChartCount;
  } else {
    SetCommonFlag(f, 1);
    m_tree.SetItemText(item, CKlineTreeCtl::LabelOf(*f, type));
    m_buttons[kCommonButton].SetWindowText(ManageText(4748));
    if (f->onMainChart == 0) ++m_tree.m_nCommonSubChartCount;
  }
  m_buttons[kCommonButton].Invalidate();
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
  if (kept) m_tree.SetItemColor(item, f->isCommon == 1 ? CKlineTreeCtl::kCommonColour : 0);
  else OnTreeSelChanged();
}

// In the add mode OK marks the selected formula and leaves the dialog open, so several can be
// added in turn; the exit button closes it. In the other modes OK closes the dialog.
void CKlineIndicatorsManage::OnOK() {
  if (GetMode() != kAddMode) {
    UpdateData(TRUE);
    EndDialog(IDOK);
    return;
  }
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) {
    ShowMessageBox(ManageText(4720), 0, m_hWnd);
    return;
  }
  CFormularContent* f = m_tree.GetSelection();
  if (!f) {
    ShowMessageBox(ManageText(4722), 0, m_hWnd);
    return;
  }
  if (f->isCommon == 1) {
    ShowMessageBox(ManageText(4721), 0, m_hWnd);
    return;
  }
  SetCommonFlag(f, 1);
  m_tree.SetItemText(item, CKlineTreeCtl::LabelOf(*f, 1));
  m_tree.SetItemColor(item, CKlineTreeCtl::kCommonColour);
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
}

void CKlineIndicatorsManage::OnImportFormulas() {
  // Reloading clears and refills the tree, which would run OnTreeSelChanged on half-built
  // contents. It is muted until the new list stands, then called once.
  m_bSelectionHandling = false;
  CFileDialog dialog(TRUE, nullptr, u"*.xj", OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT, u"*.xj||", this);
  const CString folder = GetAppDirectory();
  // The structure holds just a pointer to the text, so folder has to live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() == IDOK && RunFormulaFileImporter(dialog.GetPathName(), true)) {
    // An import can bring new categories, so the group list is rebuilt before the tree makes its
    // category nodes from it.
    RebuildFormulaGroups();
    m_tree.ReloadAll(ListTypeShown());
  }
  m_bSelectionHandling = true;
  OnTreeSelChanged();
}

void CKlineIndicatorsManage::OnExportFormulas() { OpenFormulaExportDialog(this); }

BOOL CKlineIndicatorsManage::PreTranslateMessage(MSG* msg) {
  // Return in the tree is taken here, before the dialog can treat it as a press of the default
  // button and close. On a category node, or in a reduced mode, it is swallowed without effect.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_tree.m_hWnd) {
    if (GetMode() == kFullMode && m_tree.GetSelection()) OnModifyFormula();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CKlineIndicatorsManage::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    // The numbers from 1135 to 1142 are the messages given in kButtons and have to change together
    // with it.
    case 1135: OnOK(); *result = 0; return TRUE;
    case 1136: EndDialog(IDCANCEL); *result = 0; return TRUE;
    case 1137: OnToggleCommon(); *result = 0; return TRUE;
    case 1138: OnModifyFormula(); *result = 0; return TRUE;
    case 1139: OnNewFormula(); *result = 0; return TRUE;
    case 1140: OnDeleteFormula(); *result = 0; return TRUE;
    case 1141: OnImportFormulas(); *result = 0; return TRUE;
    case 1142: OnExportFormulas(); *result = 0; return TRUE;
    case kTabMessage: OnTabChanged(); *result = 0; return TRUE;
    case WM_HELP: *result = TRUE; return TRUE;
    // Reported as done because WM_PAINT fills the whole client area through a memory DC; erasing
    // as well would flicker.
    case WM_ERASEBKGND: *result = 1; return TRUE;
    case WM_PAINT: {
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      CMemDCLy mem(&dc, &rc);
      mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kManageBackgroundEntry));
      *result = 0;
      return TRUE;
    }
    default: break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CKlineIndicatorsManage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Serves clicks that arrive by control id. IDCANCEL is not listed and goes on to CDialog.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kNewId: OnNewFormula(); return TRUE;
      case kModifyId: OnModifyFormula(); return TRUE;
      case kDeleteId: OnDeleteFormula(); return TRUE;
      case kExportId: OnExportFormulas(); return TRUE;
      case kImportId: OnImportFormulas(); return TRUE;
      case kCommonId: OnToggleCommon(); return TRUE;
      case IDOK: OnOK(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CKlineIndicatorsManage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTreeId) {
    if (hdr->code == TVN_SELCHANGED) {
      OnTreeSelChanged();
      *result = 0;
      return TRUE;
    }
    if (hdr->code == NM_DBLCLK) {
      OnTreeDblClk();
      *result = 0;
      return TRUE;
    }
    if (hdr->code == NM_RCLICK) {
      m_tree.OnRClick();
      *result = 0;
      return TRUE;
    }
    if (hdr->code == NM_RETURN) {
      if (GetMode() == kFullMode && m_tree.GetSelection()) OnModifyFormula();
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// A read-only edit box also asks for its colours as a static control, so the notes box gets the
// dialog's background too. The brush is a member because Windows still uses it after the return;
// the previous one is deleted before a new one is created.
HBRUSH CKlineIndicatorsManage::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  CColorManager* colours = CColorManager::GetInstance();
  m_background.DeleteObject();
  m_background.CreateSolidBrush(colours->GetColor(kManageBackgroundEntry));
  if (dc) {
    dc->SetTextColor(colours->GetColor(kManageTextEntry));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
