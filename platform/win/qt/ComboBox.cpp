/*
 * Answers the CB_ messages from a QComboBox and turns the user's actions into CBN_ notifications.
 * Item texts, item data and the selection live in the Qt box, while the heights and the dropped
 * width are kept here. Created wraps the line edit of an editable box as a child window, and
 * Destroyed takes that window down again. FitHeight splits a requested height into the visible
 * field and the remembered height of the dropped list.
 */
#include "platform/win/qt/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "platform/win/qt/ControlWidget.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiObjectData.h"

namespace {

class ComboBoxNative;

// Overrides the popup calls so that CBN_DROPDOWN and CBN_CLOSEUP are sent both for the user's
// actions and for CB_SHOWDROPDOWN.
class ComboWidget : public ControlWidget<QComboBox> {
 public:
  using ControlWidget::ControlWidget;
  void showPopup() override;
  void hidePopup() override;
};

class ComboBoxNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CComboBox; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    box_ = new ComboWidget(this, parentWidget);
    DWORD kind = style & 3;
    // Kinds 1 and 2 take typed text; kind 3, the drop-down list, does not.
    box_->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Keeps Enter in the edit field from adding the typed text to the list.
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->setMaxVisibleItems(30);
    // Qt's default completer would finish the user's typing. Only an editable box can have one.
    if (box_->isEditable()) box_->setCompleter(nullptr);
    // A user's choice only: SetCurSel and the program's other changes notify nothing.
    QObject::connect(box_, &QComboBox::activated, &guard, [this](int) { NotifyCommand(CBN_SELCHANGE); });
    return box_;
  }

  void Created() override {
    if (!box_->isEditable()) return;
    edit_ = AdoptComboEdit(box_->lineEdit(), hwnd);
    // textEdited fires for the user's typing but not for setText, so changes by the program send
    // no CBN_EDITCHANGE.
    QObject::connect(box_->lineEdit(), &QLineEdit::textEdited, &guard, [this] { NotifyCommand(CBN_EDITCHANGE); });
  }

  void Destroyed() override {
    // The edit's window may be gone already, and edit_ is null for a box without one.
    if (IsWindow(edit_)) DestroyWindow(edit_);
  }

  CString GetText() const override { return box_ ? FromQString(box_->currentText()) : text; }

  void SetText(const CString& s) override {
    text = s;
    if (!box_) return;
    // An editable box takes any text. Otherwise the item with this text is selected, ignoring
    // case; findText gives -1 when there is none, which clears the selection.
    if (box_->isEditable()) box_->setEditText(ToQString(s));
    else box_->setCurrentIndex(box_->findText(ToQString(s), Qt::MatchFixedString));
  }

  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && box_) box_->setFont(f->Font());
  }

  // A drop-down box is as high as its selection field; the rest of the height is its list's.
  int FitHeight(int requested) override {
    // A simple box shows its list all the time, so it keeps the full height.
    if (!box_ || (style & 3) == CBS_SIMPLE) return requested;
    // A move that keeps the field's height (SetWindowPos without a size) keeps the list's.
    if (requested != FieldHeight()) droppedHeight_ = requested;
    // With a field 24 high, a request of 200 stores 200 for the list and returns 24; a later
    // request of 24 leaves the 200 as it is.
    return FieldHeight();
  }
  // A height set by CB_SETITEMHEIGHT excludes the 6 pixels added here: 18 makes a box of 24.
  // CB_GETITEMHEIGHT takes the same 6 off again.
  int FieldHeight() const { return fieldHeight_ ? fieldHeight_ + 6 : box_->sizeHint().height(); }

  void NotifyDropDown() { NotifyCommand(CBN_DROPDOWN); }
  void NotifyCloseUp() { NotifyCommand(CBN_CLOSEUP); }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Taken before the message acts, so for CB_ADDSTRING it is also the position of an appended
    // item.
    int count = box_ ? box_->count() : 0;
    int index = int(INT_PTR(wParam));
    // A lambda, so that lParam is read as a string only by the messages that carry one.
    auto str = [&] { return ToQString(reinterpret_cast<const WCHAR*>(lParam)); };
    switch (msg) {
      case CB_ADDSTRING: {
        int at = count;
        // Goes after equal items: "bank" added to Apple, Bank, Cash passes the first two and lands
        // at 2.
        if (style & CBS_SORT) {
          at = 0;
          while (at < count && QString::compare(box_->itemText(at), str(), Qt::CaseInsensitive) <= 0) ++at;
        }
        Insert(at, str());
        return at;
      }
      case CB_INSERTSTRING:
        if (index == -1) index = count;
        if (index < 0 || index > count) return CB_ERR;
        Insert(index, str());
        return index;
      case CB_DELETESTRING:
        if (index < 0 || index >= count) return CB_ERR;
        box_->removeItem(index);
        return box_->count();
      case CB_RESETCONTENT:
        box_->clear();
        if (box_->isEditable()) box_->lineEdit()->clear();
        return CB_OKAY;
      case CB_GETCOUNT:
        return count;
      case CB_GETCURSEL:
        return box_->currentIndex() < 0 ? CB_ERR : box_->currentIndex();
      case CB_SETCURSEL:
        // Every index out of range clears the selection, so CB_ERR is also the normal answer to a
        // deliberate -1.
        if (index < 0 || index >= count) {
          box_->setCurrentIndex(-1);
          return CB_ERR;
        }
        box_->setCurrentIndex(index);
        return index;
      case CB_GETLBTEXT: {
        if (index < 0 || index >= count || !lParam) return CB_ERR;
        CString s = FromQString(box_->itemText(index));
        auto* out = reinterpret_cast<WCHAR*>(lParam);
        // Copies the closing NUL too and cannot check the buffer's size; the caller must provide
        // CB_GETLBTEXTLEN plus one characters.
        std::copy(s.GetString(), s.GetString() + s.GetLength() + 1, out);
        return s.GetLength();
      }
      case CB_GETLBTEXTLEN:
        return index < 0 || index >= count ? CB_ERR : box_->itemText(index).size();
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
      case CB_SELECTSTRING: {
        // For these three messages the index is the item to search after, not the item wanted.
        int found = Find(index, str(), msg == CB_FINDSTRINGEXACT);
        if (msg == CB_SELECTSTRING && found != CB_ERR) box_->setCurrentIndex(found);
        return found;
      }
      case CB_GETITEMDATA:
        // An item whose data was never set gives 0.
        return index < 0 || index >= count ? CB_ERR : LRESULT(box_->itemData(index, Qt::UserRole).toULongLong());
      case CB_SETITEMDATA:
        if (index < 0 || index >= count) return CB_ERR;
        box_->setItemData(index, QVariant::fromValue(qulonglong(lParam)), Qt::UserRole);
        return CB_OKAY;
      case CB_SETEDITSEL: {
        if (!box_->isEditable()) return CB_ERR;
        // The words are read as signed, so 0xFFFF means -1. A start of -1 removes the selection
        // and an end of -1 means the end of the text: 2 and -1 on ten characters select 8 from
        // position 2.
        int start = short(LOWORD(std::uintptr_t(lParam))), end = short(HIWORD(std::uintptr_t(lParam)));
        QLineEdit* e = box_->lineEdit();
        if (start < 0) e->deselect();
        else e->setSelection(start, (end < 0 ? int(e->text().size()) : end) - start);
        return TRUE;
      }
      case CB_GETEDITSEL: {
        if (!box_->isEditable()) return CB_ERR;
        QLineEdit* e = box_->lineEdit();
        // Without a selection both ends are the cursor position.
        int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int t = e->hasSelectedText() ? s + int(e->selectedText().size()) : s;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(t);
        // The result has 16 bits for each end, while the two optional outputs carry the full
        // values.
        return MAKELRESULT(WORD(s), WORD(t));
      }
      case CB_LIMITTEXT:
        // Zero asks for no practical limit; passed on as it is, it would let QLineEdit hold no
        // text.
        if (box_->isEditable()) box_->lineEdit()->setMaxLength(wParam ? int(wParam) : 0x7FFFFFFE);
        return TRUE;
      case CB_SHOWDROPDOWN:
        if (wParam) box_->showPopup();
        else box_->hidePopup();
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return box_->view() && box_->view()->isVisible();
      case CB_SETDROPPEDWIDTH:
        droppedWidth_ = int(wParam);
        box_->view()->setMinimumWidth(droppedWidth_);
        return droppedWidth_;
      case CB_GETDROPPEDWIDTH:
        return droppedWidth_ > 0 ? droppedWidth_ : box_->width();
      case CB_SETITEMHEIGHT:
        (index == -1 ? fieldHeight_ : itemHeight_) = int(lParam);
        // Only a new field height resizes the box; any other index sets the one height reported
        // for all items.
        if (index == -1 && (style & 3) != CBS_SIMPLE) box_->resize(box_->width(), FieldHeight());
        return CB_OKAY;
      case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        // The maximum keeps the rectangle at least as tall as the box, also while no dropped
        // height is known.
        rc.bottom = rc.top + std::max(droppedHeight_, int(rc.bottom - rc.top));
        *reinterpret_cast<RECT*>(lParam) = rc;
        return CB_OKAY;
      }
      case CB_GETITEMHEIGHT:
        return index == -1 ? (fieldHeight_ ? fieldHeight_ : box_->height() - 6) : (itemHeight_ ? itemHeight_ : 16);
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
        NotifyCommand(CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        NotifyCommand(CBN_KILLFOCUS);
        return 0;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  // Qt selects the first item added to an empty list; a combo box selects nothing by itself.
  void Insert(int at, const QString& s) {
    bool none = box_->currentIndex() < 0;
    // Changing the selection overwrites the line edit, so what the user typed is saved first and
    // put back.
    QString edit = box_->isEditable() ? box_->lineEdit()->text() : QString();
    box_->insertItem(at, s);
    if (none) {
      box_->setCurrentIndex(-1);
      if (box_->isEditable()) box_->lineEdit()->setText(edit);
    }
  }

  // Searches after `start` (-1: from the top), wrapping around; case-insensitive.
  int Find(int start, const QString& s, bool exact) const {
    int count = box_->count();
    for (int k = 0; k < count; ++k) {
      // With 4 items and a start of 2 the order is 3, 0, 1, 2, so the start item itself comes
      // last. An empty list never enters the loop, which keeps the division from zero.
      int i = (std::max(start, -1) + 1 + k) % count;
      QString item = box_->itemText(i);
      bool match = exact ? QString::compare(item, s, Qt::CaseInsensitive) == 0 : item.startsWith(s, Qt::CaseInsensitive);
      if (match) return i;
    }
    return CB_ERR;
  }

  QComboBox* box_ = nullptr;
  HWND edit_ = nullptr;
  // Zero in this and the two heights below means not set, and the getters then fall back to the
  // box's own size or a default.
  int droppedWidth_ = 0;
  int fieldHeight_ = 0;
  int itemHeight_ = 0;
  int droppedHeight_ = 0;
};

void ComboWidget::showPopup() {
  // The program fills or adjusts the list before it opens.
  if (auto* n = static_cast<ComboBoxNative*>(native_.data())) n->NotifyDropDown();
  QComboBox::showPopup();
}

void ComboWidget::hidePopup() {
  // Read before the base call hides the list. hidePopup can also be called with no list open, and
  // then no CBN_CLOSEUP may go out.
  bool wasShown = view() && view()->isVisible();
  QComboBox::hidePopup();
  if (auto* n = static_cast<ComboBoxNative*>(native_.data()); n && wasShown) n->NotifyCloseUp();
}

}  // namespace

NativeWindow* MakeComboBoxNative() { return new ComboBoxNative; }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"ComboBox", nullptr, style, rect, parent, id);
}

int CComboBox::GetLBText(int index, CString& text) const {
  int len = GetLBTextLen(index);
  if (len < 0) {
    text.Empty();
    return CB_ERR;
  }
  // Room for the text and the NUL that CB_GETLBTEXT writes; the resize below cuts the NUL off
  // again.
  std::u16string buf(std::size_t(len) + 1, u'\0');
  SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(buf.data()));
  buf.resize(std::size_t(len));
  text = CString(std::move(buf));
  return len;
}
