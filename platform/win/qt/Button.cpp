/*
 * Runs the Win32 button kinds on Qt widgets. MakeWidget chooses the widget from the type bits of
 * the style and sets either group_ or button_, not both. Messages from the program reach the
 * widget through DefProc, while a Qt click travels the other way through OnClicked, which settles
 * the check state before it sends BN_CLICKED. An owner-drawn button turns each paint event into a
 * draw request, and CButton::OnChildNotify offers the resulting WM_DRAWITEM to the wrapper's
 * DrawItem before the parent gets it.
 */
#include "platform/win/qt/Button.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <type_traits>

#include "platform/win/qt/ControlWidget.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

class ButtonNative;

// An owner-drawn button: the parent (or the button's DrawItem) draws it.
class OwnerDrawButton : public QPushButton {
 public:
  // Mouse tracking makes Qt deliver mouse moves even while no mouse button is held.
  OwnerDrawButton(ButtonNative* n, QWidget* parent) : QPushButton(parent), native_(n) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ButtonNative* native_;
};

// A push button, check box or radio with the desktop's keyboard mark: while it holds the keyboard
// and its window shows the keyboard's cues, a dotted rectangle inside the face or round the label,
// in the label's colour, readable on whatever colours the program gives the window (the style's own
// frame, in the highlight colour, is lost on a dark one). A control the program draws itself draws
// its own mark.
template <class Base>
class MarkedButton : public ControlWidget<Base> {
 public:
  using ControlWidget<Base>::ControlWidget;

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The program has the first say: when PaintControl returns true, neither the Qt look nor the
    // mark is drawn.
    if (this->native_ && this->native_->PaintControl(this)) return;
    Base::paintEvent(e);
    // Qt sets this attribute on the window when the focus moves by keyboard, so a button focused
    // by a mouse click alone gets no mark.
    if (!this->hasFocus() || !this->window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    QStyleOptionButton option;
    this->initStyleOption(&option);
    constexpr bool push = std::is_same_v<Base, QPushButton>;
    const QStyle::SubElement element = push                               ? QStyle::SE_PushButtonFocusRect
                                       : std::is_same_v<Base, QCheckBox> ? QStyle::SE_CheckBoxFocusRect
                                                                          : QStyle::SE_RadioButtonFocusRect;
    QRect mark = this->style()->subElementRect(element, &option, this);
    if constexpr (push) {
      // Round the letters with two pixels of air, within the face's edge: a face only a little
      // taller than its word has no room for the style's inset rectangle, which would cross them.
      // The letters stand where the style centres the label's line.
      const QFontMetrics fm = this->fontMetrics();
      const QRect face = this->rect().adjusted(1, 1, -1, -1);
      const QRect line = fm.boundingRect(face, Qt::AlignCenter | Qt::TextShowMnemonic, option.text);
      // The ampersand of a mnemonic is not drawn as a letter, so it must not widen the measured
      // text.
      QString shown = option.text;
      shown.remove(QLatin1Char('&'));
      QRect letters = fm.tightBoundingRect(shown);
      // tightBoundingRect measures from the baseline, so its top is negative. With the line's top
      // at 5, an ascent of 12 and letters rising 9 above the baseline, the rectangle starts at 5 +
      // 12 - 9 = 8.
      letters.translate(line.left(), line.top() + fm.ascent());
      mark = letters.adjusted(-4, -3, 4, 3).intersected(face);
    }
    QPainter p(this);
    p.setPen(QPen(this->palette().color(push ? QPalette::ButtonText : QPalette::WindowText), 1, Qt::DotLine));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, hence the
    // -1 on both to stay inside the mark.
    p.drawRect(mark.adjusted(0, 0, -1, -1));
  }
};

class ButtonNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CButton; }
  // Read from the style on each call, so BM_SETSTYLE changes the behaviour at once, while the
  // widget stays the one MakeWidget created.
  DWORD Kind() const { return style & BS_TYPEMASK; }
  bool IsCheck() const { return Kind() == BS_CHECKBOX || Kind() == BS_AUTOCHECKBOX || Kind() == BS_3STATE || Kind() == BS_AUTO3STATE; }
  bool IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }
  bool IsPush() const { return Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON; }
  // Check boxes, radios and group boxes ask for their colours as static controls do; only push and
  // owner-drawn buttons ask as buttons.
  UINT CtlColorMessage() const override { return IsPush() || Kind() == BS_OWNERDRAW ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    QString caption = ToQString(text);
    // A group box is no QAbstractButton: it returns early, button_ stays null and no click is
    // connected, so the shared methods below must allow for a null button_.
    if (Kind() == BS_GROUPBOX) {
      group_ = new ControlWidget<QGroupBox>(this, caption, parentWidget);
      return group_;
    }
    if (Kind() == BS_OWNERDRAW) {
      // The caption is not passed on; GetText and SetText keep it in `text` for this kind.
      button_ = new OwnerDrawButton(this, parentWidget);
    } else if (IsCheck()) {
      auto* box = new MarkedButton<QCheckBox>(this, caption, parentWidget);
      box->setTristate(Kind() == BS_3STATE || Kind() == BS_AUTO3STATE);
      button_ = box;
    } else if (IsRadio()) {
      auto* radio = new MarkedButton<QRadioButton>(this, caption, parentWidget);
      radio->setAutoExclusive(false);  // groups follow WS_GROUP, kept below
      button_ = radio;
    } else {
      auto* push = new MarkedButton<QPushButton>(this, caption, parentWidget);
      // Otherwise a push button in a QDialog would become the default button whenever it gets the
      // focus.
      push->setAutoDefault(false);
      button_ = push;
    }
    // Qt changes a check box or radio before it emits clicked, so the old state has to be saved at
    // the press. QAbstractButton::click() emits pressed too, which gives BM_CLICK the same path.
    QObject::connect(button_, &QAbstractButton::pressed, &guard, [this] { before_ = CheckState(); });
    QObject::connect(button_, &QAbstractButton::clicked, &guard, [this] { OnClicked(); });
    return button_;
  }

  CString GetText() const override {
    if (group_) return FromQString(group_->title());
    if (button_ && Kind() != BS_OWNERDRAW) return FromQString(button_->text());
    return text;
  }

  void SetText(const CString& s) override {
    text = s;
    if (group_) group_->setTitle(ToQString(s));
    else if (button_ && Kind() != BS_OWNERDRAW) button_->setText(ToQString(s));
    else if (button_) button_->update();
  }

  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && widget) widget->setFont(f->Font());
  }

  // Push buttons, owner-drawn buttons and group boxes report BST_UNCHECKED; qobject_cast of a null
  // button_ yields null, which covers the group box.
  int CheckState() const {
    if (auto* box = qobject_cast<QCheckBox*>(button_)) {
      Qt::CheckState s = box->checkState();
      return s == Qt::Checked ? BST_CHECKED : s == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    }
    if (qobject_cast<QRadioButton*>(button_)) return button_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
  }

  // Changes the widget without emitting clicked, so no BN_CLICKED results. A radio treats every
  // value but BST_CHECKED as unchecked.
  void SetCheckState(int state) {
    if (auto* box = qobject_cast<QCheckBox*>(button_))
      box->setCheckState(state == BST_CHECKED ? Qt::Checked : state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    else if (qobject_cast<QRadioButton*>(button_))
      button_->setChecked(state == BST_CHECKED);
  }

  // Auto check boxes need no case here, as Qt has already moved them to their next state. The
  // notification comes last so that a handler asking for the check state reads the final one.
  void OnClicked() {
    switch (Kind()) {
      case BS_CHECKBOX:
      case BS_3STATE:
      case BS_RADIOBUTTON:
        SetCheckState(before_);  // plain check boxes and radios change only when the program says so
        break;
      case BS_AUTORADIOBUTTON:
        // With auto-exclusion off, Qt unchecks a checked radio that is clicked again; this puts
        // the check back.
        SetCheckState(BST_CHECKED);
        for (HWND other : RadioGroup())
          if (other != hwnd) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        break;
      default:
        break;
    }
    NotifyCommand(BN_CLICKED);
  }

  // The auto radio buttons of this button's group (WS_GROUP starts a group), in creation order.
  std::vector<HWND> RadioGroup() const {
    std::vector<HWND> group;
    for (NativeWindow* n : All()) {
      if (n->parent != parent || !n->IsChild()) continue;
      // Tested before the button cast, so a sibling of another kind that has WS_GROUP also ends
      // the group.
      if (n->style & WS_GROUP) {
        // For siblings A (WS_GROUP), B, C (WS_GROUP), D: asked for B, the walk holds A and B when
        // it meets C and stops. Asked for D, it drops A and B at C and returns C and D.
        if (std::find(group.begin(), group.end(), hwnd) != group.end()) break;
        group.clear();
      }
      auto* b = dynamic_cast<ButtonNative*>(n);
      if (b && b->Kind() == BS_AUTORADIOBUTTON) group.push_back(n->hwnd);
    }
    return group;
  }

  void PaintOwnerDrawn(QWidget* target) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.itemAction = ODA_DRAWENTIRE;
    if (button_->isDown()) dis.itemState |= ODS_SELECTED;
    if (button_->hasFocus()) dis.itemState |= ODS_FOCUS;
    if (!button_->isEnabled()) dis.itemState |= ODS_DISABLED;
    QImage drawn = OwnerDrawItem(this, target->rect(), dis, GetSysColor(COLOR_BTNFACE));
    QPainter p(target);
    p.drawImage(0, 0, drawn);
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case BM_GETCHECK:
        return CheckState();
      case BM_SETCHECK:
        SetCheckState(int(wParam));
        return 0;
      case BM_GETSTATE:
        // The check value is 0 to 2 and the flags lie above it: a checked box held down with the
        // focus gives 1 + 4 + 8 = 13.
        return CheckState() | (button_ && button_->isDown() ? BST_PUSHED : 0) | (widget && widget->hasFocus() ? BST_FOCUS : 0);
      case BM_SETSTATE:
        // setDown changes only the look; it emits neither pressed nor clicked.
        if (button_) button_->setDown(wParam != 0);
        return 0;
      case BM_SETSTYLE:
        // The button styles fill the low 16 bits; the window styles above them are kept.
        style = (style & ~0xFFFFu) | (DWORD(wParam) & 0xFFFFu);
        if (lParam && widget) widget->update();
        return 0;
      case BM_CLICK:
        if (button_ && button_->isEnabled()) button_->click();
        return 0;
      case BM_SETIMAGE: {
        // The previous handle goes back to the caller and neither bitmap is freed here. The icon
        // is a snapshot, so later drawing into the bitmap shows only after another BM_SETIMAGE.
        HGDIOBJ old = image_;
        image_ = HGDIOBJ(lParam);
        if (button_) {
          QImage* img = vgdi::ImageOf(image_);
          button_->setIcon(img ? QIcon(QPixmap::fromImage(*img)) : QIcon());
          if (img) button_->setIconSize(img->size());
        }
        return LRESULT(old);
      }
      case BM_GETIMAGE:
        return LRESULT(image_);
      case WM_GETDLGCODE:
        if (Kind() == BS_GROUPBOX) return DLGC_STATIC;
        if (IsRadio()) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsPush()) return DLGC_BUTTON | (Kind() == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return DLGC_BUTTON;
      case WM_NCHITTEST:
        // HTTRANSPARENT lets the mouse through to the controls that the group box surrounds.
        return Kind() == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  QAbstractButton* button_ = nullptr;
  QGroupBox* group_ = nullptr;
  HGDIOBJ image_ = nullptr;
  // The check state at the last press, which OnClicked restores for the kinds that do not change
  // by themselves.
  int before_ = BST_UNCHECKED;
};

// Defined down here because it needs the complete ButtonNative.
void OwnerDrawButton::paintEvent(QPaintEvent*) { native_->PaintOwnerDrawn(this); }

}  // namespace

NativeWindow* MakeButtonNative() { return new ButtonNative; }

BOOL CButton::Create(const WCHAR* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"Button", caption, style, rect, parent, id);
}

// Reaching this base version means that no override drew the item; OnChildNotify reads the flag
// right after the call.
void CButton::DrawItem(LPDRAWITEMSTRUCT) { ownDrawItem_ = false; }

BOOL CButton::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_DRAWITEM) return CWnd::OnChildNotify(msg, wParam, lParam, result);
  // Set anew for each message. The flag is private, so an override that does not call the base
  // leaves it true and the message counts as handled.
  ownDrawItem_ = true;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  return ownDrawItem_;  // not overridden: the parent draws it
}
