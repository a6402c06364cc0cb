// CNewPopDlg: the small dark pop-up at the bottom right of the work area that shows a notice the
// broker pushed (category as caption, title, the first lines of the text, a "view details" label
// that opens the notice's web page or the message centre). The trading controller fills the
// oldest open pop-up or makes one (WebPages), and closes it by handle when the pop-up posts
// WM_PUSH_CLOSE. Open pop-ups are kept in a process-wide registry. UI thread.
#pragma once

#include <cstdint>

#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Rgn.h"
#include "trading/WebPageSeam.h"

// Posted to the owner when a pop-up closes: wParam the pop-up's window handle (a value, never read
// through), lParam 0.
constexpr UINT WM_PUSH_CLOSE = 0x5F4;

class CNewPopDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 585;
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 165;
  // Client rectangles of the drawing.
  static constexpr RECT kTitleRect{10, 13, 285, 32};
  static constexpr RECT kLineRects[3] = {{13, 54, 285, 72}, {13, 72, 285, 90}, {13, 90, 285, 110}};
  static constexpr RECT kLabelRect{214, 110, 285, 132};

  CNewPopDlg();
  ~CNewPopDlg() override;

  // Fills the pop-up from the notice, makes it top-most, repaints it at once and shows it.
  void ShowNotice(const NoticeRecord& notice);
  // The plain text of the notice's HTML content into the text; the label in the notice's language.
  void HtmlToText(const CString& content);

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  std::int64_t m_nId = 0;
  CString m_strTitle;
  CString m_strText;
  CString m_strLabel;
  CString m_strLink;
  int m_nRegistryCount = 0;  // pop-ups registered before this one; -1 after destruction
  int m_nTraditional = 0;    // the notice's language; non-zero: the traditional label
  DWORD m_dwShownAt = 0;     // tick count of the last ShowNotice

 private:
  void OnPaint();
  void OnLabelClick();
  void OnCloseMessage();

  CFont m_fontBold;
  CFont m_fontText;
  CFont m_fontLabel;
  CRgn m_rgnLabel;
  HWND m_hRegistered = nullptr;
};

// The pop-up's caption for a notice category ("最新公告" for any category not listed), in the
// interface language (a notice shows only in the language it is written in).
CString NoticeCategoryTitle(int category);
// The notice's HTML content as plain text: line breaks for "<br/>", paragraphs and blanks undone,
// images and the first link's tag removed; other tags stay.
CString NoticeHtmlToText(const CString& content);

// The registered pop-up shown longest ago (smallest shown-at), null when none is open.
CNewPopDlg* FindOldestNotice();
// The pop-up registered under `wnd`, null when none.
CNewPopDlg* FindNotice(HWND wnd);
// Destroys and deletes the pop-up registered under `wnd` and forgets it; an unknown handle is
// ignored.
void CloseNotice(HWND wnd);
// Destroys and deletes every registered pop-up.
void CloseAllNotices();
// How many pop-ups are registered.
int RegisteredNoticeCount();
