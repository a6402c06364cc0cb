// IInPlaceEditor: what a grid cell's Edit needs of the editor it opens over itself (the
// in-place edit and its spin button). The editors register their factory; tests install fakes.
#pragma once

#include <functional>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"
#include "platform/win/qt/Edit.h"

class CGridCtrl;

// The caller's edit options, copied whole into a cell and from there into its editor. The
// meaning of the flags, limits and decimals is the editor's; the cell reads only digitsOnly.
struct GridEditOptions {
  BYTE numericOnly = 0;
  BYTE alphaNumericOnly = 0;
  BYTE digitsOnly = 0;  // the editor gets ES_NUMBER
  BYTE allowDecimal = 0;
  BYTE clampToRange = 0;
  BYTE notifyOnChange = 0;
  double maxValue = 9999999999999.0;
  double minValue = 9999999999999.0;
  int decimals = 0;
};

// The range of a cell's numeric spin button; `spare` is kept and never read.
struct GridSpinRange {
  double minValue = 1.0;
  double maxValue = 99999.0;
  double step = 1.0;
  double spare = 1.0;
};

class INumericSpin {
 public:
  virtual ~INumericSpin() = default;
  virtual void SetRange(double minValue, double maxValue) = 0;
  virtual void SetDelta(double step) = 0;
  // Decimal places follow the step's (a step of 0.01 shows two).
  virtual void SetDecimalsFromStep(double step) = 0;
  virtual void SetPos(double value) = 0;
};

class IInPlaceEditor {
 public:
  virtual ~IInPlaceEditor() = default;
  // The editor's window is still there.
  virtual bool IsWindow() const = 0;
  // A character typed while the editor is open (as WM_CHAR).
  virtual void SendChar(UINT ch) = 0;
  // Every option but digitsOnly, which SetDigitsOnly carries.
  virtual void SetEditOptions(const GridEditOptions& options) = 0;
  // Adds (true) or removes (false) ES_NUMBER.
  virtual void SetDigitsOnly(bool on) = 0;
  // The spin button beside the editor; null when it has none.
  virtual INumericSpin* GetSpin() = 0;
  // Ends the edit early, as the user leaving the editor would.
  virtual void EndEdit() = 0;
};

struct InPlaceEditorParams {
  CGridCtrl* grid = nullptr;  // the editor's parent
  RECT rect{};
  DWORD style = ES_LEFT;  // the alignment: ES_LEFT, ES_CENTER or ES_RIGHT
  UINT controlId = 0;
  int row = -1;
  int column = -1;
  CString text;
  UINT firstChar = 0;
  bool spinWanted = false;
  UINT spinControlId = 0;
};

// Opens an editor; the editor owns itself (it goes when its window goes). Null when none opened.
using InPlaceEditorFactory = std::function<IInPlaceEditor*(const InPlaceEditorParams&)>;
// The editors register here at start-up; tests install fakes. An empty function opens nothing.
void SetInPlaceEditorFactory(InPlaceEditorFactory factory);
IInPlaceEditor* OpenInPlaceEditor(const InPlaceEditorParams& params);
