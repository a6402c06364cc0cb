/*
 * Answers the Windows questions about sizes, colours, fonts, mouse timing and system version from
 * fixed tables, with only the screen geometry taken from Qt. GetSystemMetrics and GetSysColor look
 * in the override maps first, and the scroll bar, caption and menu sizes and the colour brushes go
 * through them, so a value set by a test shows there too. The maps and the double-click time are
 * plain shared state without a lock.
 */
#include "platform/win/qt/SystemInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <map>

#include "platform/win/qt/Brush.h"

namespace {

std::map<int, int>& MetricOverrides() {
  static std::map<int, int> m;
  return m;
}

std::map<int, COLORREF>& ColorOverrides() {
  static std::map<int, COLORREF> m;
  return m;
}

QRect PrimaryGeometry(bool available) {
  // Without a QGuiApplication or a screen, a fixed 1920 by 1080 screen is assumed, with 40 rows
  // less for the work area, so the metrics work before the application object exists.
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  if (!s) return available ? QRect(0, 0, 1920, 1040) : QRect(0, 0, 1920, 1080);
  return available ? s->availableGeometry() : s->geometry();
}

// The classic colour scheme: pictures stay the same whatever the desktop theme.
COLORREF ClassicColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(212, 208, 200);
    case COLOR_BACKGROUND: return RGB(58, 110, 165);
    case COLOR_ACTIVECAPTION: return RGB(10, 36, 106);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(212, 208, 200);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(212, 208, 200);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 128);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(166, 202, 240);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(192, 192, 192);
    case COLOR_MENUHILIGHT: return RGB(10, 36, 106);
    case COLOR_MENUBAR: return RGB(212, 208, 200);
    // An unknown index gives black, which a caller cannot tell from a real black entry.
    default: return 0;
  }
}

int FixedMetric(int index) {
  switch (index) {
    case SM_CXSCREEN: return PrimaryGeometry(false).width();
    case SM_CYSCREEN: return PrimaryGeometry(false).height();
    case SM_CXFULLSCREEN: return PrimaryGeometry(true).width();
    // The work area less one caption of 23, the value of SM_CYCAPTION: 1040 rows give 1017.
    case SM_CYFULLSCREEN: return PrimaryGeometry(true).height() - 23;
    // The virtual screen is the primary screen alone, in keeping with the single monitor that
    // SM_CMONITORS reports.
    case SM_CXVIRTUALSCREEN: return PrimaryGeometry(false).width();
    case SM_CYVIRTUALSCREEN: return PrimaryGeometry(false).height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

void DefaultMessageFont(LOGFONTW& lf) {
  lf = LOGFONTW{};
  // A negative height asks for characters 12 units high; a positive one would mean the whole cell,
  // including the internal leading.
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = PROOF_QUALITY;
  SetFaceName(lf, u"微软雅黑");
}

}  // namespace

int GetSystemMetrics(int index) {
  // An entry in the map decides, not its value, so an override of 0 counts as well.
  if (auto it = MetricOverrides().find(index); it != MetricOverrides().end()) return it->second;
  return FixedMetric(index);
}

DWORD GetSysColor(int index) {
  if (auto it = ColorOverrides().find(index); it != ColorOverrides().end()) return it->second;
  return ClassicColor(index);
}

// Brushes are made on first use and kept for the whole run, so callers share them and must not
// delete them. The colour is part of the key: after SetSysColorForTest the same index gets a new
// brush, while handles given out earlier keep their old colour.
HBRUSH GetSysColorBrush(int index) {
  static std::map<std::pair<int, COLORREF>, HBRUSH> brushes;
  COLORREF c = GetSysColor(index);
  HBRUSH& b = brushes[{index, c}];
  if (!b) b = CreateSolidBrush(c);
  return b;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* out, UINT) {
  // Each supported action writes through `out`, so a null pointer is refused before the action is
  // looked at.
  if (!out) return FALSE;
  switch (action) {
    case SPI_GETWHEELSCROLLLINES:
      *static_cast<UINT*>(out) = 3;
      return TRUE;
    case SPI_GETWORKAREA: {
      QRect r = PrimaryGeometry(true);
      *static_cast<RECT*>(out) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
      return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSW*>(out);
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = GetSystemMetrics(SM_CXVSCROLL);
      // One less than the metric: a caption of 23 gives 22 here, and the menu height of 20 gives
      // 19 below.
      m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
      m->iSmCaptionWidth = m->iSmCaptionHeight = 17;
      m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
      DefaultMessageFont(m->lfCaptionFont);
      // Must follow DefaultMessageFont, which resets the whole structure and would put the weight
      // back to normal.
      m->lfCaptionFont.lfWeight = FW_BOLD;
      DefaultMessageFont(m->lfSmCaptionFont);
      DefaultMessageFont(m->lfMenuFont);
      DefaultMessageFont(m->lfStatusFont);
      DefaultMessageFont(m->lfMessageFont);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

namespace {
UINT g_doubleClickMs = kDefaultDoubleClickTime;
}

UINT GetDoubleClickTime() { return g_doubleClickMs; }

BOOL SetDoubleClickTime(UINT ms) {
  // Zero restores the default instead of making double clicks impossible.
  g_doubleClickMs = ms ? ms : kDefaultDoubleClickTime;
  // Qt tells double clicks apart: it must agree with what the program reads.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->styleHints()->setMouseDoubleClickInterval(int(g_doubleClickMs));
  return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info) return FALSE;
  // The answer is fixed and does not depend on the system the program runs on, so version checks
  // take the same branch everywhere.
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = 2;
  const char16_t sp[] = u"Service Pack 1";
  // std::end lies behind the terminating zero, so 15 characters are copied: 14 of text and the
  // terminator.
  std::copy(std::begin(sp), std::end(sp), info->szCSDVersion);
  return TRUE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }

void SetSystemMetricForTest(int index, int value) {
  // A negative value removes the override and brings the fixed metric back; a negative metric can
  // therefore not be simulated.
  if (value < 0) MetricOverrides().erase(index);
  else MetricOverrides()[index] = value;
}

// No colour value stands for removal, so an override lasts until ResetSystemInfoForTest clears
// them all.
void SetSysColorForTest(int index, COLORREF color) { ColorOverrides()[index] = color; }

void ResetSystemInfoForTest() {
  MetricOverrides().clear();
  ColorOverrides().clear();
  g_doubleClickMs = kDefaultDoubleClickTime;
}
