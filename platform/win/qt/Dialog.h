// CDialog: dialogs built from templates by id, modal (DoModal returns the EndDialog value;
// sends, posts and timers keep running in its nested loop) or modeless (created hidden),
// with the dialog keys (Return -> OnOK, Escape -> OnCancel, Tab) and data exchange.
// Tests answer modal dialogs through the modal answerer instead of a loop.
#pragma once

#include <functional>
#include <memory>

#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Wnd.h"

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  using CWnd::Create;
  // Modeless: creates the dialog (hidden unless its template has WS_VISIBLE).
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Runs the dialog modally and destroys its window; returns the EndDialog value, -1 when
  // the dialog could not be created, -1 (or the last EndDialog value) when it was destroyed.
  virtual INT_PTR DoModal();
  // Ends a modal dialog with `result`; hides a modeless one.
  void EndDialog(int result);
  // TRUE while DoModal runs for this dialog and it has not been ended yet.
  BOOL IsModalLoopRunning() const;

  // FALSE when it set the focus itself; TRUE gives the first tab stop the focus.
  virtual BOOL OnInitDialog();
  // Default: UpdateData(TRUE), then EndDialog(IDOK).
  virtual void OnOK();
  // Default: EndDialog(IDCANCEL).
  virtual void OnCancel();

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
  DWORD GetDefID() const { return DWORD(SendMessage(DM_GETDEFID)); }
  // Gives `ctl` the keyboard as the dialog gives it, an edit's whole text selected; a hidden or
  // disabled control takes none (the keyboard stays where it is).
  void GotoDlgCtrl(CWnd* ctl);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;

  // Tests: answers every DoModal without a loop. The answerer runs after OnInitDialog with
  // the dialog shown; DoModal returns the EndDialog value when the answerer ended it, else
  // the answerer's result. Null restores real modal loops.
  using ModalAnswerer = std::function<INT_PTR(CDialog& dialog)>;
  static void SetModalAnswerer(ModalAnswerer answerer);

  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  UINT m_nTemplateId = 0;
  int m_nModalResult = -1;

 private:
  struct ModalState;
  BOOL CreateFromTemplate(HWND owner);
  std::shared_ptr<ModalState> state_;
};

// Ends the dialog of the handle as CDialog::EndDialog does; FALSE when it is no CDialog.
BOOL EndDialog(HWND dlg, int result);
// The dialog whose Tab walk the controls of dialog `dlg` belong to: `dlg` itself, or the outermost
// dialog it lies in through windows that hold controls of their parents' walks (a dialog inside a
// dialog, a window marked WS_EX_CONTROLPARENT), as the desktop makes a child dialog's controls part
// of its dialog's walk. Null when `dlg` is no dialog. A dialog inside a window that is no dialog
// (the order panel docked in the frame or in its floating window) walks its own controls.
HWND DialogKeysRoot(HWND dlg);
// Moves the focus to the next (or previous) tab stop of the walk dialog `dlg`'s controls belong to
// (see DialogKeysRoot); returns the new focus. With `from` null it only names the walk's first stop.
HWND NextDialogTabStop(HWND dlg, HWND from, bool previous);
// A window given the keyboard as it was activated hands it on to the first tab stop of
// `container` (itself, or the panel it holds), as the desktop's dialogs do; null when there is none.
HWND HandKeysToFirstTabStop(HWND container);
