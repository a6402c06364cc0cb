/*
 * Lists the saved pages of the main view in an owner-drawn list box and acts on the chosen row.
 * The list box holds shown names only: handlers read a row through EntryName and reach its record
 * through FindPage, which compares with SamePageName. Row 0 is the system page and has no record.
 * Deleting and choosing the default act on the main view at once, while moves change only the rows
 * until OnOK rebuilds the order from them. In save mode OnOK instead checks the typed name and
 * lets SaveCurrentPage store it. m_pMainView must be set before DoModal for pages to appear.
 */
#include "shell/dialogs/PageManage.h"

#include <algorithm>

#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/OwnerDraw.h"
#include "shell/view/MainView.h"

namespace {

constexpr UINT kPmTextDefaultSuffix = 4627;
constexpr UINT kPmTextNewPage = 4628;
constexpr UINT kPmTextSystemPage = 4629;
constexpr UINT kPmTextLatestPage = 4630;
constexpr UINT kPmTextSystemDefault = 4638;
constexpr UINT kPmTextOpen = 4748;
constexpr const char16_t* kPmLatestPage = u"最新页面";
// COLORREF holds blue in the high byte and red in the low one, so this is red 0x33, green 0x99,
// blue 0xFF, a light blue, and 0xFF0000 below is pure blue, not red.
constexpr COLORREF kPmSelectedFill = 0xFF9933;
constexpr COLORREF kPmDefaultText = 0xFF0000;
constexpr int kPmStyleYesNo = 4;
constexpr int kPmStyleQuestion = 0x20;
// Answers to the questions are compared with this 1, not with the Win32 IDYES, which is 6.
constexpr int kPmYes = 1;

DialogTemplate PageManageTemplate() {
  DialogTemplate t;
  t.rect = RECT{0, 0, 234, 206};
  t.caption = u"页面管理";
  t.fontFace = u"宋体";
  t.Add(u"Static", u"页面名称：", CPageManage::kNameLabelId, 10, 11, 46, 10, SS_LEFT);
  t.Add(u"Edit", u"", CPageManage::kNameEditId, 58, 9, 106, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Static", u"已保存的页面", CPageManage::kListLabelId, 10, 29, 80, 10, SS_LEFT);
  // LBS_HASSTRINGS keeps the text in the list box although DrawEntry paints the rows; EntryName
  // depends on it to read names back.
  t.Add(u"ListBox", u"", CPageManage::kListId, 10, 41, 154, 130,
        WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
            LBS_NOINTEGRALHEIGHT);
  t.Add(u"Button", u"上移", CPageManage::kUpId, 170, 41, 56, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"下移", CPageManage::kDownId, 170, 60, 56, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"删除", CPageManage::kDeleteId, 170, 79, 56, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"设为默认页面", CPageManage::kDefaultId, 170, 98, 56, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"打开", CPageManage::kOpenId, 170, 117, 56, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"关闭", IDOK, 174, 182, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  // OK and Cancel share one place: manage mode hides Cancel, and save mode moves OK to the left to
  // clear it.
  t.Add(u"Button", u"取消", IDCANCEL, 174, 182, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

void PmSetText(CWnd* dlg, UINT id, UINT text) { dlg->SetDlgItemText(int(id), LoadLangString(text)); }

CRect PmPlace(CWnd* dlg, UINT id) {
  CRect rc;
  if (CWnd* item = dlg->GetDlgItem(int(id))) {
    item->GetWindowRect(&rc);
    dlg->ScreenToClient(&rc);
  }
  return rc;
}

}  // namespace

void RegisterPageManageTemplate() { RegisterDialogTemplate(CPageManage::kTemplateId, PageManageTemplate); }

CPageManage::CPageManage(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterPageManageTemplate(); }

void CPageManage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, int(kListId), m_listPages);
  DDX_Text(dx, int(kNameEditId), m_strPageName);
}

UINT CPageManage::CheckName(const CString& name) {
  const CString suffix = LoadLangString(kPmTextDefaultSuffix);
  // DrawEntry adds this suffix to the default page and SetSelectedAsDefault cuts a name where it
  // begins, so a page name containing it anywhere would be cut short. An empty suffix is skipped
  // because a search for an empty string can succeed in any name.
  if (!suffix.IsEmpty() && name.Find(suffix) >= 0) return 4634;
  if (SamePageName(name, LoadLangString(kPmTextSystemPage))) return 4741;
  if (SamePageName(name, LoadLangString(kPmTextLatestPage))) return 4635;
  if (name == LoadLangString(kPmTextNewPage)) return 4636;
  if (name.IsEmpty()) return 4742;
  return 0;
}

BOOL CPageManage::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bSaveMode) {
    for (UINT id : {kUpId, kDownId, kDeleteId, kOpenId})
      if (CWnd* item = GetDlgItem(int(id))) item->ShowWindow(SW_HIDE);
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* makeDefault = GetDlgItem(int(kDefaultId));
    if (ok && makeDefault) {
      CRect okPlace = PmPlace(this, IDOK);
      // Moves OK left by its own width plus 10 pixels, leaving a gap of 10 before Cancel: with OK
      // 75 wide and at 260, it goes to 175 and ends at 250.
      okPlace.OffsetRect(-(okPlace.Width() + 10), 0);
      ok->MoveWindow(&okPlace);
      const CRect defaultPlace = PmPlace(this, kDefaultId);
      const int width = defaultPlace.Width() + 20;
      makeDefault->MoveWindow(okPlace.left - 130, okPlace.top, width, defaultPlace.Height());
    }
    PmSetText(this, IDOK, 4649);
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->ShowWindow(SW_SHOW);
    PmSetText(this, IDCANCEL, 2062);
    SetWindowText(LoadLangString(4181));
  } else {
    if (CWnd* edit = GetDlgItem(int(kNameEditId))) edit->EnableWindow(FALSE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->ShowWindow(SW_HIDE);
    SetWindowText(LoadLangString(4043));
    PmSetText(this, IDOK, 4046);
    PmSetText(this, kUpId, 4037);
    PmSetText(this, kDownId, 4038);
    PmSetText(this, kDeleteId, 4036);
    PmSetText(this, kOpenId, kPmTextOpen);
  }
  PmSetText(this, kNameLabelId, 4044);
  PmSetText(this, kListLabelId, 4045);
  PmSetText(this, kDefaultId, 4659);
  FillList();
  if (m_pMainView && m_pMainView->m_strPageName != LoadLangString(kPmTextNewPage)) {
    m_strPageName = m_pMainView->m_strPageName;
    SetDlgItemText(int(kNameEditId), m_strPageName);
  }
  return TRUE;
}

// Also works out whether the system page is the default: it is, unless some page has selected
// equal to 1. Page k of the view's list, counted from 0, lands in row k + 1.
void CPageManage::FillList() {
  m_listPages.ResetContent();
  m_strSystemName = LoadLangString(kPmTextSystemPage);
  m_bSystemSelected = TRUE;
  if (m_pMainView)
    for (const _LayoutInfo& page : m_pMainView->m_pageList)
      if (page.selected == 1) m_bSystemSelected = FALSE;
  m_listPages.AddString(m_strSystemName);
  if (m_pMainView)
    for (const _LayoutInfo& page : m_pMainView->m_pageList) m_listPages.AddString(ShownPageName(page.name));
}

CString CPageManage::EntryName(int index) const {
  if (index == 0) return m_strSystemName;
  CString name;
  if (index > 0 && index < m_listPages.GetCount()) m_listPages.GetText(index, name);
  return name;
}

// Returns the first record whose name matches, as a pointer into the main view's own list: writing
// through it changes that list, and it is no longer valid once the record is erased.
_LayoutInfo* CPageManage::FindPage(const CString& name) {
  if (!m_pMainView) return nullptr;
  for (_LayoutInfo& page : m_pMainView->m_pageList)
    if (SamePageName(page.name, name)) return &page;
  return nullptr;
}

BOOL CPageManage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kListId && code == LBN_SELCHANGE) {
    const int index = m_listPages.GetCurSel();
    if (index >= 0) {
      m_strPageName = EntryName(index);
      SetDlgItemText(int(kNameEditId), m_strPageName);
      if (m_bSaveMode)
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(int(kNameEditId)))) {
          edit->SetSel(0, -1);
          edit->SetFocus();
        }
    }
    return TRUE;
  }
  if (id == kListId && code == LBN_DBLCLK) {
    // In save mode a double click must not get through, because OpenSelected calls OnOK, which
    // would save there.
    if (!m_bSaveMode) OpenSelected();
    return TRUE;
  }
  switch (id) {
    case kOpenId: OpenSelected(); return TRUE;
    case kUpId: MoveSelected(-1); return TRUE;
    case kDownId: MoveSelected(1); return TRUE;
    case kDeleteId: DeleteSelected(); return TRUE;
    case kDefaultId: SetSelectedAsDefault(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

void CPageManage::MoveSelected(int step) {
  const int index = m_listPages.GetCurSel();
  if (index < 0) return;
  m_bModified = TRUE;
  // The system page stays first: it never moves and nothing moves above it.
  const int other = index + step;
  if (index == 0 || other < 1 || other >= m_listPages.GetCount()) return;
  // Read before the row is deleted, since the text goes with it. The target index is right in both
  // directions: in [S, A, B, C], moving row 1 down gives [S, B, C] and then [S, B, A, C], with A
  // at 2.
  const CString moving = EntryName(index);
  m_listPages.DeleteString(UINT(index));
  m_listPages.InsertString(other, moving);
  m_listPages.SetCurSel(other);
}

void CPageManage::DeleteSelected() {
  const int index = m_listPages.GetCurSel();
  if (index < 0) return;
  const CString name = EntryName(index);
  const _LayoutInfo* page = index > 0 ? FindPage(name) : nullptr;
  // The refusals are tried in order: the default page, the system page, the latest page, and last
  // the page whose name the main view carries now.
  UINT refusal = 0;
  if (page && page->selected == 1) refusal = 4631;
  else if (index == 0) refusal = 4632;
  else if (SamePageName(name, kPmLatestPage)) refusal = 4633;
  else if (m_pMainView && SamePageName(name, m_pMainView->m_strPageName)) refusal = 4738;
  if (refusal) {
    ShowMessageBox(LoadLangString(refusal), 0, m_hWnd);
    return;
  }
  const CString question = LoadLangString(4739) + name + LoadLangString(4740) + u"?";
  if (ShowMessageBox(question, kPmStyleYesNo, m_hWnd) != kPmYes) return;
  if (m_pMainView) {
    // Carried out at once, after the user's consent, so leaving the dialog without OK does not
    // bring the page back.
    m_pMainView->DeletePage(name);
    LayoutInfoList& list = m_pMainView->m_pageList;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const _LayoutInfo& p) { return p.name == name; }),
               list.end());
  }
  m_listPages.DeleteString(UINT(index));
  // The name box read the page just deleted: it names none now.
  CString shown;
  GetDlgItemText(int(kNameEditId), shown);
  if (SamePageName(shown, name)) {
    m_strPageName.Empty();
    SetDlgItemText(int(kNameEditId), u"");
  }
  if (m_pMainView) m_pMainView->UpdateMenus();
  m_bModified = TRUE;
}

