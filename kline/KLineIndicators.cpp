// The K-line window's indicators: one per sub-pane and a list over the bars of the main pane,
// chosen by name, computed through the K-line store, removed, and remembered per chart slot.
#include <algorithm>

#include "chartbase/ChartPanes.h"
#include "chartbase/KLineDataPort.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "kline/KLineWnd.h"

namespace {

// LoadMainIndicators splits the stored list at this string and then steps a fixed three characters
// on, so a separator of another length needs that step changed too.
const char16_t kKLineIndicatorsSeparator[] = u":::";

}  // namespace

// The position of the period in kOrder is the index, so the order of the entries matters: period
// 35 gives 0 and period 1 gives 2. A period that is not listed gets 14, one past the last entry.
int CKLineWnd::GetParamSetIndex() const {
  static constexpr int kOrder[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15};
  for (int i = 0; i < int(std::size(kOrder)); ++i)
    if (kOrder[i] == m_nPeriod) return i;
  return 14;
}

// Sub-pane n keeps its set at index n - 1, so pane must lie between 1 and kPaneCount - 1. An
// unchanged name returns the existing set with its results; another name replaces the set, and
// pointers to the old one die with it.
IndicatorResultSet& CKLineWnd::SetSubIndicator(int pane, const CString& name) {
  auto& slot = m_subSets[std::size_t(pane - 1)];
  if (slot->name == name) return *slot;
  // A fresh set: the lines of the previous formula keep names, colours and styles of their own.
  DropSelectionOf(slot.get());
  slot = std::make_unique<IndicatorResultSet>();
  slot->name = name;
  return *slot;
}

// m_pSelectedSet is a bare pointer into sets owned elsewhere. Whoever destroys a set calls this
// first, so that the selection never points at freed memory; a selection on another set is left
// alone.
void CKLineWnd::DropSelectionOf(const IndicatorResultSet* set) {
  if (set && m_pSelectedSet == set) {
    m_pSelectedSet = nullptr;
    m_nSelectedPane = -1;
  }
}

void CKLineWnd::RemoveMainSet(std::size_t index) {
  if (index >= m_mainSets.size()) return;
  DropSelectionOf(m_mainSets[index].get());
  m_mainSets.erase(m_mainSets.begin() + std::ptrdiff_t(index));
}

// A current sub-pane outside 1 to kPaneCount - 1 falls back to pane 1, which is shown and laid out
// if it was hidden. SelectIndicator calls this before it uses the number as an index.
void CKLineWnd::EnsureCurrentSubPane() {
  if (m_nCurrentSubPane >= 1 && m_nCurrentSubPane < kPaneCount) return;
  m_nCurrentSubPane = 1;
  KLinePane& pane = *m_panes[1];
  if (!pane.shown) {
    pane.shown = TRUE;
    if (m_pScreen && m_pScreen->FindNode(&pane.splitter)) m_pScreen->ShowChild(&pane.splitter, TRUE);
    LayoutPanes();
  }
}

// The formula decides where the indicator goes: onMainChart adds it to the list over the bars,
// otherwise it replaces the set of the current sub-pane. An unknown name, or one already in the
// main list, changes nothing. Without bars the name is still stored, but nothing is computed.
void CKLineWnd::SelectIndicator(const CString& name) {
  const CFormularContent* formula = KLineDataPort().FindFormula(name);
  if (!formula) return;
  if (formula->onMainChart) {
    for (const auto& set : m_mainSets)
      if (set->name == name) return;
    if (!m_bIndicatorOverlay)
      while (!m_mainSets.empty()) RemoveMainSet(m_mainSets.size() - 1);
    auto set = std::make_unique<IndicatorResultSet>();
    set->name = name;
    // The set lives on the heap, so this pointer stays good after the unique_ptr has moved into
    // the vector.
    IndicatorResultSet* added = set.get();
    m_mainSets.push_back(std::move(set));
    SaveMainIndicatorNames();
    SaveState();
    if (HasBars()) {
      RunSet(added);
      RescalePane(0);
      RelayoutMainTitle();
    }
  } else {
    EnsureCurrentSubPane();
    const int pane = m_nCurrentSubPane;
    IndicatorResultSet& set = SetSubIndicator(pane, name);
    SaveState();
    SetSubIndicatorName(0, m_nChartSlot, pane, name);
    if (HasBars()) {
      RunSet(&set);
      RescalePane(pane);
      RelayoutSubTitle(pane);
    }
  }
  if (HasBars()) {
    // With the remembered pointer position gone, the next mouse move counts as a move even at the
    // old spot; OnMouseMove would otherwise skip it.
    m_nMouseX = m_nMouseY = -1;
    m_dMouseY = -1.0;
    BuildCursorInfo();
  }
  ResetPaneTitles();
}

