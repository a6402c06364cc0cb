#include "shell/app/HotKeys.h"

#include <functional>

#include "chartview/KLineView.h"
#include "controls/grid/GridCtrl.h"
#include "core/Config.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Keyboard.h"
#include "quoteboard/DLGKeyAngel.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/FloatingToolbar.h"
#include "shell/frame/ControlBar.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MainFrame.h"
#include "shell/panes/PaneDrag.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace {

enum class HotKeyTarget { kNone, kChart, kFrame };
struct HotKeyAction {
  int id;
  HotKeyTarget target;
  UINT command;
};

// The ids whose action is a command; the others are handled in DispatchHotKey itself.
constexpr HotKeyAction kHotKeyActions[] = {
    {1, HotKeyTarget::kChart, 33231},  {2, HotKeyTarget::kChart, 32891},  {3, HotKeyTarget::kChart, 50243},
    {4, HotKeyTarget::kChart, 32890},  {5, HotKeyTarget::kChart, 32889},  {6, HotKeyTarget::kChart, 32888},
    {7, HotKeyTarget::kChart, 32892},  {8, HotKeyTarget::kChart, 50244},  {9, HotKeyTarget::kChart, 50245},
    {10, HotKeyTarget::kChart, 32896}, {11, HotKeyTarget::kChart, 32897}, {12, HotKeyTarget::kChart, 32898},
    {13, HotKeyTarget::kChart, 32899}, {15, HotKeyTarget::kChart, 32895}, {16, HotKeyTarget::kFrame, 32933},
    {17, HotKeyTarget::kChart, 33324}, {18, HotKeyTarget::kChart, 33325}, {19, HotKeyTarget::kChart, 33326},
    {20, HotKeyTarget::kChart, 33327}, {21, HotKeyTarget::kChart, 33328}, {22, HotKeyTarget::kChart, 33365},
    {23, HotKeyTarget::kChart, 33370}, {24, HotKeyTarget::kChart, 33369}, {25, HotKeyTarget::kChart, 33371},
    {27, HotKeyTarget::kFrame, 33333}, {28, HotKeyTarget::kFrame, 33454}, {29, HotKeyTarget::kChart, 33442},
    {34, HotKeyTarget::kChart, 33479}, {35, HotKeyTarget::kFrame, 33237}, {38, HotKeyTarget::kFrame, 33722},
    {39, HotKeyTarget::kFrame, 33723}, {40, HotKeyTarget::kFrame, 33226}, {44, HotKeyTarget::kFrame, 33702},
    {45, HotKeyTarget::kFrame, 33732}, {46, HotKeyTarget::kFrame, 33700}, {47, HotKeyTarget::kFrame, 33651},
    {50, HotKeyTarget::kChart, 33232}, {52, HotKeyTarget::kFrame, 33210}, {54, HotKeyTarget::kFrame, 32974},
    {55, HotKeyTarget::kChart, 32975}, {56, HotKeyTarget::kChart, 32976}, {57, HotKeyTarget::kChart, 32971},
};
constexpr int kHotKeyEnterKey = 30;
constexpr int kHotKeyWindowMessage = 33;
constexpr int kHotKeyNewOrder = 37;
constexpr int kHotKeyFullTicks = 51;
constexpr int kHotKeyClose = 53;
constexpr UINT kHotKeyActiveMessage = 0x464;

bool HotKeyDown(int vk) { return ::GetKeyState(vk) < 0; }

CString HotKeyName(UINT vk) {
  if (vk == VK_ESCAPE) return u"ESC";
  if (vk >= VK_F1 && vk <= VK_F12) return FormatString(u"F%d", int(vk - VK_F1 + 1));
  if (vk >= '0' && vk <= '9') return CString(char16_t(vk));
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return CString(char16_t('0' + vk - VK_NUMPAD0));
  if (vk >= 'A' && vk <= 'Z') return CString(char16_t(vk));
  switch (vk) {
    case VK_UP: return u"UP";
    case VK_DOWN: return u"DOWN";
    case VK_LEFT: return u"LEFT";
    case VK_RIGHT: return u"RIGHT";
    case VK_HOME: return u"HOME";
    case VK_END: return u"END";
    case VK_INSERT: return u"INSERT";
    default: return CString();
  }
}

