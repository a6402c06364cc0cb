// The tick chart window: construction, the chart contract, panes, indicators, saved state,
// geometry, paging and zoom. Loading and scales are in TickData.cpp, input in TickInput.cpp.
#include "intraday/TickWnd.h"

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
#include "drawlines/TickDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "intraday/ChartFamily.h"
#include "marketdata/Data.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

namespace {

constexpr int kTickChartKind = 2;  // [tickChart]
const char16_t kDefaultIndicator[] = u"MACD";

// The state fields by id: cross cursor and tick step, panes, a sub-pane indicator, a drawn line.
enum TickWndStateField { kTickWndSettingsField = 0, kTickWndPaneField = 1, kTickWndSubIndicatorField = 2, kTickWndLineField = 3 };

StateStream& TickWndSnapshot() {
  // One snapshot serves all tick windows and lives until the program ends, so the last
  // SaveState(nullptr) from any of them replaces it.
  static StateStream snapshot;
  return snapshot;
}

// The layout is two 32-bit integers and a double, 16 bytes in all. It must agree with the settings
// entry in ReplayState and the record written by SaveState.
StateFieldBytes DefaultSettings() {
  ByteWriter w;
  w.I32(0);
  w.I32(0);
  w.F64(1.0);
  return w.Take();
}

}  // namespace

CTickWnd::CTickWnd() : m_panes(MakeChartPanes(this, 4)) {
  m_ticks.count = -1;
  // Each pane except the first gets a result set; sub-pane p uses entry p - 1 throughout the
  // class.
  for (int i = 0; i < kPaneCount - 1; ++i) m_subSets.push_back(std::make_unique<IndicatorResultSet>());
}

CTickWnd::~CTickWnd() { ChartFamily::CancelOnClose(*this); }

DWORD CTickWnd::CancelKey() const { return ChartFamily::CancelKey(m_nId); }

void CTickWnd::Invalidate(int layer) { ChartFamily::InvalidateLayer(*this, layer); }

CTickDrawLineMgr* CTickWnd::ShownManager(int pane) const { return ChartFamily::ShownManager(*this, pane); }

void CTickWnd::ForEachShownManager(int fromPane, void (CTickDrawLineMgr::*call)()) {
  ChartFamily::ForEachShownManager(*this, fromPane, call);
}

// Guards the divisions by the step. Zoom results pass through here too, so a step doubled to
// infinity or halved down to 0 becomes 1.
double CTickWnd::UsableStep(double step) { return std::isfinite(step) && step > 0 ? step : 1.0; }

BOOL CTickWnd::Reload(BOOL loaded) {
  // The load has already run as the caller's argument; this step only brings the cursor rows up to
  // date. After a failed load the earlier rows stay.
  if (loaded) BuildCursorInfo();
  return loaded;
}

// --- creation, size, timer

void CTickWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bActive = FALSE;
  m_bData = FALSE;
  m_nRequestId = 0;
  m_bLButtonDown = FALSE;
  // The splitters take m_pScreen, so it has to be set before this call.
  AttachPaneSplitters(m_panes, m_pScreen, this);
  // A mouse at -1 lies outside the window: HitTest refuses a negative x, so no cursor marks appear
  // until a real position is stored.
  m_nMouseX = m_nMouseY = -1;
  m_dMouseX = m_dMouseY = -1.0;
  m_bTimeDrag = m_bBand = m_bMouseInside = FALSE;
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  m_nCurrentSubPane = -1;
  LoadSettings(nullptr, 0);
  // The reload timer runs only while a reload waits; a window made again starts with none.
  m_bReloadPending = FALSE;
  ApplySkinToSplitters();
  if (m_pScreen) m_pScreen->KillChildTimer(this, kReloadTimer);
}

void CTickWnd::SetSize(int width, int height) {
  const bool widthChanged = width != m_nWidth;
  m_nWidth = width;
  m_nHeight = height;
  LayoutPanes();
  // A new width changes how many ticks fit, but the load is put off to the timer. While one is
  // pending the timer is not set again, so a series of size changes leads to a single reload.
  if (m_bData && widthChanged && !m_bReloadPending) {
    m_bReloadPending = TRUE;
    if (m_pScreen) m_pScreen->SetChildTimer(this, kReloadTimer, kReloadPeriod);
  }
  const int n = GetTickCapacity();
  // Keeps at least two slots for ticks: with room for 50 and 60 blank slots, the blank part
  // shrinks to 48.
  if (n > 1 && m_nRightBlankTicks >= n) m_nRightBlankTicks = n - 2;
}

