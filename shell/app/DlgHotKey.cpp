/*
 * Lets the user edit key bindings in a two-column grid, with a help view on a second tab sharing
 * the same area. Keys arrive in two ways, typed into a cell editor or pressed as a function key or
 * chord, and both end in CheckKeyEdit, which returns the text the cell may hold. Edits live in the
 * grid alone until OnOK copies them into the items from the config, so cancelling leaves those
 * untouched. m_bRefused carries the outcome of the last check to OnOK.
 */
#include "shell/app/DlgHotKey.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/WindowDC.h"
#include "shell/app/HotKeys.h"
#include "web/ZKHtmlView.h"

namespace {

constexpr UINT kDlgHotKeyButtonClick = WM_USER + 0x135;
constexpr int kDlgHotKeyNameWidth = 240, kDlgHotKeyKeyWidth = 248;
constexpr int kDlgHotKeyHeaderHeight = 25, kDlgHotKeyRowHeight = 23;
constexpr int kDlgHotKeyButtonWidth = 70, kDlgHotKeyButtonHeight = 20;
bool g_dlgHotKeyEmptyHelp = false;

DialogTemplate DlgHotKeyTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = RECT{0, 0, 348, 300};
  t.caption = LoadLangString(2066);
  return t;
}

}  // namespace

void CHotKeyGrid::StartCellEdit(int row, int col, POINT point, UINT ch) {
  if (col == 0) return;  // the names are not edited
  CGridCtrl::StartCellEdit(row, col, point, ch);
}

// Takes a key only when it cannot be ordinary typing: F5 alone or Ctrl+K is taken, while a plain
// or shifted letter returns FALSE, because Shift does not make a chord. The message must come from
// the grid or one of its children, such as the open editor, and the cell must be a key cell below
// the header.
BOOL CHotKeyGrid::TakePressedKeys(const MSG& msg) {
  if (!m_pOwner || !m_hWnd || (msg.hwnd != m_hWnd && !::IsChild(m_hWnd, msg.hwnd))) return FALSE;
  const CCellID cell = editing ? editCell : GetFocusCell();
  if (cell.row < 1 || cell.row >= GetRowCount() || cell.col != 1) return FALSE;
  const UINT vk = UINT(msg.wParam);
  // A modifier going down by itself is the start of a chord; the key that follows brings the full
  // combination.
  if (vk == VK_CONTROL || vk == VK_MENU || vk == VK_SHIFT) return FALSE;
  // Plain characters are typed; a function key, or a key held with Ctrl or Alt, is the key itself.
  const bool functionKey = vk >= VK_F1 && vk <= VK_F12;
  const bool chord = ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
  if (!functionKey && !chord) return FALSE;
  const CString keys = FormatHotKeyText(vk, msg.lParam);
  if (keys.IsEmpty()) return FALSE;
  if (editing) {
    // The open editor shows the keys; ending the edit checks them as typed text.
    if (HWND editor = ::GetFocus(); editor && ::IsChild(m_hWnd, editor)) {
      ::SetWindowTextW(editor, keys.GetString());
      ::SendMessageW(editor, EM_SETSEL, WPARAM(keys.GetLength()), LPARAM(keys.GetLength()));
    }
    return TRUE;
  }
  // A refusal returns the cell's former text, so the result can be written back without a further
  // test.
  SetItemText(cell.row, 1, m_pOwner->CheckKeyEdit(cell.row, keys));
  RedrawCell(cell.row, 1);
  return TRUE;
}

// A null text is treated as an empty one and so unbinds the row. The check runs before the base
// class sees the text, and the cell is set again afterwards so that it holds the checked text
// whatever the base class did with it.
void CHotKeyGrid::FinishCellEdit(int row, int col, const WCHAR* text) {
  if (col != 1 || !m_pOwner) return;
  const CString kept = m_pOwner->CheckKeyEdit(row, text ? CString(text) : CString());
  CGridCtrl::FinishCellEdit(row, col, kept);
  SetItemText(row, col, kept);
  Invalidate(FALSE);
}

CDlgHotKey::CDlgHotKey(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, DlgHotKeyTemplate);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

CDlgHotKey::~CDlgHotKey() = default;

void CDlgHotKey::UseEmptyHelpViewForTests(bool empty) { g_dlgHotKeyEmptyHelp = empty; }

CString CDlgHotKey::HelpPagePath(int language) {
  const char16_t* const pages[] = {u"htmlpage/hotkeyhelppage.html", u"htmlpage/hotkeyhelppage_tr.html",
                                   u"htmlpage/hotkeyhelppage_en.html"};
  // A language outside 0 to 2 gets the first page instead of indexing past the array.
  return GetProgramFolder() + pages[language >= 0 && language <= 2 ? language : 0];
}

