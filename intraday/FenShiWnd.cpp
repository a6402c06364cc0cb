// The intraday chart window: construction, the chart contract, days, panes, indicators, saved
// state and geometry. Loading and scales are in FenShiData.cpp, painting in FenShiPaint.cpp.
#include "intraday/FenShiWnd.h"

#include <algorithm>
#include <cmath>

#include "chartbase/ChartPanes.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineRecord.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

namespace {

constexpr int kIntradayChartKind = 1;  // [fenshiChart]

// The state fields by id: panes, flags, a main-pane indicator, a sub-pane indicator, a drawn line.
enum FenShiWndStateField { kFenShiWndPaneField = 0, kFlagsField = 1, kFenShiWndMainIndicatorField = 2, kFenShiWndSubIndicatorField = 3, kFenShiWndLineField = 4 };

// One snapshot for all windows of this class, created on first use. SaveState(nullptr) replaces it
// and LoadSettings passes it on, so the last window to save decides its content.
StateStream& Snapshot() {
  static StateStream snapshot;
  return snapshot;
}

// Read by the flags field as two 32-bit zeros, which leaves the cross cursor and the overlay off.
StateFieldBytes Zeros8() { return StateFieldBytes(8, 0); }

}  // namespace

CFenShiWnd::CFenShiWnd() : m_days(std::make_unique<UptrendResult>()) {
  // -1 stands for nothing loaded, as opposed to a count of days.
  m_days->daysCopied = -1;
  m_panes = MakeChartPanes(this, 5);
  // One set fewer than there are panes, because the price pane keeps its indicators in m_mainSets.
  // Throughout the class, pane p belongs to m_subSets[p - 1].
  for (int i = 0; i < kPaneCount - 1; ++i) m_subSets.push_back(std::make_unique<IndicatorResultSet>());
}

CFenShiWnd::~CFenShiWnd() { ChartFamily::CancelOnClose(*this); }

DWORD CFenShiWnd::CancelKey() const { return ChartFamily::CancelKey(m_nId); }

void CFenShiWnd::Invalidate(int layer) { ChartFamily::InvalidateLayer(*this, layer); }

void CFenShiWnd::ForEachShownManager(int fromPane, void (CFenShiDrawLineMgr::*call)()) {
  ChartFamily::ForEachShownManager(*this, fromPane, call);
}

// --- creation, size, timer

void CFenShiWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bActive = FALSE;
  // Cleared before LoadSettings runs below, so restoring the state does not run indicators or
  // scales for a product that is not there yet.
  m_bData = FALSE;
  m_nRequestId = 0;
  m_nShownDay = 0;
  m_nDayCount = 1;
  AttachPaneSplitters(m_panes, m_pScreen, this);
  m_nMouseX = m_nMouseY = -1;
  m_dMouseX = m_dMouseY = -1.0;
  m_bMouseInside = FALSE;
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  m_nCurrentSubPane = -1;
  // No stream is given here, so the shared loader works from the snapshot passed along with it.
  LoadSettings(nullptr, 0);
  ApplySkinToSplitters();
  if (m_pScreen) m_pScreen->SetChildTimer(this, kReloadTimer, kReloadPeriod);
}

void CFenShiWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  LayoutPanes();
  // Panes are laid out at any time, but the minute step and the point list need a product and
  // loaded days.
  if (m_bData && LoadedDays() != -1) {
    CalcMinuteStep();
    BuildPointList();
  }
}

void CFenShiWnd::OnTimer(UINT id) {
  // Passes the window's own product id, so the filter in UpdateData lets it through.
  if (id == kReloadTimer) UpdateData(m_nId, FALSE);
}

// --- the chart contract

void CFenShiWnd::SetActive(BOOL active) {
  m_bActive = active;
  if (!m_bData) return;
  if (active) {
    // Activation loads again and repaints, while deactivation only cancels the request. The cursor
    // box is rebuilt if the load reports success; the repaint follows in either case.
    if (LoadData(TRUE, TRUE)) BuildCursorInfo();
    Invalidate(0);
    return;
  }
  ChartFamily::CancelRequest(*this);
}

