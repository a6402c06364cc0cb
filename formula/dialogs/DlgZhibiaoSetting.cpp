/*
 * Lets the user pick which formulas are flagged for one of two tabs, editing private copies so
 * that Cancel costs nothing. LoadFormulas copies the registry under its lock, and FillLists deals
 * the copies into two lists by their flag. The buttons and double clicks change flags on the
 * copies and then rebuild both lists, so the flags, not the rows, hold the state. Rows point at
 * the copies, which must therefore outlive them. OnOK alone carries the flags back to the
 * registered formulas, matching them by name. The mode must be chosen before the dialog opens,
 * since it decides which flag and which formulas are used.
 */
#include "formula/dialogs/DlgZhibiaoSetting.h"

#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Static.h"

namespace {

constexpr int kDlgZhibiaoSettingBackgroundEntry = 48;
constexpr int kDlgZhibiaoSettingTextEntry = 89;
constexpr int kListBackgroundEntry = 94;
constexpr int kAllTextEntry = 112;
constexpr int kDlgZhibiaoSettingFrameEntry = 166;
constexpr COLORREF kShownText = 0xFF9563;

using DlgZhibiaoSettingD = CDlgZhibiaoSetting;

DialogTemplate SettingTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 440, 248};
  t.caption = u"指标栏设置";
  const DWORD list = WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;
  t.Add(u"Static", u"", DlgZhibiaoSettingD::kSearchLabelId, 21, 24, 50, 11, SS_LEFT);
  t.Add(u"Edit", u"", DlgZhibiaoSettingD::kSearchEditId, 78, 20, 93, 16, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Button", u"", DlgZhibiaoSettingD::kSearchId, 181, 20, 46, 15, BS_PUSHBUTTON);
  t.Add(u"Static", u"", DlgZhibiaoSettingD::kAllLabelId, 79, 44, 80, 11, SS_LEFT);
  t.Add(u"Static", u"", DlgZhibiaoSettingD::kShownLabelId, 275, 44, 140, 11, SS_LEFT);
  // Only this list sorts itself by label; the shown list keeps the order in which FillLists adds
  // its rows, which is the order of the copies.
  t.Add(u"SysListView32", u"", DlgZhibiaoSettingD::kAllListId, 18, 60, 169, 153, list | LVS_SORTASCENDING);
  t.Add(u"SysListView32", u"", DlgZhibiaoSettingD::kShownListId, 253, 61, 169, 153, list);
  t.Add(u"Button", u"", DlgZhibiaoSettingD::kShowAllId, 194, 65, 53, 15, BS_PUSHBUTTON);
  t.Add(u"Button", u"", DlgZhibiaoSettingD::kShowSelectedId, 194, 86, 53, 15, BS_PUSHBUTTON);
  t.Add(u"Button", u"", DlgZhibiaoSettingD::kHideSelectedId, 194, 160, 53, 15, BS_PUSHBUTTON);
  t.Add(u"Button", u"", DlgZhibiaoSettingD::kHideAllId, 194, 180, 53, 15, BS_PUSHBUTTON);
  t.Add(u"Button", u"", DlgZhibiaoSettingD::kRestoreId, 16, 224, 61, 15, BS_PUSHBUTTON);
  t.Add(u"Button", u"OK", IDOK, 171, 225, 50, 14, BS_DEFPUSHBUTTON);
  t.Add(u"Button", u"Cancel", IDCANCEL, 239, 225, 50, 14, BS_PUSHBUTTON);
  return t;
}

CString DlgZhibiaoSettingText(UINT id) { return LoadTextRes(id); }


}  // namespace

void RegisterIndicatorBarSettingDialog() {
  RegisterDialogTemplate(DlgZhibiaoSettingD::kTemplateId, SettingTemplate);
  // Tab 1 opens the user mode and any other tab number the common mode. The result is 1 only when
  // the user confirmed with OK.
  SetStripSettingDialog([](int tab, CWnd* owner) {
    CDlgZhibiaoSetting dialog;
    dialog.m_nMode = tab == 1 ? 1 : 0;
    dialog.m_pParentWnd = owner;
    return dialog.DoModal() == IDOK ? 1 : 0;
  });
}

