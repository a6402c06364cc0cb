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

CSeparateBar::CSeparateBar(double ratio, int left, int top, int right, int bottom, int orientation, ITreeNode* first,
                           ITreeNode* second, ITreeNode* parentNode, int barSize)
    : ITreeNode(parentNode),
      m_nOrientation(orientation),
      m_dRatio(std::max(ratio, kMinRatio)),
      m_nBarSize(barSize),
      m_pFirst(first),
      m_pSecond(second) {
  area = {left, top, right, bottom};
  if (m_pFirst) m_pFirst->parent = this;
  if (m_pSecond) m_pSecond->parent = this;
  Layout();
}

CSeparateBar::~CSeparateBar() {
  DeleteChild(m_pFirst);
  DeleteChild(m_pSecond);
}

void CSeparateBar::Layout() {
  const CRect node(area);
  const int W = node.Width(), H = node.Height(), T = m_nBarSize;
  const double c = (m_nOrientation % 2 == 0 ? W : H) * m_dRatio;
  CRect first = node, second = node, strip = node;
  const int firstFixedW = m_pFirst ? m_pFirst->fixedWidth : 0, secondFixedW = m_pSecond ? m_pSecond->fixedWidth : 0;
  const int firstFixedH = m_pFirst ? m_pFirst->fixedHeight : 0, secondFixedH = m_pSecond ? m_pSecond->fixedHeight : 0;
  const int minW = m_pFirst ? m_pFirst->minWidth : 0, maxW = m_pFirst ? m_pFirst->maxWidth : 0;
  const bool boundFlag = m_pFirst && m_pFirst->boundSelection;
  // The fixed sizes count from the node's own edge, not from the view's origin.
  switch (m_nOrientation) {
    case kFirstRight:
      first.left = Trunc(first.right - c - 0.5);
      if (firstFixedW && !secondFixedW) first.left = first.right - firstFixedW;
      else if (!firstFixedW && secondFixedW) first.left = node.left + T + secondFixedW;
      if (minW && first.Width() < minW && !boundFlag) first.right = first.left + minW;
      if (maxW && first.Width() > maxW && boundFlag) first.right = first.left + maxW;
      strip.left = first.left - T;
      strip.right = first.left;
      second.right = strip.left;
      second.left = node.left;
      break;
    case kFirstLeft:
      first.right = first.left + Trunc(c + 0.5);
      if (firstFixedW && !secondFixedW) first.right = node.left + firstFixedW;
      else if (!firstFixedW && secondFixedW) first.right = node.right - T - secondFixedW;
      if (minW && first.Width() < minW && !boundFlag) first.right = first.left + minW;
      if (maxW && first.Width() > maxW && !boundFlag) first.right = first.left + maxW;
      strip.left = first.right;
      strip.right = first.right + T;
      second.left = strip.right;
      break;
    case kFirstBottom:
      first.top = first.bottom - Trunc(c - 0.5);
      if (firstFixedH && !secondFixedH) first.top = first.bottom - firstFixedH;
      else if (!firstFixedH && secondFixedH) first.top = node.top + T + secondFixedH;
      strip.top = first.top - T;
      strip.bottom = first.top;
      second.bottom = strip.top;
      second.top = node.top;
      break;
    case kFirstTop:
    default:
      first.bottom = first.top + Trunc(c + 0.5);
      if (firstFixedH && !secondFixedH) first.bottom = node.top + firstFixedH;
      else if (!firstFixedH && secondFixedH) first.bottom = node.bottom - T - secondFixedH;
      strip.top = first.bottom;
      strip.bottom = first.bottom + T;
      second.top = strip.bottom;
      break;
  }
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

void CSeparateBar::SetRatio(double ratio, BOOL update) {
  m_dRatio = std::max(ratio, kMinRatio);
  if (!update || !m_pFirst) return;
  const CRect node(area);
  const int W = node.Width(), T = m_nBarSize;
  m_pFirst->area.left = m_pFirst->area.right - Trunc(W * m_dRatio - 0.5);
  const bool firstFixed = m_pFirst->fixedWidth != 0;
  const bool secondFixed = m_pSecond && m_pSecond->fixedWidth != 0;
  if (firstFixed && !secondFixed && !m_pFirst->boundSelection) m_pFirst->fixedWidth = Trunc(W * m_dRatio - 0.5);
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

int CSeparateBar::GetSaveSize() {
  return 1 + BarLayoutRecord::kSize + (m_pFirst ? m_pFirst->GetSaveSize() : 0) +
         (m_pSecond ? m_pSecond->GetSaveSize() : 0);
}

int CSeparateBar::Save(BYTE* out, int* nextIndex) {
  if (!out || !nextIndex) return 0;
  BarLayoutRecord record;
  record.index = (*nextIndex)++;
  record.rect = area;
  record.orientation = m_nOrientation;
  record.ratio = m_dRatio;
  record.firstIndex = record.index + 1;
  // The second child's number is known only once the first subtree is written.
  BYTE* recordAt = out + 1;
  int written = 1 + BarLayoutRecord::kSize;
  out[0] = 0;
  if (m_pFirst) written += m_pFirst->Save(out + written, nextIndex);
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
  if (CRect(m_rcBar).PtInRect(CPoint(x, y))) return this;
  if (m_pFirst)
    if (ITreeNode* hit = m_pFirst->HitTest(x, y)) return hit;
  return m_pSecond ? m_pSecond->HitTest(x, y) : nullptr;
}

ITreeNode* CSeparateBar::FindNode(ITreeNode* node) {
  if (!node) return nullptr;
  if (node == this || node == m_pFirst || node == m_pSecond) return this;
  if (m_pFirst)
    if (ITreeNode* found = m_pFirst->FindNode(node)) return found;
  return m_pSecond ? m_pSecond->FindNode(node) : nullptr;
}

BarLayoutRecord* CSeparateBar::GetBarRecord() {
  auto* record = new BarLayoutRecord;
  record->rect = area;
  record->orientation = m_nOrientation;
  record->ratio = m_dRatio;
  return record;
}
