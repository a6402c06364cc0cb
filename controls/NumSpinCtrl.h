// CNumSpinCtrl: an up-down control for real numbers: a range, a step and a display format in
// floating point, written into its buddy edit and read back from it. The grid's in-place
// editor attaches one to its edit; trade windows use it for prices and amounts.
#pragma once

#include "controls/grid/InPlaceEditor.h"
#include "platform/win/qt/SpinButtonCtrl.h"

class CNumSpinCtrl : public CSpinButtonCtrl, public INumericSpin {
 public:
  static constexpr int kMaxIntRange = 0x7FFF;

  // Gives the up-down control the integer range for the bounds and step (0 for a step of 0)
  // and the position of the buddy's value; owners call it after setting the members.
  void UpdateRange();
  // Writes the value into the buddy and moves the integer position with it.
  void SetPos(double value) override;
  // The buddy's text as a number (locale-free); 0 without a buddy.
  double GetValue() const;
  // The value in the buddy: m_strFormat when set, else FormatValue. Nothing without a buddy.
  void SetValueText(double value);
  // "%g" without decimals (-1); otherwise fixed (or exponent form when "%g" gives one) with
  // m_nDecimals places, trailing zeros and a trailing separator trimmed when m_bTrimZeros.
  CString FormatValue(double value) const;
  // Attaches to an existing up-down window and sets its range.
  BOOL SubclassWindow(HWND h);

  // INumericSpin (the grid cell's editor feeds its range through these).
  void SetRange(double minValue, double maxValue) override;
  void SetDelta(double step) override;
  // Decimal places as many as the step shows (0.01 gives 2, 5 gives 0).
  void SetDecimalsFromStep(double step) override;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  double m_dMinVal = 0.0;
  double m_dMaxVal = 100.0;
  double m_dDelta = 1.0;
  int m_nIntRange = 100;
  int m_nDecimals = -1;
  CString m_strFormat;
  BOOL m_bTrimZeros = TRUE;
  // The decimal separator: always '.', the process locale is never read.
  WCHAR m_chDecSep = u'.';
  double m_dBaseValue = 0.0;

 private:
  // The integer position of a value (0 below the minimum, the range above the maximum).
  void SetIntPos(double value);
  void OnDeltaPos(int delta);
  CString Trim(const CString& text) const;
};
