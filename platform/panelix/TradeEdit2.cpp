#include "platform/panelix/TradeEdit2.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

#include <algorithm>

#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/NativeWindow.h"

// Stands between the user and the box's line edit: every change the user makes reaches it whole
// (a typed key, a paste by key or menu, a drop), and a change the box does not admit is undone by
// the line edit before anyone hears of it. The program's own text passes unasked.
class TradeEdit2Guard : public QValidator {
 public:
  TradeEdit2Guard(CTradeEdit2* edit, QLineEdit* line) : QValidator(line), edit_(edit), line_(line) {
    held_ = line->text();
    QObject::connect(line, &QLineEdit::textChanged, this, [this](const QString& text) {
      held_ = text;
      if (!edit_->m_bSettingText) edit_->m_typed.Took();
    });
  }
  State validate(QString& input, int&) const override {
    // The user edits only the box that has the focus; the line edit also asks at other times.
    if (edit_->m_bSettingText || input == held_ || ::GetFocus() != edit_->m_hWnd) return Acceptable;
    if (edit_->AdmitsChange(FromQString(held_), FromQString(input))) return Acceptable;
    edit_->m_typed.Refused();
    // Told once the line edit has put its text back (and only while the box still exists).
    const HWND box = edit_->m_hWnd;
    QTimer::singleShot(0, line_, [box] {
      if (auto* edit = dynamic_cast<CTradeEdit2*>(CWnd::FromHandlePermanent(box))) edit->ShowRefusalTip();
    });
    return Invalid;
  }

 private:
  CTradeEdit2* edit_;
  QPointer<QLineEdit> line_;
  QString held_;
};

double CTradeEdit2::GetValue() const {
  CString text;
  GetWindowText(text);
  return _wtof(text);
}

void CTradeEdit2::Show(double value) {
  // Limits only bind once the owner set them: a maximum of 0 leaves the top open.
  value = std::max(value, m_dMinimum);
  if (m_dMaximum > 0) value = std::min(value, m_dMaximum);
  const CString format = FormatString(u"%%.%df", std::max(0, m_nDecimals));
  SetWindowText(FormatString(format.GetString(), value));
}

void CTradeEdit2::SetWindowTextW(const WCHAR* text) {
  SetWindowText(text);
  if (m_hWnd && ::GetFocus() == m_hWnd) SetSel(0, -1);
}

void CTradeEdit2::AddValue(double step) { Show(GetValue() + step); }

void CTradeEdit2::MinusValue(double step) { Show(GetValue() - step); }

bool CTradeEdit2::AcceptsChar(const CString& text, int start, int end, WCHAR ch) const {
  if (ch < 0x20) return true;  // backspace, copy, paste and the like
  start = std::clamp(start, 0, text.GetLength());
  end = std::clamp(end, start, text.GetLength());
  const CString kept = text.Left(start) + text.Mid(end);  // the text without the selection
  if (ch == u'-') return m_dMinimum < 0 && start == 0 && kept.Find(u'-') < 0;
  if (start == 0 && kept.Left(1) == u"-") return false;  // nothing goes before the sign
  const int point = kept.Find(u'.');
  if (ch == u'.') return m_bAllowPoint && m_nDecimals > 0 && point < 0;
  if (ch < u'0' || ch > u'9') return false;
  // After the point at most `decimals` digits.
  return point < 0 || start <= point || kept.GetLength() - point - 1 < m_nDecimals;
}

bool CTradeEdit2::RefusedUnchanged() const {
  CString text;
  GetWindowText(text);
  return m_typed.Stands(text);
}

bool CTradeEdit2::AdmitsChange(const CString& held, const CString& proposed) const {
  return AdmitsNumberChange(held, proposed, Rule());
}

void CTradeEdit2::ShowRefusalTip() {
  if (m_hWnd) CInputTip::ShowFor(m_hWnd, NumberRuleText(Rule()));
}

void CTradeEdit2::InstallGuard() {
  if (auto* line = qobject_cast<QLineEdit*>(WidgetOfWindow(m_hWnd))) line->setValidator(new TradeEdit2Guard(this, line));
}

BOOL CTradeEdit2::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_CREATE: {
      const BOOL handled = CEdit::OnWndMsg(msg, wParam, lParam, result);
      InstallGuard();
      return handled;
    }
    case WM_SETTEXT: {
      // The text is set here, not after the handler, so the box knows it as the program's own.
      m_bSettingText = TRUE;
      if (!CEdit::OnWndMsg(msg, wParam, lParam, result)) *result = DefWindowProc(msg, wParam, lParam);
      m_bSettingText = FALSE;
      CString text;
      GetWindowText(text);
      m_typed.Placed(text);
      return TRUE;
    }
    case WM_CHAR: {
      CString text;
      GetWindowText(text);
      int start = 0, end = 0;
      GetSel(start, end);
      if (!AcceptsChar(text, start, end, WCHAR(wParam))) {
        m_typed.Refused();
        ShowRefusalTip();
        *result = 0;
        return TRUE;
      }
      break;
    }
    case WM_KILLFOCUS:
      CInputTip::HideFor(m_hWnd);
      break;
    default:
      break;
  }
  return CEdit::OnWndMsg(msg, wParam, lParam, result);
}
