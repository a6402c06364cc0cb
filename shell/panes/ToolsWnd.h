// CToolsWnd: the row of icons that pops up over the charts' 3-pixel bar (CToolsView) while the
// pointer is on it: collapse or expand the quote board and the tick view, one, two or four charts,
// the position lines, the right-edge room, the indicator manager, the ask and bid lines and the
// data refresh. It is the one place where the process-wide price-line switches change: the chart
// menus and the chart title bar post their commands here.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/panelix/XDIButton.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/Wnd.h"

class CKLineView;
class CMainView;

// The switches from the user's [ChartParas]: ask and bid with their current values as defaults,
// the three order-line switches with 0; any non-zero value counts as 1.
void LoadAskBidLineSettings();
void LoadOrderLineSettings();

class CToolsWnd : public CWnd {
 public:
  // Messages: an icon's click or a chart menu's code; the layout menu; the right-edge room; a pane.
  static constexpr UINT kCommandMessage = CXDIButton::kClickMessage;  // 0x465, wParam the code
  static constexpr UINT kLayoutMenuMessage = 0x466;
  static constexpr UINT kKLinePosMessage = 0x468;
  static constexpr UINT kTogglePaneMessage = 0x46A;  // wParam kRightPane or kLeftPane
  static constexpr int kRightPane = 1001, kLeftPane = 1002;
  static constexpr int kHeight = 24;
  static constexpr int kIconSlots = 10;
  static constexpr COLORREF kWhiteBackground = 0xFAFAFA, kDarkBackground = 0x141414;

  // The icons: id, picture file in the image folder, tool-tip text id.
  struct IconSpec {
    UINT id;
    const char16_t* picture;
    UINT tipId;
  };
  static const std::array<IconSpec, 9>& Icons();

  CToolsWnd();
  ~CToolsWnd() override;

  using CWnd::Create;
  // The hidden child of the main view (double-click class, WS_CHILD | WS_CLIPSIBLINGS, id 0).
  BOOL Create(CWnd* mainView);

  // The strip's commands (0x465).
  void OnIconCommand(int code);
  void SetDealLineShown(BOOL show);
  void SetDealAverageLineShown(BOOL show);
  void DeleteAllPriceLines();
  // Collapses or expands the tick view (kRightPane) or the quote board (kLeftPane); -1 without a
  // main view, 0 otherwise.
  int TogglePane(int button);
  // The one/two/four-chart menu under the combination icon, with the current count checked.
  void ShowChartLayoutMenu();
  void ToggleKLinePos();
  // The background of the skin now set, repainted.
  void UpdateSkin();
  void LayoutIcons();

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The chart windows of the main view's registry, in its order.
  static std::vector<CKLineView*> RegisteredCharts();

  std::array<CXDIButton, kIconSlots> m_icons;
  CToolTipCtrl m_tip;
  CString m_strTipText;  // what the tip shows now
  BOOL m_bTracking = FALSE;
  COLORREF m_crBackground = kDarkBackground;
  BOOL m_bKLinePos = TRUE;
  // The shared hover frame of the program's picture buttons, while the strip exists.
  CImageObj m_hoverOverlay;

 private:
  void OnPaint();
  void OnMouseMove();
  void ReloadTips();
  void ReleaseHoverOverlay();
  // The icons' hover and click tracking (client coordinates).
  void RelayToIcons(UINT msg, WPARAM wParam, LPARAM lParam);
  CXDIButton* IconById(UINT id);
};
