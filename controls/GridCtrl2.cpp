/*
 * Adds pictures, a status flag, hover and click frames and hint messages to the base grid. The
 * constructor installs a cell class that holds these extras and paints them over the base cell's
 * look. Setters reach the cells through one helper that serves a single cell or a whole row. Mouse
 * messages update hoverCell and clickedCell, which the cells read back from the grid when they
 * draw, so those two must change before the cells concerned are redrawn. The parent hears of edits
 * and hints through posted messages.
 */
#include "controls/GridCtrl2.h"

#include <algorithm>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridNotify.h"
#include "core/ImageHelpers.h"
#include "platform/panelix/ImageObj.h"

// Takes ownership of the payload posted by FinishCellEdit. The receiver calls it once per
// delivered message: without it the payload is never freed, and a second call would free it twice.
std::unique_ptr<GridEditedCell> TakeGridEditedCell(WPARAM wParam) {
  return std::unique_ptr<GridEditedCell>(reinterpret_cast<GridEditedCell*>(wParam));
}

namespace CtrlDll {

namespace {

// COLORREF keeps red in its lowest byte, so this is pure red.
constexpr COLORREF kStatusFlag = 0x0000FF;
constexpr int kStatusFlagSize = 6;

// The width a picture at one end of a cell's text takes: the picture and a gap either side.
int TradeCellImageRoom(Gdiplus::Image* image) { return 2 + int(image->GetWidth()) + 2; }

// A cell of the trade grids: the grid's cell with the look the library's cells add.
class CTradeGridCell : public CGridCell {
 public:
  // The base cell paints first and the extras go over it, later ones covering earlier ones: end
  // images, picture, flag, frame. In a grid of another class only the base look appears.
  BOOL Draw(CDC* dc, int row, int col, CRect rect, BOOL erase) override {
    const BOOL drawn = CGridCell::Draw(dc, row, col, rect, erase);
    auto* grid = dynamic_cast<CGridCtrl2*>(GetGrid());
    if (!drawn || !grid || !dc) return drawn;
    const bool hover = grid->hoverCell == CCellID(row, col);
    const bool clicked = grid->clickedCell == CCellID(row, col);
    if (left) DrawImage(dc, left, rect.left + 2, rect.top + (rect.Height() - int(left->GetHeight())) / 2);
    if (right)
      DrawImage(dc, right, rect.right - 2 - int(right->GetWidth()), rect.top + (rect.Height() - int(right->GetHeight())) / 2);
    // State 1 of the picture is shown under the mouse, state 0 otherwise.
    if (picture.IsLoaded() && (!pictureOnHover || hover)) picture.DrawPng(dc, PictureRect(rect), hover ? 1 : 0);
    if (productStatus) {
      CBrush flag(kStatusFlag);
      dc->FillRect(CRect(rect.left, rect.top, rect.left + kStatusFlagSize, rect.top + kStatusFlagSize), &flag);
    }
    if (frame != CLR_DEFAULT && (hover || clicked)) {
      CBrush brush(frame);
      dc->FrameRect(&rect, &brush);
    }
    return drawn;
  }
  // The text keeps clear of the pictures at its ends, so a price is never drawn under them.
  BOOL AdjustRectForImage(RECT& rect) const override {
    CGridCell::AdjustRectForImage(rect);
    // An image 16 pixels wide moves the text 20 pixels: it is drawn from 2 to 18, with a gap of 2
    // after it.
    if (left) rect.left += TradeCellImageRoom(left);
    if (right) rect.right -= TradeCellImageRoom(right);
    return TRUE;
  }
  // An auto-sized column leaves the text its room beside the pictures.
  CSize GetCellExtent(CDC* dc) const override {
    // Adds the same room that AdjustRectForImage takes away; the two must change together, or
    // auto-sized columns would cut their text.
    CSize size = CGridCell::GetCellExtent(dc);
    if (left) size.cx += TradeCellImageRoom(left);
    if (right) size.cx += TradeCellImageRoom(right);
    return size;
  }
  // Where the cell's picture stands: at the right end, centred vertically.
  CRect PictureRect(const CRect& cell) const {
    // Draw and the click test in OnWndMsg both use this rectangle, so the picture takes clicks
    // exactly where it is painted. It is empty when no picture is loaded.
    if (!picture.IsLoaded()) return CRect();
    const SIZE s = picture.GetStateSize();
    const int top = cell.top + (cell.Height() - int(s.cy)) / 2;
    return CRect(cell.right - 2 - int(s.cx), top, cell.right - 2, top + int(s.cy));
  }

