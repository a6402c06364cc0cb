/*
 * Paints one row of an owner-drawn list. Selection, drop state and parity pick the fill and the
 * text colour; the whole row is filled first, and the column texts are then drawn over it.
 */
#include "controls/CustomListCtrl.h"

#include "platform/win/qt/SystemInfo.h"

namespace {
constexpr int kMaxSubItems = 5;
}

void CCustomListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int item = int(dis->itemID);
  const UINT state = GetItemState(item, LVIS_SELECTED | LVIS_DROPHILITED);
  // Without the focus, a selected row stays highlighted only under LVS_SHOWSELALWAYS; a drop
  // target is highlighted either way.
  const bool showsSelection = ::GetFocus() == m_hWnd || (GetStyle() & LVS_SHOWSELALWAYS);
  const bool highlighted = (state & LVIS_DROPHILITED) || ((state & LVIS_SELECTED) && showsSelection);

  CRect row(dis->rcItem);
  dc->SetBkMode(TRANSPARENT);
  COLORREF fill;
  if (highlighted) {
    fill = GetSysColor(COLOR_HIGHLIGHT);
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    // Rows count from 0, so the top row takes the even colours.
    const bool odd = item % 2 == 1;
    fill = odd ? kOddFill : kEvenFill;
    dc->SetTextColor(odd ? kOddText : kEvenText);
  }
  CBrush brush;
  brush.CreateSolidBrush(fill);
  dc->FillRect(&row, &brush);

  if (!(dis->itemAction & ODA_DRAWENTIRE)) return;
  for (int sub = 0; sub < kMaxSubItems; ++sub) {
    CRect icon, label;
    if (!GetSubItemRect(item, sub, LVIR_ICON, icon) || !GetSubItemRect(item, sub, LVIR_LABEL, label)) continue;
    label.right -= 1;
    dc->DrawText(GetItemText(item, sub), &label, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  }
}
