// CFenShiWnd: the intraday chart of a K-line view (display mode 1): one product's minute prices of
// the current trading day, of one to six days side by side, or of one past day, in a price pane
// with up to four indicator sub-panes, main-pane indicators and drawn lines. The view creates it
// on its screen and drives it through SetActive, SetProduct and UpdateData; the chart chrome and
// the view's commands call its day, pane and indicator setters.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "chartbase/ChartHelpers.h"
#include "chartbase/ChartPane.h"
#include "chartbase/ChartShared.h"
#include "chartbase/ChartStateStream.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "chartwnd/VirtualWnd.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/MarketData.h"
#include "marketdata/UptrendData.h"
#include "platform/win/String.h"

class CFenShiDrawLineMgr;
class CVirtualScreen;
class CZhiBiaoSwitchWnd;
struct SessionSpec;

// One trading span of the shown day in the hub's hours; the end lies after the start (24 is added
// to an end hour that is not).
struct TradingSpan {
  int startHour = 0;
  int startMinute = 0;
  int endHour = 0;
  int endMinute = 0;
  bool operator==(const TradingSpan&) const = default;
};

// The spans of a session table; without one (null or empty) a whole day from 03:00.
std::vector<TradingSpan> BuildTradingSpans(const SessionSpec* spec);
// Minute slots of the chart: the shown day's whole trading length (its last minute included) plus
// the points of each earlier day.
int CountMinuteSlots(const std::vector<TradingSpan>& spans, std::span<const int> earlierDayPoints);

// The time axis as labels and vertical lines, computed without drawing.
struct AxisLabel {
  int x = 0;
  CString text;
  bool widened = false;  // a span's end label, whose rectangle may run past the right edge
  bool operator==(const AxisLabel&) const = default;
};
struct TimeAxisPlan {
  std::vector<AxisLabel> labels;
  std::vector<int> lines;  // x of the vertical grid lines
};
// One day: the span starts, half-hour marks, hour labels 40 pixels apart at least and span ends,
// the hours moved by the user's zone; the spans are laid end to end at `step` pixels a minute.
TimeAxisPlan PlanIntradayTimeAxis(const std::vector<TradingSpan>& spans, int zoneHours, double step);
// Several days: a month/day label and a line at each day's first point.
struct DayStart {
  int pointsBefore = 0;  // points of the older days
  int month = 0;
  int day = 0;
};
TimeAxisPlan PlanIntradayDayAxis(const std::vector<DayStart>& days, double step);
// The eleven rows of the price grid: five levels below the previous close (side -1), the close
// itself (0) and five above (+1), each snapped to the pane's decimals.
struct PriceGridRow {
  float value = 0;
  int side = 0;
};
std::vector<PriceGridRow> PlanPriceGrid(float close, double low, double high, int digits);
// Which of the grid's rows (on rows `ys`, the previous close's at `close`) are drawn: the close's,
// then the two ends of the scale, then the others outward from the close, each only where it stands
// at least `gap` pixels from every row drawn before it.
std::vector<bool> ThinPriceGridRows(const std::vector<int>& ys, std::size_t close, int gap);

// The day-count title: the language's text with its first "%d" replaced by the count and every
// other character kept as it stands (the text is never used as a format).
CString FormatDayCountTitle(const CString& format, int count);
// The drawn-line cursor a pane's manager state and the family's tool ask for (a
// CFenShiDrawLineMgr::Cursor), -1 for none.
int IntradayCursorFor(BOOL onHandle, BOOL isMoving, BOOL isHovering, int tool);

class CFenShiWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler, public IIntradayChart {
 public:
  static constexpr int kPaneCount = 5;
  static constexpr int kAxisWidth = 66;       // each value axis, left and right
  static constexpr int kAxisTextWidth = 65;   // the text column of each axis
  static constexpr int kTitleRow = 13;
  static constexpr int kPlotBottomMargin = 6;
  static constexpr int kTimeStripHeight = 16;
  static constexpr int kMinPaneHeight = 34;
  static constexpr int kMaxDays = 6;
  static constexpr UINT kReloadTimer = 0;     // every 60 s
  static constexpr UINT kReloadPeriod = 60000;