  COLORREF selectedText = CLR_DEFAULT;
  BOOL coverBackground = FALSE;
  // CLR_DEFAULT means no frame is drawn.
  COLORREF frame = CLR_DEFAULT;
  BOOL pictureOnHover = FALSE;
  CImageObj picture;
  // These two images are borrowed: the cell never deletes them, so they must stay alive for as
  // long as the cell may draw or measure them.
  Gdiplus::Image* left = nullptr;
  Gdiplus::Image* right = nullptr;
  BOOL productStatus = FALSE;
  // SetHover compares this with kGridHintKind to decide whether the cell sends hint messages.
  int userKind = 0;
};

// Null when there is no such cell or when it is of another class, so callers need only one test.
CTradeGridCell* TradeCell(const CGridCtrl2& grid, int row, int col) {
  return dynamic_cast<CTradeGridCell*>(grid.GetCell(row, col));
}

}  // namespace

CImageList& CGridCtrl2::CheckImages() {
  // Built on the first call and shared by all grids. It is never deleted, so the reference stays
  // valid even while static objects are being destroyed.
  static CImageList* images = [] {
    auto* list = new CImageList;
    list->Create(13, 13, ILC_COLOR32, 2, 0);
    // The order fixes the indices: image 0 is ticked, image 1 is not.
    for (bool ticked : {true, false}) {
      CBitmap bitmap;
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      bitmap.CreateBitmap(13, 13, 1, 32, nullptr);
      CBitmap* old = dc.SelectObject(&bitmap);
      dc.FillSolidRect(0, 0, 13, 13, 0xFFFFFF);
      CBrush border(0x808080);
      CRect box(0, 0, 13, 13);
      dc.FrameRect(&box, &border);
      if (ticked) {
        CPen pen(PS_SOLID, 2, 0x2E8B2E);
        CPen* oldPen = dc.SelectObject(&pen);
        dc.MoveTo(3, 6);
        dc.LineTo(5, 9);
        dc.LineTo(10, 3);
        // The pen is destroyed at the end of this block, so it must leave the DC before that.
        dc.SelectObject(oldPen);
      }
      // An image list cannot take a bitmap that is still selected into a DC.
      dc.SelectObject(old);
      list->Add(&bitmap, COLORREF(0xFF00FF));
    }
    return list;
  }();
  return *images;
}

CGridCtrl2::CGridCtrl2(int rows, int cols, int fixedRows, int fixedCols) : CGridCtrl(rows, cols, fixedRows, fixedCols) {
  // Runs after the base constructor, so only cells made through this factory from here on are
  // trade cells. ForCells returns FALSE for any other kind.
  cellClass = [] { return new CTradeGridCell; };
}

template <class F>
BOOL CGridCtrl2::ForCells(int row, int col, F f) {
  // A negative column means the whole row, fixed columns included. In that case the loop stops at
  // the first cell that is missing or of another class, and the cells before it keep their change.
  // No repaint is requested here.
  if (col >= 0) {
    CTradeGridCell* cell = TradeCell(*this, row, col);
    if (!cell) return FALSE;
    f(*cell);
    return TRUE;
  }
  if (row < 0 || row >= GetRowCount()) return FALSE;
  for (int c = 0; c < GetColumnCount(); ++c) {
    CTradeGridCell* cell = TradeCell(*this, row, c);
    if (!cell) return FALSE;
    f(*cell);
  }
  return TRUE;
}

// Looks for an exact text match in item->column, from the first row below the fixed ones.
// item->row is output only: it receives the first match and is left alone when there is none.
int CGridCtrl2::FindItem(_GV_ITEM* item) const {
  if (!item || item->column < 0 || item->column >= GetColumnCount()) return 0;
  for (int row = GetFixedRowCount(); row < GetRowCount(); ++row)
    if (GetItemText(row, item->column) == item->text) {
      item->row = row;
      return 1;
    }
  return 0;
}

LONG CGridCtrl2::GetItemData(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  // A missing cell and a cell whose data is 0 give the same answer.
  return cell ? cell->GetData() : 0;
}

BOOL CGridCtrl2::SetItemImage(int row, int col, int image) {
  return ForCells(row, col, [image](CTradeGridCell& c) { c.SetImage(image); });
}

int CGridCtrl2::GetItemImage(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetImage() : -1;
}

COLORREF CGridCtrl2::GetItemFgColour(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetTextClr() : CLR_DEFAULT;
}

BOOL CGridCtrl2::SetItemSelectedFgColour(int row, int col, COLORREF colour) {
  return ForCells(row, col, [colour](CTradeGridCell& c) { c.selectedText = colour; });
}

BOOL CGridCtrl2::SetItemFormat(int row, int col, UINT format) {
  return ForCells(row, col, [format](CTradeGridCell& c) { c.SetFormat(format); });
}

UINT CGridCtrl2::GetItemFormat(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? UINT(cell->GetFormat()) : 0;
}

BOOL CGridCtrl2::SetItemEnableCoverBk(int row, int col, BOOL cover) {
  return ForCells(row, col, [cover](CTradeGridCell& c) { c.coverBackground = cover; });
}

BOOL CGridCtrl2::SetItemMouseOnAndClickFrame(int row, int col, COLORREF colour) {
  return ForCells(row, col, [colour](CTradeGridCell& c) { c.frame = colour; });
}

BOOL CGridCtrl2::SetCellMouseMoveShowPic(int row, int col, BOOL onlyOnHover) {
  return ForCells(row, col, [onlyOnHover](CTradeGridCell& c) { c.pictureOnHover = onlyOnHover; });
}

BOOL CGridCtrl2::SetCellImage(int row, int col, UINT imageId, int stateCount, int direction) {
  // TRUE says that the cells were found, not that the picture loaded. For a whole row each cell
  // sets up its own picture.
  return ForCells(row, col, [&](CTradeGridCell& c) { c.picture.SetImage(imageId, stateCount, direction, u"png"); });
}

// Replaces both ends at once; a null image removes that end and gives its room back to the text.
BOOL CGridCtrl2::SetCellTextLeftRightImage(int row, int col, Gdiplus::Image* left, Gdiplus::Image* right) {
  return ForCells(row, col, [&](CTradeGridCell& c) {
    c.left = left;
    c.right = right;
  });
}

BOOL CGridCtrl2::GetCellTextLeftRightImage(int row, int col, Gdiplus::Image** left, Gdiplus::Image** right) const {
  const auto* cell = dynamic_cast<const CTradeGridCell*>(GetCell(row, col));
  // On failure the caller's pointers are left unchanged.
  if (!cell) return FALSE;
  if (left) *left = cell->left;
  if (right) *right = cell->right;
  return TRUE;
}

BOOL CGridCtrl2::SetCellProductStatusEnable(int row, int col, BOOL on) {
  return ForCells(row, col, [on](CTradeGridCell& c) { c.productStatus = on; });
}

BOOL CGridCtrl2::GetCellProductStatusEnable(int row, int col) const {
  const auto* cell = dynamic_cast<const CTradeGridCell*>(GetCell(row, col));
  return cell && cell->productStatus;
}

void CGridCtrl2::SetRedraw(BOOL allow, BOOL repaint) {
  // Kept apart from the window's own state, so that Refresh obeys it and a call made before the
  // window exists still counts.
  allowDraw = allow;
  if (m_hWnd) CWnd::SetRedraw(allow);
  if (allow && repaint) Refresh();
}

void CGridCtrl2::Refresh() {
  if (!m_hWnd || !allowDraw) return;
  Invalidate();
  // A grid nobody sees (its panel hidden) keeps the invalidation and is painted when it shows:
  // painting it now is work thrown away, and the hidden trade panels relabel theirs at login.
  if (IsWindowVisible()) UpdateWindow();
}

void CGridCtrl2::AutoSizeColumns(int style, int padding) {
  for (int col = 0; col < GetColumnCount(); ++col)
    if (AutoSizeColumn(col, style, FALSE)) SetColumnWidth(col, GetColumnWidth(col) + padding);
  ResetScrollBars();
}

// Only widens columns. With an extent of 60 and a padding of 4 the need is 69: a column of 64
// grows to 69, one of 80 stays.
void CGridCtrl2::GrowColumnsToFit(int row, int padding) {
  if (row < 0 || row >= GetRowCount()) return;
  // The grid's own auto-size adds 5 pixels to the widest extent; AutoSizeColumns adds `padding`.
  constexpr int kGridCtrl2AutoSizeSlack = 5;
  // A null window gives the screen's DC, so measuring does not depend on the grid having a window.
  CClientDC dc(nullptr);
  bool grown = false;
  for (int col = 0; col < GetColumnCount(); ++col) {
    const int width = GetColumnWidth(col);
    const CGridCellBase* cell = GetCell(row, col);
    // A column of zero width is hidden and must not reappear.
    if (width <= 0 || !cell) continue;
    const int need = int(cell->GetCellExtent(&dc).cx) + kGridCtrl2AutoSizeSlack + padding;
    if (need > width) {
      SetColumnWidth(col, need);
      grown = true;
    }
  }
  if (grown) ResetScrollBars();
}

void CGridCtrl2::FinishCellEdit(int row, int col, const WCHAR* text) {
  // The base finishes the edit first, so the grid is up to date when the parent handles the
  // message.
  CGridCtrl::FinishCellEdit(row, col, text);
  CWnd* parent = GetParent();
  if (!parent) return;
  auto* edited = new GridEditedCell{row, col};
  // A message that is never delivered frees its payload; a delivered one is taken by the receiver.
  ::PostMessageW(parent->m_hWnd, WM_GRID_CELL_EDITED, WPARAM(edited), 0, &DeleteWParam<GridEditedCell>);
}

BOOL CGridCtrl2::SetItemUserData(int row, int col, int kind, LPARAM) {
  // Only the kind is kept; the last argument is ignored.
  return ForCells(row, col, [kind](CTradeGridCell& c) { c.userKind = kind; });
}

int CGridCtrl2::GetItemUserKind(int row, int col) const {
  const CTradeGridCell* cell = TradeCell(*this, row, col);
  return cell ? cell->userKind : 0;
}

void CGridCtrl2::SetHover(const CCellID& cell) {
  // Mouse moves inside one cell end here, so hints and redraws happen only when the cell changes.
  if (cell == hoverCell) return;
  const CCellID before = hoverCell;
  // Changed before the redraws below, because Draw reads it to choose the frame and the picture
  // state.
  hoverCell = cell;
  auto hinted = [this](const CCellID& c) {
    // Cells in the fixed rows never give a hint, whatever their kind.
    return IsValid(c) && c.row >= GetFixedRowCount() && GetItemUserKind(c.row, c.col) == kGridHintKind;
  };
  if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) {
    const WPARAM id = WPARAM(GetDlgCtrlID());
    // Leave is posted before enter, so a move between two hinted cells closes the old hint before
    // opening the new one.
    if (hinted(before)) ::PostMessageW(parent, WM_GRID_HINT_LEAVE, id, 0);
    if (hinted(cell)) ::PostMessageW(parent, WM_GRID_HINT_ENTER, id, 0);
  }
  if (IsValid(before)) RedrawCell(before.row, before.col);
  if (IsValid(cell)) RedrawCell(cell.row, cell.col);
}

