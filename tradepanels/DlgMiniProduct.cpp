/*
 * Lets the user edit one watch list block: a tabbed category grid offers products and a second
 * grid holds the chosen ones. m_chosenCodes mirrors the chosen grid, and FillCategoryList leaves
 * out what it holds, so the chosen side must be filled first and the category grid refilled after
 * each change. The product code travels as item data of column 0, which adding, removing and
 * saving read back. Edits stay in the dialog until OnOK brings the stored block in line with the
 * chosen grid; Cancel closes without writing.
 */
#include "tradepanels/DlgMiniProduct.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "controls/grid/GridNotify.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/FenLei.h"
#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ListCtrl.h"
#include "platform/win/qt/Static.h"
#include "trading/InterfaceSymbol.h"
#include "trading/TradeData.h"

namespace {

using MP = CDlgMiniProduct;

constexpr UINT kMiniProductLabelId = 0xFFFF;  // the template's one text without an id of its own
constexpr DWORD kMiniProductTabStyle = 0x56002800;
constexpr int kMiniProductTabHeight = 25;
constexpr UINT kMiniProductHeaderFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
// LoadTabs gives these categories a tab without asking for a tradable code in them; a blockshow
// setting of 0 still hides them.
constexpr std::uint32_t kMiniProductAlwaysShown[2] = {525057, 525058};
constexpr int kMiniProductListWidth = 180, kMiniProductListHeight = 290, kMiniProductListGap = 80;

// Sizes here are dialog units, which scale with the template font, while the numbers in OnSize are
// pixels. The two sets can't be compared directly.
DialogTemplate MiniProductTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 312, 229};
  t.caption = u"";
  t.fontPoints = 8;
  t.Add(u"Button", u"确定", IDOK, 210, 208, 42, 15, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.Add(u"Button", u"取消", IDCANCEL, 258, 208, 42, 15, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"SysTabControl32", u"", MP::kTabBarId, 10, 6, 157, 16, 0);
  t.Add(u"SysListView32", u"", MP::kCategoryListId, 10, 22, 120, 178, LVS_REPORT);
  t.Add(u"SysListView32", u"", MP::kChosenListId, 183, 22, 120, 178, LVS_REPORT);
  t.Add(u"Button", u"->", MP::kAddId, 137, 85, 40, 15, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"<-", MP::kRemoveId, 137, 110, 40, 15, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"<<-", MP::kRemoveAllId, 137, 135, 40, 15, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Static", u"自选产品", kMiniProductLabelId, 10, 211, 150, 10, SS_LEFT);
  // Every control but the text is a place holder: the created tab bar, lists and skinned buttons
  // take their places.
  for (DialogItem& item : t.items)
    if (item.id != kMiniProductLabelId) item.style &= ~DWORD(WS_VISIBLE);
  return t;
}

COLORREF MiniProductPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

CDict* MiniProductDict() { return CData::GetInstance()->GetDict(); }

// FillChosenList reads and OnOK writes under this same text, so both must take it from here or the
// edits would land in another block.
CString MiniProductBlock() { return LoadTextRes(60066); }

}  // namespace

CDlgMiniProduct::CDlgMiniProduct(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterTemplate();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
  m_strTitle = LoadLangString(4941);
}

CDlgMiniProduct::~CDlgMiniProduct() = default;

// Called from the constructor, so that the template is known under kTemplateId by the time the
// dialog window is created.
void CDlgMiniProduct::RegisterTemplate() { RegisterDialogTemplate(kTemplateId, &MiniProductTemplate); }

// ---------------------------------------------------------------------------------------------
// Set-up

