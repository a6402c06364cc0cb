/*
 * Copies part of the primary screen into a bitmap, encodes bitmaps as ".bmp" bytes and runs the
 * screenshot command built on both. A capture clips its rectangle to the screen, takes the pixels
 * from the replaceable grab service or from Qt, and hands back a bitmap the caller must delete.
 * Saving picks the bit count from the display depth, which an override can pin, then builds the
 * whole file in memory before writing it. The override and the grab service are process-wide state
 * without locking.
 */
#include "shell/view/ScreenCapture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/ShellOpen.h"
#include "shell/view/MainView.h"

namespace {

// 0 means no override, so DisplayDepth asks the screen.
int g_screenCaptureDepth = 0;

// An empty function stands for the real grab. The reference lets SetScreenGrabService assign to
// the one shared instance.
ScreenGrabService& ScreenCaptureGrabber() {
  static ScreenGrabService service;
  return service;
}

// A capture chosen from a menu runs as the menu closes: its window's removal and the repaint of
// what lay below it are still queued, and the screen would show the menu. Open pop-ups are closed,
// the queued window events handled (no input: nothing the user does runs in between) and every
// shown window painted again before the screen is read.
void ScreenCaptureSettleScreen() {
  // Pop-ups and top-level widgets exist only under a QApplication; with any other application
  // object there is nothing to settle.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Closing one pop-up may leave another active, hence the loop; the limit of 8 keeps a pop-up
  // that refuses to close from holding it forever.
  for (int guard = 0; guard < 8 && QApplication::activePopupWidget(); ++guard) QApplication::activePopupWidget()->close();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // repaint() paints at once, where update() would only queue the work.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && !top->isMinimized()) top->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QImage ScreenCaptureRealGrab(const QRect& rect) {
  ScreenCaptureSettleScreen();
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return QImage();
  // Window id 0 makes Qt grab the screen itself, with the rectangle relative to it.
  return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// Stores the low byte first, as the format wants on any host; the caller has already sized `out`.
void ScreenCapturePut16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char(v >> 8);
}

void ScreenCapturePut32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// The 16 colours of a 4-bit display.
const QRgb kScreenCaptureVga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                    0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                    0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

}  // namespace

int DisplayDepth() {
  if (g_screenCaptureDepth > 0) return g_screenCaptureDepth;
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->depth() : 32;
}

// A negative value counts as 0 and so removes the override.
void SetDisplayDepthOverride(int bits) { g_screenCaptureDepth = std::max(0, bits); }

void SetScreenGrabService(ScreenGrabService service) { ScreenCaptureGrabber() = std::move(service); }

// Qt's geometry is in device-independent units, so it is scaled to pixels: a width of 1280 at
// ratio 1.5 gives 1920. Without a screen the size is 0 by 0, which makes CaptureScreenRect return
// null.
SIZE ScreenSize() {
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return SIZE{0, 0};
  const QRect g = screen->geometry();
  const qreal ratio = screen->devicePixelRatio();
  return SIZE{int(g.width() * ratio), int(g.height() * ratio)};
}

// Rounds up to the next depth offered: 16 gives 24, and 30 gives 32.
int BitmapFileBitCount(int displayDepth) {
  if (displayDepth <= 1) return 1;
  if (displayDepth <= 4) return 4;
  if (displayDepth <= 8) return 8;
  if (displayDepth <= 24) return 24;
  return 32;
}

HBITMAP CaptureScreenRect(const RECT* rect) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
  const SIZE screen = ScreenSize();
  const int left = std::max(0, int(rect->left)), top = std::max(0, int(rect->top));
  // Right and bottom are exclusive. On a screen 1920 wide, 1800 to 2000 leaves a width of 120, and
  // -10 to 200 leaves 200 because left has become 0.
  const int width = std::min(int(screen.cx), int(rect->right)) - left;
  const int height = std::min(int(screen.cy), int(rect->bottom)) - top;
  // A rectangle wholly off the screen passes the first test and ends here.
  if (width <= 0 || height <= 0) return nullptr;
  const ScreenGrabService& grab = ScreenCaptureGrabber();
  QImage picture = grab ? grab(QRect(left, top, width, height)) : ScreenCaptureRealGrab(QRect(left, top, width, height));
  if (picture.isNull()) return nullptr;
  picture = picture.convertToFormat(QImage::Format_RGB32);
  if (picture.width() != width || picture.height() != height)
    picture = picture.copy(0, 0, width, height);  // a grab of another size is cut or padded to the rectangle
  return vgdi::BitmapFromImage(picture);
}

