// The K-line view's indicator commands: the 74 fixed indicators, the run-time items of the
// indicator menus, next and previous indicator, the overlay toggle, and delete, parameters,
// formula editor and notes of the selected indicator.
#include <algorithm>
#include <map>

#include "chartbase/KLineDataPort.h"
#include "chartview/KLineView.h"
#include "chartview/KLineViewPort.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "kline/FormulaDialogOpener.h"
#include "shell/app/CorvaneApp.h"

namespace {

// One row of the command table: OnIndicatorCommand looks for the id and passes the name unchanged
// to the K-line window.
struct FixedIndicator {
  UINT id;
  const char16_t* name;
};

// Each command names one formula (seven menu items show a Latin label for a Chinese name).
constexpr FixedIndicator kFixedIndicators[] = {
    {33250, u"MA"},      {33251, u"BOLL"},     {33252, u"MIKE"},   {33253, u"BBI"},      {33254, u"VOL"},
    {33255, u"MACD"},    {33256, u"RSI"},      {33257, u"KD"},     {33258, u"KDJ"},      {33259, u"W&R"},
    {33260, u"LW&R"},    {33261, u"ARBR"},     {33262, u"BIAS"},   {33263, u"OBV"},      {33264, u"CCI"},
    {33268, u"ENV"},     {33269, u"PBX"},      {33270, u"SAR"},    {33271, u"BBIBOLL"},  {33272, u"CDP"},
    {33273, u"DKX"},     {33274, u"EXPMA"},    {33275, u"RAIL"},   {33276, u"DMA"},      {33277, u"DMI"},
    {33278, u"MTM"},     {33279, u"PRICEOSC"}, {33280, u"TRIX"},   {33281, u"DDI"},      {33282, u"VMACD"},
    {33283, u"STD"},     {33284, u"ZIG"},      {33285, u"DBCD"},   {33286, u"DPO"},      {33287, u"ROC"},
    {33288, u"SI"},      {33289, u"SLOWKD"},   {33290, u"SRDM"},   {33291, u"VROC"},     {33292, u"VRSI"},
    {33293, u"B3612"},   {33294, u"CR"},       {33295, u"PSY"},    {33296, u"VR"},       {33297, u"ASI"},
    {33298, u"PVT"},     {33299, u"SOBV"},     {33300, u"WVAD"},   {33301, u"AMOUNT"},   {33302, u"OI"},
    {33303, u"ADTM"},    {33304, u"MFI"},      {33305, u"AD"},     {33306, u"ATR"},      {33307, u"MI"},
    {33308, u"MICD"},    {33309, u"RC"},       {33310, u"RCCD"},   {33311, u"SRMI"},     {33312, u"ZDZB"},
    {33313, u"QSS"},     {33314, u"QHLSR"},    {33315, u"LONG"},   {33316, u"SHORT"},    {33318, u"波段看盘"},
    {33319, u"波段预警"}, {33321, u"ZVOL"},     {33322, u"ZAMOUNT"}, {33436, u"股市黑洞"}, {33437, u"天河彩虹"},
    {33438, u"天河飞龙"}, {33439, u"天河江龙"}, {33440, u"天河魔王"}, {33441, u"BDDTQ"},
};
// A row added or lost stops the build here until the count is changed as well.
static_assert(std::size(kFixedIndicators) == 74);

bool Listed(const std::vector<CString>& list, const CString& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Asks the chart window of the display mode; any other mode gives an empty string, on which
// OnStepIndicator does nothing.
CString CKLineView::CurrentIndicatorName() const {
  switch (m_nDisplayMode) {
    case kModeKLine: return m_pKLineWnd->GetSelectedIndicatorName();
    case kModeIntraday: return m_pFenShiWnd->GetSelectedIndicatorName();
    case kModeTick: return m_pTickWnd->GetSelectedIndicatorName();
    default: return CString();
  }
}

int CKLineView::GetPeriodKind() const { return m_pKLineWnd ? m_pKLineWnd->GetPeriodKind() : 0; }

// The name that the parameter, editor and notes commands work on; empty outside the three chart
// modes.
CString CKLineView::CurrentFormulaName() const {
  switch (m_nDisplayMode) {
    case kModeKLine: return m_pKLineWnd->GetCurrentFormulaName();
    case kModeIntraday: return m_pFenShiWnd->GetCurrentFormulaName();
    case kModeTick: return m_pTickWnd->GetCurrentFormulaName();
    default: return CString();
  }
}

// Tries the fixed table first, then the run-time menu range, then the single commands. TRUE says
// only that the id belongs here, even when the mode or an empty selection left nothing to do.
BOOL CKLineView::OnIndicatorCommand(UINT id) {
  for (const FixedIndicator& f : kFixedIndicators)
    if (f.id == id) {
      // The K-line window takes it in any mode; the strip is not rebuilt.
      m_pKLineWnd->SelectIndicator(f.name);
      return TRUE;
    }
  if (id >= 41000 && id <= 50000) {
    OnIndicatorMenuCommand(id);
    return TRUE;
  }
  switch (id) {
    case 32975: OnStepIndicator(false); return TRUE;
    case 32976: OnStepIndicator(true); return TRUE;
    case 33267:
      // Flips the flag of the window shown; in the other modes the command counts as handled, but
      // the strip is not rebuilt.
      if (m_nDisplayMode == kModeKLine) m_pKLineWnd->SetIndicatorOverlay(!m_pKLineWnd->m_bIndicatorOverlay);
      else if (m_nDisplayMode == kModeIntraday) m_pFenShiWnd->SetIndicatorOverlay(!m_pFenShiWnd->m_bIndicatorOverlay);
      else return TRUE;
      m_pSwitchWnd->Rebuild();
      return TRUE;
    case 33415: OnDeleteIndicator(); return TRUE;
    case 33416: OnIndicatorParams(); return TRUE;
    case 33417: OnEditFormula(); return TRUE;
    case 33414: OnFormulaNotes(); return TRUE;
    default: return FALSE;
  }
}

// Finds the formula behind a run-time id by building the menu again and reading the item's text.
// This holds only while BuildIndicatorPopups gives an item the same id as in the menu the user
// saw, so both must build with the same mode.
void CKLineView::OnIndicatorMenuCommand(UINT id) {
  if (m_nDisplayMode < kModeKLine || m_nDisplayMode > kModeTick) return;
  // The same sub-menus as the context menu of the mode, built in a scratch menu for the item's text.
  CMenu scratch;
  scratch.CreatePopupMenu();
  // Placeholders for the positions that BuildIndicatorPopups passes to the builder: 0 to 3 for the
  // K-line mode, 0 to 2 for the others.
  for (int i = 0; i < 4; ++i) scratch.AppendMenu(MF_STRING | MF_GRAYED, UINT_PTR(49990 + i), u"-");
  BuildIndicatorPopups(&scratch, m_nDisplayMode);
  CString text;
  scratch.GetMenuString(id, text, MF_BYCOMMAND);
  // The name ends at the first blank, so "MACD Trend" gives "MACD"; a text with no blank, or with
  // one in front, gives an empty name.
  const int blank = text.Find(u' ');
  const CString name = blank > 0 ? text.Left(blank) : CString();
  if (m_nDisplayMode == kModeKLine) {
    m_pKLineWnd->SelectIndicator(name);
    m_pSwitchWnd->Rebuild();
    return;
  }
  const std::vector<CString>& listed = GetIndicatorNameList(m_nDisplayMode == kModeIntraday ? 0 : 1);
  const CFormularContent* formula = KLineDataPort().FindFormula(name);
  // The intraday and tick charts take a name from their own list or an existing formula whose
  // isSystem is 0; for others the command ends without a rebuild.
  if (!Listed(listed, name) && !(formula && formula->isSystem == 0)) return;
  if (m_nDisplayMode == kModeIntraday) m_pFenShiWnd->SetSubChartIndicator(name);
  else m_pTickWnd->SetSubChartIndicator(name);
  m_pSwitchWnd->Rebuild();
}

// Walks a ring of sub-pane formula names from the selected one and takes the first that the mode
// accepts; previous is the same walk over the reversed list.
void CKLineView::OnStepIndicator(bool next) {
  if (m_nDisplayMode < kModeKLine || m_nDisplayMode > kModeTick) return;
  const CString current = CurrentIndicatorName();
  if (current.IsEmpty()) return;
  // The sub-pane formulas by name, ordinally (case counts).
  std::vector<CString> names;
  for (const KLineFormulaEntry& f : KLineDataPort().CopyFormulaList())
    if (!f.mainPane) names.push_back(f.name);
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Str() < b.Str(); });
  // unique drops only equal neighbours, so it depends on the sort above.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (!next) std::reverse(names.begin(), names.end());
  if (names.empty()) return;
  auto at = std::find(names.begin(), names.end(), current);
  // The entry after the current one, wrapping: in A, B, C with C current, (2 + 1) % 3 is 0, which
  // is A; backwards the ring is C, B, A and the same C leads to index 1, which is B. A selected
  // name outside the ring starts at 0.
  std::size_t start = at == names.end() ? 0 : std::size_t(at - names.begin() + 1) % names.size();
  const std::vector<CString>* listed = m_nDisplayMode == kModeKLine ? nullptr
                                       : &GetIndicatorNameList(m_nDisplayMode == kModeIntraday ? 0 : 1);
  // One full round at most. A current name in the ring is tried last, so it is selected again when
  // no other is accepted; if none is accepted, nothing changes.
  for (std::size_t k = 0; k < names.size(); ++k) {
    const CString& name = names[(start + k) % names.size()];
    if (listed && !Listed(*listed, name)) continue;
    if (m_nDisplayMode == kModeKLine) m_pKLineWnd->SelectIndicator(name);
    else if (m_nDisplayMode == kModeIntraday) m_pFenShiWnd->SetSubChartIndicator(name);
    else m_pTickWnd->SetSubChartIndicator(name);
    m_pSwitchWnd->Rebuild();
    return;
  }
}

