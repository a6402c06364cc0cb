/*
 * Runs a chart window whose virtual screen holds a K-line, an intraday and a tick chart, a full
 * tick list, a title strip and an indicator strip. OnCreate links these parts and adds them to the
 * screen; from then on m_nDisplayMode, changed by SwitchChartMode, decides which chart gets focus,
 * indicator picks and drawing commands. Window messages, commands and data notices come in through
 * OnWndMsg, OnCommand and OnDataUpdate, which also keeps hidden charts up to date. SetProduct
 * gives the three charts the same product and moves the watch registration along. State meant to
 * outlive or span views, such as the current drawing tool, sits in GetKLineWndShared().
 */
#include "chartview/KLineView.h"

#include <algorithm>
#include <set>

#include "chartbase/KLineDataPort.h"
#include "chartview/KLineViewCommands.h"
#include "chartview/KLineViewPort.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/DataBase.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "formula/FormulaTime.h"
#include "formula/FormularContent.h"
#include "platform/win/Clock.h"
#include "shell/app/CorvaneApp.h"

BOOL g_bKLineShowBidLine = TRUE;
BOOL g_bKLineShowAskLine = TRUE;
BOOL g_bKLineShowDealLine = FALSE;
// ApplyDealAverageLineSetting copies this into a view; changing the variable alone repaints
// nothing.
BOOL g_bKLineShowDealAverageLine = FALSE;
// ApplyConsignLineSetting copies this into a view in the same way.
BOOL g_bKLineShowConsignLine = FALSE;