void CFenShiWnd::SetProduct(int productId, BOOL keepState) {
  // The product must be bound before LoadData, which works on the window's current product.
  ChartFamily::BindProduct(*this, productId, keepState);
  if (LoadData(TRUE, TRUE)) BuildCursorInfo();
  Invalidate(0);
}

void CFenShiWnd::UpdateData(int nID, BOOL) {
  WriteLog(5, u"CFenShiWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", nID, 0, int(m_bData), m_nId);
  // An id of -1 addresses any product; another id must match this window's, and without a product
  // nothing is updated.
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  // The running minute is tried first. The full LoadData call is made only if that returns false,
  // so the order of the two operands matters.
  if (LoadRunningMinute() || LoadData(FALSE, FALSE)) BuildCursorInfo();
  // The flag lets the sub-panes be recalculated at the first update that finds loaded days, and
  // not again at each later one.
  if (!m_bFirstDataSeen && LoadedDays() > 0) {
    m_bFirstDataSeen = 1;
    RecalcSubPanesOnFirstData();
  }
  Invalidate(0);
}

// --- days

void CFenShiWnd::ReloadDays() {
  if (LoadData(TRUE, FALSE)) BuildCursorInfo();
  Invalidate(0);
}

void CFenShiWnd::SetDayCount(int n) {
  m_nDayCount = std::clamp(n, 1, kMaxDays);
  ReloadDays();
}

// While kept[2] is 0 the step widens the chart by one day, up to kMaxDays: from 2 days to 3.
// Otherwise it moves to the single day named by kept[2]. Both settings must be made before
// ReloadDays, which loads by them.
void CFenShiWnd::StepDown() {
  if (!m_bData || LoadedDays() == -1) return;
  const UptrendDayResult& shown = m_days->days[0];
  if (shown.kept[2] == 0) {
    if (LoadedDays() < kMaxDays) SetDayCount(LoadedDays() + 1);
    return;
  }
  m_nShownDay = int(shown.kept[2]);
  m_nDayCount = 1;
  ReloadDays();
}

// The counterpart of StepDown: with kept[2] at 0 it takes one day off, stopping at 1, otherwise it
// moves to the single day in kept[1]. A kept[1] of 0 brings m_nShownDay back to the value Create
// gives it.
void CFenShiWnd::StepUp() {
  if (!m_bData || LoadedDays() == -1) return;
  const UptrendDayResult& shown = m_days->days[0];
  if (shown.kept[2] == 0) {
    if (LoadedDays() > 1) SetDayCount(LoadedDays() - 1);
    return;
  }
  m_nShownDay = int(shown.kept[1]);
  m_nDayCount = 1;
  ReloadDays();
}

// --- panes

int CFenShiWnd::GetVisiblePaneCount() const { return CountShownPanes(m_panes); }

int CFenShiWnd::FirstShownSubPane() const { return FirstShownPane(m_panes); }

void CFenShiWnd::ShowSplitters() { ShowPaneSplitters(m_panes, m_pScreen); }

void CFenShiWnd::ResetPanes() { ChartFamily::ResetPanes(*this); }

void CFenShiWnd::SetPaneCount(int n) { ChartFamily::SetPaneCount(*this, n, [this] { return m_bData && HasDays(); }); }

void CFenShiWnd::ShowPane(int pane, BOOL show) { ChartFamily::ShowPane(*this, pane, show); }

void CFenShiWnd::OnSplitterMoved(int id) {
  ChartFamily::SplitterMoved(*this, id, HasDays(), &CFenShiDrawLineMgr::UpdateLinePoints, [] {});
}

// --- indicators

BOOL CFenShiWnd::RunSet(IndicatorResultSet* set) {
  CUptrendData* store = CData::GetInstance() ? CData::GetInstance()->GetUptrendData() : nullptr;
  if (!HasDays() || set->name.IsEmpty() || !store || !store->RunFormula(set->name, m_days.get(), set)) {
    set->Clear();
    return FALSE;
  }
  FillDefaultLineColours(set);
  return TRUE;
}

