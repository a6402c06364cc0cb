/*
 * Keeps a chart window's list of pane records: builds it, changes which panes show, gives the
 * shown ones their rows and moves rows between two of them. The shown flags come first, then
 * LayoutPaneRows turns weights into heights and bar positions, and SetPaneSplitterLimits reads
 * those heights. A drag runs the other way: MovePaneSplitter changes two heights and scales the
 * weights with them, so that the next layout keeps the new proportions. Index 0 is the price pane
 * throughout.
 */
#include "chartbase/ChartPanes.h"

#include <algorithm>

#include "chartbase/ChartStateStream.h"
#include "chartwnd/VirtualScreen.h"
#include "core/UserUsageHabit.h"
#include "platform/win/ByteWriter.h"

// Buttons are matched by position alone. With another count nothing carries over and the new
// buttons keep their default flags.
void KeepTitleButtonFlags(std::vector<TitleButton>& buttons, const std::vector<TitleButton>& kept) {
  if (kept.size() != buttons.size()) return;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The whole old record is copied over, so the fresh rectangle is saved first and put back.
    const RECT r = buttons[i].rect;
    buttons[i] = kept[i];
    buttons[i].rect = r;
  }
}

void LayOutTitleButtonRow(std::vector<TitleButton>& buttons, const IndicatorResultSet& set, int left, int top, int height,
                          int headerWidth, int valueWidth, int right, bool (*listed)(const IndicatorLine&)) {
  TitleButton header;
  header.rect = RECT{left, top, left + headerWidth + 10, top + height};
  header.header = 1;
  header.laidOut = 1;
  if (header.rect.right > right) return;
  buttons.push_back(header);
  if (!listed) return;
  int x = header.rect.right;
  for (int j = 0; j < set.lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    // A line left out takes no room and adds no button, so a button's index is not its line's
    // index in `set`.
    if (!listed(set.lines[std::size_t(j)])) continue;
    TitleButton b;
    b.rect = RECT{x, top, x + valueWidth, top + height};
    b.laidOut = 1;
    if (b.rect.right > right) return;
    buttons.push_back(b);
    x = b.rect.right;
  }
}

// The panes live on the heap one by one because AttachPaneSplitters hands out the address of their
// splitters, which must not move with the list. A splitter's id is its pane's index.
ChartPaneList MakeChartPanes(CVirtualSplitterWndEventHandler* handler, int mainGridCount) {
  ChartPaneList panes;
  for (int i = 0; i < 5; ++i) {
    auto pane = std::make_unique<KLinePane>();
    pane->hasSplitter = i > 0;
    pane->gridCount = i == 0 ? mainGridCount : 3;
    pane->weight = i == 0 ? 3.0 : 0.8;
    pane->shown = i == 0;
    pane->splitter.m_nId = i;
    pane->splitter.m_pHandler = handler;
    pane->splitter.m_crDragColor = RGB(255, 255, 255);
    panes.push_back(std::move(pane));
  }
  return panes;
}

int CountShownPanes(const ChartPaneList& panes) {
  return int(std::count_if(panes.begin(), panes.end(), [](const auto& p) { return p->shown != FALSE; }));
}

int FirstShownPane(const ChartPaneList& panes) {
  for (std::size_t i = 1; i < panes.size(); ++i)
    if (panes[i]->shown) return int(i);
  return -1;
}

// `n` counts the price pane too: going from panes 0..3 down to 2 hides pane 3, then pane 2. `used`
// is a copy that grows with the names given out here, so no two new panes get the same formula.
void ShowPaneCount(ChartPaneList& panes, int n, std::vector<CString> used, const std::vector<KLineFormulaEntry>& formulas,
                   const std::function<void(int pane, const CString& formula)>& name) {
  int shown = CountShownPanes(panes);
  if (n < shown) {
    for (int i = int(panes.size()) - 1; i >= 0 && shown > n; --i)
      if (panes[std::size_t(i)]->shown) {
        panes[std::size_t(i)]->shown = FALSE;
        --shown;
      }
    return;
  }
  // Kept across the panes, so the search goes on behind the last formula taken.
  std::size_t next = 0;
  for (std::size_t i = 0; i < panes.size() && shown < n; ++i) {
    KLinePane& pane = *panes[i];
    if (pane.shown) continue;
    pane.shown = TRUE;
    ++shown;
    if (i == 0) continue;
    for (; next < formulas.size(); ++next) {
      const KLineFormulaEntry& f = formulas[next];
      if (f.mainPane || !f.enabled || std::find(used.begin(), used.end(), f.name) != used.end()) continue;
      name(int(i), f.name);
      used.push_back(f.name);
      // The break skips the loop's own increment, so the taken formula is stepped over here.
      ++next;
      break;
    }
  }
}

void TakeStoredPane(ChartPaneList& panes, const StateFieldBytes& record) {
  ByteReader r(record);
  const int pane = r.I32();
  const int shown = r.I32();
  // Pane 0 is refused along with numbers out of range, so a stored record can't hide the price
  // pane.
  if (pane >= 1 && pane < int(panes.size())) panes[std::size_t(pane)]->shown = shown ? TRUE : FALSE;
}

