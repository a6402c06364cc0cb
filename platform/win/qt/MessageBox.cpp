/*
 * Answers a message box through an installed service, a QMessageBox or, where nobody can click,
 * the default button's answer. AfxMessageBox supplies the main window and application name and
 * goes through MessageBoxW, which counts the box as open while either path runs. DefaultAnswer
 * serves both the unattended answer and the preselected button of the real box.
 */
#include "platform/win/qt/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/win/LogSink.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/WinApp.h"

namespace {

MessageBoxService& Service() {
  // Built on first use, so a service can be installed even during static initialisation.
  static MessageBoxService service;
  return service;
}

// The answer of the default button of a box type.
int DefaultAnswer(UINT type) {
  // Indexed by box type, one table per default button. Where a box has fewer buttons, its last
  // answer repeats: MB_YESNO with MB_DEFBUTTON3 gives IDNO.
  static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
  static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
  static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
  // Keeps the index within the six entries of each table.
  UINT kind = std::min<UINT>(type & MB_TYPEMASK, 5);
  switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2: return second[kind];
    case MB_DEFBUTTON3: return third[kind];
    default: return first[kind];
  }
}

int RealBox(HWND owner, const CString& text, const CString& caption, UINT type) {
  if (QGuiApplication::platformName() == QStringLiteral("offscreen") || !qobject_cast<QApplication*>(qApp)) {
    // Nobody can answer: the default button, and the text in the log.
    vlog::Write(1, u"Message box answered by default: %s", text);
    return DefaultAnswer(type);
  }
  QMessageBox box;
  box.setText(ToQString(text));
  box.setWindowTitle(ToQString(caption));
  // The Qt::Dialog flag keeps the box a window of its own; a plain reparenting would embed it in
  // the owner. An unknown owner leaves it without a parent.
  if (NativeWindow* n = NativeWindow::Find(owner); n && n->widget) box.setParent(n->widget->window(), Qt::Dialog);
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int answer;
  };
  // Pairs each Qt button with its Win32 answer; the list both adds the buttons and translates the
  // result.
  std::vector<Choice> choices;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  int def = DefaultAnswer(type);
  for (const Choice& c : choices) {
    box.addButton(c.button);
    if (c.answer == def) box.setDefaultButton(c.button);
  }
  int pressed = box.exec();
  for (const Choice& c : choices)
    if (c.button == pressed) return c.answer;
  // Reached when the result matches none of the buttons.
  return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace

void SetMessageBoxService(MessageBoxService service) { Service() = std::move(service); }

namespace {
int g_openStandardBoxes = 0;
}  // namespace

int OpenStandardMessageBoxes() { return g_openStandardBoxes; }

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  CString t = text ? CString(text) : CString(), c = caption ? CString(caption) : CString();
  // The destructor lowers the count on either return and on an exception. A box opened while
  // another is up makes the count 2.
  struct OpenBox {
    OpenBox() { ++g_openStandardBoxes; }
    ~OpenBox() { --g_openStandardBoxes; }
  } open;
  if (Service()) return Service()(owner, t, c, type);
  return RealBox(owner, t, c, type);
}

int AfxMessageBox(const WCHAR* text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  CWnd* main = AfxGetMainWnd();
  // With no main window the box has no owner, and with no application object the caption is empty.
  return MessageBoxW(main ? main->m_hWnd : nullptr, text, app ? app->m_strAppName.GetString() : u"", type);
}