void CKLineWnd::RemoveMainIndicator(const CString& name) {
  auto it = std::find_if(m_mainSets.begin(), m_mainSets.end(), [&name](const auto& s) { return s->name == name; });
  if (it == m_mainSets.end()) return;
  RemoveMainSet(std::size_t(it - m_mainSets.begin()));
  SaveState();
  if (HasBars()) {
    RescalePane(0);
    RelayoutMainTitle();
  }
  ResetPaneTitles();
  SaveMainIndicatorNames();
}

// A main-pane indicator is found by its address and erased. For a sub-pane the pane is hidden
// instead, and its set stays in m_subSets.
void CKLineWnd::DeleteSelectedIndicator() {
  if (m_nSelectedPane < 0 || !m_pSelectedSet) return;
  if (m_nSelectedPane == 0) {
    auto it = std::find_if(m_mainSets.begin(), m_mainSets.end(),
                           [this](const auto& s) { return s.get() == m_pSelectedSet; });
    if (it == m_mainSets.end()) return;
    RemoveMainSet(std::size_t(it - m_mainSets.begin()));
    SaveState();
    if (HasBars()) RescalePane(0);
    SaveMainIndicatorNames();
    ResetPaneTitles();
    return;
  }
  ShowPane(m_nSelectedPane, FALSE);
  ResetPaneTitles();
}

void CKLineWnd::SetIndicatorOverlay(BOOL overlay) {
  // Both sides are turned into bool because a BOOL may hold any non-zero value for true.
  if (bool(overlay) == bool(m_bIndicatorOverlay)) return;
  m_bIndicatorOverlay = overlay ? TRUE : FALSE;
  // Without overlay the main pane holds one indicator at most. Removal runs from the back, so the
  // oldest stays: A, B, C becomes A.
  if (!overlay && m_mainSets.size() > 1) {
    while (m_mainSets.size() > 1) RemoveMainSet(m_mainSets.size() - 1);
    SaveMainIndicatorNames();
  }
  SaveState();
  if (HasBars()) RescalePane(0);
  ResetPaneTitles();
  SetChartFlag(m_nChartSlot, u"ZhiBiaoOverlay", overlay != FALSE);
}

void CKLineWnd::RecalcCurrentIndicator() {
  if (m_pSelectedSet && HasBars()) {
    RunSet(m_pSelectedSet);
    if (m_nSelectedPane == 0) {
      RelayoutMainTitle();
      RescalePane(0);
    } else if (m_nSelectedPane > 0 && m_nSelectedPane < kPaneCount) {
      RelayoutSubTitle(m_nSelectedPane);
      RescalePane(m_nSelectedPane);
    }
  }
  ResetPaneTitles();
}

// Brings the indicators in line with the formulas that exist now: a shown sub-pane or main set
// whose formula is still found is computed again, one whose formula is gone is hidden or removed.
// Rescaling comes last, when the sets are settled.
void CKLineWnd::OnFormulasChanged() {
  if (!m_bData || !HasBars()) return;
  IKLineDataPort& port = KLineDataPort();
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown) continue;
    if (port.FindFormula(m_subSets[std::size_t(i - 1)]->name)) {
      RunSubPane(i);
      RelayoutSubTitle(i);
    } else {
      ShowPane(i, FALSE);
    }
  }
  // The index moves on only past a set that stays. After a removal the next set slides into the
  // same index: with B gone from A, B, C, index 1 is C.
  for (std::size_t i = 0; i < m_mainSets.size();) {
    if (port.FindFormula(m_mainSets[i]->name)) {
      RunSet(m_mainSets[i].get());
      ++i;
      continue;
    }
    RemoveMainSet(i);
    SaveState();
    SaveMainIndicatorNames();
  }
  RelayoutMainTitle();
  for (int i = 0; i < kPaneCount; ++i) RescalePane(i);
  ResetPaneTitles();
}