BOOL CDlgMiniProduct::OnInitDialog() {
  CDialog::OnInitDialog();
  // The font was made in the constructor and is a member because the window, the buttons and the
  // grid set-up go on using it; it has to outlive them.
  SetFont(&m_font, FALSE);
  // The tab bar, grids and buttons reuse the ids of their hidden place holders, so two children
  // share one id. Reach the live controls through the members, not by looking up an id.
  if (m_tabBar.Create(nullptr, nullptr, kMiniProductTabStyle, CRect(0, 0, 200, 25), this, kTabBarId)) {
    m_tabBar.m_nNotifyMsg = kMsgTabChanged;
    m_tabBar.m_clrBk = MiniProductPalette(90);
    m_tabBar.m_clrSelBk = MiniProductPalette(91);
    m_tabBar.m_clrSelLine = MiniProductPalette(148);
    m_tabBar.m_clrText = MiniProductPalette(151);
    m_tabBar.m_clrTextSel = MiniProductPalette(152);
    m_tabBar.m_clrLine = MiniProductPalette(166);
    m_tabBar.m_nItemHeight = kMiniProductTabHeight;
    m_tabBar.SetCurSel(0);
    m_tabBar.ShowWindow(SW_SHOW);
  }
  // The entries hold references, so the loop below creates and skins the member buttons
  // themselves. The message in each entry is the one OnWndMsg maps to the matching handler.
  struct Skinned {
    CPngButtonEx& button;
    CString text;
    UINT id, message;
  } buttons[] = {{m_btnOk, LoadTextRes(23711), IDOK, kMsgOk},
                 {m_btnCancel, LoadTextRes(23714), IDCANCEL, kMsgCancel},
                 {m_btnAdd, u"->", kAddId, kMsgAdd},
                 {m_btnRemove, u"<-", kRemoveId, kMsgRemove}};
  for (Skinned& s : buttons) {
    if (!s.button.Create(s.text, CRect(), this, s.id, s.message)) continue;
    SkinPngButton(this, &s.button);
    s.button.m_pFont = &m_font;
  }
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (UINT(::GetDlgCtrlID(h)) == kMiniProductLabelId) ::SetWindowTextW(h, LoadTextRes(60778).GetString());
  // Tabs come before FillCategoryList, which looks up the current category in m_aTabBlock.
  LoadTabs();
  for (CGridCtrl* grid : {&m_listCategory, &m_listChosen})
    if (grid->Create(CRect(), this, grid == &m_listCategory ? kCategoryListId : kChosenListId)) {
      InitChooserGrid(*grid);
      grid->ShowWindow(SW_SHOW);
    }
  // Has to run before FillCategoryList: it rebuilds m_chosenCodes, by which the category grid
  // drops products already chosen.
  FillChosenList();
  FillCategoryList();
  SetWindowText(m_strTitle);
  CenterWindow();
  // The grids and buttons were created with empty rectangles and have no usable place until OnSize
  // runs. Posting defers that layout until set-up has finished.
  PostMessage(WM_SIZE);
  return TRUE;
}

// Entry n of m_aTabBlock belongs to tab n, so a category that is skipped must be left out of both.
// The numbering in the settings is separate: if blockid1 is hidden and blockid2 qualifies,
// blockid2 becomes tab 0.
void CDlgMiniProduct::LoadTabs() {
  // Every configured category that qualifies gets its tab, however many there are.
  m_aTabBlock.clear();
  CFenLei* fenLei = CData::GetInstance()->GetFenLei();
  for (int n = 1;; ++n) {
    const int id = ReadClientIniInt(u"SELECTBLOCK", FormatString(u"blockid%d", n), 0);
    // The first missing or zero id ends the scan, so entries after a gap in the numbering are not
    // read.
    if (id == 0) break;
    if (ReadClientIniInt(u"SELECTBLOCK", FormatString(u"blockshow%d", n), 1) == 0) continue;
    // Only the low 24 bits name the category. For example 0x01080301 becomes 0x080301, which is
    // 525057, one of the categories shown without a count.
    const std::uint32_t category = std::uint32_t(id) & 0xFFFFFF;
    const bool always = category == kMiniProductAlwaysShown[0] || category == kMiniProductAlwaysShown[1];
    if (!always && (!fenLei || fenLei->CountTradableCodes(category) < 1)) continue;
    m_aTabBlock.push_back(category);
    // The name is looked up by the configured number n, not by the tab's position, since skipped
    // entries make the two differ.
    if (m_tabBar.m_hWnd) m_tabBar.AddItem(CClientConfig::GetInstance()->GetSelectBlockName(n), TRUE);
  }
}

