// CTaiTestTipWin: the light-yellow pop-up tip of the formula editor that shows a built-in
// function's usage and meaning near the pointer. Shown 200 ms after the last request, without
// taking the focus; keys and clicks on it pass on to the windows below.
#pragma once

#include <vector>

#include "platform/win/qt/Wnd.h"

class CTaiTestTipWin : public CWnd {
 public:
  static constexpr const WCHAR* kClassName = u"ZTitleTip";
  static constexpr UINT_PTR kShowTimer = 10;
  static constexpr UINT kShowDelayMs = 200;
  static constexpr COLORREF kBackground = 0x00DCFFFF;
  static constexpr int kOffset = 15;  // the tip stands this far right of and below the pointer

  CTaiTestTipWin();

  using CWnd::Create;
  // Creates the (hidden, zero-size) top-most tool window owned by `parent`; FALSE when it could
  // not be made. The class "ZTitleTip" is registered once per process.
  BOOL Create(CWnd* parent);
  // Shows `text` ("line\nline\n": the text after the last line break is dropped) at a client
  // point of the parent, after 200 ms; a later request within them replaces this one. Nothing
  // unless a window of the program has the keyboard focus.
  void Show(const CString& text, int x, int y);
  // Hides the tip (releasing the mouse capture if it holds it).
  void Hide();

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int m_x = 0;  // screen position of the last request
  int m_y = 0;
  int m_width = 0;
  int m_height = 0;
  int m_lineHeight = 0;
  CWnd* m_pParent = nullptr;
  CFont m_font;  // 15 px "宋体"
  std::vector<CString> m_lines;

 private:
  // Line height, width and height from the lines in the tip font.
  void Measure();
  void OnPaint();
  // Hands a button press at a point of the tip to the window under it (the parent when that is
  // the tip itself): in its client coordinates, or as the non-client press with the hit code.
  void PassOn(UINT msg, WPARAM wParam, POINT tipPoint);
};
