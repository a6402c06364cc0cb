/*
 * Implements the rich edit control by translating window messages into calls on a QTextEdit.
 * CRichEditCtrl sends messages, and RichEditNative::DefProc answers them through helpers for
 * selection, character format and hit testing. Text, selection and undo history live in the Qt
 * document; the native object adds the event mask and the background colour. MakeWidget must have
 * run before the messages that work on the editor, because it creates the widget they use.
 */
#include "platform/win/qt/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

class RichEditNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CRichEditCtrl; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    edit_ = new QTextEdit(parentWidget);
    edit_->setMouseTracking(true);
    // Rich text that is pasted or dropped arrives as plain text, so formatting comes from
    // EM_SETCHARFORMAT and not from the clipboard.
    edit_->setAcceptRichText(false);
    edit_->setPlainText(ToQString(text));
    edit_->setReadOnly(style & ES_READONLY);
    if (!(style & ES_MULTILINE)) edit_->setLineWrapMode(QTextEdit::NoWrap);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) edit_->setFrameShape(QFrame::NoFrame);
    // Connected after the initial text is set, so creating the control reports no change. The mask
    // is read at each change, so a new EM_SETEVENTMASK takes effect at once.
    QObject::connect(edit_, &QTextEdit::textChanged, &guard, [this] {
      if (eventMask_ & ENM_CHANGE) NotifyCommand(EN_CHANGE);
    });
    return edit_;
  }

  // Once the widget exists it holds the current text; the text member is not updated by typing and
  // serves only until then.
  CString GetText() const override { return edit_ ? FromQString(edit_->toPlainText()) : text; }
  void SetText(const CString& s) override {
    text = s;
    // Replacing the text also emits textChanged, so a program that sets the text itself gets
    // EN_CHANGE when ENM_CHANGE is on.
    if (edit_) edit_->setPlainText(ToQString(s));
  }
  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && edit_) edit_->setFont(f->Font());
  }

  // Start -1 drops the selection and leaves the caret where it is. Otherwise a negative or too
  // large end means the end of the text, so 0, -1 selects everything. The anchor goes to start and
  // the caret to end, so an end before start selects backwards.
  void Select(int start, int end) {
    // Qt counts the final paragraph mark as a character: "abc" has a characterCount of 4 and a
    // last caret position of 3.
    int len = int(edit_->document()->characterCount()) - 1;
    QTextCursor c = edit_->textCursor();
    if (start == -1) {
      c.clearSelection();
    } else {
      if (end < 0 || end > len) end = len;
      c.setPosition(std::clamp(start, 0, len));
      c.setPosition(end, QTextCursor::KeepAnchor);
    }
    edit_->setTextCursor(c);
  }

  // Fills the masked fields from the format at the caret, laid over the control's font;
  // SCF_DEFAULT uses the font alone. A selection of mixed formats is not detected: the caret's
  // format stands for all of it and every mask bit listed is still set.
  void GetFormat(WPARAM which, CHARFORMAT2W* cf) const {
    QTextCharFormat f = which == SCF_DEFAULT ? QTextCharFormat() : edit_->textCursor().charFormat();
    // The character's own properties over the control's font.
    QTextCharFormat merged;
    merged.setFont(edit_->font());
    merged.merge(f);
    QFont font = merged.font();
    cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
    cf->dwEffects = (font.bold() ? CFE_BOLD : 0) | (font.italic() ? CFE_ITALIC : 0) |
                    (font.underline() ? CFE_UNDERLINE : 0) | (font.strikeOut() ? CFE_STRIKEOUT : 0);
    // A font sized in pixels has no positive point size, so it is converted at 96 dpi: 16 pixels
    // are 12 points, stored as 240 twips.
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    cf->yHeight = LONG(points * 20 + 0.5);
    // Only a colour set on the characters themselves counts. Without one the format reports
    // automatic colour and gives the system's window text colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
      QColor c = f.foreground().color();
      cf->crTextColor = RGB(c.red(), c.green(), c.blue());
    } else {
      cf->dwEffects |= CFE_AUTOCOLOR;
      cf->crTextColor = GetSysColor(COLOR_WINDOWTEXT);
    }
    CString face = FromQString(font.family());
    // Leaves room for the closing null in the 32-character array; longer names are cut.
    int n = std::min(face.GetLength(), 31);
    std::copy(face.GetString(), face.GetString() + n, cf->szFaceName);
    cf->szFaceName[n] = 0;
  }

  // Only attributes named in dwMask enter f, so merging it leaves the others as they are. SCF_ALL
  // is tested before SCF_SELECTION and wins if both are set; with neither bit the control's own
  // font and palette change.
  void SetFormat(WPARAM which, const CHARFORMAT2W* cf) {
    QTextCharFormat f;
    DWORD m = cf->dwMask;
    if (m & CFM_BOLD) f.setFontWeight((cf->dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC) f.setFontItalic(cf->dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE) f.setFontUnderline(cf->dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT) f.setFontStrikeOut(cf->dwEffects & CFE_STRIKEOUT);
    // Twips to points: 240 / 20.0 is 12. A height of zero or less is ignored.
    if ((m & CFM_SIZE) && cf->yHeight > 0) f.setFontPointSize(cf->yHeight / 20.0);
    if (m & CFM_COLOR) {
      if (cf->dwEffects & CFE_AUTOCOLOR) f.clearForeground();
      else f.setForeground(vgdi::QColorOf(cf->crTextColor));
    }
    if (m & CFM_FACE) f.setFontFamilies({vgdi::ResolveFontFace(ToQString(cf->szFaceName))});
    if (which & SCF_ALL) {
      // A separate cursor covers the document, so the user's own selection and caret stay put.
      QTextCursor c(edit_->document());
      c.select(QTextCursor::Document);
      c.mergeCharFormat(f);
    } else if (which & SCF_SELECTION) {
      edit_->mergeCurrentCharFormat(f);
    } else {
      QFont font = edit_->font();
      // Starts from the present font, so setting only bold keeps the face and size.
      QTextCharFormat base;
      base.setFont(font);
      base.merge(f);
      edit_->setFont(base.font());
      if (m & CFM_COLOR) {
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Text, (cf->dwEffects & CFE_AUTOCOLOR) ? QColor(Qt::black) : vgdi::QColorOf(cf->crTextColor));
        edit_->setPalette(pal);
      }
    }
  }

  // Converts a client point to document coordinates by taking off the viewport's offset and adding
  // the scroll position: client y 20 with the viewport at 1 and a scroll value of 100 gives 119.
  // Points above, below or left of the document give -1. A point right of a line's end still gets
  // the nearest position through the fuzzy hit.
  int CharFromPos(QPoint client) const {
    QPoint v = client - edit_->viewport()->pos();
    QPointF doc(v.x() + edit_->horizontalScrollBar()->value(), v.y() + edit_->verticalScrollBar()->value());
    QSizeF size = edit_->document()->documentLayout()->documentSize();
    if (doc.y() < 0 || doc.y() >= size.height() || doc.x() < 0) return -1;
    return edit_->document()->documentLayout()->hitTest(doc, Qt::FuzzyHit);
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_GETDLGCODE:
        return MultiLineDialogCode(style, reinterpret_cast<const MSG*>(lParam));
      case WM_KEYDOWN:
        if (IsTypedTab(msg, wParam)) {
          // A typed tab is inserted here and not passed on. In a read-only control it is
          // swallowed.
          if (!edit_->isReadOnly()) edit_->insertPlainText(QStringLiteral("\t"));
          return 0;
        }
        return NativeWindow::DefProc(msg, wParam, lParam);
      case WM_GETTEXTLENGTH:
        return GetText().GetLength();
      case EM_SETSEL:
        // The cast through INT_PTR keeps a start of -1 negative, which Select relies on.
        Select(int(INT_PTR(wParam)), int(lParam));
        return 0;
      case EM_EXSETSEL: {
        auto* cr = reinterpret_cast<CHARRANGE*>(lParam);
        if (cr) Select(cr->cpMin, cr->cpMax);
        return 0;
      }
      case EM_GETSEL:
      case EM_EXGETSEL: {
        QTextCursor c = edit_->textCursor();
        int s = c.selectionStart(), e = c.selectionEnd();
        if (msg == EM_EXGETSEL) {
          if (auto* cr = reinterpret_cast<CHARRANGE*>(lParam)) cr->cpMin = s, cr->cpMax = e;
          return 0;
        }
        // The pointers receive full positions, while the packed result has 16 bits for each:
        // position 70000 comes back there as 4464. EM_EXGETSEL has no such limit.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(e);
        return MAKELRESULT(WORD(s), WORD(e));
      }
      case EM_REPLACESEL:
        edit_->insertPlainText(ToQString(reinterpret_cast<const WCHAR*>(lParam)));
        return 0;
      case EM_GETCHARFORMAT:
        if (lParam) GetFormat(wParam, reinterpret_cast<CHARFORMAT2W*>(lParam));
        return lParam ? reinterpret_cast<CHARFORMAT2W*>(lParam)->dwMask : 0;
      case EM_SETCHARFORMAT:
        if (!lParam) return FALSE;
        SetFormat(wParam, reinterpret_cast<const CHARFORMAT2W*>(lParam));
        return TRUE;
      case EM_CHARFROMPOS: {
        auto* p = reinterpret_cast<const POINTL*>(lParam);
        return p ? CharFromPos(QPoint(p->x, p->y)) : -1;
      }
      case EM_GETFIRSTVISIBLELINE:
        // Lines here, in EM_GETLINECOUNT and in EM_LINEINDEX are text blocks, so a paragraph
        // wrapped over three rows counts as one line.
        return edit_->cursorForPosition(QPoint(0, 0)).blockNumber();
      case EM_LINESCROLL: {
        QScrollBar* v = edit_->verticalScrollBar();
        // The Qt bar scrolls in pixels: 3 lines at a spacing of 16 move it by 48. The bar itself
        // keeps the value within its range.
        int lineHeight = std::max(1, edit_->fontMetrics().lineSpacing());
        v->setValue(v->value() + int(lParam) * lineHeight);
        return TRUE;
      }
      case EM_GETLINECOUNT:
        return edit_->document()->blockCount();
      case EM_LINEINDEX: {
        int lineNo = int(INT_PTR(wParam)) < 0 ? edit_->textCursor().blockNumber() : int(wParam);
        QTextBlock b = edit_->document()->findBlockByNumber(lineNo);
        return b.isValid() ? b.position() : -1;
      }
      case EM_SCROLLCARET:
        edit_->ensureCursorVisible();
        return 0;
      case EM_UNDO:
      case WM_UNDO:
        edit_->undo();
        return TRUE;
      case EM_CANUNDO:
        return edit_->document()->isUndoAvailable();
      case EM_CANPASTE: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText() && !edit_->isReadOnly();
      }
      case WM_CUT: edit_->cut(); return 0;
      case WM_COPY: edit_->copy(); return 0;
      case WM_PASTE: edit_->paste(); return 0;
      case WM_CLEAR: edit_->textCursor().removeSelectedText(); return 0;
      case EM_SETEVENTMASK: {
        DWORD old = eventMask_;
        eventMask_ = DWORD(lParam);
        return old;
      }
      case EM_GETEVENTMASK:
        return eventMask_;
      case EM_SETBKGNDCOLOR: {
        COLORREF old = background_;
        background_ = wParam ? GetSysColor(COLOR_WINDOW) : COLORREF(lParam);
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Base, vgdi::QColorOf(background_));
        edit_->setPalette(pal);
        return old;
      }
      case EM_SETREADONLY:
        edit_->setReadOnly(wParam != 0);
        // The style bit follows the widget, since WM_GETDLGCODE works from the style.
        style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
        return TRUE;
      case EM_LIMITTEXT:
        return 0;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  QTextEdit* edit_ = nullptr;
  DWORD eventMask_ = ENM_NONE;
  COLORREF background_ = GetSysColor(COLOR_WINDOW);
};

}  // namespace

NativeWindow* MakeRichEditNative() { return new RichEditNative; }

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"RichEdit20W", nullptr, style, rect, parent, id);
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE cr;
  // Uses the CHARRANGE message, so positions above 65535 are not cut as in the packed EM_GETSEL
  // result.
  GetSel(cr);
  start = cr.cpMin, end = cr.cpMax;
}

int CRichEditCtrl::CharFromPos(CPoint pt) const {
  POINTL p{pt.x, pt.y};
  // The message carries the address of a local, which works because SendMessage returns only after
  // the control has answered.
  return int(SendMessage(EM_CHARFROMPOS, 0, LPARAM(&p)));
}
