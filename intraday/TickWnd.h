// CTickWnd: the tick chart of a K-line view (display mode 2): one product's ticks one after
// another at a fixed pixel step, in a price pane with a time strip under it and up to four
// indicator sub-panes computed over the ticks, with drawn lines. It follows the newest tick or is
// anchored on a tick key after paging, zooming or dragging the time strip. The view creates it on
// its screen and drives it through SetActive, SetProduct and UpdateData; the chart chrome pages
// and zooms it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chartbase/ChartHelpers.h"
#include "chartbase/ChartPane.h"
#include "chartbase/ChartShared.h"
#include "chartbase/ChartStateStream.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "chartwnd/VirtualWnd.h"
#include "marketdata/DetailData.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/MarketData.h"
#include "platform/win/String.h"

class CTickDrawLineMgr;
class CTitleWnd;
class CVirtualScreen;
class CZhiBiaoSwitchWnd;

class CTickWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler, public ITickChart {
 public:
  static constexpr int kPaneCount = 5;
  static constexpr int kAxisWidth = 66;       // the value axis at the right edge
  static constexpr int kAxisTextWidth = 65;
  static constexpr int kTitleRow = 13;
  static constexpr int kPlotBottomMargin = 6;
  static constexpr int kTimeStripHeight = 15;
  static constexpr int kBottomRows = 16;
  static constexpr int kMinPaneHeight = 34;
  static constexpr int kDefaultRightBlank = 20;
  static constexpr int kMinZoomTicks = 30;    // ZoomIn keeps more ticks than this
  static constexpr int kMaxZoomTicks = 8000;  // ZoomOut keeps fewer ticks than this
  static constexpr UINT kReloadTimer = 0;     // every 500 ms: a reload after a width change
  static constexpr UINT kReloadPeriod = 500;

  CTickWnd();
  ~CTickWnd() override;
  CTickWnd(const CTickWnd&) = delete;
  CTickWnd& operator=(const CTickWnd&) = delete;

  // --- the chart contract the view drives
  // An active window with a product loads its ticks and redraws; an inactive one cancels its request.
  virtual void SetActive(BOOL active);
  // Shows a product, following its newest tick; keepState keeps a restored layout's drawn lines
  // where a pane has no file of its own.
  virtual void SetProduct(int productId, BOOL keepState);
  // Data arrived: reloads when nID is -1 or the window's product; other ids are ignored.
  virtual void UpdateData(int nID, BOOL bActive);

  // --- ticks (loading, anchor and scales)
  // Reads the visible ticks from the anchor (mode 1: the refill from the other side); TRUE when
  // ticks are visible. Only while active.
  virtual BOOL LoadData(int mode, BOOL newRequest);
  // Stores the anchor and loads; FALSE without loading when all three are unchanged.
  BOOL SetTickAnchor(int anchorKey, BOOL extraTick, BOOL forward);
  // The view's right-blank setting: 20 (on) or 0 (off). The caller lays out and repaints.
  void SetRightBlankTicks(int n);
  void CalcPaneScale(int pane);
  int GetPaneDigits(int pane) const;
  // Tick x and price y from x1's tick up to x2's (excluded), for the regression tools.
  void CollectPricesBetween(int x1, int x2, int field, std::vector<POINT>& out) const;
  void RecalcSubPanesOnFirstData();
  // Visible ticks, -1 while nothing is loaded.
  int VisibleCount() const { return m_ticks.count; }
  bool HasTicks() const { return m_ticks.count > 0; }
  int First() const { return m_ticks.windowStart; }
  int Last() const { return m_ticks.windowStart + m_ticks.count - 1; }
  const TickRecord& Tick(int index) const { return m_ticks.ticks[std::size_t(index)]; }
  int KeyOf(int index) const { return Tick(index).index; }

  // --- the chrome's paging and zoom
  // One window of older ticks (ending at the first visible one) or newer ones (from the last).
  void ScrollPageLeft() override;
  void ScrollPageRight() override;
  // The tick step doubled (more than 30 ticks stay) or halved (fewer than 8000); the right end
  // stays put and a chart that follows the newest tick keeps following it.
  void ZoomIn() override;
  void ZoomOut() override;

  // --- panes and indicators
  int GetVisiblePaneCount() const override;
  virtual void SetPaneCount(int n);
  void ShowPane(int pane, BOOL show);
  // The sub-pane names of [tickChart] for the view's chart slot.
  virtual void LoadSubIndicators();
  // The names of the shown sub-panes into [tickChart], so that they come back in the same panes.
  void SaveSubIndicators();
  // A sub-pane formula into the current sub-pane; a main-pane formula or an unknown name: nothing.
  void SetSubChartIndicator(const CString& name) override;
  virtual void DeleteSelectedIndicator();
  virtual void RecalcCurrentIndicator();
  CString GetSelectedIndicatorName() const override;
  virtual CString GetCurrentFormulaName() const;
  // Display settings (kind 16) and formula edits (kind 24).
  virtual void OnColoursChanged();
  virtual void OnFormulasChanged();

