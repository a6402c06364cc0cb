// Dialog templates by id: builder functions that describe a dialog and its controls (class,
// text, id, rectangle in dialog units, styles), registered by each subsystem for its dialogs.
// Dialog units convert with fixed base units, so sizes never follow the installed fonts.
#pragma once

#include <vector>

#include "platform/win/qt/WndTypes.h"

struct DialogItem {
  CString className;  // "Button", "Edit", "Static", "ComboBox", "SysListView32", ...
  CString text;
  UINT id = 0;
  RECT rect{};  // dialog units
  DWORD style = 0;
  DWORD exStyle = 0;
};

struct DialogTemplate {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = 0;
  RECT rect{};  // dialog units; without DS_CENTER or a position the dialog centres on its owner
  CString caption;
  CString className;  // the CLASS statement: a dialog class registered by the program (empty: "#32770")
  CString fontFace = u"MS Shell Dlg";
  int fontPoints = 9;
  std::vector<DialogItem> items;

  // Appends a control the way a resource script lists it: x, y, width, height in dialog
  // units; WS_CHILD | WS_VISIBLE are implied.
  DialogTemplate& Add(const WCHAR* className, const WCHAR* text, UINT id, int x, int y, int cx, int cy,
                      DWORD style, DWORD exStyle = 0);
};

using DialogTemplateBuilder = DialogTemplate (*)();
// A later registration of the same id replaces the earlier one.
void RegisterDialogTemplate(UINT id, DialogTemplateBuilder builder);
// FALSE when no template has the id.
bool FindDialogTemplate(UINT id, DialogTemplate* out);

// Pixels per 4 horizontal and 8 vertical dialog units.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;
RECT DialogUnitsToPixels(const RECT& du);
BOOL MapDialogRect(HWND dlg, RECT* rc);
LONG GetDialogBaseUnits();