// m_pSelectedSet is a plain pointer to a set owned by one of the lists. This has to run before
// that set is destroyed, or the selection would point to freed memory.
void CFenShiWnd::DropSelectionOf(const IndicatorResultSet* set) {
  if (m_pSelectedSet != set) return;
  m_pSelectedSet = nullptr;
  m_nSelectedPane = -1;
}

void CFenShiWnd::RemoveMainSet(std::size_t index) {
  // The one place where a main set is erased; going through it keeps the selection valid. An index
  // past the end is ignored.
  if (index >= m_mainSets.size()) return;
  DropSelectionOf(m_mainSets[index].get());
  m_mainSets.erase(m_mainSets.begin() + std::ptrdiff_t(index));
}

void CFenShiWnd::FreeMainSets() {
  while (!m_mainSets.empty()) RemoveMainSet(m_mainSets.size() - 1);
}

// The formula itself decides where the indicator goes: onMainChart sends it to the price pane,
// otherwise it replaces the one in the current sub-pane. An unknown name changes nothing.
void CFenShiWnd::SetSubChartIndicator(const CString& name) {
  const CFormularContent* formula = KLineDataPort().FindFormula(name);
  if (!formula) return;
  int pane = 0;
  IndicatorResultSet* set = nullptr;
  if (formula->onMainChart) {
    // Tested before the old sets are freed, so choosing the indicator already shown leaves it in
    // place.
    for (const auto& main : m_mainSets)
      if (main->name == name) return;
    // Without overlay the price pane holds one indicator, so the new one takes the place of the
    // old.
    if (!m_bIndicatorOverlay) FreeMainSets();
    m_mainSets.push_back(std::make_unique<IndicatorResultSet>());
    set = m_mainSets.back().get();
    set->name = name;
    SaveState(nullptr);
  } else {
    // With no current sub-pane the first one is made current and shown, so `pane - 1` below is a
    // valid index.
    if (m_nCurrentSubPane < 1) {
      m_nCurrentSubPane = 1;
      ShowPane(1, TRUE);
    }
    pane = m_nCurrentSubPane;
    set = m_subSets[std::size_t(pane - 1)].get();
    // Old results are dropped only when the name changes; the same indicator is simply run again.
    if (set->name != name) {
      set->Clear();
      set->name = name;
    }
    SaveState(nullptr);
    SetSubIndicatorName(kIntradayChartKind, m_nChartSlot, pane, name);
  }
  if (m_bData && HasDays()) {
    RunSet(set);
    if (pane == 0) {
      CalcPaneScale(0);
    } else {
      CalcPaneScale(pane);
      LayoutSubPaneTitle(set, pane, FALSE);
    }
    // Forgetting the pointer makes CursorInPlot fail, so the BuildCursorInfo call that follows
    // empties the cursor box.
    m_nMouseX = m_nMouseY = -1;
    m_dMouseX = m_dMouseY = -1.0;
    BuildCursorInfo();
  }
  Invalidate(0);
}

void CFenShiWnd::RemoveMainIndicator(const CString& name) {
  for (std::size_t i = 0; i < m_mainSets.size(); ++i) {
    if (m_mainSets[i]->name != name) continue;
    RemoveMainSet(i);
    SaveState(nullptr);
    if (m_bData && HasDays()) CalcPaneScale(0);
    Invalidate(0);
    // Leaving at once matters, since the erase has shifted the indexes. One match is enough, as
    // SetSubChartIndicator does not add a name twice.
    return;
  }
}

void CFenShiWnd::SetIndicatorOverlay(BOOL overlay) {
  // Both sides are reduced to bool because BOOL is an integer: 2 and TRUE count as the same
  // setting.
  if (bool(overlay) == bool(m_bIndicatorOverlay)) return;
  m_bIndicatorOverlay = overlay ? TRUE : FALSE;
  // Sets are removed from the back, so the one added first remains.
  if (!overlay)
    while (m_mainSets.size() > 1) RemoveMainSet(m_mainSets.size() - 1);
  SaveState(nullptr);
  if (m_bData && HasDays()) CalcPaneScale(0);
  Invalidate(0);
}

