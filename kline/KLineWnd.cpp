/*
 * Runs one candlestick chart window: a main pane with its indicators and overlays, and sub-panes
 * with one formula each. Changes of product, period, width, zoom or activity end in LoadKLines,
 * which fetches bars through the data port, runs the formulas and rescales the panes; its callers
 * then build the cursor information and mark the panes for repaint. SaveState keeps the settings
 * in a snapshot shared by the windows, from which the next one starts. Create must come first, and
 * SetActive(TRUE) before bars can load.
 */
#include "kline/KLineWnd.h"

#include <algorithm>
#include <cmath>

#include "chartbase/ChartPanes.h"
#include "chartbase/ChartTitleArt.h"
#include "chartbase/KLineDataPort.h"
#include "chartwnd/TitleWnd.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineRecord.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "kline/KLineOrderLines.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "shell/AppPath.h"

namespace {

KLineWndShared& Shared() { return GetKLineWndShared(); }

bool IsCustomKind(int kind) {
  return kind == klineperiod::kCustomDays || kind == klineperiod::kCustomMinutes || kind == klineperiod::kCustomHours;
}

// CConfig's custom counts: index 0 minutes (kind 16), 1 days (kind 15), 2 hours (kind 17).
int ConfigCustomN(int kind) {
  const CConfig* config = CConfig::GetInstance();
  switch (kind) {
    case klineperiod::kCustomMinutes: return config->GetCustomPeriodLength(0);
    case klineperiod::kCustomDays: return config->GetCustomPeriodLength(1);
    case klineperiod::kCustomHours: return config->GetCustomPeriodLength(2);
    default: return 0;
  }
}

// The state fields by id.
enum StateField {
  kSettingsField = 0,
  kPaneField = 1,
  kMainIndicatorField = 2,
  kSubIndicatorField = 3,
  kOverlayField = 4,
  kLineField = 5
};

// Thirteen ints: day period, bar width 5, zeros, the configured custom counts, no linkage.
StateFieldBytes DefaultSettingsField() {
  ByteWriter w;
  w.I32(klineperiod::kDay);
  w.I32(5);
  for (int i = 2; i <= 8; ++i) w.I32(0);
  w.I32(ConfigCustomN(klineperiod::kCustomMinutes));
  w.I32(ConfigCustomN(klineperiod::kCustomHours));
  w.I32(ConfigCustomN(klineperiod::kCustomDays));
  w.I32(0);
  return w.Take();
}

// Pane 0 shown with weight 3.0.
StateFieldBytes DefaultPaneField() {
  ByteWriter w;
  w.I32(0);
  w.I32(1);
  w.F64(3.0);
  w.Zeros(8);
  return w.Take();
}

}  // namespace


// Gives the nominal length of one bar, not its calendar length: 2419200 is 28 days and 31536000 is
// 365. Only kinds 15, 16 and 17 use n, so kind 16 with n = 10 gives 600. Zero means an unknown
// kind, and callers test for that with n = 1, because n = 0 would make a valid custom kind look
// unknown.
int CKLineWnd::GetPeriodSeconds(int kind, int n) {
  switch (kind) {
    case 35: return 60;
    case 36: return 180;
    case 1: return 300;
    case 2: return 900;
    case 3: return 1800;
    case 4: return 3600;
    case 37: return 7200;
    case 38: return 14400;
    case 5: return 86400;
    case 6: return 604800;
    case 7: return 2419200;
    case 8: return 31536000;
    case 16: return n * 60;
    case 17: return n * 3600;
    case 15: return n * 86400;
    default: return 0;
  }
}

CKLineWnd::CKLineWnd() {
  // A count of -1 means no bars are loaded. LoadKLines returns to it on failure, and OnTimer reads
  // a negative count as still loading.
  m_kline.count = -1;
  m_panes = MakeChartPanes(this, 4);
  // Pane 0 has no set here, its indicators being in m_mainSets. So there is one sub set fewer than
  // panes, and pane i uses m_subSets[i - 1].
  for (int i = 0; i < kPaneCount - 1; ++i) m_subSets.push_back(std::make_unique<IndicatorResultSet>());
  LOGFONTW lf{};
  lf.lfHeight = 18;
  lf.lfWeight = 400;
  lf.lfCharSet = 136;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 32;
  const char16_t face[] = u"微软雅黑";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  m_titleFont.CreateFontIndirect(&lf);
}

CKLineWnd::~CKLineWnd() {
  m_loading.Stop();
  // The request of a shown product is cancelled with the window (the data interface logs it).
  if (m_bData && m_nRequestId != 0) {
    CodeDictItem dict;
    // The dictionary lookup only decides whether to cancel. CancelKey looks the product up again
    // for its type bytes, and a product the dictionary does not know is left alone.
    if (KLineDataPort().GetOneDict(m_nId, &dict)) CancelRequest();
  }
  Unregister();
}

// FollowLinkage calls into the windows of this list through raw pointers, so a window must leave
// it before it is gone.
void CKLineWnd::Unregister() {
  auto& live = Shared().liveWindows;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Packs the three type bytes with the first one lowest: bytes 1, 2, 3 give 0x030201. An unknown
// product gives 0.
DWORD CKLineWnd::CancelKey() const {
  CodeDictItem dict;
  if (!KLineDataPort().GetOneDict(m_nId, &dict)) return 0;
  return (DWORD(dict.byType[2]) << 16) | (DWORD(dict.byType[1]) << 8) | DWORD(dict.byType[0]);
}

void CKLineWnd::CancelRequest() { KLineDataPort().CancelMarketRequest(m_nRequestId, CancelKey(), m_nId); }

// Plain periods give 0, so FollowLinkage can compare the counts of two windows without first
// asking whether their period is a custom one.
int CKLineWnd::CustomN(int kind) const {
  switch (kind) {
    case klineperiod::kCustomMinutes: return m_nCustomMinutes;
    case klineperiod::kCustomHours: return m_nCustomHours;
    case klineperiod::kCustomDays: return m_nCustomDays;
    default: return 0;
  }
}

// --- creation and size

void CKLineWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bActive = FALSE;
  m_bData = FALSE;
  m_pSelectedOverlay = nullptr;
  m_nRequestId = 0;
  m_nRequestedPanes = 0;
  m_bCrossCursor = FALSE;
  // The splitters are attached before LoadSettings, which ends by showing them and laying out the
  // panes.
  AttachPaneSplitters(m_panes, m_pScreen, this);
  m_nMouseX = m_nMouseY = -1;
  m_dMouseY = -1.0;
  m_bBandSelecting = m_bTimeDrag = m_bLButtonDown = FALSE;
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  m_nCurrentSubPane = -1;
  LoadSettings();
  // The reload timer runs only while a reload waits (four charts woke the program four times
  // a second for nothing); a window made again starts with none waiting.
  m_bReloadOnTimer = FALSE;
  if (m_pScreen) m_pScreen->KillChildTimer(this, kReloadTimer);
  CString path = GetAppPath();
  path += u"load.gif";
  m_loading.LoadFile(path);
  m_loading.m_bTransparent = TRUE;  // the frames' own background stays out
  if (m_pScreen && m_pScreen->m_hWnd) m_loading.AddTarget(m_pScreen->m_hWnd, RECT{0, 0, 0, 0});
  m_bAnimationTimer = m_pScreen && m_pScreen->SetChildTimer(this, kAnimationTimer, 100);
  // The list holds a window once, even if Create runs on it again. A second entry would make
  // FollowLinkage visit it twice.
  auto& live = Shared().liveWindows;
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
  ApplySkinToSplitters();
}

