/*
 * Runs a strip of nine picture icons and turns their clicks into changes of chart switches, pane
 * visibility and chart layout. Window messages enter at OnWndMsg, mouse messages are relayed to
 * the icons, and a click comes back as kCommandMessage with the icon's id; codes 111 to 113 use
 * the same message without having an icon. A price-line switch changes in a fixed order: the
 * process-wide flag, then the charts in the main view's registry, then the user's setting. Icons
 * get their ids in WM_CREATE, and an id of 0 marks an unused slot that the loops skip.
 */
#include "shell/panes/ToolsWnd.h"

#include <string>

#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/PngButtonEx.h"
#include "controls/SeparateBar.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/UiProbe.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"

namespace {

constexpr const char16_t* kToolsWndSection = u"ChartParas";
constexpr UINT kToolsWndTipDelay = 500;
constexpr int kToolsWndIconSize = 22;
constexpr UINT kToolsWndIndicatorManager = 33333;
constexpr UINT kToolsWndLayoutTexts[3] = {33454, 33457, 33460};
constexpr int kToolsWndLayoutCounts[3] = {1, 2, 4};
constexpr int kToolsWndRightRoom = 20;

void ToolsWndStore(const char16_t* key, BOOL value) { SetUserSettingInt(kToolsWndSection, key, value ? 1 : 0); }

BOOL ToolsWndRead(const char16_t* key, BOOL fallback) {
  return GetUserSettingInt(kToolsWndSection, key, fallback ? 1 : 0) != 0 ? TRUE : FALSE;
}

// The icon's rectangle in the strip's client area: a row of 22 x 22 icons from the left, 5 pixels
// apart (15 after the first), the right pane's icon at the right edge one pixel lower.
CRect ToolsWndIconRect(UINT id, const CRect& client) {
  const int s = kToolsWndIconSize;
  int left = 0;
  // Each offset is the one before plus 22 and the gap: 103 sits at 1 + 22 + 15 = 38, 104 at 38 +
  // 22 + 5 = 65. The ids do not run from left to right: 108 comes after 109 and 110.
  switch (id) {
    case 101: left = 1; break;
    case 103: left = 38; break;
    case 104: left = 65; break;
    case 105: left = 92; break;
    case 107: left = 119; break;
    case 109: left = 146; break;
    case 110: left = 173; break;
    case 108: left = 200; break;
    // Measured from the right edge, so it moves with the strip's width: in a client area 1000 wide
    // the icon spans 977 to 999.
    case 102: return CRect(client.right - 23, client.top + 1, client.right - 1, client.top + 1 + s);
    default: return CRect();
  }
  return CRect(client.left + left, client.top, client.left + left + s, client.top + s);
}

}  // namespace

void LoadAskBidLineSettings() {
  g_bKLineShowBidLine = ToolsWndRead(u"BidPrice", g_bKLineShowBidLine);
  g_bKLineShowAskLine = ToolsWndRead(u"AskPrice", g_bKLineShowAskLine);
}

void LoadOrderLineSettings() {
  g_bKLineShowDealLine = ToolsWndRead(u"DealLine", FALSE);
  g_bKLineShowDealAverageLine = ToolsWndRead(u"DealAverageLine", FALSE);
  g_bKLineShowConsignLine = ToolsWndRead(u"ConsignLine", FALSE);
}

// The position in this table is the slot in m_icons: WM_CREATE and ReloadTips pair the two by
// index. A new icon also needs a place in ToolsWndIconRect, without which its rectangle is empty,
// and a case in OnIconCommand.
const std::array<CToolsWnd::IconSpec, 9>& CToolsWnd::Icons() {
  static const std::array<IconSpec, 9> kIcons = {{
      {101, u"Size_left.png", 33442},  // the left pane's toggle reads "left indent"
      {103, u"SwichChart.png", 63511},
      {104, u"DealLine.png", 33445},
      {105, u"KlinePos.png", 33448},
      {107, u"ZhiBiaoMgr.png", 63513},
      {109, u"kline-askline.png", 33484},
      {110, u"kline-bidline.png", 33487},
      {108, u"refreshdata.png", 33451},
      {102, u"Size_right.png", 33439},
  }};
  return kIcons;
}

