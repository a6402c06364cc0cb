// CKLineWnd: the candlestick chart of a K-line view: one product in one period as bars in a main
// pane with up to four indicator sub-panes, superimposed products, main-pane indicators, drawn
// lines and order lines. The view creates it on its screen and drives it through SetActive,
// SetProduct and UpdateData; the chart chrome calls its period, zoom and indicator setters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chartbase/ChartPane.h"
#include "chartbase/ChartShared.h"
#include "chartbase/ChartStateStream.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "chartwnd/VirtualWnd.h"
#include "controls/GifPlayer.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketData.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/Font.h"

class CFormularContent;
class CImageObj;
class CKLineOrderLines;
class CKlineDrawLineMgr;
class CTitleWnd;
class CZhiBiaoSwitchWnd;

// Period kinds as stored per window and passed to the K-line store.
namespace klineperiod {
inline constexpr int kMinute1 = 35, kMinute3 = 36, kMinute5 = 1, kMinute15 = 2, kMinute30 = 3, kMinute60 = 4,
                     kHour2 = 37, kHour4 = 38, kDay = 5, kWeek = 6, kMonth = 7, kYear = 8, kCustomDays = 15,
                     kCustomMinutes = 16, kCustomHours = 17;
}  // namespace klineperiod

// K-line types (drawing styles) and coordinate types.
namespace klinetype {
inline constexpr int kCandle = 0, kBar = 1, kTower = 2, kOpen = 3, kClose = 4, kHigh = 5, kLow = 6;
inline constexpr int kCoordPrice = 0, kCoordPercent = 1, kCoordLog = 2;
}  // namespace klinetype

// A superimposed product and its bars.
struct OverlayEntry {
  int productId = 0;
  KLineResult series;
  int requestId = 0;
};

// One mark of the time strip under the main pane: the first label at the left, a short week tick
// of daily bars, a period boundary with its label and grid line, or a boundary whose label would
// pass the plot's right edge (the tick alone).
struct TimeStripMark {
  enum Kind { kFirstLabel, kWeekTick, kLabelled, kTickOnly };
  int x = 0;
  Kind kind = kFirstLabel;
  CString text;
};
// The time strip's marks for bars of `periodKind` with these dates (the user's zone) and bar
// centres: minute and hour bars label new days, daily bars months (with week ticks), weekly bars
// quarters, monthly bars years; a mark starting left of the previous label's end is left out.
std::vector<TimeStripMark> PlanTimeStrip(int periodKind, const std::vector<DateParts>& dates,
                                         const std::vector<int>& centres, int left, int plotRight,
                                         const std::function<int(const CString&)>& textWidth);

// The cursor's read-outs on the axes: the value tag of the pane under the cursor and the time tag
// of the bar under it, each with its box (the painted rectangle) or not shown.
struct CursorTags {
  int pane = -1;
  bool valueShown = false;
  bool timeShown = false;
  CString valueText, timeText;
  RECT valueRect{}, timeRect{};
};

class CKLineWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler, public IKLineChart {
 public:
  static constexpr int kPaneCount = 5;
  static constexpr int kAxisWidth = 60;      // the value axis at the right edge, at its narrowest
  static constexpr int kTimeStripHeight = 15;
  static constexpr int kBottomRows = 16;     // rows under the panes, given to none while there is room
  static constexpr int kTitleRow = 13;
  static constexpr int kMinPaneHeight = 34;
  static constexpr int kMaxBarWidth = 65;
  static constexpr int kDefaultRightBlank = 20;
  static constexpr UINT kReloadTimer = 0;    // 500 ms: reload after a width change
  static constexpr UINT kAnimationTimer = 1; // 100 ms: the loading animation's frame

  CKLineWnd();
  ~CKLineWnd() override;
  CKLineWnd(const CKLineWnd&) = delete;
  CKLineWnd& operator=(const CKLineWnd&) = delete;

