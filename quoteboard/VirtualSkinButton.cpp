/*
 * Turns the mouse events forwarded by a parent element into hover and press flags, draws the
 * matching look and reports clicks to a handler by id. OnMouseMove and OnMouseLeave keep the
 * hover, the button events keep the press, and GetState folds both with the enabled flag into the
 * band that DrawButton paints. OnPaint and the rectangle tests use the size of m_rect, so Create
 * must be paired with the parent's AddChild. SetSkin has to come before SetRegion, which takes its
 * size from the skin.
 */
#include "quoteboard/VirtualSkinButton.h"

#include "platform/win/qt/CursorService.h"

namespace {
// Indexed by GetState for an enabled button, which yields 0 to 2; state 3 means disabled and takes
// kDisabledFill instead, so three entries suffice.
constexpr COLORREF kFlatFill[3] = {0x3C3C3C, 0x5A5A5A, 0x282828};
constexpr COLORREF kFlatFrame = 0x9F9F9F;
constexpr COLORREF kDisabledFill = 0xF7F3F7;
constexpr COLORREF kDisabledFrame = 0xCECBCE;
constexpr int kIconGap = 5;
constexpr int kLeftIndent = 10;
}  // namespace

CVirtualSkinButton::CVirtualSkinButton() {
  m_font.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 2 /* proof quality */, 32, u"宋体");
}

CVirtualSkinButton::~CVirtualSkinButton() = default;

BOOL CVirtualSkinButton::Create(const RECT* rc, CWnd* host, CVirtualWndBase* parent, int id,
                                ISkinBtnEventHandler* handler) {
  Init(host, rc ? rc->right - rc->left : 0, rc ? rc->bottom - rc->top : 0, parent);
  m_pHandler = handler;
  m_nId = id;
  m_bPressed = FALSE;
  m_bHover = FALSE;
  m_strText.Empty();
  Invalidate(FALSE);
  return TRUE;
}

void CVirtualSkinButton::SetSkin(HBITMAP bitmap, int leftEdge, int rightEdge) {
  BITMAP bm{};
  if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || !GetObject(bitmap, sizeof bm, &bm)) return;
  m_pSkin = CBitmap::FromHandle(bitmap);
  m_nLeftEdge = leftEdge;
  m_nRightEdge = rightEdge;
  m_nSkinWidth = bm.bmWidth;
  // Rows left over by the division are ignored: a bitmap 90 high gives bands of 22, so state 2
  // starts at row 44 and the last two rows are unused.
  m_nStateHeight = bm.bmHeight / kStates;
  m_bSkinSet = TRUE;
}

void CVirtualSkinButton::SetRegion(CRgn* shape) {
  m_bHasRegion = TRUE;
  // The old region goes first so that SetRegion can be called again. Without a skin the size is 0
  // by 0, so the region is empty and no point hits the button.
  m_rgn.DeleteObject();
  m_rgn.CreateRectRgn(0, 0, m_nSkinWidth, m_nStateHeight);
  if (shape && shape->m_hObject) m_rgn.CombineRgn(&m_rgn, shape, RGN_AND);
}

int CVirtualSkinButton::RefreshHover(int value) {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (m_pHost && m_pHost->m_hWnd) {
    CRect screen(0, 0, Width(), Height());
    LocalRectToHost(&screen);
    m_pHost->ClientToScreen(&screen);
    if (screen.PtInRect(cursor)) {
      // Feeds the resting cursor through OnMouseMove as if it had just moved, since a cursor that
      // stands still brings no move of its own.
      m_pHost->ScreenToClient(&cursor);
      POINT local{};
      HostToLocal(&local, cursor.x, cursor.y);
      OnMouseMove(local.x, local.y);
    }
  }
  Invalidate(FALSE);
  return value;
}

int CVirtualSkinButton::GetState() const {
  if (!m_bEnabled) return 3;
  if (m_bHover && m_bPressed) return 2;
  // A press without hover gives 1, which is the pressed look of a button that has no region.
  return m_bHover || m_bPressed ? 1 : 0;
}

void CVirtualSkinButton::OnPaint(CDC* dc) { DrawButton(dc, CRect(0, 0, Width(), Height())); }

