/*
 * Lets the user reorder a list of periods and switch each one on or off. FillList copies the
 * configured order and ties each list row to its copied entry by pointer; drawing, toggling and
 * saving reach the entries through EntryOf, so the row order alone carries the new sequence.
 * DrawListItem records where each check picture lies, and OnSelectionChange tests the mouse
 * position against those areas. The copy must not be resized while rows point into it.
 */
#include "drawlines/DlgZhouQiCiXu.h"

#include <utility>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/WindowDC.h"

namespace {

constexpr COLORREF kZhouQiSelected = 0xFF9933;
constexpr COLORREF kZhouQiPlain = 0xFFFFFF;

// The captions here are replaced in OnInitDialog by texts from the language table.
DialogTemplate ZhouQiCiXuTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 241, 190};
  t.caption = u"周期循环次序";
  // Owner drawing makes the list ask the dialog to paint each row (WM_DRAWITEM), while
  // LBS_HASSTRINGS keeps the row texts in the list, so MoveSelection can read them back.
  t.Add(u"ListBox", u"", CDlgZhouQiCiXu::kListId, 10, 34, 160, 146,
        WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
  t.Add(u"Button", u"上移", CDlgZhouQiCiXu::kUpId, 180, 34, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"下移", CDlgZhouQiCiXu::kDownId, 180, 54, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"确定", IDOK, 180, 145, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 180, 165, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

// Registers the template here so that it is known under kTemplateId before the dialog is created.
CDlgZhouQiCiXu::CDlgZhouQiCiXu(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, ZhouQiCiXuTemplate);
  m_checks.LoadBitmap(kCheckBitmapId);
}

CDlgZhouQiCiXu::~CDlgZhouQiCiXu() = default;

void CDlgZhouQiCiXu::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, int(kListId), m_list); }

BOOL CDlgZhouQiCiXu::OnInitDialog() {
  CDialog::OnInitDialog();
  HotKeyList keys;
  CConfig::GetInstance()->GetHotKeyList(keys);
  // Stays empty when no hot key has the wanted id; the hint then shows no key name. Null entries
  // are skipped and the first match wins.
  m_strKeys.Empty();
  for (const auto& k : keys)
    if (k && k->id == kPeriodCycleHotKey) {
      m_strKeys = CString(k->keys);
      break;
    }
  FillList();
  SetWindowText(LoadLangString(50262));
  SetDlgItemText(IDOK, LoadLangString(2061));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  SetDlgItemText(kUpId, LoadLangString(4037));
  SetDlgItemText(kDownId, LoadLangString(4038));
  return TRUE;
}

void CDlgZhouQiCiXu::FillList() {
  m_items = CConfig::GetInstance()->GetPeriodOrder();
  // One check area per entry: a stored order may hold more entries than the default.
  m_checkAreas.assign(m_items.size(), RECT{});
  if (!m_list.m_hWnd) return;
  m_list.ResetContent();
  // Iterates by reference: the item data must point into m_items, not at a loop copy. A row that
  // could not be added gets no data and leaves the list short, which OnOK notices.
  for (PeriodItem& item : m_items) {
    const int index = m_list.AddString(item.name);
    if (index >= 0) m_list.SetItemData(index, reinterpret_cast<DWORD_PTR>(&item));
  }
}

PeriodItem* CDlgZhouQiCiXu::EntryOf(int index) const {
  if (!m_list.m_hWnd || index < 0 || index >= m_list.GetCount()) return nullptr;
  return reinterpret_cast<PeriodItem*>(m_list.GetItemData(index));
}

// Copies the entries out in row order before touching the configuration. With 8 configured entries
// but 7 rows, EntryOf(7) is null, 7 entries are gathered and the stored order stays; the dialog
// closes either way.
void CDlgZhouQiCiXu::OnOK() {
  std::vector<PeriodItem>& order = CConfig::GetInstance()->GetPeriodOrder();
  const std::size_t n = order.size();
  std::vector<PeriodItem> ordered;
  for (int i = 0; i < int(n); ++i)
    if (const PeriodItem* entry = EntryOf(i)) ordered.push_back(*entry);
  // Only a complete list replaces the order: nothing is lost when the items were fewer.
  if (ordered.size() == n) {
    order = std::move(ordered);
    CConfig::GetInstance()->SavePeriodOrder();
  }
  CDialog::OnOK();
}

