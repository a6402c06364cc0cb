/*
 * Fills and runs a product lookup dialog. Set-up reads category ids from the client configuration
 * and gives each accepted one a tab; a tab's positions then lead through the category store to
 * codes, and through the dictionary to entries that become grid rows. A row's first cell holds an
 * index into the kept entry copies, which is how OnOK gets from the focused row back to a product.
 * Tab bar and skinned buttons report by window messages that OnWndMsg routes to the handlers. The
 * mode has to be set before the dialog opens, because set-up picks caption and first tab from it.
 */
#include "quoteboard/DlgProduct.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PinyinInitials.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ListCtrl.h"
#include "platform/win/qt/Static.h"
#include "quoteboard/QuoteBoardTrading.h"
#include "trading/TradeDataReader.h"

namespace {

using D = CDlgProduct;

// Indexes into the colour manager's palette. The tab bar and the grid receive their colours when
// they or their rows are set up, while OnPaint and OnCtlColor look theirs up again on each call.
constexpr int kDlgProductBackgroundEntry = 48;
constexpr int kDlgProductTextEntry = 89;
constexpr int kTabBackEntry = 90;
constexpr int kTabSelBackEntry = 91;
constexpr int kGridBackEntry = 94;
constexpr int kHeaderTextEntry = 96;
constexpr int kDlgProductRowTextEntry = 98;
constexpr int kSelectedBackEntry = 100;
constexpr int kTabSelLineEntry = 148;
constexpr int kTabTextEntry = 151;
constexpr int kTabSelTextEntry = 152;
constexpr int kFrameEntry = 166;
constexpr DWORD kTabBarStyle = 0x56002800;
constexpr int kTabHeight = 25;
constexpr UINT kHeaderFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 0x8024
constexpr int kHeaderHeight = 26;
constexpr int kDlgProductColumnWidths[3] = {80, 150, 150};
constexpr UINT kColumnTitles[3] = {101, 102, 103};
// Two categories always get a tab, tradable codes or not.
constexpr std::uint32_t kAlwaysShown[2] = {0x80301, 0x80302};
// Compared with byType[0] in PassesTradeTest, while kClassOne below is compared with byType[2] in
// OnOK: they are values of two different fields.
constexpr BYTE kTradeProductKind = 3;
constexpr BYTE kClassOne = 1;

// Positions here are dialog units, unlike the pixel layout in OnSize. The four plain buttons are
// hidden during set-up but still matter, as OnSize passes their ids to place the skinned buttons.
DialogTemplate LookupTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 277, 228};
  t.caption = u"代码对照";
  t.fontPoints = 8;
  t.Add(u"SysTabControl32", u"", D::kTabBarId, 7, 103, 262, 40, 0);
  t.Add(u"SysListView32", u"", D::kGridId, 7, 20, 253, 80, WS_BORDER | LVS_REPORT);
  t.Add(u"Static", u"输入查询：", D::kQueryLabelId, 10, 186, 56, 8, SS_LEFT);
  t.Add(u"Edit", u"", D::kQueryEditId, 68, 184, 52, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Button", u"查询", D::kQueryId, 123, 183, 42, 16, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.Add(u"Button", u"下一页", D::kNextId, 228, 183, 42, 16, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"上一页", D::kPrevId, 181, 183, 42, 16, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"确定", IDOK, 228, 207, 42, 16, WS_TABSTOP | BS_PUSHBUTTON);
  // The two stand-ins are not shown: the created tab bar and grid take their places.
  for (DialogItem& item : t.items)
    if (item.id == D::kTabBarId || item.id == D::kGridId) item.style &= ~DWORD(WS_VISIBLE);
  return t;
}

COLORREF DlgProductPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

BYTE CompanyMask() { return BYTE(CClientConfig::GetInstance()->GetConfigInt(1) & 0xFF); }

// One shared bit is enough: attribute 0x06 passes a mask of 0x04 but not one of 0x01. A mask of 0
// refuses every entry.
bool OfferedToCompany(const CodeDictItem& entry, BYTE mask) { return (entry.byAttrA & mask) != 0; }

// A trade product needs its product with its information; anything else has to be tradable.
bool PassesTradeTest(const CodeDictItem& entry) {
  IQuoteBoardTrading& trading = QuoteBoardTrading();
  if (entry.byType[0] == kTradeProductKind) {
    const ProductEntry* product = trading.FindProduct(entry.nCodeId);
    // FindProduct can return null, so the pointer is tested before its symbol is read.
    return product && product->symbol;
  }
  return trading.IsSymbolTradableByName(entry.nCodeId, nullptr);
}