void CKLineWnd::SetSize(int width, int height) {
  // Only the width decides how many bars fit, so a change of height alone lays the panes out again
  // and repaints them but asks for no bars.
  const bool widthChanged = width != m_nWidth;
  m_nWidth = width;
  m_nHeight = height;
  LayoutPanes();
  if (m_bData && widthChanged && !m_bReloadOnTimer) {
    // Half a second after the first width change of a drag, as the free-running check did at most.
    m_bReloadOnTimer = TRUE;
    if (m_pScreen) m_pScreen->SetChildTimer(this, kReloadTimer, 500);
  }
  for (auto& pane : m_panes)
    if (pane->shown) pane->repaintMark = -1;
  // The blank space on the right must leave room for at least one bar: with a capacity of 20, a
  // blank of 25 bars becomes 19. A capacity of 1 or less leaves the blank as it is, and LoadKLines
  // then still asks for one bar.
  const int capacity = GetBarCapacity();
  if (capacity > 1 && capacity <= m_nRightBlankBars) m_nRightBlankBars = capacity - 1;
}

void CKLineWnd::OnTimer(UINT id) {
  if (id == kReloadTimer) {
    // Stopping the timer first makes it fire once for each waiting reload. The flag is cleared
    // before the load, so a later width change can start a new wait.
    if (m_pScreen) m_pScreen->KillChildTimer(this, kReloadTimer);
    if (!m_bReloadOnTimer) return;
    m_bReloadOnTimer = FALSE;
    if (LoadKLines(0, TRUE, TRUE, FALSE)) BuildCursorInfo();
    ResetPaneTitles();
  } else if (id == kAnimationTimer) {
    // The animation is invalidated only while an active window has a product but no bars yet,
    // which is what the negative count says.
    if (m_bActive && m_bData && m_kline.count < 0 && m_pScreen) {
      RECT r = AnimationRect();
      m_pScreen->InvalidateChild(2, this, &r);
    } else if (m_pScreen) {
      // Nothing loading is shown: the timer rests (four charts woke the program forty times a
      // second for nothing) until the animation is drawn again.
      m_pScreen->KillChildTimer(this, kAnimationTimer);
      m_bAnimationTimer = FALSE;
    }
  }
}

