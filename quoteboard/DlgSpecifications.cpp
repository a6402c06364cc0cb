#include "quoteboard/DlgSpecifications.h"

#include <algorithm>
#include <vector>

#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/GridPublic.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/SystemInfo.h"
#include "trading/QuoteBoardSeam.h"

namespace {

using DlgSpecificationsD = CDlgSpecifications;

constexpr int kDlgSpecificationsTextEntry = 89;
constexpr int kDlgSpecificationsBackgroundEntry = 177;
constexpr COLORREF kDlgSpecificationsNoteText = 0x0001FE;
// The note's red on a dark background: the light skin's red there reads at a contrast of 2 : 1;
// this one at 4.9 : 1 on the dark skin's grey.
constexpr COLORREF kDlgSpecificationsNoteTextOnDark = RGB(0xFF, 0xB0, 0xB0);
constexpr COLORREF kSelectedBack = 0xFAD4BB;
constexpr COLORREF kLevelMarginText = 0xEE8541;
constexpr COLORREF kLevelBack = 0xFFF0E6;
constexpr COLORREF kLevelText = 0x000000;
constexpr UINT kSplitFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 0x8024
constexpr int kTipWidth = 1000;
constexpr int kButtonFrames = 2;
constexpr int kBlankButtonWidth = 28;
constexpr int kBlankButtonHeight = 14;
// The grid's place and its columns' least widths; the columns share 321 pixels of its 340 (the
// rest is its frame and the scroll bar).
constexpr int kGridLeft = 5, kGridTop = 40, kGridWidth = 340, kGridHeight = 510;
constexpr int kItemWidth = 105, kValueWidth = 216;

// Moves a control of the dialog by (dx, dy) and widens it by `grow`.
void ShiftChild(CWnd* child, int dx, int dy, int grow = 0) {
  if (!child || !child->GetParent()) return;
  CRect r;
  child->GetWindowRect(&r);
  child->GetParent()->ScreenToClient(&r);
  child->MoveWindow(r.left + dx, r.top + dy, r.Width() + grow, r.Height());
}

DialogTemplate SpecificationTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 229, 388};
  t.fontPoints = 8;
  t.Add(u"Button", u"确定", IDOK, 82, 371, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.Add(u"Static", u"", DlgSpecificationsD::kTitleId, 5, 7, 194, 12, SS_LEFT);
  t.Add(u"Static", u"", DlgSpecificationsD::kNoteId, 9, 351, 213, 13, SS_LEFT);
  return t;
}

COLORREF DlgSpecificationsPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

void RegisterSpecificationsDialog() {
  SetSpecificationsDialog([](int productId, const std::string& sheet, HWND) {
    CDlgSpecifications dialog;
    dialog.m_nProductId = productId;
    dialog.SetReplyText(sheet);
    dialog.DoModal();
  });
}

CDlgSpecifications::CDlgSpecifications() : CDialog(kTemplateId, nullptr) {
  RegisterDialogTemplate(kTemplateId, SpecificationTemplate);
  LoadButtonBitmap();
}

CDlgSpecifications::~CDlgSpecifications() = default;

void CDlgSpecifications::LoadButtonBitmap() {
  const CString path = FormatString(u"%s\\cell-right-btn.bmp", GetImageFolder(0));
  if (HGDIOBJ loaded = LoadImageW(nullptr, path.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)) {
    m_buttonBitmap.Attach(loaded);
    return;
  }
  // Without the picture the button is a blank (white, keyed out) strip, so it still toggles.
  const std::vector<DWORD> white(std::size_t(kBlankButtonWidth * kBlankButtonHeight), 0xFFFFFFFF);
  m_buttonBitmap.CreateBitmap(kBlankButtonWidth, kBlankButtonHeight, 1, 32, white.data());
}

BOOL CDlgSpecifications::OnInitDialog() {
  CDialog::OnInitDialog();
  InitGrid();
  SetWindowText(m_strCaption);
  SetDlgItemText(kTitleId, m_strTitle);
  SetDlgItemText(IDOK, LoadTextRes(23711));
  SetDlgItemText(kNoteId, LoadTextRes(64600));
  ShowSpecification(std::string(m_strReply));
  KeepOnScreen();
  return TRUE;
}