CDlgZhibiaoSetting::CDlgZhibiaoSetting() : CDialog(kTemplateId, nullptr) {
  RegisterDialogTemplate(kTemplateId, SettingTemplate);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 134, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

CDlgZhibiaoSetting::~CDlgZhibiaoSetting() = default;

CString CDlgZhibiaoSetting::LabelOf(const CFormularContent& f) {
  return FormatString(u"%s(%s)%s", f.name, f.category, f.description);
}

// Reads the one flag that the current mode edits. SetFlag is its counterpart, and the two must
// agree on the mode, or a moved formula would return to its old list at the next FillLists.
bool CDlgZhibiaoSetting::FlagOf(const CFormularContent& copy) const {
  return m_nMode == 0 ? copy.isCommon != 0 : copy.IsOnUserTab();
}

void CDlgZhibiaoSetting::SetFlag(CFormularContent& copy, bool on) const {
  if (m_nMode == 0) copy.isCommon = on ? 1 : 0;
  else copy.SetOnUserTab(on);
}

// The pointers are borrowed from m_workList and become invalid at the next LoadFormulas, so
// callers use the result at once and do not keep it.
std::vector<CFormularContent*> CDlgZhibiaoSetting::ModeList() const {
  if (m_nMode == 1) return m_userList;
  std::vector<CFormularContent*> all;
  for (const auto& copy : m_workList) all.push_back(copy.get());
  return all;
}

// Both vectors are emptied first, so without a registry the dialog simply has no formulas. Any
// rows still pointing at the old copies must be gone before this is called again.
void CDlgZhibiaoSetting::LoadFormulas(bool pristine) {
  m_userList.clear();
  m_workList.clear();
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return;
  // Held for the whole loop, so the count and the formulas read by index belong to the same state
  // of the registry.
  CScopedLock lock(registry->Lock());
  const int count = pristine ? registry->GetCopyCount() : registry->GetFormulaCount();
  for (int i = 0; i < count; ++i) {
    const CFormularContent* source = pristine ? registry->GetCopyAt(i) : registry->GetFormulaAt(i);
    if (!source) continue;
    auto copy = std::make_unique<CFormularContent>();
    copy->CopyFrom(source);
    // The raw pointer is taken before the move. Moving the unique_ptr changes the owner but not
    // the address, so m_userList stays valid.
    if (copy->isSystem == 0) m_userList.push_back(copy.get());
    m_workList.push_back(std::move(copy));
  }
}

// Rebuilds both lists from the flags; every copy of the mode lands in exactly one of them.
// Redrawing is off meanwhile, so the user does not see the rows vanish and return one by one.
void CDlgZhibiaoSetting::FillLists() {
  m_listAll.SetRedraw(FALSE);
  m_listShown.SetRedraw(FALSE);
  m_listAll.DeleteAllItems();
  m_listShown.DeleteAllItems();
  // Each item carries its copy, so a name with "(" in it moves like any other.
  for (CFormularContent* copy : ModeList()) {
    CListCtrl& list = FlagOf(*copy) ? m_listShown : m_listAll;
    // The all list sorts as it inserts, so the row may not end up at the index asked for. The
    // returned index is the one that must receive the item data.
    const int item = list.InsertItem(list.GetItemCount(), LabelOf(*copy));
    if (item >= 0) list.SetItemData(item, DWORD_PTR(copy));
  }
  m_listAll.SetRedraw(TRUE);
  m_listShown.SetRedraw(TRUE);
}

BOOL CDlgZhibiaoSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  m_listAll.SubclassDlgItem(kAllListId, this);
  m_listShown.SubclassDlgItem(kShownListId, this);
  CColorManager* colours = CColorManager::GetInstance();
  for (CListCtrl* list : {&m_listAll, &m_listShown}) {
    list->InsertColumn(0, u"", LVCFMT_LEFT, 400);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list->SetBkColor(colours->GetColor(kListBackgroundEntry));
    list->SetTextBkColor(colours->GetColor(kListBackgroundEntry));
  }
  m_listAll.SetTextColor(colours->GetColor(kAllTextEntry));
  m_listShown.SetTextColor(kShownText);
  LoadFormulas(false);
  FillLists();
  SelectListItem(m_listAll, 0);

  SetWindowText(DlgZhibiaoSettingText(m_nMode == 0 ? 33394 : 33391));
  SetFont(&m_font, FALSE);
  for (std::size_t i = 0; i < kButtonIds.size(); ++i) {
    CPngButtonEx& button = m_buttons[i];
    // Created with an empty rectangle, because PlaceButtons positions it later. Its message is the
    // base plus its index: the search button, index 2, gets 1137. If creation fails, the
    // template's plain button stays visible.
    if (!button.Create(u"", CRect(), this, kButtonIds[i], kFirstButtonMessage + UINT(i))) continue;
    SkinPngButton(this, &button);
    // The skinned button shares its id with the template button, so the lookup could return
    // either. Comparing the window handles keeps the new button from being hidden.
    if (CWnd* plain = GetDlgItem(int(kButtonIds[i])); plain && plain->m_hWnd != button.m_hWnd) plain->ShowWindow(SW_HIDE);
  }
  // Index 7 is the restore button, which is offered only for the common tab.
  if (m_nMode == 1) m_buttons[7].ShowWindow(SW_HIDE);
  // The skinned buttons are made after the template's boxes and lists; Tab walks the window as it
  // reads, top to bottom and left to right: the search row, the all list, the buttons between
  // the lists, the shown list, then the row at the bottom.
  HWND previous = nullptr;
  for (UINT id : {kSearchEditId, kSearchId, kAllListId, kShowAllId, kShowSelectedId, kHideSelectedId, kHideAllId,
                  kShownListId, kRestoreId, UINT(IDOK), UINT(IDCANCEL)}) {
    HWND control = nullptr;
    // Skinned buttons are looked for first, since a lookup by id could find the hidden template
    // button instead.
    for (std::size_t i = 0; i < kButtonIds.size(); ++i)
      if (kButtonIds[i] == id && m_buttons[i].m_hWnd) control = m_buttons[i].m_hWnd;
    if (!control) control = ::GetDlgItem(m_hWnd, int(id));
    if (!control) continue;
    // Placing a window directly behind the previous one sets the Tab order, which follows the
    // stacking order of the children. Controls that do not exist are passed over without breaking
    // the chain.
    if (previous) ::SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }
  SetModeTexts();
  // Posted rather than sent, so the buttons are placed once this initialisation has returned. The
  // handler uses no size from the message, so none is supplied.
  PostMessage(WM_SIZE);
  return FALSE;  // the all list has the focus
}