namespace {

// Raised in the constructor and lowered at the very end of the destructor, so a view that is being
// torn down still counts.
int g_kLineViewLive = 0;

// A static inside the function exists from its first use, so the hook can be set from other static
// initialisers whatever order they run in.
LinkedChartsShowCode& ShowCodeHook() {
  static LinkedChartsShowCode hook;
  return hook;
}

// The title bar's real buttons' notices (posted to the screen window).
constexpr UINT kMoreNotice = CTitleWnd::kMoreMessage;          // 0x78E
constexpr UINT kLinkNotice = CTitleWnd::kLinkMessage;          // 0x78F
constexpr UINT kIndicatorNotice = CTitleWnd::kIndicatorMessage;  // 0x790
constexpr UINT kProductNotice = CTitleWnd::kProductMessage;    // 0x791
constexpr UINT kStyleNotice = CTitleWnd::kStyleMessage;        // 0x792
constexpr UINT kPeriodNotice = CTitleWnd::kPeriodMessage;      // 0x793
constexpr UINT kSettingsNotice = CTitleWnd::kSettingsMessage;  // 0x794

// The tool of the whole screen in the view's tool tip.
constexpr UINT_PTR kScreenToolId = 1;

// Packs three type bytes with the first one lowest: 1, 2, 3 give 0x030201. This is the 24-bit form
// the view keeps in m_nProductType.
int TypeWordOf(const CodeDictItem& item) {
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

bool InList(const std::vector<CString>& list, const CString& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

void SetLinkedChartsShowCode(LinkedChartsShowCode hook) { ShowCodeHook() = std::move(hook); }
const LinkedChartsShowCode& GetLinkedChartsShowCode() { return ShowCodeHook(); }

void ShowCodeInLinkedCharts(int codeId, int flag) {
  if (ShowCodeHook()) ShowCodeHook()(codeId, flag);
}

int CKLineView::LiveCount() { return g_kLineViewLive; }

CKLineView::CKLineView(ITreeNode* parentNode)
    : IBusinessWnd(parentNode),
      m_pTitleWnd(std::make_unique<CTitleWnd>()),
      m_pKLineWnd(std::make_unique<CKLineWnd>()),
      m_pSwitchWnd(std::make_unique<CZhiBiaoSwitchWnd>()),
      m_pOrderLines(std::make_unique<CKLineOrderLines>()),
      m_pFenShiWnd(std::make_unique<CFenShiWnd>()),
      m_pTickWnd(std::make_unique<CTickWnd>()),
      m_pFullFenBiWnd(std::make_unique<CFullFenBiWnd>()) {
  // The parts exist from here on but do not know each other yet; OnCreate sets the links between
  // them.
  ++g_kLineViewLive;
  // One gesture manager for each of the five pane slots of each chart. These arrays own the
  // managers; the charts later get arrays of plain pointers to them.
  for (int i = 0; i < 5; ++i) {
    m_klineManagerStore[i] = std::make_unique<DrawLineGestures<CKlineDrawLineMgr>>();
    m_fenShiManagerStore[i] = std::make_unique<DrawLineGestures<CFenShiDrawLineMgr>>();
    m_tickManagerStore[i] = std::make_unique<DrawLineGestures<CTickDrawLineMgr>>();
  }
}

CKLineView::~CKLineView() {
  // The window goes first, while every part it tells is still there.
  if (m_hWnd) DestroyWindow();
  IKLineViewPort& port = KLineViewPort();
  // Removes the product that is actually registered, which is m_nWatchedProduct and not
  // necessarily m_nProductId.
  port.RemoveWatchCode(m_nWatchedProduct);
  port.SubscribeMarket(true);
  KLineWndShared& shared = GetKLineWndShared();
  // InitProduct reads these two to open the next view where this one ended. The K-line window can
  // still be asked for its period, because members are destroyed after this body.
  shared.lastClosedProduct = m_nProductId;
  shared.lastClosedPeriod = m_pKLineWnd->GetPeriodKind();
  --g_kLineViewLive;
}

// ---------------------------------------------------------------- creation

int CKLineView::OnCreate() {
  if (CreateBase() != 0) return 1;
  // Starting from no mode, the first SwitchChartMode is a real change and has no former chart to
  // hide.
  m_nDisplayMode = m_nPrevMode = kModeNone;
  CConfig* config = CConfig::GetInstance();
  m_bInfoBar = config->m_nInfoBar;
  m_bStrip = config->m_nIndicatorStrip;
  m_bTitle = config->m_nTitleBar;
  m_bWatchBlock = FALSE;

  // Who knows whom.
  for (int i = 0; i < 5; ++i) {
    // From here to the end of the wiring, plain pointers are handed out that own nothing; the
    // view's own members keep the parts alive.
    m_klineManagers[i] = m_klineManagerStore[i].get();
    m_fenShiManagers[i] = m_fenShiManagerStore[i].get();
    m_tickManagers[i] = m_tickManagerStore[i].get();
  }
  m_pTitleWnd->m_pKLineWnd = m_pKLineWnd.get();
  m_pTitleWnd->m_pTickWnd = m_pTickWnd.get();
  m_pTitleWnd->m_pFenShiWnd = m_pFenShiWnd.get();
  m_pKLineWnd->m_pTitleWnd = m_pTitleWnd.get();
  m_pKLineWnd->m_pSwitchWnd = m_pSwitchWnd.get();
  m_pKLineWnd->m_ppDrawLineMgrs = m_klineManagers;
  m_pKLineWnd->m_pOrderLines = m_pOrderLines.get();
  m_pKLineWnd->m_nChartSlot = m_nChartNumber;
  m_pOrderLines->m_pOwner = m_pKLineWnd.get();
  // Just the address is passed on. The tip's window is created further down and may fail, so users
  // such as PreTranslateMessage test its m_hWnd.
  m_pOrderLines->m_pToolTip = &m_toolTip;
  m_pOrderLines->LoadDealLineSetting(m_nChartNumber);
  m_pFenShiWnd->m_pSwitchWnd = m_pSwitchWnd.get();
  m_pFenShiWnd->m_ppDrawLineMgrs = m_fenShiManagers;
  m_pFenShiWnd->m_nChartSlot = m_nChartNumber;
  m_pTickWnd->m_pTitleWnd = m_pTitleWnd.get();
  m_pTickWnd->m_pSwitchWnd = m_pSwitchWnd.get();
  m_pTickWnd->m_ppDrawLineMgrs = m_tickManagers;
  m_pTickWnd->m_nChartSlot = m_nChartNumber;
  m_pSwitchWnd->m_pKLineWnd = m_pKLineWnd.get();
  m_pSwitchWnd->m_pFenShiWnd = m_pFenShiWnd.get();
  m_pSwitchWnd->m_pTickWnd = m_pTickWnd.get();
  for (int i = 0; i < 5; ++i) {
    m_klineManagers[i]->m_pKLineWnd = m_pKLineWnd.get();
    m_klineManagers[i]->m_nPane = i;
    m_klineManagers[i]->m_pToolTip = &m_toolTip;
    m_fenShiManagers[i]->m_pWnd = m_pFenShiWnd.get();
    m_fenShiManagers[i]->m_nPane = i;
    m_fenShiManagers[i]->m_pToolTip = &m_toolTip;
    m_tickManagers[i]->m_pWnd = m_pTickWnd.get();
    m_tickManagers[i]->m_nPane = i;
    m_tickManagers[i]->m_pToolTip = &m_toolTip;
  }

  m_screen.CreateScreen(this, RECT{}, 0);
  // The bid and ask line setters repaint layer 2 in K-line mode and layer 0 in the other modes.
  for (int layer = 0; layer <= 2; ++layer) m_screen.AddLayer(layer);

  const RECT none{};
  m_screen.AddChild(m_pTitleWnd.get(), nullptr, m_bTitle, none);
  m_screen.AddChild(&m_titleRule, nullptr, m_bTitle, none);
  m_screen.AddChild(m_pKLineWnd.get(), nullptr, FALSE, none);
  // Each chart's panes are restored right after it joins the screen, while it is still hidden and
  // has an empty rectangle; RecalcLayout gives it a size later.
  RestorePanes(kModeKLine);
  m_screen.AddChild(m_pFenShiWnd.get(), nullptr, FALSE, none);
  RestorePanes(kModeIntraday);
  m_screen.AddChild(m_pTickWnd.get(), nullptr, FALSE, none);
  RestorePanes(kModeTick);
  m_screen.AddChild(&m_stripRule, nullptr, FALSE, none);
  m_screen.AddChild(m_pSwitchWnd.get(), nullptr, FALSE, none);
  m_screen.AddChild(m_pFullFenBiWnd.get(), nullptr, FALSE, none);

  if (m_toolTip.Create(&m_screen, 0x90000001)) {
    TOOLINFOW tool;
    tool.hwnd = m_screen.m_hWnd;
    tool.uId = kScreenToolId;
    tool.lpszText = const_cast<WCHAR*>(u"");
    m_toolTip.AddTool(&tool);
    m_toolTip.Activate(TRUE);
    m_toolTip.SetMaxTipWidth(200);
  }
  if (!m_palette.m_hWnd) m_palette.Create(this);
  // The callback holds `this`, so OnDestroy has to clear it before the view goes away.
  CUiProbe::SetSpotSource(m_screen.m_hWnd, [this] { return ProbeSpots(); });

  IKLineViewPort& port = KLineViewPort();
  // The formula code's time zone is one setting for the whole program, so each new view sets it
  // again from the port.
  SetFormulaTimeZoneHours(port.GetTimeZoneHours());
  for (CDataBase* store : port.GetNoticeStores())
    if (store) store->AddWnd(m_hWnd);
  // Posted instead of called, so the stored period and overlay are applied after creation has
  // finished.
  PostMessage(kRestoreChartSettings, 0, 0);
  return 0;
}

int CKLineView::CreateBase() { return IBusinessWnd::OnCreate(); }

void CKLineView::RestorePanes(int mode) {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  // With no stored count the chart keeps the pane count it has. The sub-indicators are loaded in
  // either case, and after the count has been set.
  const bool stored = HasChartViewCount(mode, m_nChartNumber);
  switch (mode) {
    case kModeKLine:
      if (stored) m_pKLineWnd->SetPaneCount(habit->LoadKLineViewCount(m_nChartNumber));
      m_pKLineWnd->LoadSubIndicators();
      break;
    case kModeIntraday:
      if (stored) m_pFenShiWnd->SetPaneCount(habit->LoadFenshiViewCount(m_nChartNumber));
      m_pFenShiWnd->LoadSubIndicators();
      break;
    case kModeTick:
      if (stored) m_pTickWnd->SetPaneCount(habit->LoadTickViewCount(m_nChartNumber));
      m_pTickWnd->LoadSubIndicators();
      break;
    default: break;
  }
}

void CKLineView::OnRestoreChartSettings() {
  const int minuteType = GetChartInt(m_nChartNumber, u"MinuteType", -1);
  // The default of -1 lies outside 1 to 14, so a chart with nothing stored keeps its period.
  if (minuteType >= 1 && minuteType <= 14) m_pTitleWnd->SelectPeriod(minuteType);
  const int overlay = GetChartInt(m_nChartNumber, u"OverlayID", 0);
  // 0 stands for no stored overlay, and an overlay that is already on the chart is not replaced.
  if (overlay > 0 && m_pKLineWnd->m_overlays.empty()) m_pKLineWnd->SetOverlay(overlay);
}

void CKLineView::OnDestroy() {
  // The probe source, the active-window entry and the linkage each refer to this view and have to
  // let go of it while it still exists. The handles are tested because creation may have stopped
  // before they were made.
  if (m_screen.m_hWnd) CUiProbe::SetSpotSource(m_screen.m_hWnd, nullptr);
  if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
  if (m_palette.m_hWnd) m_palette.DestroyWindow();
  if (GetActiveBusinessWnd() == this) SetActiveBusinessWnd(nullptr);
  if (m_bLinkage) KLineViewPort().LeaveLinkage(this);
}

// ---------------------------------------------------------------- layout and modes

CVirtualWnd* CKLineView::ChartOf(int mode) const {
  switch (mode) {
    case kModeKLine: return m_pKLineWnd.get();
    case kModeIntraday: return m_pFenShiWnd.get();
    case kModeTick: return m_pTickWnd.get();
    // The full tick list also ends here: it does not count as a chart, so callers skip the
    // indicator strip and chart repaints for it.
    default: return nullptr;
  }
}

// Unlike ChartOf, this one knows the full tick list too.
void CKLineView::SetChartActive(int mode, BOOL active) {
  switch (mode) {
    case kModeKLine: m_pKLineWnd->SetActive(active); break;
    case kModeIntraday: m_pFenShiWnd->SetActive(active); break;
    case kModeTick: m_pTickWnd->SetActive(active); break;
    case kModeFullTicks: m_pFullFenBiWnd->SetActive(active); break;
    default: break;
  }
}

void CKLineView::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Leaves a frame of one pixel around the screen; w and h below are therefore the screen's own
  // size, not the view's.
  if (m_screen.m_hWnd) m_screen.MoveWindow(1, 1, client.Width() - 2, client.Height() - 2, TRUE);
  const int w = client.Width() - 2, h = client.Height() - 2;
  CConfig* config = CConfig::GetInstance();
  m_bStrip = config->m_nIndicatorStrip;
  // The strip belongs to the charts, so its setting is applied to the screen only while one of
  // them is the current mode.
  if (CVirtualWnd* chart = ChartOf(m_nDisplayMode)) {
    m_screen.ShowChild(&m_stripRule, m_bStrip);
    m_screen.ShowChild(m_pSwitchWnd.get(), m_bStrip);
    m_screen.ShowChild(chart, TRUE);
  }
  const int t = m_bTitle ? kTitleHeight : 0;
  const int s = m_bStrip ? kStripHeight : 0;
  // With the information bar beside a left panel everything but the full tick list moves one
  // pixel right, and the charts leave one more row above the strip.
  const bool shifted = config->m_nInfoBar && config->m_nLeftPanel;
  // For a client area of 802 by 602, w is 800 and h is 600. Shifted and with the strip on, the
  // charts span x 1 to 801 and end at 582.
  const int left = shifted ? 1 : 0, right = shifted ? w + 1 : w;
  const int chartBottom = shifted && m_bStrip ? h - 18 : h - s;
  m_screen.MoveChild(m_pTitleWnd.get(), RECT{left, 0, right, 24});
  m_screen.MoveChild(&m_titleRule, RECT{left, 24, right, 25});
  const RECT chart{left, t, right, chartBottom};
  // Hidden charts get the same rectangle as the shown one, so most mode changes need no new
  // layout.
  m_screen.MoveChild(m_pKLineWnd.get(), chart);
  m_screen.MoveChild(m_pFenShiWnd.get(), chart);
  m_screen.MoveChild(m_pTickWnd.get(), chart);
  m_screen.MoveChild(m_pSwitchWnd.get(), RECT{left, h - kStripHeight, right, h});
  // The list ignores the shift and reaches down to h, over the place the strip has in chart modes.
  m_screen.MoveChild(m_pFullFenBiWnd.get(), RECT{0, t, w, h});
  if (m_toolTip.m_hWnd) {
    const RECT whole{0, 0, w, h};
    m_toolTip.SetToolRect(&m_screen, kScreenToolId, &whole);
  }
}

void CKLineView::SwitchChartMode(int mode) {
  // Choosing the current mode again changes nothing, and m_nPrevMode keeps the mode Escape returns
  // to.
  if (mode == m_nDisplayMode) return;
  if (CVirtualWnd* old = ChartOf(m_nDisplayMode)) {
    // The old chart is made inactive before it is hidden, and the strip goes with it; the strip is
    // shown again below if the new mode is a chart.
    SetChartActive(m_nDisplayMode, FALSE);
    m_screen.ShowChild(old, FALSE);
    m_screen.ShowChild(&m_stripRule, FALSE);
    m_screen.ShowChild(m_pSwitchWnd.get(), FALSE);
  }
  m_nPrevMode = m_nDisplayMode;
  m_nDisplayMode = mode;
  // The full tick list's paging and filter start afresh with every change of mode.
  m_pFullFenBiWnd->ResetFilter();
  // While callbacks are off the new chart is shown and focused but not activated.
  const bool callbacks = KLineViewPort().IsCallbacksEnabled();
  if (CVirtualWnd* chart = ChartOf(mode)) {
    m_screen.ShowChild(chart, TRUE);
    m_screen.SetDefaultFocus(chart);
    if (callbacks) SetChartActive(mode, TRUE);
    m_screen.ShowChild(&m_stripRule, m_bStrip);
    m_screen.ShowChild(m_pSwitchWnd.get(), m_bStrip);
  } else if (mode == kModeFullTicks && callbacks) {
    m_pFullFenBiWnd->SetActive(TRUE);
  }
  if (m_nPrevMode == kModeFullTicks || mode == kModeFullTicks || mode == kModeIntraday) {
    RecalcLayout();
    // The full tick list is not remembered as a place to go back to: after leaving it, Escape is
    // passed to the parent window instead.
    if (m_nPrevMode == kModeFullTicks) m_nPrevMode = kModeNone;
  }
  m_pTitleWnd->RelayoutForMode();
  m_pSwitchWnd->Rebuild();
  m_pTitleWnd->UpdateModeCaption();
  SetActiveBusinessWnd(this);
}

// Goes back one mode at first, then asks the parent to act. Clearing m_nPrevMode is needed because
// SwitchChartMode has just stored the mode being left, and the next Escape would jump back to it.
// From K-line to tick, the first Escape shows K-line again and the second posts the request.
void CKLineView::LeaveChartByEscape() {
  if (m_nPrevMode != kModeNone) {
    SwitchChartMode(m_nPrevMode);
    m_nPrevMode = kModeNone;
  } else if (m_hWnd) {
    ::PostMessageW(::GetParent(m_hWnd), WM_BUSINESS_REQUEST, kRequestEscape, reinterpret_cast<LPARAM>(this));
  }
}

// Steps K-line, intraday, tick and back to K-line; in the full tick list only the tip text is
// cleared.
void CKLineView::ToggleChartMode() {
  switch (m_nDisplayMode) {
    case kModeKLine:
      // The intraday chart opens on the day under the K-line cursor, one day wide, and is loaded
      // before it is shown.
      m_pFenShiWnd->m_nShownDay = int(m_pKLineWnd->GetCursorDayTime());
      m_pFenShiWnd->m_nDayCount = 1;
      if (m_pFenShiWnd->LoadData(TRUE, FALSE)) m_pFenShiWnd->BuildCursorInfo();
      m_screen.InvalidateChild(0, m_pFenShiWnd.get(), nullptr);
      SwitchChartMode(kModeIntraday);
      break;
    case kModeIntraday: SwitchChartMode(kModeTick); break;
    case kModeTick: SwitchChartMode(kModeKLine); break;
    default: break;
  }
  // The tip's text belonged to the chart just left.
  if (m_toolTip.m_hWnd) m_toolTip.UpdateTipText(u"", &m_screen, kScreenToolId);
}

int CKLineView::GetVisiblePaneCount() const {
  switch (m_nDisplayMode) {
    case kModeKLine: return m_pKLineWnd->GetVisiblePaneCount();
    case kModeIntraday: return m_pFenShiWnd->GetVisiblePaneCount();
    case kModeTick: return m_pTickWnd->GetVisiblePaneCount();
    default: return 0;
  }
}

std::vector<CString> CKLineView::GetIntradayIndicatorNames() const { return GetIndicatorNameList(0); }
std::vector<CString> CKLineView::GetTickIndicatorNames() const { return GetIndicatorNameList(1); }

void CKLineView::SelectIndicatorByName(const CString& name) {
  // The intraday and tick charts take their listed built-ins and any formula made for them.
  auto offered = [&](const std::vector<CString>& list) {
    if (InList(list, name)) return true;
    const CFormularContent* formula = KLineDataPort().FindFormula(name);
    // A formula that is not in the built-in list qualifies by being registered with type 0; an
    // unknown name gives null and is refused.
    return formula && formula->GetType() == 0;
  };
  switch (m_nDisplayMode) {
    // The K-line chart takes the name without this test. For the other two a refused name returns
    // at once, leaving chart and strip untouched.
    case kModeKLine: m_pKLineWnd->SelectIndicator(name); break;
    case kModeIntraday:
      if (!offered(GetIntradayIndicatorNames())) return;
      m_pFenShiWnd->SetSubChartIndicator(name);
      break;
    case kModeTick:
      if (!offered(GetTickIndicatorNames())) return;
      m_pTickWnd->SetSubChartIndicator(name);
      break;
    default: return;
  }
  m_pSwitchWnd->Rebuild();
}

// ---------------------------------------------------------------- products

void CKLineView::SetProduct(int productId, int typeWord, int mode, BOOL keepState) {
  // Compares with the registered product, because ChangeProduct and StepProduct have already
  // overwritten m_nProductId when they call this. Testing that member instead would leave the old
  // registration in place.
  if (productId != m_nWatchedProduct) KLineViewPort().ReplaceWatchCode(m_nWatchedProduct, productId);
  m_nProductId = m_nWatchedProduct = productId;
  // The product type is the low 24 bits, three type bytes; anything above them is dropped.
  m_nProductType = typeWord & 0xFFFFFF;
  m_pKLineWnd->SetProduct(productId, keepState);
  m_pFenShiWnd->SetProduct(productId, keepState);
  m_pTickWnd->SetProduct(productId, keepState);
  m_pSwitchWnd->Rebuild();
  m_pTitleWnd->RelayoutForMode();
  // kModeNone as argument means keep the present mode. A view that shows nothing yet falls back to
  // K-line.
  if (mode != kModeNone) SwitchChartMode(mode);
  else if (m_nDisplayMode == kModeNone) SwitchChartMode(kModeKLine);
  m_pTitleWnd->SetProduct(productId);
}

void CKLineView::InitProduct(int productId, int typeWord, int mode, int) {
  const KLineWndShared& shared = GetKLineWndShared();
  // The product of the view closed last wins over the one passed in; 0 means there is none to
  // resume.
  if (shared.lastClosedProduct != 0) productId = shared.lastClosedProduct;
  m_nProductId = productId;
  m_nProductType = typeWord & 0xFFFFFF;
  m_pKLineWnd->SetProduct(productId, FALSE);
  m_pFenShiWnd->SetProduct(productId, FALSE);
  m_pTickWnd->SetProduct(productId, FALSE);
  m_pSwitchWnd->Rebuild();
  // The period of the last closed view is taken over after the product is set; 0 leaves the
  // chart's own period.
  if (shared.lastClosedPeriod != 0) m_pKLineWnd->SetPeriod(shared.lastClosedPeriod, TRUE);
  if (mode != kModeNone) SwitchChartMode(mode);
  else if (m_nDisplayMode == kModeNone) SwitchChartMode(kModeKLine);
  m_pTitleWnd->SetProduct(productId);
  m_pTitleWnd->RelayoutForMode();
}

void CKLineView::ChangeProduct(int productId, int typeWord) {
  m_nProductId = productId;
  // A type word without type bits keeps the current type. OnPeriodicQuery relies on this when it
  // passes 0.
  if (typeWord & 0xFFFFFF) m_nProductType = typeWord & 0xFFFFFF;
  SetProduct(m_nProductId, m_nProductType, kModeNone, FALSE);
  m_pTitleWnd->SetProduct(m_nProductId);
}

void CKLineView::StepProduct(BOOL forward) {
  IKLineViewPort& port = KLineViewPort();
  const int start = m_nProductId;
  // A product list that never leads back to the start (a current product missing from its
  // watch block) would otherwise be walked for ever: the walk also ends on a product seen before.
  std::set<int> seen{start};
  // Walks from product to product until it meets one that is trading. From 5, with 6 not trading
  // and 7 trading, it stops at 7. If the list runs 6, 7, 6 with neither trading, the repeat of 6
  // ends the walk there. A step that answers the same product means there is nowhere to go.
  for (int product = start;;) {
    const int next = m_bWatchBlock ? port.StepWatchBlock(m_strWatchBlock, product, forward != FALSE)
                                   : port.StepCategory(product, m_nProductType, forward != FALSE);
    if (next == product) break;
    product = m_nProductId = next;
    if (!seen.insert(next).second || port.IsTradingProduct(next)) break;
  }
  // A walk that ends on 0 falls back to the first product from the client settings.
  if (m_nProductId == 0) m_nProductId = ReadClientIniInt(clientini::kFirstQueryId);
  if (!m_bLinkage) {
    SetProduct(m_nProductId, m_nProductType, kModeNone, FALSE);
    return;
  }
  const std::vector<CKLineView*> linked = port.GetLinkedViews();
  // A linked view that is not in the map (no main view) still follows its own step.
  if (std::find(linked.begin(), linked.end(), this) == linked.end())
    SetProduct(m_nProductId, m_nProductType, kModeNone, FALSE);
  for (CKLineView* view : linked) {
    // The walking source is copied along with the product, so a later step from any of these views
    // goes through the same list.
    view->m_bWatchBlock = m_bWatchBlock;
    view->m_strWatchBlock = m_strWatchBlock;
    view->SetProduct(m_nProductId, m_nProductType, kModeNone, FALSE);
    if (port.HasTradeController() && port.HasMainView() && ShowCodeHook()) ShowCodeHook()(m_nProductId, 0);
  }
}

// ---------------------------------------------------------------- data changes

void CKLineView::OnDataUpdate(int kind, LPARAM lParam) {
  // Most kinds carry a product id in lParam, but kKindKLineHistoryWanted carries a pointer, for
  // which this shortened value means nothing.
  const int id = int(lParam);
  CKLineWnd& kline = *m_pKLineWnd;
  CFenShiWnd& intraday = *m_pFenShiWnd;
  CTickWnd& tick = *m_pTickWnd;
  switch (kind) {
    case kKindQuoteChanged:
    case 4:
      intraday.UpdateData(id, FALSE);
      kline.UpdateData(id, FALSE);
      tick.UpdateData(id, FALSE);
      break;
    case kKindKLineStored: kline.UpdateData(id, FALSE); break;
    case kKindUptrendStored: intraday.UpdateData(id, FALSE); break;
    case kKindTicksStored: tick.UpdateData(id, FALSE); break;
    case kKindWatchBlocksChanged:
    case kKindDictSecondNotice:
      m_pTitleWnd->LoadBlockConfig();
      m_pTitleWnd->BuildProductLists();
      break;
    case CConfig::kLoginSettingsLoaded: {
      CConfig* config = CConfig::GetInstance();
      m_bInfoBar = config->m_nInfoBar;
      m_bStrip = config->m_nIndicatorStrip;
      // Once login settings have arrived, the layout reserves the title strip's height whatever
      // m_nTitleBar says.
      m_bTitle = TRUE;
      RecalcLayout();
      m_screen.InvalidateChild(0, m_pTitleWnd.get(), nullptr);
      kline.OnColoursChanged();
      intraday.OnColoursChanged();
      tick.OnColoursChanged();
      m_screen.InvalidateChild(0, m_pSwitchWnd.get(), nullptr);
      // Runs after the charts have taken their new colours; it also brings the palette and drawn
      // lines into line.
      OnSkinChanged();
      break;
    }
    case CLangPublic::kLanguageChanged:
      m_pTitleWnd->UpdateLang();
      kline.BuildCursorInfo();
      kline.ResetPaneTitles();
      intraday.BuildCursorInfo();
      m_screen.InvalidateChild(0, &intraday, nullptr);
      tick.BuildCursorInfo();
      m_screen.InvalidateChild(0, &tick, nullptr);
      // The full tick list's buttons follow the language too.
      m_pFullFenBiWnd->OnLanguageChanged();
      m_screen.InvalidateChild(0, m_pSwitchWnd.get(), nullptr);
      if (m_palette.m_hWnd) {
        m_palette.UpdateLang();
        m_palette.Invalidate(FALSE);
      }
      break;
    case CConfig::kFormulaChanged:
      kline.OnFormulasChanged();
      intraday.OnFormulasChanged();
      tick.OnFormulasChanged();
      m_pSwitchWnd->Rebuild();
      break;
    case kKindMarketCleared:
      kline.UpdateData(m_nProductId, TRUE);
      intraday.SetActive(TRUE);
      tick.UpdateData(m_nProductId, TRUE);
      break;
    case kKindRedrawAll:
      tick.UpdateData(id, FALSE);
      intraday.UpdateData(id, FALSE);
      kline.UpdateData(id, FALSE);
      break;
    case kKindKLineHistoryWanted:
      // The store made one request mark for every window it told; this one is the view's.
      delete reinterpret_cast<KLineRequestMark*>(lParam);
      break;
    case kKindSymbolRemoved: {
      // The removal matters only to a view showing that product. It steps forward first; if the id
      // is still the same, there was no other product to step to, and the first query code is
      // opened instead.
      if (id != m_nProductId) break;
      StepProduct(TRUE);
      if (m_nProductId != id) break;
      IKLineViewPort& port = KLineViewPort();
      const int first = port.GetFirstQueryCode();
      CodeDictItem item;
      // A code missing from the dictionary gets type 0.
      const int type = port.GetOneDict(first, &item) ? TypeWordOf(item) : 0;
      m_bLinkage = TRUE;
      InitProduct(first, type, kModeNone);
      break;
    }
    case 38: m_pTitleWnd->BuildProductLists(); break;
    case kKindTimeZoneOrTicksDropped:
      // Set before the charts are updated, so formulas run during the update work with the new
      // hours.
      SetFormulaTimeZoneHours(KLineViewPort().GetTimeZoneHours());
      intraday.UpdateData(m_nProductId, FALSE);
      kline.UpdateData(m_nProductId, FALSE);
      tick.UpdateData(m_nProductId, FALSE);
      kline.ResetPaneTitles();
      m_screen.InvalidateChild(0, &intraday, nullptr);
      m_screen.InvalidateChild(0, &tick, nullptr);
      break;
    case CUserUsageHabit::kAppearanceChanged: kline.OnUsageSettingsChanged(); break;
    default: break;
  }
}

BOOL CKLineView::OnPeriodicQuery() {
  // When the base class declines, nothing is cleared or loaded again.
  if (!IBusinessWnd::OnPeriodicQuery()) return FALSE;
  if (m_nProductId == 0) ChangeProduct(ReadClientIniInt(clientini::kFirstQueryId), 0);
  IKLineViewPort& port = KLineViewPort();
  switch (m_nDisplayMode) {
    case kModeKLine: {
      const int period = m_pKLineWnd->GetPeriodKind();
      // n is the length of a custom period, such as 7 for seven-minute bars, and stays 0 for the
      // fixed periods.
      int n = 0;
      if (period == klineperiod::kCustomMinutes) n = m_pKLineWnd->m_nCustomMinutes;
      if (period == klineperiod::kCustomHours) n = m_pKLineWnd->m_nCustomHours;
      if (period == klineperiod::kCustomDays) n = m_pKLineWnd->m_nCustomDays;
      // The stored bars are cleared before the chart is made active again, so it does not start
      // from the old ones. The anchor is reset in between because it referred to those bars.
      port.ClearKLineData(m_nProductId, period, n);
      m_pKLineWnd->ResetAnchor();
      m_pKLineWnd->SetActive(TRUE);
      break;
    }
    case kModeIntraday:
      port.ClearUptrendData(m_nProductId);
      m_pFenShiWnd->SetActive(TRUE);
      break;
    // The tick chart is just activated again; no stored ticks are cleared for it here.
    case kModeTick: m_pTickWnd->SetActive(TRUE); break;
    default: break;
  }
  return TRUE;
}

// ---------------------------------------------------------------- messages

void CKLineView::OnKeyDown(UINT key) {
  // Goes to the child that has the focus, which SwitchChartMode sets to the chart it shows.
  // Without a focus child the key is dropped.
  if (CVirtualWnd* focus = m_screen.GetFocusChild()) focus->OnKeyDown(key);
}

BOOL CKLineView::OnTitleNotice(const MSG& msg) {
  CTitleWnd& title = *m_pTitleWnd;
  switch (msg.message) {
    case kTitleDrawTools: title.OnClick(26); break;
    case kTitleRefresh: OnPeriodicQuery(); break;
    case kMoreNotice: title.OnClick(int(CTitleWnd::kMoreButtonId)); break;
    case kLinkNotice:
      if (IKLineViewCommands* commands = GetKLineViewCommands()) commands->OnCommand(*this, kLinkageCommand);
      break;
    case kIndicatorNotice: title.ShowIndicatorMenu(); break;
    case kProductNotice: title.ShowProductMenu(FALSE); break;
    case kStyleNotice: title.ShowStyleMenu(FALSE); break;
    case kPeriodNotice: title.ShowPeriodMenu(FALSE); break;
    case kSettingsNotice: title.ShowSettingsMenu(); break;
    case kTitleCombo: title.OnComboSelection(UINT(msg.lParam)); break;
    case kToggleQuoteList:
    case kToggleTickView: {
      IKLineViewPort& port = KLineViewPort();
      // While a page is maximised, the side pages are not toggled. The main view is asked to
      // restore that page, and FALSE makes PreTranslateMessage return without calling the base
      // class.
      if (IBusinessWnd* maximized = port.GetMaximizedPageWindow()) {
        ::PostMessageW(port.GetMainViewWindow(), WM_BUSINESS_REQUEST, kRequestRestore, reinterpret_cast<LPARAM>(maximized));
        return FALSE;
      }
      ToggleSidePage(msg.message == kToggleQuoteList ? 0 : 1);
      break;
    }
    default: break;
  }
  return TRUE;
}

void CKLineView::ToggleSidePage(int which) {
  IKLineViewPort& port = KLineViewPort();
  ITreeNode* node = port.GetSidePageNode(which);
  // The port gives no node when the side page does not exist; then there is nothing to toggle.
  if (!node) return;
  // A collapsed page becomes shown and a shown one hidden; the main grid's own state is then set
  // to match.
  const BOOL shown = node->collapsed ? TRUE : FALSE;
  port.SetSidePageShown(node, shown);
  SetMainGridShown(which, shown != FALSE);
}

BOOL CKLineView::KeepsKeys(HWND target) {
  const CFullFenBiWnd* list = m_pFullFenBiWnd.get();
  // The test for a null target matters: edits that have no window yet hold a null handle and would
  // otherwise match it.
  return target && list && (target == list->m_lowerEdit.m_hWnd || target == list->m_upperEdit.m_hWnd);
}

BOOL CKLineView::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    // The focus chart's own Esc chain runs first; the base window must not leave the page too.
    OnKeyDown(VK_ESCAPE);
    return TRUE;
  }
  // Other keys typed in the screen reach the charts through the copy the application's key
  // filter posts to the active page window (WM_KEYDOWN below); acting on them here as well would
  // run each key twice (Enter would step the display mode two places).
  // The drawn-line managers' tips: the current chart family's current pane only.
  if (msg->hwnd == m_screen.m_hWnd && m_nDisplayMode >= kModeKLine && m_nDisplayMode <= kModeTick) {
    // The shared pane number is forced into 0 to 4 before it is used as an index; -1, for example,
    // reads pane 0.
    const int pane = std::clamp(GetKLineWndShared().selectedLinePane[m_nDisplayMode], 0, 4);
    CToolTipCtrl* tip = m_nDisplayMode == kModeKLine      ? m_klineManagers[pane] ? m_klineManagers[pane]->m_pToolTip : nullptr
                        : m_nDisplayMode == kModeIntraday ? m_fenShiManagers[pane] ? m_fenShiManagers[pane]->m_pToolTip : nullptr
                                                          : m_tickManagers[pane] ? m_tickManagers[pane]->m_pToolTip : nullptr;
    if (tip && tip->m_hWnd) tip->RelayEvent(msg);
  }
  switch (msg->message) {
    case kTitleDrawTools:
    case kTitleRefresh:
    case kTitleCombo:
    case kMoreNotice:
    case kLinkNotice:
    case kIndicatorNotice:
    case kProductNotice:
    case kStyleNotice:
    case kPeriodNotice:
    case kSettingsNotice:
    case kToggleQuoteList:
    case kToggleTickView:
      if (!OnTitleNotice(*msg)) return FALSE;
      break;
    default: break;
  }
  return IBusinessWnd::PreTranslateMessage(msg);
}

