// CInputTip: the tip a numeric box of the trade windows shows under itself when it refuses a key
// or a pasted text, naming what it takes; the box keeps its text. One tip for the process: a new
// refusal moves it to its box; it goes after a few seconds, or when its box is hidden or gone.
#pragma once

#include "platform/win/qt/Wnd.h"

// What a numeric box takes: a number from `minimum` up to `maximum` (no upper end while the
// maximum is 0), with at most `decimals` digits after the point (none when `point` is false), a
// leading minus only when the minimum is below 0.
struct NumberRule {
  double minimum = 0;
  double maximum = 0;
  int decimals = 2;
  bool point = true;
};

// Whether `text` is a plain number the rule takes, whole: an optional minus (minimum below 0),
// digits, at most one point and the allowed decimals, within the range. Digit groups, exponents,
// signs elsewhere and letters fail. Empty text fails.
bool IsTakenNumber(const CString& text, const NumberRule& rule);
// Whether `text` can still become such a number by typing on: the shape alone (an empty text, a
// lone minus or point, a start below the minimum), with the upper end of the range kept.
bool IsNumberInProgress(const CString& text, const NumberRule& rule);
// Whether a change the user made from `held` to `proposed` may stand: a deletion always; a typed
// character (at most one character put in) when the text keeps the shape of a number the rule
// takes, whatever its size (the owner's own check names a size out of range); anything longer (a
// paste, a drop) only as a whole number on its way, within the range.
bool AdmitsNumberChange(const CString& held, const CString& proposed, const NumberRule& rule);
// The tip's words for the rule in the interface language ("numbers from 0 to 50.00, at most 2
// decimals").
CString NumberRuleText(const NumberRule& rule);

class CInputTip : public CWnd {
 public:
  static constexpr UINT_PTR kHideTimer = 1;
  static constexpr UINT kShowMs = 4000;

  // Shows `text` under `box` (its lower-left corner) above every window, without taking the focus;
  // it goes after kShowMs, or earlier when the box is hidden or destroyed.
  static void ShowFor(HWND box, const CString& text);
  // Hides the tip when it belongs to `box` (any box when null).
  static void HideFor(HWND box);
  // The box the shown tip belongs to (null while none shows) and the tip's window and text.
  static HWND ShownBox();
  static CWnd* Window();
  static CString ShownText();

 protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnPaint();
  // Sizes the tip to its words in `dc` (wrapped within the screen's width) and puts it under its
  // box, inside the screen.
  void Place(CDC* dc);
  HWND m_box = nullptr;
};
