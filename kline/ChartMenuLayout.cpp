/*
 * Keeps the context menus of the three display modes as plain data, apart from any window.
 * ChartMenuLayout lists the entries of a mode, and ChartMenuChecks turns a snapshot of the view's
 * state into the ids to tick. The two share only command ids, so an id changed in one must be
 * changed in the other. The period table serves the check marks and the lookups in both
 * directions. Nothing here keeps state between calls, and an unknown mode gives 0 or an empty
 * layout.
 */
#include "kline/ChartMenuLayout.h"

namespace {

using MenuEntryE = ChartMenuEntry;

MenuEntryE Command(UINT id, UINT textId = 0) { return MenuEntryE{MenuEntryE::kCommand, id, {}, textId}; }
MenuEntryE Separator() { return MenuEntryE{MenuEntryE::kSeparator, 0, {}, 0}; }
// `member` must also be one of `children`, as it is in each popup below.
MenuEntryE Popup(UINT member, std::vector<UINT> children) { return MenuEntryE{MenuEntryE::kPopup, member, std::move(children), 0}; }

// The period commands of the menus, the tool bar and the hot keys, with the bar period kind each
// sets (as the K-line window stores it).
constexpr struct {
  // No command and no kind occurs twice, so the two lookups are exact inverses; neither column
  // holds 0, which leaves 0 free to mean "not found".
  UINT command;
  int kind;
} kPeriodCommands[] = {
    {32891, 35}, {50243, 36}, {32890, 1}, {32889, 2}, {32888, 3}, {32892, 4},
    {50244, 37}, {50245, 38}, {32896, 5}, {32897, 6}, {32898, 7},
};
constexpr UINT kCustomPeriodCommand = 32899;  // checked for the custom day, minute and hour periods

// These vectors are filled during start-up, so ChartMenuLayout must not be called from a static
// initialiser in another source file, which may run first.
const std::vector<UINT> kChartKinds = {33233, 33232, 33231};
const std::vector<UINT> kPaneCounts = {33324, 33325, 33326, 33327, 33328};

}  // namespace

UINT ChartMenuResource(int mode) {
  switch (mode) {
    case 0: return 105;
    case 1: return 184;
    case 2: return 183;
    default: return 0;
  }
}

std::vector<ChartMenuEntry> ChartMenuLayout(int mode) {
  switch (mode) {
    case 0:
      return {Command(8000, 63540),
              Popup(33233, kChartKinds),
              Command(33244),
              Command(33688, 33481),
              Separator(),
              Popup(33471, {33471, 33472, 33473, 33480, 33474, 33478, 33477}),
              Popup(32891, {32891, 50243, 32890, 32889, 32888, 32892, 50244, 50245, 32896, 32897, 32898, 0, 32899}),
              Popup(33365, {33365, 33370, 33369}),
              Popup(33371, {33371, 33373}),
              Popup(33362, {33362, 33363}),
              Popup(33245, {33245, 33246, 33247}),
              MenuEntryE{MenuEntryE::kIndicators, 0, {}, 0},
              Popup(33324, kPaneCounts),
              Command(33351),
              Command(33349),
              Command(33267),
              MenuEntryE{MenuEntryE::kChartCombo, 0, {}, 0},
              Command(50232),
              Command(8001, 5113),
              Command(8002, 5114),
              Command(8003, 4142),
              Command(8004, 63532)};
    case 1:
      return {Command(8000, 63540),
              Popup(33233, kChartKinds),
              Command(33244),
              Separator(),
              MenuEntryE{MenuEntryE::kIndicators, 0, {}, 0},
              Popup(33324, kPaneCounts),
              Popup(33346, {33346, 33340, 33341, 33342, 33343, 33344, 33345}),
              Command(33688, 33481),
              Command(33443),
              Command(33267),
              Command(33349),
              MenuEntryE{MenuEntryE::kChartCombo, 0, {}, 0},
              Command(50232)};
    case 2:
      return {Command(8000, 63540),
              Popup(33233, kChartKinds),
              Command(33244),
              Separator(),
              MenuEntryE{MenuEntryE::kIndicators, 0, {}, 0},
              Popup(33324, kPaneCounts),
              Command(33688, 33481),
              Command(33443),
              Command(33349),
              MenuEntryE{MenuEntryE::kChartCombo, 0, {}, 0},
              Command(50232)};
    default: return {};
  }
}

