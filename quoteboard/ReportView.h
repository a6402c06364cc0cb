// CReportView: the quote board business window (kind 1) of a page. For now the calls the main
// view's pages make (tile board, watch-list tab, current tab), recorded; the board comes with its
// own work.
#pragma once

#include <string>
#include <vector>

#include "shell/view/BusinessWnd.h"

// The quote board's current tab: its name, id and kind word.
struct ReportTab {
  CString name;
  int id = 0;
  int kind = 0;
};

class CReportView : public IBusinessWnd {
 public:
  static constexpr DWORD kStyle = 0x56010000;

  CReportView();
  ~CReportView() override;

  int GetKind() override { return kBusinessKindQuoteBoard; }
  // Switches between the tile board and the grid (the main view passes 1).
  virtual void ShowTileBoard(int product);
  // Selects the watch-list tab (filled on first use).
  virtual void InitZiXuanTab();
  virtual void GetCurrentTab(ReportTab* tab) const;
  // Selects the product's row or tile.
  virtual void SelectProduct(int code);

  static int LiveCount();

  ReportTab m_tab{u"自选", 0, 0};
  std::vector<std::string> m_calls;
};