  // --- state: a layout's stream or the class snapshot
  void LoadSettings(const std::uint8_t* stream, int size);
  // A page's stream (`storedPanes`) shows the sub-panes it holds, with their indicators; otherwise
  // the pane records reset the panes.
  void ReplayState(const std::uint8_t* stream, int size, bool storedPanes = false);
  // 256 + the sub-pane names (+ the drawn lines with withDrawnLines).
  int GetStateSize(BOOL withDrawnLines) const;
  // Into `buffer` (the full stream, GetStateSize(TRUE) bytes) or, with null, as the class snapshot.
  void SaveState(std::uint8_t* buffer);
  static const StateStream& GetSnapshot();
  static void ResetSnapshot();

  // --- geometry (window coordinates; x counts buffer indexes from the first visible tick)
  int GetTickLeftAxisWidth() const { return 0; }
  int GetPlotRight() const { return m_nWidth - kAxisWidth; }
  int GetValueAxisLeft() const { return m_nWidth - kAxisTextWidth; }
  int GetValueAxisRight() const { return m_nWidth; }
  double IndexToX(int index) const;
  int XToIndex(double x) const;
  int GetTickCapacity() const;
  int GetPaneTop(int pane) const;
  int GetPaneTitleHeight(int pane) const;
  int GetPlotBottom(int pane) const;
  double ValueToY(float value, int pane) const;
  float YToValue(double y, int pane) const;
  // Part 0 value-axis column, 1 title strip, 2 plot; FALSE outside every shown pane.
  BOOL HitTest(int x, int y, int* pane, int* part) const;
  void LayoutPanes();
  void SetSplitterLimits();
  int PointX(int index) const { return RoundNearInt(float(IndexToX(index))); }
  int ValueY(float value, int pane) const { return RoundNearInt(float(ValueToY(value, pane))); }
  bool OnTimeStrip(int x, int y) const;

  // --- painting, layer 0
  void DrawBackground(CDC* dc);
  void DrawTimeAxis(CDC* dc);
  void DrawMainTitle(CDC* dc);
  // Grid rows (written into the layer's pixels) and value labels of pane p.
  void DrawPaneGrid(CDC* dc, int pane);
  // Pixels of row y from x1 to x2 (excluded) that still show the background take `colour`;
  // nothing without the layer's pixels.
  void DrawGridRow(int x1, int x2, int y, COLORREF colour);
  void DrawLastPriceLine(CDC* dc);
  // The quote's last price's row and its tag on the value axis, measured in `dc`'s font (the
  // second chart font); false when there is no last price. `*room`: whether the pane has room
  // for the tag.
  bool LastPriceTag(CDC* dc, int* y, RECT* tag, CString* text, bool* room) const;
  // The price line of the visible ticks (also straight into layer 0 during a time-strip drag).
  void DrawTickLine(CDC* dc);
  void DrawQuoteTags(CDC* dc);
  void DrawIndicatorLines(CDC* dc, IndicatorResultSet* set, int pane);
  void DrawSelectionMarks(CDC* dc);
  virtual void ApplySkinToSplitters();
  // --- painting, layer 2
  void DrawBandRect(CDC* dc);
  void DrawSubPaneTitle(CDC* dc, IndicatorResultSet* set, int pane);
  void DrawCursorTags(CDC* dc);
  void DrawCrossHair(CDC* dc);
  void DrawCursorInfo(CDC* dc);
  // The cursor box's top left: the plot's left edge, or its right edge while the cursor is near.
  void GetInfoBoxPos(POINT* out);
  void DrawInfoBox(CDC* dc);
  void LayoutSubPaneTitle(IndicatorResultSet* set, int pane, BOOL keepFlags);
  // Rebuilds the cross-cursor box's rows (also after a language change).
  virtual void BuildCursorInfo();
  // The selection under (x, y) in the sub-pane of the stored pointer; the current sub-pane follows.
  void SelectAt(int x, int y);
  BOOL HitTestIndicator(IndicatorResultSet* set, int pane, int x, int y);
  // --- what a mouse move repaints on layer 2
  void CopyTitleButtons(std::vector<RECT>& out, IndicatorResultSet* set, int pane);
  void CollectCursorTagRects(std::vector<RECT>& out);
  void CollectCrossHairRects(std::vector<RECT>& out);
  void CollectInfoBoxRect(std::vector<RECT>& out);
  void CollectBandRects(std::vector<RECT>& out);
  // All of the above but the band: the title buttons, tags, cross hair and box.
  void CollectCursorMarks(std::vector<RECT>& out);
  // The cross cursor over a plot: its pane and tick (buffer index).
  bool CursorInPlot(int* pane, int* index) const;

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  void Draw(int layer, CDC* dc) override;
  void OnTimer(UINT id) override;
  void OnSplitterMoved(int id) override;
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
  // Left and Right: the cross cursor one tick back or on, paging a tick at the window's ends.
  void StepCrossCursor(bool left);