void CDlgMiniProduct::InitChooserGrid(CGridCtrl& grid) {
  grid.gridBkColour = MiniProductPalette(94);
  grid.editable = FALSE;
  grid.singleRowSelection = TRUE;
  grid.SetListMode(TRUE);
  grid.fixedRowDefault.SetTextClr(MiniProductPalette(96));
  grid.fixedRowDefault.SetBackClr(MiniProductPalette(94));
  grid.defaultCell.SetTextClr(MiniProductPalette(96));
  grid.defaultCell.SetBackClr(MiniProductPalette(94));
  grid.defaultCell.SetSelBackClr(MiniProductPalette(100));
  // The grid reports a failed allocation itself; the set-up then stops.
  if (!grid.SetRowCount(0) || !grid.SetColumnCount(2) || !grid.SetFixedRowCount(1) || !grid.SetFixedColumnCount(0))
    return;
  LOGFONTW font{};
  m_font.GetLogFont(&font);
  const UINT titles[2] = {101, 102};
  const int widths[2] = {70, 100};
  for (int col = 0; col < 2; ++col) {
    GridItem item;
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.row = 0;
    item.column = col;
    item.text = LoadLangString(titles[col]);
    item.format = kMiniProductHeaderFormat;
    grid.SetItem(&item);
    grid.SetItemFont(0, col, &font);
    grid.SetColumnWidth(col, widths[col]);
  }
  grid.SetRowHeight(0, 26);
  grid.ResetScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Rows

int CDlgMiniProduct::ChosenCount() const {
  // Row 0 is the header and doesn't count: a grid of 21 rows holds 20 products. The lower bound
  // turns a grid without rows into 0 instead of -1.
  return m_listChosen.m_hWnd ? std::max(0, m_listChosen.GetRowCount() - 1) : 0;
}

// Adds a formatted row at the end of either grid. It checks neither duplicates nor the limit and
// leaves m_chosenCodes alone; those are up to the callers.
void CDlgMiniProduct::AppendRow(CGridCtrl& grid, int codeId, const CString& code, const CString& name) {
  if (!grid.m_hWnd) return;
  const int row = grid.InsertRow(u"", -1);
  if (row < 0) return;
  LOGFONTW font{};
  m_font.GetLogFont(&font);
  grid.SetItemText(row, 0, code);
  grid.SetItemText(row, 1, name);
  for (int col = 0; col < 2; ++col) {
    grid.SetItemBkColour(row, col, MiniProductPalette(94));
    grid.SetItemFgColour(row, col, MiniProductPalette(98));
    grid.SetItemSelectedBkColour(row, col, MiniProductPalette(100));
    grid.SetItemFont(row, col, &font);
  }
  grid.SetRowHeight(row, 22);
  // This ties the row to its product. The texts are for display only, while OnAdd, OnRemove,
  // OnNotify and OnOK read the code back from column 0.
  grid.SetItemData(row, 0, LONG(codeId));
}

void CDlgMiniProduct::FillChosenList() {
  if (m_listChosen.m_hWnd) m_listChosen.DeleteNonFixedRows();
  // The block's codes themselves, not only those with a quote yet: a product whose first quote
  // has not come would otherwise be missing here and be dropped from the watch list by OK.
  std::vector<int> codes;
  if (CZiXuan* watch = CData::GetInstance()->GetZiXuan()) watch->GetCodes(MiniProductBlock(), &codes);
  // The list is rebuilt even when the grid window doesn't exist, as FillCategoryList filters by it
  // and not by the grid's rows.
  m_chosenCodes.clear();
  const CTradeData* store = CTradeData::GetInstance();
  for (int code : codes) {
    SymbolSearchItem info;
    if (code == 0 || !store->GetCodeTradeInfo(code, &info) || !info.bTradable) continue;
    m_chosenCodes.push_back(code);
    CodeDictItem entry;
    // The dictionary's code text is preferred; without an entry, the last part of the trading
    // symbol stands in, so the row still gets a code.
    const CString codeText = MiniProductDict()->GetOneDict(code, &entry) ? entry.strCode : AfterLastSlash(info.strSymbol);
    AppendRow(m_listChosen, code, codeText, store->GetProductShowNameW(info.strSymbol));
  }
  if (m_listChosen.m_hWnd) m_listChosen.Invalidate();
}

// Rebuilds the offered products for the current tab from scratch. A code must be in the
// dictionary, share a bit with the configured mask, not be chosen yet and be offered by the trade
// server.
void CDlgMiniProduct::FillCategoryList() {
  // Brings the bar in line with m_nCurTab. After a click OnTabChanged has already copied the
  // selection, so nothing happens here then.
  if (m_tabBar.m_hWnd && m_nCurTab != m_tabBar.m_nCurSel && m_nCurTab != -1) m_tabBar.SetCurSel(m_nCurTab);
  if (!m_listCategory.m_hWnd) return;
  // Redrawing is off while rows are added one by one; it must be turned on again before the final
  // Invalidate for the new rows to show.
  m_listCategory.SetRedraw(FALSE);
  m_listCategory.DeleteNonFixedRows();
  // Widening through a signed type extends the sign: a setting of -1 gives 64 set bits and lets
  // through each entry with a nonzero mask, while 0 lets none through.
  const std::uint64_t mask = std::uint64_t(std::int64_t(CClientConfig::GetInstance()->GetConfigInt(1)));
  const std::uint32_t category =
      m_nCurTab >= 0 && m_nCurTab < int(m_aTabBlock.size()) ? m_aTabBlock[std::size_t(m_nCurTab)] : 0;
  CFenLei* fenLei = CData::GetInstance()->GetFenLei();
  const CTradeData* store = CTradeData::GetInstance();
  // The bound counts positions in the category, not rows shown, so codes filtered out below
  // shorten the list. With m_nFirstItem at 0 the last position read is kOffered - 1. A category of
  // 0, from a tab index out of range, leaves the grid empty.
  for (int n = 0; n <= m_nFirstItem + kOffered - 1 && category && fenLei; ++n) {
    const int code = fenLei->GetCodeAt(category, n);
    if (code == 0) continue;
    CodeDictItem entry;
    if (!MiniProductDict()->GetOneDict(code, &entry)) continue;
    // Joins the two halves of the mask: high 1 and low 2 give 0x100000002. The cast has to come
    // before the shift, as shifting a 32-bit value by 32 is undefined.
    const std::uint64_t entryMask = std::uint64_t(entry.uMaskHigh) << 32 | entry.uMaskLow;
    if ((entryMask & mask) == 0) continue;
    if (std::find(m_chosenCodes.begin(), m_chosenCodes.end(), code) != m_chosenCodes.end()) continue;
    const VRM2_DATA_SYMBOL* symbol = CInterfaceSymbol::GetInstance()->FindByName(entry.strCode);
    // Products the trade server offers, for trading or for closing only.
    if (!symbol || (symbol->Tradable != 1 && symbol->Tradable != 3)) continue;
    CString codeText = entry.strCode;
    CString name = entry.strName;
    // The dictionary texts are the default. A matching trade product replaces both: its code comes
    // from the converted English name, or from the product name if the conversion fails.
    if (const ProductEntry* product = store->FindProductByName(UnpackCode3(DWORD(code)))) {
      CString converted;
      codeText = ConvertFuturesCode(&converted, entry.strNameEn) ? converted : AfterLastSlash(CString(GbkToWide(product->name)));
      name = store->GetProductShowName(product->name);
    }
    AppendRow(m_listCategory, code, codeText, name);
  }
  // Posted, so the scroll to the top is handled after this refill has returned, with all rows in
  // place.
  m_listCategory.PostMessage(WM_VSCROLL, SB_TOP, 0);
  m_listCategory.SetRedraw(TRUE);
  m_listCategory.ResetScrollBars();
  m_listCategory.Invalidate();
}

// Returns FALSE for a missing grid, a duplicate or a full list, so callers wanting to report a
// full list must check the count themselves. On TRUE the caller still has to add the code to
// m_chosenCodes and refill the category grid.
BOOL CDlgMiniProduct::AddChosenRow(int codeId) {
  if (!m_listChosen.m_hWnd) return FALSE;
  for (int row = 1; row < m_listChosen.GetRowCount(); ++row)
    if (LONG(m_listChosen.GetCell(row, 0)->GetData()) == LONG(codeId)) return FALSE;
  if (ChosenCount() >= kMaxChosen) return FALSE;
  const CTradeData* store = CTradeData::GetInstance();
  SymbolSearchItem info;
  store->GetCodeTradeInfo(codeId, &info);
  CodeDictItem entry;
  const CString codeText = MiniProductDict()->GetOneDict(codeId, &entry) ? entry.strCode : AfterLastSlash(info.strSymbol);
  AppendRow(m_listChosen, codeId, codeText, store->GetProductShowNameW(info.strSymbol));
  m_listChosen.Invalidate();
  m_listCategory.Invalidate();
  return TRUE;
}

// Searches by code from row 1, past the header, and returns right after the deletion, since the
// rows behind it have moved up. The caller updates m_chosenCodes.
BOOL CDlgMiniProduct::RemoveChosenRow(int codeId) {
  if (!m_listChosen.m_hWnd) return FALSE;
  for (int row = 1; row < m_listChosen.GetRowCount(); ++row)
    if (LONG(m_listChosen.GetCell(row, 0)->GetData()) == LONG(codeId)) {
      m_listChosen.DeleteRow(row);
      m_listChosen.Invalidate();
      return TRUE;
    }
  return FALSE;
}

void CDlgMiniProduct::OnAdd() {
  const int row = m_listCategory.m_hWnd ? m_listCategory.GetFocusCell().row : -1;
  // The focus can be nowhere (-1) or on the header (0); neither is a product.
  if (row < 1 || row >= m_listCategory.GetRowCount()) return;
  const int code = int(m_listCategory.GetCell(row, 0)->GetData());
  // Tested before AddChosenRow so that a full list brings the message; a refusal after this point
  // stays silent.
  if (ChosenCount() > kMaxChosen - 1) {
    ShowMessageBox(LanguageText(u"自选股最多只能添加20个，数量超出", u"自選股最多只能添加20個，數量超出", u"The watch list holds at most 20 products."), 0, m_hWnd);
    return;
  }
  if (AddChosenRow(code)) {
    m_chosenCodes.push_back(code);
    FillCategoryList();
  }
}

void CDlgMiniProduct::OnRemove() {
  const int row = m_listChosen.m_hWnd ? m_listChosen.GetFocusCell().row : -1;
  if (row < 0 || row >= m_listChosen.GetRowCount()) return;
  const int code = int(m_listChosen.GetCell(row, 0)->GetData());
  if (RemoveChosenRow(code)) {
    m_chosenCodes.remove(code);
    // With the code gone from m_chosenCodes, the product is offered again if it belongs to the
    // current tab and passes the other filters.
    FillCategoryList();
  }
}

void CDlgMiniProduct::OnTabChanged() {
  // The selection must be copied first: FillCategoryList would otherwise set the bar back to the
  // old tab.
  m_nCurTab = m_tabBar.m_nCurSel;
  FillCategoryList();
}

void CDlgMiniProduct::OnOK() {
  CZiXuan* watch = CData::GetInstance()->GetZiXuan();
  if (watch) {
    const CString block = MiniProductBlock();
    std::vector<int> before;
    watch->GetCodes(block, &before);
    std::vector<int> after;
    // The grid rows decide what the block will hold. With A, B, C stored and A, C, D in the grid,
    // B is removed, then AddCode is called for A, C and D.
    for (int row = 1; row < m_listChosen.GetRowCount(); ++row) after.push_back(int(m_listChosen.GetCell(row, 0)->GetData()));
    // Removed first, then added: codes already there keep their places.
    for (int code : before)
      if (std::find(after.begin(), after.end(), code) == after.end()) watch->RemoveCode(block, code);
    for (int code : after) watch->AddCode(block, code);
    // Written now, the lists stay in the store (the end of the session frees them).
    watch->WriteBlob();
  }
  EndDialog(IDOK);
}

void CDlgMiniProduct::OnCancel() { EndDialog(IDCANCEL); }

// ---------------------------------------------------------------------------------------------
// Layout, painting, messages

void CDlgMiniProduct::OnSize() {
  // WM_SIZE can arrive while the children are still being created; the message posted at the end
  // of OnInitDialog makes up for a layout skipped here.
  if (!m_tabBar.m_hWnd || !m_listCategory.m_hWnd || !m_listChosen.m_hWnd) return;
  m_tabBar.MoveWindow(14, 10, 235, kMiniProductTabHeight);
  m_rcCategory.SetRect(15, 35, 15 + kMiniProductListWidth, 35 + kMiniProductListHeight);
  m_rcChosen = m_rcCategory;
  // Category spans x 15 to 195; moved by 180 + 80 = 260, chosen spans 275 to 455. The gap between
  // them leaves room for the add and remove buttons.
  m_rcChosen.OffsetRect(kMiniProductListWidth + kMiniProductListGap, 0);
  m_listCategory.MoveWindow(&m_rcCategory);
  m_listChosen.MoveWindow(&m_rcChosen);
  PlaceOverTemplateControls(this, {{kAddId, &m_btnAdd}, {kRemoveId, &m_btnRemove},
                                   {IDOK, &m_btnOk}, {IDCANCEL, &m_btnCancel}});
  Invalidate();
}

void CDlgMiniProduct::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy mem(&dc, &client);
  mem.FillSolidRect(&client, MiniProductPalette(48));
  CBrush brush(MiniProductPalette(166));
  for (CRect frame : {m_rcCategory, m_rcChosen}) {
    if (frame.IsRectEmpty()) continue;
    // One pixel outwards puts the border just outside the grid window, which would otherwise cover
    // it. The rectangles are empty until the first OnSize and are skipped until then.
    frame.InflateRect(1, 1);
    mem.FrameRect(&frame, &brush);
  }
}