void CPageManage::SetSelectedAsDefault() {
  const int index = m_listPages.GetCurSel();
  if (index < 0) {
    ShowMessageBox(LoadLangString(5044), 0, m_hWnd);
    return;
  }
  CString name = EntryName(index);
  const CString suffix = LoadLangString(kPmTextDefaultSuffix);
  if (const int at = suffix.IsEmpty() ? -1 : name.Find(suffix); at >= 0) name = name.Left(at);
  name.Trim();
  // The system page is chosen through the failed match: when SelectPageByName returns FALSE, the
  // system row becomes the default.
  const BOOL matched = m_pMainView ? m_pMainView->SelectPageByName(name) : FALSE;
  m_bSystemSelected = matched ? FALSE : TRUE;
  m_listPages.Invalidate();
}

void CPageManage::OpenSelected() {
  const int index = m_listPages.GetCurSel();
  if (index < 0) {
    ShowMessageBox(LoadLangString(5044), 0, m_hWnd);
    return;
  }
  // The system page opens the default page; a saved page by its stored name.
  const _LayoutInfo* page = index > 0 ? FindPage(EntryName(index)) : nullptr;
  // Copied before OnOK, which gives the main view a rebuilt list; the pointer is not used after
  // that.
  const CString name = page ? page->name : m_strSystemName;
  OnOK();
  m_strOpenPage = name;
}

