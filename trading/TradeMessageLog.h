// TradeMessageLog: the trade-operation messages of the session. Every server event about the
// user's trading (a deal, a pending order placed, modified or cancelled, stops set or removed, a
// refused request) becomes one message with a title and a line in simplified Chinese, traditional
// Chinese and English, kept in arrival order and sent at once (0x1081) to the registered windows. The
// trading controller registers its window and passes each message to the order panel and the
// status bar; the order and position handlers and the deal notice build the messages.
// User-interface thread.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/MyCriticalSection.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// One message.
struct TradeMessage {
  __int64 time = 0;  // seconds: the event's server time, or the server time now for failures
  BYTE kind = 0;     // tradekind::...
  CString title;     // simplified Chinese
  CString text;
  CString titleTrad;  // traditional Chinese
  CString textTrad;
  CString titleEng;  // English
  CString textEng;
  std::string symbol;  // the product's trade symbol (GBK); empty for failures
};
// The record the order panel and the status bar take (0x1081's wParam).
using TradeLogRecord = TradeMessage;

// Message kinds.
namespace tradekind {
inline constexpr BYTE kMarketOpen = 1;        // also a failed market or one-click order
inline constexpr BYTE kMarketClose = 2;       // also a failed close or one-click close
inline constexpr BYTE kPartialClose = 3;
inline constexpr BYTE kStops = 8;             // stops set, changed, removed or refused
inline constexpr BYTE kStopLossClose = 9;
inline constexpr BYTE kTakeProfitClose = 10;
inline constexpr BYTE kSystemClose = 15;
inline constexpr BYTE kPendingOrder = 16;     // placed, cancelled, or a refused new one
inline constexpr BYTE kPendingFilled = 17;
inline constexpr BYTE kPendingModified = 18;  // also a refused modification
inline constexpr BYTE kCancelFailed = 19;
}  // namespace tradekind

// 0 when `now` equals `old` within 10^-(digits+1), 2 when it was set and `now` is none, else 1.
int StopChange(double old, double now, int digits);

class TradeMessageLog {
 public:
  // The one log, created on first use and kept for the run.
  static TradeMessageLog* GetInstance();

  // Registers a window for new messages (0x1081, sent); a window added twice is told twice.
  void AddWnd(HWND wnd);
  std::vector<HWND> Windows() const;

  // --- the line builders; each makes at most one message, converts, keeps and sends it
  // A deal of the session (not one the server repeats at login): opened, filled, closed.
  void AddDealLine(const VRM2_DATA_DEAL& deal);
  void AddPendingOrderLine(const VRM2_DATA_ORDER& order);
  void AddModifyOrderLine(const VRM2_DATA_ORDER& now, const VRM2_DATA_ORDER& old);
  // bySystem 0: by hand; else rejected (status 6) or cancelled by the system, with the comment.
  void AddCancelLine(const VRM2_DATA_ORDER& order, BYTE status, BYTE bySystem);
  // The stored display record's stops against the updated position (manual: a request of ours).
  void AddStopsChangedLine(const VRM2_CHICANG_INDENT& stored, const _st_Data2_Pos& position, bool manual);
  void AddStopsCancelledLine(const VRM2_CHICANG_INDENT& stored, const _st_Data2_Pos& position);
  // A refused request of kind 1-9; nothing for result 0 or another kind.
  void AddFailureLine(int code, int requestKind);

  // The action word of a deal reason ("" for an unknown one).
  static CString ActionName(int reason);
  // Fills the traditional texts from the simplified ones (product names through the store).
  void AddTraditionalTexts(TradeMessage& message, const std::string& symbol) const;
  // Fills the English texts from the simplified ones where they are empty (the product's English name).
  void AddEnglishTexts(TradeMessage& message, const std::string& symbol) const;
  void Append(const TradeMessage& message);
  // Sends the newest message to every registered window that still exists, in order.
  void Broadcast();

  // A copy of every message, oldest first.
  std::list<TradeMessage> Messages() const;
  // Empties both lists (the messages and the unused second list); the windows stay.
  void ClearLists();
  std::size_t LineCount() const;
  std::size_t PendingCount() const;

 private:
  TradeMessageLog() = default;
  // Converts, keeps and sends a built message.
  void Publish(TradeMessage message);

  mutable CMyCriticalSection lock_;
  std::vector<HWND> wnds_;
  std::list<TradeMessage> lines_;
  std::list<TradeMessage> pending_;
};
