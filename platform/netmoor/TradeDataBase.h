// CTradeDataBase: the trading store as the session library sees it. The library gets the pointer
// once (SetTradeData) and calls these slots from its own threads; the program implements them.
#pragma once

#include "platform/netmoor/AckCmdBase.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// The slots keep this order. Every slot may be called from any thread. What the library hands
// over through texts 1, 4, 5 and 6, the value and flags 1 and 2 is the library's to document;
// the store only keeps it. The library never writes text 3: the program keeps the trade password
// there.
class CTradeDataBase {
 public:
  // Slot 0: appends the answer to the command queue; the store owns it from now on. Never blocks
  // on the consumer. Returns 1, or 0 (nothing queued) for a null answer.
  virtual int PushCommand(vrm2::CAckCmdBase* cmd) = 0;
  // Slot 1: the oldest queued answer, which the caller then owns and deletes; null when empty.
  // Never waits.
  virtual vrm2::CAckCmdBase* PopCommand() = 0;
  virtual void SetText1(const CString& text) = 0;  // slot 2
  virtual void SetText3(const CString& text) = 0;  // slot 3
  virtual void SetText4(const CString& text) = 0;  // slot 4
  virtual void SetText5(const CString& text) = 0;  // slot 5
  // Slot 6: accepted and ignored.
  virtual void Reserved(int value) = 0;
  virtual void SetValue(int value) = 0;  // slot 7
  // Slot 8: keeps the server time and the tick count it arrived at; a time of 0 changes nothing.
  virtual void SetServerTime(__int64 time) = 0;
  // Slot 9. The store lives until the process ends.
  virtual ~CTradeDataBase() = default;
  // Slot 10: zeroes the account figures and both session server times, clears the dictionary
  // flag and sets the company id back to 1. Returns true.
  virtual bool ResetAccountFigures() = 0;
  // Slot 11: drops everything the session filled in, keeping the account, user, group, account
  // list, trade times, trade settings and the windows to notify.
  virtual void ClearSessionData() = 0;
  virtual void SetText6(const CString& text) = 0;  // slot 12
  virtual void SetFlag1(BYTE flag) = 0;  // slot 13
  virtual void SetFlag2(BYTE flag) = 0;  // slot 14

  // The process-wide store, created on first use by whichever thread asks first. Never null.
  // The session library does not call it: it works with the pointer it was given.
  static CTradeDataBase* GetInstance();
  // The trade account that the connect step stored (empty before).
  static CString GetLoginAccount();

 protected:
  CTradeDataBase() = default;
  CTradeDataBase(const CTradeDataBase&) = delete;
  CTradeDataBase& operator=(const CTradeDataBase&) = delete;
};