// Making a strip sets the three order-line flags from the settings again, so a flag that differs
// from its stored value, as DealLine does after DeleteAllPriceLines, changes back here.
CToolsWnd::CToolsWnd() { LoadOrderLineSettings(); }

CToolsWnd::~CToolsWnd() {
  // The window goes while the object is still whole, so WM_DESTROY reaches this class's OnWndMsg;
  // from the base destructor the override would no longer be called. The release that follows
  // covers a strip that has no window.
  if (m_hWnd) DestroyWindow();
  ReleaseHoverOverlay();
}

void CToolsWnd::ReleaseHoverOverlay() {
  // Cleared only if it still points at this strip's image, so that another strip's frame stays in
  // use, and before the release, so that no button is left with a released image.
  if (CPngButtonEx::s_pHoverOverlay == &m_hoverOverlay) CPngButtonEx::s_pHoverOverlay = nullptr;
  m_hoverOverlay.Release();
}

BOOL CToolsWnd::Create(CWnd* mainView) {
  const WCHAR* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  // There is no WS_VISIBLE and the rectangle is empty: the strip has to be sized and shown by its
  // user, and the WM_SIZE places the icons.
  return CreateEx(0, cls, u"", WS_CHILD | WS_CLIPSIBLINGS, CRect(), mainView, 0);
}

// Returns a copy, so callers can loop over it even if their calls alter the registry. The pointers
// are not owned and the list does not follow later removals, so it is fetched anew for each use.
std::vector<CKLineView*> CToolsWnd::RegisteredCharts() {
  std::vector<CKLineView*> out;
  CMainView* view = GetMainView();
  if (!view) return out;
  for (const auto& [id, wnd] : view->m_layout.m_registry)
    if (auto* chart = dynamic_cast<CKLineView*>(wnd); chart && chart->m_hWnd) out.push_back(chart);
  return out;
}

CXDIButton* CToolsWnd::IconById(UINT id) {
  for (CXDIButton& icon : m_icons)
    if (icon.GetId() == id && id != 0) return &icon;
  return nullptr;
}

// ---------------------------------------------------------------- the switches

void CToolsWnd::OnIconCommand(int code) {
  switch (code) {
    case 101: TogglePane(kLeftPane); break;
    case 102: TogglePane(kRightPane); break;
    case 103: ShowChartLayoutMenu(); break;
    case 104:
      // Turning the position lines on turns the average line off; turning them off leaves it
      // alone, so both can be off. With only the average line on, code 104 ends with position and
      // pending-order lines on and the average line off.
      if (g_bKLineShowDealLine) {
        SetDealLineShown(FALSE);
      } else {
        SetDealLineShown(TRUE);
        SetDealAverageLineShown(FALSE);
      }
      break;
    case 105: ToggleKLinePos(); break;
    case 107:
      // Posted, so the frame opens the manager after this handler has returned.
      if (CMainFrame* frame = GetMainFrame()) frame->PostMessage(WM_COMMAND, MAKEWPARAM(kToolsWndIndicatorManager, 0), 0);
      break;
    case 108:
      // Walks the registry itself, not RegisteredCharts, so windows that are not charts are
      // queried too. The map is live during the loop: OnPeriodicQuery must not remove windows from
      // it.
      if (CMainView* view = GetMainView())
        for (const auto& [id, wnd] : view->m_layout.m_registry)
          if (wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd)) wnd->OnPeriodicQuery();
      break;
    case 109:
      g_bKLineShowAskLine = !g_bKLineShowAskLine;
      for (CKLineView* chart : RegisteredCharts()) chart->SetShowAskLine(g_bKLineShowAskLine);
      ToolsWndStore(u"AskPrice", g_bKLineShowAskLine);
      break;
    case 110:
      g_bKLineShowBidLine = !g_bKLineShowBidLine;
      for (CKLineView* chart : RegisteredCharts()) chart->SetShowBidLine(g_bKLineShowBidLine);
      ToolsWndStore(u"BidPrice", g_bKLineShowBidLine);
      break;
    case 111:
      // The mirror of code 104. SetDealLineShown(FALSE) also switches the pending-order lines off,
      // so the average line ends up alone of the three.
      if (g_bKLineShowDealAverageLine) {
        SetDealAverageLineShown(FALSE);
      } else {
        SetDealLineShown(FALSE);
        SetDealAverageLineShown(TRUE);
      }
      break;
    case 112:
      // Switches the pending-order lines alone; this choice lasts until the next SetDealLineShown,
      // which overwrites it.
      g_bKLineShowConsignLine = !g_bKLineShowConsignLine;
      for (CKLineView* chart : RegisteredCharts()) chart->GetToolStripSettings()->ApplyConsignLineSetting();
      ToolsWndStore(u"ConsignLine", g_bKLineShowConsignLine);
      break;
    case 113: DeleteAllPriceLines(); break;
    default: break;
  }
}

