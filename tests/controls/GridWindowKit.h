// GridWindowKit: what the tests of the grid window need: an owner window that keeps the
// messages and records the grid sends it, a grid that keeps its invalidations and the keys it
// sends itself, the texts a DC draws with their colours, and pictures of rendered windows.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <string_view>
#include <vector>

#include "controls/grid/GridCtrl.h"
#include "fakes/TestGrid.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"

struct LoggedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The grid's owner: copies the records the grid lends during a send (2022, 2023).
class GridOwnerWnd : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_GRID_HSCROLLINFO) hscroll.push_back(*reinterpret_cast<const SCROLLINFO*>(wParam));
    if (msg == WM_GRID_ROWREQUEST) requests.push_back(*reinterpret_cast<const GridRowRequest*>(wParam));
    if (msg == WM_GRID_RESIZING || msg == WM_GRID_FIRSTROWCHANGED) log.push_back({msg, wParam, lParam});
    if (msg == WM_NOTIFY && int(reinterpret_cast<const NMHDR*>(lParam)->code) == GVN_ODCACHEHINT)
      cacheHints.push_back(reinterpret_cast<const GridCacheHint*>(lParam)->range);
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<WPARAM> WParams(UINT msg) const {
    std::vector<WPARAM> out;
    for (const LoggedMessage& m : log)
      if (m.message == msg) out.push_back(m.wParam);
    return out;
  }
  void Clear() {
    hscroll.clear();
    requests.clear();
    log.clear();
    cacheHints.clear();
  }

  std::vector<SCROLLINFO> hscroll;
  std::vector<GridRowRequest> requests;
  std::vector<LoggedMessage> log;
  std::vector<CCellRange> cacheHints;
};

// A grid window that keeps what it invalidates and the keys it sends itself.
class ProbeGrid : public CGridCtrl {
 public:
  struct Invalidation {
    bool whole;
    CRect rect;
  };
  void InvalidateGridRect(const RECT* rect, BOOL erase) override {
    invalidated.push_back({rect == nullptr, rect ? CRect(*rect) : CRect()});
    CGridCtrl::InvalidateGridRect(rect, erase);
  }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_KEYDOWN) keys.push_back(int(wParam));
    return CGridCtrl::OnWndMsg(msg, wParam, lParam, result);
  }
  int VertPos() const { return GetScrollPos(SB_VERT); }
  int HorzPos() const { return GetScrollPos(SB_HORZ); }
  SCROLLINFO VertInfo() const {
    SCROLLINFO si;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    return si;
  }
  SCROLLINFO HorzInfo() const {
    SCROLLINFO si;
    GetScrollInfo(SB_HORZ, &si, SIF_ALL);
    return si;
  }
  void SendScroll(UINT msg, int code, int pos = 0, HWND bar = nullptr) {
    SendMessage(msg, MAKEWPARAM(WORD(code), WORD(pos)), reinterpret_cast<LPARAM>(bar));
  }

  std::vector<Invalidation> invalidated;
  std::vector<int> keys;
};

// Every text a DC draws, with the DC's text colour at that moment.
class DrawnTexts {
 public:
  struct Run {
    std::u16string text;
    int x, y;
    COLORREF colour;
  };
  DrawnTexts() {
    SetTextRunHook([this](HDC dc, const TextRun& run) { runs.push_back({run.text, run.x, run.y, GetTextColor(dc)}); });
  }
  ~DrawnTexts() { SetTextRunHook(nullptr); }
  DrawnTexts(const DrawnTexts&) = delete;
  DrawnTexts& operator=(const DrawnTexts&) = delete;

  // The runs of `text` whose top lies in [top, bottom).
  std::vector<Run> Find(std::u16string_view text, int top = -100000, int bottom = 100000) const {
    std::vector<Run> out;
    for (const Run& r : runs)
      if (r.text == text && r.y >= top && r.y < bottom) out.push_back(r);
    return out;
  }

  std::vector<Run> runs;
};

// A picture of a window with its children; colours read without the alpha byte.
class Picture {
 public:
  Picture() = default;
  explicit Picture(QImage image) : image_(std::move(image)) {}
  COLORREF At(int x, int y) const { return vgdi::ColorOf(image_.pixel(x, y)) & 0xFFFFFF; }
  bool IsNull() const { return image_.isNull(); }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // Every colour inside the rectangle (right and bottom left out).
  std::vector<COLORREF> Colours(const CRect& area) const {
    std::vector<COLORREF> out;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        COLORREF c = At(x, y);
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
      }
    return out;
  }

 private:
  QImage image_;
};

// Repaints the whole window and renders it; with a name the picture is also kept as a PNG in
// the build's test-output folder and read back from there.
inline Picture Render(CWnd& wnd, const char* name = nullptr) {
  wnd.Invalidate();
  if (!name) return Picture(RenderWindow(wnd.m_hWnd));
  const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/controls/" + name + ".png";
  if (!RenderWindowToPng(&wnd, path)) return Picture();
  return Picture(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32));
}

// A bitmap of horizontal bands, top to bottom: {height, colour}.
inline HBITMAP BandedBitmap(int width, std::initializer_list<std::pair<int, COLORREF>> bands) {
  int height = 0;
  for (const auto& b : bands) height += b.first;
  QImage image(width, height, QImage::Format_RGB32);
  int y = 0;
  for (const auto& b : bands) {
    for (int row = y; row < y + b.first; ++row)
      for (int x = 0; x < width; ++x) image.setPixel(x, row, vgdi::PixelOf(b.second));
    y += b.first;
  }
  return vgdi::BitmapFromImage(image);
}

// A bitmap of vertical stripes, left to right: {width, colour}.
inline HBITMAP StripedBitmap(int height, std::initializer_list<std::pair<int, COLORREF>> stripes) {
  int width = 0;
  for (const auto& s : stripes) width += s.first;
  QImage image(width, height, QImage::Format_RGB32);
  int x = 0;
  for (const auto& s : stripes) {
    for (int col = x; col < x + s.first; ++col)
      for (int y = 0; y < height; ++y) image.setPixel(col, y, vgdi::PixelOf(s.second));
    x += s.first;
  }
  return vgdi::BitmapFromImage(image);
}

// Grid window tests: an owner window, the test clock and fixed text metrics.
class GridWindowTest : public GridTestBase {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1700000000000, 1000);
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 600, nullptr, 0));
  }
  void TearDown() override {
    owner.DestroyWindow();
    CMessageQueue::Instance().Shutdown();
    ResetSystemInfoForTest();
  }
  // A grid of `cols` columns of `width`, `fixedRows` + `bodyRows` rows of `height`, in a
  // window of the client size given; default cells with margin 2.
  void Build(ProbeGrid& g, int cols, int fixedRows, int bodyRows, int width, int height, CRect rect, UINT id = 7) {
    for (CGridDefaultCell* def : {&g.defaultCell, &g.fixedColumnDefault, &g.fixedRowDefault, &g.fixedCornerDefault})
      def->SetMargin(2);
    g.SetColumnCount(cols);
    g.SetRowCount(fixedRows + bodyRows);
    g.SetFixedRowCount(fixedRows);
    ASSERT_TRUE(g.Create(rect, &owner, id));
    for (int c = 0; c < cols; ++c) g.SetColumnWidth(c, width);
    for (int r = 0; r < fixedRows + bodyRows; ++r) g.SetRowHeight(r, height);
    g.ResetScrollBars();
    g.PlaceScrollBar();
    PumpMessages();
    g.invalidated.clear();
    owner.Clear();
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  GridOwnerWnd owner;
};