  CFenShiWnd();
  ~CFenShiWnd() override;
  CFenShiWnd(const CFenShiWnd&) = delete;
  CFenShiWnd& operator=(const CFenShiWnd&) = delete;

  // --- the chart contract the view drives
  // An active window with a product loads its days and redraws; an inactive one cancels its request.
  virtual void SetActive(BOOL active);
  // Shows a product; keepState keeps the drawn lines of a restored layout (each pane's file wins).
  virtual void SetProduct(int productId, BOOL keepState);
  // Data arrived: reloads when nID is -1 or the window's product; other ids are ignored.
  virtual void UpdateData(int nID, BOOL bActive);

  // --- data (loading and scales)
  // Reads (and with newRequest asks for) the shown day and the days before it and rebuilds
  // spans, step, points, indicators and scales; TRUE when a day is loaded. Only while active.
  virtual BOOL LoadData(BOOL newRequest, BOOL exactDay);
  // A quote inside the running minute of a one-day chart: only that minute is copied from the
  // store (the rest of the day is as it was); FALSE when the day must be loaded whole.
  BOOL LoadRunningMinute();
  // What follows a read: the live price's range, the spans, the points, the indicators, the scales.
  void ReadLoadedDays();
  void LoadTradingSpans();
  void CalcMinuteStep();
  void BuildPointList();
  // The value range of a shown pane, then its drawn lines re-anchored.
  void CalcPaneScale(int pane);
  int GetPaneDigits(int pane) const;
  COLORREF GetValueColor(float value, float reference) const;
  // Point x and price y from x1's point up to x2's (excluded), for the regression tools.
  void CollectPricesBetween(int x1, int x2, int field, std::vector<POINT>& out) const;
  void RecalcSubPanesOnFirstData();
  // Loaded days, -1 while nothing is loaded.
  int LoadedDays() const { return m_days->daysCopied; }
  // Record 0 shows a finished day (its previous-day value is set).
  bool IsHistoryMode() const { return LoadedDays() > 0 && m_days->days[0].kept[2] != 0; }
  float PrevClose() const { return m_days->referenceClose; }
  int PointCount() const { return int(m_points.size()); }

  // --- days: shown day 0 is the current trading day(s), else one past day; 1..6 days
  virtual void SetDayCount(int n);
  // Down key and wheel towards the user: one day more, or the day before a past day.
  void StepDown();
  // Up key and wheel away from the user: one day less, or the day after a past day.
  void StepUp();

  // --- panes and indicators
  int GetVisiblePaneCount() const override;
  // 1..5 panes shown; new sub-panes take enabled sub-pane formulas no shown pane uses.
  virtual void SetPaneCount(int n);
  void ShowPane(int pane, BOOL show);
  // The sub-pane names of [fenshiChart] for the view's chart slot.
  virtual void LoadSubIndicators();
  // The names of the shown sub-panes into [fenshiChart], so that they come back in the same panes.
  void SaveSubIndicators();
  // A main-pane formula joins the main list; any other goes to the current sub-pane.
  void SetSubChartIndicator(const CString& name) override;
  void RemoveMainIndicator(const CString& name) override;
  virtual void DeleteSelectedIndicator();
  virtual void SetIndicatorOverlay(BOOL overlay);
  virtual void RecalcCurrentIndicator();
  // The current sub-pane's indicator ("" without one) and the selected set's name ("" without one).
  CString GetSelectedIndicatorName() const override;
  virtual CString GetCurrentFormulaName() const;
  // Display settings (kind 16) and formula edits (kind 24).
  virtual void OnColoursChanged();
  virtual void OnFormulasChanged();

