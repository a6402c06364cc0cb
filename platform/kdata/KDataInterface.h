// IKDataInterface and IKDataCallBack: the program's contact with the two market-data libraries,
// candlefetch (K-lines, ticks, uptrend days) and quotefetch (dictionary, quotes, subscriptions). The
// data interface of the market side calls the request slots and implements the callback slots.
//
// Threads and lifetimes:
// - Request slots may be called on any thread, including inside a callback, and return at once: a
//   library copies the record it is given and sends it on its own I/O thread, in the order the
//   requests were made. A request made while the library connects waits for the connection and is
//   sent first thing; when the connection fails it is dropped with a log line. A request made while
//   the library is not bound (before slot 0, after slot 11) or after state 4 is dropped with a log
//   line. A request slot that belongs to the other library is refused (0, logged).
// - Each library calls its callback on its own I/O thread, one call at a time; calls of the two
//   libraries may overlap. A record handed to a callback, and everything it points to, is valid only
//   during the call. A callback should only copy, store under store locks and post: it must never
//   wait for another thread.
// - Slot 11 returns only once no callback of that library runs or will run, so the callback object
//   may be released afterwards. It waits for a callback in progress: its caller must hold no lock a
//   callback takes (no store lock). Called inside one of the library's own callbacks it cannot wait:
//   nothing further is delivered once that callback returns, and the library logs that it stopped so.
// - No library reconnects on its own: after state 4 it waits for slot 11 and slot 0.
#pragma once

#include <cstdint>

#include "platform/kdata/MarketServerRecord.h"
#include "platform/wire/MarketRecords.h"
#include "platform/win/WinTypes.h"

// Connection states of callback slot 9.
enum KDataNetState {
  kNetStateConnected = 1,    // the program logs in now
  kNetStateReconnected = 3,  // logged in again after an earlier login of the same library: data is coming
  kNetStateFailed = 4,     // the connect failed or the connection was lost
};

// What the libraries deliver. Every slot returns 0; the libraries ignore the result.
class IKDataCallBack {
 public:
  virtual int OnRecvNotifyMarket(const MarketQuoteRecord* quote, int reserved) = 0;  // 0 live quote push
  virtual int OnRecvMarket(const MarketPage* page, int notify) = 0;                   // 1 page of quotes
  virtual int OnRecvKLine(const KLinePacket* packet) = 0;                            // 2
  virtual int OnRecvPriPriceFeed(const ValueRecord* resultCode) = 0;                 // 3
  virtual int OnRecvTick(const TickPacket* packet) = 0;                              // 4
  virtual int OnRecvFinance(const FinanceMessage* message) = 0;                      // 5
  virtual int OnRecvDict(const DictMessage* dict) = 0;                               // 6
  virtual int OnRecvUptrend(const UptrendPacket* packet) = 0;                        // 7
  virtual int OnRecvServerTime(int serverTime) = 0;                                  // 8 seconds since 1970
  virtual int OnRecvServerState(const NetStateRecord* state) = 0;                    // 9
  virtual int OnRecvBourseInfo(const BoursePacket* packet) = 0;                      // 10
  virtual int OnRecvBuySell(const BuySellRecord* record) = 0;                        // 11
  virtual int OnRecvSnapShotMarket(const MarketQuoteRecord* quote) = 0;              // 12
  virtual int OnRecvLoginState(const LoginStateRecord* state) = 0;                   // 13
  virtual int OnRecvSpreadInfo(const SpreadInfoMessage* message) = 0;                // 14
  virtual int OnRecvNotifyMarketState(const MarketStateRecord* state) = 0;           // 15
  virtual int OnRecvNotifySnapshotNum(const ValueRecord* count) = 0;                 // 16
  virtual int OnRecvPastDictNotify(const DictMessage* dict) = 0;                     // 17
  virtual int OnRecvNominalPrice(const PriceNotifyRecord* price) = 0;                // 18
  virtual int OnRecvFairPrice(const PriceNotifyRecord* price) = 0;                   // 19
  virtual int OnRecvJiesuanPrice(const PriceNotifyRecord* price) = 0;                // 20 settlement price
  virtual int OnRecvDataSrcState(const ValueRecord* connected) = 0;                  // 21
  virtual int OnRecvNetFlow(const NetFlowRecord* flow) = 0;                          // 22
  virtual int OnRecvPackageNum(const ValueRecord* count) = 0;                        // 23
  virtual int OnRecvCodeRecord(const CodeRecord* record) = 0;                        // 24
  // Slots 25-28, 30 and 31 are never called; they keep the order of the slots (each answers 0).
  virtual int Reserved25() = 0;
  virtual int Reserved26() = 0;
  virtual int Reserved27() = 0;
  virtual int Reserved28() = 0;
  virtual ~IKDataCallBack() = default;  // 29
  virtual int Reserved30() = 0;
  virtual int Reserved31() = 0;
};

