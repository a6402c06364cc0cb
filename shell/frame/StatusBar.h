// CStatusBar: the frame's bottom bar of text panes. The first pane (and any pane styled to
// stretch) takes the width the fixed panes leave; the others keep their widths at the right.
#pragma once

#include <vector>

#include "platform/win/qt/Font.h"
#include "shell/frame/ControlBar.h"

// Pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_STRETCH = 0x0800;

class CStatusBar : public CControlBar {
 public:
  CStatusBar();
  using CControlBar::Create;
  // Creates the bar (CBRS_BOTTOM by default) with the framework's status-bar id. FALSE when the
  // window could not be created.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // One pane per id; each pane's text is the string-table text of its id (empty for 0). FALSE
  // for a null list with a non-zero count.
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return int(m_panes.size()); }
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  UINT GetItemID(int index) const;
  // -1 when no pane has the id.
  int CommandToIndex(UINT id) const;
  BOOL SetPaneText(int index, const WCHAR* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  // The pane's rectangle in the bar's client area (empty for an index out of range).
  void GetItemRect(int index, RECT* rc) const;

  COLORREF m_clrText = 0xC8C8C8;

 protected:
  void OnPaintBar(CDC* dc, const CRect& client) override;

 private:
  struct Pane {
    UINT id = 0;
    UINT style = SBPS_NORMAL;
    int width = 0;
    CString text;
  };
  std::vector<Pane> m_panes;
  CFont m_font;
};
