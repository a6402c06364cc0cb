/*
 * Builds an owner-drawn pop-up menu, entry by entry or as a deep copy of an existing one.
 * AppendItem hangs a heap record on each entry as its item data, and DrawItem gets the record back
 * from there to paint the row. Copying is recursive: LoadFrom calls CopyItems, which calls
 * AppendItem, which loads a new CPngMenu for a pop-up entry. The menu owns its records, and a
 * record owns its icon and sub-menu, so DestroyMenu releases the whole tree.
 */
#include "controls/PngMenu.h"

#include "core/ImageHelpers.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Pen.h"

tagPNGMENUITEM::~tagPNGMENUITEM() {
  delete icon;
  delete subMenu;
}

CPngMenu::CPngMenu() {
  m_font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 134, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}

CPngMenu::~CPngMenu() { DestroyMenu(); }

BOOL CPngMenu::AppendItem(UINT position, UINT flags, UINT_PTR id, const CString& text) {
  if (!(flags & MF_BYPOSITION) || !m_hMenu) return FALSE;
  auto* record = new tagPNGMENUITEM;
  BOOL done = FALSE;
  if (flags & MF_SEPARATOR) {
    record->kind = 1;
    // The entry goes in as an ordinary one, then ModifyMenu turns it into an owner-drawn one whose
    // data is the record pointer; the other two branches work the same way.
    done = InsertMenu(position, flags, 0, nullptr) &&
           ModifyMenu(position, MF_SEPARATOR | MF_BYPOSITION | MF_OWNERDRAW, 0, reinterpret_cast<LPCWSTR>(record));
  } else if (flags & MF_POPUP) {
    auto* sub = new CPngMenu;
    sub->LoadFrom(reinterpret_cast<HMENU>(id));
    record->text = text;
    record->id = id;
    record->kind = 2;
    record->subMenu = sub;
    // The entry opens the copy's handle, while record->id keeps the handle of the source pop-up.
    const UINT_PTR handle = reinterpret_cast<UINT_PTR>(sub->m_hMenu);
    done = InsertMenu(position, flags, handle, text.GetString()) &&
           ModifyMenu(position, flags | MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, handle,
                      reinterpret_cast<LPCWSTR>(record));
  } else {
    record->text = text;
    record->id = id;
    // The entry keeps its greyed, disabled and checked state: a greyed source entry copied into
    // the menu must not become choosable.
    const UINT state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    done = InsertMenu(position, flags, id, text.GetString()) &&
           ModifyMenu(position, state | MF_BYPOSITION | MF_OWNERDRAW, id, reinterpret_cast<LPCWSTR>(record));
  }
  if (!done) {
    // Deleting the record also deletes a sub-menu already copied for it.
    delete record;
    return FALSE;
  }
  // Keeps the records in menu order. A position past the end appends: 5 with three records becomes
  // index 3.
  m_items.insert(m_items.begin() + std::min<std::size_t>(position, m_items.size()), record);
  return TRUE;
}

void CPngMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  // Separators are the entries added with id 0, so a nonzero id leaves the caller's size alone.
  if (!mis || mis->itemID != 0) return;
  mis->itemWidth = 16;
  mis->itemHeight = 2;
}

void CPngMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || !dis->hDC) return;
  auto* record = reinterpret_cast<tagPNGMENUITEM*>(dis->itemData);
  if (!record) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) record->enabled = FALSE;
  const CRect rc(dis->rcItem);
  bool normal = false;
  CPen pen;
  CBrush brush;
  if (!record->enabled) {
    brush.CreateSolidBrush(0xFFFFFF);
    pen.CreatePen(PS_SOLID, 0, 0xFFFFFF);
  } else if (dis->itemState & ODS_SELECTED) {
    brush.CreateSolidBrush(kSelected);
    pen.CreatePen(PS_SOLID, 1, kSelected);
  } else {
    brush.CreateSolidBrush(0xFFFFFF);
    pen.CreatePen(PS_SOLID, 0, 0xFFFFFF);
    // Only an enabled, unselected row gets the grey icon column and the dividing line below.
    normal = true;
  }
  dc->SetBkMode(TRANSPARENT);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&rc);

  // The frame round the whole menu: the top with the first entry, the bottom with the last.
  CPen frame(PS_SOLID, 3, kLine);
  dc->SelectObject(&frame);
  const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
  // These two pointers are only compared and cleared here; while they are null, rows draw just the
  // left and right edges.
  if (record == m_pFirstItem) {
    dc->MoveTo(0, 1);
    dc->LineTo(R + 1, 1);
    dc->LineTo(R + 1, B);
    dc->MoveTo(1, 1);
    dc->LineTo(1, B);
  } else if (record == m_pLastItem) {
    dc->MoveTo(1, 1);
    dc->LineTo(1, B + 1);
    dc->LineTo(R + 1, B + 1);
    dc->LineTo(R + 1, 0);
  } else {
    dc->MoveTo(1, T);
    dc->LineTo(1, B);
    dc->MoveTo(R + 1, T);
    dc->LineTo(R + 1, B);
  }
  if (normal) {
    dc->FillSolidRect(CRect(L, T, kIconColumn, B), kLine);
    if (record != m_pLastItem) {
      CPen line(PS_SOLID, 1, kLine);
      dc->SelectObject(&line);
      dc->MoveTo(L + 48, B - 1);
      dc->LineTo(R - 5, B - 1);
      // Puts the frame pen back before the local line pen is destroyed, since a GDI pen must not
      // be deleted while selected.
      dc->SelectObject(&frame);
    }
  }
  dc->SetTextColor(record->enabled ? kText : kGreyText);
  CFont* oldFont = dc->SelectObject(&m_font);
  dc->TextOut(L + 46, T + 6, record->text);
  dc->SelectObject(oldFont);
  if (record->icon) {
    // Centres the icon in the row: a 16-pixel icon in a 30-pixel row starts 7 below its top.
    const int y = T + ((B - T - int(record->icon->GetHeight())) >> 1);
    DrawImage(dc, record->icon, 10, y);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

BOOL CPngMenu::DestroyMenu() {
  // Both point at records about to be deleted, so they are cleared first.
  m_pFirstItem = m_pLastItem = nullptr;
  // The handle goes first: it takes the sub-menus' handles with it, then the records go.
  const BOOL had = CMenu::DestroyMenu();
  std::vector<tagPNGMENUITEM*> records;
  // The swap leaves m_items empty before the first record is deleted, so the member list never
  // holds a dangling pointer.
  records.swap(m_items);
  for (tagPNGMENUITEM* record : records) delete record;
  return had;
}

BOOL CPngMenu::LoadFrom(HMENU source) {
  if (m_hMenu) DestroyMenu();
  if (!CreatePopupMenu()) return FALSE;
  return CopyItems(source);
}

BOOL CPngMenu::CopyItems(HMENU source) {
  // An invalid handle yields -1, so the loop is skipped and the result is TRUE with nothing
  // copied.
  const int count = ::GetMenuItemCount(source);
  for (int pos = 0; pos < count; ++pos) {
    const UINT id = ::GetMenuItemID(source, pos);
    const UINT state = ::GetMenuState(source, UINT(pos), MF_BYPOSITION);
    CString text;
    if (const int length = ::GetMenuStringW(source, UINT(pos), nullptr, 0, MF_BYPOSITION); length > 0) {
      std::u16string buffer(std::size_t(length) + 1, u'\0');
      ::GetMenuStringW(source, UINT(pos), buffer.data(), length + 1, MF_BYPOSITION);
      text = CString(buffer.c_str());
    }
    const UINT end = GetMenuItemCount();
    BOOL done = FALSE;
    // GetMenuItemID gives 0 for a separator and -1 for a pop-up, so a plain entry with id 0 is
    // copied as a separator.
    if (id == 0) {
      done = AppendItem(end, MF_BYPOSITION | MF_SEPARATOR, 0, CString());
    } else if (id == UINT(-1)) {
      // For a pop-up the high byte of the state holds its entry count, which the mask drops:
      // 0x0310, three entries, becomes 0x10.
      done = AppendItem(end, (state & 0xFF) | MF_POPUP | MF_BYPOSITION,
                        reinterpret_cast<UINT_PTR>(::GetSubMenu(source, pos)), text);
    } else {
      done = AppendItem(end, state | MF_BYPOSITION, id, text);
    }
    // Stops at the first refused entry; those copied before it stay in the menu.
    if (!done) return FALSE;
  }
  return TRUE;
}