bool HotKeyIsKeyChar(const CString& s) {
  return s.GetLength() == 1 && ((s[0] >= u'0' && s[0] <= u'9') || (s[0] >= u'A' && s[0] <= u'Z'));
}
bool HotKeyIsFunctionKey(const CString& s) {
  for (int n = 1; n <= 12; ++n)
    if (s == FormatString(u"F%d", n)) return true;
  return false;
}

// Whether `wnd` is a window the key filter serves: the main window, the full-screen bar, the
// drawing palette's floating frame or the floating order panel's window (each a part of the main
// window floated off it).
bool HotKeyServedWindow(HWND wnd, CWnd* main) {
  if (!wnd || !main) return false;
  if (wnd == main->m_hWnd) return true;
  CWnd* object = CWnd::FromHandlePermanent(wnd);
  return dynamic_cast<CFloatingToolbar*>(object) || dynamic_cast<CMiniDockFrameWnd*>(object) ||
         dynamic_cast<CDragWnd*>(object);
}

// A box the user types into: an edit (a combo box's edit part and a grid's in-place edit among
// them), a combo box, a rich edit, a spin box or a date box. The keys it edits with are its own;
// another hot key acts from it as from anywhere; its other keys are the user's text: they go to
// the box alone, never to the page window as well nor into the keyboard wizard.
bool HotKeyTypingBox(HWND target) {
  WCHAR name[32] = {};
  if (!target || !::GetClassNameW(target, name, 32)) return false;
  const CString kind(name);
  return kind == u"Edit" || kind == u"ComboBox" || kind == u"RichEdit20W" || kind == u"RICHEDIT50W" ||
         kind == u"msctls_updown32" || kind == u"SysDateTimePick32";
}

// A key a box edits with: a character typed without Ctrl or Alt, the caret, selection and
// deletion keys (with Ctrl or Shift too), the clipboard and undo chords, and Escape. In a box the
// key is the box's alone, bound as a hot key or not (End moves the caret, Ctrl+X cuts), as a
// focused text field overrides the shortcuts it edits with.
bool HotKeyEditsBox(UINT vk) {
  if (HotKeyDown(VK_MENU)) return false;
  switch (vk) {
    case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_DELETE: case VK_BACK: case VK_INSERT: case VK_ESCAPE:
      return true;
    default:
      break;
  }
  if (HotKeyDown(VK_CONTROL)) return vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Y' || vk == 'Z';
  return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
         (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || (vk >= VK_OEM_1 && vk <= VK_OEM_3) ||
         (vk >= VK_OEM_4 && vk <= VK_OEM_7);
}

// Whether a box uses Escape itself (a grid cell's editor ends its edit with it): it asks for
// every key.
bool HotKeyBoxTakesEscape(HWND target) {
  return (::SendMessageW(target, WM_GETDLGCODE, VK_ESCAPE, 0) & DLGC_WANTALLKEYS) != 0;
}

// Whether `vk` drops the list of the box `target` (F4 in a combo box, its edit or a date box):
// passed on after its hot key acted, the list would open over what the hot key opened.
bool HotKeyDropsList(HWND target, UINT vk) {
  if (vk != VK_F4) return false;
  WCHAR name[32] = {};
  const auto kind = [&name](HWND w) {
    name[0] = 0;
    return w && ::GetClassNameW(w, name, 32) ? CString(name) : CString();
  };
  const CString own = kind(target);
  return own == u"ComboBox" || own == u"SysDateTimePick32" || (own == u"Edit" && kind(::GetParent(target)) == u"ComboBox");
}

// Whether `target` is a control of a dialog the main window holds (the order panel, docked or in
// its floating window): its keys walk and work that dialog, they are not the page window's too.
bool HotKeyInPanelDialog(HWND target) {
  for (HWND h = target; h && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD); h = ::GetParent(h))
    if (dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) return true;
  return false;
}

// The keyboard's menu keys: the Menu key, and Shift+F10 (`text` the key's hot-key text).
bool HotKeyIsMenuKey(UINT vk, const CString& text) { return vk == VK_APPS || text == u"SHIFT+F10"; }