BOOL CGridCtrl2::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (msg) {
    case WM_MOUSEMOVE: {
      SetHover(GetCellFromPt(point));
      // Windows ends the tracking once it has sent WM_MOUSELEAVE, so it is requested again on
      // every move. Without it the last cell would stay hovered after the mouse left the grid.
      TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
      ::TrackMouseEvent(&tme);
      break;
    }
    case WM_MOUSELEAVE:
      SetHover(CCellID(-1, -1));
      break;
    case WM_LBUTTONDOWN: {
      const CCellID cell = GetCellFromPt(point);
      const CCellID before = clickedCell;
      clickedCell = cell;
      // The cell clicked before loses its frame; a click outside the cells clears it too.
      if (IsValid(before) && !(before == cell)) RedrawCell(before.row, before.col);
      if (CTradeGridCell* c = TradeCell(*this, cell.row, cell.col); c && c->picture.IsLoaded()) {
        CRect rc;
        // A picture shown only on hover takes a click only while its cell is hovered, that is,
        // while it is visible.
        if (GetCellRect(cell.row, cell.col, &rc) && c->PictureRect(rc).PtInRect(point) &&
            (!c->pictureOnHover || hoverCell == cell)) {
          NotifyOwner(GVN_CELLPICTURECLICK, cell.row, cell.col);
          *result = 0;
          // The base grid never sees a click on the picture, so it does none of its own click
          // handling for it.
          return TRUE;
        }
      }
      break;
    }
    default:
      break;
  }
  // Hover changes and other clicks are passed on as well, so the base grid's own mouse handling
  // keeps working.
  return CGridCtrl::OnWndMsg(msg, wParam, lParam, result);
}

}  // namespace CtrlDll