void CDlgZhibiaoSetting::SetModeTexts() {
  const bool common = m_nMode == 0;
  // The order must match kButtonIds. Only the four buttons that move formulas and the restore
  // button sit after the first three entries, and of those just three change their wording with
  // the mode.
  const UINT labels[8] = {23711, 23714, 60790, common ? 60823u : 60808u, common ? 60826u : 60811u,
                          common ? 60829u : 60814u, 60796, 60799};
  for (std::size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].m_hWnd) {
      m_buttons[i].SetWindowText(DlgZhibiaoSettingText(labels[i]));
      m_buttons[i].Invalidate();
    }
  SetDlgItemText(kShownLabelId, DlgZhibiaoSettingText(common ? 60832 : 60817));
  SetDlgItemText(kAllLabelId, DlgZhibiaoSettingText(common ? 60835 : 60820));
  SetDlgItemText(kSearchLabelId, DlgZhibiaoSettingText(60838));
}

void CDlgZhibiaoSetting::PlaceButtons() {
  // The template's buttons were hidden; the skinned ones take their rectangles.
  for (std::size_t i = 0; i < kButtonIds.size(); ++i) PlaceOverTemplateControl(this, kButtonIds[i], m_buttons[i]);
}

void CDlgZhibiaoSetting::SelectListItem(CListCtrl& list, int index) {
  if (!list.m_hWnd || index < 0 || index >= list.GetItemCount()) return;
  list.SetFocus();
  // The lists allow several selected rows, so the old selection has to be cleared by hand before
  // one row is chosen.
  for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.EnsureVisible(index, FALSE);
}