void CKLineWnd::OnSplitterMoved(int id) {
  // Splitter ids are pane indexes starting at 1; pane 0 has no splitter to drag.
  if (id < 1 || id >= kPaneCount || !m_pScreen) return;
  RECT r{};
  m_pScreen->GetChildRect(&r, &m_panes[std::size_t(id)]->splitter);
  const int above = MovePaneSplitter(m_panes, id, r.top);
  PlaceTimeStrip();
  SaveState();
  SetSplitterLimits();
  if (m_ppDrawLineMgrs)
    for (int i = above; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->UpdateLinePoints();
  RelayoutSubTitles();
  ResetPaneTitles();
}

// --- settings

void CKLineWnd::LoadSettings(const std::uint8_t* stream, int size) {
  // Settings come from the first source there is: the given stream, the shared snapshot, or the
  // stored chart settings with fixed defaults. ReplayState has no handler for main indicator
  // records, so LoadMainIndicators follows each replay. The last branch ends in SaveState, which
  // fills the snapshot, and a window created later takes the second branch.
  const StateStream& snapshot = Shared().snapshot;
  if (stream) {
    ReplayState(stream, size, true);
    LoadMainIndicators();
  } else if (!snapshot.empty()) {
    // Replayed from a copy: a snapshot taken during the replay must not pull the bytes away.
    const StateStream copy = snapshot;
    ReplayState(copy.data(), int(copy.size()));
    LoadMainIndicators();
  } else {
    m_nPeriod = klineperiod::kDay;
    m_nCustomMinutes = ConfigCustomN(klineperiod::kCustomMinutes);
    m_nCustomHours = ConfigCustomN(klineperiod::kCustomHours);
    m_nCustomDays = ConfigCustomN(klineperiod::kCustomDays);
    m_bLinkage = FALSE;
    m_nBarWidth = 5;
    m_nBarGap = 2;
    // Stored values outside their range (negative ones too) fall back to the default.
    const int type = GetChartInt(m_nChartSlot, u"KlineType", 0);
    m_nKlineType = type >= 0 && type <= 6 ? type : 0;
    if (m_pTitleWnd) m_pTitleWnd->SetKlineType(m_nKlineType);
    const int coordinate = GetChartInt(m_nChartSlot, u"CoordinateType", 0);
    m_nCoordinateType = coordinate == 0 || coordinate == 1 ? coordinate : 0;
    m_bReverse = GetChartFlag(m_nChartSlot, u"CoordinateReverse", false);
    m_bSubReverse = GetChartFlag(m_nChartSlot, u"FuTuCoordinateReverse", false);
    m_bIndicatorOverlay = GetChartFlag(m_nChartSlot, u"ZhiBiaoOverlay", false);
    LoadMainIndicators();
    m_bCrossCursor = FALSE;
    ResetPanes();
    ShowDefaultSubIndicator();
    SaveState();
  }
  ShowSplitters();
  m_nCurrentSubPane = FirstShownSubPane();
  LayoutPanes();
}

// Weights are set for the hidden panes too, so a sub-pane shown later does not come back with the
// weight it had before the reset.
void CKLineWnd::ResetPanes() {
  for (int i = 0; i < kPaneCount; ++i) {
    m_panes[std::size_t(i)]->shown = i == 0;
    m_panes[std::size_t(i)]->weight = i == 0 ? 3.0 : 0.8;
  }
}

// Puts MACD in pane 1 if that formula exists and is enabled, otherwise the first formula of the
// port. With no formula at all pane 1 stays as it was, and the requested pane count is taken from
// what is really shown.
void CKLineWnd::ShowDefaultSubIndicator() {
  IKLineDataPort& port = KLineDataPort();
  const CFormularContent* macd = port.FindFormula(u"MACD");
  const CFormularContent* first = macd && macd->IsEnabled() ? macd : port.GetFirstFormula();
  if (first) {
    SetSubIndicator(1, first->name);
    m_panes[1]->shown = TRUE;
  }
  m_nRequestedPanes = GetVisiblePaneCount();
}

// --- the saved state

void CKLineWnd::ApplyState(const std::uint8_t* stream, int size) {
  while (!m_mainSets.empty()) RemoveMainSet(m_mainSets.size() - 1);
  LoadSettings(stream, size);
  // With no buffer given this renews the shared snapshot, so the next new window starts from the
  // state just applied.
  SaveState();
}

void CKLineWnd::ApplySettingsField(const StateFieldBytes& bytes) {
  ByteReader r(bytes);
  // Index 2 is read but not used: SaveState writes 0 there, and the gap is derived from the bar
  // width instead.
  int v[13];
  for (int& x : v) x = r.I32();
  // A stored period of no known kind would make its bars zero seconds long.
  m_nPeriod = GetPeriodSeconds(v[0], 1) != 0 ? v[0] : klineperiod::kDay;
  // The width is kept odd, so a stored 4 becomes 5 and a 0 becomes 1, while negative values end at
  // 1. ZoomIn and ZoomOut step by 2 and so keep it odd. The gap is half the width rounded down: 5
  // gives 2.
  m_nBarWidth = std::clamp(v[1] % 2 == 0 ? v[1] + 1 : v[1], 1, kMaxBarWidth);
  m_nBarGap = m_nBarWidth / 2;
  // The user's setting.ini wins over the stream for these keys; a stored log axis (2) lives only
  // in the stream. Values out of range from either side fall back to 0.
  const int storedType = v[3] >= 0 && v[3] <= 6 ? v[3] : 0;
  const int type = GetChartInt(m_nChartSlot, u"KlineType", storedType);
  m_nKlineType = type >= 0 && type <= 6 ? type : storedType;
  if (m_pTitleWnd) m_pTitleWnd->SetKlineType(m_nKlineType);
  m_bReverse = GetChartFlag(m_nChartSlot, u"CoordinateReverse", v[4] != 0) ? TRUE : FALSE;
  m_bSubReverse = GetChartFlag(m_nChartSlot, u"FuTuCoordinateReverse", v[5] != 0) ? TRUE : FALSE;
  const int storedCoordinate = v[6] >= 0 && v[6] <= 2 ? v[6] : 0;
  const int coordinate = GetChartInt(m_nChartSlot, u"CoordinateType", storedCoordinate);
  // With a stored 2 and no key in the settings, GetChartInt hands back its default 2, the range
  // test fails and the stored 2 stays. A key of 0 or 1 replaces it.
  m_nCoordinateType = coordinate == 0 || coordinate == 1 ? coordinate : storedCoordinate;
  m_bIndicatorOverlay = GetChartFlag(m_nChartSlot, u"ZhiBiaoOverlay", v[7] != 0) ? TRUE : FALSE;
  m_bCrossCursor = v[8] ? TRUE : FALSE;
  // A custom count below 1 would divide by zero: the configured count stands in.
  m_nCustomMinutes = v[9] >= 1 ? v[9] : ConfigCustomN(klineperiod::kCustomMinutes);
  m_nCustomHours = v[10] >= 1 ? v[10] : ConfigCustomN(klineperiod::kCustomHours);
  m_nCustomDays = v[11] >= 1 ? v[11] : ConfigCustomN(klineperiod::kCustomDays);
  m_bLinkage = v[12] ? TRUE : FALSE;
}

void CKLineWnd::ReplayState(const std::uint8_t* stream, int size, bool storedPanes) {
  if (!stream || size <= 0) return;
  // The bytes that follow a record's fixed part, such as a name or a line's text. The handlers
  // below read it by reference, as they do panesReset, so the table must not outlive this call.
  std::span<const std::uint8_t> trailing;
  std::vector<ChartStateField> table(6);
  table[kSettingsField] = {52, 0, [] { return DefaultSettingsField(); },
                           [this](const StateFieldBytes& b) { ApplySettingsField(b); }};
  // A page's panes come back as the user left them (the view then applies the pane count and the
  // sub-pane names setting.ini keeps for the chart, where it keeps them); the snapshot a new chart
  // starts from gives it the default panes.
  bool panesReset = false;
  // For a stored page only the first pane record resets the panes; later ones must not, or they
  // would undo the panes already taken. Panes the stream does not mention thus stay hidden. For a
  // snapshot each record resets, and its content is ignored.
  table[kPaneField] = {24, 0, [] { return DefaultPaneField(); }, [this, storedPanes, &panesReset](const StateFieldBytes& b) {
                         if (!storedPanes || !panesReset) ResetPanes();
                         panesReset = true;
                         if (storedPanes) TakeStoredPane(m_panes, b);
                       }};
  table[kMainIndicatorField] = {4, 0, nullptr, nullptr};
  // A snapshot's sub-pane names are not used: such a record only brings up the default
  // sub-indicator. A stored page reads pane and name from the record and its trailing bytes, and a
  // record that cannot be read changes nothing.
  table[kSubIndicatorField] = {8, 0, MakeStateDefault8, [this, storedPanes, &trailing](const StateFieldBytes& b) {
                                 int pane = 0;
                                 CString name;
                                 if (!storedPanes) ShowDefaultSubIndicator();
                                 else if (ReadStoredSubPane(b, trailing, &pane, &name)) SetSubIndicator(pane, name);
                               }};
  // Only the product id is stored. The overlay's bars come with the next LoadKLines, which goes
  // through m_overlays.
  table[kOverlayField] = {4, 0, nullptr, [this](const StateFieldBytes& b) {
                            ByteReader r(b);
                            auto entry = std::make_unique<OverlayEntry>();
                            entry->productId = r.I32();
                            m_overlays.push_back(std::move(entry));
                          }};
  table[kLineField] = {kDrawLineRecordBytes, 0, MakeStateDefault144, [this, &trailing](const StateFieldBytes& b) {
                         DrawLineItem line;
                         int pane = -1;
                         if (!DecodeDrawLineRecord(b, trailing, &line, &pane)) return;
                         // Five managers: a record naming another pane is skipped.
                         if (pane < 0 || pane >= kPaneCount || !m_ppDrawLineMgrs || !m_ppDrawLineMgrs[pane]) return;
                         m_ppDrawLineMgrs[pane]->m_lines.push_back(line);
                       }};
  ReplayChartState(table, stream, std::size_t(size), &trailing);
  // Without stored panes ShowDefaultSubIndicator has already set this count.
  if (storedPanes) m_nRequestedPanes = GetVisiblePaneCount();
}

// The size must match what SaveState writes to a buffer. Each record costs 12 bytes beside its
// data: 52 + 12 for the settings and 5 x (24 + 12) for the panes make 244, and an overlay takes 4
// + 12 = 16. Names and line texts add two bytes per character and two more, so a sub set named
// MACD takes 8 + 22 = 30.
int CKLineWnd::GetStateSize(BOOL full) const {
  int size = 244;
  if (full) size += 16 * int(m_overlays.size());
  for (const auto& set : m_mainSets) size += 2 * set->name.GetLength() + 18;
  for (const auto& set : m_subSets) size += 2 * set->name.GetLength() + 22;
  if (full && m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_ppDrawLineMgrs[i])
        for (const DrawLineItem& line : m_ppDrawLineMgrs[i]->m_lines) size += 2 * line.text.GetLength() + 158;
  return size;
}

// With no buffer the state goes to the shared snapshot, without overlays and drawn lines, so a new
// window does not inherit them. With a buffer both are added. The copy at the end checks no
// length, so the caller must provide GetStateSize(TRUE) bytes.
void CKLineWnd::SaveState(std::uint8_t* buffer) {
  ChartStateWriter out;
  {
    ByteWriter w;
    // These thirteen values are read back by position in ApplySettingsField. A value inserted in
    // the middle would shift the meaning of those after it in streams already stored.
    for (int v : {m_nPeriod, m_nBarWidth, 0, m_nKlineType, int(m_bReverse), int(m_bSubReverse), m_nCoordinateType,
                  int(m_bIndicatorOverlay), int(m_bCrossCursor), m_nCustomMinutes, m_nCustomHours, m_nCustomDays,
                  int(m_bLinkage)})
      w.I32(v);
    out.Record(kSettingsField, w.Take());
  }
  for (int i = 0; i < kPaneCount; ++i) {
    ByteWriter w;
    w.I32(i);
    w.I32(m_panes[std::size_t(i)]->shown ? 1 : 0);
    w.F64(m_panes[std::size_t(i)]->weight);
    w.Zeros(8);
    out.Record(kPaneField, w.Take());
  }
  RecordMainIndicatorNames(out, kMainIndicatorField, m_mainSets);
  RecordSubIndicatorNames(out, kSubIndicatorField, m_subSets, kPaneCount - 1);
  if (!buffer) {
    KLineWndShared& shared = Shared();
    shared.snapshot = out.Take();
    ++shared.snapshotCount;
    return;
  }
  for (const auto& overlay : m_overlays) {
    ByteWriter w;
    w.I32(overlay->productId);
    out.Record(kOverlayField, w.Take());
  }
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_ppDrawLineMgrs[i])
        for (const DrawLineItem& line : m_ppDrawLineMgrs[i]->m_lines)
          out.Record(kLineField, EncodeDrawLineRecord(line, i), StateNameBytes(line.text));
  const StateStream& bytes = out.Bytes();
  std::copy(bytes.begin(), bytes.end(), buffer);
}