void CTickWnd::OnTimer(UINT) {
  // Killing the timer first makes it fire once per request, and SetSize can set it again once the
  // pending flag is cleared.
  if (m_pScreen) m_pScreen->KillChildTimer(this, kReloadTimer);
  if (!m_bReloadPending) return;
  m_bReloadPending = FALSE;
  Reload(LoadData(0, TRUE));
  Invalidate(0);
}

// --- the chart contract

void CTickWnd::SetActive(BOOL active) {
  m_bActive = active;
  // Without data the call just records the flag; there is nothing to load or cancel.
  if (!m_bData) return;
  if (active) {
    Reload(LoadData(0, TRUE));
    Invalidate(0);
    return;
  }
  ChartFamily::CancelRequest(*this);
}

void CTickWnd::SetProduct(int productId, BOOL keepState) {
  ChartFamily::BindProduct(*this, productId, keepState);
  // An anchor key belongs to the old product's ticks, so the paging state is reset before the
  // load. The zoom methods read -1 as following the newest tick.
  m_nAnchorKey = -1;
  m_bExtraTick = FALSE;
  m_bForward = FALSE;
  Reload(LoadData(0, TRUE));
  Invalidate(0);
}

void CTickWnd::UpdateData(int nID, BOOL bActive) {
  WriteLog(5, u"CTickWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", nID, bActive ? 1 : 0, int(m_bData),
           m_nId);
  // An nID of -1 addresses every window; any other value must match this window's product.
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  Reload(LoadData(0, bActive));
  // The sub-panes are recalculated on the first update that brings ticks; the flag stops later
  // updates from repeating it.
  if (!m_bFirstDataSeen && HasTicks()) {
    m_bFirstDataSeen = 1;
    RecalcSubPanesOnFirstData();
  }
  Invalidate(0);
}

// --- paging and zoom

void CTickWnd::ScrollPageLeft() {
  if (!m_bData || !HasTicks()) return;
  // An anchor of 0 stops paging to the left, as -1 stops it to the right in ScrollPageRight.
  // Otherwise the first visible tick becomes the starting point of the next page.
  if (m_nAnchorKey != 0) Reload(SetTickAnchor(KeyOf(First()), TRUE, FALSE));
  Invalidate(0);
}

void CTickWnd::ScrollPageRight() {
  if (!m_bData || !HasTicks()) return;
  if (m_nAnchorKey != -1) Reload(SetTickAnchor(KeyOf(Last()), TRUE, TRUE));
  Invalidate(0);
}

void CTickWnd::ZoomIn() {
  // The limit applies to the slots left for ticks after the blank part at the right.
  if (!m_bData || !HasTicks() || GetTickCapacity() - m_nRightBlankTicks <= kMinZoomTicks) return;
  // Doubling the step halves the number of ticks: 600 pixels hold 600 ticks at step 1 and 300 at
  // step 2.
  m_dTickStep = UsableStep(m_dTickStep * 2);
  SaveState(nullptr);
  // Must be noted before the anchor is overwritten below, or the window could not return to
  // following the newest tick.
  const bool following = m_nAnchorKey == -1;
  // The right end stays put: the last visible tick ends the new window.
  m_nAnchorKey = KeyOf(Last());
  m_bExtraTick = FALSE;
  m_bForward = FALSE;
  Reload(LoadData(0, TRUE));
  // A window that was following goes back to -1 after the load, unless the load has already set
  // it.
  if (following && m_nAnchorKey != -1) Reload(SetTickAnchor(-1, FALSE, FALSE));
  Invalidate(0);
}

void CTickWnd::ZoomOut() {
  if (!m_bData || !HasTicks() || GetTickCapacity() - m_nRightBlankTicks >= kMaxZoomTicks) return;
  // Halving may take the step below one pixel: at 0.5, 600 pixels hold 1200 ticks and neighbours
  // share a column.
  m_dTickStep = UsableStep(m_dTickStep / 2);
  SaveState(nullptr);
  const bool following = m_nAnchorKey == -1;
  m_nAnchorKey = KeyOf(Last());
  m_bExtraTick = FALSE;
  m_bForward = FALSE;
  Reload(LoadData(0, TRUE));
  if (following && m_nAnchorKey != -1) Reload(SetTickAnchor(-1, FALSE, FALSE));
  Invalidate(0);
}