std::string MakeBitmapFileBytes(const QImage& source, int bitCount) {
  if (source.isNull()) return {};
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  const int tableEntries = bitCount <= 8 ? (1 << bitCount) : 0;
  const std::size_t tableSize = std::size_t(tableEntries) * 4;
  // Rounds a row up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, so 16 bytes for 15 of colour.
  const std::size_t stride = std::size_t((bitCount * w + 31) / 32) * 4;
  const std::size_t imageSize = stride * std::size_t(h);
  // 54 is the 14-byte file header plus the 40-byte info header; the colour table follows, then the
  // rows.
  const std::size_t offset = 54 + tableSize;
  // The zero fill matters: header fields not set below, row padding and unused table entries stay
  // 0, and the 4-bit and 1-bit cases OR their pixels into empty bytes.
  std::string out(offset + imageSize, '\0');
  out[0] = 'B';
  out[1] = 'M';
  ScreenCapturePut32(out, 2, std::uint32_t(offset + imageSize));
  ScreenCapturePut32(out, 10, std::uint32_t(offset));
  ScreenCapturePut32(out, 14, 40);
  ScreenCapturePut32(out, 18, std::uint32_t(w));
  // A positive height declares the rows to be stored bottom-up, which the row loop must match.
  ScreenCapturePut32(out, 22, std::uint32_t(h));
  ScreenCapturePut16(out, 26, 1);
  ScreenCapturePut16(out, 28, std::uint16_t(bitCount));

  // The palette of a palettised file and each pixel's index in it.
  QVector<QRgb> table;
  QImage indexed;
  if (bitCount == 1) {
    table = {0xFF000000, 0xFFFFFFFF};
  } else if (bitCount == 4) {
    table = QVector<QRgb>(std::begin(kScreenCaptureVga), std::end(kScreenCaptureVga));
  } else if (bitCount == 8) {
    // Qt chooses the colours here, so the table is read back from the converted picture; the 1-bit
    // and 4-bit tables are fixed and the picture is fitted to them below.
    indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    table = indexed.colorTable();
    if (table.size() > 256) table.resize(256);
  }
  // Indexed8 holds one index per byte even for 1 and 4 bits; the pixel loop packs them.
  if (tableEntries && indexed.isNull()) indexed = image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
  // Each entry is blue, green, red and a reserved byte left 0.
  for (int i = 0; i < int(table.size()) && i < tableEntries; ++i) {
    const std::size_t at = 54 + std::size_t(i) * 4;
    out[at] = char(qBlue(table[i]));
    out[at + 1] = char(qGreen(table[i]));
    out[at + 2] = char(qRed(table[i]));
  }

  for (int y = 0; y < h; ++y) {
    // Rows bottom-up: the first row written is the picture's last.
    char* row = out.data() + offset + stride * std::size_t(h - 1 - y);
    // Reading the line as QRgb relies on the conversion to RGB32 above.
    const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const uchar* index = tableEntries ? indexed.constScanLine(y) : nullptr;
    for (int x = 0; x < w; ++x) {
      switch (bitCount) {
        case 32:
          row[x * 4] = char(qBlue(pixels[x]));
          row[x * 4 + 1] = char(qGreen(pixels[x]));
          row[x * 4 + 2] = char(qRed(pixels[x]));
          break;
        case 24:
          row[x * 3] = char(qBlue(pixels[x]));
          row[x * 3 + 1] = char(qGreen(pixels[x]));
          row[x * 3 + 2] = char(qRed(pixels[x]));
          break;
        case 8: row[x] = char(index[x]); break;
        // The left pixel of a pair takes the high half: x = 4 goes to the upper four bits of byte
        // 2, x = 5 to the lower four.
        case 4: row[x / 2] = char(uchar(row[x / 2]) | ((index[x] & 0x0F) << (x % 2 ? 0 : 4))); break;
        case 1:
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          if (index[x] & 1) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
          break;
        default: break;
      }
    }
  }
  return out;
}

BOOL SaveBitmapFile(HBITMAP bitmap, const CString& path) {
  const QImage* image = bitmap ? vgdi::ImageOf(bitmap) : nullptr;
  if (!image || image->isNull()) return FALSE;
  const std::string bytes = MakeBitmapFileBytes(*image, BitmapFileBitCount(DisplayDepth()));
  return WriteNativeFile(ResolvePath(path), bytes, false) ? TRUE : FALSE;
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions. Two captures within one second
// get the same path, and the later file replaces the earlier.
CString ScreenshotPath(const CString& folder, std::int64_t utcSeconds) {
  std::tm t{};
  const __time64_t at = __time64_t(utcSeconds);
  _gmtime64_s(&t, &at);
  return FormatString(u"%s/%04d%02d%02d%02d%02d%02d.bmp", folder.GetString(), t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// ---------------------------------------------------------------- the main view's screenshot

void CMainView::OnScreenCapture() {
  const SIZE screen = ScreenSize();
  const RECT whole{0, 0, screen.cx, screen.cy};
  HBITMAP picture = CaptureScreenRect(&whole);
  CString folder = GetAppDirectory() + u"screen";
  ::CreateDirectoryW(folder.GetString());  // an existing folder is no error
  const CString path = ScreenshotPath(folder, std::int64_t(vclock::NowUtcMs() / 1000));
  const BOOL saved = picture && SaveBitmapFile(picture, path);
  // The bitmap belongs to this method and is released whether or not the save worked, before the
  // early return and the message box.
  if (picture) ::DeleteObject(picture);
  if (!saved) return;
  ShowMessageBoxEx(FormatString(LanguageText(u"保存文件成功! [%s]", u"保存檔案成功! [%s]", u"File saved! [%s]").GetString(), path.GetString()),
                   LanguageText(u"截屏", u"截屏", u"Screenshot"), 0);
  // The system's file browser cannot be asked to select a file here: the folder is opened.
  OpenFolder(folder);
}
