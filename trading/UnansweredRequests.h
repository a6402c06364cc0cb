// CUnansweredRequests: the trading requests a session carried away unanswered. The transport notes
// every request as it leaves; when the session goes, the ones still registered become lost, with
// what the lists showed then; once the next login of that account has its lists, each is looked up
// in them and found executed, not executed, or still unknown. UI thread only.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/wire/SessionRecords.h"
#include "trading/OrderEntrySeam.h"

class CTradeData;

// A request as it left: its kind (requestkind), the order record (new, modified, close), the
// position (stops) or the order to cancel, and the broker's clock when it left.
struct SentTradeRequest {
  DWORD requestId = 0;
  int kind = 0;
  VRM2_DATA_ORDER order;
  _st_Data2_Pos position;
  DWORD cancelId = 0;
  __int64 sentAt = 0;
};

// A lost request with what it is now known to be.
struct LostTradeRequest {
  SentTradeRequest sent;
  DWORD account = 0;
  LostRequestOutcome outcome;
};

class CUnansweredRequests {
 public:
  static CUnansweredRequests& Instance();

  // Notes a request as it leaves; the last 64 are kept (older ones have long been answered).
  void NoteSent(const SentTradeRequest& request);
  // The session of `account` goes: each of `unanswered` (registered request ids and kinds) that
  // left becomes lost, with the deals, positions and orders `store` holds now.
  void TakeLost(DWORD account, const std::map<DWORD, int>& unanswered, const CTradeData& store);
  // The lists of a new login of `account` are in `store`: every lost request of the account is
  // looked up in them and returned with its outcome, and forgotten. Others stay.
  std::vector<LostTradeRequest> Resolve(DWORD account, const CTradeData& store);
  std::size_t LostCount() const { return lost_.size(); }
  void Clear();

  // What the lists show of one lost request, from what was held when it was lost (the ids of the
  // deals and the positions with their lots) and what is held now.
  static LostRequestOutcome Judge(const SentTradeRequest& sent, const std::set<DWORD>& dealsBefore,
                                  const std::map<DWORD, double>& lotsBefore, const CTradeData& store);
  // One line naming the request for the user ("market order XAUUSD buy 0.10 lots").
  static CString Describe(const SentTradeRequest& sent);
  // The message that tells the outcomes no dialog showed.
  static CString MessageOf(const std::vector<LostTradeRequest>& told);

 private:
  struct Lost {
    LostTradeRequest request;
    std::set<DWORD> dealsBefore;
    std::map<DWORD, double> lotsBefore;  // position id -> lots
  };
  std::vector<SentTradeRequest> sent_;
  std::vector<Lost> lost_;
};