// Alt with a letter alone opens the frame's menu bar entry that shows the letter as its mnemonic
// (系統(S)), as a desktop's menu bar does; false when the bar is not shown or no entry has it.
bool HotKeyOpensMenuBarEntry(UINT vk) {
  if (vk < 'A' || vk > 'Z' || !HotKeyDown(VK_MENU) || HotKeyDown(VK_CONTROL) || HotKeyDown(VK_SHIFT)) return false;
  CMainFrame* frame = GetMainFrame();
  CMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  if (!bar || !bar->m_hWnd || !bar->IsWindowVisible()) return false;
  return bar->TrackControl(bar->FindMnemonic(WCHAR(vk))) != FALSE;
}

}  // namespace

CString FormatHotKeyText(UINT vk, LPARAM lParam) {
  CString text;
  for (const auto& [key, name] : {std::pair{VK_CONTROL, u"CTRL"}, {VK_SHIFT, u"SHIFT"}, {VK_MENU, u"ALT"}})
    if (HotKeyDown(key)) text += text.IsEmpty() ? CString(name) : CString(u"+") + name;
  const CString name = HotKeyName(vk);
  if (!text.IsEmpty() && !name.IsEmpty()) text += u"+";
  text += name;
  if (!text.IsEmpty()) {
    WCHAR buffer[51] = {};
    ::GetKeyNameTextW(LONG(lParam), buffer, 51);
    CString key(buffer);
    key.MakeUpper();
    if (key == u"PAGE UP" || key == u"PAGE DOWN" || key == u"ENTER") text += u"+" + key;
  }
  return text;
}

BOOL ValidateHotKeyText(CString& text) {
  CString t = text;
  t.Trim();
  t.MakeUpper();
  // HOME and END alone are shipped keys (previous and next indicator).
  if (t.IsEmpty() || t == u"ESC" || t == u"HOME" || t == u"END" || HotKeyIsFunctionKey(t)) {
    text = t;
    return TRUE;
  }
  const int plus = t.Find(u'+');
  if (plus < 0) return FALSE;
  CString left = t.Left(plus), right = t.Mid(plus + 1);
  left.Trim();
  right.Trim();
  const bool modifier = left == u"CTRL" || left == u"ALT" || left == u"SHIFT";
  const bool ok = (modifier && (HotKeyIsKeyChar(right) || HotKeyIsFunctionKey(right))) ||
                  (HotKeyIsKeyChar(left) && right == u"ENTER");
  if (!ok) return FALSE;
  text = left + u"+" + right;
  return TRUE;
}

void DispatchHotKey(int id) {
  IBusinessWnd* active = GetActiveBusinessWnd();
  const bool live = active && active->m_hWnd;
  CWnd* main = AfxGetMainWnd();
  switch (id) {
    case kHotKeyEnterKey:
      if (live) active->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
      return;
    case kHotKeyWindowMessage:
      if (live) active->PostMessage(kHotKeyActiveMessage, 0, 0);
      return;
    case kHotKeyNewOrder:
      if (CMainView* view = GetMainView()) view->OnCmdMsg(ID_NEW_ORDER, 0, nullptr, nullptr);
      return;
    case kHotKeyFullTicks:
      if (auto* chart = live ? dynamic_cast<CKLineView*>(active) : nullptr;
          chart && active->GetKind() == kBusinessKindKLine && chart->GetDisplayMode() != CKLineView::kModeFullTicks)
        chart->SwitchChartMode(CKLineView::kModeFullTicks);
      return;
    case kHotKeyClose:
      if (main && main->m_hWnd) main->PostMessage(WM_CLOSE, 0, 0);
      return;
    default:
      break;
  }
  for (const HotKeyAction& action : kHotKeyActions) {
    if (action.id != id) continue;
    if (action.target == HotKeyTarget::kChart && live && active->GetKind() == kBusinessKindKLine)
      active->PostMessage(WM_COMMAND, MAKEWPARAM(action.command, 0), 0);
    else if (action.target == HotKeyTarget::kFrame && main && main->m_hWnd)
      main->PostMessage(WM_COMMAND, MAKEWPARAM(action.command, 0), 0);
    return;
  }
}

