/*
 * Paints a push button from a keyed state strip or, without one, as a flat face, and turns a press
 * and release into the notify message. Painting runs in a buffer and in a fixed order: the face,
 * then the label, whose colour is worked out from the face already drawn, then the keyboard mark.
 * The mouse handlers pair BeginPress with EndPress and finish with the window's default handling.
 * SetPictureBitmap records the strip and its size for later paints but does not repaint.
 */
#include "controls/SkinButton.h"
#include "controls/TextContrast.h"

#include "controls/MemDCLy.h"

void CSkinButton::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  DrawButton(&dc, client);
}

void CSkinButton::DrawButton(CDC* dc, const CRect& client) {
  const ButtonState state = CurrentState();
  if (m_pStrip && m_pStrip->m_hObject) {
    // The keyed image paints no background: keyed pixels keep what the buffer held.
    const int imageHeight = m_nStripHeight / (m_bFourState ? 4 : 3);
    // A four-state strip 120 high has images 30 high, so image 2 starts at row 60; with three
    // states they are 40 high and it starts at 80.
    const int top = StripImageIndex(StripStyle::SkinButton, state, m_bFourState) * imageHeight;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(m_pStrip);
    dc->TransparentBlt(client.left, client.top, client.Width(), client.Height(), &mem, 0, top, m_nStripWidth,
                       imageHeight, 0xFF00FF);
    // GDI lets a bitmap sit in only one memory DC at a time, so the strip is released for the next
    // paint.
    mem.SelectObject(old);
  } else {
    DrawFlatButtonFace(dc, client, state, &m_bitmapIcon, m_bDrawIcon);
  }
  DrawButtonText(dc, client, state);
  DrawKeyboardMark(dc, client, m_clrText);
}

void CSkinButton::DrawButtonText(CDC* dc, const CRect& client, ButtonState state) {
  CString text;
  GetWindowText(text);
  // An empty label must stop here, because the vertical layout divides by the character count.
  if (text.IsEmpty()) return;
  dc->SetBkMode(TRANSPARENT);
  // Readable on whatever the face under the label shows in the style now.
  dc->SetTextColor(
      ReadableTextColourAt(dc, state == ButtonState::Disabled ? m_clrDisabledText : m_clrText, client.CenterPoint()));
  CFont* oldFont = dc->SelectObject(TextFont());
  if (m_bVerticalText) {
    const int count = text.GetLength();
    const CSize extent = dc->GetTextExtent(text);
    // The average character width plus 5: four characters 48 wide together give a cell of 17.
    const int cellWidth = extent.cx / count + 5;
    // Latin letters stand closer than Chinese characters: an English word stays short enough
    // to fit the bar.
    bool chinese = false;
    // One character from 0x3400 to 0x9FFF is enough to add 8 pixels to every cell of the label.
    for (int i = 0; i < count; ++i) chinese = chinese || (text.GetAt(i) >= 0x3400 && text.GetAt(i) <= 0x9FFF);
    const int cellHeight = extent.cy + (chinese ? 8 : 0);
    CRect cell(client.left + (client.Width() - cellWidth) / 2, 0, 0, 0);
    cell.top = (client.Height() - cellHeight * (count - 1)) / 2;
    cell.right = cell.left + cellWidth;
    cell.bottom = cell.top + cellHeight;
    for (int i = 0; i < count; ++i) {
      CString one(text.GetAt(i));
      dc->DrawText(one, &cell, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL);
      cell.OffsetRect(0, cellHeight);
    }
  } else if (m_bIndentText) {
    CRect rc = client;
    rc.left += 10;
    dc->DrawText(text, &rc, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  } else {
    CRect rc = client;
    dc->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
  dc->SelectObject(oldFont);
}

void CSkinButton::OnLButtonDown(UINT, CPoint) {
  BeginPress();
  Default();
}

void CSkinButton::OnLButtonUp(UINT, CPoint) {
  // EndPress stands first so that it runs on every release; hover only decides whether the click
  // is posted.
  if (EndPress() && m_bHover) PostNotify();
  Default();
}

void CSkinButton::SetPictureBitmap(HBITMAP bitmap, int leftCap, int rightCap, BOOL fourStates) {
  if (!bitmap) {
    m_pStrip = nullptr;
    return;
  }
  m_pStrip = CBitmap::FromHandle(bitmap);
  BITMAP bm{};
  m_pStrip->GetBitmap(&bm);
  m_nStripWidth = bm.bmWidth;
  m_nStripHeight = bm.bmHeight;
  m_nLeftCap = leftCap;
  m_nRightCap = rightCap;
  m_bFourState = fourStates;
}
