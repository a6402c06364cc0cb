/*
 * Divides a rectangle between two child nodes and a strip, recursively down a tree. Layout turns
 * the ratio, or one child's fixed size, into rectangles through SeparateBarSplit, and ShownRatio
 * runs the same split backwards so that Save stores what is on screen. SetRatio changes the inputs
 * only; Layout has to follow before the strip and the children move. Saving walks the tree in
 * pre-order with a counter shared by its nodes.
 */
#include "controls/SeparateBar.h"

#include <algorithm>
#include <cstring>

#include "platform/win/ByteWriter.h"
#include "platform/win/qt/Wnd.h"

namespace {

int Trunc(double v) { return int(v); }  // toward zero

// Destroys a child's window before its node goes, so no window outlives its node.
void DeleteChild(ITreeNode*& child) {
  if (!child) return;
  // A child bar is no window; its own destructor does the same for the nodes below it.
  if (child->IsWindow())
    if (CWnd* wnd = dynamic_cast<CWnd*>(child)) wnd->DestroyWindow();
  delete child;
  child = nullptr;
}

}  // namespace

std::vector<std::uint8_t> BarLayoutRecord::Bytes() const {
  ByteWriter w;
  w.I32(index);
  w.I32(rect.left);
  w.I32(rect.top);
  w.I32(rect.right);
  w.I32(rect.bottom);
  w.I32(orientation);
  w.F64(ratio);
  w.I32(firstIndex);
  w.I32(secondIndex);
  return w.Take();
}

// A strip of 4 with the first child collapsed gives 0x80 | 0x04 | 0x10 = 0x94. A width above 15 is
// stored as 15, so it cannot spill into the collapse bits.
std::uint8_t BarLayoutRecord::MakeTag(const Tag& tag) {
  if (tag.thickness <= 0 && !tag.firstCollapsed && !tag.secondCollapsed) return 0;
  std::uint8_t byte = kTagExtended | std::uint8_t(std::min(std::max(tag.thickness, 0), int(kTagThickness)));
  if (tag.firstCollapsed) byte |= kTagFirstCollapsed;
  if (tag.secondCollapsed) byte |= kTagSecondCollapsed;
  return byte;
}

CSeparateBar::CSeparateBar(double ratio, int left, int top, int right, int bottom, int orientation, ITreeNode* first,
                           ITreeNode* second, ITreeNode* parentNode, int barSize)
    : ITreeNode(parentNode),
      m_nOrientation(orientation),
      m_dRatio(std::max(ratio, kMinRatio)),
      m_nBarSize(barSize),
      m_pFirst(first),
      m_pSecond(second) {
  // The area and the parent links are set before Layout, which reads the area and passes the split
  // on to the children.
  area = {left, top, right, bottom};
  if (m_pFirst) m_pFirst->parent = this;
  if (m_pSecond) m_pSecond->parent = this;
  Layout();
}

// Null children are skipped, so a node that must outlive the bar has to be taken out of m_pFirst
// or m_pSecond beforehand.
CSeparateBar::~CSeparateBar() {
  DeleteChild(m_pFirst);
  DeleteChild(m_pSecond);
}

