/*
 * Answers the window messages of an edit box by driving a Qt text widget: a QPlainTextEdit when
 * ES_MULTILINE is set at creation, otherwise a QLineEdit. Creation fills one of `line_` and
 * `plain_`, and the message handlers branch on which is set. Requests come in through DefProc, and
 * changes in the widget go back out as EN_CHANGE through the textChanged signal. `style` is the
 * shared state: messages edit it, ApplyStyle carries it to the widget, and the colour and
 * dialog-key answers read it. A combo box's line edit skips MakeWidget and enters through
 * AdoptComboEdit.
 */
#include "platform/win/qt/Edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/win/qt/ControlWidget.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Keyboard.h"

namespace {

// The line edit a combo box made is no control widget of the layer: before each paint it asks
// the combo box for its colours (WM_CTLCOLOREDIT), as the edit child of a combo box does.
class ColourAsker : public QObject {
 public:
  ColourAsker(NativeWindow* native, QObject* parent) : QObject(parent), native_(native) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && native_)
      if (auto* w = qobject_cast<QWidget*>(watched)) native_->ApplyControlColors(w);
    // False lets the paint go on to the line edit once its colours are set.
    return false;
  }

 private:
  // The filter belongs to the line edit; should the native window go first, this reads as null and
  // the filter does nothing.
  QPointer<NativeWindow> native_;
};

class EditNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  UINT CtlColorMessage() const override {
    return (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  }
  CWnd* MakeWrapper() override { return new CEdit; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    if (style & ES_MULTILINE) {
      plain_ = new QPlainTextEdit(parentWidget);
      plain_->setMouseTracking(true);
      plain_->setPlainText(ToQString(text));
      plain_->setFrameShape((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
      // Connected after the first text is in place, so loading it raises no EN_CHANGE. With
      // `guard` as context, the connection ends when `guard` is destroyed.
      QObject::connect(plain_, &QPlainTextEdit::textChanged, &guard, [this] { NotifyCommand(EN_CHANGE); });
      ApplyStyle();
      return plain_;
    }
    auto* line = new ControlWidget<QLineEdit>(this, parentWidget);
    line->setText(ToQString(text));
    line->setFrame((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE));
    Adopt(line);
    return line;
  }

  // Also the edit child of a drop-down combo box, whose line edit the combo box made.
  void Adopt(QLineEdit* line) {
    line_ = line;
    // The limit stays at 30000 until EM_LIMITTEXT changes it. Longer initial text is cut here,
    // before the connection below, so the cut sends no EN_CHANGE.
    line_->setMaxLength(30000);
    QObject::connect(line_, &QLineEdit::textChanged, &guard, [this] { NotifyCommand(EN_CHANGE); });
    ApplyStyle();
  }

  CString GetText() const override {
    // The widget holds the live text. Typing does not write back to `text`, which serves while
    // there is no widget.
    if (line_) return FromQString(line_->text());
    if (plain_) return FromQString(plain_->toPlainText());
    return text;
  }

  // Programmatic text notifies too (EN_CHANGE), even when it equals the old text.
  void SetText(const CString& s) override {
    QString q = Cased(ToQString(s));
    // Without a widget this is the whole effect: no EN_CHANGE goes out, and MakeWidget loads the
    // text later.
    text = FromQString(q);
    if (line_) {
      // QLineEdit stays silent when the new text equals the old, so that case is notified by hand;
      // a real change notifies through textChanged.
      if (line_->text() == q) NotifyCommand(EN_CHANGE);
      else line_->setText(q);
    } else if (plain_) {
      if (plain_->toPlainText() == q) NotifyCommand(EN_CHANGE);
      else plain_->setPlainText(q);
    }
  }

  void StyleChanged(DWORD, DWORD) override { ApplyStyle(); }

  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && widget) widget->setFont(f->Font());
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_GETDLGCODE:
        if (plain_) return MultiLineDialogCode(style, reinterpret_cast<const MSG*>(lParam));
        // Tab, Return and Escape are not claimed, so a single-line box leaves them to the dialog.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      case WM_SETFOCUS:
        NotifyCommand(EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        NotifyCommand(EN_KILLFOCUS);
        return 0;
      case WM_KEYDOWN:
        // The arrow keys of an up-down control's buddy step the up-down control.
        if ((wParam == VK_UP || wParam == VK_DOWN) && upDownBuddyOf()) {
          SendMessageW(upDownBuddyOf(), WM_KEYDOWN, wParam, lParam);
          return 0;
        }
        // Uses the same test as MultiLineDialogCode, so the key claimed from the dialog is the one
        // typed here. A read-only box swallows it without inserting.
        if (plain_ && IsTypedTab(msg, wParam)) {
          if (!plain_->isReadOnly()) plain_->insertPlainText(QStringLiteral("\t"));
          return 0;
        }
        break;
      case WM_CHAR:
        return OnChar(char16_t(wParam));
      case EM_GETSEL: {
        auto [start, end] = Selection();
        // The pointers receive full 32-bit offsets, while the return value has room for 16 bits
        // each: 70000 comes back there as 4464.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
        return MAKELRESULT(WORD(start), WORD(end));
      }
      case EM_SETSEL:
        SetSelection(int(INT_PTR(wParam)), int(lParam));
        return 0;
      case EM_REPLACESEL:
        // Goes through Cased but not OnChar, so ES_NUMBER does not filter text inserted this way.
        if (line_) line_->insert(Cased(ToQString(reinterpret_cast<const WCHAR*>(lParam))));
        else if (plain_) plain_->insertPlainText(Cased(ToQString(reinterpret_cast<const WCHAR*>(lParam))));
        return 0;
      case EM_LIMITTEXT: {
        // Zero asks for the largest limit, and the clamp keeps a huge WPARAM from turning negative
        // as an int.
        int n = wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        limit_ = n;
        if (line_) line_->setMaxLength(n);
        return 0;
      }
      case EM_GETLIMITTEXT:
        return line_ ? line_->maxLength() : limit_;
      case EM_SETREADONLY:
        // Kept in `style` as well as in the widget, because CtlColorMessage and
        // MultiLineDialogCode read it: a read-only box asks for static colours and gives up
        // Return.
        style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
        ApplyStyle();
        return TRUE;
      case EM_SETPASSWORDCHAR:
        // What counts is whether the character is zero; Qt's password echo mode chooses the mask
        // it draws.
        style = wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD);
        ApplyStyle();
        return 0;
      case EM_CANUNDO:
        return line_ ? line_->isUndoAvailable() : plain_ && plain_->document()->isUndoAvailable();
      case EM_UNDO:
      case WM_UNDO:
        if (line_) line_->undo();
        else if (plain_) plain_->undo();
        return TRUE;
      case EM_EMPTYUNDOBUFFER:
        // Setting a QLineEdit's text, even to itself, drops its undo history. It also clears the
        // selection and the modified flag and moves the caret to the end, but equal text raises no
        // EN_CHANGE.
        if (plain_) plain_->document()->clearUndoRedoStacks();
        else if (line_) line_->setText(line_->text());
        return 0;
      case EM_GETMODIFY:
        return line_ ? line_->isModified() : plain_ && plain_->document()->isModified();
      case EM_SETMODIFY:
        if (line_) line_->setModified(wParam != 0);
        else if (plain_) plain_->document()->setModified(wParam != 0);
        return 0;
      case EM_GETLINECOUNT:
        // A line in these messages is a text block, that is, the text between line breaks, so a
        // paragraph wrapped over several rows counts once.
        return plain_ ? plain_->document()->blockCount() : 1;
      case EM_LINEINDEX: {
        if (!plain_) return 0;
        int lineNo = int(INT_PTR(wParam)) < 0 ? plain_->textCursor().blockNumber() : int(wParam);
        QTextBlock b = plain_->document()->findBlockByNumber(lineNo);
        return b.isValid() ? b.position() : -1;
      }
      case EM_LINELENGTH: {
        if (!plain_) return GetText().GetLength();
        // wParam is a character offset, not a line number. The block length includes its
        // separator, hence the - 1: offset 4 in "ab\ncd" finds the block "cd", length 3, and
        // returns 2.
        QTextBlock b = plain_->document()->findBlock(int(INT_PTR(wParam)) < 0 ? plain_->textCursor().position() : int(wParam));
        return b.isValid() ? b.length() - 1 : 0;
      }
      case EM_LINEFROMCHAR:
        if (!plain_) return 0;
        return plain_->document()->findBlock(int(INT_PTR(wParam)) < 0 ? plain_->textCursor().position() : int(wParam)).blockNumber();
      case EM_GETFIRSTVISIBLELINE:
        return plain_ ? plain_->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
      case EM_LINESCROLL:
        // The vertical scroll bar of a QPlainTextEdit counts lines, so lParam adds directly;
        // setValue keeps the result within the bar's range.
        if (plain_) plain_->verticalScrollBar()->setValue(plain_->verticalScrollBar()->value() + int(lParam));
        return TRUE;
      case EM_SCROLLCARET:
        if (plain_) plain_->ensureCursorVisible();
        return TRUE;
      case EM_SETMARGINS:
        if (line_) {
          // Starts from the current margins so that a side whose flag is missing from wParam keeps
          // its value.
          QMargins m = line_->textMargins();
          if (wParam & EC_LEFTMARGIN) m.setLeft(LOWORD(std::uintptr_t(lParam)));
          if (wParam & EC_RIGHTMARGIN) m.setRight(HIWORD(std::uintptr_t(lParam)));
          line_->setTextMargins(m);
        }
        return 0;
      case WM_CUT:
        if (line_) line_->cut();
        else if (plain_) plain_->cut();
        return 0;
      case WM_COPY:
        if (line_) line_->copy();
        else if (plain_) plain_->copy();
        return 0;
      case WM_PASTE:
        if (line_) line_->paste();
        else if (plain_) plain_->paste();
        return 0;
      case WM_CLEAR:
        if (line_) line_->del();
        else if (plain_) plain_->textCursor().removeSelectedText();
        return 0;
      default:
        break;
    }
    return NativeWindow::DefProc(msg, wParam, lParam);
  }

  HWND upDown = nullptr;  // the up-down control whose buddy this edit is

 private:
  // The stored handle may outlast its window; a dead one counts as no up-down control, and the
  // arrow keys then take their usual path.
  HWND upDownBuddyOf() const { return IsWindow(upDown) ? upDown : nullptr; }

  // ES_UPPERCASE and ES_LOWERCASE hold for set and replaced text as for typed characters.
  QString Cased(const QString& s) const {
    if (style & ES_UPPERCASE) return s.toUpper();
    if (style & ES_LOWERCASE) return s.toLower();
    return s;
  }

  LRESULT OnChar(char16_t ch) {
    // Control characters such as backspace are not printable, so they get past the digit filter
    // and the case conversion.
    bool printable = ch >= 0x20 && ch != 0x7F;
    if (printable && (style & ES_NUMBER) && !(ch >= u'0' && ch <= u'9')) return 0;  // refused
    QChar q(ch);
    // A letter of the wrong case is inserted here already converted and is not handed to Qt, which
    // would type it as it came: "a" under ES_UPPERCASE goes in as "A". The inserts are
    // programmatic and would ignore read-only, so each branch tests it.
    if (printable && (((style & ES_UPPERCASE) && q.isLower()) || ((style & ES_LOWERCASE) && q.isUpper()))) {
      QString c = (style & ES_UPPERCASE) ? QString(q.toUpper()) : QString(q.toLower());
      if (line_ && !line_->isReadOnly()) line_->insert(c);
      else if (plain_ && !plain_->isReadOnly()) plain_->insertPlainText(c);
      return 0;
    }
    // A single-line box drops the tab character; a multi-line box lets it go on to Qt.
    if (ch == u'\t' && !plain_) return 0;
    if (!PassToQt(WM_CHAR)) TypeSentChar(ch, printable);
    return 0;
  }

  // A character the program sent or posted (no key event behind it) is typed as the user's
  // would be: inserted over the selection, or a backspace, and reported as an edit.
  void TypeSentChar(char16_t ch, bool printable) {
    if (line_ && !line_->isReadOnly()) {
      if (ch == u'\b') line_->backspace();
      else if (printable) line_->insert(QString(QChar(ch)));
      else return;
      // Control characters other than backspace have returned by now, so they are not reported as
      // edits.
      Q_EMIT line_->textEdited(line_->text());
    } else if (plain_ && !plain_->isReadOnly()) {
      // Return arrives as \r and goes in as \n, which starts a new block. Tab and the remaining
      // control characters are ignored here.
      if (ch == u'\b') plain_->textCursor().deletePreviousChar();
      else if (printable || ch == u'\r') plain_->insertPlainText(ch == u'\r' ? QString(u'\n') : QString(QChar(ch)));
    }
  }

  std::pair<int, int> Selection() const {
    if (line_) {
      // QLineEdit gives -1 as the selection start when nothing is selected, so the caret position
      // stands for both ends of an empty range.
      if (!line_->hasSelectedText()) return {line_->cursorPosition(), line_->cursorPosition()};
      int s = line_->selectionStart();
      return {s, s + int(line_->selectedText().size())};
    }
    if (plain_) {
      QTextCursor c = plain_->textCursor();
      return {c.selectionStart(), c.selectionEnd()};
    }
    return {0, 0};
  }

  void SetSelection(int start, int end) {
    int len = GetText().GetLength();
    // Tested before clamping, which would turn -1 into 0 and select from the beginning.
    if (start == -1) {
      if (line_) line_->deselect();
      else if (plain_) {
        QTextCursor c = plain_->textCursor();
        c.clearSelection();
        plain_->setTextCursor(c);
      }
      return;
    }
    // In a text of length 5, (0, -1) becomes 0 to 5 and (2, 9) becomes 2 to 5. Equal ends just
    // place the caret.
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, len);
    if (line_) {
      // With start beyond end the length is negative, which QLineEdit takes as a selection running
      // backwards: (4, 1) selects offsets 1 to 4.
      line_->setSelection(start, end - start);
    } else if (plain_) {
      // textCursor() returns a copy, so the selection takes effect at setTextCursor. The first
      // setPosition drops the anchor at `start`; KeepAnchor then stretches the selection to `end`.
      QTextCursor c = plain_->textCursor();
      c.setPosition(start);
      c.setPosition(end, QTextCursor::KeepAnchor);
      plain_->setTextCursor(c);
    }
  }

  // Runs at creation and after each style change, and sets both states of every property so that
  // clearing a bit undoes it. ES_RIGHT wins when ES_CENTER is set too.
  void ApplyStyle() {
    bool readOnly = style & ES_READONLY;
    Qt::Alignment align = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (line_) {
      line_->setReadOnly(readOnly);
      line_->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
      line_->setAlignment(align | Qt::AlignVCenter);
    }
    if (plain_) plain_->setReadOnly(readOnly);
  }

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  int limit_ = 0x7FFFFFFE;
};

}  // namespace

