#include "platform/win/qt/CommonDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QTreeView>
#include <QFontDialog>

#include <algorithm>
#include <memory>

#include "platform/win/Paths.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/ToolkitLanguage.h"
#include "platform/win/qt/Wnd.h"

namespace {

FileDialogService& FileService() {
  static FileDialogService s;
  return s;
}
ColorDialogService& ColorService() {
  static ColorDialogService s;
  return s;
}
FontDialogService& FontService() {
  static FontDialogService s;
  return s;
}

constexpr int kFileDialogWidth = 900;  // wide enough for the list's columns side by side
constexpr int kSidebarSlack = 8;       // beside a place's name: the style's margin around the item

// Nobody can answer a dialog without a display.
bool Headless() { return QGuiApplication::platformName() == QStringLiteral("offscreen") || !qobject_cast<QApplication*>(qApp); }

// "Text (*.txt)|*.txt|All (*.*)|*.*||" -> "Text (*.txt);;All (*.*)" with the patterns Qt reads.
// A kind without patterns ("*.xj||") is its own pattern: the box shows it alone, not an empty
// pair of brackets after it; so does a kind whose description is its patterns.
QString QtFilter(const CString& filter) {
  QStringList parts = ToQString(filter).split(u'|');
  QStringList out;
  for (int i = 0; i < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    const QString description = parts[i].section(u'(', 0, 0).trimmed();
    QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    if (patterns.isEmpty()) patterns = description;
    patterns.replace(u';', u' ');
    out << (description == patterns || description.isEmpty() ? patterns : QStringLiteral("%1 (%2)").arg(description, patterns));
  }
  return out.join(QStringLiteral(";;"));
}

bool RealFileDialog(const FileDialogRequest& r, CString* path) {
  if (Headless()) return false;
  // Over the window it belongs to: a window manager keeps it above that window, not below it.
  QWidget* owner = WidgetOfWindow(r.owner ? r.owner : GetActiveWindow());
  if (owner) owner = owner->window();
  std::unique_ptr<QFileDialog> dialog(NewFileDialog(r, owner));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  QString chosen = dialog->selectedFiles().constFirst();
  if (chosen.isEmpty()) return false;
  if (!r.open && !r.defaultExt.IsEmpty() && QFileInfo(chosen).suffix().isEmpty()) chosen += u'.' + ToQString(r.defaultExt);
  *path = FromQString(chosen);
  return true;
}

}  // namespace

QFileDialog* NewFileDialog(const FileDialogRequest& r, QWidget* owner) {
  QString folder = r.initialFolder.IsEmpty() ? QString() : QString::fromStdString(ResolvePath(r.initialFolder));
  QString start = r.fileName.IsEmpty() ? folder : folder.isEmpty() ? ToQString(r.fileName) : folder + u'/' + ToQString(r.fileName);
  auto* dialog = new QFileDialog(owner, ToQString(r.title), start, QtFilter(r.filter));
  dialog->setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog->setFileMode(r.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!(r.flags & OFN_OVERWRITEPROMPT)) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  // The toolkit's own dialog (the desktop's, where one is offered, would not take the list below).
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // The list with its kinds, sizes and dates, as the system's dialogs show it; the files' sizes and
  // dates in the interface language's words and form, as the dialog's words are; every column as
  // wide as its texts (the list scrolls sideways where they are wider than the dialog).
  dialog->setViewMode(QFileDialog::Detail);
  dialog->setProxyModel(NewFileListInLanguage(dialog));
  if (auto* list = dialog->findChild<QTreeView*>()) {
    QHeaderView* titles = list->header();
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::ResizeToContents);
  }
  // The side bar of places as wide as its widest name ("Computer" read "Com..." where the Chinese
  // names fit), up to a quarter of the dialog; the user may still widen it.
  if (auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar")); places && places->model()) {
    int widest = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row)
      widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
    const int room = widest + 2 * places->frameWidth() + places->spacing() + kSidebarSlack;
    places->setMinimumWidth(std::min(room, kFileDialogWidth / 4));
  }
  // Room for the columns: up to nine tenths of the screen's width.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const int room = screen->availableGeometry().width() * 9 / 10;
    dialog->resize(std::max(dialog->sizeHint().width(), std::min(room, kFileDialogWidth)), dialog->sizeHint().height());
  }
  return dialog;
}

void SetFileDialogService(FileDialogService service) { FileService() = std::move(service); }
void SetColorDialogService(ColorDialogService service) { ColorService() = std::move(service); }
void SetFontDialogService(FontDialogService service) { FontService() = std::move(service); }

CFileDialog::CFileDialog(BOOL openFileDialog, const WCHAR* defaultExt, const WCHAR* fileName, DWORD flags,
                         const WCHAR* filter, CWnd* parent)
    : parent_(parent) {
  request_.open = openFileDialog != FALSE;
  request_.defaultExt = defaultExt ? CString(defaultExt) : CString();
  request_.fileName = fileName ? CString(fileName) : CString();
  request_.filter = filter ? CString(filter) : CString();
  m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
  request_.flags = m_ofn.Flags;
  request_.initialFolder = m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : CString();
  request_.title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString();
  request_.owner = parent_ && parent_->m_hWnd ? parent_->m_hWnd : nullptr;
  CString chosen;
  bool ok = FileService() ? FileService()(request_, &chosen) : RealFileDialog(request_, &chosen);
  if (!ok) return IDCANCEL;
  path_ = chosen;
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  int slash = std::max(path_.ReverseFind(u'/'), path_.ReverseFind(u'\\'));
  return path_.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(u'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(u'.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  int slash = std::max(path_.ReverseFind(u'/'), path_.ReverseFind(u'\\'));
  return slash < 0 ? CString() : path_.Left(slash);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD, CWnd*) : color_(initial) {}

INT_PTR CColorDialog::DoModal() {
  COLORREF chosen = color_;
  bool ok;
  if (ColorService()) {
    ok = ColorService()(color_, &chosen);
  } else if (Headless()) {
    ok = false;
  } else {
    QColor c = QColorDialog::getColor(vgdi::QColorOf(color_));
    ok = c.isValid();
    if (ok) chosen = RGB(c.red(), c.green(), c.blue());
  }
  if (!ok) return IDCANCEL;
  color_ = chosen;
  return IDOK;
}

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD, CDC*, CWnd*) {
  if (initial) font_ = *initial;
}

INT_PTR CFontDialog::DoModal() {
  LOGFONTW lf = font_;
  COLORREF color = m_cf.rgbColors;
  bool ok;
  if (FontService()) {
    ok = FontService()(&lf, &color);
  } else if (Headless()) {
    ok = false;
  } else {
    bool accepted = false;
    QFont f = QFontDialog::getFont(&accepted, vgdi::QFontOf(font_));
    ok = accepted;
    if (ok) {
      lf.lfHeight = -(f.pixelSize() > 0 ? f.pixelSize() : int(f.pointSizeF() * 96 / 72 + 0.5));
      lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
      lf.lfItalic = f.italic();
      lf.lfUnderline = f.underline();
      lf.lfStrikeOut = f.strikeOut();
      SetFaceName(lf, FromQString(f.family()));
    }
  }
  if (!ok) return IDCANCEL;
  font_ = lf;
  color_ = color;
  m_cf.rgbColors = color;
  return IDOK;
}
