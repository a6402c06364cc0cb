// SkinTestKit: what the tests of the skinned controls share: a parent window that records the
// messages posted to it (and who held the capture then), the DrawText calls a DC receives with
// their font and colour, bitmaps painted from a function, and a fixture with the GUI
// application, the message queue and fixed text metrics.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "GridWindowKit.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/Wnd.h"
#include "support/GuiApp.h"

// A parent that keeps every message above WM_USER it receives, with the capture at that time.
class PostLogWnd : public CWnd {
 public:
  struct Entry {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND capture;
  };
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg >= WM_USER) posts.push_back({msg, wParam, lParam, ::GetCapture()});
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<Entry> posts;
};

// Every DrawText call that draws (measuring calls are not seen), with the DC's font.
class SkinDrawTextLog {
 public:
  struct Call {
    std::u16string text;
    CRect rect;
    UINT format;
    LOGFONTW font;
    COLORREF colour;
    HGDIOBJ fontHandle;
  };
  SkinDrawTextLog() {
    SetDrawTextHook([this](HDC dc, const DrawTextCall& call) {
      calls.push_back({call.text, CRect(call.rect), call.format, call.font, call.textColor,
                       ::GetCurrentObject(dc, OBJ_FONT)});
    });
  }
  ~SkinDrawTextLog() { SetDrawTextHook(nullptr); }
  SkinDrawTextLog(const SkinDrawTextLog&) = delete;
  SkinDrawTextLog& operator=(const SkinDrawTextLog&) = delete;

  std::vector<Call> Of(std::u16string_view text) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.text == text) out.push_back(c);
    return out;
  }
  std::vector<Call> calls;
};

// A bitmap whose pixel (x, y) is colour(x, y).
inline HBITMAP PaintedBitmap(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, vgdi::PixelOf(colour(x, y)));
  return vgdi::BitmapFromImage(image);
}

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    CMessageQueue::Instance().Open();
    SetTextMetrics(&metrics);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  }
  void TearDown() override {
    parent.DestroyWindow();
    PumpMessages();
    SetTextMetrics(nullptr);
    CMessageQueue::Instance().Shutdown();
  }
  // Sends a mouse message at a client point of the window.
  static void Mouse(CWnd& wnd, UINT msg, int x, int y) {
    wnd.SendMessage(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(WORD(x), WORD(y)));
  }

  FixedTextMetrics metrics{8, 16};
  PostLogWnd parent;
};
