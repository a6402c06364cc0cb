/*
 * Answers the Win32 cursor calls from two pieces of process-wide state: the service singleton,
 * which holds position, clip, recorded moves and current handle, and a map from cursor handle to
 * shape. The loaders fill the map with either a Qt standard shape or a picture read from a file.
 * SetCursor then looks the handle up there and puts the resulting QCursor on the widget under the
 * mouse. Positions go through the clamp before they are stored.
 */
#include "platform/win/qt/CursorService.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <map>

#include "platform/win/Paths.h"
#include "platform/win/qt/GdiObject.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

// With `stock` set only `shape` counts; otherwise the cursor is built from `pixmap` and `hotSpot`.
struct CursorShape {
  bool stock = false;
  Qt::CursorShape shape = Qt::ArrowCursor;
  QPixmap pixmap;
  QPoint hotSpot;
};

// Cursor handles share the GDI handle space (a 1x1 bitmap stands behind each); the shape
// lives here.
std::map<HCURSOR, CursorShape>& Shapes() {
  static std::map<HCURSOR, CursorShape> shapes;
  return shapes;
}

QCursor QCursorOf(HCURSOR c) {
  auto it = Shapes().find(c);
  // A handle with no entry, such as one already destroyed, shows as the arrow.
  if (it == Shapes().end()) return QCursor(Qt::ArrowCursor);
  if (it->second.stock) return QCursor(it->second.shape);
  return QCursor(it->second.pixmap, it->second.hotSpot.x(), it->second.hotSpot.y());
}

}  // namespace

CCursorService& CCursorService::Instance() {
  static CCursorService service;
  return service;
}

void CCursorService::MoveTo(POINT p) {
  pos_ = Clamp(p);
  // The history holds the clamped point, not the one asked for.
  moves_.push_back(pos_);
  // Only X11 lets a program move the pointer; elsewhere the position is the layer's alone.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) QCursor::setPos(pos_.x, pos_.y);
}

void CCursorService::SetClip(const RECT* rc) {
  clipped_ = rc != nullptr;
  if (rc) clip_ = *rc;
}

bool CCursorService::Clip(RECT* rc) const {
  // Without a clip the answer is the whole signed 16-bit range, and the return value tells the two
  // cases apart.
  if (rc) *rc = clipped_ ? clip_ : RECT{-32768, -32768, 32767, 32767};
  return clipped_;
}

POINT CCursorService::Clamp(POINT p) const {
  // An empty or inverted rectangle confines nothing; std::clamp also needs its lower bound not
  // above the upper one. With left 10 and right 20, an x of 25 becomes 19.
  if (!clipped_ || clip_.right <= clip_.left || clip_.bottom <= clip_.top) return p;
  p.x = std::clamp<LONG>(p.x, clip_.left, clip_.right - 1);
  p.y = std::clamp<LONG>(p.y, clip_.top, clip_.bottom - 1);
  return p;
}

HCURSOR CCursorService::SetCurrent(HCURSOR c) {
  HCURSOR old = current_;
  current_ = c;
  return old;
}

void CCursorService::Reset() {
  pos_ = POINT{};
  moves_.clear();
  // `clip_` may keep its old rectangle, since it is read only while `clipped_` is true.
  clipped_ = false;
  current_ = nullptr;
}

BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  *p = CCursorService::Instance().Position();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  CCursorService::Instance().MoveTo(POINT{x, y});
  return TRUE;
}

BOOL ClipCursor(const RECT* rc) {
  CCursorService::Instance().SetClip(rc);
  return TRUE;
}

BOOL GetClipCursor(RECT* rc) {
  CCursorService::Instance().Clip(rc);
  return rc != nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  // The handle is recorded even when no window is under the pointer, so GetCursor still reports
  // it.
  HCURSOR old = CCursorService::Instance().SetCurrent(cursor);
  // The shape shows over the window the pointer is on.
  if (CInputRouter* r = CInputRouter::Instance()) {
    if (NativeWindow* n = NativeWindow::Find(r->MouseWindow()); n && n->widget) {
      if (cursor) n->widget->setCursor(QCursorOf(cursor));
      else n->widget->setCursor(QCursor(Qt::BlankCursor));
    }
  }
  return old;
}

HCURSOR GetCursor() { return CCursorService::Instance().Current(); }

HCURSOR LoadCursorW(HINSTANCE, const WCHAR* name) {
  // The id is carried in the pointer value itself; `name` is never read as text.
  auto id = UINT(reinterpret_cast<std::uintptr_t>(name));
  if (id == 0 || id > 0xFFFF) return nullptr;
  // Cached handles stay valid because DestroyCursor leaves stock cursors alone.
  static std::map<UINT, HCURSOR> loaded;
  if (auto it = loaded.find(id); it != loaded.end()) return it->second;
  Qt::CursorShape shape;
  switch (id) {
    case 32512: shape = Qt::ArrowCursor; break;
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32516: shape = Qt::UpArrowCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    case 32650: shape = Qt::BusyCursor; break;
    default: return nullptr;
  }
  // The transparent pixel is never shown; it only obtains a distinct handle to key the shape by.
  QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
  dot.fill(Qt::transparent);
  HCURSOR h = vgdi::BitmapFromImage(dot);
  CursorShape s;
  s.stock = true;
  s.shape = shape;
  Shapes()[h] = s;
  loaded[id] = h;
  return h;
}

HCURSOR LoadCursorFromFileW(const WCHAR* path) {
  if (!path) return nullptr;
  std::string file = ResolvePath(CString(path));
  QFile f(QString::fromStdString(file));
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  QByteArray bytes = f.readAll();
  QImage image;
  // The named formats are tried first, then Qt detects the format from the content.
  if (!image.loadFromData(bytes, "CUR") && !image.loadFromData(bytes, "ICO") && !image.loadFromData(bytes)) return nullptr;
  CursorShape s;
  s.pixmap = QPixmap::fromImage(image);
  // A ".cur" directory entry keeps the hot spot where an icon keeps its planes and depth.
  if (bytes.size() >= 14 && bytes[2] == 2) {
    // Little-endian 16-bit read: bytes 2C 01 give 0x2C + 0x100 = 300. The last byte touched is at
    // offset 13, hence the minimum size of 14.
    auto u16 = [&](int at) { return int(std::uint8_t(bytes[at])) | (int(std::uint8_t(bytes[at + 1])) << 8); };
    s.hotSpot = QPoint(u16(10), u16(12));
  }
  HCURSOR h = vgdi::BitmapFromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  Shapes()[h] = s;
  return h;
}

bool GetCursorHotSpot(HCURSOR cursor, POINT* hotSpot) {
  auto it = Shapes().find(cursor);
  if (it == Shapes().end() || it->second.stock) return false;
  if (hotSpot) *hotSpot = POINT{it->second.hotSpot.x(), it->second.hotSpot.y()};
  return true;
}

BOOL DestroyCursor(HCURSOR cursor) {
  auto it = Shapes().find(cursor);
  // Destroying a stock cursor reports success but keeps it; an unknown handle reports failure.
  if (it == Shapes().end() || it->second.stock) return it != Shapes().end();
  Shapes().erase(it);
  return DeleteObject(cursor);
}

// Only the top bit is ever set, so a held key reads as a negative SHORT.
SHORT GetAsyncKeyState(int vk) { return SHORT(CKeyboardState::Instance().IsDown(vk) ? 0x8000 : 0); }
