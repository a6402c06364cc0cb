#include "quoteboard/DlgSpecifications.h"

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
#include "trading/QuoteBoardSeam.h"

namespace {

using DlgSpecificationsD = CDlgSpecifications;

constexpr int kDlgSpecificationsTextEntry = 89;
constexpr int kDlgSpecificationsBackgroundEntry = 177;
constexpr COLORREF kDlgSpecificationsNoteText = 0x0001FE;
constexpr COLORREF kSelectedBack = 0xFAD4BB;
constexpr COLORREF kLevelMarginText = 0xEE8541;
constexpr COLORREF kLevelBack = 0xFFF0E6;
constexpr COLORREF kLevelText = 0x000000;
constexpr UINT kSplitFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 0x8024
constexpr int kTipWidth = 1000;
constexpr int kButtonFrames = 2;
constexpr int kBlankButtonWidth = 28;
constexpr int kBlankButtonHeight = 14;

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
  return TRUE;
}

void CDlgSpecifications::InitGrid() {
  if (!m_grid.Create(CRect(), this, kGridId)) return;
  CStringArray names;
  names.Add(LoadTextRes(63300));
  names.Add(LoadTextRes(63303));
  CGridPublic::GetInstance()->InitGrid(names, &m_grid);
  CPublicDraw::GetInstance()->ApplyGridStyle(&m_grid);
  m_grid.MoveWindow(5, 40, 340, 510);
  m_grid.ShowWindow(SW_SHOW);
  m_grid.SetColumnWidth(0, 105);
  m_grid.SetColumnWidth(1, 216);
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
  m_grid.ResetScrollBars();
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
    dc->SetTextColor(wnd && wnd->GetDlgCtrlID() == int(kNoteId) ? kDlgSpecificationsNoteText : DlgSpecificationsPalette(kDlgSpecificationsTextEntry));
  }
  return m_background;
}