// --- panes

int CTickWnd::GetVisiblePaneCount() const { return CountShownPanes(m_panes); }

void CTickWnd::ResetPanes() { ChartFamily::ResetPanes(*this); }

void CTickWnd::ShowMacdPane() {
  m_panes[1]->shown = TRUE;
  IndicatorResultSet& set = *m_subSets[0];
  // A set that already holds this indicator keeps its calculated lines.
  if (set.name == CString(kDefaultIndicator)) return;
  set.Clear();
  set.name = kDefaultIndicator;
}

void CTickWnd::SetPaneCount(int n) { ChartFamily::SetPaneCount(*this, n, [this] { return m_bData && HasTicks(); }); }

void CTickWnd::ShowPane(int pane, BOOL show) { ChartFamily::ShowPane(*this, pane, show); }

void CTickWnd::OnSplitterMoved(int id) {
  ChartFamily::SplitterMoved(*this, id, HasTicks(), &CTickDrawLineMgr::UpdateLinePoints,
                             [this] {
                               // The time strip lies directly under pane 0 and must follow its
                               // height: a pane 200 high puts the strip's top at 201.
                               if (m_bTimeStrip) m_nTimeStripTop = m_panes[0]->height + 1;
                             });
}

// --- indicators

BOOL CTickWnd::RunSet(IndicatorResultSet* set) {
  // The conditions below are tested from left to right, so the formula runs only with ticks, a
  // name and a store. Any failure leaves the set cleared with default colours. The pane's scale is
  // not touched here; callers call CalcPaneScale afterwards.
  CDetailData* store = CData::GetInstance() ? CData::GetInstance()->GetDetailData() : nullptr;
  if (!HasTicks() || set->name.IsEmpty() || !store ||
      !store->RunFormula(set->name, &m_ticks, First(), First() + VisibleCount(), set)) {
    set->Clear();
    FillDefaultLineColours(set);
    return FALSE;
  }
  FillDefaultLineColours(set);
  return TRUE;
}

void CTickWnd::SetSubChartIndicator(const CString& name) {
  const CFormularContent* formula = KLineDataPort().FindFormula(name);
  // Unknown formulas and those meant for the main chart are refused before anything is changed or
  // saved.
  if (!formula || formula->onMainChart) return;
  // With no sub-pane chosen yet, as after Create, the indicator goes to pane 1, which is shown
  // first.
  if (m_nCurrentSubPane < 1) {
    m_nCurrentSubPane = 1;
    ShowPane(1, TRUE);
  }
  const int pane = m_nCurrentSubPane;
  IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
  if (set->name != name) {
    set->Clear();
    set->name = name;
  }
  // The choice is kept twice: in the shared snapshot and, by chart kind, slot and pane, through
  // SetSubIndicatorName.
  SaveState(nullptr);
  SetSubIndicatorName(kTickChartKind, m_nChartSlot, pane, name);
  if (m_bData && HasTicks()) {
    RunSet(set);
    CalcPaneScale(pane);
    LayoutSubPaneTitle(set, pane, FALSE);
    // Moving the stored mouse outside makes the BuildCursorInfo call below empty the cursor rows.
    m_nMouseX = m_nMouseY = -1;
    m_dMouseX = m_dMouseY = -1.0;
    BuildCursorInfo();
  }
  Invalidate(0);
}

void CTickWnd::DeleteSelectedIndicator() {
  if (m_pSelectedSet && m_nSelectedPane >= 1 && m_nSelectedPane < kPaneCount) ShowPane(m_nSelectedPane, FALSE);
  Invalidate(0);
}

void CTickWnd::RecalcCurrentIndicator() {
  if (m_pSelectedSet && m_bData && HasTicks() && m_nSelectedPane >= 1 && m_nSelectedPane < kPaneCount) {
    RunSet(m_pSelectedSet);
    // TRUE keeps the title's flags because the indicator is the same; SetSubChartIndicator passes
    // FALSE for a newly chosen one.
    LayoutSubPaneTitle(m_pSelectedSet, m_nSelectedPane, TRUE);
    CalcPaneScale(m_nSelectedPane);
  }
  Invalidate(0);
}

CString CTickWnd::GetSelectedIndicatorName() const { return ChartFamily::CurrentSubPaneName(*this); }

