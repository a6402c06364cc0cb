// The cross cursor's read-out box as the K-line, intraday and tick windows draw it: an outlined,
// filled box with one centred row of text per entry, each in its own colour.
#pragma once

#include "controls/ColorManager.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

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