BOOL CDlgHotKey::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadLangString(2066));
  SetFont(&m_font, FALSE);
  CRect client;
  GetClientRect(&client);
  // Without an owner the grid ignores pressed keys and drops finished edits, so this is set before
  // the grid can take any input.
  m_grid.m_pOwner = this;
  m_grid.Create(CRect(0, 0, 10, 10), this, kGridId);
  m_grid.SetColumnCount(2);
  m_grid.SetFixedRowCount(1);
  m_grid.SetItemText(0, 0, LoadLangString(2018));
  m_grid.SetItemText(0, 1, LoadLangString(2019));
  m_grid.SetColumnWidth(0, kDlgHotKeyNameWidth);
  m_grid.SetColumnWidth(1, kDlgHotKeyKeyWidth);
  m_grid.SetRowHeight(0, kDlgHotKeyHeaderHeight);
  // A click on a key cell opens its editor, as Return does on the key cell that holds the keys;
  // the keyboard arriving in the grid lands on the first row's key.
  m_grid.editOnDoubleClick = FALSE;
  m_grid.keyEntryColumn = 1;
  CConfig::GetInstance()->GetHotKeyList(m_items);
  m_grid.SetRowCount(int(m_items.size()) + 1);
  // Grid row i + 1 shows m_items[i], and OnOK writes the keys back by the same offset. Sorting or
  // removing rows in the grid alone would therefore give keys to the wrong bindings.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const int row = int(i) + 1;
    m_grid.SetItemText(row, 0, CString(m_items[i]->name));
    m_grid.SetItemText(row, 1, CString(m_items[i]->keys));
    m_grid.SetRowHeight(row, kDlgHotKeyRowHeight);
    if (CGridCellBase* keys = m_grid.GetCell(row, 1)) keys->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
    m_rowIds.push_back(m_items[i]->id);
  }

  const CString page = HelpPagePath(CLangPublic::GetInstance()->GetLanguage());
  if (g_dlgHotKeyEmptyHelp) {
    m_pHelp = std::make_unique<CWnd>();
    m_pHelp->CreateEx(0, nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), this, kHelpId);
  } else {
    auto view = std::make_unique<CCjrlView>();
    // The view is kept even if its window could not be created, which is why Layout and SelectTab
    // test m_hWnd as well as the pointer.
    if (view->CreateStandAlone(CRect(0, 0, 10, 10), this, kHelpId)) view->Navigate2(u"file://" + ResolvePathW(page));
    m_pHelp = std::move(view);
  }

  m_btnOk.Create(LoadTextRes(23711), CRect(0, 0, 10, 10), this, kOkId, kDlgHotKeyButtonClick);
  m_btnCancel.Create(LoadTextRes(23714), CRect(0, 0, 10, 10), this, kCancelId, kDlgHotKeyButtonClick);
  ApplySkin();
  Layout();
  SelectTab(0);
  return TRUE;
}

void CDlgHotKey::ApplySkin() {
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  m_btnOk.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  m_btnCancel.m_image.SetImage(white ? 641 : 644, 3, 1, u"png");
  for (CPngButtonEx* b : {&m_btnOk, &m_btnCancel}) {
    b->m_clrText = white ? 0x000000 : 0xFFFFFF;
    b->m_clrBackground = CColorManager::GetInstance()->GetColor(50);
  }
}

// The second tab starts where the first ends: with both widths at 60 it spans x 75 to 135.
// Painting and clicks both use this, so they agree on the widths Layout measured.
CRect CDlgHotKey::TabRect(int tab) const {
  const int left = kTabLeft + (tab == 1 ? m_tabWidths[0] : 0);
  return CRect(left, kTabTop, left + m_tabWidths[tab == 1 ? 1 : 0], kTabTop + kTabHeight);
}

void CDlgHotKey::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  {
    // The words are measured in the font they are painted with, plus 16 pixels of padding: a 50
    // pixel word gives a tab of 66, a 30 pixel word the minimum of 60. The block restores the old
    // font before the DC goes.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    for (int tab = 0; tab < 2; ++tab)
      m_tabWidths[tab] = std::max<int>(kTabWidth, dc.GetTextExtent(LoadLangString(tab == 0 ? 2000 : 2001)).cx + 16);
    dc.SelectObject(old);
  }
  const CRect content(15, kTabTop + kTabHeight, client.right - 15, client.bottom - 40);
  if (m_grid.m_hWnd) m_grid.MoveWindow(&content);
  if (m_pHelp && m_pHelp->m_hWnd) m_pHelp->MoveWindow(&content);
  const int top = client.bottom - 10 - kDlgHotKeyButtonHeight;
  // The buttons are placed from the right edge: in a client 500 wide Cancel takes x 410 to 480 and
  // OK 330 to 400.
  const int cancelRight = client.right - 20;
  if (m_btnCancel.m_hWnd)
    m_btnCancel.MoveWindow(cancelRight - kDlgHotKeyButtonWidth, top, kDlgHotKeyButtonWidth, kDlgHotKeyButtonHeight);
  const int okRight = cancelRight - kDlgHotKeyButtonWidth - 10;
  if (m_btnOk.m_hWnd)
    m_btnOk.MoveWindow(okRight - kDlgHotKeyButtonWidth, top, kDlgHotKeyButtonWidth, kDlgHotKeyButtonHeight);
}

