// The market server's records that come from the catalogue and the walk's present: the dictionary
// and the other start-up records, quote records, category pages and watch-list pages, and the
// feeds of the reference quotes and of the buy/sell levels. Called by MarketServer under the
// broker's lock; every function is a pure function of the walk and the time given.
#pragma once

#include <cstdint>
#include <vector>

#include "demoserver/Catalogue.h"
#include "demoserver/RandomWalk.h"
#include "platform/wire/MarketMessages.h"

namespace demo {

// The type key of the answers to watch-list requests.
constexpr DWORD kWatchListTypeKey = 0xFF00FF;
// The trading day's start in minutes after midnight UTC, as the code records announce it.
constexpr WORD kDayStartMinutes = 1080;

// The catalogue product of a market-data code id; null for any other id.
const CatalogueProduct* FindProductByCode(int codeId);
// A price in points as the records carry it.
float PriceOf(const CatalogueProduct& p, std::int64_t points);

// --- start-up records
std::vector<DictRecord> DictionaryRecords();
CodeRecord MakeCodeRecord(const CatalogueProduct& p);
SpreadInfoMessage SpreadInfo();
wire::BourseMessage BourseInfo();

// --- quotes
// The quote of the newest tick at or before `until`, with the figures of its trading day. False
// before the history.
bool MakeQuote(const RandomWalk& walk, const CatalogueProduct& p, std::int64_t until, MarketQuoteRecord* out);
// The rows of a category (its full type key, or its kind alone: kind << 16), sorted by the sort
// key, counted from the end for order 2, cut to the count. An unknown category gives no rows.
wire::MarketPageMessage CategoryPage(const RandomWalk& walk, const MarketPageRequest& request, std::int64_t until);
// One row per known code of the list, in its order.
wire::MarketPageMessage WatchListPage(const RandomWalk& walk, const wire::ZiXuanMessage& request, std::int64_t until);

// --- the feeds that only some products carry
bool IsReferenceQuote(const CatalogueProduct& p);  // USDX, USDCNY: finance, nominal, fair, settlement
bool HasBuySellLevels(const CatalogueProduct& p);  // XAUUSD
// Finance figures of the reference quotes among `products` (none of them: no entries).
wire::FinanceMessageData FinanceOf(const RandomWalk& walk, const std::vector<const CatalogueProduct*>& products,
                                   std::int64_t until);
PriceNotifyRecord NominalPrice(const CatalogueProduct& p, const MarketQuoteRecord& quote);
PriceNotifyRecord FairPrice(const CatalogueProduct& p, const MarketQuoteRecord& quote);
PriceNotifyRecord SettlementPrice(const CatalogueProduct& p, const MarketQuoteRecord& quote);
// Five levels on each side: the first half the bids from the best down, the second the asks from
// the best up, each level a float price and a float volume.
BuySellRecord BuySellLevels(const CatalogueProduct& p, const WalkTick& tick);

}  // namespace demo
