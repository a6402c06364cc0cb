#include "controls/grid/InPlaceEdit.h"

#include <algorithm>

#include "controls/grid/GridCtrl.h"
#include "platform/panelix/InputTip.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Keyboard.h"

namespace {

// One end of an edit at a time, across all editors: the grid may open the next editor from
// inside the end notification, and the old one's loss of focus must not end it again.
bool g_finishing = false;

bool IsNavigationKey(UINT key) { return key >= VK_PRIOR && key <= VK_DOWN; }  // 0x21-0x28

// A plain number: an optional minus, digits and at most one point, at least one digit.
bool IsPlainNumber(const CString& text) {
  int digits = 0, points = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text[i];
    if (c >= u'0' && c <= u'9') ++digits;
    else if (c == u'.') ++points;
    else if (!(c == u'-' && i == 0)) return false;
  }
  return digits > 0 && points <= 1;
}

}  // namespace

CInPlaceEdit* CInPlaceEdit::Open(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int column,
                                 const CString& text, UINT firstChar, BOOL wantSpin, UINT spinId) {
  auto* editor = new CInPlaceEdit;
  if (!editor->Build(parent, rect, style, id, row, column, text, firstChar, wantSpin, spinId)) {
    delete editor;
    return nullptr;
  }
  return editor;
}

IInPlaceEditor* CInPlaceEdit::OpenForCell(const InPlaceEditorParams& p) {
  return Open(p.grid, p.rect, p.style, p.controlId, p.row, p.column, p.text, p.firstChar,
              p.spinWanted, p.spinControlId);
}

void InstallInPlaceEditors() { SetInPlaceEditorFactory(&CInPlaceEdit::OpenForCell); }

CInPlaceEdit::~CInPlaceEdit() {
  if (spin && spin->m_hWnd) spin->DestroyWindow();
}

BOOL CInPlaceEdit::Build(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int column,
                         const CString& text, UINT firstChar, BOOL wantSpin, UINT spinId) {
  if (!parent || !parent->m_hWnd) return FALSE;
  grid_ = parent;
  editRow = row;
  editColumn = column;
  startText = text;
  openedBy = firstChar;
  editRect = rect;
  spinWanted = wantSpin;
  exitOnArrows = firstChar != 1;
  if (!Create(style | kStyle, rect, parent, id)) return FALSE;
  ModifyStyleEx(0, kExStyle);

  if (spinWanted) {
    spin = std::make_unique<CNumSpinCtrl>();
    if (spin->Create(kSpinStyle, CRect(rect.right, rect.top, rect.right + 16, rect.bottom), parent, spinId)) {
      // The up-down control takes its width from the right of its buddy: both share the cell.
      spin->SetBuddy(this);
      spin->SetRange(0.0, kSpinRange);
      spin->SetDelta(1.0);
      spin->SetPos(0.0);
    } else {
      spin.reset();
    }
  }

  SetFont(parent->GetFont());
  Show(text, false);
  typed_.Placed(lastValidText);
  SetFocus();

  const int length = GetWindowTextLength();
  switch (firstChar) {
    case 1:
    case VK_RETURN:
      SetSel(length, length);
      break;
    case VK_BACK:
      SetSel(length, length);
      PostMessage(WM_CHAR, VK_BACK);
      break;
    default:
      if (firstChar == VK_TAB || firstChar == VK_SPACE || IsNavigationKey(firstChar)) {
        SetSel(0, -1);
      } else {
        SetSel(0, -1);
        PostMessage(firstChar > 127 ? WM_IME_CHAR : WM_CHAR, firstChar);
      }
      break;
  }
  return TRUE;
}

void CInPlaceEdit::SetEditOptions(const GridEditOptions& o) {
  numericOnly = o.numericOnly;
  alphaNumericOnly = o.alphaNumericOnly;
  allowDecimal = o.allowDecimal;
  clampToRange = o.clampToRange;
  notifyOnChange = o.notifyOnChange;
  maxValue = o.maxValue;
  minValue = o.minValue;
  decimals = o.decimals;
  if (!numericOnly || (openedBy != 1 && openedBy != VK_RETURN) || !m_hWnd) return;
  CString text;
  GetWindowText(text);
  if (text == startText && IsPlainNumber(text)) SetSel(0, -1);
}

void CInPlaceEdit::SetDigitsOnly(bool on) { ModifyStyle(on ? 0 : ES_NUMBER, on ? ES_NUMBER : 0); }