// Follows the line selection made by SelectAt, so the name is empty when no line is selected, even
// if a sub-pane is current.
CString CTickWnd::GetCurrentFormulaName() const { return m_pSelectedSet ? m_pSelectedSet->name : CString(); }

void CTickWnd::OnColoursChanged() {
  ChartFamily::RecolourSubPanes(*this);
  Invalidate(0);
}

void CTickWnd::OnFormulasChanged() {
  if (m_bData && HasTicks()) {
    // The sets are rerun before the scales, so that the scales are taken from the new results.
    ChartFamily::RerunSubPanes(*this);
    for (int p = 0; p < kPaneCount; ++p) CalcPaneScale(p);
  }
  Invalidate(0);
}

void CTickWnd::LoadSubIndicators() { ChartFamily::LoadSubIndicators(*this, kTickChartKind); }

void CTickWnd::SaveSubIndicators() { ChartFamily::SaveSubIndicators(*this, kTickChartKind); }

// --- saved state

const StateStream& CTickWnd::GetSnapshot() { return TickWndSnapshot(); }

void CTickWnd::ResetSnapshot() { TickWndSnapshot().clear(); }

void CTickWnd::LoadSettings(const std::uint8_t* stream, int size) {
  // These defaults depend on their order: ShowMacdPane comes last because resetting the panes and
  // clearing the sets would undo it.
  ChartFamily::LoadSettings(*this, stream, size, TickWndSnapshot(), [this] {
    m_dTickStep = 1.0;
    m_bCrossCursor = FALSE;
    ResetPanes();
    for (auto& set : m_subSets) {
      set->Clear();
      set->name = CString();
    }
    ShowMacdPane();
  });
}

void CTickWnd::ReplayState(const std::uint8_t* stream, int size, bool storedPanes) {
  if (!stream || size <= 0) return;
  std::span<const std::uint8_t> trailing;
  std::vector<ChartStateField> table(4);
  // The table is indexed by field id, so a new id also needs a larger table. The reads must follow
  // the order in which SaveState writes.
  table[kTickWndSettingsField] = {16, 0, DefaultSettings, [this](const StateFieldBytes& b) {
                             ByteReader r(b);
                             // This integer is read just to step past it; SaveState writes 0
                             // there.
                             r.I32();
                             m_bCrossCursor = r.I32() ? TRUE : FALSE;
                             // A step of 0, below 0 or not a number would divide by zero.
                             m_dTickStep = UsableStep(r.F64());
                           }};
  // Shared by all pane records of one replay, hence captured by reference, and starts as false
  // again on the next replay.
  bool panesReset = false;
  table[kTickWndPaneField] = {16, 0, MakeStateDefault16, [this, storedPanes, &panesReset](const StateFieldBytes& b) {
                               if (storedPanes) ChartFamily::TakeStoredPaneRecord(*this, b, &panesReset);
                               else ResetPanes();
                             }};
  // `trailing` is filled by ReplayChartState below, so the handlers hold a reference; a copy made
  // here would still be empty.
  table[kTickWndSubIndicatorField] = {8, 0, MakeStateDefault8, [this, storedPanes, &trailing](const StateFieldBytes& b) {
                                        if (storedPanes) ChartFamily::TakeStoredSubPaneRecord(*this, b, trailing);
                                        else ShowMacdPane();
                                      }};
  table[kTickWndLineField] = {kDrawLineRecordBytes, 0, MakeStateDefault144, [this, &trailing](const StateFieldBytes& b) {
                               ChartFamily::ReplayDrawnLine(*this, b, trailing);
                             }};
  ReplayChartState(table, stream, std::size_t(size), &trailing);
}

int CTickWnd::GetStateSize(BOOL withDrawnLines) const {
  // The fixed part has to cover the records SaveState writes apart from names and drawn lines.
  // Names take two bytes per UTF-16 unit, so a lone "MACD" gives 264.
  int size = 256;
  for (const auto& set : m_subSets) size += 2 * set->name.GetLength();
  if (withDrawnLines) size += ChartFamily::DrawnLineStateSize(*this);
  return size;
}

