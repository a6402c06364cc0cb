/*
 * Builds the contents of a tick list row from one tick and its predecessor, keeping nothing
 * between calls, so rows can be made in any order. MakeTickRow fills the texts first and judges
 * the move last, while TickRowSlot separately decides where the row goes.
 */
#include "intraday/TickRows.h"

#include <cmath>

#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"

bool HasTickVolumeColumn(int productType) { return productType != 4 && productType != 8; }

TickRowView MakeTickRow(const TickRecord& tick, const TickRecord* earlier, int decimals, int dictDecimals, bool redUp,
                        int productType) {
  TickRowView row;
  DateParts parts;
  if (tick.time != 0) SplitZoneTime(__int64(tick.time), &parts);
  row.time.Format(u"%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
  FormatFloatOrDash(row.price, decimals, tick.price, false);
  if (HasTickVolumeColumn(productType)) {
    FormatVolume(row.volume, tick.volume);
    row.volume += u"  ";
    if (productType == 1) {
      const char16_t side = char16_t(tick.kept[0]);
      // `side` is a single unit without a terminator, so the length must be passed.
      if (side != 0) row.volume += CString(&side, 1);
      else row.volume += u"  ";
    }
  }
  if (!earlier) return row;

  const int riseEntry = redUp ? kTickRedEntry : kTickGreenEntry;
  const int fallEntry = redUp ? kTickGreenEntry : kTickRedEntry;
  // With dictDecimals 2 the threshold is 0.001, so a move of 0.0005 stays level.
  const double threshold = std::pow(10.0, -(dictDecimals + 1));
  const double move = double(tick.price) - double(earlier->price);
  row.priceEntry = move > threshold ? riseEntry : move < -threshold ? fallEntry : kTickLevelEntry;

  const std::int32_t points = PricePointsBetween(decimals, tick.price, earlier->price);
  if (points > 0) row.arrow = redUp ? kTickArrowUpRed : kTickArrowUpGreen;
  else if (points < 0) row.arrow = redUp ? kTickArrowDownGreen : kTickArrowDownRed;
  return row;
}

int TickRowSlot(int i, int first, int count, bool oldestFirst) {
  // With first 10 and count 5, record 14 gets slot 0 and record 10 slot 4, or the reverse with
  // oldestFirst.
  return oldestFirst ? i - first : first + count - 1 - i;
}

CString FormatTickListTitle(const CString& title, int zoneHours) {
  CString zone;
  zone.Format(u"(GMT%+d)", zoneHours);
  CString out = title;
  // A title without the marker comes back unchanged.
  out.Replace(u"(GMT+d)", zone.GetString());
  return out;
}