// An answer other than 1 leaves everything as it was. Otherwise the strip is hidden and its
// setting cleared in every mode, and the layout is recalculated last, when the strip and the chart
// have their new state.
void CKLineView::OnDeleteIndicator() {
  if (ShowMessageBox(LoadLangString(6075).GetString(), MB_YESNO | MB_ICONQUESTION, m_hWnd) != 1) return;
  m_bStrip = FALSE;
  m_screen.ShowChild(&m_stripRule, FALSE);
  m_screen.ShowChild(m_pSwitchWnd.get(), FALSE);
  CConfig::GetInstance()->m_nIndicatorStrip = 0;
  switch (m_nDisplayMode) {
    case kModeKLine: m_pKLineWnd->DeleteSelectedIndicator(); break;
    case kModeIntraday: m_pFenShiWnd->DeleteSelectedIndicator(); break;
    case kModeTick: m_pTickWnd->DeleteSelectedIndicator(); break;
    default: break;
  }
  if (m_nDisplayMode >= kModeKLine && m_nDisplayMode <= kModeTick) m_pSwitchWnd->Rebuild();
  RecalcLayout();
}

// Only an answer of 1 leads to a recalculation, and only in the window of the current mode.
void CKLineView::OnIndicatorParams() {
  const CString name = CurrentFormulaName();
  if (name.IsEmpty()) return;
  if (OpenFormulaDialog(kIndicatorParamsDialog, name, this) != 1) return;
  switch (m_nDisplayMode) {
    case kModeKLine: m_pKLineWnd->RecalcCurrentIndicator(); break;
    case kModeIntraday: m_pFenShiWnd->RecalcCurrentIndicator(); break;
    case kModeTick: m_pTickWnd->RecalcCurrentIndicator(); break;
    default: break;
  }
}