// Ids are collected in the order of the tests, not in menu order. Out-of-range state values add no
// id, except the day count, which has a fallback.
std::vector<UINT> ChartMenuChecks(const ChartMenuState& s, bool indicatorMenu) {
  std::vector<UINT> on;
  auto check = [&on](bool condition, UINT id) {
    if (condition) on.push_back(id);
  };
  if (!indicatorMenu) {
    const int panes = s.paneCount;
    switch (s.mode) {
      case 0: {
        check(s.crossCursor, 33443);
        check(s.reverse, 33371);
        check(s.subReverse, 33373);
        static const UINT coordinates[] = {33365, 33370, 33369};
        if (s.coordinateType >= 0 && s.coordinateType <= 2) on.push_back(coordinates[s.coordinateType]);
        // Indexed by klineType; the ids are not consecutive (type 3 is 33480, type 4 is 33474), so
        // adding to a base id would not work.
        static const UINT styles[] = {33471, 33472, 33473, 33480, 33474, 33478, 33477};
        if (s.klineType >= 0 && s.klineType <= 6) on.push_back(styles[s.klineType]);
        on.push_back(33233);
        for (const auto& entry : kPeriodCommands) check(entry.kind == s.period, entry.command);
        // Kinds 15 to 17 are not in the table, so the loop above ticks nothing for them and this
        // is the only period mark.
        check(s.period >= 15 && s.period <= 17, kCustomPeriodCommand);
        // Relies on consecutive ids: 1 pane gives 33324, 3 panes give 33326.
        if (panes >= 1 && panes <= 5) on.push_back(UINT(33323 + panes));
        check(s.indicatorOverlay, 33267);
        // One of this pair is always ticked.
        on.push_back(s.overlayProduct ? 33362 : 33363);
        if (s.exRights >= 0 && s.exRights <= 2) on.push_back(UINT(33245 + s.exRights));
        check(s.hollowFalling, 8001);
        check(s.solidRising, 8002);
        check(s.smooth, 8003);
        check(s.dealLines, 8004);
        break;
      }
      case 1:
        check(s.crossCursor, 33443);
        on.push_back(33232);
        if (s.intradayCurrentDays) {
          static const UINT days[] = {33346, 33340, 33341, 33342, 33343, 33344};
          // One day is 33346 and two days 33340, so the order of the table matters; counts outside
          // 1 to 6 fall back to 33345.
          on.push_back(s.dayCount >= 1 && s.dayCount <= 6 ? days[s.dayCount - 1] : 33345);
        }
        if (panes >= 1 && panes <= 5) on.push_back(UINT(33323 + panes));
        break;
      case 2:
        check(s.crossCursor, 33443);
        on.push_back(33231);
        if (panes >= 1 && panes <= 5) on.push_back(UINT(33323 + panes));
        break;
      default: break;
    }
    // Combination 0 ticks 8006, combination 2 ticks 8008.
    if (s.mode >= 0 && s.mode <= 2 && s.chartCombo >= 0 && s.chartCombo <= 2) on.push_back(UINT(8006 + s.chartCombo));
  }
  // Reached for both menus and for any mode; with indicatorMenu these are the only marks.
  check(s.infoBar, 33350);
  check(s.strip, 50232);
  check(s.title, 33351);
  check(s.linkage, 33349);
  return on;
}

int ChartPeriodOfCommand(UINT id) {
  for (const auto& entry : kPeriodCommands)
    if (entry.command == id) return entry.kind;
  return 0;
}

UINT CommandOfChartPeriod(int kind) {
  for (const auto& entry : kPeriodCommands)
    if (entry.kind == kind) return entry.command;
  return 0;
}