NativeWindow* MakeEditNative() { return new EditNative; }

UINT MultiLineDialogCode(DWORD style, const MSG* msg) {
  UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const bool down = msg && msg->message == WM_KEYDOWN;
  const bool tab = down && msg->wParam == VK_TAB, escape = down && msg->wParam == VK_ESCAPE;
  // A null `msg` is neither Tab nor Escape, so ES_WANTRETURN alone decides for it. Plain Tab adds
  // nothing here or below and moves the focus on.
  if (!tab && !escape && (style & ES_WANTRETURN) && !(style & ES_READONLY)) code |= DLGC_WANTALLKEYS;
  if (tab && IsTypedTab(msg->message, msg->wParam)) code |= DLGC_WANTTAB;
  return code;
}

// GetKeyState is negative while the key is held, as its high bit is set.
bool IsTypedTab(UINT msg, WPARAM key) { return msg == WM_KEYDOWN && key == VK_TAB && GetKeyState(VK_CONTROL) < 0; }

// The edit child of a drop-down combo box: an edit window around the combo's line edit.
HWND AdoptComboEdit(QLineEdit* line, HWND combo) {
  auto* n = new EditNative;
  HWND h = AdoptWidget(n, line, combo, kComboEditId, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
  // Adopt applies `style` to the line edit, so it follows AdoptWidget, which is given the style
  // bits.
  n->Adopt(line);
  // The line edit is the filter's parent and deletes it along with itself.
  line->installEventFilter(new ColourAsker(n, line));
  return h;
}

// Lets an up-down control take its buddy's arrow keys.
void SetEditUpDown(HWND edit, HWND upDown) {
  // A handle that is not an EditNative is ignored.
  if (auto* e = NativeAs<EditNative>(edit)) e->upDown = upDown;
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"Edit", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  // Zeroed first, so a message that goes unanswered yields 0, 0. Passing pointers avoids the
  // 16-bit packing of the return value.
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
  start = int(s), end = int(e);
}