// Cases that break answer the message here with `answer` and TRUE, while those that return leave
// the result to the base class.
BOOL CKLineView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE: answer = OnCreate(); break;
    case WM_DESTROY:
      // The view's own cleanup runs first, while its window and children can still be used.
      OnDestroy();
      return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_SIZE:
      // The base class handles the new size first. RecalcLayout copes with an early size message,
      // as it moves the screen only once that has a window.
      IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
      RecalcLayout();
      break;
    // Claiming the background as erased stops Windows from filling it before each paint, which
    // would flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SETFOCUS:
      IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
      Invalidate(FALSE);
      // Keyboard focus is passed on to the screen window, which holds the charts.
      if (m_screen.m_hWnd) m_screen.SetFocus();
      break;
    case WM_KEYDOWN:
      OnKeyDown(UINT(wParam));
      Default();
      break;
    case kDataChangeMessage: OnDataUpdate(int(wParam), lParam); break;
    case kShowMessageBox: {
      // The message hands over a string made with new. This handler owns it and deletes it after
      // the box is closed; a null pointer is harmless.
      auto* text = reinterpret_cast<CString*>(wParam);
      if (text) ShowMessageBox(text->GetString(), 0);
      delete text;
      break;
    }
    case kLineTextEntry: {
      const int pane = int(wParam);
      // The pane number comes from the message and is used as an array index, so anything outside
      // 0 to 4 is dropped.
      if (pane < 0 || pane > 4) break;
      if (m_nDisplayMode == kModeKLine) m_klineManagers[pane]->BeginTextEntry();
      if (m_nDisplayMode == kModeIntraday) m_fenShiManagers[pane]->BeginTextEntry();
      if (m_nDisplayMode == kModeTick) m_tickManagers[pane]->BeginTextEntry();
      break;
    }
    // The colour goes to the managers of the three charts, shown or not, so it still holds after a
    // change of mode.
    case kLineColour:
      for (int i = 0; i < 5; ++i) {
        m_klineManagers[i]->m_clrDraw = COLORREF(lParam);
        m_fenShiManagers[i]->m_clrDraw = COLORREF(lParam);
        m_tickManagers[i]->m_clrDraw = COLORREF(lParam);
      }
      break;
    case kPaletteReset:
      if (m_palette.m_hWnd) m_palette.ClearSelection();
      break;
    case kRestoreChartSettings: OnRestoreChartSettings(); break;
    case kPaneCountPopup: ShowPaneCountMenu(POINT{int(wParam), int(lParam)}); break;
    case WM_SHOWWINDOW:
      OnShowWindow(BOOL(wParam), UINT(lParam));
      return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
    default: return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