void CKLineWnd::SetPeriod(int kind, BOOL takeCustomN) {
  // An unknown kind or a custom count below 1 would make a bar zero seconds long.
  if (GetPeriodSeconds(kind, 1) == 0) {
    WriteLog(3, u"CKLineWnd::SetPeriod unknown kind %d, day period taken.", kind);
    kind = klineperiod::kDay;
  }
  // A custom period goes on even when its kind is unchanged, because its count may be new: going
  // from 10 to 20 minutes keeps kind 16.
  if (kind == m_nPeriod && !IsCustomKind(kind)) return;
  m_nPeriod = kind;
  int taken = 0;
  if (takeCustomN && IsCustomKind(kind)) {
    taken = ConfigCustomN(kind);
    if (kind == klineperiod::kCustomMinutes) m_nCustomMinutes = taken;
    else if (kind == klineperiod::kCustomHours) m_nCustomHours = taken;
    else m_nCustomDays = taken;
  }
  if (IsCustomKind(kind) && CustomN(kind) < 1) {
    // The configured count may itself be below 1, so 1 is the last resort. The count is put right
    // before SaveState and LoadKLines read it.
    const int n = std::max(ConfigCustomN(kind), 1);
    WriteLog(3, u"CKLineWnd::SetPeriod count %d of kind %d below 1, %d taken.", CustomN(kind), kind, n);
    if (kind == klineperiod::kCustomMinutes) m_nCustomMinutes = n;
    else if (kind == klineperiod::kCustomHours) m_nCustomHours = n;
    else m_nCustomDays = n;
    if (taken) taken = n;
  }
  SaveState();
  ReloadPaneLines(m_ppDrawLineMgrs, kPaneCount, false);
  if (m_pTitleWnd) {
    m_pTitleWnd->RelayoutForMode();
    m_pTitleWnd->SetPeriodCaption(kind, taken);
  }
  // The anchor is a time picked under the old period. Clearing it makes the load below start from
  // the newest bars.
  ResetAnchor();
  if (LoadKLines(0, TRUE, TRUE, FALSE)) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::SetKlineType(int type) {
  if (type < 0 || type > 6) return;
  m_nKlineType = type;
  SaveState();
  ResetPaneTitles();
  // The key must be written as well as the snapshot: ApplySettingsField lets the key win, so the
  // old type would come back with the next replay.
  SetChartInt(m_nChartSlot, u"KlineType", type);
}

void CKLineWnd::SetCoordinateType(int type) {
  if (type < 0 || type > 2) return;
  m_nCoordinateType = type;
  SaveState();
  if (HasBars()) RescalePane(0);
  ResetPaneTitles();
  // The log axis lasts until the program ends: only the view's saved state keeps it.
  if (type == 0 || type == 1) SetChartInt(m_nChartSlot, u"CoordinateType", type);
}

void CKLineWnd::SetCoordinateReverse(BOOL reverse) {
  // Turning the axis over does not change its range, so the pane is not rescaled. The main pane's
  // drawn lines do get their points computed again.
  m_bReverse = reverse;
  SaveState();
  if (m_ppDrawLineMgrs && m_ppDrawLineMgrs[0]) m_ppDrawLineMgrs[0]->UpdateLinePoints();
  ResetPaneTitles();
  SetChartFlag(m_nChartSlot, u"CoordinateReverse", reverse != FALSE);
}

void CKLineWnd::SetSubCoordinateReverse(BOOL reverse) {
  m_bSubReverse = reverse;
  SaveState();
  ResetPaneTitles();
  SetChartFlag(m_nChartSlot, u"FuTuCoordinateReverse", reverse != FALSE);
}

// --- the chart contract

void CKLineWnd::SetActive(BOOL active) {
  // The flag must be set before the load, since LoadKLines drops the bars and returns at once
  // while the window is inactive. Going inactive stops the animation and cancels the running
  // request.
  m_bActive = active;
  if (!active) m_loading.Stop();
  if (active && m_bData) {
    if (LoadKLines(0, TRUE, TRUE, FALSE)) BuildCursorInfo();
    ResetPaneTitles();
    return;
  }
  if (!active && m_bData) {
    CodeDictItem dict;
    if (KLineDataPort().GetOneDict(m_nId, &dict)) CancelRequest();
  }
}

void CKLineWnd::SetProduct(int productId, BOOL keepState) {
  m_bData = TRUE;
  m_nId = productId;
  m_nDigits = KLineDataPort().GetSymbolDigits(productId);
  // LoadKLines only widens the axis, so it goes back to its base width here. Otherwise a product
  // with short prices would keep the width of an earlier one with long prices.
  m_nValueAxisWidth = kAxisWidth;
  // A product cannot be an overlay on itself, so an overlay equal to the new product goes. The
  // selection is cleared before the erase, which frees the entry it points to, and the loop stops
  // right after, because the erase makes the iterator invalid. When no overlay is left the axis
  // returns to plain prices.
  for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it) {
    if ((*it)->productId != productId) continue;
    if (m_pSelectedOverlay == it->get()) m_pSelectedOverlay = nullptr;
    m_overlays.erase(it);
    if (m_overlays.empty()) m_nCoordinateType = klinetype::kCoordPrice;
    break;
  }
  ReloadPaneLines(m_ppDrawLineMgrs, kPaneCount, keepState != FALSE);
  LoadReferenceLines();
  ResetAnchor();
  if (LoadKLines(0, TRUE, TRUE, FALSE)) BuildCursorInfo();
  if (m_pOrderLines) m_pOrderLines->Reload(productId);
  ResetPaneTitles();
}

