// CUnansweredRequests: the trading requests a session carried away unanswered. The transport notes
// every request as it leaves; a dialog whose request was still waiting out the company's submit
// delay when the connection went notes it as never sent. When the session goes, the requests still
// registered become lost, with what the lists showed then, and are kept per account in a file
// beside the account's other trade files until its next login has its lists: then each is looked
// up in them and told as executed, not executed, not sent or still unknown. A request the broker
// may still carry out (one the lists do not show done, stamped less than the broker's expiry ago:
// the broker refuses every stamped request past it) is told as not known yet and judged again as
// the lists change, until they show it done or the expiry has passed and lists asked for after it
// have come. UI thread only.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/wire/SessionRecords.h"
#include "trading/OrderEntrySeam.h"

class CTradeData;

// A request as it left: its kind (requestkind), the order record (new, modified, close; for a
// cancel the order as it was listed), the position (stops) or the order to cancel, the broker's
// clock when it left, and the send time it carried to the broker (0: none).
struct SentTradeRequest {
  DWORD requestId = 0;
  int kind = 0;
  VRM2_DATA_ORDER order;
  _st_Data2_Pos position;
  DWORD cancelId = 0;
  __int64 sentAt = 0;
  __int64 stamp = 0;
};

// A lost request with what it is now known to be. `pending`: the lists do not show it executed
// and the broker may still execute it (its outcome is not known yet).
struct LostTradeRequest {
  SentTradeRequest sent;
  DWORD account = 0;
  LostRequestOutcome outcome;
  bool pending = false;
  __int64 decidedAt = 0;  // pending: the broker's time from which it can no longer be executed
  bool followUp = false;  // told as not known yet before
};

class CUnansweredRequests {
 public:
  // The broker refuses a stamped request that reaches execution more than this many seconds after
  // its stamp: the terminal's own answer time-out.
  static constexpr __int64 kBrokerExpirySeconds = 60;
  // Added to it for the terminal's reckoning of the broker's clock, which may lag by a little.
  static constexpr __int64 kClockMarginSeconds = 5;
  // The name of the account's file beside its other trade files.
  static constexpr const char16_t* kFileName = u"UnansweredRequests.json";

  static CUnansweredRequests& Instance();

  // Notes a request as it leaves; the last 64 are kept (older ones have long been answered).
  void NoteSent(const SentTradeRequest& request);
  // A request of `account` withdrawn unsent because the connection went while it waited out the
  // submit delay: lost as not sent (nothing for an account of 0).
  void NoteNotSent(DWORD account, const SentTradeRequest& request);
  // The session of `account` goes: each of `unanswered` (registered request ids and kinds) that
  // left becomes lost, with the deals, positions and orders `store` holds now. True when any did.
  bool TakeLost(DWORD account, const std::map<DWORD, int>& unanswered, const CTradeData& store);
  // What to tell now of the lost requests of `account`, judged against the lists in `store` at
  // the broker's time `now`: every request whose outcome is known (then forgotten), and every
  // request not known yet that has not been told so (then kept until it is known). Requests told
  // as not known yet and still not known are left out. `listsAt`: the broker's time at which the
  // lists `store` holds were asked for. A request they do not show done whose time with the broker
  // has run out is settled only from lists asked for after that time (the news of what the broker
  // did may have been lost on its way); until then it is left out and `*listsWanted` is set, so
  // the caller asks the broker for the lists again.
  std::vector<LostTradeRequest> TakeTellable(DWORD account, const CTradeData& store, __int64 now, __int64 listsAt,
                                             bool* listsWanted);
  // Whether a lost request of `account` cancels order `orderId`.
  bool HoldsCancelOf(DWORD account, DWORD orderId) const;
  // Whether lost requests of `account` are held (told or not).
  bool Holds(DWORD account) const;
  std::size_t LostCount() const { return lost_.size(); }
  void Clear();

  // The account's file: Load adds the requests it holds for `account` that are not held yet (a
  // file that cannot be read is set aside as "<file>.bad" and logged); Save writes the held
  // requests of `account` whole (the file goes when none is left). False when the file could not
  // be written or read.
  bool Load(DWORD account, const CString& file);
  bool Save(DWORD account, const CString& file) const;

  // What the lists show of one lost request, from what was held when it was lost (the ids of the
  // deals and the positions with their lots) and what is held now.
  static LostRequestOutcome Judge(const SentTradeRequest& sent, const std::set<DWORD>& dealsBefore,
                                  const std::map<DWORD, double>& lotsBefore, const CTradeData& store);
  // One line naming the request for the user: its price kind, product (named as the lists name
  // it), side and lots ("market order Spot Gold buy 0.10 lots").
  static CString Describe(const SentTradeRequest& sent);
  // "close of #<position> <product> <lots> lots", as Describe names a close; `product` is the
  // product's name as shown.
  static CString DescribeClose(DWORD positionId, const CString& product, double lots);
  // The request named `what` with its outcome on one line ("...: executed, ticket #n", "...: not
  // known yet"), as the message's first line of it reads.
  static CString OutcomeLine(const CString& what, const LostRequestOutcome& outcome);
  // The message that tells the outcomes, one line per request under a heading (`now`: the
  // broker's time, for the seconds left of the requests not known yet; `store`: the position or
  // order as now listed).
  static CString MessageOf(const std::vector<LostTradeRequest>& told, const CTradeData& store, __int64 now);

 private:
  struct Lost {
    LostTradeRequest request;
    std::set<DWORD> dealsBefore;
    std::map<DWORD, double> lotsBefore;  // position id -> lots
    bool toldNotKnown = false;           // told as not known yet
  };
  void Keep(Lost lost);
  std::vector<SentTradeRequest> sent_;
  std::vector<Lost> lost_;
};