// What the program asks of a library. A request slot returns 1 when the request was sent or queued
// for the connection, 0 when it was refused (null record, unbound library, the other library's
// slot, a record it cannot carry); no result is retried.
class IKDataInterface {
 public:
  // Slot 0: binds `callback` (kept, not owned) and connects to the server that `record` (the
  // market-server record, `size` bytes) names for this library; state 1 or 4 follows through slot 9.
  // Replaces an earlier binding. Returns 1; 0 for a null callback (nothing happens) or a record that
  // does not parse or names no usable server (logged, and state 4 is reported all the same).
  virtual int Register(IKDataCallBack* callback, const BYTE* record, DWORD size) = 0;
  virtual int RequestMarket(const MarketPageRequest* request) = 0;   // 1 quotefetch
  virtual int RequestZiXuan(const ZiXuanRequest* request) = 0;       // 2 quotefetch
  virtual int RequestUptrend(const UptrendRequest* request) = 0;     // 3 candlefetch
  virtual int RequestKLine(const KLineRequest* request) = 0;         // 4 candlefetch
  virtual int RequestTick(const TickRequest* request) = 0;           // 5 candlefetch
  virtual int CancelRequest(const CancelRecord* record) = 0;         // 6 quotefetch
  // Slots 7-9 are never called; they keep the order of the slots (each answers 0).
  virtual int Reserved7() = 0;
  virtual int Reserved8() = 0;
  virtual int Reserved9() = 0;
  // Slot 10: logs `userName` in on the connection; slot 13 reports the outcome. A login the server
  // accepted is followed by state 3 (slot 9) when the library was logged in before (a reconnection);
  // the first accepted login keeps state 1, which the login window reads as a first connection.
  virtual int Login(const WCHAR* userName) = 0;
  // Slot 11: ends the connection and unbinds the callback; see the header comment for the wait.
  // Slot 0 may follow at any time.
  virtual int InformExit() = 0;
  virtual int ClearData(const ClearDataRequest* request) = 0;       // 12 candlefetch
  // Slot 13 (quotefetch): the codes whose quotes are pushed live; count 0-128, else refused.
  virtual int SubscribeMarket(const SubscribeList* list) = 0;
  // Slot 14: asks the server for a sign of life (an empty answer). 1 when sent or queued, 0 when
  // the library is unbound.
  virtual int KeepAlive() = 0;
  // Slot 15: the frames received from the server since the library was made (answers, pushes and
  // keep-alive answers alike); a count that stops moving while keep-alives go out is a silent
  // server. Any thread.
  virtual std::uint64_t ReceivedFrames() const = 0;

 protected:
  ~IKDataInterface() = default;
};

// The candlefetch library's interface: one object for the whole process, never null.
IKDataInterface* GetKDataInterface();
// The quotefetch library's interface: one object for the whole process, never null.
IKDataInterface* GetKDataInterface_Market();