  // --- state: the stream of a layout or the class snapshot
  // A layout's stream: main sets freed, the settings replayed, a snapshot.
  void ApplyState(const std::uint8_t* stream, int size);
  void LoadSettings(const std::uint8_t* stream, int size);
  // A page's stream (`storedPanes`) shows the sub-panes it holds, with their indicators; otherwise
  // the pane records reset the panes.
  void ReplayState(const std::uint8_t* stream, int size, bool storedPanes = false);
  // 160 + the names (+ the drawn lines with withDrawnLines).
  int GetStateSize(BOOL withDrawnLines) const;
  // Into `buffer` (the full stream, GetStateSize(TRUE) bytes) or, with null, as the class snapshot.
  void SaveState(std::uint8_t* buffer);
  // The class snapshot (empty before the first); ResetSnapshot forgets it (tests).
  static const StateStream& GetSnapshot();
  static void ResetSnapshot();

  // --- geometry (window coordinates)
  int GetPaneTop(int pane) const;
  int GetPaneTitleHeight(int pane) const;
  int GetPlotBottom(int pane) const;
  double ValueToY(float value, int pane) const;
  float YToValue(double y, int pane) const;
  int XToIndex(double x) const;
  int GetValueAxisLeft(BOOL leftAxis) const;
  // Part 0 value-axis column, 1 title strip, 2 plot; FALSE outside every shown pane.
  BOOL HitTest(int x, int y, int* pane, int* part) const;
  void LayoutPanes();
  void SetSplitterLimits();