BOOL CDlgMiniProduct::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kMsgTabChanged: OnTabChanged(); break;
    case kMsgOk: OnOK(); break;
    case kMsgCancel: OnCancel(); break;
    case kMsgAdd: OnAdd(); break;
    case kMsgRemove: OnRemove(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND:
      // Reports the background as erased, because OnPaint fills the whole client area itself;
      // erasing first would only cause flicker.
      if (result) *result = 1;
      return TRUE;
    case WM_SIZE:
      // The base class handles the new size first, then the children are placed. Leaving the
      // switch by break sets the result to 0 and ends the handling.
      CDialog::OnWndMsg(msg, wParam, lParam, result);
      OnSize();
      break;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = 0;
  return TRUE;
}

BOOL CDlgMiniProduct::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
  if (notify && notify->hdr.code == UINT(NM_DBLCLK)) {
    // The sender's id is tested before row is read, since other controls send notifications that
    // lack the grid's extra fields. Row 0 is the header, so a double-click there goes on to the
    // base class.
    if (notify->hdr.idFrom == kCategoryListId && notify->row >= 1 && notify->row < m_listCategory.GetRowCount()) {
      const int code = int(m_listCategory.GetCell(notify->row, 0)->GetData());
      if (AddChosenRow(code)) {
        m_chosenCodes.push_back(code);
        FillCategoryList();
      } else if (ChosenCount() >= kMaxChosen) {
        ShowMessageBox(LanguageText(u"自选股最多只能添加20个，数量超出", u"自選股最多只能添加20個，數量超出", u"The watch list holds at most 20 products."), 0, m_hWnd);
      }
      if (result) *result = 0;
      return TRUE;
    }
    if (notify->hdr.idFrom == kChosenListId && notify->row >= 1 && notify->row < m_listChosen.GetRowCount()) {
      const int code = int(m_listChosen.GetCell(notify->row, 0)->GetData());
      // A double-click on a chosen row has the same effect as OnRemove, but takes the row from the
      // notification instead of the focus.
      if (RemoveChosenRow(code)) {
        m_chosenCodes.remove(code);
        FillCategoryList();
      }
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

HBRUSH CDlgMiniProduct::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  // Kept with the dialog: the brush lives until the next colour request or the dialog's end.
  m_background.DeleteObject();
  // The same palette entry as the fill in OnPaint, so the label blends into the dialog;
  // transparent text mode keeps the text from painting a box of its own.
  m_background.CreateSolidBrush(MiniProductPalette(48));
  if (dc) {
    dc->SetTextColor(MiniProductPalette(89));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
