/*
 * Turns a pointer position over the formula text into a function's help tip. A mouse move is
 * mapped to a character index, and the word around it is cut out and upper-cased. The first
 * matching row of the help table supplies the tip's text; where a step finds nothing, the tip is
 * hidden.
 */
#include "formula/RichEditFormular.h"

#include "formula/FunctionHelpTable.h"

namespace {

bool IsAsciiLetterOrDigit(unsigned b) { return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// Characters are judged by the low byte of their code unit, as the formula language reads text.
enum class WordClass { kOther, kWord, kEndingWord };
// The low byte alone decides: 均 (U+5747) ends in 0x47, 'G', and counts as a letter, while 线
// (U+7EBF) ends in 0xBF and closes a word.
WordClass RichEditFormularClassOf(char16_t ch) {
  const unsigned b = unsigned(ch) & 0xFF;
  if (b >= 0x80) return WordClass::kEndingWord;
  return IsAsciiLetterOrDigit(b) ? WordClass::kWord : WordClass::kOther;
}

}  // namespace

CString FormulaWordAt(const CString& text, int index) {
  const int n = text.GetLength();
  if (index < 0 || index >= n) return CString();
  int start = 0;
  for (int i = index; i >= 0; --i) {
    const WordClass c = RichEditFormularClassOf(text[i]);
    if (c == WordClass::kWord) continue;
    start = c == WordClass::kEndingWord ? i : i + 1;
    break;
  }
  int end = n;
  for (int i = index; i < n; ++i) {
    const WordClass c = RichEditFormularClassOf(text[i]);
    if (c == WordClass::kWord) continue;
    end = c == WordClass::kEndingWord ? i + 1 : i;
    break;
  }
  // On a separator the two scans cross: index 2 of "MA(C,5)" gives start 3 and end 2, and this
  // makes the run empty.
  if (end < start) end = start;
  CString run = text.Mid(start, end - start);
  CString lower = run;
  lower.MakeLower();
  for (const char16_t* indexed : {u"finance", u"dynainfo", u"askvol", u"askprice", u"bidvol", u"bidprice"}) {
    if (lower != indexed) continue;
    // The argument becomes part of the word, so "dynainfo( 3 )" is looked up as DYNAINFO(3) once
    // the spaces are gone; without a ")" the bare name stays.
    const int close = text.Find(u')', end);
    if (close >= 0) run = text.Mid(start, close + 1 - start);
    break;
  }
  run.Remove(u' ');
  return run;
}

CString CRichEditFormular::GetWordAt(int index) const {
  CString text;
  GetWindowText(text);
  return FormulaWordAt(text, index);
}

void CRichEditFormular::OnHover(int x, int y) {
  if (!m_tip.m_hWnd) {
    m_tip.Create(this);
    return;
  }
  const int index = CharFromPos(x, y);
  if (index < 0 || index >= GetWindowTextLength()) {
    m_tip.Hide();
    return;
  }
  CString word = GetWordAt(index);
  word.TrimRight();
  word.MakeUpper();
  const std::vector<FunctionHelpRow>& table = GetFunctionHelpTable();
  const int row = FindFunctionHelpRow(table, word);
  if (row < 0) {
    m_tip.Hide();
    return;
  }
  CString name, description;
  SplitFunctionHelpTitle(table[std::size_t(row)].title, name, description);
  m_tip.Show(name + u"\n" + description + u"\n", x, y);
}

BOOL CRichEditFormular::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_CREATE: {
      // Returning from this case keeps the base class from getting WM_CREATE a second time through
      // the call at the end.
      const BOOL handled = CAutoRichEditCtrl::OnWndMsg(msg, wParam, lParam, result);
      if (!m_tip.m_hWnd) m_tip.Create(this);
      return handled;
    }
    case WM_MOUSEMOVE:
      OnHover(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;  // the editor still sees the move
    case WM_DESTROY:
      if (m_tip.m_hWnd) m_tip.DestroyWindow();
      break;
    default:
      break;
  }
  return CAutoRichEditCtrl::OnWndMsg(msg, wParam, lParam, result);
}