void CFenShiWnd::DeleteSelectedIndicator() {
  if (m_nSelectedPane < 0 || !m_pSelectedSet) return;
  // A price pane indicator is really removed, while one in a sub-pane is dealt with by hiding its
  // pane.
  if (m_nSelectedPane == 0) {
    for (std::size_t i = 0; i < m_mainSets.size(); ++i)
      if (m_mainSets[i].get() == m_pSelectedSet) {
        RemoveMainSet(i);
        break;
      }
    m_nSelectedPane = -1;
    m_pSelectedSet = nullptr;
    SaveState(nullptr);
    if (m_bData && HasDays()) CalcPaneScale(0);
  } else {
    ShowPane(m_nSelectedPane, FALSE);
  }
  Invalidate(0);
}

void CFenShiWnd::RecalcCurrentIndicator() {
  // Order matters: the set is run first, then the title is laid out and the scale computed from
  // the new results.
  if (m_pSelectedSet && m_bData && HasDays()) {
    RunSet(m_pSelectedSet);
    if (m_nSelectedPane >= 0 && m_nSelectedPane < kPaneCount) {
      if (m_nSelectedPane > 0) LayoutSubPaneTitle(m_pSelectedSet, m_nSelectedPane, TRUE);
      CalcPaneScale(m_nSelectedPane);
    }
  }
  Invalidate(0);
}

CString CFenShiWnd::GetSelectedIndicatorName() const { return ChartFamily::CurrentSubPaneName(*this); }

CString CFenShiWnd::GetCurrentFormulaName() const { return m_pSelectedSet ? m_pSelectedSet->name : CString(); }

void CFenShiWnd::OnColoursChanged() {
  ChartFamily::RecolourSubPanes(*this);
  for (auto& set : m_mainSets) FillDefaultLineColours(set.get());
  Invalidate(0);
}

void CFenShiWnd::OnFormulasChanged() {
  if (m_bData && HasDays()) {
    IKLineDataPort& port = KLineDataPort();
    ChartFamily::RerunSubPanes(*this);
    // The index moves on only when the set stays. After a removal the next set has slid into the
    // same place and must still be looked at.
    for (std::size_t i = 0; i < m_mainSets.size();) {
      if (port.FindFormula(m_mainSets[i]->name)) {
        RunSet(m_mainSets[i].get());
        ++i;
      } else {
        RemoveMainSet(i);
        SaveState(nullptr);
      }
    }
    // Scales come last, once the sets of all panes have their new results.
    for (int p = 0; p < kPaneCount; ++p) CalcPaneScale(p);
  }
  Invalidate(0);
}

void CFenShiWnd::LoadSubIndicators() { ChartFamily::LoadSubIndicators(*this, kIntradayChartKind); }

void CFenShiWnd::SaveSubIndicators() { ChartFamily::SaveSubIndicators(*this, kIntradayChartKind); }

// --- saved state

const StateStream& CFenShiWnd::GetSnapshot() { return Snapshot(); }

void CFenShiWnd::ResetSnapshot() { Snapshot().clear(); }

void CFenShiWnd::ApplyState(const std::uint8_t* stream, int size) {
  // ReplayState appends main indicators to the list, so the old ones must be gone first. The final
  // SaveState makes the applied state the snapshot.
  FreeMainSets();
  LoadSettings(stream, size);
  SaveState(nullptr);
}

void CFenShiWnd::LoadSettings(const std::uint8_t* stream, int size) {
  // The callback takes the chart back to its defaults. It empties the sub-pane names as well as
  // their results, so no indicator is left over from before.
  ChartFamily::LoadSettings(*this, stream, size, Snapshot(), [this] {
    m_bIndicatorOverlay = FALSE;
    m_bCrossCursor = FALSE;
    ResetPanes();
    for (auto& set : m_subSets) {
      set->Clear();
      set->name = CString();
    }
    FreeMainSets();
  });
}

