/*
 * Looks up the NativeWindow behind a handle and drives it from code: it either paints the window
 * and grabs its widget as an image, or fakes a thumb drag with a scroll message.
 */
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

void DragOwnScrollThumb(HWND h, int bar, int pos) {
  NativeWindow* n = NativeWindow::Find(h);
  SCROLLINFO* info = n && (bar == SB_HORZ || bar == SB_VERT) ? n->ScrollInfo(bar) : nullptr;
  if (!info) return;
  // Stored before the send, because the message carries 16 bits: 70000 would reach the handler as
  // 4464.
  info->nTrackPos = pos;
  SendMessageW(h, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(WORD(SB_THUMBTRACK), WORD(pos)), 0);
}

bool RenderWindowToPng(HWND h, const std::string& path) {
  QImage image = RenderWindow(h);
  if (image.isNull()) return false;
  QString file = QString::fromStdString(path);
  QDir().mkpath(QFileInfo(file).absolutePath());
  return image.save(file, "PNG");
}