void CDlgSpecifications::KeepOnScreen() {
  // The window and the title bar the window manager puts above it within the work area: its 388
  // dialog units and the bar are taller than a screen of 640 rows, which hid the OK button. The
  // grid gives up rows (it scrolls), the note and OK move up with its end, and the window is placed
  // with its title bar on the screen.
  CRect work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (work.Height() <= 0) return;
  CRect window;
  GetWindowRect(&window);
  const int title = GetSystemMetrics(SM_CYCAPTION), frame = title + 2 * GetSystemMetrics(SM_CYFRAME);
  CRect grid;
  m_grid.GetWindowRect(&grid);
  ScreenToClient(&grid);
  const int cut = std::clamp(window.Height() + frame - work.Height(), 0, std::max(0, grid.Height() - 4 * kRowHeight));
  if (cut > 0) {
    m_grid.MoveWindow(grid.left, grid.top, grid.Width(), grid.Height() - cut);
    for (UINT id : {UINT(kNoteId), UINT(IDOK)}) ShiftChild(GetDlgItem(int(id)), 0, -cut);
    m_grid.ResetScrollBars();
  }
  const int height = window.Height() - cut;
  const int top = std::max<int>(work.top + title, std::min<int>(window.top, work.bottom - height - (frame - title)));
  MoveWindow(window.left, top, window.Width(), height);
}

void CDlgSpecifications::InitGrid() {
  if (!m_grid.Create(CRect(), this, kGridId)) return;
  CStringArray names;
  names.Add(LoadTextRes(63300));
  names.Add(LoadTextRes(63303));
  CGridPublic::GetInstance()->InitGrid(names, &m_grid);
  CPublicDraw::GetInstance()->ApplyGridStyle(&m_grid);
  m_grid.MoveWindow(kGridLeft, kGridTop, kGridWidth, kGridHeight);
  m_grid.ShowWindow(SW_SHOW);
  m_grid.SetColumnWidth(0, kItemWidth);
  m_grid.SetColumnWidth(1, kValueWidth);
}

void CDlgSpecifications::FitColumns() {
  // Each column as wide as its widest text in the interface language (the English items are longer
  // than 105 pixels), the values taking what the items leave; where both need more than the grid
  // has, the grid and the window widen, within the screen's work area.
  const auto needed = [&](int col) {
    m_grid.AutoSizeColumn(col, GRID_AUTOSIZE_HEADER | GRID_AUTOSIZE_DATA, FALSE);
    return m_grid.GetColumnWidth(col);
  };
  const int items = std::max(kItemWidth, needed(0));
  int values = std::max(kValueWidth + kItemWidth - items, needed(1));
  int extra = items + values - (kItemWidth + kValueWidth);
  CRect window;
  GetWindowRect(&window);
  CRect work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (extra > 0 && work.Width() > 0) {
    extra = std::min(extra, std::max(0, work.Width() - window.Width()));
    values = kItemWidth + kValueWidth + extra - items;
  }
  m_grid.SetColumnWidth(0, items);
  m_grid.SetColumnWidth(1, values);
  if (extra > 0) {
    const int width = window.Width() + extra;
    const int left = work.Width() > 0 ? std::max<int>(work.left, std::min<int>(window.left - extra / 2, work.right - width))
                                      : window.left - extra / 2;
    MoveWindow(left, window.top, width, window.Height());
    m_grid.MoveWindow(kGridLeft, kGridTop, kGridWidth + extra, kGridHeight);
    for (UINT id : {UINT(kTitleId), UINT(kNoteId)}) ShiftChild(GetDlgItem(int(id)), 0, 0, extra);
    ShiftChild(GetDlgItem(IDOK), extra / 2, 0);
  }
  m_grid.ResetScrollBars();
}

