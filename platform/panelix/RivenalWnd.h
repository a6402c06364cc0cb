// CRivenalWnd: the container of the trade windows that the trading controller keeps in its
// panel (a child window captioned with a text id), and the price formatter the trade windows share.
// Called by the trading controller (create, show, sort, clear, server time, language, mode).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/qt/Wnd.h"

class CRivenalWnd : public CWnd {
 public:
  // Creates the container as a hidden child of `parent` at `rc` with control id `id` (its inner
  // list takes `listId`); its caption is text `textId` of the text library. FALSE when the window
  // could not be made.
  BOOL CreateContainer(CWnd* parent, const RECT& rc, UINT id, UINT listId, UINT textId);
  UINT ListId() const { return listId_; }

  // The trade windows it holds (children it shows in one column); adding one twice keeps one.
  void AddTradeWnd(HWND wnd);
  const std::vector<HWND>& TradeWnds() const { return wnds_; }
  // Orders the held windows by their captions and lays them out top to bottom.
  void SortAllTradeWnd();
  // Forgets every held window (the windows themselves stay).
  void RemoveAllTradeWnd();

  // The server time in milliseconds since 1970 (unsigned), shown by the held windows.
  void SetSvrTime(std::uint64_t ms) { serverTimeMs_ = ms; }
  std::uint64_t GetSvrTime() const { return serverTimeMs_; }
  // Re-reads the caption in the language now set.
  void ChangeLange();
  // 0 the full panel, 1 the mini layout.
  void SetWndMode(int mode) { mode_ = mode; }
  int GetWndMode() const { return mode_; }
  UINT TextId() const { return textId_; }

  // `value` with `digits` decimals (no grouping, '.' whatever the locale); digits below 0 count as 0.
  static CString FormatPrice(double value, int digits);
  // The product's display name for a trade symbol through the registered lookup; the symbol
  // itself without one or when the lookup knows no name.
  static CString GetGameName(const CString& symbol);

 private:
  std::vector<HWND> wnds_;
  std::uint64_t serverTimeMs_ = 0;
  int mode_ = 0;
  UINT textId_ = 0;
  UINT listId_ = 0;
};
