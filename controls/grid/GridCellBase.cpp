/*
 * Implements what grid cells share: decorations, state bits, copying, measuring text and reacting
 * to the mouse. Bitmaps are turned into images when set, and flags live in one state word changed
 * through SetState. The fixed-row and fixed-column bits in that word pick the default cell that a
 * cell inherits from. Mouse handlers move the button phase between normal, hover and pressed, and
 * ask the grid to repaint where needed.
 */
#include "controls/grid/GridCellBase.h"

#include "controls/grid/GridCtrl.h"
#include "controls/grid/GridDefaultCell.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WindowDC.h"

CGridCellBase::CGridCellBase() = default;
CGridCellBase::~CGridCellBase() = default;

// A null handle, or one with no image behind it, gives a null QImage, which callers test with
// isNull().
QImage CGridCellBase::ImageOfBitmap(HBITMAP bitmap) {
  const QImage* image = bitmap ? vgdi::ImageOf(bitmap) : nullptr;
  return image ? *image : QImage();
}

void CGridCellBase::SetStateBits(DWORD bits, BOOL on) {
  // Goes through the virtual GetState and SetState, so an override sees the change. Other bits
  // survive: 0x11 with 0x200 on becomes 0x211, and off again 0x11.
  SetState(on ? (GetState() | bits) : (GetState() & ~bits));
}

void CGridCellBase::SetToggleIcon(int tag, HBITMAP strip, int frames, BOOL vertical) {
  m_nToggleTag = tag;
  m_toggleIcon = ImageOfBitmap(strip);
  m_nToggleFrames = frames;
  m_bToggleVertical = vertical;
}

void CGridCellBase::SetSplitText(const WCHAR* separator, COLORREF colour1, COLORREF colour2, UINT format1,
                                 UINT format2) {
  m_bSplitText = TRUE;
  m_strSplitSeparator = separator ? separator : u"";
  m_crSplit1 = colour1;
  m_crSplit2 = colour2;
  m_nSplitFormat1 = format1;
  m_nSplitFormat2 = format2;
}

void CGridCellBase::GetSplitColours(COLORREF& colour1, COLORREF& colour2) const {
  colour1 = m_crSplit1;
  colour2 = m_crSplit2;
}

void CGridCellBase::GetSplitFormats(UINT& format1, UINT& format2) const {
  format1 = m_nSplitFormat1;
  format2 = m_nSplitFormat2;
}

void CGridCellBase::SetPicture(HBITMAP picture, BOOL centred) {
  m_picture = ImageOfBitmap(picture);
  m_bPictureCentred = centred;
}

CGridDefaultCell* CGridCellBase::GetDefaultCell() const {
  CGridCtrl* grid = GetGrid();
  // Changing the fixed bits in the state therefore changes which default format, font and margin
  // the cell inherits.
  return grid ? grid->GetDefaultCell(IsFixedRow(), IsFixedCol()) : nullptr;
}

BOOL CGridCellBase::IsPressed(int& value) const {
  value = 0;
  return m_nButtonPhase == GRID_PHASE_PRESSED;
}

void CGridCellBase::CopyFrom(const CGridCellBase& cell) {
  // Copying a cell onto itself would turn its inherited format and margin into explicit ones.
  if (&cell == this) return;
  SetGrid(cell.GetGrid());
  SetText(cell.GetText());
  SetImage(cell.GetImage());
  SetData(cell.GetData());
  SetState(cell.GetState());
  SetFormat(cell.GetFormat());
  // Colours are copied raw, so CLR_DEFAULT stays a marker in the copy. Coordinates, pictures,
  // toggle icon, split text and tip are not copied.
  SetTextClr(cell.GetTextClr());
  SetBackClr(cell.GetBackClr());
  SetSelBackClr(cell.GetSelBackClr());
  SetFont(cell.IsDefaultFont() ? nullptr : cell.GetFont());
  SetMargin(cell.GetMargin());
}

void CGridCellBase::Reset() {
  m_nState = 0;
  m_nButtonPhase = GRID_PHASE_NORMAL;
  m_bHasCheckBox = FALSE;
  m_bCheckBoxDisabled = FALSE;
  m_bHandCursor = FALSE;
  m_nTrendMark = -1;
  m_picture = QImage();
  m_bShowSelection = TRUE;
  m_bPictureCentred = FALSE;
  m_icon = QImage();
  m_bIconBeforeText = 1;
  m_buttonBitmap = QImage();
  m_bButtonBitmapAlpha = 0;
  m_strTipText.Empty();
  m_nToggleTag = 0;
  m_toggleIcon = QImage();
  m_nToggleFrames = 0;
  m_bToggleVertical = TRUE;
  m_bToggleState = FALSE;
  m_bSplitText = FALSE;
  m_strSplitSeparator.Empty();
  m_crSplit1 = 0;
  m_crSplit2 = 0;
  m_nSplitFormat1 = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
  m_nSplitFormat2 = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
}