int CKLineView::PeriodOfCommand(UINT id) { return ChartPeriodOfCommand(id); }

BOOL CKLineView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Commands are tried in a fixed order: reference lines, drawing tools, palette, period,
  // indicator, the command layer and last the base class. The first one that takes the command
  // ends the search.
  if (LOWORD(wParam) == kReferenceLineCommand) {
    OnReferenceLine();
    return TRUE;
  }
  // This whole id range is used up here, even when OnDrawToolCommand has nothing to do in the
  // current mode.
  if (LOWORD(wParam) >= 697 && LOWORD(wParam) <= 729) {
    OnDrawToolCommand(LOWORD(wParam));
    return TRUE;
  }
  if (LOWORD(wParam) == kDrawingPaletteCommand || LOWORD(wParam) == kDrawingPaletteForward) {
    OnDrawingPalette();
    return TRUE;
  }
  // A period from the menus, the tool bar or the hot keys: the view ends in K-line mode.
  if (const int kind = PeriodOfCommand(LOWORD(wParam))) {
    m_pKLineWnd->SetPeriod(kind, TRUE);
    SwitchChartMode(kModeKLine);
    KLineViewPort().MarkToolBarCommand(LOWORD(wParam));
    return TRUE;
  }
  if (OnIndicatorCommand(LOWORD(wParam))) return TRUE;
  if (IKLineViewCommands* commands = GetKLineViewCommands())
    if (commands->OnCommand(*this, LOWORD(wParam))) return TRUE;
  return IBusinessWnd::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- price lines, skin, records

