// CDlgTestServerSpeed: the server speed-test dialog. It measures the market-data servers and the
// trading servers of the configured lists with a speed-test interface of its own, shows delay,
// loss and quality ranked, and hands the servers the user chose to the login window. The status
// bar's connection icon and the frame's command 33738 open it modally.
#pragma once

#include <memory>
#include <vector>

#include "controls/PngButtonEx.h"
#include "controls/grid/GridCtrl.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CDlgTestServerSpeed : public CDialog {
 public:
  static constexpr UINT kTemplateId = 451;
  static constexpr UINT kStartButton = 1227;
  static constexpr UINT kBackButton = 1229;
  static constexpr UINT kReconnectButton = 1230;
  static constexpr UINT kFirstGridId = 12001;  // + list: 0 market, 1 trading
  static constexpr UINT WM_START_TEST = 0x464;
  static constexpr UINT WM_RECONNECT = 0x46F;
  static constexpr UINT WM_BACK = 0x470;
  static constexpr UINT WM_TEST_READY = 0x178D;
  static constexpr int kMarketList = 0;
  static constexpr int kTradeList = 1;
  static constexpr int kRowHeight = 25;
  // The state bit of a row's first cell that marks the chosen server.
  static constexpr DWORD kChosenMark = 0x100;

  // One row's server, as the ini file lists it; the counts are -1 while unmeasured.
  struct TestSvrSpeed_Server {
    CString address;
    WORD port = 0;
    int delay = -1;
    int lost = -1;
    int sent = -1;
  };
  // One list: its grid, servers in file order, default server and testing state.
  struct SpeedTestGrid {
    CGridCtrl grid;
    std::vector<TestSvrSpeed_Server> servers;
    CString defaultAddress;
    WORD defaultPort = 0;
    BOOL testing = FALSE;
  };

  explicit CDlgTestServerSpeed(CWnd* parent = nullptr);
  // Releases its speed-test interface; measurements still running are not waited for.
  ~CDlgTestServerSpeed() override;

  BOOL OnInitDialog() override;
  // Enter and Escape do nothing.
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Reads both lists from their ini files into empty grids (names, "---" measurements).
  void LoadServers();
  // The name column of every row; the default row carries text 50341.
  void RefreshNames(int list, int defaultRow);
  // Marks a list's rows unmeasured and starts measuring it.
  void StartTest(int list);
  // The start button's text and state while a test runs.
  void SetTesting(BOOL testing);
  // A finished measurement of `kind` (1 market, 0 trading): rows filled, recommended marked,
  // sorted by delay.
  void OnTestResult(int kind);
  // The order of two rows by the list's sort column (unmeasured rows last).
  int CompareRows(int rowA, int rowB, int list) const;
  // Sorts the list's rows by its sort column and direction.
  void SortList(int list);
  // A click on a data cell chooses its row (a second click clears the choice).
  void OnGridClick(int list, int row, int col);
  // The first data row carrying the chosen mark, or -1.
  int GetChosenRow(int list) const;
  // Hands the chosen servers to the login window and ends with IDOK.
  void OnReconnect();
  void Layout();

  // The loss column's text of a measurement (sent 0: 0 % when nothing was lost, else 100 %).
  static CString LossText(int lost, int sent);
  // The loss percentage that sorting compares, with the same rule.
  static int LossPercent(int lost, int sent);
  // The quality text id of a delay and whether it is usable (below 10000 ms).
  static UINT BandText(int delay, BOOL* usable);

  SpeedTestGrid m_lists[2];
  IPingbench* m_pBench = nullptr;
  CFont m_font;
  CPngButtonEx m_btnStart;
  CPngButtonEx m_btnReconnect;
  CPngButtonEx m_btnBack;
  CRect m_rcNote;
  int m_sortColumn[2] = {2, 2};
  BOOL m_sortAscending[2] = {TRUE, TRUE};

 private:
  void OnPaint();
  void InitList(int list);
  void FillRow(int list, int row, const TestSvrSpeed_Server& server, int index);
  void SetRowColours(int list, int row);
  // The row's server, through the index kept in its first cell.
  const TestSvrSpeed_Server* ServerOfRow(int list, int row) const;
  CString ListName(int list) const;
};