CDict* Dict() { return CData::GetInstance()->GetDict(); }
CFenLei* FenLei() { return CData::GetInstance()->GetFenLei(); }

}  // namespace

CDlgProduct::CDlgProduct(CWnd* parent) : CDialog(kTemplateId, parent) {
  // The base class receives just the template number, so the builder has to be registered under it
  // before the dialog is opened.
  RegisterDialogTemplate(kTemplateId, LookupTemplate);
  m_strCaption = LoadLangString(107);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

CDlgProduct::~CDlgProduct() = default;

// ---------------------------------------------------------------------------------------------
// Set-up

BOOL CDlgProduct::OnInitDialog() {
  CDialog::OnInitDialog();
  switch (m_nMode) {
    case kModeClassOne:
    case kModeNotClassOne:
    case kModeChart: m_strCaption = LoadLangString(4941); break;
    case kModeOverlay: m_strCaption = LoadLangString(4942); break;
    default: m_strCaption = LoadLangString(107); break;
  }
  // The mode for products outside class 1 starts on the second tab. The bar itself follows later,
  // when FillBlockList finds its selection different from m_nCurTab.
  m_nCurTab = m_nMode == kModeNotClassOne ? 1 : 0;
  SetFont(&m_font, FALSE);

  // Created with an empty rectangle, like the buttons and the grid below; OnSize gives them their
  // places.
  if (m_tabBar.Create(nullptr, nullptr, kTabBarStyle, CRect(), this, kTabBarId)) {
    m_tabBar.m_nNotifyMsg = kTabChanged;
    m_tabBar.m_clrBk = DlgProductPalette(kTabBackEntry);
    m_tabBar.m_clrSelBk = DlgProductPalette(kTabSelBackEntry);
    m_tabBar.m_clrSelLine = DlgProductPalette(kTabSelLineEntry);
    m_tabBar.m_clrText = DlgProductPalette(kTabTextEntry);
    m_tabBar.m_clrTextSel = DlgProductPalette(kTabSelTextEntry);
    m_tabBar.m_clrLine = DlgProductPalette(kFrameEntry);
    m_tabBar.m_nItemHeight = kTabHeight;
    m_tabBar.SetCurSel(0);
    m_tabBar.ShowWindow(SW_SHOW);
  }

  struct Skinned {
    CPngButtonEx& button;
    CString text;
    UINT id, message;
  } buttons[] = {{m_btnOk, LoadTextRes(23711), IDOK, kOkMessage},
                 {m_btnQuery, LoadLangString(108), kQueryId, kQueryMessage},
                 {m_btnPrev, LoadLangString(33547), kPrevId, kPrevMessage},
                 {m_btnNext, LoadLangString(33548), kNextId, kNextMessage}};
  for (Skinned& s : buttons) {
    // A button that could not be created keeps a null window handle, which EnableButton checks for
    // later.
    if (!s.button.Create(s.text, CRect(), this, s.id, s.message)) continue;
    SkinPngButton(this, &s.button);
    // The button keeps a pointer, not a copy, so the font is a member that lives as long as the
    // dialog.
    s.button.m_pFont = &m_font;
  }

  // Runs after the tab bar is created, because it adds the tabs while it collects the categories.
  LoadCategories();

  if (m_grid.Create(CRect(), this, kGridId)) {
    InitGrid();
    m_grid.ShowWindow(SW_SHOW);
  }

  SetDlgItemText(kQueryLabelId, LoadLangString(107));
  for (UINT id : {kQueryId, kPrevId, kNextId, UINT(IDOK)})
    for (const Skinned& s : buttons)
      if (s.id == id)
        if (HWND plain = FindTemplateControl(this, id, s.button.m_hWnd)) ::ShowWindow(plain, SW_HIDE);
  EnableButton(m_btnPrev, FALSE);
  SetWindowText(m_strCaption);

  FillBlockList();
  CenterWindow();
  // A WM_SIZE that arrives before the tab bar and grid exist is ignored by OnSize, so another is
  // posted to lay the controls out once set-up is done.
  PostMessage(WM_SIZE);
  return TRUE;
}

void CDlgProduct::LoadCategories() {
  m_categories.clear();
  for (int n = 1;; ++n) {
    const int id = ReadClientIniInt(u"SELECTBLOCK", FormatString(u"blockid%d", n), 0);
    // A missing key also reads as 0, so a gap ends the list: with blockid1, blockid2 and blockid4
    // set, the fourth is not reached. A hidden block is merely skipped.
    if (id == 0) break;
    if (ReadClientIniInt(u"SELECTBLOCK", FormatString(u"blockshow%d", n), 1) == 0) continue;
    const std::uint32_t category = std::uint32_t(id);
    const bool always = category == kAlwaysShown[0] || category == kAlwaysShown[1];
    if (!always && FenLei()->CountTradableCodes(category) < 1) continue;
    m_categories.push_back(category);
    // The name is looked up by the configuration number n, not by the tab's index. If block 1 is
    // hidden and block 2 shown, tab 0 carries the name of block 2. Category and tab are added in
    // the same pass so that their indexes agree.
    if (m_tabBar.m_hWnd) m_tabBar.AddItem(CClientConfig::GetInstance()->GetSelectBlockName(n), TRUE);
  }
}

void CDlgProduct::InitGrid() {
  m_grid.gridBkColour = DlgProductPalette(kGridBackEntry);
  m_grid.editable = FALSE;
  m_grid.singleRowSelection = TRUE;
  m_grid.scrollBarBelowHeader = FALSE;  // the bar runs beside the header row too
  m_grid.SetListMode(TRUE);
  m_grid.fixedRowDefault.SetTextClr(DlgProductPalette(kHeaderTextEntry));
  m_grid.fixedRowDefault.SetBackClr(DlgProductPalette(kGridBackEntry));
  m_grid.defaultCell.SetSelBackClr(DlgProductPalette(kSelectedBackEntry));
  // The grid reports a failed allocation itself; the set-up then stops.
  if (!m_grid.SetRowCount(0) || !m_grid.SetColumnCount(3) || !m_grid.SetFixedRowCount(1) ||
      !m_grid.SetFixedColumnCount(0))
    return;
  LOGFONTW font{};
  m_font.GetLogFont(&font);
  // Row 0 is the fixed header, so products start at row 1; OnOK relies on this when it refuses row
  // 0.
  for (int col = 0; col < 3; ++col) {
    GridItem item;
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.row = 0;
    item.column = col;
    item.text = LoadLangString(kColumnTitles[col]);
    item.format = kHeaderFormat;
    m_grid.SetItem(&item);
    m_grid.SetItemFont(0, col, &font);
    m_grid.SetColumnWidth(col, kDlgProductColumnWidths[col]);
  }
  m_grid.SetRowHeight(0, kHeaderHeight);
  m_grid.ResetScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Rows

std::uint32_t CDlgProduct::CategoryOf(int tab) const {
  // An index outside the list, such as -1 for no selection, gives category 0 instead of reading
  // past the vector.
  return tab >= 0 && tab < int(m_categories.size()) ? m_categories[std::size_t(tab)] : 0;
}

void CDlgProduct::DeleteRows() {
  if (m_grid.m_hWnd) m_grid.DeleteNonFixedRows();
}

void CDlgProduct::FillBlockList() {
  // Brings the bar in line when the tab was chosen by code. After a user's click both values
  // already agree and the bar is left alone.
  if (m_tabBar.m_hWnd && m_nCurTab != m_tabBar.m_nCurSel && m_nCurTab != -1) m_tabBar.SetCurSel(m_nCurTab);
  const std::uint32_t category = CategoryOf(m_nCurTab);
  // Up to 100 codes fit on one page, so Next goes off at a count of 100 but is left as it is at
  // 101.
  if (FenLei()->GetCount(category) < kPageSize + 1) EnableButton(m_btnNext, FALSE);
  DeleteRows();
  const BYTE mask = CompanyMask();
  // Every position up to the end of the current page, as the first filling always did.
  for (int p = 0; p <= m_nPageStart + kPageSize - 1; ++p) {
    // Positions are counted, not rows: empty positions and filtered entries still use up the page,
    // so 100 positions can give fewer than 100 rows.
    const int code = FenLei()->GetCodeAt(category, p);
    if (code == 0) continue;
    CodeDictItem entry;
    // GetOneDict has to come first, since it fills the entry that the company test reads.
    if (!Dict()->GetOneDict(code, &entry) || !OfferedToCompany(entry, mask)) continue;
    if (!PassesTradeTest(entry)) continue;
    AddProductRow(entry, GetPinyinInitials(entry.strNameGB.GetString()));
  }
  if (m_grid.m_hWnd) m_grid.Invalidate();
}

void CDlgProduct::AddProductRow(const CodeDictItem& entry, const CString& initials) {
  if (!m_grid.m_hWnd) return;
  const int row = m_grid.InsertRow(u"", -1);
  if (row < 0) return;
  // The dictionary code is the default. For an entry the trading store knows, the converted
  // futures code replaces it or, if conversion fails, the last part of the product's name.
  CString symbol = entry.strCode;
  if (const ProductEntry* product = QuoteBoardTrading().FindProduct(entry.nCodeId)) {
    CString converted;
    symbol = ConvertFuturesCode(&converted, entry.strNameEn) ? converted : AfterLastSlash(CString(product->name));
  }
  m_grid.SetItemText(row, 0, symbol);
  m_grid.SetItemText(row, 1, entry.strName);
  m_grid.SetItemText(row, 2, initials);
  for (int col = 0; col < 3; ++col) {
    m_grid.SetItemBkColour(row, col, DlgProductPalette(kGridBackEntry));
    m_grid.SetItemFgColour(row, col, DlgProductPalette(kDlgProductRowTextEntry));
    m_grid.SetItemSelectedBkColour(row, col, DlgProductPalette(kSelectedBackEntry));
  }
  // The caller's entry is a local or a map element that soon goes away, so the row needs its own
  // copy. Each copy is allocated separately, so m_pSelected stays valid when the vector grows.
  m_keptEntries.push_back(std::make_unique<CodeDictItem>(entry));
  // Deleting rows leaves the copies in place, so indexes keep counting: after a first list of 80
  // rows, the next row added gets 80.
  m_grid.SetItemData(row, 0, LONG(m_keptEntries.size() - 1));
  m_grid.SetModified(TRUE, row, 0);
  m_grid.Invalidate();
}

void CDlgProduct::ListPage(std::uint32_t category, int first) {
  for (int p = first; p < first + kPageSize; ++p) {
    const int code = FenLei()->GetCodeAt(category, p);
    if (code == 0) continue;
    CodeDictItem entry;
    if (Dict()->GetOneDict(code, &entry)) AddProductRow(entry, GetPinyinInitials(entry.strNameGB.GetString()));
  }
}

void CDlgProduct::OnTabChanged() {
  // Taken over before the refill; otherwise FillBlockList would see a difference and set the bar
  // back to the old tab.
  m_nCurTab = m_tabBar.m_nCurSel;
  FillBlockList();
}

void CDlgProduct::OnQuery() {
  CString text;
  GetDlgItemText(kQueryEditId, text);
  // One character from 0xA0 up, such as a Chinese one, refuses the whole query. The check runs
  // before anything is deleted, so the present list stays.
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= 0xA0) {
      ShowMessageBox(LoadLangString(4936), 0, m_hWnd);
      return;
    }
  // An empty query leaves the search results and shows the current tab's products again.
  if (text.IsEmpty()) {
    DeleteRows();
    FillBlockList();
    return;
  }
  SearchProducts(text);
}

void CDlgProduct::SearchProducts(const CString& text) {
  DeleteRows();
  std::map<CString, CodeDictItem> found;
  Dict()->CollectItems(text.GetString(), &found);
  const BYTE mask = CompanyMask();
  // The map yields the matches in key order. Here an entry must have a product in the trading
  // store, whatever its kind, and be offered to the company.
  for (const auto& [codeText, entry] : found) {
    if (!QuoteBoardTrading().FindProduct(entry.nCodeId) || !OfferedToCompany(entry, mask)) continue;
    AddProductRow(entry, GetPinyinInitials(entry.strNameGB.GetString()));
  }
  // All matches are listed at once, so there are no pages to turn.
  EnableButton(m_btnPrev, FALSE);
  EnableButton(m_btnNext, FALSE);
}

void CDlgProduct::OnNextPage() {
  EnableButton(m_btnPrev, TRUE);
  m_nPageStart += kPageSize;
  DeleteRows();
  const std::uint32_t category = CategoryOf(m_tabBar.m_nCurSel);
  const int count = FenLei()->GetCount(category);
  if (m_nPageStart > count) {
    EnableButton(m_btnNext, FALSE);
    return;
  }
  ListPage(category, m_nPageStart);
  // With 250 codes, the page from 100 leaves Next on (200 is not above 250), and the page from 200
  // turns it off (300 is).
  if (m_nPageStart + kPageSize > count) EnableButton(m_btnNext, FALSE);
}

void CDlgProduct::OnPrevPage() {
  EnableButton(m_btnNext, TRUE);
  m_nPageStart -= kPageSize;
  DeleteRows();
  if (m_nPageStart < 0) {
    EnableButton(m_btnPrev, FALSE);
    return;
  }
  ListPage(CategoryOf(m_tabBar.m_nCurSel), m_nPageStart);
  // Going back from 200 to 100 keeps Prev on, as 100 - 100 is not negative; the step to 0 turns it
  // off.
  if (m_nPageStart - kPageSize < 0) EnableButton(m_btnPrev, FALSE);
}

void CDlgProduct::EnableButton(CPngButtonEx& button, BOOL enable) {
  if (button.m_hWnd) button.EnableButton(enable);
}

// ---------------------------------------------------------------------------------------------
// Taking a row

void CDlgProduct::OnOK() {
  // Browsing takes no product: the dialog closes and m_pSelected is not touched.
  if (m_nMode == kModeBrowse) {
    EndDialog(IDOK);
    return;
  }
  const int row = m_grid.m_hWnd ? m_grid.GetFocusCell().row : -1;
  // The index is read from column 0, whichever column has the focus. No focus, the header row or a
  // row past the end gives -1 and leads to the message below.
  const int index = row > 0 && row < m_grid.GetRowCount() ? int(m_grid.GetCell(row, 0)->GetData()) : -1;
  if (index < 0 || index >= int(m_keptEntries.size())) {
    ShowMessageBox(LoadLangString(4937), 0, m_hWnd);
    return;
  }
  m_pSelected = m_keptEntries[std::size_t(index)].get();
  const BYTE productClass = m_pSelected->byType[2];
  // This test and the next are opposites, each bound to its own mode; the chart and overlay modes
  // accept either class. A refusal leaves the dialog open for another choice.
  if (m_nMode == kModeClassOne && productClass != kClassOne) {
    ShowMessageBox(LoadLangString(4938), 0, m_hWnd);
    return;
  }
  if (m_nMode == kModeNotClassOne && productClass == kClassOne) {
    ShowMessageBox(LoadLangString(4939), 0, m_hWnd);
    return;
  }
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------
// Layout, painting, messages

void CDlgProduct::OnSize() {
  if (!m_tabBar.m_hWnd || !m_grid.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_tabBar.MoveWindow(10, 10, client.Width() - 20, kTabHeight);
  // The top, 35, is the tab bar's top of 10 plus its height of 25. The sides lie one pixel inside
  // the bar's, leaving room for the frame: in a client 400 wide the bar spans 10 to 390 and the
  // grid 11 to 389.
  m_rcGrid.SetRect(11, 35, client.Width() - 11, client.Height() - 84);
  m_grid.MoveWindow(&m_rcGrid);
  PlaceOverTemplateControls(this, {{kQueryId, &m_btnQuery}, {kPrevId, &m_btnPrev},
                                   {IDOK, &m_btnOk}, {kNextId, &m_btnNext}});
  Invalidate();
}

void CDlgProduct::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy mem(&dc, &client);
  mem.FillSolidRect(&client, DlgProductPalette(kDlgProductBackgroundEntry));
  // The frame goes one pixel outside the grid's rectangle, where the grid window does not cover
  // it. It uses the rectangle OnSize stored, hence the Invalidate there.
  CRect frame = m_rcGrid;
  frame.InflateRect(1, 1);
  CBrush brush(DlgProductPalette(kFrameEntry));
  mem.FrameRect(&frame, &brush);
}

BOOL CDlgProduct::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kOkMessage: OnOK(); break;
    case kTabChanged: OnTabChanged(); break;
    case kQueryMessage: OnQuery(); break;
    case kPrevMessage: OnPrevPage(); break;
    case kNextMessage: OnNextPage(); break;
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area itself, so erasing first would just add flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return TRUE;
    case WM_SIZE:
      // The base class handles the size first, then the controls are placed.
      CDialog::OnWndMsg(msg, wParam, lParam, result);
      OnSize();
      break;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  *result = 0;
  return TRUE;
}

BOOL CDlgProduct::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kGridId && hdr->code == UINT(NM_DBLCLK)) {
    // In browse mode a double click is consumed without effect, whereas OnOK would close the
    // dialog.
    if (m_nMode != kModeBrowse) OnOK();
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

HBRUSH CDlgProduct::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  // The brush is a member because Windows still uses the returned handle after this call. The old
  // one is deleted before the new one is made, so repeated calls do not pile up GDI objects.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(DlgProductPalette(kDlgProductBackgroundEntry));
  if (dc) {
    dc->SetTextColor(DlgProductPalette(kDlgProductTextEntry));
    // Transparent text lets the brush colour show behind the letters.
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
