/*
 * Shows a text, a picture or an etched line through a QLabel whose alignment and frame are derived
 * from the SS_ style bits when the widget is made. Text is kept in `text` and converted by
 * LabelText each time it goes to the label; pictures arrive later by message. Mouse messages
 * become notifications to the parent only with SS_NOTIFY.
 */
#include "platform/win/qt/Static.h"

#include <QLabel>

#include "platform/win/qt/ControlWidget.h"
#include "platform/win/qt/GdiObjectData.h"

namespace {

// Without SS_NOPREFIX "&" marks a mnemonic (not drawn) and "&&" draws "&".
QString LabelText(const CString& s, DWORD style) {
  QString q = ToQString(s);
  if (style & SS_NOPREFIX) return q;
  QString out;
  for (int i = 0; i < q.size(); ++i) {
    // Skips the mark and copies what follows it: "&Cut && Paste" becomes "Cut & Paste". A lone "&"
    // at the very end has nothing to mark and stays.
    if (q[i] == u'&' && i + 1 < q.size()) ++i;
    out += q[i];
  }
  return out;
}

class StaticNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  UINT CtlColorMessage() const override { return WM_CTLCOLORSTATIC; }
  CWnd* MakeWrapper() override { return new CStatic; }
  DWORD Kind() const { return style & SS_TYPEMASK; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    label_ = new ControlWidget<QLabel>(this, parentWidget);
    Qt::Alignment h = Kind() == SS_CENTER ? Qt::AlignHCenter : Kind() == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    Qt::Alignment v = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label_->setAlignment(h | v);
    // Only the three plain text kinds wrap; the other kinds keep their text on one line.
    label_->setWordWrap(Kind() == SS_LEFT || Kind() == SS_CENTER || Kind() == SS_RIGHT);
    switch (Kind()) {
      case SS_ETCHEDHORZ: label_->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
      case SS_ETCHEDVERT: label_->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
      case SS_ETCHEDFRAME:
      case SS_BLACKFRAME: label_->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
      default: if (style & SS_SUNKEN) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    }
    if (Kind() != SS_BITMAP && Kind() != SS_ICON) label_->setText(LabelText(text, style));
    return label_;
  }

  CString GetText() const override { return text; }
  void SetText(const CString& s) override {
    text = s;
    // Before the widget exists only `text` is stored, and MakeWidget reads it from there. Picture
    // kinds store the text but do not show it, since setting it would replace the picture in the
    // label.
    if (label_ && Kind() != SS_BITMAP && Kind() != SS_ICON) label_->setText(LabelText(s, style));
  }

  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && label_) label_->setFont(f->Font());
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_NCHITTEST:
        // HTTRANSPARENT lets the mouse reach the window beneath, so a label without SS_NOTIFY does
        // not swallow clicks.
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
      case WM_LBUTTONUP:
        if (style & SS_NOTIFY) NotifyCommand(STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY) NotifyCommand(STN_DBLCLK);
        return 0;
      case STM_SETIMAGE:
      case STM_SETICON: {
        HGDIOBJ old = image_;
        // The two messages carry the handle in different parameters: STM_SETICON in wParam,
        // STM_SETIMAGE in lParam.
        image_ = HGDIOBJ(msg == STM_SETICON ? wParam : WPARAM(lParam));
        QImage* img = vgdi::ImageOf(image_);
        // The label gets its own pixmap made from the image, and a handle without an image empties
        // it. The former handle goes back to the caller and is not deleted here.
        if (label_) label_->setPixmap(img ? QPixmap::fromImage(*img) : QPixmap());
        return LRESULT(old);
      }
      case STM_GETIMAGE:
      case STM_GETICON:
        return LRESULT(image_);
      case WM_GETDLGCODE:
        return DLGC_STATIC;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  QLabel* label_ = nullptr;
  HGDIOBJ image_ = nullptr;
};

}  // namespace

NativeWindow* MakeStaticNative() { return new StaticNative; }

BOOL CStatic::Create(const WCHAR* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"Static", text, style, rect, parent, id);
}