namespace {

// What a bar's split reads of its children: their fixed sizes and the first one's width limits.
struct SeparateBarChildSizes {
  // Zero means no fixed size or no limit.
  int firstW = 0, secondW = 0, firstH = 0, secondH = 0;
  int minW = 0, maxW = 0;
  bool bound = false;
};

// The first child's, the strip's and the second child's rectangles of a bar over `node`.
void SeparateBarSplit(const CRect& node, int orientation, double ratio, int T, const SeparateBarChildSizes& s,
                      CRect& first, CRect& strip, CRect& second) {
  const int W = node.Width(), H = node.Height();
  // Even orientations divide the width, odd ones the height.
  const double c = (orientation % 2 == 0 ? W : H) * ratio;
  first = node, second = node, strip = node;
  // The fixed sizes count from the node's own edge, not from the view's origin.
  switch (orientation) {
    case CSeparateBar::kFirstRight:
      // For a node from 0 to 1000, ratio 0.25 and T = 4, 749.5 is cut to 749: the first child gets
      // 749 to 1000, the strip 745 to 749, the second child 0 to 745. The first child is 251 wide,
      // one more than the ratio says; ShownRatio allows for that.
      first.left = Trunc(first.right - c - 0.5);
      // A fixed size counts only when exactly one child has one; with both or neither the ratio
      // decides.
      if (s.firstW && !s.secondW) first.left = first.right - s.firstW;
      else if (!s.firstW && s.secondW) first.left = node.left + T + s.secondW;
      if (s.minW && first.Width() < s.minW && !s.bound) first.right = first.left + s.minW;
      if (s.maxW && first.Width() > s.maxW && s.bound) first.right = first.left + s.maxW;
      strip.left = first.left - T;
      strip.right = first.left;
      second.right = strip.left;
      second.left = node.left;
      break;
    case CSeparateBar::kFirstLeft:
      // The same node and ratio give 250.5, cut to 250: first child 0 to 250, strip 250 to 254,
      // second child from 254.
      first.right = first.left + Trunc(c + 0.5);
      if (s.firstW && !s.secondW) first.right = node.left + s.firstW;
      else if (!s.firstW && s.secondW) first.right = node.right - T - s.secondW;
      if (s.minW && first.Width() < s.minW && !s.bound) first.right = first.left + s.minW;
      if (s.maxW && first.Width() > s.maxW && !s.bound) first.right = first.left + s.maxW;
      strip.left = first.right;
      strip.right = first.right + T;
      second.left = strip.right;
      break;
    case CSeparateBar::kFirstBottom:
      // Here 249.5 is cut to 249, one less than the ratio says.
      first.top = first.bottom - Trunc(c - 0.5);
      if (s.firstH && !s.secondH) first.top = first.bottom - s.firstH;
      else if (!s.firstH && s.secondH) first.top = node.top + T + s.secondH;
      strip.top = first.top - T;
      strip.bottom = first.top;
      second.bottom = strip.top;
      second.top = node.top;
      break;
    case CSeparateBar::kFirstTop:
    default:
      first.bottom = first.top + Trunc(c + 0.5);
      if (s.firstH && !s.secondH) first.bottom = node.top + s.firstH;
      else if (!s.firstH && s.secondH) first.bottom = node.bottom - T - s.secondH;
      strip.top = first.bottom;
      strip.bottom = first.bottom + T;
      second.top = strip.bottom;
      break;
  }
}

// The first child's width (orientations 0 and 2) or height (1 and 3).
int SeparateBarShare(const CRect& first, int orientation) {
  return orientation % 2 == 0 ? first.Width() : first.Height();
}

}  // namespace

// Each child's area is set before its own Layout runs, because a nested bar splits the area it
// finds there.
void CSeparateBar::Layout() {
  SeparateBarChildSizes s;
  if (m_pFirst) {
    s.firstW = m_pFirst->fixedWidth, s.firstH = m_pFirst->fixedHeight;
    s.minW = m_pFirst->minWidth, s.maxW = m_pFirst->maxWidth;
    s.bound = m_pFirst->boundSelection != 0;
  }
  if (m_pSecond) s.secondW = m_pSecond->fixedWidth, s.secondH = m_pSecond->fixedHeight;
  CRect first, strip, second;
  SeparateBarSplit(CRect(area), m_nOrientation, m_dRatio, m_nBarSize, s, first, strip, second);
  m_rcBar = strip;
  if (m_pFirst) {
    m_pFirst->area = first;
    m_pFirst->Layout();
  }
  if (m_pSecond) {
    m_pSecond->area = second;
    m_pSecond->Layout();
  }
}

double CSeparateBar::ShownRatio() const {
  const CRect node(area);
  const int extent = m_nOrientation % 2 == 0 ? node.Width() : node.Height();
  if (extent <= 0 || !m_pFirst) return m_dRatio;
  // The split as shown, a collapsed child counted at the width it expands to.
  SeparateBarChildSizes shown;
  // The width limits stay zero here, so they play no part in the saved share.
  shown.firstW = m_pFirst->collapsed ? m_pFirst->savedWidth : m_pFirst->fixedWidth;
  shown.firstH = m_pFirst->fixedHeight;
  if (m_pSecond) {
    shown.secondW = m_pSecond->collapsed ? m_pSecond->savedWidth : m_pSecond->fixedWidth;
    shown.secondH = m_pSecond->fixedHeight;
  }
  CRect first, strip, second;
  SeparateBarSplit(node, m_nOrientation, m_dRatio, m_nBarSize, shown, first, strip, second);
  const int share = SeparateBarShare(first, m_nOrientation);
  // The ratio alone: what a bar read back lays out, its children's fixed widths unknown to it.
  const SeparateBarChildSizes none;
  auto shareOf = [&](double ratio) {
    CRect f, t, s;
    SeparateBarSplit(node, m_nOrientation, ratio, m_nBarSize, none, f, t, s);
    return SeparateBarShare(f, m_nOrientation);
  };
  // Keeping a ratio that already fits stops it from drifting over repeated saves.
  if (shareOf(m_dRatio) == share) return m_dRatio;
  // The middle of the ratios that round to the share: each side rounds its own way.
  double wanted = share;
  // With kFirstRight, an extent of 1000 and a share of 301, wanted is 300 and the ratio 0.3, which
  // splits to 301 again; 301 / 1000 would give 302. kFirstBottom errs the other way, hence the
  // plus.
  if (m_nOrientation == kFirstBottom) wanted = share + 1;
  else if (m_nOrientation == kFirstRight) wanted = share - 1;
  const double ratio = std::clamp(wanted / extent, kMinRatio, 1.0);
  // If the adjusted ratio misses the share, for instance after clamping, the plain quotient is
  // used.
  return shareOf(ratio) == share ? ratio : std::clamp(double(share) / extent, kMinRatio, 1.0);
}

