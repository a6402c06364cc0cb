/*
 * Keeps a configured font selected into a DC for as long as a ChartFont lives, and draws tags as a
 * rounded box with one line of text in whatever font the caller has selected.
 */
#include "intraday/ChartDrawing.h"

#include "controls/ColorManager.h"
#include "core/Config.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

ChartFont::ChartFont(CDC* dc, int index) : dc_(dc) {
  const LOGFONTW lf = CConfig::GetInstance()->GetFont(index);
  font_.CreateFontIndirect(&lf);
  old_ = dc_->SelectObject(&font_);
}

// Runs before font_ is destroyed, so the DC, which must still exist, never holds a deleted font.
ChartFont::~ChartFont() { dc_->SelectObject(old_); }

void DrawChartTag(CDC* dc, const RECT& r, const CString& text, UINT align) {
  CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(69));
  CBrush brush(CConfig::GetInstance()->GetCurrentColourScheme().colours[20]);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->RoundRect(r.left, r.top, r.right, r.bottom, 2, 2);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(52));
  RECT textRect = r;
  dc->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | align);
}
