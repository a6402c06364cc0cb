// CFloatingToolbar: the translucent strip at the top edge of the screen in full-screen mode. It
// keeps 5 pixels visible; when the pointer touches it, it slides down and offers the main
// menu's popups and a row of command buttons (leave full screen, order panel, indicators,
// options, refresh, news, web pages, deposit or demo registration, reports); when the pointer
// leaves, it slides back up. The main view owns it; the frame shows it when full screen starts.
#pragma once

#include <memory>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/Wnd.h"

namespace Gdiplus {
class Image;
}

class CFloatingToolbar : public CWnd {
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 50;
  static constexpr int kVisibleStrip = 5;     // pixels that stay on the screen when hidden
  static constexpr int kMenuCount = 5;
  static constexpr int kCellCount = 17;       // the menu cells, then the command cells
  static constexpr int kRealCommandCount = 12;
  static constexpr int kDemoCommandCount = 11;
  static constexpr UINT kFirstToolId = 12345;  // tool of command cell k: 12345 + k
  static constexpr UINT kLogoBitmap = 165;
  static constexpr UINT_PTR kTimerSlide = 100;  // 20 ms steps of the slide
  static constexpr UINT kCommandLeaveFullScreen = 33226;

  // One command cell: command, image bitmap, tip text (language table or Lexora).
  struct CommandCell {
    UINT command;
    UINT image;
    UINT tip;
    bool lexoraTip;
  };
  // The cells of the real or the demo environment; `count` gets their number.
  static const CommandCell* CommandCells(bool demo, int* count);

  CFloatingToolbar();
  ~CFloatingToolbar() override;
  using CWnd::Create;
  // Creates the hidden layered pop-up (700 x 50 at 0, 0, opacity 216) owned by `parent`'s
  // top-level window, with one tip per command cell, and registers for the language and the
  // environment notices. FALSE when the window or the tips could not be created.
  BOOL Create(CWnd* parent);
  // When visible: centres it between `left` and `right`, keeping its top and height.
  void CenterIn(int left, int right);
  // Starts sliding down (TRUE) or up (FALSE): timer 100 every 20 ms, the speed from how far
  // the bar has to go.
  void Slide(BOOL down);
  // The speeds a slide starts with for a bar at `top` / with its bottom at `bottom` (screen).
  static int SlideDownSpeed(int top);
  static int SlideUpSpeed(int bottom);

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The cell's rectangle in client coordinates (menu cells 0-4, command cells 5-16).
  const CRect& GetCellRect(int index) const { return m_rcCells[index]; }
  // The first cell holding the client point, -1 for none.
  int HitCell(POINT client) const;
  // The command of command cell k in the current environment; 0 for none.
  UINT GetCellCommand(int k) const;
  int GetCommandCount() const;
  const CString& GetMenuTitle(int i) const { return m_strMenuTitles[i]; }
  // The logo area a double click leaves full screen in (client coordinates).
  CRect GetLogoRect() const;
  CToolTipCtrl& GetToolTip() { return m_tip; }
  bool IsDemoLayout() const { return m_bDemoImages; }

  int m_nSlide = 0;         // pixels per tick: > 0 down, < 0 up, 0 idle
  int m_nHot = -1;          // the cell under the pointer
  BOOL m_bTracking = FALSE;  // a leave notice was asked for
  BOOL m_bFirstEnvironment = TRUE;

 private:
  void Layout();
  void SlideStep();
  void OnPaint(CDC& dc, const CRect& client);
  void OnLButtonDown(POINT client);
  void OnLButtonDblClk(POINT client);
  void ReloadTexts();
  void RebuildImages();
  void UpdateTools();
  void SetHot(int hot);
  void StartSlide(int speed);
  CWnd* Owner() const;

  CRect m_rcCells[kCellCount];
  CString m_strMenuTitles[kMenuCount];
  CString m_strTips[20];
  CFont m_font;
  CBitmap m_bmpLogo;
  CImageList m_images;
  CToolTipCtrl m_tip;
  Gdiplus::Image* m_pLogo = nullptr;
  bool m_bDemoImages = false;  // the image list and tools are the demo environment's
  bool m_bExtraTool = false;   // tool 12356 (cell 16) exists
};