// The stored index is zero-based over the sub-panes, hence the 1 added. Both results are written
// only after the checks, so a false return leaves them untouched.
bool ReadStoredSubPane(const StateFieldBytes& record, std::span<const std::uint8_t> trailing, int* pane, CString* name) {
  ByteReader r(record);
  const int index = r.I32();
  const int bytes = r.I32();
  if (index < 0 || index >= 4) return false;
  CString read;
  if (bytes != 0 && !ReadStateName(trailing, bytes, &read)) return false;
  *pane = index + 1;
  *name = read;
  return true;
}

// Works in three passes: take over the stored names, settle which shown panes keep theirs, then
// find replacements for the rest. A hidden pane may get its stored name but never a replacement.
void SettleRestoredSubPanes(const ChartPaneList& panes, int chartKind, int slot, std::vector<CString>& names) {
  IKLineDataPort& port = KLineDataPort();
  const std::vector<KLineFormulaEntry> formulas = port.CopyFormulaList();
  const std::size_t count = std::min(names.size(), panes.size() - 1);
  std::vector<bool> stored(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    const int pane = int(i) + 1;
    if (!IsSubIndicatorCustom(chartKind, slot, pane)) continue;
    const CString name = GetSubIndicatorName(chartKind, slot, pane);
    if (name.IsEmpty() || !port.FindFormula(name)) continue;
    names[i] = name;
    stored[i] = true;
  }
  const auto shown = [&](std::size_t i) { return panes[i + 1]->shown != FALSE; };
  const auto registered = [&](const CString& name) {
    return std::any_of(formulas.begin(), formulas.end(), [&](const KLineFormulaEntry& f) { return f.name == name; });
  };
  const auto storedElsewhere = [&](std::size_t i) {
    for (std::size_t j = 0; j < count; ++j)
      if (j != i && stored[j] && shown(j) && names[j] == names[i]) return true;
    return false;
  };
  std::vector<bool> stands(count, false);
  std::vector<CString> used;
  for (std::size_t i = 0; i < count; ++i) {
    if (!shown(i)) continue;
    // A stored name stands even when another pane has the same one; an unstored name gives way to
    // a shown pane's stored one.
    stands[i] = stored[i] || (registered(names[i]) && !storedElsewhere(i));
    if (stands[i]) used.push_back(names[i]);
  }
  // Runs only once `used` is complete, so a replacement can't be a name that a later pane keeps.
  // When no formula is free the old name stays.
  for (std::size_t i = 0; i < count; ++i) {
    if (!shown(i) || stands[i]) continue;
    for (const KLineFormulaEntry& f : formulas) {
      if (f.mainPane || !f.enabled || std::find(used.begin(), used.end(), f.name) != used.end()) continue;
      names[i] = f.name;
      used.push_back(f.name);
      break;
    }
  }
}

// The FindNode test makes repeated calls harmless. The bar starts with an empty rectangle and gets
// its place in LayoutPaneRows.
void AttachPaneSplitters(ChartPaneList& panes, CVirtualScreen* screen, CVirtualWnd* owner) {
  if (!screen) return;
  for (std::size_t i = 1; i < panes.size(); ++i)
    if (!screen->FindNode(&panes[i]->splitter)) screen->AddChild(&panes[i]->splitter, owner, FALSE, RECT{0, 0, 0, 0});
}

// Goes by the shown flag alone; LayoutPaneRows sets the bars again by which panes really got rows.
void ShowPaneSplitters(ChartPaneList& panes, CVirtualScreen* screen) {
  if (!screen) return;
  for (std::size_t i = 1; i < panes.size(); ++i) {
    KLinePane& pane = *panes[i];
    if (screen->FindNode(&pane.splitter)) screen->ShowChild(&pane.splitter, pane.shown);
  }
}