void CInPlaceEdit::Show(const CString& text, bool selectAll) {
  settingText = TRUE;
  SetWindowText(text);
  settingText = FALSE;
  GetWindowText(lastValidText);
  const int length = lastValidText.GetLength();
  if (selectAll) SetSel(0, -1);
  else SetSel(length, length);
}

CString CInPlaceEdit::FormatMinimum() const {
  CString format, text;
  format.Format(u"%%.%df", decimals);
  text.Format(format, minValue);
  return text;
}

BOOL CInPlaceEdit::IsCharAllowed(UINT ch) const {
  const bool digit = ch >= u'0' && ch <= u'9';
  const bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
  const bool backspace = ch == VK_BACK;
  const bool digitsStyle = (GetStyle() & ES_NUMBER) != 0;
  if (alphaNumericOnly) return digitsStyle || digit || letter || backspace;
  if (digitsStyle) return digit || backspace;
  if (!numericOnly) return TRUE;
  // Backspace, and the editing keys (select all, copy, paste, cut, undo): what they leave is checked whole.
  if (backspace || ch == 0x01 || ch == 0x03 || ch == 0x16 || ch == 0x18 || ch == 0x1A) return TRUE;
  if (allowDecimal && decimals == 0) return digit;
  return digit || ch == u'.';
}

void CInPlaceEdit::ShowRefusalTip() {
  if (m_hWnd) CInputTip::ShowFor(m_hWnd, NumberRuleText({0, maxValue, allowDecimal ? decimals : 0, allowDecimal != 0}));
}

LRESULT CInPlaceEdit::NotifyNumericChange() {
  GridDisplayRequest note;
  note.hdr.hwndFrom = m_hWnd;
  note.hdr.idFrom = GRID_EDITOR_NOTIFY_ID;
  note.hdr.code = UINT(GVN_NUMERICEDIT);
  note.item.mask = GVIF_TEXT | GVIF_PARAM;
  note.item.row = editRow;
  note.item.column = editColumn;
  GetWindowText(note.item.text);
  note.item.data = LONG(lastKey);
  return grid_ ? grid_->SendMessage(WM_NOTIFY, GRID_EDITOR_NOTIFY_ID, LPARAM(&note)) : 0;
}

void CInPlaceEdit::FinishEdit() {
  if (g_finishing) return;
  g_finishing = true;
  HWND self = m_hWnd;
  GridDisplayRequest note;
  note.hdr.hwndFrom = self;
  note.hdr.idFrom = GRID_EDITOR_NOTIFY_ID;
  note.hdr.code = UINT(GVN_ENDLABELEDIT);
  note.item.mask = GVIF_TEXT | GVIF_PARAM;
  note.item.row = editRow;
  note.item.column = editColumn;
  GetWindowText(note.item.text);
  note.item.data = LONG(lastKey);
  if (grid_ && ::IsWindow(grid_->m_hWnd)) grid_->SendMessage(WM_NOTIFY, GRID_EDITOR_NOTIFY_ID, LPARAM(&note));
  // An edit ended by Return or Escape gave the keyboard to the grid, but the toolkit's keyboard is
  // still in this editor: asked again, the grid takes it before the editor goes (else the toolkit
  // hands it to the next box of the dialog, and the keys meant for the cell go there).
  if (grid_ && ::IsWindow(grid_->m_hWnd) && ::GetFocus() == grid_->m_hWnd) grid_->SetFocus();
  // The window goes with WM_CLOSE; the object goes after its window (PostNcDestroy).
  if (::IsWindow(self)) ::SendMessageW(self, WM_CLOSE, 0, 0);
  g_finishing = false;
}

void CInPlaceEdit::EndWithKey(UINT key) {
  lastKey = key;
  if (grid_ && ::IsWindow(grid_->m_hWnd)) grid_->SetFocus();
  else FinishEdit();
}

void CInPlaceEdit::WidenToText() {
  CString text;
  GetWindowText(text);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  CSize size = dc.GetTextExtent(text + u"  ");
  dc.SelectObject(old);
  CRect rc, gridRect;
  GetWindowRect(&rc);
  grid_->ScreenToClient(&rc);
  grid_->GetClientRect(&gridRect);
  if (size.cx <= rc.Width()) return;
  rc.right = std::min(rc.left + int(size.cx), int(gridRect.right));
  MoveWindow(&rc);
}