void CKLineWnd::UpdateData(int nID, BOOL bActive) {
  WriteLog(5, u"CKLineWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", nID, int(bActive), int(m_bData),
           m_nId);
  // An id of -1 names no single product: the window's own bars are loaded, and the overlays are
  // loaded without being renewed.
  if (nID == -1) {
    if (LoadKLines(0, bActive, FALSE, FALSE)) BuildCursorInfo();
    ResetPaneTitles();
    return;
  }
  if (m_bData && nID == m_nId) {
    UpdateOwnBars(bActive);
    return;
  }
  for (const auto& overlay : m_overlays)
    if (overlay->productId == nID) {
      // Only the overlay's bars are loaded. The main pane shares its range with them, so it is
      // rescaled, while the sub-panes keep theirs.
      LoadOverlayBars(nID, bActive);
      if (HasBars()) RescalePane(0);
      ResetPaneTitles();
      return;
    }
}

// Zero means there is no day under the cursor: another period, no cross cursor, no bars, or a
// place outside them.
std::uint32_t CKLineWnd::GetCursorDayTime() const {
  if (m_nPeriod != klineperiod::kDay && m_nPeriod != klineperiod::kWeek && m_nPeriod != klineperiod::kMonth) return 0;
  if (!m_bCrossCursor || !HasBars() || m_nMouseX < 0) return 0;
  int pane = 0, part = 0;
  if (!HitTest(m_nMouseX, m_nMouseY, &pane, &part) || part != 3) return 0;
  const int index = XToIndex(m_nMouseX);
  // Indexes count from the start of the bar buffer, not of the screen. With windowStart 100 and 50
  // bars, 100 to 149 are valid, and 150, in the blank space on the right, gives 0.
  if (index < m_kline.windowStart || index >= m_kline.windowStart + BarCount()) return 0;
  return Bar(index).time;
}

bool CKLineWnd::PaneRepaintsWhole(int pane) const {
  auto flagged = [](const IndicatorResultSet& set) {
    // Both limits are needed: a lineCount above kMaxLines would otherwise read past the lines
    // array.
    for (int i = 0; i < set.lineCount && i < IndicatorResultSet::kMaxLines; ++i)
      if (set.lines[std::size_t(i)].noIncremental) return true;
    return false;
  };
  if (pane == 0) {
    for (const auto& set : m_mainSets)
      if (flagged(*set)) return true;
    return false;
  }
  return flagged(*m_subSets[std::size_t(pane - 1)]);
}

