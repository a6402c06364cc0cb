// CPageWnd: the page strip under the quote board: one fixed-width tab per quote page (the
// watch list first), a sort state per page, per-page view slots for the board, scroll buttons
// when the tabs do not fit, and WM_PAGE_SELECTED to the parent when the user picks a page.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "controls/SkinButton.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

// Posted to the parent with the picked page's position (shares 0x4C8 with DownloadFinished).
constexpr UINT WM_PAGE_SELECTED = 0x4C8;
constexpr UINT PAGE_STRIP_ID = 40022;
constexpr UINT PAGE_SCROLL_FIRST_ID = 10001;
constexpr UINT PAGE_SCROLL_LAST_ID = 10002;
constexpr UINT WM_PAGE_SCROLL_FIRST = 0x414;
constexpr UINT WM_PAGE_SCROLL_LAST = 0x415;
// The watch-list page's block id.
constexpr int WATCHLIST_PAGE_ID = 255;

struct PageInfo {
  CString name;
  int id = -1;
};

struct PageSortState {
  int id = 0;
  int sortColumn = 0;
  int sortOrder = 1;
};

class CPageWnd : public CWnd {
 public:
  static constexpr int kMaxPages = 20;
  static constexpr int kSlotWidth = 59;
  static constexpr int kButtonWidth = 15;

  CPageWnd();
  ~CPageWnd() override;

  using CWnd::Create;
  // Registers the strip's class and creates it as child 40022; FALSE when it cannot.
  virtual BOOL Create(const WCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent);

  // Appends a page (position -1: after every name added since RemoveAllPages) and resets its
  // id's sort state; page 0 becomes current. A page beyond the 20th is refused and logged.
  void AddPage(int position, const CString& name, int id);
  void RemoveAllPages();
  // Exact, case-sensitive.
  BOOL HasName(const CString& name) const;
  // The current page; {"", -1} when its position holds none.
  PageInfo GetCurPage() const;
  // Makes the position current and redraws at once; posts nothing.
  void SetCurPage(int position);
  // The first page of that name that is not current becomes current and is posted.
  void SelectPageByName(const CString& name);
  // The first page whose id matches the key in bytes 0 and 2 becomes current (nothing
  // posted); without one, a page {name, key & 0xFFFFFF} is appended.
  void SelectPageByKey(const CString& name, int key);
  // A new id gets the default state; a known id takes the given column and order.
  void SetPageState(int id, const PageSortState& state);
  // out.id = id; the whole entry when known, else the caller's other values stay.
  void GetPageState(PageSortState& out, int id) const;
  // The scroll buttons' strips by the skin style (675/674 white, 676/677 dark).
  void LoadBitmaps();
  void RecalcTabs();
  // Paints the strip into `dc` over the client rectangle.
  void DrawTabs(CDC* dc);

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  std::vector<CString> m_names;
  std::map<int, PageInfo> m_mapPages;
  std::list<CString> m_lstNames;
  std::map<int, PageSortState> m_mapPageState;
  int m_nCurPage = 0;
  int m_nFirstVisible = 0;
  int m_nPageCount = 0;
  BOOL m_bOverflow = FALSE;
  int m_nPageViewPos[kMaxPages];
  int m_nPageViewSel[kMaxPages];
  BOOL m_bPageViewSaved[kMaxPages];
  CSkinButton m_btnScrollFirst;
  CSkinButton m_btnScrollLast;
  CBitmap m_bmpScrollFirst;
  CBitmap m_bmpScrollLast;
  CFont m_fontNormal;
  CFont m_fontBold;

 private:
  static PageSortState DefaultState(int id) { return {id, id == WATCHLIST_PAGE_ID ? 26 : 0, 1}; }
  int FirstSlotLeft(const CRect& client) const { return client.left + 1 + (m_bOverflow ? kButtonWidth : 0); }
  void RedrawNow();
  int OnCreate();
  void OnSize();
  void OnLButtonDown(CPoint point);
  void OnScrollFirst();
  void OnScrollLast();
};