  // --- the chart contract the view drives
  virtual void SetActive(BOOL active);
  // Shows a product; keepState keeps the drawn lines of a restored layout (each pane's file wins).
  virtual void SetProduct(int productId, BOOL keepState);
  // Data arrived (0x401): -1 reloads, the window's product reloads and repaints, an overlay
  // product reloads that overlay; other ids are ignored.
  virtual void UpdateData(int nID, BOOL bActive);

  // --- settings (each change snapshots the settings and repaints)
  // Same non-custom kind: nothing. Custom kinds apply again; takeCustomN reads N from CConfig.
  void SetPeriod(int kind, BOOL takeCustomN) override;
  void SetKlineType(int type);        // 0..6
  void SetCoordinateType(int type);   // 0..2; only 0 and 1 are kept in setting.ini
  void SetCoordinateReverse(BOOL reverse);
  void SetSubCoordinateReverse(BOOL reverse);
  int GetPeriodKind() const override { return m_nPeriod; }

  // --- panes
  int GetVisiblePaneCount() const override;
  // 1..5 panes shown; new sub-panes get unused enabled formulas in registry order.
  virtual void SetPaneCount(int n);
  void ShowPane(int pane, BOOL show);
  // Marks every shown pane for a full repaint and invalidates layer 0.
  virtual void ResetPaneTitles();
  virtual void OnColoursChanged();

  // --- bars
  // Fills the main series from the store: TRUE when bars are present.
  BOOL LoadKLines(int mode, BOOL newRequest, BOOL renewOverlays, BOOL storeOnly);
  virtual void ResetAnchor();
  // Bars 2 pixels wider (up to 65, while more than 10 fit) or narrower (down to 1).
  void ZoomIn() override;
  void ZoomOut() override;
  // Moves the anchor and loads; FALSE when the anchor is unchanged or no bars came.
  BOOL ScrollTo(std::uint32_t anchor, BOOL exclusive, BOOL forward);
  // Half and whole pages toward older (left) or newer bars; the right pages stop at the newest bar.
  void ScrollHalfPageLeft() override;
  void ScrollHalfPageRight() override;
  void ScrollPageLeft();
  void ScrollPageRight();
  // 0 or 20 empty slots right of the newest bar (the caller lays the panes out and repaints).
  void SetRightBlankBars(int n);
  // This window leads the time linkage of its product's windows until its next load.
  void MarkLinkagePending();
  // Superimposes another product in percent mode ("OverlayID" remembers it).
  virtual void SetOverlay(int productId);
  void ClearOverlays();
  void RemoveSelectedOverlay();
  // Bars of the overlay over the main bars' time span, stepping back until the store has some.
  void LoadOverlayBars(int productId, BOOL newRequest);
  // Whether two dates (split in the user's zone) lie in one week.
  static BOOL IsSameWeek(const DateParts& a, const DateParts& b);

  // --- indicators
  // A main-pane formula goes to the main list, any other to the current sub-pane.
  void SelectIndicator(const CString& name) override;
  void RemoveMainIndicator(const CString& name) override;
  virtual void DeleteSelectedIndicator();
  virtual void SetIndicatorOverlay(BOOL overlay);
  virtual void RecalcCurrentIndicator();
  // Runs every shown sub-pane's indicator and every main-pane indicator over the shown bars.
  void RecalcAllIndicators();
  // Formulas were edited (kind 24): vanished ones leave their panes and the main list.
  virtual void OnFormulasChanged();
  std::vector<CString> CopyMainIndicators() const override;
  // The current sub-pane's indicator ("" without one) and the selected set's name ("" without one).
  CString GetSelectedIndicatorName() const override;
  virtual CString GetCurrentFormulaName() const;
  // The indicator strip's state: a change repaints the titles.
  void NotifyStripChanged(int state) override;
  // The main-pane names of [klineChart] ZhuTuZhiBiao<slot> when customised; the names are written back.
  void LoadMainIndicators();