// New data for the product: when only the newest bars changed and no pane's range moved, only
// the last two bar slots of each pane are repainted, with the rectangles of the markers, price
// lines and tags before and after the load.
void CKLineWnd::UpdateOwnBars(BOOL bActive) {
  const bool noOverlay = m_overlays.empty();
  const int oldCount = m_kline.count;
  // The time of the first visible bar tells after the load whether the window has scrolled. If it
  // has, the bars stand in other places and a partial repaint would be wrong.
  const std::uint32_t oldFirst = oldCount > 1 ? Bar(m_kline.windowStart).time : 0;
  double oldMin[kPaneCount] = {}, oldMax[kPaneCount] = {}, oldFirstGrid[kPaneCount] = {}, oldStep[kPaneCount] = {};
  int oldGrids[kPaneCount] = {};
  std::vector<RECT> layer1, layer2;
  if (noOverlay) {
    for (int i = 0; i < kPaneCount; ++i) {
      const KLinePane& pane = *m_panes[std::size_t(i)];
      oldMin[i] = pane.minimum;
      oldMax[i] = pane.maximum;
      oldGrids[i] = pane.gridCount;
      oldFirstGrid[i] = pane.firstGrid;
      oldStep[i] = pane.gridStep;
    }
    // The old rectangles must be taken before the load, while the old prices are still there. The
    // same calls after it add the new ones to the same lists, so a tag that moved is wiped from
    // its old place and drawn at its new one.
    CollectExtremeMarkerRects(layer1);
    CollectPriceLineRects(layer2);
  }
  if (LoadKLines(0, bActive, TRUE, FALSE)) BuildCursorInfo();
  if (!m_bFirstDataSeen && HasBars()) {
    m_bFirstDataSeen = 1;
    RecalcAllIndicators();
    ResetPaneTitles();
  }
  // A partial repaint needs the same first bar, at least two old bars, no overlay before or after
  // the load, and a screen. In other cases the whole window is repainted.
  if (!noOverlay || !m_overlays.empty() || oldCount <= 1 || !HasBars() || Bar(m_kline.windowStart).time != oldFirst ||
      !m_pScreen) {
    ResetPaneTitles();
    return;
  }
  const int digits = m_nCoordinateType == klinetype::kCoordPercent ? 2 : m_nDigits;
  // The tolerance is a hundredth of the last shown digit: with 2 digits it is 0.0001. Rounding
  // noise in the doubles thus does not count as a moved range.
  const double tolerance = std::pow(10.0, -(digits + 2));
  std::vector<RECT> layer0;
  for (int i = 0; i < kPaneCount; ++i) {
    KLinePane& pane = *m_panes[std::size_t(i)];
    if (!pane.shown) continue;
    // Grid rows that moved (a range or a height another pane count gave) repaint the pane whole:
    // a column of new rows beside old ones is what the user would see.
    const bool steady = std::fabs(pane.minimum - oldMin[i]) <= tolerance &&
                        std::fabs(pane.maximum - oldMax[i]) <= tolerance && pane.gridCount == oldGrids[i] &&
                        std::fabs(pane.firstGrid - oldFirstGrid[i]) <= tolerance &&
                        std::fabs(pane.gridStep - oldStep[i]) <= tolerance && !PaneRepaintsWhole(i);
    if (steady) {
      // With windowStart 100, 50 old bars and 51 new ones, the strip runs from half a bar width
      // past IndexToX(148) to IndexToX(151). It so holds the former newest bar 149, whose close
      // may have changed, and the added bar 150.
      const int from = IndexToX(m_kline.windowStart + oldCount - 2) + m_nBarWidth / 2;
      const int to = IndexToX(m_kline.windowStart + m_kline.count);
      layer0.push_back(RECT{from, GetPlotTop(i), to, GetPlotTop(i) + GetPlotHeight(i)});
      // Only a mark of -2 is replaced. A mark of -1 asks for the whole pane, and overwriting it
      // would lose a full repaint that is still to come.
      if (pane.repaintMark == -2) pane.repaintMark = oldCount - 2;
    } else {
      layer0.push_back(RECT{0, GetPaneTop(i), m_nWidth, GetPaneTop(i) + pane.height});
      pane.repaintMark = -1;
    }
  }
  CollectExtremeMarkerRects(layer1);
  CollectPriceLineRects(layer2);
  // The titles' values and the cursor's box may read the bars that changed (the cursor on the
  // newest bar): they repaint with them, or they would keep the old close until the next move.
  if (m_bCrossCursor) CollectTitleValueRects(layer2);
  CollectCursorBoxRect(layer2);
  if (!m_pScreen->FindNode(this)) return;
  for (const RECT& r : layer0) m_pScreen->InvalidateChild(0, this, &r);
  for (const RECT& r : layer1) m_pScreen->InvalidateChild(1, this, &r);
  for (const RECT& r : layer2) m_pScreen->InvalidateChild(2, this, &r);
}