// Swaps row texts and pointers but leaves m_items in place, so the pointers stay valid. Without a
// selection from is -1 and a step of 1 would give row 0, hence the separate test of from.
void CDlgZhouQiCiXu::MoveSelection(int step) {
  if (!m_list.m_hWnd) return;
  const int from = m_list.GetCurSel(), to = from + step;
  if (from < 0 || to < 0 || to >= m_list.GetCount()) return;
  CString a, b;
  m_list.GetText(from, a);
  m_list.GetText(to, b);
  // Read before the first deletion, which discards the row's text and data.
  const DWORD_PTR da = m_list.GetItemData(from), db = m_list.GetItemData(to);
  // Replace both rows (texts and data) in place.
  m_list.DeleteString(UINT(from));
  m_list.InsertString(from, b);
  m_list.SetItemData(from, db);
  m_list.DeleteString(UINT(to));
  m_list.InsertString(to, a);
  m_list.SetItemData(to, da);
  m_list.SetCurSel(to);
  m_list.Invalidate(FALSE);
}

// The mouse position is taken in list coordinates to match the areas DrawListItem recorded. A row
// not drawn yet has an empty area and cannot be switched.
void CDlgZhouQiCiXu::OnSelectionChange() {
  const int index = m_list.GetCurSel();
  PeriodItem* entry = EntryOf(index);
  if (!entry || index >= int(m_checkAreas.size())) return;
  POINT at{};
  ::GetCursorPos(&at);
  m_list.ScreenToClient(&at);
  const RECT& area = m_checkAreas[std::size_t(index)];
  if (at.x >= area.left && at.x < area.right && at.y >= area.top && at.y < area.bottom) {
    entry->shown = entry->shown ? 0 : 1;
    m_list.Invalidate(FALSE);
  }
}

void CDlgZhouQiCiXu::DrawListItem(const DRAWITEMSTRUCT& item) {
  CDC* dc = CDC::FromHandle(item.hDC);
  const PeriodItem* entry = EntryOf(int(item.itemID));
  if (!dc || !entry) return;
  BITMAP bm{};
  // The bitmap holds three pictures side by side. At width 39 the check area ends at x 21, the
  // text starts at 22, and each picture is 13 wide: shown copies from x 0, hidden from x 13.
  const int w = m_checks.GetSafeHandle() && m_checks.GetBitmap(&bm) ? bm.bmWidth : 39;
  const RECT& r = item.rcItem;
  if (item.itemID < m_checkAreas.size()) m_checkAreas[item.itemID] = RECT{r.left, r.top, w / 2 + 2, r.bottom};
  RECT text{w / 2 + 3, r.top, r.right, r.bottom - 1};
  dc->FillSolidRect(&text, (item.itemState & ODS_SELECTED) ? kZhouQiSelected : kZhouQiPlain);
  if (m_checks.GetSafeHandle()) {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_checks);
    const int image = entry->shown ? 0 : 1;
    dc->BitBlt(0, r.top + 1, w / 3, r.bottom - r.top, &mem, image * (w / 3), 0, SRCCOPY);
    // The bitmap must leave this DC before the next row is drawn, since a bitmap can be selected
    // into one DC at a time.
    mem.SelectObject(old);
  }
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(0x000000);
  dc->DrawText(entry->name, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

// For "Press %s now" and "F8", at is 6: the result is the first 6 characters, "F8", and the rest
// from position 8.
CString CDlgZhouQiCiXu::HintText(const CString& format, const CString& keys) {
  // Printed literally but for one "%s": a translation with another specifier cannot crash.
  const int at = format.Find(u"%s");
  if (at < 0) return format;
  return format.Left(at) + keys + format.Mid(at + 2);
}

void CDlgZhouQiCiXu::PaintHint() {
  // Constructed before the early return, because it is what marks the window as painted; otherwise
  // WM_PAINT would keep coming.
  CPaintDC paint(this);
  if (!m_list.m_hWnd) return;
  RECT list{};
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  RECT client{};
  GetClientRect(&client);
  RECT area{list.left, client.top + 8, list.right, list.top - 5};
  CFont* oldFont = paint.SelectObject(GetFont());
  const int oldMode = paint.SetBkMode(TRANSPARENT);
  paint.SetTextColor(0x000000);
  paint.DrawText(HintText(LoadLangString(50261), m_strKeys), &area, DT_WORDBREAK | DT_VCENTER);
  paint.SetBkMode(oldMode);
  if (oldFont) paint.SelectObject(oldFont);
}

BOOL CDlgZhouQiCiXu::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_PAINT) {
    PaintHint();
    if (result) *result = 0;
    return TRUE;
  }
  if (msg == WM_DRAWITEM && wParam == kListId) {
    DrawListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDlgZhouQiCiXu::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kUpId && code == BN_CLICKED) {
    MoveSelection(-1);
    return TRUE;
  }
  if (id == kDownId && code == BN_CLICKED) {
    MoveSelection(1);
    return TRUE;
  }
  if (id == kListId && code == LBN_SELCHANGE) {
    OnSelectionChange();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
