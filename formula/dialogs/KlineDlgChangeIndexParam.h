// CKlineDlgChangeIndexParam: the parameter dialog (template 158) of the indicator selected in the
// active chart. On a K-line chart each parameter keeps one value per chart period (the record's
// period rows) and the dialog edits the chart period's slot, or every slot with the all-periods box;
// on an intraday or tick chart it edits the defaults. It writes into the registered record: what
// was stored before the user is sent back to an edit, or put back by restore defaults with the box
// ticked, stays stored.
#pragma once

#include <array>

#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "formula/FloatEdit.h"
#include "formula/FormularContent.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/SpinButtonCtrl.h"

class CKlineDlgChangeIndexParam : public CDialog {
 public:
  static constexpr UINT kTemplateId = 158;
  static constexpr int kRows = CFormularContent::kMaxParams;
  // Row i: label, edit and spin of parameter i.
  static constexpr std::array<UINT, kRows> kLabelIds = {1133, 1134, 979, 970, 860, 1135, 946, 943};
  static constexpr std::array<UINT, kRows> kEditIds = {995, 989, 987, 982, 1015, 976, 972, 953};
  static constexpr std::array<UINT, kRows> kSpinIds = {1079, 1080, 965, 967, 898, 897, 955, 950};
  // The invisible placeholder of the restore-defaults button (OK and cancel stand on 1 and 2).
  static constexpr UINT kRestorePlaceholderId = 959;
  static constexpr UINT kRestoreButtonId = 738;
  static constexpr UINT kUnusedCheckId = 1086;
  static constexpr UINT kAllPeriodsBoxId = 2233;
  // What the skinned buttons and the box post.
  static constexpr UINT kOkMessage = 1135, kCancelMessage = 1136, kRestoreMessage = 1137, kToggleMessage = 1138;

  explicit CKlineDlgChangeIndexParam(CWnd* parent = nullptr);
  ~CKlineDlgChangeIndexParam() override;

  BOOL OnInitDialog() override;
  // Stores the values; IDOK and kind 24 to the charts when they were all stored.
  void OnOK() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // The slot of the active chart's period kind among the formula period slots; -1 without an
  // active chart or for a kind outside them.
  static int GetPeriodSlot();
  // The caption's ending: "(1分)" .. or "(" + text 50229 + ")" for -1 and in the defaults mode.
  static CString PeriodSuffix(int slot, bool defaultsMode);

  // Finds the formula and shows one row per parameter, sized to them; a formula without
  // parameters says so and ends the dialog with 0.
  void FillRows();
  // Checks and stores each parameter's value in row order; false when there is no formula, or
  // the user went back to a value outside its range (the values before it stay stored).
  bool StoreValues();
  // The edits show the defaults; with the box ticked on a K-line chart every period slot of every
  // row takes its default at once.
  void OnRestoreDefaults();
  void OnToggleAllPeriods();

  // "%f" without trailing zeros and point: 12 -> "12", 0.25 -> "0.25".
  static CString FormatValue(float value);

  CString m_strFormulaName;  // set by the caller before DoModal
  CFormularContent* m_pFormula = nullptr;  // the registered record, while the dialog is open
  std::array<float, kRows> m_values{};
  int m_nDisplayMode = 0;  // the active chart's mode: 0 K-line (period rows), else the defaults
  bool m_bAllPeriods = false;
  bool m_bInitialised = false;

  std::array<CFloatEdit, kRows> m_edits;
  std::array<CSpinButtonCtrl, kRows> m_spins;
  CPngButtonEx m_btnOk;
  CPngButtonEx m_btnCancel;
  CPngButtonEx m_btnRestore;
  CMySkinCheckBox m_chkAllPeriods;
  CFont m_font;

 private:
  bool DefaultsMode() const { return m_nDisplayMode != 0; }
  // A record changed in memory can hold fewer period rows than parameters: rebuild them from
  // the defaults before a slot is read or written.
  void EnsurePeriodRows();
  int ParamCount() const;
  void SkinButton(CPngButtonEx& button);
  void PlaceButtons();
  void OnPaint();
  CBrush m_background;
};

// Puts the parameter dialog behind the charts' formula-dialog opener (and, once built, the editor).
void RegisterKlineDlgChangeIndexParamTemplate();