void CDlgZhibiaoSetting::SelectListItemsByName(CListCtrl& list, const CString& name) {
  if (!list.m_hWnd) return;
  list.SetFocus();
  int last = -1;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const bool match = list.GetItemText(i, 0).Left(name.GetLength()) == name;
    list.SetItemState(i, match ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (match) last = i;
  }
  if (last >= 0) list.EnsureVisible(last, FALSE);
}

// Moving means changing the flag on each chosen copy and rebuilding both lists. The moved formula
// is then selected in its new list, ready to be moved back.
void CDlgZhibiaoSetting::Move(CListCtrl& from, bool show, bool firstOnly) {
  std::vector<CFormularContent*> chosen;
  // The copies are collected before anything changes, because FillLists deletes the rows and
  // renumbers them. With nothing selected, both lists are left untouched.
  for (int i = from.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = from.GetNextItem(i, LVNI_SELECTED)) {
    chosen.push_back(reinterpret_cast<CFormularContent*>(from.GetItemData(i)));
    if (firstOnly) break;
  }
  if (chosen.empty()) return;
  CString last;
  for (CFormularContent* copy : chosen) {
    if (!copy) continue;
    SetFlag(*copy, show);
    last = copy->name;
  }
  FillLists();
  SelectListItemsByName(show ? m_listShown : m_listAll, last);
}

void CDlgZhibiaoSetting::OnAddSelected() { Move(m_listAll, true, false); }
void CDlgZhibiaoSetting::OnRemoveSelected() { Move(m_listShown, false, false); }
void CDlgZhibiaoSetting::OnAllListDblClk() { Move(m_listAll, true, true); }
void CDlgZhibiaoSetting::OnShownListDblClk() { Move(m_listShown, false, true); }

void CDlgZhibiaoSetting::OnShowAll() {
  // The two lists together hold every formula of the mode, so this is the number that would be
  // shown. With 12 and 18 rows the total is 30 and passes; with 12 and 19 it is refused before any
  // flag changes.
  if (m_listAll.GetItemCount() + m_listShown.GetItemCount() > kMaxShown) {
    ShowMessageBox(LanguageText(u"显示数量超过 30 个.", u"顯示數量超過 30 個.", u"No more than 30 indicators can be shown."),
                   0, m_hWnd);
    return;
  }
  for (CFormularContent* copy : ModeList())
    if (m_nMode == 0 || copy->isSystem == 0) SetFlag(*copy, true);
  FillLists();
}

void CDlgZhibiaoSetting::OnRemoveAll() {
  for (CFormularContent* copy : ModeList()) SetFlag(*copy, false);
  FillLists();
}

void CDlgZhibiaoSetting::OnSearch() {
  CString text;
  GetDlgItemText(kSearchEditId, text);
  if (text.IsEmpty()) {
    ShowMessageBox(DlgZhibiaoSettingText(60802), 0, m_hWnd);
    return;
  }
  const CFormularContent* found = nullptr;
  // Compares whole names without regard to case: "macd" finds a formula named "MACD", while "mac"
  // does not. The stored spelling is then used to look for the row.
  for (const auto& copy : m_workList)
    if (copy->name.CompareNoCase(text) == 0) {
      found = copy.get();
      break;
    }
  if (!found) {
    ShowMessageBox(DlgZhibiaoSettingText(60805), 0, m_hWnd);
    return;
  }
  for (CListCtrl* list : {&m_listAll, &m_listShown})
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemText(i, 0).Left(found->name.GetLength()) == found->name) {
        SelectListItem(*list, i);
        return;
      }
}

void CDlgZhibiaoSetting::OnRestoreDefaults() {
  // The rows hold pointers to the current copies, and LoadFormulas destroys those, so the lists
  // are emptied first. The restored flags live only in the new copies until OK is pressed.
  m_listAll.DeleteAllItems();
  m_listShown.DeleteAllItems();
  LoadFormulas(true);
  FillLists();
  SelectListItem(m_listAll, 0);
}

