#include "shell/panes/PaneManager.h"

#include <algorithm>

#include "controls/MemDCLy.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/UiProbe.h"
#include "shell/frame/FrameSkin.h"
#include "shell/panes/PaneDrag.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace {

CPaneManager* g_paneManager = nullptr;

void PaneManagerTellPanel(HWND panel, int where) {
  if (panel && ::IsWindow(panel)) ::PostMessageW(panel, kDataChangeMessage, CPaneManager::kPlacementKind, where);
}

}  // namespace

void RehostPanelWindow(HWND panel, HWND parent) {
  if (!panel || !::IsWindow(panel)) return;
  const LONG style = ::GetWindowLongW(panel, GWL_STYLE);
  if (!(style & WS_CHILD)) ::SetWindowLongW(panel, GWL_STYLE, (style & ~LONG(WS_POPUP)) | LONG(WS_CHILD));
  ::SetParent(panel, parent);
}

CPaneManager::CPaneManager() { g_paneManager = this; }

CPaneManager::~CPaneManager() {
  if (g_paneManager == this) g_paneManager = nullptr;
  // The floating window and its controller outlive the view this host is part of.
  if (m_pFloatWnd && m_pFloatWnd->m_pController) m_pFloatWnd->m_pController->ForgetHost(this);
  m_pFloatWnd = nullptr;
  if (m_hWnd) CUiProbe::SetSpotSource(m_hWnd, nullptr);
}

CPaneManager* CPaneManager::Instance() { return g_paneManager; }

BOOL CPaneManager::Create(CWnd* parent) {
  if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, RECT{0, 0, 0, 0},
                parent, 1))
    return FALSE;
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  // Its state (1 floating, 2 docked, 3 closed), for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    CRect client;
    GetClientRect(&client);
    CString state;
    state.Format(u"%d", m_nState);
    return std::vector<UiProbeSpot>{{"pane-state", client, state}};
  });
  return TRUE;
}

BOOL CPaneManager::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PANE_COMMAND: {
      const int command = int(wParam);
      const HWND panel = reinterpret_cast<HWND>(lParam);
      const PaneKeys keys = KeysBeforeCommand(panel);
      // A skin change keeps the state, so a later toggle still knows where the panel is.
      if (command != kCommandSkinChanged) {
        m_nPrevState = m_nState;
        m_nState = command;
      }
      switch (command) {
        case kStateFloating: {
          const HWND docked = m_hContent;
          PaneManagerTellPanel(docked, kStateFloating);
          FloatPanel(docked ? nullptr : panel);
          break;
        }
        case kStateDocked:
          DockPanel(panel);
          PaneManagerTellPanel(m_hContent, kStateDocked);
          break;
        case kStateClosed: ClosePanel(); break;
        case kCommandSkinChanged:
          if (m_pFloatWnd && m_pFloatWnd->m_hWnd && m_pFloatWnd->IsWindowVisible()) m_pFloatWnd->UpdateSkin();
          break;
        default: break;
      }
      if (m_pFloatWnd && m_pFloatWnd->m_hWnd && m_pFloatWnd->IsWindowVisible()) {
        m_pFloatWnd->PostMessage(WM_SIZE, 0, 0);
        m_pFloatWnd->UpdateSkin();
      }
      if (command != kCommandSkinChanged) PlaceKeysAfterCommand(keys);
      answer = 1;
      break;
    }
    case WM_SIZE:
      CWnd::OnWndMsg(msg, wParam, lParam, result);
      PlaceContent();
      break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        info->ptMinTrackSize.x = kMinWidth;
        info->ptMinTrackSize.y = m_nCollapsed ? kCompactHeight : kNormalHeight;
      }
      break;
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

