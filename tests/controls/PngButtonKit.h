// PngButtonKit: what the tests of the PNG buttons, image windows and the message box share: a
// window fixture on the test clock, a parent that records the notices its children post, strips
// whose states are flat colours, pictures of rendered windows and the DrawText calls they make.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "platform/win/MessageQueue.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

// The colour of a window's pixel as rendered.
inline COLORREF PixelOf(const QImage& image, int x, int y) { return vgdi::ColorOf(image.pixel(x, y)); }

// Writes a strip of flat state colours (states stacked when `stacked`, else side by side), each
// state w x h, below the temporary program folder; returns its design path.
inline CString WriteStateStrip(const TempHome& home, const std::string& rel, const std::vector<COLORREF>& states,
                               int w, int h, bool stacked) {
  const int n = int(states.size());
  QImage img(stacked ? w : w * n, stacked ? h * n : h, QImage::Format_ARGB32);
  QPainter p(&img);
  for (int k = 0; k < n; ++k)
    p.fillRect(stacked ? QRect(0, h * k, w, h) : QRect(w * k, 0, w, h), vgdi::QColorOf(states[std::size_t(k)]));
  p.end();
  std::string path = home.Path(rel);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  img.save(QString::fromStdString(path));
  return CString::FromUtf8(rel);
}

// Saves a window's picture under the build's test-output folder and returns it.
inline QImage Snapshot(HWND h, const std::string& name) {
  RenderWindowToPng(h, std::string(VRM2_TEST_OUTPUT_DIR) + "/controls/" + name + ".png");
  return RenderWindow(h);
}

// Every DrawText call while the object lives.
struct DrawTextLog {
  DrawTextLog() {
    SetDrawTextHook([this](HDC, const DrawTextCall& call) { calls.push_back(call); });
  }
  ~DrawTextLog() { SetDrawTextHook(nullptr); }
  // The calls that drew `text`.
  std::vector<DrawTextCall> Of(const std::u16string& text) const {
    std::vector<DrawTextCall> out;
    for (const DrawTextCall& c : calls)
      if (c.text == text) out.push_back(c);
    return out;
  }
  std::vector<DrawTextCall> calls;
};

// A window test with a temporary program folder, an open message queue and a visible parent.
class ControlWindowTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(parent.CreatePopup({100, 100, 500, 400}));
  }
  void TearDown() override {
    if (parent.m_hWnd) parent.DestroyWindow();
    WndTest::TearDown();
  }
  // The notices (message, wParam, lParam) the parent received with `msg`.
  std::vector<LoggedMsg> Notices(UINT msg) const { return parent.Of(msg); }

  TempHome home;
  RecordingWnd parent;
};