  // --- layer 0, in its painting order
  void DrawBackground(CDC* dc);
  void DrawTimeAxis(CDC* dc);
  void DrawPriceGrid(CDC* dc);
  void DrawLastPriceLine(CDC* dc);
  // The last price's row (the quote's price, in history mode the last point's) and its tag on the
  // right axis, measured in `dc`'s font (the second chart font); false when there is no last
  // price. `*room`: whether the pane has room for the tag.
  bool LastPriceTag(CDC* dc, int* y, RECT* tag, CString* text, bool* room) const;
  void DrawPriceLines(CDC* dc);
  void DrawQuoteTags(CDC* dc);
  void DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane);
  void DrawSubPaneGrid(CDC* dc, int pane);
  void DrawSelectionMarks(CDC* dc);
  // The splitter bars of the shown panes in the skin's colour (0x1A1A1A on the white skin).
  virtual void ApplySkinToSplitters();
  // The pixel of point i and of a value in a pane.
  int PointX(int index) const { return RoundNearInt(float(index * m_dMinuteStep + kAxisWidth)); }
  int ValueY(float value, int pane) const { return RoundNearInt(float(ValueToY(value, pane))); }

  // --- titles and cursor (layer 2), in their painting order
  void DrawMainTitle(CDC* dc);
  void DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane);
  void DrawCursorTags(CDC* dc);
  void DrawCrossHair(CDC* dc);
  void DrawCursorInfo(CDC* dc);
  // Type 0 keeps the box out of the cursor's way (left at 66 or right at width - 131).
  void GetInfoBoxPos(POINT* out, int boxType);
  void DrawInfoBox(CDC* dc);
  // The header and one value button (100 px) per listed line; keepFlags keeps the buttons'
  // flags while their count is unchanged.
  void LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags);
  // Rebuilds the cross-cursor box's rows (also after a language change).
  virtual void BuildCursorInfo();
  // The selection under (x, y) in the pane of the stored pointer; the current sub-pane follows.
  void SelectIndicatorAt(int x, int y);
  BOOL HitTestMainTitle(IndicatorResultSet** out, int x, int y);
  // Within 5 px of a shown line of the set (or of a VOL/AMOUNT stick).
  BOOL HitTestIndicator(IndicatorResultSet* set, int pane, int x, int y);
  // What the layer-2 painters cover now, for the repaint of a cursor move.
  void CollectMainTitleRects(std::vector<RECT>& out);
  void CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane);
  void CollectCursorTagRects(std::vector<RECT>& out);
  void CollectCrossHairRects(std::vector<RECT>& out);
  void CollectInfoBoxRect(std::vector<RECT>& out);
  void CollectCursorMarks(std::vector<RECT>& out);
  // The point whose values the titles show: the cursor's, else the last one.
  int TitleIndex() const;

  // --- input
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
  void OnKeyDown(UINT key) override;
  // Left and Right: the cross cursor one minute back or on, the pointer following it.
  void StepCrossCursor(bool left);

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  void Draw(int layer, CDC* dc) override;
  void OnTimer(UINT id) override;
  void OnSplitterMoved(int id) override;

  // --- links set by the view (null: that call is skipped)
  CVirtualScreen* m_pScreen = nullptr;
  CZhiBiaoSwitchWnd* m_pSwitchWnd = nullptr;
  CFenShiDrawLineMgr** m_ppDrawLineMgrs = nullptr;  // five, index = pane
  int m_nChartSlot = 1;  // the hosting view's chart number 1..4

  // --- the data model
  int m_nBoxType = 0;
  BOOL m_bBoxOnLeft = TRUE;
  BOOL m_bShowBidLine = TRUE;
  BOOL m_bShowAskLine = TRUE;
  std::uint8_t m_bFirstDataSeen = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bData = FALSE;
  int m_nId = 0;
  int m_nDigits = 3;
  int m_nShownDay = 0;   // 0: the current trading day; else the day key of one past day
  int m_nDayCount = 1;   // 1..6
  std::unique_ptr<UptrendResult> m_days;  // daysCopied -1: nothing loaded
  MarketItem m_quote;    // its `valid` is the quote-present flag
  int m_nRequestId = 0;
  std::vector<UptrendPoint*> m_points;  // into m_days, oldest day first; valid until the next read
  std::vector<TradingSpan> m_spans;
  double m_dMinuteStep = 0;  // pixels per minute slot
  std::vector<std::unique_ptr<KLinePane>> m_panes;             // five
  std::vector<std::unique_ptr<IndicatorResultSet>> m_subSets;  // four: pane k + 1
  BOOL m_bIndicatorOverlay = FALSE;
  std::vector<std::unique_ptr<IndicatorResultSet>> m_mainSets;  // in insertion order
  int m_nTimeStripTop = 0;
  bool m_bTimeStrip = true;  // the layout gave the time strip its rows
  BOOL m_bCrossCursor = FALSE;
  int m_nMouseX = -1;
  int m_nMouseY = -1;
  double m_dMouseX = -1.0;
  double m_dMouseY = -1.0;
  BOOL m_bMouseInside = FALSE;
  std::vector<InfoRow> m_infoRows;
  int m_nSelectedPane = -1;
  IndicatorResultSet* m_pSelectedSet = nullptr;
  int m_nCurrentSubPane = -1;

  bool HasDays() const { return LoadedDays() > 0; }

  // One element of the price pane's title: where it is, its text and colour, the main set it
  // belongs to (-1 none) and whether it is that set's header.
  struct TitleElement {
    RECT rect{};
    CString text;
    COLORREF colour = 0;
    int set = -1;
    bool header = false;
  };
  std::vector<TitleElement> MainTitleElements(CDC* measure) const;
  const UptrendPoint& Point(int index) const { return *m_points[std::size_t(index)]; }
  double IndexToX(int index) const { return kAxisWidth + index * m_dMinuteStep; }

 protected:
  // The steps both chart families share read and write this window's state.
  friend struct ChartFamily;
  DWORD CancelKey() const;
  // Runs the set over the loaded days (an empty set on failure) and gives its lines colours.
  BOOL RunSet(IndicatorResultSet* set);
  void ShowSplitters();
  int FirstShownSubPane() const;
  void DropSelectionOf(const IndicatorResultSet* set);
  void RemoveMainSet(std::size_t index);
  void FreeMainSets();
  // Reload by the day keys and the view's day commands.
  void ReloadDays();
  void Invalidate(int layer);
  void ForEachShownManager(int fromPane, void (CFenShiDrawLineMgr::*call)());
  void ResetPanes();
  CString LineEntryText(const IndicatorResultSet& set, const IndicatorLine& line, int at, bool subPane) const;
  // The pane and point under the stored pointer when it lies in a plot on a point.
  bool CursorInPlot(int* pane, int* index) const;
  bool CursorTagRects(CDC* dc, RECT* value, CString* valueText, RECT* time, CString* timeText) const;
  CFenShiDrawLineMgr* ShownManager(int pane) const;
  // Posts a command to the view that hosts the screen.
  void PostToView(UINT command);
};