PaneRowsLaid LayoutPaneRows(ChartPaneList& panes, const PaneRowsPlan& plan, int width, CVirtualScreen* screen) {
  PaneRowsLaid laid;
  if (panes.empty()) return laid;
  const bool price = panes[0]->shown != FALSE;
  int subPanes = 0;
  for (std::size_t i = 1; i < panes.size(); ++i) subPanes += panes[i]->shown ? 1 : 0;
  // The rows the price pane and `n` sub-panes (each with its bar) need at their least height.
  auto need = [&](int n, int strip) { return (price ? plan.minHeight : 0) + n * (plan.minHeight + 1) + strip; };
  int rows = plan.rows - plan.spareRows;
  laid.strip = true;
  int keptSubPanes = subPanes;
  if (need(subPanes, plan.stripRows) > rows) {
    rows = plan.rows;
    // The strip is settled before any sub-pane is. With 180 rows, minHeight 50, a strip of 20 and
    // three sub-panes, price pane and strip need 70, one sub-pane makes 121, two 172 and three
    // 223, so two are kept.
    laid.strip = need(0, plan.stripRows) <= rows;
    const int strip = laid.strip ? plan.stripRows : 0;
    keptSubPanes = 0;
    while (keptSubPanes < subPanes && need(keptSubPanes + 1, strip) <= rows) ++keptSubPanes;
  }
  std::vector<bool> kept(panes.size(), false);
  kept[0] = price;
  for (std::size_t i = 1, n = 0; i < panes.size(); ++i)
    if (panes[i]->shown && n < std::size_t(keptSubPanes)) kept[i] = true, ++n;
  const int gapAfterFirst = laid.strip && plan.stripUnderFirst ? plan.stripRows : 0;
  if (laid.strip && !plan.stripUnderFirst) rows -= plan.stripRows;

  int avail = rows;
  double weights = 0;
  int shown = 0;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    if (!kept[i]) {
      // Only the height is cleared; the shown flag and the weight stay, so the pane returns once
      // the window is high enough.
      p.height = 0;
      continue;
    }
    if (p.hasSplitter) avail -= 1;
    weights += p.weight;
    laid.last = int(i);
    ++shown;
  }
  int minHeight = plan.minHeight;
  // Rows too few for the price pane alone at its least height: it takes them all.
  const int gap = price ? gapAfterFirst : 0;
  if (shown > 0 && shown * minHeight > avail - gap) minHeight = std::max(0, (avail - gap) / shown);
  int after = shown;  // the kept panes from this one on
  for (std::size_t i = 0; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    if (!kept[i]) continue;
    --after;
    // `avail` and `weights` both shrink as panes are served, so a share is taken of what is left
    // and rounding losses pass on to the panes below.
    int h = weights > 0 ? int(avail * p.weight / weights) : minHeight;
    // Room for the panes below at their least height.
    h = std::min(h, avail - (i == 0 ? gap : 0) - after * minHeight);
    p.height = std::max(h, minHeight);
    avail -= p.height;
    if (i == 0) avail -= gapAfterFirst;
    weights -= p.weight;
  }
  if (laid.last >= 0) {
    KLinePane& p = *panes[std::size_t(laid.last)];
    // Subtracting the weights one by one can leave the last quotient just under 1, and the cut to
    // int then loses a row; it is given back here.
    p.height = std::max(p.height + avail, minHeight);
  }
  int y = 0;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    const bool barShown = kept[i] && p.hasSplitter;
    // Comes before the skip below, so that the bar of a pane left out is hidden too.
    if (p.hasSplitter && screen && screen->FindNode(&p.splitter)) screen->ShowChild(&p.splitter, barShown);
    if (!kept[i]) continue;
    if (p.hasSplitter) {
      p.splitterY = y;
      if (screen && screen->FindNode(&p.splitter)) screen->MoveChild(&p.splitter, RECT{0, y, width, y + 1});
      y += 1;
    }
    y += p.height;
    if (i == 0) y += gapAfterFirst;
  }
  return laid;
}

// Hidden panes keep their old colour, so this has to run again after a pane is shown.
void ColourPaneSplitters(ChartPaneList& panes, bool whiteSkin) {
  const COLORREF colour = whiteSkin ? RGB(0x1A, 0x1A, 0x1A) : RGB(0xFF, 0xFF, 0xFF);
  for (auto& pane : panes)
    if (pane->shown) pane->splitter.m_crDragColor = colour;
}

// Needs the heights of the last layout. The limits are offsets from the bar's place: with 200 rows
// above, 80 below and minHeight 50 it may go 150 up and 30 down. Panes without rows are passed
// over, so `previous` is the neighbour really drawn above.
void SetPaneSplitterLimits(ChartPaneList& panes, int minHeight) {
  std::size_t previous = 0;
  for (std::size_t i = 1; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    if (!PaneHasRows(p) || !p.hasSplitter) continue;
    const KLinePane& above = *panes[previous];
    p.limitUp = above.height - minHeight;
    p.limitDown = p.height - minHeight;
    p.splitter.m_nMin = -p.limitUp;
    p.splitter.m_nMax = p.limitDown;
    previous = i;
  }
}

// Heights are not clamped here, so `newTop` must lie within the bar's limits. Moving a bar from
// 200 to 220 turns heights 200 and 80 into 220 and 60, and weights 3.0 and 0.8 into 3.3 and 0.6.
// The sum stays the same, so the other bars keep their places.
int MovePaneSplitter(ChartPaneList& panes, int id, int newTop) {
  KLinePane& pane = *panes[std::size_t(id)];
  int above = 0;
  for (int j = id - 1; j >= 0; --j)
    if (panes[std::size_t(j)]->shown) {
      above = j;
      break;
    }
  KLinePane& prev = *panes[std::size_t(above)];
  const int d = newTop - pane.splitterY;
  const int prevOld = prev.height, ownOld = pane.height;
  prev.height += d;
  pane.height -= d;
  // A height of 0 has no ratio to scale by, so the weight is left alone.
  if (prevOld > 0) prev.weight *= double(prev.height) / prevOld;
  if (ownOld > 0) pane.weight *= double(pane.height) / ownOld;
  pane.splitterY = newTop;
  return above;
}