void CDlgHotKey::SelectTab(int tab) {
  m_nTab = tab == 1 ? 1 : 0;
  if (m_grid.m_hWnd) m_grid.ShowWindow(m_nTab == 0 ? SW_SHOW : SW_HIDE);
  if (m_pHelp && m_pHelp->m_hWnd) m_pHelp->ShowWindow(m_nTab == 1 ? SW_SHOW : SW_HIDE);
  if (m_hWnd) Invalidate(FALSE);
}

CString CDlgHotKey::CheckKeyEdit(int row, const CString& typed) {
  const CString old = m_grid.GetItemText(row, 1);
  CString text = typed;
  // Assumes refusal, so both early returns leave the flag set and only the accepted path at the
  // end clears it.
  m_bRefused = true;
  if (!ValidateHotKeyText(text)) {
    ShowMessageBox(LoadLangString(4934), 0, m_hWnd);
    return old;
  }
  // An empty key unbinds the row: it never collides with another unbound row.
  if (!text.IsEmpty())
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
      if (r != row && m_grid.GetItemText(r, 1) == text) {
        ShowMessageBox(LoadLangString(50203), 0, m_hWnd);
        return old;
      }
  m_bRefused = false;
  return text;
}

BOOL CDlgHotKey::PreTranslateMessage(MSG* msg) {
  // Alt chords and F10 arrive as WM_SYSKEYDOWN, so both messages are offered to the grid, and
  // before the dialog can use the key for its own navigation.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && m_grid.TakePressedKeys(*msg)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

void CDlgHotKey::OnOK() {
  // A key being edited counts as the user sees it; a refused one keeps the dialog open (its
  // message said why).
  if (m_grid.editing) {
    // The flag may still hold an earlier refusal the user has moved on from, so it is cleared
    // first; only a refusal raised while the edit stops then blocks OK, before any binding is
    // written.
    m_bRefused = false;
    m_grid.StopEditing();
    if (m_bRefused) return;
  }
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const CString keys = m_grid.GetItemText(int(i) + 1, 1);
    HotKeyItem& item = *m_items[i];
    // Clearing the whole array first leaves nothing of a longer old key behind a shorter new one.
    // At most 39 characters are copied, so longer text is cut.
    std::fill(std::begin(item.keys), std::end(item.keys), u'\0');
    for (int c = 0; c < keys.GetLength() && c < 39; ++c) item.keys[c] = keys[c];
  }
  EndDialog(IDOK);
}

void CDlgHotKey::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CColorManager* colours = CColorManager::GetInstance();
  // The whole client area is filled here because WM_ERASEBKGND is answered without erasing
  // anything.
  dc.FillSolidRect(&client, colours->GetColor(50));
  dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  // The tabs: the chosen one stands out against the dialog, the other is muted.
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  const COLORREF chosenFill = white ? 0xFFFFFF : 0x3A3A3A, otherFill = white ? 0xE0E0E0 : 0x262626;
  const COLORREF chosenText = white ? 0x000000 : 0xFFFFFF, otherText = white ? 0x606060 : 0xA0A0A0;
  for (int tab = 0; tab < 2; ++tab) {
    CRect rc = TabRect(tab);
    dc.FillSolidRect(&rc, tab == m_nTab ? chosenFill : otherFill);
    dc.SetTextColor(tab == m_nTab ? chosenText : otherText);
    dc.DrawText(LoadLangString(tab == 0 ? 2000 : 2001), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

BOOL CDlgHotKey::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      if (result) *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      if (result) *result = TRUE;
      return TRUE;
    case WM_SIZE:
      Layout();
      break;
    case WM_LBUTTONDOWN: {
      const CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      for (int tab = 0; tab < 2; ++tab)
        if (TabRect(tab).PtInRect(p)) SelectTab(tab);
      break;
    }
    case kDlgHotKeyButtonClick:
      // Both buttons send the same message, with the button's id in wParam telling them apart.
      if (wParam == kOkId) OnOK();
      else if (wParam == kCancelId) OnCancel();
      if (result) *result = 0;
      return TRUE;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}