void CFenShiWnd::ReplayState(const std::uint8_t* stream, int size, bool storedPanes) {
  if (!stream || size <= 0) return;
  // Refilled by the replay with the bytes after a record. The handlers below hold it and
  // `panesReset` by reference, so both must live until ReplayChartState returns.
  std::span<const std::uint8_t> trailing;
  std::vector<ChartStateField> table(5);
  bool panesReset = false;
  // Table positions are the field ids written by SaveState. With `storedPanes` false the pane
  // record only resets the panes, and the sub-pane indicators are passed over.
  table[kFenShiWndPaneField] = {16, 0, MakeStateDefault16, [this, storedPanes, &panesReset](const StateFieldBytes& b) {
                                  if (storedPanes) ChartFamily::TakeStoredPaneRecord(*this, b, &panesReset);
                                  else ResetPanes();
                                }};
  table[kFlagsField] = {8, 0, Zeros8, [this](const StateFieldBytes& b) {
                          ByteReader r(b);
                          // Read in the order SaveState writes them: cross cursor, then overlay.
                          // Swapping one side alone would exchange the two settings in saved
                          // states.
                          m_bCrossCursor = r.I32() ? TRUE : FALSE;
                          m_bIndicatorOverlay = r.I32() ? TRUE : FALSE;
                        }};
  table[kFenShiWndMainIndicatorField] = {4, 0, nullptr, [this, &trailing](const StateFieldBytes& b) {
                                  ByteReader r(b);
                                  // The record holds just the name's length in bytes; the name
                                  // itself follows it in `trailing`. A length of 0 still adds a
                                  // set, with an empty name, for which RunSet does nothing but
                                  // clear it.
                                  const int bytes = r.I32();
                                  CString name;
                                  // A damaged name drops the record; nothing is read past it.
                                  if (bytes != 0 && !ReadStateName(trailing, bytes, &name)) return;
                                  m_mainSets.push_back(std::make_unique<IndicatorResultSet>());
                                  m_mainSets.back()->name = name;
                                }};
  table[kFenShiWndSubIndicatorField] = {8, 0, MakeStateDefault8, [this, storedPanes, &trailing](const StateFieldBytes& b) {
                                         if (storedPanes) ChartFamily::TakeStoredSubPaneRecord(*this, b, trailing);
                                       }};
  // Five managers: a record naming another pane is skipped.
  table[kFenShiWndLineField] = {kDrawLineRecordBytes, 0, MakeStateDefault144, [this, &trailing](const StateFieldBytes& b) {
                                  ChartFamily::ReplayDrawnLine(*this, b, trailing);
                                }};
  ReplayChartState(table, stream, std::size_t(size), &trailing);
}

int CFenShiWnd::GetStateSize(BOOL withDrawnLines) const {
  // Names take two bytes a character: "MACD" adds 26 bytes as a main indicator and 30 as a
  // sub-pane one. A change to the records in SaveState has to be matched here.
  int size = 160;
  for (const auto& set : m_mainSets) size += 2 * set->name.GetLength() + 18;
  for (const auto& set : m_subSets) size += 2 * set->name.GetLength() + 22;
  if (withDrawnLines) size += ChartFamily::DrawnLineStateSize(*this);
  return size;
}

// Null stores the state in the shared snapshot, without drawn lines. A buffer receives the drawn
// lines too and leaves the snapshot as it was. No size is passed, so the caller must provide
// enough room, which GetStateSize(TRUE) measures.
void CFenShiWnd::SaveState(std::uint8_t* buffer) {
  ChartStateWriter out;
  ChartFamily::RecordPanes(*this, out, kFenShiWndPaneField);
  {
    ByteWriter w;
    w.I32(m_bCrossCursor ? 1 : 0);
    w.I32(m_bIndicatorOverlay ? 1 : 0);
    out.Record(kFlagsField, w.Take());
  }
  RecordMainIndicatorNames(out, kFenShiWndMainIndicatorField, m_mainSets);
  RecordSubIndicatorNames(out, kFenShiWndSubIndicatorField, m_subSets, kPaneCount - 1);
  if (!buffer) {
    Snapshot() = out.Take();
    return;
  }
  ChartFamily::WriteWithDrawnLines(*this, out, kFenShiWndLineField, buffer);
}

// --- geometry

int CFenShiWnd::GetPaneTop(int pane) const { return ChartFamily::PaneTop(*this, pane); }