std::vector<CString> CKLineWnd::CopyMainIndicators() const {
  std::vector<CString> names;
  for (const auto& set : m_mainSets) names.push_back(set->name);
  return names;
}

// Goes by the current sub-pane, whether or not anything is selected; GetCurrentFormulaName goes by
// the selected set instead.
CString CKLineWnd::GetSelectedIndicatorName() const {
  if (m_nCurrentSubPane < 1 || m_nCurrentSubPane >= kPaneCount) return CString();
  return m_subSets[std::size_t(m_nCurrentSubPane - 1)]->name;
}

CString CKLineWnd::GetCurrentFormulaName() const { return m_pSelectedSet ? m_pSelectedSet->name : CString(); }

// A slot without a stored choice keeps the sets it has. Otherwise the list is rebuilt from the
// stored names, leaving out empty ones and those without a formula. The sets come back without
// results; running them is up to the caller.
void CKLineWnd::LoadMainIndicators() {
  if (!IsMainIndicatorCustom(m_nChartSlot)) return;
  while (!m_mainSets.empty()) RemoveMainSet(m_mainSets.size() - 1);
  const CString stored = GetMainIndicatorName(m_nChartSlot);
  IKLineDataPort& port = KLineDataPort();
  int from = 0;
  // For "A:::BC" (length 6) the first pass finds the separator at 1, takes "A" and goes on at 4;
  // the second finds none, takes "BC" up to 6 and sets from to 9, which ends the loop.
  while (from <= stored.GetLength()) {
    int at = stored.Find(kKLineIndicatorsSeparator, from);
    if (at < 0) at = stored.GetLength();
    const CString name = stored.Mid(from, at - from);
    if (!name.IsEmpty() && port.FindFormula(name)) {
      auto set = std::make_unique<IndicatorResultSet>();
      set->name = name;
      m_mainSets.push_back(std::move(set));
    }
    from = at + 3;
  }
}

// Only chart slots 1 to 4 are remembered, each under its own key. An empty list is stored as an
// empty string, from which LoadMainIndicators builds no sets.
void CKLineWnd::SaveMainIndicatorNames() {
  if (m_nChartSlot < 1 || m_nChartSlot > 4) return;
  CString joined;
  for (std::size_t i = 0; i < m_mainSets.size(); ++i) {
    if (i) joined += kKLineIndicatorsSeparator;
    joined += m_mainSets[i]->name;
  }
  CString key;
  key.Format(u"ZhuTuZhiBiao%d", m_nChartSlot);
  SetUserSettingString(u"klineChart", key, joined);
}

// Hidden panes are passed over, so the name stored for them earlier stays as it is.
void CKLineWnd::SaveSubIndicators() {
  for (int pane = 1; pane < kPaneCount; ++pane)
    if (m_panes[std::size_t(pane)]->shown)
      SetSubIndicatorName(0, m_nChartSlot, pane, m_subSets[std::size_t(pane - 1)]->name);
}

void CKLineWnd::LoadSubIndicators() {
  std::vector<CString> names;
  // The present names go in as the starting values, one per sub-pane in pane order.
  // SetSubIndicator then leaves a pane alone whose name comes back unchanged.
  for (const auto& set : m_subSets) names.push_back(set->name);
  SettleRestoredSubPanes(m_panes, 0, m_nChartSlot, names);
  for (int pane = 1; pane < kPaneCount; ++pane) SetSubIndicator(pane, names[std::size_t(pane - 1)]);
}
