// CItemBase, CItemUser and CItemAccout: the user and account items of the trade login information.
// The session library delivers them with the login result; the trading store copies them into its
// user and account records; the demo broker fills them.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/WinTypes.h"

// The head every item shares.
class CItemBase {
 public:
  DWORD id = 0;
  DWORD uuid = 0;
  __int64 uuTime = 0;

  DWORD GetID() const { return id; }
  DWORD GetUUID() const { return uuid; }
  __int64 GetUUTime() const { return uuTime; }

  friend bool operator==(const CItemBase&, const CItemBase&) = default;
};

// The user item. Its texts are 8-bit (ANSI code page) and each fits a field of fixed width on the
// trade server's side; the codec refuses a longer one, so a text here never exceeds its width.
class CItemUser : public CItemBase {
 public:
  static constexpr int kTextCount = 13;
  // Widths in bytes of texts 1-13 (item bytes 24, 45, 109, 142, 175, 208, 272, 400, 464, 528, 592,
  // 656 and 688 of the server's record).
  static constexpr std::size_t kTextWidths[kTextCount] = {21, 64, 33, 33, 33, 64, 128, 64, 64, 64, 64, 32, 256};
  static constexpr std::size_t kText14Width = 16;

  std::string texts[kTextCount];  // texts 1-13; text 1 is the login name, text 3 the phone
  int value1 = 0;                 // item byte 944: the account number (the login)
  std::string text14;             // item byte 948
  int value2 = 0;                 // item byte 964
  int value3 = 0;                 // item byte 968
  BYTE flags[3] = {0, 0, 0};      // item bytes 972-974

  // Text n (1-13); empty for any other n.
  const std::string& GetText(int n) const {
    static const std::string none;
    return n >= 1 && n <= kTextCount ? texts[n - 1] : none;
  }

  friend bool operator==(const CItemUser&, const CItemUser&) = default;
};

// The account item.
class CItemAccout : public CItemBase {
 public:
  DWORD userId = 0;
  DWORD groupId = 0;
  BYTE enable = 0;
  bool closeOnly = false;
  double balance = 0;
  double credit = 0;
  double bonus = 0;
  double equity = 0;
  double margin = 0;
  double freeMargin = 0;
  double marginLevel = 0;
  BYTE status = 0;
  DWORD lastDealId = 0;
  DWORD value1 = 0;  // two numbers without a getter
  DWORD value2 = 0;

  DWORD GetUserID() const { return userId; }
  DWORD GetGroupID() const { return groupId; }
  BYTE GetEnable() const { return enable; }
  bool IsCloseOnly() const { return closeOnly; }
  double GetBalance() const { return balance; }
  double GetCredit() const { return credit; }
  double GetBonus() const { return bonus; }
  double GetEquity() const { return equity; }
  double GetMargin() const { return margin; }
  double GetFreeMargin() const { return freeMargin; }
  double GetMarginLevel() const { return marginLevel; }
  BYTE GetStatus() const { return status; }
  DWORD GetLastDealID() const { return lastDealId; }

  friend bool operator==(const CItemAccout&, const CItemAccout&) = default;
};
