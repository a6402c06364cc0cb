// TradeMessageLog: the trade-operation message lines of the session (the log that the order
// panel and the status bar show) and the windows told of new lines. The trading controller
// registers with it and empties it at every reset; the message builders add lines.
#pragma once

#include <list>
#include <vector>

#include "core/MyCriticalSection.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// One trade log line as message 0x1081 carries it (sent, so the pointer lives for the call).
struct TradeLogRecord {
  __int64 time = 0;   // seconds since 1970
  int logType = 0;
  CString type;       // the line's kind text
  CString content;
};

class TradeMessageLog {
 public:
  // The one log, created on first use and kept for the run.
  static TradeMessageLog* GetInstance();

  // Registers a window for new lines (0x1081); a window added twice is told twice. UI thread.
  void AddWnd(HWND wnd);
  std::vector<HWND> Windows() const;

  // Turns a deal into its message line (the lines themselves come with the message builder; until
  // then the deal is only counted).
  void AddDealLine(const VRM2_DATA_DEAL& deal);
  std::size_t DealCount() const;

  // Empties both lists (the lines and the lines waiting for their windows); the windows stay.
  void ClearLists();
  std::size_t LineCount() const;
  std::size_t PendingCount() const;

 private:
  TradeMessageLog() = default;
  mutable CMyCriticalSection lock_;
  std::vector<HWND> wnds_;
  std::list<TradeLogRecord> lines_;
  std::list<TradeLogRecord> pending_;
  std::size_t deals_ = 0;
};
