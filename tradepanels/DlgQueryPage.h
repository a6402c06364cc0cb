// CDlgQueryPage: the pager strip under a paged report: first / previous / next / last links, the
// "current/total" text, a page box with a go button, and a status text. It owns the current page;
// when the user moves to another page it sends 0x46F (WPARAM 1) to its parent, which then asks the
// server for that page. The swap report (CDlgIntrest) holds one as a child.
#pragma once

#include "controls/SkinButton.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CDlgQueryPage : public CDialog {
 public:
  static constexpr UINT kTemplateId = 33542;
  static constexpr UINT kGoButton = 1382;
  static constexpr UINT kPageBox = 1339;
  // The go button's notice to the pager, and the pager's to its parent (WPARAM 1).
  static constexpr UINT kMsgQuery = 0x46F;
  // The links, in the order of m_rcLinks and m_nHover.
  enum Link { kFirst, kPrevious, kNext, kLast, kLinkCount };
  static constexpr COLORREF kBackground = 0xC7D0D4;
  static constexpr COLORREF kHoverColour = 0x408000;
  static constexpr COLORREF kPressedColour = 0xFF0000;

  CDlgQueryPage();
  ~CDlgQueryPage() override;
  // Registers template 33542 (a child strip).
  static void RegisterTemplate();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Enter and Escape in the page box neither end nor hide the strip.
  void OnOK() override {}
  void OnCancel() override {}

  // Lays the strip out for a client width of `width` (also on WM_SIZE and a language change).
  void Layout(int width);
  // The go button: the page box's number becomes the current page when it is 1..total and no
  // query runs; then the parent hears 0x46F (1). Otherwise nothing happens.
  void OnGo();

  int m_nCurPage = 1;   // the page shown (and asked for)
  int m_nTotal = 1;     // pages in all, at least 1
  CString m_strStatus;  // done, failed or timed out
  BOOL m_bBusy = FALSE; // a query runs: links and the go button do nothing

  // Hover state of the four links (0 hovered, -1 not), the pressed flag and mouse-leave tracking.
  int m_nHover[kLinkCount] = {-1, -1, -1, -1};
  BOOL m_bPressed = FALSE;
  BOOL m_bTracking = FALSE;
  CRect m_rcLinks[kLinkCount];
  CRect m_rcGo;
  CRect m_rcPageBox;
  CRect m_rcLabel;   // text 31366, right of the page box
  CRect m_rcPages;   // "current/total"
  CRect m_rcStatus;

  CSkinButton m_btnGo;
  CTradeEdit2 m_editPage;
  CFont m_font;  // "宋体" 12, bold: the strip's texts, the go button and the page box
  CBitmap m_bmpGo;

 private:
  void OnPaint();
  void OnMouseMove(CPoint point);
  void OnMouseLeave();
  void OnLButtonDown(CPoint point);
  void OnLButtonUp(CPoint point);
  BOOL OnSetCursor();
  // The link under `point`, -1 for none.
  int LinkAt(CPoint point) const;
  int HoveredLink() const;
};
