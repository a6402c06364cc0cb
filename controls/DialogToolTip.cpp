/*
 * Keeps tool tip controls in a map keyed by the window of the dialog's control, so the other
 * functions can find a tip again from the dialog handle alone. Creating starts with a removal,
 * which leaves at most one tip per key. The map owns the tips.
 */
#include "controls/DialogToolTip.h"

#include <map>
#include <memory>

#include "platform/win/qt/SystemInfo.h"

namespace {

// Control 1370's window -> its tip. Lives for the program's run.
std::map<HWND, std::unique_ptr<CToolTipCtrl>>& Tips() {
  // Allocated once and not deleted, so no tip is destroyed by static teardown at exit.
  static auto* tips = new std::map<HWND, std::unique_ptr<CToolTipCtrl>>;
  return *tips;
}

}  // namespace

// The pointer is borrowed: it dangles once the tip is removed or replaced.
CToolTipCtrl* FindDialogToolTip(HWND dialog) {
  auto it = Tips().find(::GetDlgItem(dialog, DIALOG_TOOLTIP_CONTROL));
  return it == Tips().end() ? nullptr : it->second.get();
}

int CreateDialogToolTip(HWND dialog, HINSTANCE module, const WCHAR* text) {
  RemoveDialogToolTip(dialog, text);
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0xFF};
  InitCommonControlsEx(&icc);
  HWND control = ::GetDlgItem(dialog, DIALOG_TOOLTIP_CONTROL);
  auto tip = std::make_unique<CToolTipCtrl>();
  if (!tip->Create(CWnd::FromHandle(dialog), TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_CLOSE)) return 1;
  tip->Activate(TRUE);
  TOOLINFOW info;
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip watch that window's
  // mouse messages itself.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = dialog;
  info.uId = UINT_PTR(control);
  info.hinst = module;
  info.lpszText = const_cast<WCHAR*>(text ? text : u"");
  tip->AddTool(&info);
  tip->SetMaxTipWidth(150);
  tip->SetDelayTime(TTDT_INITIAL, 100);
  tip->SetDelayTime(TTDT_RESHOW, 100);
  tip->SetDelayTime(TTDT_AUTOPOP, 0xFFFE);
  tip->SetTitle(TTI_ERROR, u"");
  Tips()[control] = std::move(tip);
  return 1;
}

int UpdateDialogToolTip(HWND dialog, HINSTANCE, const WCHAR* text) {
  if (CToolTipCtrl* tip = FindDialogToolTip(dialog))
    tip->UpdateTipText(text ? text : u"", CWnd::FromHandle(dialog),
                       UINT_PTR(::GetDlgItem(dialog, DIALOG_TOOLTIP_CONTROL)));
  return 1;
}

int RemoveDialogToolTip(HWND dialog, const WCHAR*) {
  // The key is looked up through the dialog, so call this while the control still exists.
  HWND control = ::GetDlgItem(dialog, DIALOG_TOOLTIP_CONTROL);
  auto it = Tips().find(control);
  if (it == Tips().end()) return 1;
  CToolTipCtrl* tip = it->second.get();
  if (tip->m_hWnd) {
    tip->DelTool(CWnd::FromHandle(dialog), UINT_PTR(control));
    tip->Pop();
    tip->DestroyWindow();
  }
  // Erasing deletes the object behind `tip`, so this comes last.
  Tips().erase(it);
  return 1;
}