// Takes one of three ways: overwrite the page already bearing the name, replace the selected page
// and rename it, or add a new page. Answering no to the second does not cancel the save but falls
// through to the third.
BOOL CPageManage::SaveCurrentPage() {
  if (!m_pMainView) return FALSE;
  LayoutInfoList& list = m_pMainView->m_pageList;
  const CString name = m_strPageName;
  const CString caption = LoadLangString(4744);
  int size = 0;
  if (_LayoutInfo* existing = FindPage(name)) {
    if (ShowMessageBoxFor(LoadLangString(4743), caption, m_hWnd) != kPmYes) return FALSE;
    // The store replaces a page of the same name: the old page stays until the new one is in.
    if (!m_pMainView->SavePage(existing->name, existing->order, existing->selected, &size)) {
      ShowMessageBox(LoadLangString(4745), 0, m_hWnd);
      return FALSE;
    }
    m_pMainView->ShowPageName(ShownPageName(existing->name));
    return TRUE;
  }
  const int index = m_listPages.GetCurSel();
  if (index > 0) {
    const CString selected = EntryName(index);
    CString question;
    question.Format(u"%s%s，%s。", LoadLangString(5078), selected, LoadLangString(5079));
    if (ShowMessageBoxEx(question, caption, kPmStyleYesNo | kPmStyleQuestion) == kPmYes) {
      if (const UINT refusal = CheckName(selected)) {
        ShowMessageBox(LoadLangString(refusal), 0, m_hWnd);
        return FALSE;
      }
      _LayoutInfo* page = FindPage(selected);
      if (!page) return FALSE;
      // Stored under the new name first; the old page goes only once the new one is in.
      if (!m_pMainView->SavePage(name, page->order, page->selected, &size)) {
        ShowMessageBox(LoadLangString(4745), 0, m_hWnd);
        return FALSE;
      }
      // Needs the old name, so the record is renamed only afterwards.
      m_pMainView->DeletePage(page->name);
      page->name = name;
      m_pMainView->ShowPageName(name);
      return TRUE;
    }
  }
  // The limit applies only here, where the list grows: with 100 pages stored, overwriting and
  // replacing still work.
  if (int(list.size()) >= kMaxPages) {
    ShowMessageBox(LoadLangString(4746), 0, m_hWnd);
    return FALSE;
  }
  const int order = int(list.size());
  if (!m_pMainView->SavePage(name, order, 0, &size)) {
    ShowMessageBox(LoadLangString(4745), 0, m_hWnd);
    return FALSE;
  }
  list.push_back({name, order, 0});
  m_pMainView->ShowPageName(name);
  return TRUE;
}

