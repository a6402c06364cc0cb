#include "tradepanels/IndentTabStrip.h"

#include "controls/BufferedPaint.h"
#include "controls/FocusMark.h"
#include "tradepanels/DlgIndent.h"

BOOL CIndentTabStrip::Create(CDlgIndent* panel) {
  m_pPanel = panel;
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | DialogTabStop(panel), CRect(0, 0, 0, 0), panel, kId);
}

BOOL CIndentTabStrip::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect&) {
        if (!m_pPanel || !m_pPanel->m_hWnd) return;
        // The panel's row of tabs beneath, its coordinates moved to the strip's.
        CRect placed;
        GetWindowRect(&placed);
        m_pPanel->ScreenToClient(&placed);
        const CPoint old = dc.SetViewportOrg(-placed.left, -placed.top);
        m_pPanel->PaintTabRow(&dc, ShowsFocusMark(*this));
        dc.SetViewportOrg(old);
      }))
    return TRUE;
  switch (msg) {
    case WM_NCHITTEST:
      // The pointer's clicks on the tabs are the panel's.
      return AnswerMessage(result, HTTRANSPARENT);
    case WM_GETDLGCODE:
      return AnswerMessage(result, DLGC_WANTARROWS);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate(FALSE);
      break;
    case WM_KEYDOWN: {
      if (!m_pPanel) break;
      const int now = m_pPanel->CurrentPage();
      int page = now;
      switch (wParam) {
        case VK_LEFT: page = now - 1; break;
        case VK_RIGHT: page = now + 1; break;
        case VK_HOME: page = 0; break;
        case VK_END: page = CDlgIndent::kPageCount - 1; break;
        default: break;
      }
      // As a desktop's tab strip: the first and the last tab end the walk.
      if (page != now && page >= 0 && page < CDlgIndent::kPageCount) {
        m_pPanel->SelectPage(page);
        Invalidate(FALSE);
      }
      return AnswerMessage(result);
    }
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}