  // --- links set by the view (null: that call is skipped)
  CVirtualScreen* m_pScreen = nullptr;
  CTitleWnd* m_pTitleWnd = nullptr;
  CZhiBiaoSwitchWnd* m_pSwitchWnd = nullptr;
  CTickDrawLineMgr** m_ppDrawLineMgrs = nullptr;  // five, index = pane
  int m_nChartSlot = 1;

  // --- the data model
  int m_nRightBlankTicks = kDefaultRightBlank;
  BOOL m_bBoxOnLeft = TRUE;
  BOOL m_bShowBidLine = TRUE;
  BOOL m_bShowAskLine = TRUE;
  std::uint8_t m_bFirstDataSeen = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bTimeDrag = FALSE;
  int m_nDragLastX = 0;
  BOOL m_bDragOlder = FALSE;  // the last drag step brought older ticks in
  int m_nDragFirstKey = 0;    // key of the first visible tick at the last drag step
  BOOL m_bLButtonDown = FALSE;
  BOOL m_bData = FALSE;
  int m_nId = 0;
  int m_nDigits = 3;
  int m_nAnchorKey = -1;  // -1: follow the newest tick
  BOOL m_bExtraTick = FALSE;
  BOOL m_bForward = FALSE;
  int m_nSavedAnchorKey = -1;
  BOOL m_bSavedExtraTick = FALSE;
  TickResult m_ticks;  // count -1: nothing loaded
  MarketItem m_quote;  // its `valid` is the quote-present flag
  int m_nRequestId = 0;
  float m_fHigh = 0;
  float m_fLow = 0;
  float m_fMaxVolume = 0;
  float m_fReference = 0;
  double m_dTickStep = 1.0;
  std::vector<std::unique_ptr<KLinePane>> m_panes;             // five
  std::vector<std::unique_ptr<IndicatorResultSet>> m_subSets;  // four: pane k + 1
  int m_nTimeStripTop = 0;
  bool m_bTimeStrip = true;  // the layout gave the time strip its rows
  BOOL m_bCrossCursor = FALSE;
  int m_nMouseX = -1;
  int m_nMouseY = -1;
  double m_dMouseX = -1.0;
  double m_dMouseY = -1.0;
  BOOL m_bMouseInside = FALSE;
  std::vector<InfoRow> m_infoRows;
  BOOL m_bBand = FALSE;
  POINT m_ptBandStart{};
  POINT m_ptBandCurrent{};
  int m_nSelectedPane = -1;
  IndicatorResultSet* m_pSelectedSet = nullptr;
  int m_nCurrentSubPane = -1;
  BOOL m_bReloadPending = FALSE;

 protected:
  // The steps both chart families share read and write this window's state.
  friend struct ChartFamily;
  DWORD CancelKey() const;
  BOOL RunSet(IndicatorResultSet* set);
  void Invalidate(int layer);
  void ResetPanes();
  void ShowMacdPane();
  CTickDrawLineMgr* ShownManager(int pane) const;
  void ForEachShownManager(int fromPane, void (CTickDrawLineMgr::*call)());
  void PostToView(UINT command);
  // A tick step from a stream or a zoom that can be drawn: 1.0 in place of anything else.
  static double UsableStep(double step);
  // The buffer index nearest `index` within the kept ticks (earliest kept .. last visible).
  int KeptIndex(int index) const;
  void DragTimeStrip(int x);
  // Loads and rebuilds the box on data; TRUE when it loaded.
  BOOL Reload(BOOL loaded);
  // The tick the titles show values of: the cursor's while the cross cursor is on the ticks,
  // else the last visible one.
  int TitleIndex() const;
  CString LineValueText(const IndicatorResultSet& set, const IndicatorLine& line, int at) const;
  // The value tag (text and rectangle before its 5 extra pixels) and the time tag at the cursor.
  bool CursorTagRects(CDC* dc, bool painted, RECT* value, CString* valueText, RECT* time, CString* timeText) const;
};

// One minute label of the tick chart's time strip: drawn only when it fits left of the plot's
// right edge; one that does not still keeps the following labels off its width.
struct TickAxisLabel {
  int x = 0;
  CString text;
  bool drawn = true;
  bool operator==(const TickAxisLabel&) const = default;
};
struct TickAxisPoint {
  int x = 0;
  DWORD time = 0;  // 0: no time, never starts a label
};
// The labels over the visible ticks: one where the minute (or date) changes, "%d/%d-%02d:%02d"
// for the first, "%02d:%02d" after it, each only where it keeps a gap (a digit's width, at least
// kTickAxisMinGap pixels) after the previous label's end; a label that would come closer is left out.
constexpr int kTickAxisMinGap = 4;
std::vector<TickAxisLabel> PlanTickTimeAxis(const std::vector<TickAxisPoint>& points, int plotRight,
                                            const std::function<int(const CString&)>& textWidth);