void CKLineView::InvalidateCurrentChart(int layer) {
  // Does nothing in the full tick list or before a mode is chosen, as ChartOf gives null.
  if (CVirtualWnd* chart = ChartOf(m_nDisplayMode)) m_screen.InvalidateChild(layer, chart, nullptr);
}

void CKLineView::SetShowBidLine(BOOL show) {
  // The three charts get the flag so that it survives a change of mode; just the one on view is
  // repainted.
  m_pKLineWnd->m_bShowBidLine = m_pFenShiWnd->m_bShowBidLine = m_pTickWnd->m_bShowBidLine = show;
  InvalidateCurrentChart(m_nDisplayMode == kModeKLine ? 2 : 0);
}

void CKLineView::SetShowAskLine(BOOL show) {
  // Works as in SetShowBidLine, for the ask line.
  m_pKLineWnd->m_bShowAskLine = m_pFenShiWnd->m_bShowAskLine = m_pTickWnd->m_bShowAskLine = show;
  InvalidateCurrentChart(m_nDisplayMode == kModeKLine ? 2 : 0);
}

// The ids do not follow the order of the types (33480 is 3, 33478 is 5), so subtracting a base id
// would not do. -1 marks an id that is no chart type.
int CKLineView::KlineTypeOfCommand(UINT id) {
  switch (id) {
    case 33471: return 0;
    case 33472: return 1;
    case 33473: return 2;
    case 33480: return 3;
    case 33474: return 4;
    case 33478: return 5;
    case 33477: return 6;
    default: return -1;
  }
}

