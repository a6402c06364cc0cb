// The cross cursor as the K-line, intraday and tick windows draw it: the cross hair, and the
// read-out box, outlined and filled, with one centred row of text per entry in its own colour.
#pragma once

#include "controls/ColorManager.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

// The cross hair: a row at y from `left` to `right`, a column at x from `top` to `bottom`.
inline void DrawChartCrossLines(CDC* dc, int x, int y, int left, int right, int top, int bottom) {
  CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(58));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(left, y);
  dc->LineTo(right, y);
  dc->MoveTo(x, top);
  dc->LineTo(x, bottom);
  dc->SelectObject(old);
}

// The box keeps out of the cursor's way: on the left, at `left`, it goes right when the cursor
// comes within `width` of `left`; on the right, at `right`, it goes left when the cursor reaches
// `right`. Returns whether it sits on the left now.
inline bool CursorBoxOnLeft(bool onLeft, int mouseX, int left, int right, int width) {
  return onLeft ? mouseX > left + width : mouseX >= right;
}

// The box at `at` with the font already on `dc`: the outline `outline` wide, the rows `width`
// wide and one "0" high. `rows` holds (text, colour) entries.
template <class Rows>
void DrawChartCursorBox(CDC* dc, POINT at, int width, int outline, const Rows& rows) {
  const int rowHeight = int(dc->GetTextExtent(CString(u"0")).cy);
  CPen border(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(54));
  CBrush fill(CColorManager::GetInstance()->GetColor(55));
  CPen* oldPen = dc->SelectObject(&border);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->Rectangle(at.x, at.y, at.x + outline, at.y + rowHeight * int(rows.size()));
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->SetBkMode(TRANSPARENT);
  int top = at.y;
  for (const auto& [text, colour] : rows) {
    dc->SetTextColor(colour);
    RECT r{at.x, top, at.x + width, top + rowHeight};
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    top += rowHeight;
  }
}
