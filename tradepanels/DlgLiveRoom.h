// CDlgLiveRoom: the pop-up in the bottom-left corner of the screen that announces the broker's live
// show (start time and title of a schedule entry). A small card (260 x 90) opens into a large
// panel (820 x 420) that shows either a notice with two buttons or a browser view. The trading
// controller creates it hidden, hands it schedule entries, switches its layout and shows it.
#pragma once

#include "controls/SkinButton.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "trading/TradePanelSeam.h"
#include "web/ZKHtmlView.h"

class CDlgLiveRoom : public CDialog, public IDlgLiveRoom {
 public:
  static constexpr UINT kTemplateId = 770;
  static constexpr UINT kViewPlaceholder = 791;
  static constexpr UINT kHiddenStatics[2] = {790, 792};
  static constexpr UINT kToggleId = 2001;
  static constexpr UINT kCloseId = 2002;
  static constexpr UINT kMsgToggle = 0x101D;
  static constexpr UINT kMsgClose = 0x101E;
  static constexpr int kSmallWidth = 260;
  static constexpr int kSmallHeight = 90;
  static constexpr int kLargeWidth = 820;
  static constexpr int kLargeHeight = 420;
  // Button images: toggle and close of the small card, then of the large panel.
  static constexpr UINT kImages[4] = {771, 775, 774, 775};

  // What is under the mouse.
  enum Hover {
    kHoverNone = 0,
    kHoverTitle = 1,          // small card: the title row
    kHoverLink = 2,           // small card: the "enter" link
    kHoverSmallToggle = 3,
    kHoverSmallClose = 4,
    kHoverLargeToggle = 5,
    kHoverLargeClose = 6,
    kHoverNoticeEnter = 7,    // large panel: the notice's first button
    kHoverNoticeLater = 8,    // large panel: the notice's second button
  };

  // The rectangles of both layouts for a client of W x H.
  struct Layout {
    CRect caption, toggle, close;
    CRect smallLabel, smallStart, smallLink, smallTitleLabel, smallTitle;
    CRect captionStrip, noticeFrame, noticeText, noticeTitleLabel, noticeTitle, noticeEnter, noticeLater;
  };
  static Layout ComputeLayout(int width, int height);

  CDlgLiveRoom();
  ~CDlgLiveRoom() override;
  static void RegisterTemplates();

  // Keeps a copy of the entry and both flags and takes its texts; notice shown 1 switches to the
  // large layout. Repaints.
  void SetSchedule(int linkHidden, int noticeShown, const LiveScheduleItem& entry);
  // Applies the small flag: button images, the view (a small card always unloads its page),
  // placement.
  void UpdateButtonImages() override;
  // The screen rectangle of the current layout: 5 from the left, 25 above the task bar.
  void ComputePlacement(RECT* out) const;
  // The hover code of a client point, and the non-client answer of one.
  int ClassifyHover(CPoint client) const;
  LRESULT HitTest(CPoint client) const;

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override;
  void ApplySkin() override {}
  // --- IDlgLiveRoom: the state flag is the small flag.
  int GetStateFlag() const override { return m_bSmall; }
  void SetStateFlag(int flag) override { m_bSmall = flag ? TRUE : FALSE; }
  RECT GetPopupRect() const override;
  void ShowScheduleItem(const LiveScheduleItem& entry, int linkHidden, int noticeShown) override {
    SetSchedule(linkHidden, noticeShown, entry);
  }

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Return and Escape close nothing: the pop-up is only hidden by its own buttons.
  void OnOK() override {}
  void OnCancel() override {}

  Layout m_layout;
  CFont m_fontBold;
  CFont m_fontRegular;
  int m_nHover = kHoverNone;
  BOOL m_bSmall = TRUE;
  CBitmap m_bmpImages[4];
  CSkinButton m_btnToggle;
  CSkinButton m_btnClose;
  CZKHtmlView m_view;
  LiveScheduleItem m_entry;
  int m_nLinkHidden = 0;
  int m_nNoticeShown = 0;
  CString m_strStartTime;
  CString m_strLecturer;
  CString m_strTitle;

  // file://<program folder>/htmlpage/blank.html: loading it stops any live content.
  static CString BlankPageUrl();

 private:
  void OnSize();
  void OnPaint();
  void UpdateHover(CPoint client);
  void OnLButtonUp(CPoint client);
  void OnToggle();
  void OnClose();
  void UnloadView();
  int TaskBarHeight() const;
};