void CToolsWnd::SetDealLineShown(BOOL show) {
  g_bKLineShowDealLine = show ? TRUE : FALSE;
  for (CKLineView* chart : RegisteredCharts()) {
    if (CKLineOrderLines* lines = chart->GetOrderLines()) lines->SetShowDealLine(g_bKLineShowDealLine);
    // Pane titles are reset only on a chart in K-line mode that has its K-line window.
    if (chart->m_nDisplayMode == CKLineView::kModeKLine && chart->GetKLineWnd()) chart->GetKLineWnd()->ResetPaneTitles();
  }
  ToolsWndStore(u"DealLine", g_bKLineShowDealLine);
  // The pending-order lines follow the position lines.
  g_bKLineShowConsignLine = g_bKLineShowDealLine;
  // A second pass is needed, because the pending-order flag changed only after the first one.
  for (CKLineView* chart : RegisteredCharts()) chart->GetToolStripSettings()->ApplyConsignLineSetting();
  ToolsWndStore(u"ConsignLine", g_bKLineShowConsignLine);
}

// The Apply call carries no value, so the flag has to be set before the loop. The exclusion with
// the position lines is made in OnIconCommand, not here: a direct caller can have both on.
void CToolsWnd::SetDealAverageLineShown(BOOL show) {
  g_bKLineShowDealAverageLine = show ? TRUE : FALSE;
  for (CKLineView* chart : RegisteredCharts()) chart->GetToolStripSettings()->ApplyDealAverageLineSetting();
  ToolsWndStore(u"DealAverageLine", g_bKLineShowDealAverageLine);
}

void CToolsWnd::DeleteAllPriceLines() {
  // All five flags are cleared before any chart is touched, because the two Apply calls below take
  // no value and must find the final state.
  g_bKLineShowAskLine = g_bKLineShowBidLine = FALSE;
  g_bKLineShowDealLine = g_bKLineShowDealAverageLine = g_bKLineShowConsignLine = FALSE;
  for (CKLineView* chart : RegisteredCharts()) {
    chart->SetShowAskLine(FALSE);
    chart->SetShowBidLine(FALSE);
    if (CKLineOrderLines* lines = chart->GetOrderLines()) lines->SetShowDealLine(FALSE);
    if (chart->m_nDisplayMode == CKLineView::kModeKLine && chart->GetKLineWnd()) chart->GetKLineWnd()->ResetPaneTitles();
    chart->GetToolStripSettings()->ApplyDealAverageLineSetting();
    chart->GetToolStripSettings()->ApplyConsignLineSetting();
  }
  // "DealLine" keeps its stored value: the position lines come back at the next start.
  ToolsWndStore(u"AskPrice", FALSE);
  ToolsWndStore(u"BidPrice", FALSE);
  ToolsWndStore(u"DealAverageLine", FALSE);
  ToolsWndStore(u"ConsignLine", FALSE);
}

int CToolsWnd::TogglePane(int button) {
  CMainView* view = GetMainView();
  if (!view) return -1;
  // While a window is maximized, either button only asks the view to restore it; the pane itself
  // changes on a later click. The request is posted, so the layout does not change during this
  // call.
  if (IBusinessWnd* maximized = view->m_layout.m_pMaximized) {
    view->PostMessage(WM_BUSINESS_REQUEST, kRequestRestore, reinterpret_cast<LPARAM>(maximized));
    return 0;
  }
  ITreeNode* pane = button == kRightPane ? static_cast<ITreeNode*>(view->m_layout.m_pFenbiView)
                    : button == kLeftPane ? static_cast<ITreeNode*>(view->m_layout.m_pReportView)
                                          : nullptr;
  // A page without the pane and an unknown button value both end here with nothing changed.
  if (!pane) return 0;
  // The pane's own collapsed flag is the state that is toggled, so a change made elsewhere is
  // respected.
  const BOOL show = pane->collapsed ? TRUE : FALSE;
  view->SetPaneShown(pane, show);
  if (button == kRightPane) SetUserSettingInt(u"MainGrid", u"FenbiViewShow", show ? 1 : 0);
  else SetMainGridShown(0, show != FALSE);
  if (!show && m_hWnd) Invalidate(FALSE);
  return 0;
}

