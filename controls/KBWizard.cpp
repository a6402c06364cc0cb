/*
 * Typing drives the flow: a change in the edit reaches OnCommand, which calls Filter to rebuild
 * the list from commands, formulas and products, each row tagged with its kind or code id as item
 * data. Return or a double-click sends m_nChooseMsg to the owner, which can then read the pick
 * through the GetSelected methods. Those read the list itself, so the row must still be there when
 * the owner asks. Emptying the edit hides the owner and leaves the list as it was.
 */
#include "controls/KBWizard.h"

#include <map>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/MarketData.h"
#include "core/QuoteInfo.h"
#include "core/StringConvert.h"

namespace {

constexpr DWORD kWizardStyle = 0x56002800;
constexpr DWORD kListStyle = WS_BORDER | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS |
                             LVS_SINGLESEL | LVS_REPORT;
constexpr DWORD kListExStyle = 0x20022;  // hide labels, full-row select, sub-item images
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | ES_UPPERCASE;
constexpr int kEditHeight = 18;
constexpr COLORREF kMarginColour = 0xB99D7F;
// The name column leaves room for the vertical scroll bar once the list can overflow.
constexpr int kNarrowFrom = 14;
constexpr int kWideName = 102;
constexpr int kNarrowName = 86;
constexpr UINT kImages[] = {167, 168, 169, 170, 171, 166};

}  // namespace

// The windows go first: m_font and m_images are destroyed before m_list and m_edit, whose windows
// still use them.
CKBWizard::~CKBWizard() {
  if (m_hWnd) DestroyWindow();
}

// A failure at the list or the edit leaves the wizard's own window in place until the destructor
// runs.
BOOL CKBWizard::Create(const RECT* rect, CWnd* owner) {
  if (!rect || !CWnd::Create(nullptr, nullptr, kWizardStyle, *rect, owner, kWindowId)) return FALSE;
  m_pOwner = owner;
  m_nChooseMsg = kChooseMessage;
  m_font.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2 /* proof quality */, 0x20 /* swiss */, u"宋体");

  CRect client;
  GetClientRect(&client);
  CRect listRect(client.left, client.top, client.right, client.bottom - kEditHeight);
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | kListStyle, listRect, this, kListId)) return FALSE;
  m_list.SetExtendedStyle(kListExStyle);
  m_list.SetFont(&m_font);
  m_images.Create(10, 10, ILC_COLOR24 | ILC_MASK, 0, 1);
  for (UINT id : kImages) {
    CBitmap bitmap;
    // Magenta pixels become transparent. Image indexes follow the order of kImages, and a bitmap
    // that does not load is skipped, which moves the later ones down by one.
    if (bitmap.LoadBitmap(id)) m_images.Add(&bitmap, RGB(255, 0, 255));
  }
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.InsertColumn(0, u"ID", LVCFMT_LEFT, 60);
  m_list.InsertColumn(1, LanguageText(u"名称", u"名稱", u"Name"), LVCFMT_LEFT, 80);

  CRect editRect(client.left, client.bottom - kEditHeight, client.right, client.bottom);
  if (!m_edit.Create(kEditStyle, editRect, this, kEditId)) return FALSE;
  m_edit.SetFont(&m_font);
  return TRUE;
}

// Setting the text raises EN_CHANGE at once, so the list is already refilled when the caret is
// moved.
void CKBWizard::SetInputText(const CString& text) {
  m_edit.SetWindowText(text);
  const int end = m_edit.GetWindowTextLength();
  m_edit.SetSel(end, end);
  m_edit.SendMessage(EM_SCROLLCARET);
  m_edit.SetFocus();
}

void CKBWizard::AddRow(const CString& first, const CString& second, INT_PTR data) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), first);
  if (row < 0) return;
  m_list.SetItemText(row, 1, second);
  m_list.SetItemData(row, DWORD_PTR(data));
}

// Both maps are ordered by key, so formulas come sorted by name and products by code, each key
// once. Without market data only the commands are listed.
void CKBWizard::Filter(const CString& text) {
  m_list.SetRedraw(FALSE);
  m_list.DeleteAllItems();

  HotKeyList commands;
  CConfig::GetInstance()->ListEnterHotKeys(commands, text);
  for (const auto& command : commands) AddRow(CString(command->name), CString(), kCommandRow);

  std::map<CString, CString> formulas;
  std::map<CString, CodeDictItem> products;
  if (IMarketData* market = GetMarketData()) {
    market->CollectFormulas(text, formulas);
    market->CollectItems(text, products);
  }
  for (const auto& [name, second] : formulas) AddRow(name, second, kFormulaRow);
  for (const auto& [code, entry] : products) {
    SymbolSearchItem item;
    const BOOL known = GetQuoteInfo(&item, nullptr, CStringToStdString(entry.strCode));
    // A product the trading side knows but may not trade is left out; one it has no symbol
    // record for is listed.
    if (known && !item.bTradable) continue;
    // The code id shares the item data with kCommandRow and kFormulaRow; readers take every value
    // other than -1 and 0 for a product.
    AddRow(entry.strCode, entry.strName, INT_PTR(entry.nCodeId));
  }

  if (m_list.GetItemCount() > 0) SelectRow(0);
  // Products left out above still count here: 4 commands, 3 formulas and 7 products make 14 and
  // give the 86-pixel column, even if fewer rows were added.
  const std::size_t collected = commands.size() + formulas.size() + products.size();
  m_list.SetColumnWidth(1, collected < kNarrowFrom ? kWideName : kNarrowName);
  m_list.SetRedraw(TRUE);

  // Only column 0 is compared, and the first match wins, so a command comes before a formula or
  // product of the same text. Without a match row 0 stays selected.
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetItemText(row, 0) == text) {
      SelectRow(row);
      break;
    }
}

