/*
 * Stores a text cell's own format, font, margin and edit settings, and runs its in-place editor.
 * The format, font and margin getters try the cell's own value first, then the grid's default
 * cell, and give 0 or null when there is none. Edit opens an editor from those resolved values,
 * and while it is open further calls only pass it characters. EndEdit asks the editor to finish;
 * the editing flag and the pointer are cleared in OnEndEdit.
 */
#include "controls/grid/GridCell.h"

#include "controls/grid/GridDefaultCell.h"
#include "platform/win/CrtNumbers.h"

CGridCell::CGridCell() { CGridCell::Reset(); }
CGridCell::~CGridCell() = default;

void CGridCell::SetFont(const LOGFONTW* font) {
  if (!font) {
    m_plfFont.reset();
    return;
  }
  if (!m_plfFont) m_plfFont = std::make_unique<LOGFONTW>();
  *m_plfFont = *font;
}

void CGridCell::SetIcon(HBITMAP icon, BOOL beforeText) {
  m_icon = ImageOfBitmap(icon);
  // Any non-zero BOOL becomes 1 first, because narrowing 0x100 straight to a BYTE would give 0.
  m_bIconBeforeText = beforeText ? 1 : 0;
}

void CGridCell::SetButtonBitmap(HBITMAP strip, int, BOOL fourStates) {
  m_buttonBitmap = ImageOfBitmap(strip);
  SetStateBits(GVIS_FOURSTATE, fourStates);
}

void CGridCell::SetEditOptions(BOOL editable, const GridEditOptions* options, BOOL numericSpin,
                               const GridSpinRange* range) {
  m_bEditable = editable ? 1 : 0;
  m_bNumericSpin = numericSpin ? 1 : 0;
  if (options) {
    if (!m_pEditOptions) m_pEditOptions = std::make_unique<GridEditOptions>();
    *m_pEditOptions = *options;
  }
  // The range is copied only with the spin on. Turning the spin off keeps the stored range, so
  // turning it on again with a null range brings the old one back.
  if (numericSpin && range) {
    if (!m_pSpinRange) m_pSpinRange = std::make_unique<GridSpinRange>();
    *m_pSpinRange = *range;
  }
}

DWORD CGridCell::GetFormat() const {
  if (m_nFormat != GRID_FORMAT_DEFAULT) return m_nFormat;
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFormat() : 0;
}

const LOGFONTW* CGridCell::GetFont() const {
  if (m_plfFont) return m_plfFont.get();
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFont() : nullptr;
}

std::shared_ptr<CFont> CGridCell::GetFontObject() const {
  if (m_plfFont) {
    auto font = std::make_shared<CFont>();
    // A cell font that cannot be created gives null; the default cell's font is not tried instead.
    if (!font->CreateFontIndirect(m_plfFont.get())) return nullptr;
    return font;
  }
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFontObject() : nullptr;
}

int CGridCell::GetMargin() const {
  if (m_nMargin != -1) return m_nMargin;
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetMargin() : 0;
}

void CGridCell::Reset() {
  CGridCellBase::Reset();
  // The base declares these two flags but its Reset leaves them alone, so they are cleared here.
  m_bBitmapBk = FALSE;
  m_bFlash = FALSE;
  m_bSortDisabled = FALSE;
  m_strText.Empty();
  m_lParam = 0;
  m_nImage = -1;
  m_nFormat = GRID_FORMAT_DEFAULT;
  m_crFgClr = CLR_DEFAULT;
  m_crBkClr = CLR_DEFAULT;
  m_crSelBkClr = 0x202020;
  m_plfFont.reset();
  m_nMargin = -1;
  m_nRow = -1;
  m_nCol = -1;
  m_bEditing = FALSE;
  // With no grid there is no default cell to inherit from: format and margin read 0 and the font
  // null until SetGrid is called again.
  m_pGrid = nullptr;
  m_pEditWnd = nullptr;
  m_bEditable = 0;
  m_bNumericSpin = 0;
  m_pSpinRange.reset();
  m_pEditOptions.reset();
}

BOOL CGridCell::Edit(int row, int col, const RECT& rect, POINT, UINT controlId, UINT ch, UINT spinControlId) {
  if (m_bEditing) {
    if (m_pEditWnd) m_pEditWnd->SendChar(ch);
    return TRUE;
  }
  m_bEditing = TRUE;
  DWORD format = GetFormat();
  InPlaceEditorParams params;
  params.grid = m_pGrid;
  params.rect = rect;
  // DT_RIGHT is tested first, so a format with both bits set aligns right. DT_LEFT is 0 and cannot
  // be tested, so it falls through to ES_LEFT.
  params.style = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : ES_LEFT;
  params.controlId = controlId;
  params.row = row;
  params.column = col;
  params.text = GetText();
  params.firstChar = ch;
  params.spinWanted = m_bNumericSpin != 0;
  params.spinControlId = spinControlId;
  m_pEditWnd = OpenInPlaceEditor(params);
  if (m_pEditWnd && m_pEditWnd->IsWindow() && m_pEditOptions) {
    m_pEditWnd->SetEditOptions(*m_pEditOptions);
    m_pEditWnd->SetDigitsOnly(m_pEditOptions->digitsOnly != 0);
  }
  INumericSpin* spin = m_pEditWnd ? m_pEditWnd->GetSpin() : nullptr;
  if (m_bNumericSpin && spin && m_pSpinRange) {
    const GridSpinRange& range = *m_pSpinRange;
    spin->SetRange(range.minValue, range.maxValue);
    spin->SetDelta(range.step);
    if (range.step != 0.0) spin->SetDecimalsFromStep(range.step);
    double value = _wtof(GetText());
    // Text outside the range starts the spin at the minimum: with 1 to 10, "25" gives 1, and so
    // does an empty text, which _wtof reads as 0.
    spin->SetPos(value >= range.minValue && value <= range.maxValue ? value : range.minValue);
  }
  return TRUE;
}

void CGridCell::EndEdit() {
  if (m_pEditWnd) m_pEditWnd->EndEdit();
}

void CGridCell::OnEndEdit() {
  m_bEditing = FALSE;
  m_pEditWnd = nullptr;
}