void CDlgZhibiaoSetting::OnOK() {
  if (CFormulaRegistry* registry = GetFormulaSetRegistry()) {
    // Formulas are matched by name because the copies keep no link to their originals. Just the
    // mode's own flag is written, and a formula without a copy in this list, such as a system
    // formula in user mode, keeps what it had.
    const std::vector<CFormularContent*> copies = ModeList();
    CScopedLock lock(registry->Lock());
    for (int i = 0; i < registry->GetFormulaCount(); ++i) {
      CFormularContent* formula = registry->GetFormulaAt(i);
      if (!formula) continue;
      for (const CFormularContent* copy : copies) {
        if (copy->name != formula->name) continue;  // ordinal comparison
        if (m_nMode == 0) formula->isCommon = copy->isCommon;
        else formula->userTabFlag = copy->userTabFlag;
        break;
      }
    }
  }
  // Called after the block above has released the registry lock, and only once all flags are
  // written.
  StoreFormulaSetChange();
  EndDialog(IDOK);
}

void CDlgZhibiaoSetting::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CMemDCLy mem(&dc, &rc);
  CColorManager* colours = CColorManager::GetInstance();
  mem.FillSolidRect(&rc, colours->GetColor(kDlgZhibiaoSettingBackgroundEntry));
  CBrush frame(colours->GetColor(kDlgZhibiaoSettingFrameEntry));
  for (CListCtrl* list : {&m_listAll, &m_listShown}) {
    if (!list->m_hWnd) continue;
    CRect box;
    list->GetWindowRect(&box);
    ScreenToClient(&box);
    // One pixel is added on each side, so the frame is drawn around the list and not underneath
    // it: a list from 10 to 100 gets a frame from 9 to 101.
    box.InflateRect(1, 1);
    mem.FrameRect(&box, &frame);
  }
}

BOOL CDlgZhibiaoSetting::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == ::GetDlgItem(m_hWnd, kSearchEditId)) {
    CPngButtonEx& search = m_buttons[2];
    // A key held down repeats with the previous-state bit set, so only the first press searches.
    // The key is swallowed in either case; otherwise Return could press the default button and
    // close the dialog.
    if (!(msg->lParam & kKeyPreviousState) && search.m_hWnd && search.IsWindowEnabled()) search.SendMessage(BM_CLICK);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgZhibiaoSetting::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The eight button messages run from 1135 to 1142, and the case numbers below are indexes into
  // kButtonIds. Changing that array's order means changing these cases too.
  if (msg >= kFirstButtonMessage && msg < kFirstButtonMessage + kButtonIds.size()) {
    switch (msg - kFirstButtonMessage) {
      case 0: OnOK(); break;
      case 1: EndDialog(IDCANCEL); break;
      case 2: OnSearch(); break;
      case 3: OnShowAll(); break;
      case 4: OnAddSelected(); break;
      case 5: OnRemoveSelected(); break;
      case 6: OnRemoveAll(); break;
      case 7: OnRestoreDefaults(); break;
    }
    *result = 0;
    return TRUE;
  }
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    // Claims the background as erased, since OnPaint fills the whole client area; a separate erase
    // would flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return TRUE;
    case WM_SIZE:
      PlaceButtons();
      break;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDlgZhibiaoSetting::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->code == NM_DBLCLK && (hdr->idFrom == kAllListId || hdr->idFrom == kShownListId)) {
    if (hdr->idFrom == kAllListId) OnAllListDblClk();
    else OnShownListDblClk();
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

HBRUSH CDlgZhibiaoSetting::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  CColorManager* colours = CColorManager::GetInstance();
  // The brush is a member because the system uses the returned handle after this method ends.
  // Rebuilding it on each call picks up the current colour, and deleting the old one first avoids
  // a leak.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(colours->GetColor(kDlgZhibiaoSettingBackgroundEntry));
  if (dc) {
    dc->SetTextColor(colours->GetColor(kDlgZhibiaoSettingTextEntry));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