  // --- the saved state (a stream of self-describing records, see ChartStateStream.h)
  // A layout's stream: main sets freed, the settings replayed, a snapshot.
  void ApplyState(const std::uint8_t* stream, int size);
  // Applies the records of a stream; a damaged record ends it, unknown ones are skipped. A page's
  // stream (`storedPanes`) shows the sub-panes it holds, with their indicators; otherwise the
  // panes reset to the price pane and the default sub-pane.
  void ReplayState(const std::uint8_t* stream, int size, bool storedPanes = false);
  // The stream's bytes; with drawn lines and overlays when `full`.
  int GetStateSize(BOOL full) const;
  // Into `buffer` (the full stream, GetStateSize(TRUE) bytes) or, with null, as the class snapshot
  // that later windows start from.
  void SaveState(std::uint8_t* buffer = nullptr);
  void SaveMainIndicatorNames();
  // The sub-pane names of [klineChart] FuTuZhiBiao<slot>_<pane> that name a registered formula;
  // the other shown sub-panes as SettleRestoredSubPanes leaves them.
  virtual void LoadSubIndicators();
  // The names of the shown sub-panes into those keys, so that they come back in the same panes.
  void SaveSubIndicators();
  // The formula parameter set of the window's period: 0..13, 14 for other kinds.
  int GetParamSetIndex() const;
  // Colour manager entries 72 + i for lines 0..5 and 80 for later lines that have none.
  static void AssignLineColours(IndicatorResultSet* set);
  // Seconds per bar of a period kind (N for the custom kinds); 0 for an unknown kind.
  static int GetPeriodSeconds(int kind, int n);

  // --- geometry: every pixel of the chart is placed through these
  int GetKLineLeftAxisWidth() const;
  // The plot ends one pixel left of the value axis.
  int GetKLinePlotRight() const { return m_nWidth - m_nValueAxisWidth - 1; }
  int GetKLineValueAxisLeft() const { return m_nWidth - m_nValueAxisWidth; }
  // How wide the value axis must be for the price labels and tags of values from `low` to `high`
  // in the product's digits: the widest label with its margins, never under kAxisWidth.
  int ValueAxisWidthFor(double low, double high) const;
  int GetKLineValueAxisRight() const { return m_nWidth; }
  // Left x of the bar slot of buffer index `index`; the bar's centre is bar width / 2 further.
  int IndexToX(int index) const;
  // The buffer index under x (may lie outside the shown bars: callers check).
  int XToIndex(int x) const;
  int GetBarCapacity() const;
  int GetPaneTop(int pane) const;
  int GetPaneBottom(int pane) const;
  int GetPlotTop(int pane) const;
  int GetPlotBottom(int pane) const;
  int GetPlotHeight(int pane) const;
  // A pane lower than its least height has room for its plot alone: its title row and the
  // room for the highest and lowest prices' labels are left out, the plot takes all but a row
  // over and under it.
  bool IsPaneCrowded(int pane) const { return m_panes[std::size_t(pane)]->height < kMinPaneHeight; }
  // A value as drawn on the axis of its series (-1 main, 0.. overlay index): price, percent of
  // the first shown open, or log10. NaN when the value cannot be drawn in that mode.
  double ValueToAxis(float value, BOOL raw, int series) const;
  double AxisToY(float axisValue, int pane) const;
  float YToAxis(double y, int pane) const;
  float YToValue(double y, int pane) const;
  // Part 0 value axis, 1 title row, 2 margin, 3 plot; FALSE outside every shown pane.
  BOOL HitTest(int x, int y, int* pane, int* part) const;
  void LayoutPanes();
  // The time strip under the price pane; below the window when the layout left it out.
  void PlaceTimeStrip() { m_nTimeStripTop = m_bTimeStrip ? GetPaneTop(0) + m_panes[0]->height + 1 : m_nHeight; }
  void SetSplitterLimits();
  void RescalePane(int pane);
  int GetPaneDigits(int pane, BOOL alt) const;
  // -1, 0 or 1: a main bar's time against an overlay bar's by the period (month and year by
  // calendar in the user's zone, others by the raw time).
  int CompareBarTimes(std::uint32_t a, std::uint32_t b) const;
  // Writes a row of pixels into the layer where the chart background shows (style 2 dashed);
  // with `within`, only inside that rectangle (a painting DC's clip box).
  void DrawDashedRowInLayer(int layer, int x1, int x2, int y, COLORREF colour, int style, const RECT* within = nullptr);
  // The same while `dc` paints the layer: only the pieces of the row that paint can show (the
  // pixels go straight into the layer, past the DC's clip).
  void DrawDashedRowInPaint(CDC* dc, int layer, int x1, int x2, int y, COLORREF colour, int style);
  // Whether the pane is drawn upside down.
  BOOL IsPaneReversed(int pane) const;