// Does more than its name says: each shown pane is marked for a full redraw, and the window's
// whole layer 0 is invalidated. Callers use it after a load whether or not that load succeeded.
void CKLineWnd::ResetPaneTitles() {
  for (auto& pane : m_panes)
    if (pane->shown) pane->repaintMark = -1;
  if (m_pScreen && m_pScreen->FindNode(this)) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CKLineWnd::OnColoursChanged() {
  if (!m_bData) return;
  // A full load is needed because line colours are assigned in RunSet, right after a formula has
  // run.
  if (LoadKLines(0, TRUE, TRUE, FALSE)) BuildCursorInfo();
  ResetPaneTitles();
}

// --- panes

int CKLineWnd::GetVisiblePaneCount() const { return CountShownPanes(m_panes); }

int CKLineWnd::FirstShownSubPane() const { return FirstShownPane(m_panes); }

void CKLineWnd::ShowSplitters() { ShowPaneSplitters(m_panes, m_pScreen); }

void CKLineWnd::SetPaneCount(int n) {
  n = std::clamp(n, 1, kPaneCount);
  if (n == GetVisiblePaneCount()) return;
  std::vector<CString> used;
  for (int i = 1; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown) used.push_back(m_subSets[std::size_t(i - 1)]->name);
  ShowPaneCount(m_panes, n, used, KLineDataPort().CopyFormulaList(),
                [this](int pane, const CString& formula) { SetSubIndicator(pane, formula); });
  // A selection or current pane must not stay on a pane that is now hidden, so both are dropped or
  // moved before the state is saved and the panes are laid out.
  if (m_nSelectedPane >= 0 && !m_panes[std::size_t(m_nSelectedPane)]->shown) {
    m_nSelectedPane = -1;
    m_pSelectedSet = nullptr;
  }
  if (m_nCurrentSubPane < 1 || !m_panes[std::size_t(m_nCurrentSubPane)]->shown) m_nCurrentSubPane = FirstShownSubPane();
  m_nRequestedPanes = n;
  SaveState();
  ShowSplitters();
  LayoutPanes();
  // The main pane's grid rows follow its new height.
  if (HasBars()) RescalePane(0);
  for (int i = 1; i < kPaneCount; ++i) {
    if (!m_panes[std::size_t(i)]->shown || !HasBars()) continue;
    // LoadKLines runs the formulas of shown panes only, so a pane that has just appeared has no
    // values for the present bars until it is run here. Its range is computed after that.
    RunSubPane(i);
    RelayoutSubTitle(i);
    RescalePane(i);
  }
  ResetPaneTitles();
}

void CKLineWnd::ShowPane(int pane, BOOL show) {
  if (pane < 0 || pane >= kPaneCount) return;
  KLinePane& p = *m_panes[std::size_t(pane)];
  // BOOL can hold any nonzero value, so both sides are reduced to bool before they are compared.
  if (bool(p.shown) == bool(show)) return;
  p.shown = show ? TRUE : FALSE;
  SaveState();
  if (pane > 0 && m_pScreen && m_pScreen->FindNode(&p.splitter)) m_pScreen->ShowChild(&p.splitter, p.shown);
  if (!show) {
    if (pane == 0) m_pSelectedOverlay = nullptr;
    if (m_nSelectedPane == pane) {
      m_nSelectedPane = -1;
      m_pSelectedSet = nullptr;
    }
    if (m_nCurrentSubPane == pane) m_nCurrentSubPane = FirstShownSubPane();
  }
  LayoutPanes();
}

// --- bars and indicators

BOOL CKLineWnd::RunSet(IndicatorResultSet* set) {
  // Without bars or a formula name, and after a failed run, the set is emptied, so the pane does
  // not go on showing values that belong to other bars.
  if (!HasBars() || set->name.IsEmpty()) {
    set->Clear();
    return FALSE;
  }
  const KLineBar* bars = m_kline.bars.empty() ? nullptr : m_kline.bars.data();
  const int first = m_kline.windowStart;
  // The formula gets the whole buffer, not just the visible part. The window is given as a start
  // and an end one past the last bar: windowStart 100 with 50 bars passes 100 and 150.
  if (!KLineDataPort().RunFormula(set->name, bars, m_kline.capacity, m_nPeriod, first, first + m_kline.count,
                                  m_kline.firstValid, set)) {
    set->Clear();
    return FALSE;
  }
  AssignLineColours(set);
  return TRUE;
}

void CKLineWnd::RunSubPane(int pane) { RunSet(m_subSets[std::size_t(pane - 1)].get()); }

void CKLineWnd::RecalcAllIndicators() {
  for (int i = 1; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown) {
      RunSubPane(i);
      RelayoutSubTitle(i);
    }
  for (auto& set : m_mainSets) RunSet(set.get());
  RelayoutMainTitle();
}

void CKLineWnd::AssignLineColours(IndicatorResultSet* set) { AssignDefaultLineColours(set); }

void CKLineWnd::ResetAnchor() {
  // A linkage step still waiting is dropped, so this return to the newest bars does not move the
  // linked windows.
  if (m_bLinkage && m_bLinkagePending) m_bLinkagePending = FALSE;
  m_bAlign = FALSE;
  m_nAnchorTime = 0;
  m_bExclusive = FALSE;
  m_bForward = FALSE;
}

RECT CKLineWnd::AnimationRect() const {
  const SIZE size = m_loading.GetImageSize();
  // Centres the image in the window: a width of 800 and an image 100 wide give x = 350.
  const int x = (m_nWidth - size.cx) / 2, y = (m_nHeight - size.cy) / 2;
  return RECT{x, y, x + size.cx, y + size.cy};
}

void CKLineWnd::StartLoadingAnimation() {
  if (m_pScreen && m_pScreen->m_hWnd && m_pScreen->FindNode(this)) {
    const RECT r = AnimationRect();
    POINT at{};
    // AnimationRect counts from the chart's own corner, while the animation draws on the host
    // window, so the corner is converted and the size kept.
    m_pScreen->ChildToHost(&at, this, r.left, r.top);
    const RECT host{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)};
    m_loading.SetTargetRect(m_pScreen->m_hWnd, &host);
  }
  m_loading.Play();
}