CPaneManager::PaneKeys CPaneManager::KeysBeforeCommand(HWND panel) const {
  PaneKeys keys;
  keys.focus = ::GetFocus();
  const HWND floating = m_pFloatWnd ? m_pFloatWnd->m_hWnd : nullptr;
  const auto holds = [&](HWND w) { return w && keys.focus && (keys.focus == w || ::IsChild(w, keys.focus)); };
  // The panel's own keys, wherever it is (a road that moves it may have made it a window of its
  // own for a moment), and the floating window's.
  keys.panel = panel ? panel : m_hContent ? m_hContent : m_pFloatWnd ? m_pFloatWnd->m_hContent : nullptr;
  keys.ours = holds(keys.panel) || holds(floating);
  const CInputRouter* router = CInputRouter::Instance();
  keys.handed = keys.focus && router && router->HandedByActivation() == keys.focus;
  return keys;
}

void CPaneManager::PlaceKeysAfterCommand(const PaneKeys& keys) {
  if (!keys.ours) return;
  CDragWnd* floating = m_pFloatWnd && m_pFloatWnd->m_hWnd && m_pFloatWnd->IsWindowVisible() ? m_pFloatWnd : nullptr;
  const HWND top = floating ? floating->m_hWnd : ::GetAncestorWindow(m_hWnd);
  if (!top || !::IsWindowVisible(top)) return;
  // The control the user put the keys on keeps them where it went, shown and enabled in the
  // window that now holds the panel; else the floating window's list, or the page window of the
  // main window (where they were before the floating window's activation handed them to its list).
  const HWND kept = !keys.handed && keys.focus && ::IsWindow(keys.focus) && ::IsWindowVisible(keys.focus) && ::IsWindowEnabled(keys.focus) &&
                            ::GetAncestorWindow(keys.focus) == top
                        ? keys.focus
                        : nullptr;
  if (::GetForegroundWindow() != top) ::SetForegroundWindow(top);
  if (kept) {
    if (::GetFocus() != kept) ::SetFocus(kept);
  } else if (floating && floating->m_hContent) {
    HandKeysToFirstTabStop(floating->m_hContent);
  } else if (IBusinessWnd* page = GetActiveBusinessWnd(); page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd)) {
    page->SetFocus();
  } else {
    ::SetFocus(top);
  }
}

void CPaneManager::FloatPanel(HWND panel) {
  CDragWnd* floating = m_pFloatWnd && m_pFloatWnd->m_hWnd ? m_pFloatWnd : nullptr;
  if (m_hContent && floating) {
    if (m_nPrevState == kStateDocked) floating->m_bCompact = m_nCollapsed;
    floating->AttachContent(m_hContent, m_rcSaved);
    floating->m_bAllowShow = TRUE;
    floating->ShowWindow(SW_SHOW);
    Undock();
  } else if (floating && panel && ::IsWindow(panel)) {
    // Not from the dock (a start with the panel left floating): the panel's compact layout, as the
    // host keeps it, sets the window's least height, so the size the user left it at comes back.
    floating->m_bCompact = m_nCollapsed;
    RECT place{};
    ::GetWindowRect(panel, &place);
    m_rcSaved = FloatRectAt(place);
    floating->MoveWindow(&m_rcSaved, TRUE);
    floating->AttachContent(panel, m_rcSaved);
    floating->m_bAllowShow = TRUE;
    floating->ShowWindow(SW_SHOW);
  }
}

void CPaneManager::DockPanel(HWND panel) {
  if (!panel || !::IsWindow(panel) || m_hContent) return;
  // Docked from the floating window: the window's own rectangle is what the next float gives
  // back, and its size is the user's floating size (the panel inside it is smaller by the title
  // band and the frame, and taking the panel's would shrink the window at every round).
  const bool fromWindow = m_nPrevState == kStateFloating && m_pFloatWnd && m_pFloatWnd->m_hWnd &&
                          m_pFloatWnd->m_hContent == panel;
  RECT before{};
  ::GetWindowRect(panel, &before);
  if (fromWindow) {
    m_pFloatWnd->GetWindowRect(&before);
    CUserUsageHabit::GetInstance()->SetIndentFloatSize(before.right - before.left, before.bottom - before.top);
  }
  m_hContent = panel;
  RehostPanelWindow(panel, m_hWnd);
  ::ShowWindow(panel, SW_SHOW);
  if (m_nPrevState != kStateDocked) m_rcSaved = fromWindow ? before : FloatRectAt(before);
  if (m_pFloatWnd && m_pFloatWnd->m_hWnd) {
    if (m_nPrevState == kStateFloating) m_nCollapsed = m_pFloatWnd->m_bCompact;
    m_pFloatWnd->m_bAllowShow = FALSE;
    m_pFloatWnd->ShowWindow(SW_HIDE);
    m_pFloatWnd->DetachContent();
  }
  SetViewBottomHeight(m_nCollapsed ? kCompactHeight : kNormalHeight);
  PlaceContent();
}

