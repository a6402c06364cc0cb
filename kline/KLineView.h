// CKLineView: the chart business window (kind 2) of a page. For now the fields and calls the main
// view's layout uses (slot, linkage, display mode, product, bid and ask lines, its K-line window),
// recorded; the view itself comes with its own work (its K-line window is not yet on a screen).
#pragma once

#include <string>
#include <vector>

#include "kline/KLineWnd.h"
#include "shell/view/BusinessWnd.h"

// The program-wide bid-line and ask-line switches that every new chart takes.
extern BOOL g_bKLineShowBidLine;
extern BOOL g_bKLineShowAskLine;

class CKLineView : public IBusinessWnd {
 public:
  // The size of a chart record's fixed part (the 32-bit field at offset 24 of its record).
  static constexpr int kRecordFixedSize = 124;

  explicit CKLineView(int unused = 0);
  ~CKLineView() override;

  int GetKind() override { return kBusinessKindKLine; }
  // The chart record: the header, then at 24 the fixed size, 28 the product, 32-35 its type
  // bytes, 48 the flag, 52 a 30-character name.
  BusinessWndLayoutRecord* GetLayoutRecord() override;
  void SetLayoutRecord(const BusinessWndLayoutRecord* record) override;

  // Shows a product: code, its three type bytes packed in `typeWord`, display mode (-1: keep,
  // a view without one gets 0), keep-state flag.
  virtual void SetProduct(int code, int typeWord, int mode, int keepState);
  // Shows the chart window of the mode (0 K-line, 1 intraday, 2 tick).
  virtual void SwitchChartMode(int mode);
  virtual void SetShowBidLine(BOOL show);
  virtual void SetShowAskLine(BOOL show);
  CKLineWnd* GetKLineWnd() { return &m_kline; }
  // Records the data-change kinds it is told (0x401).
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The number of chart views alive (tests count the windows a page made and cleared).
  static int LiveCount();

  int m_nSlot = 1;         // the chart-settings slot, 1-4
  int m_nDisplayMode = -1;  // 0 K-line, 1 intraday, 2 tick; -1 none yet
  int m_nChartMode = 0;
  int m_nCode = 0;
  int m_nTypeWord = 0;
  BOOL m_bShowBidLine = FALSE;
  BOOL m_bShowAskLine = FALSE;
  std::vector<std::string> m_calls;  // what the pages asked, in order

 private:
  CKLineWnd m_kline;
  BusinessWndLayoutRecord m_record;  // the last record taken
};