void CPageManage::OnOK() {
  if (m_bSaveMode) {
    // Fetches the typed name into m_strPageName, which CheckName and SaveCurrentPage then use. A
    // failure in any of these steps returns before EndDialog, so the user can correct the name.
    if (!UpdateData(TRUE)) return;
    if (const UINT refusal = CheckName(m_strPageName)) {
      ShowMessageBox(LoadLangString(refusal), 0, m_hWnd);
      return;
    }
    if (!SaveCurrentPage()) return;
    m_bModified = TRUE;
    if (m_pMainView) m_pMainView->m_bPageModified = FALSE;
  } else {
    m_reordered.clear();
    // Starts at 1 to skip the system page. A row without a record is left out and the numbers stay
    // without gaps: if row 2 of 3 finds none, rows 1 and 3 get orders 1 and 2.
    for (int i = 1; i < m_listPages.GetCount(); ++i)
      if (const _LayoutInfo* page = FindPage(EntryName(i)))
        m_reordered.push_back({page->name, int(m_reordered.size()) + 1, page->selected});
    if (m_pMainView) m_pMainView->CopyPageList(m_reordered);
    m_bModified = TRUE;
  }
  if (m_bModified && m_pMainView) m_pMainView->UpdateMenus();
  EndDialog(IDOK);
}

void CPageManage::DrawEntry(const DRAWITEMSTRUCT& dis) {
  CDC* dc = CDC::FromHandle(dis.hDC);
  // itemID is unsigned, and an empty list box can send -1 in it; the cast turns that into a
  // negative number that is rejected here.
  if (!dc || int(dis.itemID) < 0 || int(dis.itemID) >= m_listPages.GetCount()) return;
  CRect rc(dis.rcItem);
  dc->FillSolidRect(&rc, (dis.itemState & ODS_SELECTED) ? kPmSelectedFill : 0xFFFFFF);
  const int index = int(dis.itemID);
  CString text;
  bool isDefault = false;
  if (index == 0) {
    text = m_bSystemSelected ? LoadLangString(kPmTextSystemDefault) : m_strSystemName;
  } else {
    text = EntryName(index);
    const _LayoutInfo* page = FindPage(text);
    isDefault = page && page->selected == 1;
    // Added only to the painted text, after the lookup; in the list box itself it would get into
    // the names EntryName returns.
    if (isDefault) text += LoadLangString(kPmTextDefaultSuffix);
  }
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(isDefault ? kPmDefaultText : 0);
  dc->DrawText(text, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

BOOL CPageManage::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_DRAWITEM && UINT(wParam) == kListId && lParam) {
    DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}
