/*
 * Gives a rich edit its own right-button menu and recolours selected text. Constructing a control
 * registers the built-in menu table, which has to happen before the menu is loaded by its id. A
 * right-button release opens the popup, and the entry chosen there comes back as a command id that
 * is turned into an edit message or a selection call.
 */
#include "formula/AutoRichEditCtrl.h"

#include "core/LangMenu.h"

namespace {

// The program's own copy of the menu, in use while no language library is loaded.
constexpr const char kEditMenuTable[] =
    "menu\t447\n"
    "popup\t编辑\n"
    "item\t57643\t撤销(&U)\n"
    "separator\n"
    "item\t57635\t剪切(&T)\n"
    "item\t57634\t复制(&C)\n"
    "item\t57632\t删除(&D)\n"
    "item\t57637\t粘贴(&P)\n"
    "separator\n"
    "item\t57642\t全选(&A)\n"
    "end\n"
    "end\n";

}  // namespace

void RegisterFormulaEditMenu() {
  // The function-local static makes the registration run on the first call only, however many
  // controls are built.
  static const bool registered = RegisterProgramMenus(kEditMenuTable, u"formula edit menu");
  (void)registered;
}

CAutoRichEditCtrl::CAutoRichEditCtrl() { RegisterFormulaEditMenu(); }

void CAutoRichEditCtrl::SetSelectionColor(COLORREF colour) {
  CHARFORMAT2W cf;
  cf.cbSize = 92;
  cf.dwMask = 0xE0000007;
  GetSelectionCharFormat(cf);
  // While the automatic-colour effect is set, a rich edit ignores crTextColor, so the bit has to
  // go before the format is written back.
  if (cf.dwEffects & CFE_AUTOCOLOR) cf.dwEffects &= ~CFE_AUTOCOLOR;
  // Narrowing the mask to the colour leaves font, size and style of the selection as they were,
  // although the struct holds values for them.
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = colour;
  SetSelectionCharFormat(cf);
}

int CAutoRichEditCtrl::CharFromPos(int x, int y) const {
  // A rich edit takes a pointer to a POINTL here, not coordinates packed into lParam as a plain
  // edit does.
  POINTL p{x, y};
  return int(SendMessage(EM_CHARFROMPOS, 0, LPARAM(&p)));
}

void CAutoRichEditCtrl::ShowEditMenu(CPoint client) {
  CMenu menu;
  if (!menu.Attach(LoadLangMenuHandle(kEditMenuId))) return;
  // The loaded menu is only a holder; the entries sit in its first popup.
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  long start = 0, end = 0;
  GetSel(start, end);
  // Equal ends mean a bare caret: 3 to 3 greys cut, copy and delete, 3 to 5 enables them.
  const UINT selection = start != end ? MF_ENABLED : MF_GRAYED;
  popup->EnableMenuItem(kCmdUndo, MF_BYCOMMAND | (CanUndo() ? MF_ENABLED : MF_GRAYED));
  popup->EnableMenuItem(kCmdCut, MF_BYCOMMAND | selection);
  popup->EnableMenuItem(kCmdCopy, MF_BYCOMMAND | selection);
  popup->EnableMenuItem(kCmdClear, MF_BYCOMMAND | selection);
  popup->EnableMenuItem(kCmdPaste, MF_BYCOMMAND | (CanPaste() ? MF_ENABLED : MF_GRAYED));
  popup->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_ENABLED);
  // TrackPopupMenu expects screen coordinates; `client` is a by-value copy, so the caller's point
  // stays unchanged.
  ClientToScreen(&client);
  popup->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RIGHTBUTTON, client.x, client.y, m_hWnd);
}

BOOL CAutoRichEditCtrl::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (code == 0 && !handlerInfo) {  // a plain command, not an update query
    switch (id) {
      case kCmdClear: SendMessage(WM_CLEAR); return TRUE;
      case kCmdCopy: SendMessage(WM_COPY); return TRUE;
      case kCmdCut: SendMessage(WM_CUT); return TRUE;
      case kCmdPaste:
        if (CanPaste()) SendMessage(WM_PASTE);
        // Returns TRUE even when nothing can be pasted, so the command goes no further.
        return TRUE;
      case kCmdUndo: SendMessage(EM_UNDO); return TRUE;
      case kCmdSelectAll: SetSel(0, -1); return TRUE;
      default: break;
    }
  }
  return CRichEditCtrl::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CAutoRichEditCtrl::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_RBUTTONUP) {
    ShowEditMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    *result = 0;
    // The base class never sees this message.
    return TRUE;
  }
  return CRichEditCtrl::OnWndMsg(msg, wParam, lParam, result);
}
