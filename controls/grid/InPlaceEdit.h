// CInPlaceEdit: the short-lived edit a grid cell opens over itself: free text or numbers under
// the cell's rules, optionally with a numeric spin. It reports the end of the edit to the grid
// (WM_NOTIFY -176), closes itself and is deleted after its window.
#pragma once

#include <memory>

#include "controls/NumSpinCtrl.h"
#include "controls/grid/GridNotify.h"
#include "controls/grid/InPlaceEditor.h"
#include "platform/panelix/TypedInput.h"
#include "platform/win/qt/Edit.h"

// The control id of the grid's editors in their end-of-edit notifications.
constexpr UINT GRID_EDITOR_NOTIFY_ID = 8;

class CInPlaceEdit : public CEdit, public IInPlaceEditor, public ITypedInputBox {
 public:
  static constexpr DWORD kStyle = 0x56020080;     // child, visible, clipping, group, auto scroll
  static constexpr DWORD kExStyle = 0x204;        // client edge, no parent notify
  static constexpr DWORD kSpinStyle = 0x50000124;  // child, visible, right-aligned, arrow keys, no thousands
  static constexpr double kSpinRange = 99999.0;

  // Opens an editor over `rect` of `parent` (the grid) and gives it the focus; the object owns
  // itself. The first character decides the caret: 1 (F2, a click) or Return keep the text with
  // the caret at its end (a numeric cell's number selected, see SetEditOptions), Tab, space and
  // navigation keys select it, Backspace and other characters are typed into it.
  static CInPlaceEdit* Open(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int column,
                            const CString& text, UINT firstChar, BOOL spinWanted, UINT spinId);
  // The factory the grid's cells open editors with (SetInPlaceEditorFactory).
  static IInPlaceEditor* OpenForCell(const InPlaceEditorParams& params);

  // IInPlaceEditor
  bool IsWindow() const override { return ::IsWindow(m_hWnd) != FALSE; }
  void SendChar(UINT ch) override { SendMessage(WM_CHAR, ch); }
  // A numeric cell opened by F2, a click or Return selects its number whole: the user replaces
  // a number (lots, a price) rather than typing on after it.
  void SetEditOptions(const GridEditOptions& options) override;
  void SetDigitsOnly(bool on) override;
  INumericSpin* GetSpin() override { return spin.get(); }
  void EndEdit() override { FinishEdit(); }

  // Sends the grid the end of the edit once (-176 with the text and the last key), then closes.
  void FinishEdit();
  // Reports the current text to the grid (-199); the grid's answer, negative to veto.
  LRESULT NotifyNumericChange();
  // Whether a typed character may go in (the cell's character rules).
  BOOL IsCharAllowed(UINT ch) const;
  // Numbers only: the tip under the editor naming what the cell takes (a key or a paste refused).
  void ShowRefusalTip();
  // Whether the editor refused what the user typed and still reads the cell's text as it opened.
  CTypedInput& TypedInput() override { return typed_; }

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;

  BYTE numericOnly = 0;
  BYTE alphaNumericOnly = 0;
  BYTE allowDecimal = 0;
  BYTE clampToRange = 0;
  BYTE notifyOnChange = 0;
  double maxValue = 9999999999999.0;
  double minValue = 0.0;
  int decimals = 0;
  int editRow = -1;
  int editColumn = -1;
  CString startText;
  UINT openedBy = 0;  // the first character Open was given
  UINT lastKey = 0;
  BOOL exitOnArrows = TRUE;
  CRect editRect;
  BOOL spinWanted = FALSE;
  std::unique_ptr<CNumSpinCtrl> spin;
  CString lastValidText;
  BOOL settingText = FALSE;

 private:
  CInPlaceEdit() = default;
  ~CInPlaceEdit() override;
  BOOL Build(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int column, const CString& text,
             UINT firstChar, BOOL wantSpin, UINT spinId);
  // Ends the edit with a key: the grid takes the focus, and losing it finishes the edit.
  void EndWithKey(UINT key);
  void OnChar(UINT ch, bool ime);
  // A change of the user's: kept, or the last valid text put back (a refusal).
  void OnTextChanged();
  void TakeTextChange();
  // Shows a text of its own (settingText around it) and reads it back as the last valid one.
  void Show(const CString& text, bool selectAll);
  CString FormatMinimum() const;
  void WidenToText();

  CWnd* grid_ = nullptr;
  CTypedInput typed_;
};

// Puts the grid's text editor behind every cell's Edit; start-up and tests call it once.
void InstallInPlaceEditors();