void CTickWnd::SaveState(std::uint8_t* buffer) {
  ChartStateWriter out;
  {
    ByteWriter w;
    w.I32(0);
    w.I32(m_bCrossCursor ? 1 : 0);
    w.F64(m_dTickStep);
    out.Record(kTickWndSettingsField, w.Take());
  }
  ChartFamily::RecordPanes(*this, out, kTickWndPaneField);
  RecordSubIndicatorNames(out, kTickWndSubIndicatorField, m_subSets, kPaneCount - 1);
  // Without a buffer the state replaces the shared snapshot and drawn lines are left out. With
  // one, no size is passed, so the caller must have allocated enough, as reported by GetStateSize.
  if (!buffer) {
    TickWndSnapshot() = out.Take();
    return;
  }
  ChartFamily::WriteWithDrawnLines(*this, out, kTickWndLineField, buffer);
}

// --- geometry

double CTickWnd::IndexToX(int index) const { return (index - First()) * m_dTickStep + GetTickLeftAxisWidth(); }

int CTickWnd::XToIndex(double x) const {
  // Rounds to the nearest tick as the inverse of IndexToX: with step 4 and first tick 100, a point
  // 11 pixels into the plot gives 2.75, so 103. The result is not limited to existing ticks;
  // callers compare it with First() and Last().
  return RoundNearInt(float((x - GetTickLeftAxisWidth()) / UsableStep(m_dTickStep))) + First();
}

int CTickWnd::GetTickCapacity() const {
  // The capacity is at least 1, even for a window narrower than the axis. The cap at 1e9 keeps a
  // tiny step from overflowing the conversion to int.
  if (m_nWidth < kAxisWidth) return 1;
  const double n = std::trunc((m_nWidth - kAxisWidth) / UsableStep(m_dTickStep));
  return n < 1 ? 1 : int(std::min(n, 1e9));
}

int CTickWnd::GetPaneTop(int pane) const { return ChartFamily::PaneTop(*this, pane); }

int CTickWnd::GetPaneTitleHeight(int pane) const { return ChartFamily::PlotTop(*this, pane); }

int CTickWnd::GetPlotBottom(int pane) const { return ChartFamily::PlotBottom(*this, pane); }

double CTickWnd::ValueToY(float value, int pane) const { return ChartFamily::ValueToY(*this, value, pane); }

float CTickWnd::YToValue(double y, int pane) const { return ChartFamily::YToValue(*this, y, pane); }

BOOL CTickWnd::HitTest(int x, int y, int* pane, int* part) const {
  if (x < 0 || x >= m_nWidth) return FALSE;
  const int found = ChartFamily::PaneAt(*this, y);
  if (found < 0) return FALSE;
  int where;
  // The value axis column is tested first because the next branch refuses points outside the
  // plot's width. A crowded pane has no title row, so its top counts as plot. The outputs are
  // written only on success.
  if (x >= GetValueAxisLeft() && x < GetValueAxisRight()) where = 0;
  else if (x < GetTickLeftAxisWidth() || x >= GetPlotRight()) return FALSE;
  else if (!ChartFamily::IsCrowded(*this, found) && y < GetPaneTop(found) + kTitleRow) where = 1;
  else if (y > GetPlotBottom(found)) return FALSE;
  else where = 2;
  if (pane) *pane = found;
  if (part) *part = where;
  return TRUE;
}

bool CTickWnd::OnTimeStrip(int x, int y) const {
  return InTimeStrip(x, y, m_nTimeStripTop, kTimeStripHeight, GetTickLeftAxisWidth(), GetPlotRight());
}

void CTickWnd::LayoutPanes() {
  // The steps below run in order: pane rows, splitter limits, then titles, which are placed within
  // the new rows.
  if (m_panes.size() != std::size_t(kPaneCount)) return;
  ChartFamily::LayOutPaneRows(*this, true, kBottomRows);
  SetSplitterLimits();
  ChartFamily::LayOutSubPaneTitles(*this, HasTicks());
  // A pane 200 high gets (200 - 19) / 30 = 6 grid divisions; hidden panes keep their old count.
  for (auto& pane : m_panes)
    if (pane->shown) pane->gridCount = (pane->height - 19) / 30;
  // Drawn lines hold screen points, so they are recomputed last, from the final pane positions.
  ForEachShownManager(0, &CTickDrawLineMgr::UpdateLinePoints);
}

void CTickWnd::SetSplitterLimits() { SetPaneSplitterLimits(m_panes, kMinPaneHeight); }

void CTickWnd::ApplySkinToSplitters() {
  if (m_panes.size() != std::size_t(kPaneCount)) return;
  // The style is read at the time of the call, so this must run again after it changes.
  ColourPaneSplitters(m_panes, CConfig::GetInstance()->IsWhiteStyle());
}
