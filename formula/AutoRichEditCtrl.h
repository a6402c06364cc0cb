// CAutoRichEditCtrl: the rich edit of the formula editor with its own edit menu (undo, cut, copy,
// delete, paste, select all) on the right button, and the colouring of a selection. The formula
// body editor (CRichEditFormular) is built on it.
#pragma once

#include <vector>

#include "platform/win/qt/RichEdit.h"

class CAutoRichEditCtrl : public CRichEditCtrl {
 public:
  static constexpr UINT kEditMenuId = 447;
  static constexpr UINT kCmdClear = 57632;
  static constexpr UINT kCmdCopy = 57634;
  static constexpr UINT kCmdCut = 57635;
  static constexpr UINT kCmdPaste = 57637;
  static constexpr UINT kCmdSelectAll = 57642;
  static constexpr UINT kCmdUndo = 57643;

  CAutoRichEditCtrl();

  // Colours the current selection's text (and nothing else) with `colour`.
  void SetSelectionColor(COLORREF colour);
  // The character index under a client point; negative when there is none.
  int CharFromPos(int x, int y) const;
  // Shows the edit menu at a client point, its entries enabled by what the control can do now.
  void ShowEditMenu(CPoint client);

  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  std::vector<CString> m_strings;  // kept for the editor's use
};

// Adds the edit menu to the program's own menus (once); the constructor calls it.
void RegisterFormulaEditMenu();