void CKLineView::SetKlineTypeByCommand(UINT command) {
  // An unknown command leaves the chart type as it is; type 0 is valid, which is why the test is
  // >= 0.
  if (const int type = KlineTypeOfCommand(command); type >= 0) m_pKLineWnd->SetKlineType(type);
}

void CKLineView::ReloadIntraday() {
  if (m_pFenShiWnd->LoadData(TRUE, FALSE)) m_pFenShiWnd->BuildCursorInfo();
  // The chart is repainted even when LoadData answers false, while the cursor text is rebuilt only
  // after a successful load.
  m_screen.InvalidateChild(0, m_pFenShiWnd.get(), nullptr);
}

void CKLineView::ApplyDealAverageLineSetting() {
  const BOOL on = g_bKLineShowDealAverageLine;
  // The flag is stored whatever is shown. The order lines are reloaded and the titles reset only
  // while the main pane, number 0, exists and is visible.
  m_pKLineWnd->m_bDisplayFlagA = on;
  if (!m_pKLineWnd->m_panes.empty() && m_pKLineWnd->m_panes[0]->shown) {
    m_pOrderLines->m_bShowAverageLine = on;
    m_pOrderLines->Reload(m_nProductId);
    m_pKLineWnd->ResetPaneTitles();
  }
  InvalidateCurrentChart(m_nDisplayMode == kModeKLine ? 2 : 0);
}

void CKLineView::ApplyConsignLineSetting() {
  const BOOL on = g_bKLineShowConsignLine;
  // Follows ApplyDealAverageLineSetting step by step, with the consign lines in place of the
  // average line.
  m_pKLineWnd->m_bDisplayFlagB = on;
  if (!m_pKLineWnd->m_panes.empty() && m_pKLineWnd->m_panes[0]->shown) {
    m_pOrderLines->m_bShowConsignLine = on;
    m_pOrderLines->Reload(m_nProductId);
    m_pKLineWnd->ResetPaneTitles();
  }
  InvalidateCurrentChart(m_nDisplayMode == kModeKLine ? 2 : 0);
}