BOOL FilterHotKeyMessage(MSG* msg, const std::function<BOOL(MSG*)>& framework) {
  if (!msg) return FALSE;
  CWnd* main = AfxGetMainWnd();
  const HWND activeWindow = ::GetActiveWindow();
  if (!main || !main->m_hWnd || !::IsWindowVisible(main->m_hWnd) || !HotKeyServedWindow(activeWindow, main))
    return framework(msg);
  const bool keyMessage = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  if (keyMessage && msg->wParam == 'R' && HotKeyDown(VK_MENU)) return TRUE;
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN)
    if (CDLGKeyAngel* wizard = GetKeyWizard()) wizard->m_nHidden = 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return framework(msg);
  IBusinessWnd* active = GetActiveBusinessWnd();
  if (!active || !active->m_hWnd) return framework(msg);
  // Children that keep every key, hot keys included: a quote list's list editors, the boxes of a
  // chart's full tick list and of the tick-detail view's trade panel.
  if (active->KeepsKeys(msg->hwnd)) return framework(msg);
  const bool box = HotKeyTypingBox(msg->hwnd);

  const UINT vk = UINT(msg->wParam);
  const CString text = FormatHotKeyText(vk, msg->lParam);
  const int id = CConfig::GetInstance()->FindHotKeyId(text);
  CDLGKeyAngel* wizard = GetKeyWizard();
  // Only the Enter right after an Enter pick is the pick's echo.
  if (wizard && vk != VK_RETURN) wizard->m_nHidden = 0;
  if (box && HotKeyEditsBox(vk)) {
    // Escape goes to a box that ends an edit with it, and to nothing else: the page window
    // behind the box would go back.
    if (vk == VK_ESCAPE) return HotKeyBoxTakesEscape(msg->hwnd) ? FALSE : TRUE;
    return framework(msg);
  }
  // A letter with Alt opens its menu bar entry, unless the keys are a hot key of the user's.
  if (!id && msg->message == WM_SYSKEYDOWN && HotKeyOpensMenuBarEntry(vk)) return TRUE;
  if (id) {
    DispatchHotKey(id);
    // A hot key goes on to the box too, unless there it would undo what it just did.
    if (box && HotKeyDropsList(msg->hwnd, vk)) return TRUE;
  } else if (wizard && vk == VK_RETURN && wizard->m_nHidden) {
    wizard->m_nHidden = 0;
    return TRUE;
  } else if (vk == VK_ESCAPE || msg->lParam == 1) {
    // A key this filter posted goes on unchanged.
  } else if (dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(msg->hwnd)) && (vk == VK_UP || vk == VK_DOWN)) {
  } else if (box) {
    // The box's own key (a digit, an arrow, Enter): the page window must not act on it too.
  } else if (HotKeyIsMenuKey(vk, text)) {
    // The menu of the window that holds the keys (a list's row) opens, not the page window's too.
  } else if (HotKeyInPanelDialog(msg->hwnd)) {
    // The panel's own key (Tab, Return, Space, an arrow on its tabs or list).
  } else {
    active->PostMessage(WM_KEYDOWN, vk, 1);
  }

  // F10 never reaches a menu activation; Shift+F10 goes on as the menu key, unless it is a hot key.
  if (vk == VK_F10 && (id || !HotKeyIsMenuKey(vk, text))) return TRUE;
  if (msg->message == WM_SYSKEYDOWN && text == u"ALT+F4") return TRUE;

  const bool character = vk >= 0x30 && vk <= 0x5A;
  const bool numberPad = vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9;
  // The copy of a key this filter posted to the page window opened the wizard already as the
  // key itself: run late (after the user's next keys), it would open it again over a pick.
  const bool reposted = msg->lParam == 1;
  if (wizard && wizard->m_hWnd && !id && (character || numberPad) && !reposted && !box &&
      !HotKeyDown(VK_CONTROL) && !HotKeyDown(VK_MENU)) {
    const bool mainRowDigit = vk >= '0' && vk <= '9';
    const bool numLock = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
    if (!(mainRowDigit && HotKeyDown(VK_SHIFT)) && (!numberPad || numLock))
      wizard->ShowWizard(WCHAR(numberPad ? '0' + (vk - VK_NUMPAD0) : vk));
  }
  return framework(msg);
}

BOOL CCorvaneApp::PreTranslateMessage(MSG* msg) {
  return FilterHotKeyMessage(msg, [this](MSG* m) { return CWinApp::PreTranslateMessage(m); });
}