// Despite its name this is the y where the pane's plot begins, not a height. DrawTimeAxis starts
// its lines there.
int CFenShiWnd::GetPaneTitleHeight(int pane) const { return ChartFamily::PlotTop(*this, pane); }

int CFenShiWnd::GetPlotBottom(int pane) const { return ChartFamily::PlotBottom(*this, pane); }

double CFenShiWnd::ValueToY(float value, int pane) const { return ChartFamily::ValueToY(*this, value, pane); }

float CFenShiWnd::YToValue(double y, int pane) const { return ChartFamily::YToValue(*this, y, pane); }

int CFenShiWnd::XToIndex(double x) const {
  // A step of 0 would divide by zero. Otherwise the nearest index is returned without limits: with
  // a step of 4, 9 pixels past the axis give 2, and a position well left of it gives a negative
  // number. Callers check the range.
  if (m_dMinuteStep == 0) return 0;
  return RoundNearInt(float((x - kAxisWidth) / m_dMinuteStep));
}

int CFenShiWnd::GetValueAxisLeft(BOOL leftAxis) const { return leftAxis ? 0 : m_nWidth - kAxisTextWidth; }

// The part is 0 for the value axis columns, 1 for a title row and 2 for the plot. Outside the
// panes, on the columns' inner edge or below a plot the result is FALSE and the outputs are left
// untouched.
BOOL CFenShiWnd::HitTest(int x, int y, int* pane, int* part) const {
  if (x < 0 || x >= m_nWidth) return FALSE;
  const int found = ChartFamily::PaneAt(*this, y);
  if (found < 0) return FALSE;
  int where;
  if (x < kAxisTextWidth || x >= m_nWidth - kAxisTextWidth) {
    where = 0;
  } else if (x == kAxisTextWidth || x == m_nWidth - kAxisWidth) {
    return FALSE;  // the columns' inner edge
  } else if (!ChartFamily::IsCrowded(*this, found) && y < GetPaneTop(found) + kTitleRow) {
    where = 1;
  } else if (y > GetPlotBottom(found)) {
    return FALSE;
  } else {
    where = 2;
  }
  if (pane) *pane = found;
  if (part) *part = where;
  return TRUE;
}

void CFenShiWnd::LayoutPanes() {
  // Does nothing until the full number of panes exists. The rows are laid out first, because the
  // titles and the points of the drawn lines are placed by the new geometry.
  if (m_panes.size() != std::size_t(kPaneCount)) return;
  ChartFamily::LayOutPaneRows(*this, false, 0);
  SetSplitterLimits();
  ChartFamily::LayOutSubPaneTitles(*this, HasDays());
  ForEachShownManager(0, &CFenShiDrawLineMgr::UpdateLinePoints);
}

void CFenShiWnd::SetSplitterLimits() { SetPaneSplitterLimits(m_panes, kMinPaneHeight); }

// --- painting

void CFenShiWnd::Draw(int layer, CDC* dc) {
  switch (layer) {
    // Painted from back to front: the background fills the whole window, so it must come first,
    // and the price lines go over the grid and the last price line. Selection marks come last to
    // stay visible on the indicator lines.
    case 0:
      DrawBackground(dc);
      DrawTimeAxis(dc);
      DrawPriceGrid(dc);
      DrawLastPriceLine(dc);
      DrawPriceLines(dc);
      DrawQuoteTags(dc);
      for (auto& set : m_mainSets) DrawIndicatorLines(dc, set.get(), 0);
      for (int p = 1; p < kPaneCount; ++p) {
        if (!PaneHasRows(*m_panes[std::size_t(p)])) continue;
        DrawSubPaneGrid(dc, p);
        DrawIndicatorLines(dc, m_subSets[std::size_t(p - 1)].get(), p);
      }
      DrawSelectionMarks(dc);
      break;
    case 1: ChartFamily::DrawLines(*this, dc, false); break;
    case 2:
      DrawMainTitle(dc);
      ChartFamily::DrawCursorLayer(*this, dc);
      break;
    case -1: ChartFamily::DrawLines(*this, dc, true); break;
    default: break;
  }
}
