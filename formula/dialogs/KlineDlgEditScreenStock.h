// CKlineDlgEditScreenStock: the formula editor (template 152, a new formula) and its subclass
// CKlineDlgEditIndecator (template 141, an existing formula, relabelled in the interface language).
// The user edits the name, password, description, category, common and main/sub-chart flags, up
// to eight parameters on two grid pages, the reference lines, the usable periods, the body (coloured
// as it is typed), the parameter guide and the explanation. Test compiles the body and points at the
// first problem; OK validates, asks when the test complained, stores the record in the registry
// (in place, or a new one) and tells every chart that formulas changed.
#pragma once

#include <array>
#include <cstdint>

#include "controls/PngButtonEx.h"
#include "controls/TabCtlBarEx.h"
#include "formula/FloatEdit.h"
#include "formula/FormularContent.h"
#include "formula/RichEditFormular.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Dialog.h"

class CKlineDlgEditScreenStock : public CDialog {
 public:
  static constexpr UINT kNewTemplateId = 152;
  static constexpr UINT kEditTemplateId = 141;

  static constexpr UINT kNameId = 917, kPasswordCheckId = 877, kPasswordId = 875, kDescriptionId = 1106;
  static constexpr UINT kCategoryId = 1000, kCommonId = 1086, kMainChartId = 973, kSubChartId = 974;
  static constexpr UINT kTabPlaceholderId = 933, kTabBarId = 1226, kLinesId = 990, kBodyId = 922;
  static constexpr UINT kResultId = 870, kExplanationId = 876, kHorizonId = 1065, kRestoreId = 927;
  static constexpr UINT kUsablePeriodsId = 1132;
  static constexpr UINT kTabMessage = 0x464;
  // The grid: per row name, maximum, minimum, default.
  static constexpr std::array<std::array<UINT, 4>, 4> kGridIds = {{
      {915, 1024, 956, 944}, {983, 960, 1028, 940}, {980, 968, 951, 938}, {971, 963, 947, 1034}}};

  // The skinned buttons: id, the hidden resource button they stand on, the message they post.
  struct SkinnedButton {
    UINT id;
    UINT placeholder;
    UINT baseText;
    UINT editText;  // the label of template 141 (0: the base label)
    UINT message;
  };
  static constexpr std::array<SkinnedButton, 8> kButtons = {{{IDOK, IDOK, 4046, 4649, 0x46F},
                                                             {IDCANCEL, IDCANCEL, 4153, 2062, 0x470},
                                                             {4, 919, 4055, 4076, 0x471},
                                                             {1126, 924, 4054, 4077, 0x472},
                                                             {999, 1228, 4052, 0, 0x473},
                                                             {1127, 1227, 4053, 4074, 0x474},
                                                             {3, 1229, 4057, 5126, 0x475},
                                                             {879, 1131, 4056, 4073, 0x476}}};
  enum ButtonIndex { kOkButton, kCancelButton, kInsertFunctionButton, kTestButton, kHiddenButton, kGuideButton,
                     kInsertColourButton, kExplanationButton };

  // Test result codes: -1 no problem; 2011 + 10 (row - 1) + column for the parameter grid; 2014 a
  // default outside its range; 3000 + index for the reference lines; kBodyProblem for the body
  // (its position in m_nTestPosition).
  static constexpr int kNoProblem = -1;
  static constexpr int kBodyProblem = 1;

  explicit CKlineDlgEditScreenStock(UINT templateId = kNewTemplateId, CWnd* parent = nullptr);
  ~CKlineDlgEditScreenStock() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // Compiles the body with the grid's parameters and shows where the first problem is; true when
  // there is none.
  bool OnTest();
  void OnTabChanged(int page);
  void OnInsertFunction();
  void OnInsertColour();
  void OnParamGuide();
  void OnExplanation();
  void OnUsablePeriods();
  void OnRestore();
  // Colours the body's tokens (numbers, operators, defined names, known names, literals).
  void ColourizeBody();

  // "%.4f" without trailing zeros and point; -1000 (no value) shows empty.
  static CString FormatParamValue(float value);

  // --- what the caller sets
  CString m_strEditName;           // "" for a new formula
  int m_nKind = 2;                 // an indicator formula
  int m_nPeriodSlot = -1;          // -1: the default fields show the defaults, else that period's values
  int m_nCommonSubChartCount = 0;  // updated on OK, read back by the caller
  CString m_strCategoryPreset;     // the category of a new formula
  bool m_bOpenAtPointer = false;

  // --- working state
  CFormularContent* m_pFormula = nullptr;  // the registered record being edited (null: new)
  int m_nTestCode = kNoProblem;
  CString m_strTestMessage;
  int m_nTestPosition = -1;  // the body position of a body problem
  int m_nTestLength = 0;     // the characters of the word there the problem names (selected)
  using ParamRows = std::array<std::array<CString, 4>, CFormularContent::kMaxParams>;
  ParamRows m_rows;  // name, max, min, default of parameters 1-8
  std::array<std::uint8_t, 16> m_periodFlags{};
  CString m_strParamGuide;
  CString m_strExplanation;
  CString m_strInsertedFunction;
  int m_nPage = 0;

  CRichEditFormular m_body;
  CTabCtlBarEx m_tabBar;
  std::array<CPngButtonEx, 8> m_buttons;  // in the order of kButtons
  std::array<std::array<CFloatEdit, 3>, 4> m_gridValues;  // max, min, default of each visible row
  CComboBox m_horizon;
  CFont m_font;

 protected:
  UINT TemplateId() const { return m_nTemplateId; }
  // The controls from the record (editing) or the new formula's defaults.
  void LoadControls();
  // The caption and the labels the template wrote, in the interface language.
  void ShowLabels(bool editing);

 private:
  void FillGridFromRecord();
  // The visible grid into the working rows of `page`, and the rows of `page` into the grid.
  void StoreGrid(int page);
  void ShowGrid(int page);
  bool PageOneNamesFilled() const;
  void SetProblem(int code, UINT text, int position = -1);
  void SetProblemText(int code, const CString& text, int position);
  void ShowTestResult();
  // The grid parameters a compile of the body gets: names lower-cased (in the rows too).
  bool AddGridParameters(class CFormularComputeParent& compute, ParamRows& rows, bool showRefusal);
  void PlaceButtons();
  void LayoutBody();
  void OnPaint();
  CString Text(UINT id) const;
  bool m_bColouring = false;
  bool m_bInitialised = false;
  CBrush m_background;
};

class CKlineDlgEditIndecator : public CKlineDlgEditScreenStock {
 public:
  explicit CKlineDlgEditIndecator(CWnd* parent = nullptr);
  // The base initialisation, then the labels in the interface language.
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
};

// The formula manager's current tab (2: the common indicators), which a new formula's common box
// follows.
int GetFormulaManagerTab();
void SetFormulaManagerTab(int tab);

// The number of registered common sub-chart formulas.
int CountCommonSubChartFormulas();

void RegisterFormulaEditorTemplates();
