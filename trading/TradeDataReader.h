// ITradeDataReader: the reads of the trading store that threads other than the user-interface
// thread may make (the market-data libraries' callbacks). Every read hands out copies.
#pragma once

#include <string>
#include <vector>

#include "core/SymbolSearchItem.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"

// A product as another thread may keep it: the entry without its position list (those records
// belong to the user-interface thread) and with a copy of its symbol record in place of the
// pointer.
struct ProductSnapshot {
  ProductEntry entry;  // entry.symbol is null and entry.positions empty
  bool hasSymbol = false;
  VRM2_DATA_SYMBOL symbol;
};

// Market-data code reaches the trading store only through this interface. The store's own lock
// is taken inside each call, so a caller must not hold the trading store's lock, and the store
// never calls back into market-data code while it holds that lock.
class ITradeDataReader {
 public:
  // The product stored under this source code; false (out untouched) when there is none.
  virtual bool CopyProductBySource(const std::string& source, ProductSnapshot* out) const = 0;
  // The product of this display name, or of the name without its '.' characters; false when
  // neither is stored.
  virtual bool CopyProductByDisplayName(const CString& displayName, ProductSnapshot* out) const = 0;
  // The trade-time records of the symbol, in list order.
  virtual std::vector<VRM2_TRADETIME_INFO> CopyTradeTimesOfSymbol(DWORD symbolId) const = 0;
  // The holiday records whose name contains the symbol text, in list order.
  virtual std::vector<VRM2_HOLIDAY_INFO> CopyHolidaysOfSymbol(const CString& symbol) const = 0;
  // The trade information of a market-data code (digits, tradable flag, state, the symbol's
  // names, pip ratio, whether the dictionary holds it); false when the store cannot map the
  // code. The caller may hold the dictionary's lock.
  virtual bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) const = 0;
  // The price digits of the code's symbol, else of its dictionary entry, else 2. The caller may
  // hold the dictionary's lock.
  virtual int GetDigitsByCode(int codeId) const = 0;
  // Whether the symbol of the code's product may be traded now; `state` (may be null) gets 404
  // for an unknown product, 405/406 outside its validity or trading time, else its tradable byte.
  virtual bool IsSymbolTradableByName(int codeId, int* state) const = 0;
  // The alias of a trade symbol name, or the name itself when it has none.
  virtual std::string MapProductName(const std::string& name) const = 0;
  // The currency text of the account's trading group ("" before the group is known).
  virtual CString GetAccountCurrency() const = 0;

 protected:
  ~ITradeDataReader() = default;
};

// GetDigitsByCode less one (1 for a code of 0 digits); 2 for XAUUSD, CLWTI, USDX and LLG. The
// scale of spreads in points. Any thread.
int GetReducedDigits(int codeId);
// The quote code of a futures or index code: "B" + month letter + year digit becomes "UKOil1" +
// year digit + month number, "CL" + month letter + year digit "USOil1" + ...; true for those
// and for the index names (HK50, JPN225, SP500, DJ30, Tech100, CIF, CHINA300, HSI, HS50, SSI,
// ES, YM). `out` is the code itself when it is neither; false then.
bool ConvertFuturesCode(CString* out, const CString& code);

// The process-wide store's reader, or the one a test installed; any thread.
ITradeDataReader& GetTradeDataReader();
// Installs a reader in place of the store (null restores the store). Tests only; set it while
// no other thread reads.
void SetTradeDataReaderForTest(ITradeDataReader* reader);