void CVirtualSkinButton::DrawButton(CDC* dc, const RECT& rect) {
  const CRect rc(rect);
  const int state = GetState();
  if (!m_bSkinSet) {
    CBrush fill;
    CPen frame;
    fill.CreateSolidBrush(m_bEnabled ? kFlatFill[state] : kDisabledFill);
    frame.CreatePen(PS_SOLID, 1, m_bEnabled ? kFlatFrame : kDisabledFrame);
    CBrush* oldBrush = dc->SelectObject(&fill);
    CPen* oldPen = dc->SelectObject(&frame);
    dc->Rectangle(&rc);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    BITMAP bm{};
    if (m_bDrawIcon && m_bmpIcon.m_hObject && m_bmpIcon.GetBitmap(&bm)) {
      CDC mem;
      mem.CreateCompatibleDC(dc);
      CBitmap* old = mem.SelectObject(&m_bmpIcon);
      dc->TransparentBlt(rc.right - bm.bmWidth - kIconGap, (rc.top + rc.bottom - bm.bmHeight) / 2, bm.bmWidth,
                         bm.bmHeight, &mem, 0, 0, bm.bmWidth, bm.bmHeight, kIconKey);
      mem.SelectObject(old);
    }
  } else {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(m_pSkin);
    const int band = state * m_nStateHeight;
    // Without edges the band is drawn at its own size, whatever the size of rc.
    if (m_nLeftEdge == 0 && m_nRightEdge == 0) {
      dc->TransparentBlt(rc.left, rc.top, m_nSkinWidth, m_nStateHeight, &mem, 0, band, m_nSkinWidth, m_nStateHeight,
                         kSkinKey);
    } else {
      const int h = rc.Height();
      if (m_nLeftEdge > 0)
        dc->TransparentBlt(rc.left, rc.top, m_nLeftEdge, h, &mem, 0, band, m_nLeftEdge, m_nStateHeight, kSkinKey);
      if (m_nRightEdge > 0)
        dc->TransparentBlt(rc.right - m_nRightEdge, rc.top, m_nRightEdge, h, &mem, m_nSkinWidth - m_nRightEdge, band,
                           m_nRightEdge, m_nStateHeight, kSkinKey);
      // The middle: the one source column at the left edge, stretched opaque.
      const int middle = rc.Width() - m_nLeftEdge - m_nRightEdge;
      // With a width of 100 and edges of 6 and 8 the middle is 86 wide; a button no wider than its
      // two edges has none.
      if (middle > 0)
        dc->StretchBlt(rc.left + m_nLeftEdge, rc.top, middle, h, &mem, m_nLeftEdge, band, 1, m_nStateHeight, SRCCOPY);
    }
    mem.SelectObject(old);
  }

  if (m_strText.IsEmpty()) return;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_bEnabled ? m_clrText : m_clrDisabledText);
  CFont* font = m_pFont && m_pFont->m_hObject ? m_pFont : &m_font;
  CFont* oldFont = dc->SelectObject(font);
  CRect text = rc;
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  if (m_bLeftAlign) text.left += kLeftIndent;
  else format |= DT_CENTER;
  dc->DrawText(m_strText, &text, format);
  dc->SelectObject(oldFont);
}

void CVirtualSkinButton::OnLButtonDown(int x, int y) {
  if ((m_bHasRegion && !InRegion(x, y)) || !m_bEnabled) return;
  OnSelect();
  m_bPressed = TRUE;
  Invalidate(FALSE);
}

void CVirtualSkinButton::OnLButtonUp(int x, int y) {
  if ((m_bHasRegion && !InRegion(x, y)) || !m_bPressed) return;
  // Cleared before the handler runs, so OnClick finds the button released. The handler must leave
  // the button alive, because Invalidate follows.
  m_bPressed = FALSE;
  const POINT p{x, y};
  const RECT whole{0, 0, Width(), Height()};
  if (PtInRect(&whole, p) && m_pHandler && m_bEnabled) m_pHandler->OnClick(m_nId);
  Invalidate(FALSE);
}

// Does not set m_bPressed, so the release that ends a double click reports no second OnClick.
void CVirtualSkinButton::OnLButtonDblClk(int x, int y) {
  if ((m_bHasRegion && !InRegion(x, y)) || !m_bEnabled) return;
  const POINT p{x, y};
  const RECT whole{0, 0, Width(), Height()};
  if (PtInRect(&whole, p) && m_pHandler) m_pHandler->OnDblClick(m_nId);
}

void CVirtualSkinButton::OnMouseMove(int x, int y) {
  if (m_bHasRegion && !InRegion(x, y)) {
    OnMouseLeave();
    return;
  }
  // Only a region's inside counts as hover: a button without a region never shows it.
  const BOOL inside = InRegion(x, y);
  if (inside == m_bRegionInside) return;
  m_bRegionInside = inside;
  if (!m_bHover) {
    m_bHover = TRUE;
    Invalidate(FALSE);
  }
  const POINT p{x, y};
  const RECT whole{0, 0, Width(), Height()};
  if (!PtInRect(&whole, p)) {
    m_bHover = FALSE;
    Invalidate(FALSE);
  }
}

void CVirtualSkinButton::OnMouseLeave() {
  if (!m_bRegionInside) return;
  m_bRegionInside = FALSE;
  // Dragging off the region drops the press, so a release after coming back is no click.
  m_bPressed = FALSE;
  m_bHover = FALSE;
  Invalidate(FALSE);
}