BOOL CKLineWnd::LoadKLines(int mode, BOOL newRequest, BOOL renewOverlays, BOOL storeOnly) {
  // An outside caller passes mode 0; mode 1 is the second pass this method starts itself on a
  // short screen. TRUE means the bars, formulas and ranges are ready, and only then do callers
  // build the cursor information.
  if (!m_bActive) {
    m_kline.count = -1;
    return FALSE;
  }
  // With a capacity of 120 and 10 blank bars, 110 are asked for. If the anchor bar is to be left
  // out it is 111, so that 110 remain once it is taken off.
  int n = std::max(GetBarCapacity() - m_nRightBlankBars, 1);
  if (m_bExclusive) ++n;
  RequestSlot slot;
  if (newRequest) {
    // The old id travels so that the store cancels it; the window keeps the new one.
    slot.activeId = m_nRequestId;
    slot.cancelWord = CancelKey();
    slot.nextId = NextMarketRequestId();
    m_nRequestId = slot.nextId;
  }
  IKLineDataPort& port = KLineDataPort();
  // The sign gives the direction from the anchor time: a positive count goes forward, a negative
  // one back.
  const bool ok = port.GetOneKLine(m_nId, m_nPeriod, std::uint32_t(m_nAnchorTime), m_bForward ? n : -n, &m_kline,
                                   &slot, newRequest != FALSE, CustomN(m_nPeriod), storeOnly ? 1 : 0, m_bAlign != FALSE);
  // Having no bars is treated as still loading: the animation starts, and a later UpdateData for
  // this product tries again.
  if (!ok || m_kline.count <= 0) {
    m_kline.count = -1;
    StartLoadingAnimation();
    return FALSE;
  }
  m_quote.valid = port.GetOneMarket(m_nId, &m_quote) ? 1 : 0;
  // A price label cut at the window's edge reads as another price: the axis widens to the widest
  // price of these bars and the quote, and the screen is read again for the narrower plot.
  double low = m_kline.minLow, high = m_kline.maxHigh;
  // Prices that are not finite, carry no value or round to zero are left out, because a zero would
  // pull the low end down to 0.
  if (m_quote.valid)
    for (float price : {m_quote.last, m_quote.buyPrice, m_quote.sellPrice})
      if (std::isfinite(price) && !IsNoValue(price) && std::fabs(RoundFloat(4, price)) > 0.00001f)
        low = std::min(low, double(price)), high = std::max(high, double(price));
  // The axis only grows here and the condition needs a greater width, so the repeated call ends as
  // soon as the labels fit. It makes no new request, since the one for these bars has just gone
  // out.
  if (const int fitted = ValueAxisWidthFor(low, high); fitted > m_nValueAxisWidth) {
    m_nValueAxisWidth = fitted;
    return LoadKLines(mode, FALSE, renewOverlays, storeOnly);
  }
  if (mode == 0 && m_kline.count < n && m_nAnchorTime != 0) {
    // A short screen at either end of the history: load once more from its other side.
    m_bSavedAlign = m_bAlign;
    m_nSavedAnchorTime = m_nAnchorTime;
    m_bSavedExclusive = m_bExclusive;
    m_bAlign = FALSE;
    // If a forward load asks for 110 bars and gets 40, the last of those 40 becomes the anchor and
    // the second pass goes back from it. Mode 1 keeps that pass from turning round again if the
    // history is shorter than the screen.
    const int edge = m_bForward ? m_kline.windowStart + m_kline.count - 1 : m_kline.windowStart;
    m_nAnchorTime = std::int32_t(Bar(edge).time);
    m_bExclusive = FALSE;
    m_bForward = !m_bForward;
    return LoadKLines(1, FALSE, TRUE, storeOnly);
  }
  if (mode == 1) {
    // The second pass changed the anchor only for its own load. Putting anchor and direction back
    // makes a later reload start from the place that was asked for.
    m_bAlign = m_bSavedAlign;
    m_nAnchorTime = m_nSavedAnchorTime;
    m_bExclusive = m_bSavedExclusive;
    m_bForward = !m_bForward;
  } else if (m_bExclusive && m_kline.count > 1) {
    // The anchor bar itself is not shown.
    if (m_bForward) ++m_kline.windowStart;
    // Going forward the anchor is the first bar, so the start moves as well: 100 with 111 bars
    // becomes 101 with 110. Going back it is the last bar, and the smaller count alone removes it.
    --m_kline.count;
    --m_kline.total;
  }
  // At the newest bars the anchor is dropped, so later loads follow the market instead of staying
  // at a fixed time. The last price may lie outside the range of the loaded bars, so high and low
  // are stretched to hold it.
  if (m_kline.atNewest) {
    m_bAlign = FALSE;
    m_nAnchorTime = 0;
    m_bExclusive = FALSE;
    m_bForward = FALSE;
    const float last = m_quote.last;
    if (m_quote.valid && std::isfinite(last) && std::fabs(RoundFloat(4, last)) > 0.00001f) {
      m_kline.maxHigh = std::max(m_kline.maxHigh, last);
      m_kline.minLow = std::min(m_kline.minLow, last);
    }
  }
  for (int i = 1; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown) RunSubPane(i);
  // The runs may list other lines than the titles hold (none before the first bars came).
  RelayoutSubTitles();
  // The formulas run before the panes are rescaled, so the ranges are computed from the new
  // results and not the previous ones.
  for (auto& set : m_mainSets) RunSet(set.get());
  for (int i = 0; i < kPaneCount; ++i) RescalePane(i);
  if (!m_overlays.empty()) {
    // Overlays come after the window's own bars, and the main pane is then rescaled once more with
    // them. An overlay of the window's own product is not renewed, since its bars have just been
    // loaded.
    for (const auto& overlay : m_overlays)
      LoadOverlayBars(overlay->productId, renewOverlays && overlay->productId != m_nId);
    RescalePane(0);
  }
  m_loading.Stop();
  FollowLinkage();
  return TRUE;
}

void CKLineWnd::FollowLinkage() {
  // A follower's load comes back into this method for that window, and returns here unless the
  // follower has a linkage step of its own waiting.
  if (!m_bLinkage || !m_bLinkagePending || !HasBars()) return;
  const std::uint32_t first = Bar(m_kline.windowStart).time;
  // Copy: a follower's load may not change the list, but it must not be walked while it could.
  const std::vector<CKLineWnd*> live = Shared().liveWindows;
  for (CKLineWnd* other : live) {
    if (other == this || !other->m_bLinkage || !other->m_bData || other->m_nId != m_nId) continue;
    // A window already anchored at this time is skipped, which also keeps two windows from passing
    // the same step back and forth. Day and longer periods do not follow.
    if (std::uint32_t(other->m_nAnchorTime) == first || IsDayOrLonger(other->m_nPeriod)) continue;
    const bool samePeriod = other->m_nPeriod == m_nPeriod && other->CustomN(m_nPeriod) == CustomN(m_nPeriod);
    // With another period the time can fall inside a bar, as 10:35 does in an hourly chart, so the
    // load is asked to align it. With the same period and count the time is that of a bar already.
    other->m_bAlign = samePeriod ? FALSE : TRUE;
    other->m_nAnchorTime = std::int32_t(first);
    other->m_bExclusive = FALSE;
    other->m_bForward = TRUE;
    if (other->LoadKLines(0, TRUE, TRUE, FALSE)) other->BuildCursorInfo();
    other->ResetPaneTitles();
  }
  m_bLinkagePending = FALSE;
}

void CKLineWnd::ZoomIn() {
  // Zooming in stops at the widest bar, or once 10 bars or fewer fit the window.
  if (!m_bData || m_nBarWidth >= kMaxBarWidth || GetBarCapacity() <= 10) return;
  m_nBarWidth += 2;
  // The gap follows the width: going from 5 to 7 changes it from 2 to 3. The state is saved before
  // the load, so the new width is kept even if no bars come.
  m_nBarGap = m_nBarWidth / 2;
  SaveState();
  if (LoadKLines(0, TRUE, TRUE, TRUE)) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::ZoomOut() {
  // The width ends at 1, where the gap is 0 and the bars touch. Going below would leave bars
  // without a width.
  if (!m_bData || m_nBarWidth <= 1) return;
  m_nBarWidth -= 2;
  m_nBarGap = m_nBarWidth / 2;
  SaveState();
  if (LoadKLines(0, TRUE, TRUE, TRUE)) BuildCursorInfo();
  ResetPaneTitles();
}