BOOL CGridCellBase::AdjustRectForImage(RECT& rect) const {
  CGridCtrl* grid = GetGrid();
  CImageList* images = grid ? grid->GetImageList() : nullptr;
  IMAGEINFO info;
  // The index is checked before the lookup, and info is read only when the lookup succeeds. With a
  // margin of 3 and an image 16 wide, left moves by 3 + 16 + 1 = 20.
  if (images && GetImage() >= 0 && images->GetImageInfo(GetImage(), &info))
    rect.left += GetMargin() + (info.rcImage.right - info.rcImage.left) + 1;
  return TRUE;
}

// Measures with the cell's font selected, then adds margins. Single-line formats take the plain
// text extent; word-break formats are laid out by DrawText.
CSize CGridCellBase::GetTextExtent(const WCHAR* text, CDC* dc) const {
  CGridDefaultCell* def = GetDefaultCell();
  CSize defaults = def ? CSize(def->GetDefaultWidth(), def->GetDefaultHeight()) : CSize(0, 0);
  if (!text) return defaults;
  std::unique_ptr<CClientDC> screen;
  if (!dc) {
    screen = std::make_unique<CClientDC>(nullptr);
    if (!screen->m_hDC) return defaults;
    dc = screen.get();
  }
  std::shared_ptr<CFont> font = GetFontObject();
  CFont* oldFont = font ? dc->SelectObject(font.get()) : nullptr;
  DWORD format = GetFormat();
  CString str(text);
  CSize size;
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
    size = dc->GetTextExtent(str);
  } else {
    int widest = 0;
    // Finds the widest line between explicit line breaks. The <= lets an empty text or a trailing
    // break make one pass with an empty piece; start = end + 1 then ends the loop.
    for (int start = 0; start <= str.GetLength();) {
      int end = str.Find(u'\n', start);
      if (end < 0) end = str.GetLength();
      widest = std::max<int>(widest, dc->GetTextExtent(str.Mid(start, end - start)).cx);
      start = end + 1;
    }
    // The width is the widest line plus a spare pixel, so the layout breaks at the text's own line
    // breaks and DrawText works out the height.
    CRect rc(0, 0, widest + 1, 0);
    dc->DrawText(str, &rc, format | DT_CALCRECT);
    size = CSize(rc.Width(), rc.Height());
  }
  // The old font goes back before the shared font object is released, as a font must not be
  // destroyed while selected in a DC.
  if (font) dc->SelectObject(oldFont);
  int margin = GetMargin();
  // A fixed-row cell gets the margin above and below, others once. With margin 3, a 40 by 12 text
  // gives 46 by 18 in a fixed row and 46 by 15 elsewhere.
  size.cy += IsFixedRow() ? margin * 2 : margin;
  size.cx += margin * 2;
  const LOGFONTW* lf = GetFont();
  // lfEscapement is in tenths of a degree, so these are quarter turns, and width and height swap.
  // The 46 by 15 above becomes 15 wide and 46 + 12 = 58 high.
  if (lf && (lf->lfEscapement == 900 || lf->lfEscapement == -900)) return CSize(size.cy, size.cx + margin * 4);
  return size;
}

BOOL CGridCellBase::Edit(int, int, const RECT&, POINT, UINT, UINT, UINT) { return FALSE; }

void CGridCellBase::Invalidate(CGridCtrl* grid, const RECT* rect) const {
  if (!grid) grid = GetGrid();
  if (grid && rect) grid->InvalidateGridRect(rect, TRUE);
}

void CGridCellBase::OnMouseEnter(CGridCtrl* grid, const RECT* rect) {
  m_nButtonPhase = GRID_PHASE_HOVER;
  Invalidate(grid, rect);
}

void CGridCellBase::OnMouseLeave(CGridCtrl* grid, const RECT* rect) {
  m_nButtonPhase = GRID_PHASE_NORMAL;
  Invalidate(grid, rect);
}

// A cell with a bitmap background acts as a button: it is released and repainted, and never
// toggles. Other cells toggle only if they have a toggle icon.
void CGridCellBase::OnClick(POINT, CGridCtrl* grid, const RECT* rect) {
  m_nButtonPhase = GRID_PHASE_NORMAL;
  if (HasBitmapBackground()) {
    Invalidate(grid, rect);
    return;
  }
  if (m_toggleIcon.isNull()) return;
  m_bToggleState = !m_bToggleState;
  if (!grid) grid = GetGrid();
  // The toggle state has already flipped here, so without a grid only the notification is lost.
  if (!grid) return;
  CCellID focus = grid->GetFocusCell();
  grid->NotifyOwner(GVN_TOGGLECLICK, focus.row, focus.col, m_bToggleState);
}

// Unlike the hover handlers, this asks for no repaint.
void CGridCellBase::OnClickDown(POINT, CGridCtrl*, const RECT*) { m_nButtonPhase = GRID_PHASE_PRESSED; }

BOOL CGridCellBase::OnSetCursor() {
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}