void CToolsWnd::ShowChartLayoutMenu() {
  CMainView* view = GetMainView();
  if (!view || !m_hWnd) return;
  const int count = int(view->m_layout.m_registry.size());
  CMenu menu;
  menu.CreatePopupMenu();
  // The menu ids are the chart counts themselves. With two registered windows the second entry is
  // checked; with three none is.
  for (int i = 0; i < 3; ++i)
    menu.AppendMenu(MF_STRING | (kToolsWndLayoutCounts[i] == count ? MF_CHECKED : MF_UNCHECKED),
                    UINT(kToolsWndLayoutCounts[i]), LoadTextRes(kToolsWndLayoutTexts[i]));
  RECT icon{};
  // The icon's rectangle is in the strip's client coordinates, hence the conversion to screen
  // coordinates below. If no icon is found it stays zero and the menu opens at the strip's top
  // left corner.
  if (CXDIButton* combo = IconById(103)) combo->GetWindowRect(&icon);
  CPoint at(icon.left, icon.bottom + 1);
  ClientToScreen(&at);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed. Choosing 4
  // gives mode 2; 0 matches no count, so mode stays -1 and nothing is stored.
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, m_hWnd));
  int mode = -1;
  for (int i = 0; i < 3; ++i)
    if (UINT(kToolsWndLayoutCounts[i]) == chosen) mode = i;
  if (mode < 0) return;
  // Stored before the frame is called, since ApplyChartLayout is given no mode.
  CUserUsageHabit::GetInstance()->SetChartMode(mode);
  if (CMainFrame* frame = GetMainFrame()) frame->ApplyChartLayout();
}

void CToolsWnd::ToggleKLinePos() {
  // The flag starts as TRUE, so the first toggle gives the charts FALSE. It is not written to the
  // settings here.
  m_bKLinePos = !m_bKLinePos;
  for (CKLineView* chart : RegisteredCharts()) chart->GetToolStripSettings()->SetRightBlankSpace(m_bKLinePos);
}

void CToolsWnd::UpdateSkin() {
  m_crBackground = CConfig::GetInstance()->IsWhiteStyle() ? kWhiteBackground : kDarkBackground;
  if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------- window

void CToolsWnd::LayoutIcons() {
  CRect client;
  GetClientRect(&client);
  for (CXDIButton& icon : m_icons)
    if (icon.GetId()) icon.MoveWindow(ToolsWndIconRect(icon.GetId(), client));
}

// Runs at creation and again when the language changes, as the same text ids then yield other
// words.
void CToolsWnd::ReloadTips() {
  for (std::size_t i = 0; i < Icons().size(); ++i)
    m_icons[i].SetToolTipInfo(LoadTextRes(Icons()[i].tipId), int(kToolsWndTipDelay));
}

BOOL CToolsWnd::PreTranslateMessage(MSG* msg) {
  // Returning TRUE ends the message here, so Escape is not dispatched to a window.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  if (msg->hwnd == m_hWnd && m_tip.m_hWnd) m_tip.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

void CToolsWnd::RelayToIcons(UINT msg, WPARAM wParam, LPARAM lParam) {
  const MSG relayed{m_hWnd, msg, wParam, lParam, 0, {}};
  bool changed = false;
  for (CXDIButton& icon : m_icons)
    if (icon.GetId()) changed = icon.RelayEvent(relayed) || changed;
  if (changed) Invalidate(FALSE);
}

void CToolsWnd::OnMouseMove() {
  // m_bTracking limits the request and the repaint to the first move of a visit; WM_MOUSELEAVE
  // clears it, as one request yields one leave message.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bTracking = TRUE;
    Invalidate(FALSE);
  }
  if (!m_tip.m_hWnd) return;
  CString text;
  for (const CXDIButton& icon : m_icons)
    if (icon.GetId() && icon.GetState() == CXDICtrl::kStateHot) text = icon.GetToolTip();
  // Between icons the text is empty: the tip is popped but m_strTipText keeps the last text, which
  // the control still holds, so returning to the same icon needs no update.
  if (text != m_strTipText) {
    m_tip.Pop();
    if (!text.IsEmpty()) {
      m_tip.UpdateTipText(text, this);
      m_strTipText = text;
    }
  }
}

void CToolsWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(CRect(0, 0, client.Width(), client.Height()), m_crBackground);
  CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(2));
  // Rectangle fills its inside with the selected brush, so the brush must have the background
  // colour. The old pen and brush go back before the local ones are destroyed, because GDI does
  // not delete an object that is still selected.
  CBrush brush(m_crBackground);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(0, 0, client.Width(), client.Height());
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  for (CXDIButton& icon : m_icons)
    if (icon.GetId()) icon.Draw(&dc);
}