void CKLineView::SetRightBlankSpace(BOOL on) {
  // Keeps 20 empty bars or ticks free at the right edge. The number is set before LayoutPanes so
  // the new layout takes it in; the intraday chart has no such space and ignores the call.
  const int n = on ? 20 : 0;
  if (m_nDisplayMode == kModeKLine) {
    m_pKLineWnd->SetRightBlankBars(n);
    m_pKLineWnd->LayoutPanes();
    m_pKLineWnd->ResetPaneTitles();
  } else if (m_nDisplayMode == kModeTick) {
    m_pTickWnd->SetRightBlankTicks(n);
    m_pTickWnd->LayoutPanes();
    m_screen.InvalidateChild(0, m_pTickWnd.get(), nullptr);
  }
}

void CKLineView::OnLinkage() {
  IKLineViewPort& port = KLineViewPort();
  // The flag is flipped first, then the port is told to match it, and the new state is stored
  // under this chart's number.
  m_bLinkage = !m_bLinkage;
  if (m_bLinkage) port.JoinLinkage(this);
  else port.LeaveLinkage(this);
  SetChartFlag(m_nChartNumber, u"Linkage", m_bLinkage != FALSE);
}

void CKLineView::OnTitleProductRequest(const std::string&) {}

void CKLineView::UpdateCaptionButtons() {
  OnSkinChanged();
  // A new look reaches the whole screen at once: a price line painted before the chart takes the
  // new colours would otherwise land on the old background.
  if (m_screen.m_hWnd) {
    CRect all;
    m_screen.GetClientRect(&all);
    m_screen.InvalidateLayerRect(0, all);
  }
}

void CKLineView::OnSkinChanged() {
  // The command layer runs the whole skin update (palette and drawn lines among its steps).
  if (IKLineViewCommands* commands = GetKLineViewCommands()) {
    commands->OnSkinChanged(*this);
    return;
  }
  // Without it the palette's colours and images still follow the skin even while it is hidden,
  // and drawn lines keep their own colours over the new background.
  if (m_palette.m_hWnd) m_palette.LoadImages();
  for (int i = 0; i < 5; ++i) {
    if (m_klineManagers[i]) m_klineManagers[i]->OnSkinChanged();
    if (m_fenShiManagers[i]) m_fenShiManagers[i]->OnSkinChanged();
    if (m_tickManagers[i]) m_tickManagers[i]->OnSkinChanged();
  }
}


// ---------------------------------------------------------------- drawing tools

int CKLineView::ToolOfDrawCommand(UINT command) {
  // -2 means the command picks no tool, while -1 is itself a tool value, so callers must compare
  // with -2 and not test for a negative number. Commands 719 and 727 to 729 end in the default and
  // are carried out by OnDrawToolCommand.
  switch (command) {
    case 697: return linetool::kNone;
    case 698: return -1;
    case 699: return linetool::kTrendLine;
    case 700: return linetool::kSegment;
    case 701: return linetool::kParallel;
    case 702: return linetool::kHorizontal;
    case 703: return linetool::kVertical;
    case 704: return linetool::kRectangle;
    case 705: return linetool::kUp45;
    case 706: return linetool::kDown45;
    case 707: return linetool::kSine;
    case 708: return linetool::kArc;
    case 709: return linetool::kSpeedLines;
    case 710: return linetool::kGannFan;
    case 711: return linetool::kGoldenSection;
    case 712: return linetool::kPercent;
    case 713: return linetool::kComplexPercent;
    case 714: return linetool::kCycleLines;
    case 715: return linetool::kFibCycle;
    case 716: return linetool::kRegressionBand;
    case 717: return linetool::kRegressionChannel;
    case 718: return linetool::kText;
    case 720: return linetool::kUpArrow;
    case 721: return linetool::kNorthEastArrow;
    case 722: return linetool::kNorthWestArrow;
    case 723: return linetool::kDownArrow;
    case 724: return linetool::kSouthEastArrow;
    case 725: return linetool::kSouthWestArrow;
    case 726: return linetool::kEraser;
    default: return -2;
  }
}

void CKLineView::OnDrawToolCommand(UINT command) {
  const int family = m_nDisplayMode;
  // Leaves before `family` is used as an index: the shared tool arrays are read by chart mode.
  if (family != kModeKLine && family != kModeIntraday && family != kModeTick) return;
  KLineWndShared& shared = GetKLineWndShared();
  if (const int tool = ToolOfDrawCommand(command); tool != -2) {
    // The tool is kept for each kind of chart in state shared by the views, so picking one here
    // also sets it for other views in the same mode.
    shared.currentTool[family] = tool;
    return;
  }
  // The managers of the panes the command reaches: every K-line pane, the first two of the
  // intraday and tick charts.
  CDrawLineMgr* managers[5] = {};
  const int count = family == kModeKLine ? 5 : 2;
  for (int i = 0; i < count; ++i)
    managers[i] = family == kModeKLine     ? static_cast<CDrawLineMgr*>(m_klineManagers[i])
                  : family == kModeIntraday ? static_cast<CDrawLineMgr*>(m_fenShiManagers[i])
                                            : static_cast<CDrawLineMgr*>(m_tickManagers[i]);
  switch (command) {
    case 719:
      if (family == kModeKLine && m_klineManagers[0]) m_klineManagers[0]->ToggleSnailCalendar();
      break;
    case 727:
      // The delete commands reach the panes collected above, whereas 728 edits in the one pane
      // that holds the selected line.
      for (int i = 0; i < count; ++i)
        if (managers[i]) managers[i]->DeleteSelectedLine();
      break;
    case 729:
      for (int i = 0; i < count; ++i)
        if (managers[i]) managers[i]->DeleteAllLines();
      break;
    case 728: {
      const int pane = shared.selectedLinePane[family];
      // A pane number out of range means there is no line to edit; it is ignored here, not moved
      // to the nearest pane.
      if (pane < 0 || pane > 4) break;
      CDrawLineMgr* selected = family == kModeKLine     ? static_cast<CDrawLineMgr*>(m_klineManagers[pane])
                               : family == kModeIntraday ? static_cast<CDrawLineMgr*>(m_fenShiManagers[pane])
                                                         : static_cast<CDrawLineMgr*>(m_tickManagers[pane]);
      if (selected) selected->EditLineProperties();
      break;
    }
    default: break;
  }
}

