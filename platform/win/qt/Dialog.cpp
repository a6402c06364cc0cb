#include "platform/win/qt/Dialog.h"

#include <QEventLoop>

#include <algorithm>

#include "platform/win/LogSink.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WinApp.h"

namespace {

CDialog::ModalAnswerer& Answerer() {
  static CDialog::ModalAnswerer answerer;
  return answerer;
}

void DialogSetFocus(HWND ctl);
HWND FirstOwnTabStop(HWND container);

// The "#32770" class: dialog background, WM_CLOSE as Cancel, the default button.
class DialogNative : public NativeWindow {
 public:
  ~DialogNative() override {
    if (ownFont) DeleteObject(ownFont);
  }
  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND: {
        HBRUSH b = HBRUSH(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, LPARAM(hwnd)));
        if (!b) b = GetSysColorBrush(COLOR_BTNFACE);
        RECT rc = ToRect(Client());
        FillRect(HDC(wParam), &rc, ClassBrush(b));
        return 1;
      }
      case WM_CLOSE:
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
      case DM_GETDEFID: {
        if (defId) return MAKELRESULT(WORD(defId), DC_HASDEFID);
        for (NativeWindow* n : All())
          if (n->parent == hwnd && n->cls.name == u"Button" && (n->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return MAKELRESULT(WORD(n->id), DC_HASDEFID);
        return 0;
      }
      case DM_SETDEFID:
        defId = UINT(wParam);
        return TRUE;
      case WM_SETFOCUS:
        // A window of its own never keeps the keyboard itself while a control of it can take it
        // (it would take the keys for nothing): its first tab stop does, as the desktop's dialog
        // gives it on. A dialog inside another window is left to that window.
        if (!(style & WS_CHILD) && ::GetFocus() == hwnd) HandKeysToFirstTabStop(hwnd);
        return NativeWindow::DefProc(msg, wParam, lParam);
      case WM_NEXTDLGCTL:
        // lParam set: wParam is the control to focus; otherwise the next (0) or previous tab stop.
        if (LOWORD(std::uintptr_t(lParam))) ::SetFocus(HWND(wParam));
        else NextDialogTabStop(hwnd, ::GetFocus(), wParam != 0);
        return 0;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

  void Destroyed() override {
    if (loop) loop->exit();  // a dialog destroyed inside its own modal loop ends the loop
  }

  UINT defId = 0;
  HFONT ownFont = nullptr;
  QEventLoop* loop = nullptr;  // the modal loop running for this dialog
  bool ranModal = false;       // shown by DoModal: its owner was held disabled while it showed
  bool InModalLoop() const override { return loop != nullptr; }
  bool RanModal() const override { return ranModal; }
};

DialogNative* DialogOf(HWND h) { return NativeAs<DialogNative>(h); }

// The focus a dialog gives a control of its own (on opening, by Tab, by GotoDlgCtrl): an edit's
// whole text is selected, so what the user types at once replaces it rather than following it.
void DialogSetFocus(HWND ctl) {
  ::SetFocus(ctl);
  if (SendMessageW(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(ctl, EM_SETSEL, 0, -1);
}

// A shown, enabled child with WS_TABSTOP; one without any area (a control its window keeps but never
// lays out) cannot be seen, and Tab passes it.
bool IsTabStop(NativeWindow* n) {
  return n->IsChild() && (n->style & WS_TABSTOP) && !(n->style & WS_DISABLED) && n->widget && !n->widget->isHidden() &&
         !n->widget->size().isEmpty();
}

}  // namespace

NativeWindow* MakeDialogNative() { return new DialogNative; }

struct CDialog::ModalState {
  bool alive = true;
  bool modal = false;
  bool ended = false;
  int result = -1;
};

void CDialog::SetModalAnswerer(ModalAnswerer answerer) { Answerer() = std::move(answerer); }

CDialog::CDialog() : state_(std::make_shared<ModalState>()) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pParentWnd(parent), m_nTemplateId(templateId), state_(std::make_shared<ModalState>()) {
  m_nIDHelp = templateId;
}

CDialog::~CDialog() {
  state_->alive = false;
  if (DialogNative* d = DialogOf(m_hWnd); d && d->loop) d->loop->exit();
}

BOOL CDialog::CreateFromTemplate(HWND owner) {
  DialogTemplate t;
  if (!FindDialogTemplate(m_nTemplateId, &t)) {
    vlog::Write(1, u"Dialog %u not created: no template", m_nTemplateId);
    return FALSE;
  }
  RECT px = DialogUnitsToPixels(t.rect);
  DWORD style = t.style;
  bool child = (style & WS_CHILD) != 0;
  if (!child) style |= WS_POPUP;
  HWND parent = child && m_pParentWnd ? m_pParentWnd->m_hWnd : owner;
  const WCHAR* cls = t.className.IsEmpty() ? u"#32770" : t.className.GetString();
  if (!CreateNativeWindow(t.exStyle, cls, t.caption, style & ~WS_VISIBLE, px.left, px.top,
                          px.right - px.left, px.bottom - px.top, parent, 0, nullptr, this))
    return FALSE;
  DialogNative* d = DialogOf(m_hWnd);
  LOGFONTW lf;
  lf.lfHeight = -(t.fontPoints * 96 + 36) / 72;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  SetFaceName(lf, t.fontFace);
  d->ownFont = CreateFontIndirectW(&lf);
  d->font = d->ownFont;
  for (const DialogItem& item : t.items) {
    RECT r = DialogUnitsToPixels(item.rect);
    HWND ctl = CreateNativeWindow(item.exStyle, item.className, item.text, item.style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, m_hWnd, item.id, nullptr, nullptr);
    if (ctl) SendMessageW(ctl, WM_SETFONT, WPARAM(d->ownFont), FALSE);
    else vlog::Write(1, u"Dialog %u: control %u not created", m_nTemplateId, item.id);
  }
  if (!child && !(t.rect.left || t.rect.top)) CenterWindow();
  HWND first = FirstOwnTabStop(m_hWnd);
  HWND self = m_hWnd;
  if (SendMessage(WM_INITDIALOG, WPARAM(first), 0) && IsWindow(self)) {
    if (HWND focus = FirstOwnTabStop(self)) DialogSetFocus(focus);
  }
  if (!IsWindow(self)) return FALSE;
  if (t.style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nTemplateId = templateId;
  m_nIDHelp = templateId;
  if (parent) m_pParentWnd = parent;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  state_->ended = false;
  return CreateFromTemplate(owner);
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  // Without a parent the dialog belongs to the window the user works in (the main window's last
  // active pop-up, such as the login window before the main window shows), else to the main window.
  if (!owner && AfxGetMainWnd()) {
    const HWND main = AfxGetMainWnd()->m_hWnd;
    const HWND active = ::GetForegroundWindow();
    owner = main;
    if (active && ::IsWindowVisible(active) && ::IsWindowEnabled(active))
      for (HWND w = active; w; w = ::GetWindow(w, GW_OWNER))
        if (w == main) {
          owner = active;
          break;
        }
  }
  if (owner) owner = GetAncestorWindow(owner);
  std::shared_ptr<ModalState> state = state_;
  state->ended = false;
  state->result = -1;
  m_nModalResult = -1;
  state->modal = true;
  if (!CreateFromTemplate(owner)) {
    state->modal = false;
    return -1;
  }
  if (!state->alive) return state->result;
  HWND self = m_hWnd;
  INT_PTR answer = -1;
  state->modal = true;
  if (!state->ended) ShowWindow(SW_SHOWNORMAL);
  if (Answerer()) {
    answer = Answerer()(*this);
  } else {
    bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner) ::EnableWindow(owner, FALSE);
    QEventLoop loop;
    if (DialogNative* d = DialogOf(self); d && !state->ended) {
      d->loop = &loop;
      d->ranModal = true;
      loop.exec(QEventLoop::DialogExec);
      if (DialogNative* still = DialogOf(self)) still->loop = nullptr;
    }
    if (disableOwner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
  }
  INT_PTR result = state->ended ? state->result : answer;
  if (!state->alive) return result;  // the dialog object went away inside its own loop
  state->modal = false;
  if (IsWindow(self)) ::DestroyWindow(self);
  return result;
}

BOOL EndDialog(HWND dlg, int result) {
  CDialog* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dlg));
  if (!d) return FALSE;
  d->EndDialog(result);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  state_->ended = true;
  state_->result = result;
  m_nModalResult = result;
  DialogNative* d = DialogOf(m_hWnd);
  if (state_->modal) {
    if (d && d->loop) d->loop->exit();
  } else if (d) {
    ShowWindow(SW_HIDE);  // modeless: hidden, kept for reuse
  }
}

BOOL CDialog::IsModalLoopRunning() const { return state_->modal && !state_->ended; }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Dialog keys: the dialog itself and its controls. A dialog whose controls belong to the walk of
  // the dialog it lies in leaves them to that one, which the walk up the parents comes to next.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hWnd) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  if (DialogKeysRoot(m_hWnd) != m_hWnd) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  UINT code = HIWORD(wParam);
  if (code != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

void CDialog::GotoDlgCtrl(CWnd* ctl) {
  const NativeWindow* n = ctl ? NativeWindow::Find(ctl->m_hWnd) : nullptr;
  if (!n || (n->style & WS_DISABLED) || !n->widget || n->widget->isHidden()) return;
  DialogSetFocus(n->hwnd);
}

void CDialog::NextDlgCtrl() const { NextDialogTabStop(m_hWnd, ::GetFocus(), false); }

void CDialog::PrevDlgCtrl() const { NextDialogTabStop(m_hWnd, ::GetFocus(), true); }

namespace {

// A dialog window: of the dialog class, or a CDialog of a class of its own.
bool IsDialogWindow(const NativeWindow* n) {
  return n && (dynamic_cast<const DialogNative*>(n) || dynamic_cast<const CDialog*>(n->wnd));
}

// Whether child `n` holds controls of the walk it lies in instead of being a stop itself: a dialog
// inside another window (the order panel's caption strip, a page), or a window marked
// WS_EX_CONTROLPARENT (a page of a tabbed dialog), as the desktop's dialog manager takes them.
bool HoldsControls(const NativeWindow* n) { return n && (IsDialogWindow(n) || (n->exStyle & WS_EX_CONTROLPARENT)); }

// The tab stops of `container` in creation order; a shown child that holds controls of its own
// lends its stops in its place.
void CollectTabStops(HWND container, std::vector<NativeWindow*>& stops) {
  for (NativeWindow* n : NativeWindow::All()) {
    if (n->parent != container) continue;
    if (HoldsControls(n) && n->IsChild() && n->widget && !n->widget->isHidden() && !(n->style & WS_DISABLED))
      CollectTabStops(n->hwnd, stops);
    else if (IsTabStop(n))
      stops.push_back(n);
  }
}

// The first tab stop of `container`'s own controls; null when there is none.
HWND FirstOwnTabStop(HWND container) {
  std::vector<NativeWindow*> stops;
  CollectTabStops(container, stops);
  return stops.empty() ? nullptr : stops.front()->hwnd;
}

// The control of `dlg` with `id` that the user sees (a skinned button standing in for the
// template's hidden one of the same id); null when none shows: a hidden button neither takes
// Return or Escape nor stops them.
HWND ShownDlgItem(HWND dlg, int id) {
  for (NativeWindow* n : NativeWindow::All())
    if (n->parent == dlg && int(n->id) == id && n->widget && !n->widget->isHidden()) return n->hwnd;
  return nullptr;
}

}  // namespace

HWND DialogKeysRoot(HWND dlg) {
  const NativeWindow* n = NativeWindow::Find(dlg);
  if (!IsDialogWindow(n)) return nullptr;
  HWND root = dlg;
  // Up through the windows that hold controls of their parents' walks; the outermost dialog met
  // owns the walk (a window marked WS_EX_CONTROLPARENT between two dialogs joins them).
  while (n->IsChild()) {
    const NativeWindow* p = NativeWindow::Find(n->parent);
    if (!HoldsControls(p)) break;
    if (IsDialogWindow(p)) root = p->hwnd;
    n = p;
  }
  return root;
}

HWND NextDialogTabStop(HWND dlg, HWND from, bool previous) {
  // The walk is the one the dialog's controls belong to: a dialog inside another walks with it.
  if (HWND root = DialogKeysRoot(dlg)) dlg = root;
  std::vector<NativeWindow*> stops;
  CollectTabStops(dlg, stops);
  if (stops.empty()) return nullptr;
  // The focus may sit in a control's own child (a combo box's edit).
  HWND cur = from;
  const auto isStop = [&](HWND h) { return std::any_of(stops.begin(), stops.end(), [h](NativeWindow* n) { return n->hwnd == h; }); };
  while (cur && !isStop(cur) && GetParent(cur) != dlg && IsChild(dlg, cur)) cur = GetParent(cur);
  auto it = std::find_if(stops.begin(), stops.end(), [&](NativeWindow* n) { return n->hwnd == cur; });
  NativeWindow* next;
  if (!from) next = stops.front();
  else if (it == stops.end()) next = previous ? stops.back() : stops.front();
  else if (previous) next = it == stops.begin() ? stops.back() : *(it - 1);
  else next = it + 1 == stops.end() ? stops.front() : *(it + 1);
  if (from) DialogSetFocus(next->hwnd);
  return next->hwnd;
}

HWND HandKeysToFirstTabStop(HWND container) {
  HWND first = FirstOwnTabStop(container);
  if (!first) return nullptr;
  DialogSetFocus(first);
  if (CInputRouter* r = CInputRouter::Instance(); r && ::GetFocus() == first) r->NoteHandedByActivation(first);
  return first;
}

BOOL IsDialogMessageW(HWND dlg, MSG* msg) {
  if (!msg || !IsWindow(dlg) || msg->message != WM_KEYDOWN) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  UINT code = UINT(SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg)));
  switch (msg->wParam) {
    case VK_TAB:
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
      NextDialogTabStop(dlg, msg->hwnd, GetKeyState(VK_SHIFT) < 0);
      return TRUE;
    case VK_RETURN: {
      if (code & DLGC_WANTALLKEYS) return FALSE;
      // A key held down acts once: its repeats (the previous-state bit set) neither click a
      // button nor carry out the default action again, so a finger resting on Return confirms,
      // sends or answers one box only; the next press is the user's next choice.
      if (msg->lParam & kKeyPreviousState) return TRUE;
      // A push button that holds the keyboard takes Return as its click, whatever the dialog's
      // default is: Return on a focused Cancel cancels. Only when no button holds it does Return
      // carry out the dialog's default action.
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        if (IsWindowEnabled(msg->hwnd)) SendMessageW(msg->hwnd, BM_CLICK, 0, 0);
        return TRUE;
      }
      UINT id = IDOK;
      LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
      if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
      HWND button = ShownDlgItem(dlg, int(id));
      if (button && !IsWindowEnabled(button)) return TRUE;
      // IDOK is the dialog's OnOK, which decides what Return does. Another default button that a
      // skinned one stands in for (the template's search button) gives no command of its own:
      // Return is the skinned button's click.
      const NativeWindow* shown = NativeWindow::Find(button);
      if (id != IDOK && shown && shown->cls.name != u"Button" &&
          (SendMessageW(button, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        SendMessageW(button, BM_CLICK, 0, 0);
        return TRUE;
      }
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(button));
      return TRUE;
    }
    case VK_ESCAPE: {
      if (code & DLGC_WANTALLKEYS) return FALSE;
      HWND button = ShownDlgItem(dlg, IDCANCEL);
      if (button && !IsWindowEnabled(button)) return TRUE;
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(button));
      return TRUE;
    }
    default:
      return FALSE;
  }
}
