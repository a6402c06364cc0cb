// CZKStatusBar: the status bar docked at the bottom of the main frame: the latest trade message,
// the broker's tip text, the disclaimer link, the connection icon, the server clock and the box of
// the user's time zone. The frame creates it; the trading controller, the login and the main view
// reach it through GetZKStatusBar.
#pragma once

#include <memory>
#include <string>

#include "platform/panelix/TradeComboboxEx.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "shell/frame/StatusBar.h"

namespace Gdiplus {
class Image;
}
struct TradeMessage;

// The main view sends the page name to show (wParam a wide text of at most 260 characters).
constexpr UINT WM_STATUSBAR_PAGE_NAME = 0x40A;

// What the bar opens on the user's pointer: the server speed test and the disclaimer (both modal)
// and the network tip. The program's own opener is used unless one is set.
class IStatusBarOpener {
 public:
  virtual ~IStatusBarOpener() = default;
  virtual void OpenSpeedTest(CWnd* parent) = 0;
  virtual void OpenDisclaimer(CWnd* parent) = 0;
  // Shows the network tip (show 1, hidden again after its delay).
  virtual void ShowNetTip() = 0;
};
// Null goes back to the program's own opener.
void SetStatusBarOpener(IStatusBarOpener* opener);
IStatusBarOpener& GetStatusBarOpener();

class CZKStatusBar : public CStatusBar {
 public:
  static constexpr UINT kTimeZoneComboId = 3103;
  static constexpr int kZoneCount = 25;  // GMT-12 .. GMT+12, item i is zone i - 12
  // Timers: the clock, the connection icon, an idle one, the combo box's skin.
  static constexpr UINT_PTR kTimerClock = 1;
  static constexpr UINT_PTR kTimerIcon = 3;
  static constexpr UINT_PTR kTimerIdle = 4;
  static constexpr UINT_PTR kTimerSkin = 5;
  static constexpr UINT_PTR kIconToolId = 1;

  // The rectangles of the bar's parts, in client coordinates (recomputed on every size change).
  struct Layout {
    CRect icon, tip, link, notice, noticeIcon, noticeTime, noticeText, clock, combo, corner;
  };

  CZKStatusBar();
  ~CZKStatusBar() override;

  // Sets the four panes (0, 4007, 4006 as wide as the clock text, 4030), starts the timers and
  // registers with the stores that tell the bar of changes. FALSE (logged) when the panes could
  // not be set: the frame then fails its creation.
  virtual BOOL Init();

  // The trading controller's newest trade message becomes the notice line (time in the user's
  // zone, text in the user's language, the product named in the user's form). Null is ignored.
  void SetNotice(const TradeMessage* record);
  // Names the notice's product again (after product names changed); repaints only on a change.
  void RefreshNoticeName();
  void RefreshProductName() { RefreshNoticeName(); }
  // Empties the notice line (a new login makes it stale).
  void ClearNotice();
  // Selects the user's stored zone in the box and applies it when the selection changes.
  void SyncTimeZoneCombo();

  // The name of the page the main view shows.
  const CString& GetPageName() const { return m_strPageName; }
  const CString& GetNoticeTime() const { return m_strNoticeTime; }
  const CString& GetNoticeText() const { return m_strNoticeText; }
  const Layout& GetLayout() const { return m_layout; }
  // The clock's text now: server time in the user's zone.
  CString GetClockText() const;
  // Trade server up, quotes connected and the trading session logged in (or no controller).
  bool IsConnected() const;
  // The resource id of the connection image painted now.
  UINT GetConnectionImageId() const;
  CTradeComboboxEx& GetTimeZoneCombo() { return m_wndZoneCombo; }
  CToolTipCtrl& GetIconTip() { return m_wndIconTip; }
  CString GetIconTipText() const { return m_strIconTip; }
  bool IsLinkHovered() const { return m_bLinkHover; }

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaintBar(CDC* dc, const CRect& client) override;
  // Stretches the skin's background bitmap over `rc`.
  virtual void StretchBackground(CDC* dc, const CRect& rc);

 private:
  int OnCreateBar();
  void RecalcLayout();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(CPoint point);
  void OnMouseMove(CPoint point);
  void OnZoneSelChange();
  LRESULT OnDataChange(WPARAM kind);
  void ApplyComboSkin();
  // (Re)fills the zone box in the interface language and selects the user's zone.
  void FillZoneCombo();
  void ApplyProductNameRule();
  // The notice in the interface language in force, its product named in the user's form.
  void WordNotice();
  void InvalidateNotice();
  void DrawTip(CDC* dc);
  void DrawLink(CDC* dc);
  void DrawIcon(CDC* dc);
  void DrawClock(CDC* dc);
  void DrawCorner(CDC* dc);
  void DrawNotice(CDC* dc);
  void PaintDirect(void (CZKStatusBar::*part)(CDC*));

  CString m_strPageName;
  CString m_strNoticeTime;
  __int64 m_nNoticeTime = 0;  // the message's server time, formatted again when the zone changes
  CString m_strNoticeText;
  CString m_strNoticeWords[3];  // the message in each interface language, for a language switch
  std::string m_strNoticeSymbol;
  CString m_strIconTip;
  Layout m_layout;
  CSize m_clockSize;
  bool m_bLinkHover = false;
  bool m_bTracking = false;
  int m_nComboSkinMode = 0;
  CToolTipCtrl m_wndIconTip;
  CToolTipCtrl m_wndTip;
  CTradeComboboxEx m_wndZoneCombo;
  CFont m_fontLink, m_fontText, m_fontNotice;
  std::unique_ptr<Gdiplus::Image> m_images[6];  // 500, 592, 594, 593, 597, 596
  CBitmap m_bmpLink, m_bmpCorner;
};

// The status bar, null while none exists.
CZKStatusBar* GetZKStatusBar();