void CKLineView::OnDrawingPalette() {
  if (m_nDisplayMode == kModeFullTicks || !m_palette.m_hWnd) return;
  // The position is worked out at the first opening only. Later openings show the palette where it
  // was left.
  if (!m_bPalettePlaced) {
    m_bPalettePlaced = 1;
    RECT box{};
    if (m_pTitleWnd) m_pTitleWnd->GetProductBoxScreenRect(&box);
    // Beside the product box but below the title strip: on the strip it would cover the product,
    // period and kind lists, and clicks meant for them would land on the palette.
    int top = box.top;
    if (const VirtualWndNode* title = m_pTitleWnd ? m_screen.FindNode(m_pTitleWnd.get()) : nullptr) {
      RECT strip{};
      m_screen.GetNodeRect(&strip, title);
      POINT bottom{strip.left, strip.bottom};
      m_screen.ClientToScreen(&bottom);
      // With the product box's top at 100 and the strip's bottom at 125 on the screen, the palette
      // opens at 125. A strip without height is ignored and the box's top is used.
      if (strip.bottom > strip.top) top = std::max(top, int(bottom.y));
    }
    m_palette.SetWindowPos(nullptr, box.right, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  m_palette.ShowWindow(SW_SHOW);
}

// Describes the view's present state as named spots, each with a place and a text. Values that
// have no place on the screen, such as mode or product, carry an empty rectangle; the others use
// the screen window's coordinates. It changes nothing in the view.
std::vector<UiProbeSpot> CKLineView::ProbeSpots() const {
  std::vector<UiProbeSpot> spots;
  CString text;
  text.Format(u"%d", m_nDisplayMode);
  spots.push_back({"mode", RECT{}, text});
  text.Format(u"%d", m_nProductId);
  spots.push_back({"product", RECT{}, text});
  text.Format(u"%d", m_pKLineWnd->GetPeriodKind());
  spots.push_back({"period", RECT{}, text});
  spots.push_back({"active", RECT{}, GetActiveBusinessWnd() == this ? CString(u"1") : CString(u"0")});
  // The drawing tool a click in the chart places now (the palette's choice reaches the chart by a
  // posted command).
  if (m_nDisplayMode >= 0 && m_nDisplayMode <= 2) {
    text.Format(u"%d", GetKLineWndShared().currentTool[m_nDisplayMode]);
    spots.push_back({"draw-tool", RECT{}, text});
  }
  // A window shows only while it and every window above it do.
  const auto shown = [this](CVirtualWnd* wnd, RECT* out) {
    const VirtualWndNode* node = m_screen.FindNode(wnd);
    for (const VirtualWndNode* n = node; n; n = n->parent)
      if (!n->visible) return false;
    // An unknown window has no node, so the loop above does not run for it and this line turns it
    // away.
    if (!node) return false;
    m_screen.GetNodeRect(out, node);
    // A visible window with no area does not count as shown.
    return out->right > out->left && out->bottom > out->top;
  };
  RECT r{};
  // The indicator strip: its two tabs (text "1" on the active one), the names it draws, its ">>"
  // cell (when the names do not all fit) and its settings button.
  if (m_pSwitchWnd && shown(m_pSwitchWnd.get(), &r)) {
    // The strip reports rectangles relative to itself, so its own corner is added: with the strip
    // at (1, 583), a cell from (10, 2) to (60, 18) becomes (11, 585) to (61, 601).
    const auto place = [&r](const CRect& c) { return RECT{r.left + c.left, r.top + c.top, r.left + c.right, r.top + c.bottom}; };
    const CZhiBiaoSwitchWnd& strip = *m_pSwitchWnd;
    for (int tab = 0; tab < 2; ++tab)
      spots.push_back({"strip-tab:" + std::to_string(tab), place(strip.TabRect(tab)),
                       (tab == 0) == (strip.m_bFirstTab != FALSE) ? CString(u"1") : CString(u"0")});
    for (int i = 0; i < strip.DrawnItemCount(); ++i)
      spots.push_back({"strip-item:" + std::to_string(i), place(strip.SlotRect(i)), strip.m_items[std::size_t(i)].name});
    if (!strip.m_rcMore.IsRectEmpty()) spots.push_back({"strip-more", place(strip.m_rcMore), CString()});
    if (!strip.m_rcSettings.IsRectEmpty()) spots.push_back({"strip-settings", place(strip.m_rcSettings), CString()});
  }
  // The chart shown: its sub-panes' indicators, top to bottom.
  const auto subPanes = [](const auto& panes, const auto& sets) {
    CString names;
    // Pane 0 is the main one and has no sub-indicator, so pane 1 pairs with set 0, pane 2 with set
    // 1. Hidden panes are left out; two shown ones with A and B give "A,B".
    for (std::size_t pane = 1; pane < panes.size(); ++pane)
      if (panes[pane]->shown) names += (names.IsEmpty() ? CString() : CString(u",")) + sets[pane - 1]->name;
    return names;
  };
  switch (m_nDisplayMode) {
    case kModeKLine: spots.push_back({"sub-panes", RECT{}, subPanes(m_pKLineWnd->m_panes, m_pKLineWnd->m_subSets)}); break;
    case kModeIntraday:
      spots.push_back({"sub-panes", RECT{}, subPanes(m_pFenShiWnd->m_panes, m_pFenShiWnd->m_subSets)});
      break;
    case kModeTick: spots.push_back({"sub-panes", RECT{}, subPanes(m_pTickWnd->m_panes, m_pTickWnd->m_subSets)}); break;
    default: break;
  }
  // The K-line chart's indicator of the selected sub-chart, its panes and its bars shown.
  if (m_nDisplayMode == kModeKLine && m_pKLineWnd) {
    spots.push_back({"kline-indicator", RECT{}, m_pKLineWnd->GetSelectedIndicatorName()});
    text.Format(u"%d", m_pKLineWnd->GetVisiblePaneCount());
    spots.push_back({"kline-panes", RECT{}, text});
    text.Format(u"%d", m_pKLineWnd->BarCount());
    spots.push_back({"kline-bars", RECT{}, text});
    spots.push_back({"kline-cross", RECT{}, m_pKLineWnd->m_bCrossCursor ? CString(u"1") : CString(u"0")});
  }
  if (m_nDisplayMode >= 0 && m_nDisplayMode <= 2)
    for (const auto& tool : m_pTitleWnd->m_tools[m_nDisplayMode])
      if (shown(tool.get(), &r)) spots.push_back({"title-tool:" + std::to_string(tool->m_nId), r, {}});
  if (m_pTitleWnd && shown(m_pTitleWnd.get(), &r)) spots.push_back({"title-strip", r, {}});
  if (m_nDisplayMode == kModeKLine && shown(m_pKLineWnd.get(), &r)) {
    POINT topLeft{}, bottomRight{};
    // Plot edges are relative to the chart, and ChildToHost turns each corner into screen-window
    // coordinates.
    m_screen.ChildToHost(&topLeft, m_pKLineWnd.get(), m_pKLineWnd->GetKLineLeftAxisWidth(), m_pKLineWnd->GetPlotTop(0));
    m_screen.ChildToHost(&bottomRight, m_pKLineWnd.get(), m_pKLineWnd->GetKLinePlotRight(), m_pKLineWnd->GetPlotBottom(0));
    spots.push_back({"kline-plot", RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, {}});
    // The order lines as last drawn: their label boxes (the set icon at the left end).
    const RECT& plot = m_pOrderLines->m_plot;
    for (const auto& line : m_pOrderLines->Lines()) {
      // Lines on or beyond the plot's upper and lower edges are left out, as are those whose label
      // box is empty.
      if (line->y1 <= plot.top || line->y1 >= plot.bottom || line->label.right <= line->label.left) continue;
      POINT a{}, b{};
      m_screen.ChildToHost(&a, m_pKLineWnd.get(), line->label.left, line->label.top);
      m_screen.ChildToHost(&b, m_pKLineWnd.get(), line->label.right, line->label.bottom);
      // The name joins kind and id, so lines of different kinds with the same id stay apart. The
      // text is the price with five decimals: 1.1 reads "1.10000".
      spots.push_back({"order-line:" + std::to_string(line->kind) + ":" + std::to_string(line->id),
                       RECT{a.x, a.y, b.x, b.y}, FormatString(u"%.5f", line->price)});
    }
  }
  return spots;
}

void CKLineView::OnShowWindow(BOOL show, UINT) {
  // The palette is a window of its own and has to be hidden along with the view. Showing the view
  // again does not bring it back; the palette command does.
  if (!show && m_palette.m_hWnd && m_palette.IsWindowVisible()) m_palette.ShowWindow(SW_HIDE);
}
