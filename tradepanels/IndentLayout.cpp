#include "tradepanels/IndentLayout.h"

#include <algorithm>

namespace {

constexpr int kIndentLayoutTabHeight = 22;
constexpr int kTabsLeft = 240;
constexpr int kRowHeight = 24;
constexpr int kIndentLayoutButtonHeight = 20;
constexpr int kMinTabWidth = 83;
constexpr int kIndentLayoutSummaryBlock = 500;    // the expanded summary and its bar, right of the lists
constexpr int kIndentLayoutMinSummaryWidth = 200;

}  // namespace

int IndentTabWidth(int textWidth) { return textWidth < kMinTabWidth ? kMinTabWidth : textWidth + 20; }

IndentLayout LayoutIndentPanel(const CRect& client, int placement, bool expanded, bool english, bool withGrids,
                               int listNeed) {
  IndentLayout out;
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  out.titleHeight = placement == 2 ? 25 : 0;
  out.title = CRect(0, 0, R - L, out.titleHeight);
  const int Y = T - 25 + out.titleHeight;

  const int widths[5] = {english ? 120 : 65, english ? 130 : 80, english ? 120 : 65, english ? 140 : 65,
                         english ? 140 : 65};
  int x = L + kTabsLeft;
  for (int i = 0; i < 5; ++i) {
    out.tabs[i] = CRect(x, Y + 25, x + widths[i], Y + 25 + kIndentLayoutTabHeight);
    x += widths[i];
  }
  if (!withGrids) return out;
  out.placed = true;

  out.accountBand = CRect(L, Y + 26, L + kTabsLeft, B - 1);
  for (int n = 0; n < IndentLayout::kAccountRows; ++n) {
    const int top = Y + 26 + kRowHeight * n;
    out.accountLabels[n] = CRect(L + 7, top, L + 97, top + kRowHeight);
    out.accountValues[n] = CRect(L + 97, top, L + 219, top + kRowHeight);
  }
  out.accountHideButton = CRect(L + 219, Y + 28, L + 239, Y + 48);
  out.depositButton = CRect(L + 219, Y + 52, L + 239, Y + 72);

  // The summary leaves the lists the width they need; too narrow to read, it folds away.
  int block = kIndentLayoutSummaryBlock;
  if (listNeed > 0) block = std::min(block, R - (L + kTabsLeft + 20) - listNeed);
  if (block - 32 < kIndentLayoutMinSummaryWidth) expanded = false;
  out.listArea = CRect(L + kTabsLeft, Y + 45, expanded ? R - block : R - 30, B);
  CRect area = out.listArea;
  area.DeflateRect(10, 10);
  out.positions = area;
  out.wideLists = CRect(area.left, area.top, R - 5, area.bottom);

  auto button = [&](int left, int width) { return CRect(left, Y + 26, left + width, Y + 26 + kIndentLayoutButtonHeight); };
  out.closeOptionButton = button(R - 180, 70);
  out.closeModeButton = button(R - 260, 70);
  out.closeButton = button(R - 90, 70);
  out.batchButton = button(R - 350, 80);  // left of the close mode, clear of the labels on its right
  out.modifyButton = button(R - 170, 70);
  out.cancelButton = button(R - 90, 70);
  // Right of the close-mode button: one plain caption, not two words that read like commands.
  out.closeCaption = CRect(R - 180, Y + 26, R - 10, Y + 46);

  const int barLeft = expanded ? area.right + 10 : R - 27;
  // Below the tab row's buttons, and below the tabs themselves where it would cover a tab's text.
  const bool overTabs = barLeft < out.tabs[4].right && barLeft + 27 > out.tabs[0].left;
  out.expandBar = CRect(barLeft, overTabs ? std::max<int>(out.listArea.top, out.tabs[0].bottom) : out.listArea.top, barLeft + 27, B);
  if (expanded) out.summaries = CRect(area.right + 37, area.top, R - 5, area.bottom);
  return out;
}
