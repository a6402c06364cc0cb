#include "platform/win/qt/WndHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/win/qt/NativeWindow.h"

QImage RenderWindow(HWND h) {
  NativeWindow* n = NativeWindow::Find(h);
  if (!n || !n->widget) return QImage();
  n->PaintNow();
  return n->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool RenderWindowToPng(HWND h, const std::string& path) {
  QImage image = RenderWindow(h);
  if (image.isNull()) return false;
  QString file = QString::fromStdString(path);
  QDir().mkpath(QFileInfo(file).absolutePath());
  return image.save(file, "PNG");
}