  // --- main pane painting
  void DrawBackground(CDC* dc);
  void DrawMainPane(CDC* dc);
  // The bars of the main series (overlayIndex -1) or of a superimposed product, in the K-line type.
  void DrawBars(CDC* dc, const KLineResult* series, int overlayIndex);
  void DrawBarMarks(CDC* dc);
  void DrawReferenceLines(CDC* dc);
  void DrawExtremeMarkers(CDC* dc);
  // The dashed last, ask and bid rows, written into layer 2's pixels over the background only.
  void DrawPriceLines(CDC* dc);
  void DrawLastPriceTag(CDC* dc);
  // Where the last price's tag goes on the value axis, measured in `dc`'s font (the second chart
  // font); false when it is not drawn.
  bool GetLastPriceTag(CDC* dc, RECT* out) const;
  // The ask and bid tags as drawn.
  void CollectQuoteTagRects(std::vector<RECT>& out) const;
  void DrawBidAskTags(CDC* dc);
  void DrawOverlaySelectionMarks(CDC* dc);
  void DrawLineSelectionMarks(CDC* dc);
  void DrawLoadingAnimation(CDC* dc);
  // The rectangles the painters above would cover with the current data.
  void CollectExtremeMarkerRects(std::vector<RECT>& out);
  void CollectPriceLineRects(std::vector<RECT>& out);
  // Bar centres and y of close (field 1), high (2) or low (3) from x1's bar up to x2's (excluded).
  void CollectBarValues(int x1, int x2, int field, std::vector<POINT>& out);
  // The splitter rows in the skin's colour (0x1A1A1A on the white skin, else white).
  virtual void ApplySkinToSplitters();
  // Usage settings changed (kind 181): the order lines and the titles again.
  virtual void OnUsageSettingsChanged();
  // The y of a price of a series on the main pane; false when it cannot be drawn.
  bool PriceY(float value, int series, int* y) const;

  // The tower chart's running state: start level, split level, previous close, state, flag.
  struct TowerState {
    double a = 0, b = 0, c = 0;
    int s = 0, d = 0;
  };
  // One tower block: its kind (0 up, 1 down, 2 falling reversal, 3 rising reversal), start level,
  // split level (reversals) and flag. Advances `state` past the bar with open `o` and close `c`;
  // `fresh` for the first bar of a paint that does not continue a saved state.
  struct TowerBlock {
    int kind = 0;
    double level = 0, split = 0;
    int f = 0;
  };
  static TowerBlock NextTowerBlock(TowerState& state, bool fresh, double o, double c);
  TowerState m_tower;
  // Reference prices of the product (the reference-line loader fills them).
  std::vector<float> m_referencePrices;
  // Replaces the reference prices by those of the product's file (none when it cannot be read).
  virtual void LoadReferenceLines();

  // --- axes and cursor read-outs
  // The value axis of a pane: its grid rows and labels (nothing without a product, the pane or bars).
  void PlanValueAxis(int pane, std::vector<ValueAxisRow>& out) const;
  // Pane 0 on layer 2, sub-panes on layer 0: grid rows over the background, ticks and labels.
  void DrawValueAxis(CDC* dc, int pane);
  // Layer 0: the time strip's border, labels, ticks and vertical grid lines.
  void DrawTimeAxis(CDC* dc);
  // Layer 2: the cross-cursor lines, the value and time tags, the information box.
  void DrawCursorLines(CDC* dc);
  void DrawCursorLabels(CDC* dc);
  void DrawCursorInfo(CDC* dc);
  // The box's corner: kind 0 alternates between the plot's left and right edge, moving away when
  // the cursor comes within the box's width of the edge it sits on; kinds 1 and 2 give (axis
  // left, pane top).
  void GetCursorBoxOrigin(POINT* out, int kind);
  // The box's width: 60 pixels, or the widest row and a margin when that is wider.
  int GetCursorBoxWidth();
  void DrawCursorInfoBox(CDC* dc);
  // The tags the cursor shows now (right of the newest bar only the value tag, and only while the
  // order lines report a drag).
  CursorTags GetCursorTags() const;
  // What the painters above cover now (window coordinates), for invalidating old and new places.
  void CollectCursorLabelRects(std::vector<RECT>& out);
  void CollectCursorRects(std::vector<RECT>& out);
  void CollectCursorBoxRect(std::vector<RECT>& out);
  void CollectBandRects(std::vector<RECT>& out);