RECT CPaneManager::FloatRectAt(const RECT& place) {
  const CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  return RECT{place.left, place.top, place.left + habit->m_nIndentFloatWidth, place.top + habit->m_nIndentFloatHeight};
}

void CPaneManager::Undock() {
  if (!m_hContent) return;
  m_hContent = nullptr;
  SetViewBottomHeight(0);
}

void CPaneManager::ClosePanel() {
  CDragWnd* floating = m_pFloatWnd && m_pFloatWnd->m_hWnd ? m_pFloatWnd : nullptr;
  if (floating) floating->m_bAllowShow = FALSE;
  if (floating && floating->IsWindowVisible()) {
    if (m_hContent) {
      PaneManagerTellPanel(m_hContent, kStateClosed);
    } else {
      // Closed by the user while online: the panel stays closed at the next login.
      CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
      const int net = CState::GetInstance()->GetNetState();
      if (habit->m_nIndentClosed != 1 && (net == 1 || net == 3)) {
        habit->m_nIndentClosed = 1;
        SetUserSettingInt(u"IndentInfo", u"ClosePane", 1);
      }
    }
    floating->DetachContent();
    return;
  }
  PaneManagerTellPanel(m_hContent, kStateClosed);
  Undock();
}

void CPaneManager::SetViewBottomHeight(int height) {
  m_nHeight = height;
  if (auto* view = dynamic_cast<CMainView*>(GetParent())) view->SetBottomPaneHeight(height);
}

void CPaneManager::PlaceContent() {
  if (!m_hContent || !::IsWindow(m_hContent) || ::GetParent(m_hContent) != m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  ::MoveWindow(m_hContent, 0, 0, client.Width(), client.Height(), TRUE);
}

void CPaneManager::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
  // The theme's button face along the top, with its dark and light edge lines.
  dc.FillSolidRect(0, 0, client.Width(), 5, GetFrameThemeColour(1));
  dc.FillSolidRect(0, 0, client.Width(), 1, GetFrameThemeColour(0));
  dc.FillSolidRect(0, 1, client.Width(), 1, GetFrameThemeColour(2));
}

namespace {

// The floating window's own frame: its window size beyond its client area, and its title band.
void PaneManagerFloatExtent(int* extraWidth, int* extraHeight) {
  *extraWidth = *extraHeight = 0;
  CPaneManager* host = CPaneManager::Instance();
  CDragWnd* floating = host ? host->m_pFloatWnd : nullptr;
  if (!floating || !floating->m_hWnd) return;
  CRect window, client;
  floating->GetWindowRect(&window);
  floating->GetClientRect(&client);
  *extraWidth = window.Width() - client.Width();
  *extraHeight = window.Height() - client.Height() + CDragWnd::kTitleHeight;
}

FloatFrameExtent g_floatFrameExtent = &PaneManagerFloatExtent;

}  // namespace

void GetFloatFrameExtent(int* extraWidth, int* extraHeight) {
  int w = 0, h = 0;
  g_floatFrameExtent(&w, &h);
  if (extraWidth) *extraWidth = w;
  if (extraHeight) *extraHeight = h;
}

void SetFloatFrameExtent(FloatFrameExtent measure) {
  g_floatFrameExtent = measure ? measure : &PaneManagerFloatExtent;
}