void CKLineView::OnEditFormula() {
  const CString name = CurrentFormulaName();
  const CFormularContent* formula = KLineDataPort().FindFormula(name);
  if (!formula) return;
  // The prompt gets the expected text and must answer 1 before the editor opens. The formula
  // pointer is not used after this block; the editor is given the name.
  if (formula->hasPassword) {
    CDialogGSGLMM prompt(this);
    prompt.m_strExpected = formula->password;
    if (prompt.DoModal() != 1) return;
  }
  if (OpenFormulaDialog(kFormulaEditorDialog, name, this) != 1) return;
  switch (m_nDisplayMode) {
    case kModeKLine: m_pKLineWnd->RecalcCurrentIndicator(); break;
    case kModeIntraday: m_pFenShiWnd->RecalcCurrentIndicator(); break;
    case kModeTick: m_pTickWnd->RecalcCurrentIndicator(); break;
    default: break;
  }
  // Reached only after the editor answered 1; the program's port then removes the analysis popup
  // and sets the main view's last chart mode to -1.
  KLineViewPort().DropIndicatorMenu();
  SetActiveBusinessWnd(this);
}

void CKLineView::OnFormulaNotes() {
  const CFormularContent* formula = KLineDataPort().FindFormula(CurrentFormulaName());
  if (!formula) return;
  CDialogLOGGSSM notes(this);
  notes.m_strText = formula->GetNotes();
  notes.m_nReadOnly = 0;
  notes.m_bExplanation = true;
  notes.DoModal();  // the answer and any edit are not kept
}