  // --- cross cursor and selection
  // The rise colour above the reference, the fall colour below, entry 174 within 10^-(d+1).
  COLORREF GetChangeColour(float value, float reference);
  // Invalidates on layer 2 what the cursor marks, the titles and the box cover.
  void InvalidateCursorMarks();
  // Selects the indicator line, title, overlay bar or legend under (x, y) in the pane under the
  // last mouse position; clears the selection first.
  void SelectAt(int x, int y);
  BOOL HitMainTitle(IndicatorResultSet** out, int x, int y);
  BOOL HitOverlayLegend(OverlayEntry** out, int x, int y);
  BOOL HitOverlayBars(const KLineResult& series, int overlayIndex, int x, int y);
  BOOL HitIndicatorLines(IndicatorResultSet* set, int pane, int x, int y);
  BOOL HitSubPaneTitle(const CString& name, int pane, int x, int y);

  // --- indicators and titles
  // One result set's lines in a pane (the main pane once per main indicator, with its index).
  void DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane, int mainIndicatorIndex);
  void DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane);
  void DrawMainTitle(CDC* dc);
  // Rebuild the title buttons (on change, never while painting); keepFlags keeps highlight and
  // check states when the button count is unchanged.
  void LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags);
  void LayoutMainTitle(BOOL keepFlags);
  void CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane);
  void CollectMainTitleRects(std::vector<RECT>& out);
  // What of the titles follows the cursor's bar: the value buttons of the main pane and the shown
  // sub-panes, and the volume read-out of a volume set without lines; never the captions.
  void CollectTitleValueRects(std::vector<RECT>& out);
  // A line is listed (named in the title, can be hidden) when its style is not 0 or its kind is 0.
  static bool IsListedLine(const IndicatorLine& line) { return line.style != 0 || line.kind == 0; }
  // The bar whose values the titles show: the cursor's, else the last shown bar.
  int TitleValueIndex() const;
  // The check-box, close and frame images and the resize cursor, once for all windows.
  static void LoadResources();
  // The title images of the current skin, shared with the intraday and tick charts' titles.
  static CImageObj& TitleCheckBoxImage();
  static CImageObj& TitleFrameImage();
  // "MACD(12,26,9)": the name and the formula's parameter values of a period kind (0: the first
  // set); the bare name without a formula or parameters.
  static CString IndicatorHeaderText(const CString& name, const CFormularContent* formula, int periodKind);
  int m_nStripState = 0;

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Paints one layer: 0 the chart body with the time strip and the sub-panes' axes, 1 the extreme
  // markers, 2 price lines, the main pane's axis, tags, titles, the cursor read-outs and the
  // loading animation; the drawn lines and the order lines on layers 1, 2 and the overlay pass -1.
  void Draw(int layer, CDC* dc) override;
  // The mouse and keys (Part of the input): each event goes to the shown panes' drawn-line
  // managers and the order lines first, then the title buttons, the time strip and the band.
  BOOL OnSetCursor(int x, int y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnMouseWheel(int delta) override;
  void OnLButtonDblClk(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  void OnRButtonUp(int x, int y) override;
  // Keys from the view: zoom, paging, the cursor step, Enter, PageUp/PageDown, Esc and Delete.
  void OnKeyDown(UINT key) override;
  void OnTimer(UINT id) override;
  // The left-right cursor of the time strip (loaded with the window's resources).
  static HCURSOR GetLeftRightCursor();
  // The cross-cursor box's rows for the bar under the cursor (also after a language change).
  virtual void BuildCursorInfo();
  // For day, week and month bars: the time of the bar under the shown cross cursor when it lies
  // in a pane's plot area on a shown bar; 0 otherwise (Enter opens that day's intraday chart).
  virtual std::uint32_t GetCursorDayTime() const;
  // Leaves the list of live windows (the view, before it destroys the window).
  void Unregister();
  void OnSplitterMoved(int id) override;

  // --- links set by the view (null: that call is skipped)
  CKLineOrderLines* m_pOrderLines = nullptr;
  CZhiBiaoSwitchWnd* m_pSwitchWnd = nullptr;
  CKlineDrawLineMgr** m_ppDrawLineMgrs = nullptr;  // five, index = pane
  CTitleWnd* m_pTitleWnd = nullptr;
  CVirtualScreen* m_pScreen = nullptr;
  int m_nChartSlot = 1;  // the hosting view's chart number 1..4: [Chart<slot>]

  // --- the data model
  int m_nRightBlankBars = kDefaultRightBlank;
  int m_nInfoBoxKind = 0;
  BOOL m_bInfoBoxLeft = TRUE;
  BOOL m_bShowBidLine = TRUE;
  BOOL m_bShowAskLine = TRUE;
  BOOL m_bDisplayFlagA = TRUE;
  BOOL m_bDisplayFlagB = TRUE;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bData = FALSE;
  int m_nId = 0;
  int m_nDigits = 3;
  int m_nValueAxisWidth = kAxisWidth;  // grows to the product's widest price; set back per product
  int m_nPeriod = klineperiod::kDay;
  int m_nCustomMinutes = 8;  // N of kind 16
  int m_nCustomHours = 2;    // N of kind 17
  int m_nCustomDays = 5;     // N of kind 15
  BOOL m_bLinkage = FALSE;
  BOOL m_bLinkagePending = FALSE;
  // The scroll anchor and the copy kept while a load retries from the other side.
  BOOL m_bAlign = FALSE;
  std::int32_t m_nAnchorTime = 0;
  BOOL m_bExclusive = FALSE;
  BOOL m_bForward = FALSE;
  BOOL m_bSavedAlign = FALSE;
  std::int32_t m_nSavedAnchorTime = 0;
  BOOL m_bSavedExclusive = FALSE;
  KLineResult m_kline;  // count -1: no data
  MarketItem m_quote;   // its `filled` is the quote-present flag
  int m_nRequestId = 0;
  std::vector<std::unique_ptr<OverlayEntry>> m_overlays;
  OverlayEntry* m_pSelectedOverlay = nullptr;
  int m_nBarWidth = 5;
  int m_nBarGap = 2;
  int m_nKlineType = klinetype::kCandle;
  int m_nCoordinateType = klinetype::kCoordPrice;
  BOOL m_bReverse = FALSE;
  BOOL m_bSubReverse = FALSE;
  std::vector<std::unique_ptr<KLinePane>> m_panes;               // five
  std::vector<std::unique_ptr<IndicatorResultSet>> m_subSets;    // four: pane k + 1
  BOOL m_bIndicatorOverlay = FALSE;
  std::vector<std::unique_ptr<IndicatorResultSet>> m_mainSets;   // in insertion order
  int m_nTimeStripTop = 0;
  bool m_bTimeStrip = true;  // the layout gave the time strip its rows
  BOOL m_bCrossCursor = FALSE;
  int m_nMouseX = -1;
  int m_nMouseY = -1;
  double m_dMouseY = -1.0;
  BOOL m_bMouseInside = FALSE;
  BOOL m_bLButtonDown = FALSE;
  BOOL m_bBandSelecting = FALSE;
  POINT m_ptBandStart{};
  POINT m_ptBandCurrent{};
  BOOL m_bTimeDrag = FALSE;
  int m_nDragLastX = 0;
  int m_nDragDirection = 0;
  std::uint32_t m_nDragFirstTime = 0;
  std::vector<std::pair<CString, COLORREF>> m_cursorRows;
  // The box's width for the rows last measured, and its row height (the title font never changes).
  std::vector<CString> m_boxWidthTexts;
  int m_boxWidth = 0;
  int m_boxRowHeight = 0;
  int m_nDictDigits = 3;       // the dictionary's decimals of m_nDictDigitsOf (change colours)
  int m_nDictDigitsOf = 0;
  int m_nSelectedPane = -1;
  IndicatorResultSet* m_pSelectedSet = nullptr;
  int m_nCurrentSubPane = -1;
  BOOL m_bReloadOnTimer = FALSE;
  CGifPlayer m_loading;
  BOOL m_bAnimationTimer = FALSE;  // the loading animation's frame timer runs
  std::vector<RECT> m_paintList;
  CFont m_titleFont;
  int m_nRequestedPanes = 0;
  std::vector<std::vector<TitleButton>> m_mainTitleButtons;
  std::uint8_t m_bFirstDataSeen = 0;

  // Bars in the window (0 without data).
  int BarCount() const { return m_kline.count > 0 ? m_kline.count : 0; }
  BOOL HasBars() const { return m_kline.count > 0; }
  const KLineBar& Bar(int index) const { return m_kline.bars[std::size_t(index)]; }

 protected:
  // --- steps of later work, inert until it comes: the pane title layouts, the settings
  // snapshot, the overlays and the collectors of the incremental repaint.
  void RelayoutMainTitle() { LayoutMainTitle(TRUE); }
  void RelayoutSubTitle(int pane) { LayoutSubPaneTitle(m_subSets[std::size_t(pane - 1)].get(), pane, TRUE); }
  // Every shown sub-pane's title at its pane's current top, with or without bars: a title laid
  // out under an earlier pane layout would otherwise stay where that layout put it.
  void RelayoutSubTitles() {
    for (int i = 1; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown) RelayoutSubTitle(i);
  }

  // Settings: the stream given, else the class snapshot, else the defaults; then the splitters and
  // the layout.
  void LoadSettings(const std::uint8_t* stream = nullptr, int size = 0);
  // The settings record of a stream, checked: setting.ini wins for type, axis and reverse flags.
  void ApplySettingsField(const StateFieldBytes& bytes);
  // Pane 0 shown with weight 3.0, panes 1..4 hidden with weight 0.8.
  void ResetPanes();
  // Pane 1 shown with "MACD" (or the first enabled formula); the requested count follows.
  void ShowDefaultSubIndicator();
  int CustomN(int kind) const;
  BOOL RunSet(IndicatorResultSet* set);
  void RunSubPane(int pane);
  void ShowSplitters();
  int FirstShownSubPane() const;
  DWORD CancelKey() const;
  void CancelRequest();
  void StartLoadingAnimation();
  void UpdateOwnBars(BOOL bActive);
  // A line of the pane's sets asks for whole-pane repaints.
  bool PaneRepaintsWhole(int pane) const;
  // After a load of the window that leads: the linked windows of its product follow its first bar.
  void FollowLinkage();
  // Day, N-day, week, month and year periods take no part in time linkage.
  static bool IsDayOrLonger(int kind);
  // Gives the sub-pane a fresh set for another formula (the same name keeps the set).
  IndicatorResultSet& SetSubIndicator(int pane, const CString& name);
  // Forgets a selection that points at `set` before the set is freed.
  void DropSelectionOf(const IndicatorResultSet* set);
  void RemoveMainSet(std::size_t index);
  // The input's steps: a time-strip drag to x, the cross cursor on or off (snapshot, box, the
  // remembered time), and the cursor one bar back or on.
  void DragTimeStrip(int x);
  void SwitchCrossCursor(BOOL on);
  void StepCursor(bool back);
  // Shows pane 1 with its splitter when no sub-pane is current.
  void EnsureCurrentSubPane();
  RECT AnimationRect() const;

 private:
  float SeriesReference(int series) const;
};