// SelectRow wraps what the arrows pass in. With 5 rows, Down on row 4 asks for 5 and gets row 0.
// With no selection (-1), Down asks for 0 and Up for -2, which becomes the last row.
BOOL CKBWizard::OnKeyDown(UINT vk) {
  switch (vk) {
    case VK_RETURN:
      // SendMessage returns only after the owner has handled the pick, so the selection is still
      // the one the user confirmed.
      if (m_pOwner) m_pOwner->SendMessage(m_nChooseMsg, 0, 0);
      return FALSE;
    case VK_UP:
      SelectRow(GetSelectedIndex() - 1);
      return TRUE;
    case VK_DOWN:
      SelectRow(GetSelectedIndex() + 1);
      return TRUE;
    default:
      return FALSE;
  }
}

int CKBWizard::GetSelectedIndex() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CKBWizard::SelectRow(int row) {
  const int count = m_list.GetItemCount();
  if (count <= 0) return;
  if (row >= count) row = 0;
  if (row < 0) row = count - 1;
  // Old selections are cleared before the new one is set, so GetSelectedIndex, which returns the
  // first selected row, cannot find a stale one.
  for (int r = m_list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = m_list.GetNextItem(r, LVNI_SELECTED))
    m_list.SetItemState(r, 0, LVIS_SELECTED);
  m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  m_list.EnsureVisible(row, TRUE);
}

// The 0 for no selection is also the data of a formula row; GetSelectedIndex tells the two apart.
INT_PTR CKBWizard::GetSelectedData() const {
  const int row = GetSelectedIndex();
  if (row < 0 || row >= m_list.GetItemCount()) return 0;
  return INT_PTR(m_list.GetItemData(row));
}

// A code id of 5123 comes back as 1. The -1 stands for a command row as well as for no selection.
int CKBWizard::IsSelectedDataValid() const {
  const int row = GetSelectedIndex();
  if (row < 0) return -1;
  if (row >= m_list.GetItemCount()) return 0;
  const INT_PTR data = INT_PTR(m_list.GetItemData(row));
  return data == kCommandRow || data == kFormulaRow ? int(data) : 1;
}

CString CKBWizard::GetSelectedText() const {
  const int row = GetSelectedIndex();
  if (row < 0) return CString();
  const INT_PTR data = INT_PTR(m_list.GetItemData(row));
  return data == kCommandRow || data == kFormulaRow ? m_list.GetItemText(row, 0) : CString();
}

// Keys are caught here before they reach the focused child, so Up and Down move the list's
// selection while the user types in the edit. No key press goes on to the base class's
// translation.
BOOL CKBWizard::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) return OnKeyDown(UINT(msg->wParam));
  return CWnd::PreTranslateMessage(msg);
}

BOOL CKBWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
    const CString text = GetWindowCString(m_edit.m_hWnd);
    if (text.IsEmpty()) {
      if (m_pOwner) m_pOwner->ShowWindow(SW_HIDE);
    } else {
      Filter(text);
      m_list.Invalidate(TRUE);
    }
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CKBWizard::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kListId) {
    if (hdr->code == UINT(NM_CLICK)) {
      m_list.SetFocus();
      *result = 0;
      return TRUE;
    }
    if (hdr->code == UINT(NM_DBLCLK)) {
      if (m_pOwner) {
        m_pOwner->ShowWindow(SW_HIDE);
        m_pOwner->SendMessage(m_nChooseMsg, 0, 0);
      }
      *result = 0;
      return TRUE;
    }
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

BOOL CKBWizard::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: {
      CPaintDC dc(this);
      CRect client;
      GetClientRect(&client);
      // The fill shows as the frame round the edit, since the children cover the rest.
      dc.FillSolidRect(&client, kMarginColour);
      *result = 0;
      return TRUE;
    }
    case WM_SIZE:
      *result = Default();
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_SETFOCUS:
      // The keyboard given to the wizard (its dialog's Tab) goes on to the box the user types in:
      // the wizard itself takes no key and shows no mark.
      *result = Default();
      if (m_edit.m_hWnd) m_edit.SetFocus();
      return TRUE;
    default:
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
}

// For a client area of 200 x 300 the edit gets 198 x 16 at (1, 1) and the list 200 x 282 from y =
// 18. The window checks matter because a size message can arrive before the children are created.
void CKBWizard::OnSize(int cx, int cy) {
  // The edit sits above the list, framed by a 1-px margin.
  if (m_edit.m_hWnd) m_edit.MoveWindow(1, 1, cx - 2, 16);
  if (m_list.m_hWnd) m_list.MoveWindow(0, kEditHeight, cx, cy - kEditHeight);
}
