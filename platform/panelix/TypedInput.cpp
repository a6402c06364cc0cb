/*
 * Looks up the C++ object behind a window handle and asks its CTypedInput about refused typing; a
 * dead handle or a window that keeps no such record counts as having no refusal.
 */
#include "platform/panelix/TypedInput.h"

namespace {

ITypedInputBox* TypedInputBoxOf(HWND box) { return dynamic_cast<ITypedInputBox*>(CWnd::FromHandlePermanent(box)); }

BOOL CollectTypedInputBox(HWND child, LPARAM list) {
  if (TypedInputBoxOf(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

}  // namespace

bool RefusedInputStands(HWND box) {
  ITypedInputBox* typed = ::IsWindow(box) ? TypedInputBoxOf(box) : nullptr;
  return typed && typed->TypedInput().Stands(GetWindowCString(box));
}

void ForgetRefusedInput(HWND box) {
  if (ITypedInputBox* typed = ::IsWindow(box) ? TypedInputBoxOf(box) : nullptr) typed->TypedInput().Forget();
}

std::vector<HWND> TypedInputBoxesIn(HWND window) {
  std::vector<HWND> boxes;
  if (::IsWindow(window)) EnumChildWindows(window, CollectTypedInputBox, LPARAM(&boxes));
  return boxes;
}

// The order of `boxes` decides which refusal wins. Boxes may have been destroyed since the list
// was collected, so each handle is checked again.
HWND FindRefusedInput(const std::vector<HWND>& boxes) {
  for (HWND box : boxes)
    if (::IsWindow(box) && ::IsWindowVisible(box) && ::IsWindowEnabled(box) && RefusedInputStands(box)) return box;
  return nullptr;
}