// A handled message leaves at the bottom with its answer in *result and TRUE; those not listed go
// to the base class. Cases that still want the standard processing call Default themselves.
BOOL CToolsWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE: {
      const CString folder = GetImageFolder(0);
      for (std::size_t i = 0; i < Icons().size(); ++i) {
        CXDIButton& icon = m_icons[i];
        icon.SetId(Icons()[i].id);
        icon.Attach(m_hWnd);
        icon.SetBitmap(folder + Icons()[i].picture, 3, TRUE);
      }
      ReloadTips();
      // The whole strip is one tool with a placeholder text, which OnMouseMove replaces with the
      // hot icon's. m_strTipText starts with the same placeholder, so the two agree. Without a tip
      // window the strip works on without tips.
      if (m_tip.Create(this, TTS_ALWAYSTIP)) {
        m_tip.SetMaxTipWidth(200);
        m_tip.Activate(TRUE);
        m_tip.SetDelayTime(kToolsWndTipDelay);
        m_tip.AddTool(this, u"111");
        m_strTipText = u"111";
      }
      CLangPublic::GetInstance()->AddWnd(m_hWnd);
      // Programs driving the terminal from outside find the icons by name.
      CUiProbe::SetSpotSource(m_hWnd, [this] {
        std::vector<UiProbeSpot> spots;
        for (const CXDIButton& icon : m_icons) {
          if (!icon.GetId()) continue;
          UiProbeSpot spot;
          spot.name = "toolstrip:" + std::to_string(icon.GetId());
          icon.GetWindowRect(&spot.rect);
          spot.text = icon.GetToolTip();
          spots.push_back(spot);
        }
        return spots;
      });
      // The buttons' shared hover frame lives as long as the strip.
      if (m_hoverOverlay.SetImage(folder + u"ToolHoverFrame.png", 1, CImageObj::kSideBySide, u"png"))
        CPngButtonEx::s_pHoverOverlay = &m_hoverOverlay;
      UpdateSkin();
      break;
    }
    case WM_SIZE:
      Default();
      LayoutIcons();
      break;
    case WM_PAINT: OnPaint(); break;
    // TRUE tells Windows that the background is done; OnPaint fills the whole client area, and
    // erasing first would only flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_MOUSEMOVE:
      // The icons follow the pointer first, so that the tip is the hot icon's.
      RelayToIcons(msg, wParam, lParam);
      OnMouseMove();
      answer = Default();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      RelayToIcons(msg, wParam, lParam);
      break;
    case WM_MOUSELEAVE:
      // Cleared so that the next visit asks for tracking again. The strip hides itself here, but
      // nothing in this class shows it.
      m_bTracking = FALSE;
      RelayToIcons(msg, 0, 0);
      Invalidate(FALSE);
      ShowWindow(SW_HIDE);
      break;
    case WM_USER + 1:
      if (wParam == WPARAM(CLangPublic::kLanguageChanged)) ReloadTips();
      break;
    case kCommandMessage: OnIconCommand(int(wParam)); break;
    case kLayoutMenuMessage: ShowChartLayoutMenu(); break;
    case kKLinePosMessage: ToggleKLinePos(); break;
    case kTogglePaneMessage: answer = TogglePane(int(wParam)); break;
    case WM_DESTROY:
      // Done while m_hWnd still names the window, which is the key the source was set under.
      CUiProbe::SetSpotSource(m_hWnd, nullptr);
      ReleaseHoverOverlay();
      if (m_tip.m_hWnd) m_tip.DestroyWindow();
      answer = Default();
      break;
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