void CDlgSpecifications::AddRow(const CString& label, const CString& value, int row) {
  if (!m_grid.m_hWnd) return;
  const int at = m_grid.InsertRow(label, row);
  if (at < 0) return;
  m_grid.SetItemText(at, 0, label);
  m_grid.SetItemText(at, 1, value);
  m_grid.SetRowHeight(at, kRowHeight);
  for (int col = 0; col < 2; ++col) m_grid.SetItemSelectedBkColour(at, col, kSelectedBack);
  m_grid.SetItemToolTip(at, 1, TRUE, value, m_grid.toolTipDelay);
  m_grid.toolTip.SetMaxTipWidth(kTipWidth);
}

void CDlgSpecifications::ShowSpecification(const std::string& json) {
  if (!m_grid.m_hWnd) return;
  ISpecificationContext& context = m_pContext ? *m_pContext : StoreSpecificationContext();
  const SpecificationSheet sheet = BuildSpecificationRows(json, m_nProductId, context);
  if (!sheet.valid) return;
  m_grid.DeleteNonFixedRows();
  for (const SpecificationRow& r : sheet.rows) {
    const int row = m_grid.GetRowCount();
    AddRow(r.label, r.value, row);
    if (row >= m_grid.GetRowCount()) continue;
    CGridCellBase* value = m_grid.GetCell(row, 1);
    switch (r.kind) {
      case SpecificationRow::kLevelMargin:
        m_grid.SetItemFgColour(row, 1, kLevelMarginText);
        if (r.levelCount > 0 && value)
          value->SetToggleIcon(r.levelCount, m_buttonBitmap, kButtonFrames, FALSE);
        break;
      case SpecificationRow::kLevelHeader:
      case SpecificationRow::kLevel:
        for (int col = 0; col < 2; ++col) m_grid.SetItemBkColour(row, col, kLevelBack);
        if (value) value->SetSplitText(u"|", kLevelText, kLevelText, kSplitFormat, kSplitFormat);
        break;
      default: break;
    }
  }
  m_strCaption = sheet.caption;
  m_strTitle = sheet.title;
  SetWindowText(m_strCaption);
  SetDlgItemText(kTitleId, m_strTitle);
  FitColumns();
  m_grid.Invalidate();
}

void CDlgSpecifications::OnCellButton(int row, int col) {
  const CGridCellBase* cell = m_grid.GetCell(row, col);
  if (!cell) return;
  // The header row and the level rows below the margin row.
  const int rows = cell->GetToggleTag() + 1;
  if (m_grid.GetRowCount() > row + rows) {
    for (int r = row + 1; r <= row + rows; ++r)
      m_grid.SetRowHeight(r, m_grid.GetRowHeight(r) == 0 ? kRowHeight : 0);
  }
  m_grid.ResetScrollBars();
  m_grid.Invalidate();
}

BOOL CDlgSpecifications::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
  const UINT code = notify ? notify->hdr.code : 0;
  if (notify && notify->hdr.idFrom == kGridId &&
      (code == UINT(GVN_TOGGLECLICK) || code == UINT(NM_CLICK) || code == UINT(NM_DBLCLK))) {
    if (code == UINT(GVN_TOGGLECLICK)) OnCellButton(notify->row, notify->column);
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

HBRUSH CDlgSpecifications::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC && ctlColor != CTLCOLOR_DLG) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  m_background.DeleteObject();
  m_background.CreateSolidBrush(DlgSpecificationsPalette(kDlgSpecificationsBackgroundEntry));
  // The dialog takes the statics' background, so their texts read on it.
  if (dc && ctlColor == CTLCOLOR_STATIC) {
    dc->SetBkMode(TRANSPARENT);
    const COLORREF back = DlgSpecificationsPalette(kDlgSpecificationsBackgroundEntry);
    const bool dark = GetRValue(back) * 299 + GetGValue(back) * 587 + GetBValue(back) * 114 < 128 * 1000;
    const COLORREF note = dark ? kDlgSpecificationsNoteTextOnDark : kDlgSpecificationsNoteText;
    dc->SetTextColor(wnd && wnd->GetDlgCtrlID() == int(kNoteId) ? note : DlgSpecificationsPalette(kDlgSpecificationsTextEntry));
  }
  return m_background;
}