void CSeparateBar::SetRatio(double ratio, BOOL update) {
  m_dRatio = std::max(ratio, kMinRatio);
  if (!update || !m_pFirst) return;
  const CRect node(area);
  const int W = node.Width(), T = m_nBarSize;
  m_pFirst->area.left = m_pFirst->area.right - Trunc(W * m_dRatio - 0.5);
  const bool firstFixed = m_pFirst->fixedWidth != 0;
  const bool secondFixed = m_pSecond && m_pSecond->fixedWidth != 0;
  // A lone fixed width overrides the ratio in SeparateBarSplit, so without the new value the next
  // Layout would put the strip back. A child with a boundSelection keeps its width.
  if (firstFixed && !secondFixed && !m_pFirst->boundSelection) m_pFirst->fixedWidth = Trunc(W * m_dRatio - 0.5);
  // With kFirstLeft, W = 1000, ratio 0.25 and T = 4 the second child gets 746, and Layout then
  // ends the first at 1000 - 4 - 746 = 250.
  if (!firstFixed && secondFixed && !m_pSecond->boundSelection) {
    // The width the second child gets from the ratio alone, so the strip stays where dropped.
    if (m_nOrientation == kFirstRight)
      m_pSecond->fixedWidth = Trunc(node.right - W * m_dRatio - 0.5) - T - node.left;
    else if (m_nOrientation == kFirstLeft)
      m_pSecond->fixedWidth = W - Trunc(W * m_dRatio + 0.5) - T;
  }
}

BOOL CSeparateBar::Show(int showCommand) {
  if (m_pFirst) m_pFirst->Show(showCommand);
  if (m_pSecond) m_pSecond->Show(showCommand);
  return TRUE;
}

// Must add up to what Save writes, since Save does not check the room in `out`: 41 bytes for the
// bar plus both subtrees.
int CSeparateBar::GetSaveSize() {
  return 1 + BarLayoutRecord::kSize + (m_pFirst ? m_pFirst->GetSaveSize() : 0) +
         (m_pSecond ? m_pSecond->GetSaveSize() : 0);
}

int CSeparateBar::Save(BYTE* out, int* nextIndex) {
  if (!out || !nextIndex) return 0;
  BarLayoutRecord record;
  // The bar takes its number before its children do, which makes the numbering pre-order.
  record.index = (*nextIndex)++;
  record.rect = area;
  record.orientation = m_nOrientation;
  // What the user sees comes back: the ratio of the split on screen, not the one it started from.
  record.ratio = ShownRatio();
  record.firstIndex = record.index + 1;
  // The second child's number is known only once the first subtree is written.
  BYTE* recordAt = out + 1;
  int written = 1 + BarLayoutRecord::kSize;
  out[0] = BarLayoutRecord::MakeTag({m_nBarSize, m_pFirst && m_pFirst->collapsed, m_pSecond && m_pSecond->collapsed});
  if (m_pFirst) written += m_pFirst->Save(out + written, nextIndex);
  // If the first subtree of the root used numbers 1 to 3, this is 4. A missing first child takes
  // no number, so both indices are then index + 1.
  record.secondIndex = *nextIndex;
  if (m_pSecond) written += m_pSecond->Save(out + written, nextIndex);
  const std::vector<std::uint8_t> bytes = record.Bytes();
  std::memcpy(recordAt, bytes.data(), bytes.size());
  return written;
}

BOOL CSeparateBar::Activate() {
  if (m_pFirst && m_pFirst->Activate()) return TRUE;
  return m_pSecond ? m_pSecond->Activate() : FALSE;
}

ITreeNode* CSeparateBar::HitTest(int x, int y) {
  // A strip of width 0 contains no point, so such a bar is never hit itself.
  if (CRect(m_rcBar).PtInRect(CPoint(x, y))) return this;
  if (m_pFirst)
    if (ITreeNode* hit = m_pFirst->HitTest(x, y)) return hit;
  return m_pSecond ? m_pSecond->HitTest(x, y) : nullptr;
}

ITreeNode* CSeparateBar::FindNode(ITreeNode* node) {
  if (!node) return nullptr;
  // Direct children are compared before descending, so a nested bar is answered with the bar
  // holding it, not with itself.
  if (node == this || node == m_pFirst || node == m_pSecond) return this;
  if (m_pFirst)
    if (ITreeNode* found = m_pFirst->FindNode(node)) return found;
  return m_pSecond ? m_pSecond->FindNode(node) : nullptr;
}

BarLayoutRecord* CSeparateBar::GetBarRecord() {
  auto* record = new BarLayoutRecord;
  record->rect = area;
  record->orientation = m_nOrientation;
  // The stored ratio, not ShownRatio as in Save; the index fields stay 0.
  record->ratio = m_dRatio;
  return record;
}
