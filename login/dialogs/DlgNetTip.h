// CDlgNetTip: the network tip, a small semi-transparent balloon near the frame's lower right
// corner with one line per connection (the two market links and the trading server). Dots behind
// a line animate while that link connects; the tip hides itself five seconds after everything is
// up. Owned by the login-window holder, created once the main frame exists.
#pragma once

#include "controls/SkinButton.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

class CDlgNetTip : public CWnd {
 public:
  static constexpr UINT kCloseId = 20001;
  static constexpr UINT kMsgClose = 0x465;
  static constexpr UINT kCloseBitmap = 440;
  static constexpr UINT_PTR kTimerHide = 100;
  static constexpr UINT_PTR kTimerDots = 101;
  static constexpr UINT kHideDelayMs = 5000;
  static constexpr UINT kDotsStepMs = 500;
  static constexpr COLORREF kColorKey = RGB(255, 0, 255);
  static constexpr BYTE kAlpha = 200;

  CDlgNetTip();
  ~CDlgNetTip() override;

  using CWnd::Create;
  // Creates the hidden popup owned by `parent` and registers it with the connection state.
  // FALSE when the window could not be created (the tip then stays without one).
  BOOL Create(CWnd* parent);
  // The holder's creator: null when the window could not be created.
  static CDlgNetTip* CreateTip(CWnd* owner);

  // show 1: shows the tip and animates (nothing while the main window is minimised); show 0: only
  // once the first market link is up, hides it now or (delayedHide) five seconds later.
  void ShowTip(BOOL show, BOOL delayedHide);
  // The three lines from the connection state; repaints.
  void UpdateTexts();
  // "." n - 1 times for a counter n above 1.
  static CString GetDots(int counter);
  // Whether the trading server and both market links are up.
  static bool AllConnected();

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CString m_strLine[3];
  int m_nDots[2] = {0, 0};
  CFont m_font;
  CSkinButton m_btnClose;
  CBitmap m_bmpClose;

 private:
  void OnStateNotify(int kind);
  void OnTimer(UINT_PTR id);
  void Layout();
  void OnPaint();
  // The balloon: the rounded body joined with the pointer triangle, for a client of w x h.
  static void MakeBalloonRgn(CRgn& rgn, int w, int h);
};
