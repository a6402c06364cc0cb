#include "chartbase/ChartPanes.h"

#include <algorithm>

#include "chartwnd/VirtualScreen.h"

void KeepTitleButtonFlags(std::vector<TitleButton>& buttons, const std::vector<TitleButton>& kept) {
  if (kept.size() != buttons.size()) return;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const RECT r = buttons[i].rect;
    buttons[i] = kept[i];
    buttons[i].rect = r;
  }
}

void LayOutTitleButtonRow(std::vector<TitleButton>& buttons, const IndicatorResultSet& set, int left, int top, int height,
                          int headerWidth, int valueWidth, bool (*listed)(const IndicatorLine&)) {
  TitleButton header;
  header.rect = RECT{left, top, left + headerWidth + 10, top + height};
  header.header = 1;
  header.laidOut = 1;
  buttons.push_back(header);
  if (!listed) return;
  int x = header.rect.right;
  for (int j = 0; j < set.lineCount && j < IndicatorResultSet::kMaxLines; ++j) {
    if (!listed(set.lines[std::size_t(j)])) continue;
    TitleButton b;
    b.rect = RECT{x, top, x + valueWidth, top + height};
    b.laidOut = 1;
    buttons.push_back(b);
    x = b.rect.right;
  }
}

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
      ++next;
      break;
    }
  }
}

void AttachPaneSplitters(ChartPaneList& panes, CVirtualScreen* screen, CVirtualWnd* owner) {
  if (!screen) return;
  for (std::size_t i = 1; i < panes.size(); ++i)
    if (!screen->FindNode(&panes[i]->splitter)) screen->AddChild(&panes[i]->splitter, owner, FALSE, RECT{0, 0, 0, 0});
}

void ShowPaneSplitters(ChartPaneList& panes, CVirtualScreen* screen) {
  if (!screen) return;
  for (std::size_t i = 1; i < panes.size(); ++i) {
    KLinePane& pane = *panes[i];
    if (screen->FindNode(&pane.splitter)) screen->ShowChild(&pane.splitter, pane.shown);
  }
}

int LayoutPaneRows(ChartPaneList& panes, int rows, int minHeight, int gapAfterFirst, int width, CVirtualScreen* screen) {
  int avail = rows;
  double weights = 0;
  int last = -1, shown = 0;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const KLinePane& p = *panes[i];
    if (!p.shown) continue;
    if (p.hasSplitter) avail -= 1;
    weights += p.weight;
    last = int(i);
    ++shown;
  }
  // A window too low for every pane at its least height shares what it has: no pane reaches
  // below the rows (under the strips drawn there).
  const int gap = !panes.empty() && panes[0]->shown ? gapAfterFirst : 0;
  if (shown > 0 && shown * minHeight > avail - gap) minHeight = std::max(0, (avail - gap) / shown);
  int after = shown;  // the shown panes from this one on
  for (std::size_t i = 0; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    if (!p.shown) continue;
    --after;
    int h = weights > 0 ? int(avail * p.weight / weights) : minHeight;
    // Room for the panes below at their least height.
    h = std::min(h, avail - (i == 0 ? gap : 0) - after * minHeight);
    p.height = std::max(h, minHeight);
    avail -= p.height;
    if (i == 0) avail -= gapAfterFirst;
    weights -= p.weight;
  }
  if (last >= 0) {
    KLinePane& p = *panes[std::size_t(last)];
    p.height = std::max(p.height + avail, minHeight);
  }
  int y = 0;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    if (!p.shown) continue;
    if (p.hasSplitter) {
      p.splitterY = y;
      if (screen && screen->FindNode(&p.splitter)) screen->MoveChild(&p.splitter, RECT{0, y, width, y + 1});
      y += 1;
    }
    y += p.height;
    if (i == 0) y += gapAfterFirst;
  }
  return last;
}

void ColourPaneSplitters(ChartPaneList& panes, bool whiteSkin) {
  const COLORREF colour = whiteSkin ? RGB(0x1A, 0x1A, 0x1A) : RGB(0xFF, 0xFF, 0xFF);
  for (auto& pane : panes)
    if (pane->shown) pane->splitter.m_crDragColor = colour;
}

void SetPaneSplitterLimits(ChartPaneList& panes, int minHeight) {
  std::size_t previous = 0;
  for (std::size_t i = 1; i < panes.size(); ++i) {
    KLinePane& p = *panes[i];
    if (!p.shown || !p.hasSplitter) continue;
    const KLinePane& above = *panes[previous];
    p.limitUp = above.height - minHeight;
    p.limitDown = p.height - minHeight;
    p.splitter.m_nMin = -p.limitUp;
    p.splitter.m_nMax = p.limitDown;
    previous = i;
  }
}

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
  if (prevOld > 0) prev.weight *= double(prev.height) / prevOld;
  if (ownOld > 0) pane.weight *= double(pane.height) / ownOld;
  pane.splitterY = newTop;
  return above;
}
