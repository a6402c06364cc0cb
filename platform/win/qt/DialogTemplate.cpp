/*
 * Keeps one process-wide map from dialog id to builder function and runs the builder anew for each
 * lookup that wants the template; the same code turns dialog units into pixels.
 */
#include "platform/win/qt/DialogTemplate.h"

#include <map>

namespace {
std::map<UINT, DialogTemplateBuilder>& Templates() {
  static std::map<UINT, DialogTemplateBuilder> templates;
  return templates;
}

// Rounds to the nearest pixel, halves away from zero, by working on the magnitude: 3 units at base
// 6 per 4 give (18 + 2) / 4 = 5, and -3 units give -5.
int Scale(int units, int base, int per) {
  int v = units * base;
  return v >= 0 ? (v + per / 2) / per : -((-v + per / 2) / per);
}
}  // namespace

DialogTemplate& DialogTemplate::Add(const WCHAR* className, const WCHAR* text, UINT id, int x, int y, int cx, int cy,
                                    DWORD style, DWORD exStyle) {
  DialogItem item;
  item.className = className;
  item.text = text ? CString(text) : CString();
  item.id = id;
  item.rect = RECT{x, y, x + cx, y + cy};
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.exStyle = exStyle;
  items.push_back(item);
  return *this;
}

void RegisterDialogTemplate(UINT id, DialogTemplateBuilder builder) { Templates()[id] = builder; }

bool FindDialogTemplate(UINT id, DialogTemplate* out) {
  auto it = Templates().find(id);
  // A null builder counts as no template. A null `out` asks about existence without running the
  // builder.
  if (it == Templates().end() || !it->second) return false;
  if (out) *out = it->second();
  return true;
}

RECT DialogUnitsToPixels(const RECT& du) {
  return RECT{Scale(du.left, kDialogBaseUnitX, 4), Scale(du.top, kDialogBaseUnitY, 8),
              Scale(du.right, kDialogBaseUnitX, 4), Scale(du.bottom, kDialogBaseUnitY, 8)};
}

BOOL MapDialogRect(HWND, RECT* rc) {
  if (!rc) return FALSE;
  *rc = DialogUnitsToPixels(*rc);
  return TRUE;
}

LONG GetDialogBaseUnits() { return LONG(MAKELONG(WORD(kDialogBaseUnitX), WORD(kDialogBaseUnitY))); }