void CInPlaceEdit::OnChar(UINT ch, bool ime) {
  if (ch == VK_TAB || ch == VK_RETURN) {
    EndWithKey(ch);
    return;
  }
  if (ch == VK_ESCAPE) {
    Show(startText, false);
    lastValidText = startText;
    EndWithKey(VK_ESCAPE);
    return;
  }
  if (!IsCharAllowed(ch)) {
    typed_.Refused();
    if (numericOnly) ShowRefusalTip();
    return;
  }
  HWND self = m_hWnd;
  // An IME character is typed as the character it stands for.
  if (ime) DefWindowProc(WM_CHAR, ch, 0);
  else Default();
  if (::IsWindow(self)) WidenToText();
}

void CInPlaceEdit::OnTextChanged() {
  if (settingText) {
    SetFocus();
    return;
  }
  const CString before = lastValidText;
  const HWND self = m_hWnd;
  TakeTextChange();
  if (!::IsWindow(self)) return;
  // What the user changed either stands, or the text before it came back.
  if (GetWindowCString(self) == before) typed_.Refused();
  else typed_.Took();
}

void CInPlaceEdit::TakeTextChange() {
  CString text;
  GetWindowText(text);
  auto vetoed = [this] { return notifyOnChange && NotifyNumericChange() < 0; };
  if (!numericOnly) {
    if (vetoed()) Show(lastValidText, false);
    return;
  }
  // A change that cannot become a number of the cell (a paste such as "1,000" or "1e3", too many
  // decimals, beyond the maximum) is refused whole, with the tip naming what the cell takes.
  if (!AdmitsNumberChange(lastValidText, text, {0, maxValue, allowDecimal ? decimals : 0, allowDecimal != 0})) {
    Show(lastValidText, false);
    ShowRefusalTip();
    return;
  }
  if (text.Find(u"00") == 0) {  // "00." and "00" alike
    Show(lastValidText, false);
    return;
  }
  if (text.Find(u"0") == 0) {
    const int dot = text.Find(u'.');
    if (dot >= 0 && dot != 1) {
      Show(lastValidText, false);
      return;
    }
    if (dot < 0 && text.GetLength() > 1) {
      CString rest = text.Mid(1);
      if (_wtof(rest) <= maxValue) lastValidText = rest;
      Show(lastValidText, false);
      return;
    }
  }
  if (text.IsEmpty()) {
    if (clampToRange) {
      text = FormatMinimum();
      Show(text, true);
    }
  } else {
    const int dot = text.Find(u'.');
    if (dot >= 0) {
      if (!allowDecimal || text.Find(u'.', dot + 1) >= 0) {
        Show(lastValidText, false);
        return;
      }
      if (dot == 0) {
        Show(u"0.", false);
        return;
      }
      if (text.GetLength() - dot - 1 > decimals) {
        Show(text.Left(dot + 1 + decimals), false);
        return;
      }
    }
    const double value = _wtof(text);
    // With clamping, a value out of the range becomes the minimum; without it a typed size stays as
    // typed (the owner's check names it), never silently another.
    if (clampToRange && (value > maxValue || value < minValue)) {
      text = FormatMinimum();
      Show(text, true);
    }
    if (value < minValue && !clampToRange) {
      text.Empty();
      Show(text, false);
    }
  }
  if (vetoed()) Show(lastValidText, false);
  else lastValidText = text;
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_SYSCHAR) return TRUE;
  return CEdit::PreTranslateMessage(msg);
}

BOOL CInPlaceEdit::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_GETDLGCODE:
      *result = DLGC_WANTALLKEYS;
      return TRUE;
    case WM_KEYDOWN:
      if ((wParam == VK_PRIOR || wParam == VK_NEXT || (wParam >= VK_LEFT && wParam <= VK_DOWN)) &&
          (exitOnArrows || GetKeyState(VK_CONTROL) < 0)) {
        EndWithKey(UINT(wParam));
        *result = 0;
        return TRUE;
      }
      break;
    case WM_CHAR:
      OnChar(UINT(wParam), false);
      *result = 0;
      return TRUE;
    case WM_IME_CHAR:
      // A character above 127 comes this way; it is typed as any other.
      OnChar(UINT(wParam), true);
      *result = 0;
      return TRUE;
    case WM_KILLFOCUS:
      Default();
      if (spin && HWND(wParam) == spin->m_hWnd) SetFocus();
      else FinishEdit();
      *result = 0;
      return TRUE;
    case WM_REFLECT_BASE + WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) {
        OnTextChanged();
        *result = 0;
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CEdit::OnWndMsg(msg, wParam, lParam, result);
}

void CInPlaceEdit::PostNcDestroy() { delete this; }
