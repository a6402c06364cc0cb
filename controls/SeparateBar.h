// CSeparateBar: the inner node of a page's split tree: two child nodes and the splitter strip
// between them, sized by a ratio and an orientation (or a child's fixed size), hit-tested and
// saved with the page layout. The main view builds and owns the trees.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/TreeNode.h"

// A bar's place in a saved page: 40 bytes, little-endian, after the byte 0.
struct BarLayoutRecord {
  static constexpr int kSize = 40;
  int index = 0;  // pre-order number; the root is 0
  RECT rect{};
  int orientation = 0;
  double ratio = 0;
  int firstIndex = 0;
  int secondIndex = 0;

  // The 40 bytes, field by field.
  std::vector<std::uint8_t> Bytes() const;

  // The bar's tag byte before the record. 0 is a bar as pages always had it: no splitter strip,
  // nothing collapsed. A bar with a strip or a collapsed child writes kTagExtended with the strip's
  // width (at most 15) and a bit per collapsed child; a reader takes every tag but 1 for a bar, so
  // one that knows only 0 still reads such a page (without the strip and the collapse).
  static constexpr std::uint8_t kTagExtended = 0x80, kTagThickness = 0x0F, kTagFirstCollapsed = 0x10,
                                kTagSecondCollapsed = 0x20;
  struct Tag {
    int thickness = 0;
    bool firstCollapsed = false;
    bool secondCollapsed = false;
  };
  static std::uint8_t MakeTag(const Tag& tag);
  // A tag without kTagExtended (0, or any other old value) reads as the plain bar. Inline: the
  // page reader decodes it without the window classes.
  static Tag ReadTag(std::uint8_t byte) {
    Tag tag;
    if (!(byte & kTagExtended)) return tag;
    tag.thickness = byte & kTagThickness;
    tag.firstCollapsed = (byte & kTagFirstCollapsed) != 0;
    tag.secondCollapsed = (byte & kTagSecondCollapsed) != 0;
    return tag;
  }
};

class CSeparateBar : public ITreeNode {
 public:
  // Orientations: where the first child lies.
  static constexpr int kFirstRight = 0;
  static constexpr int kFirstTop = 1;
  static constexpr int kFirstLeft = 2;
  static constexpr int kFirstBottom = 3;
  static constexpr double kMinRatio = 0.01;

  // Takes both children (owned), becomes their parent and lays them out at once.
  CSeparateBar(double ratio, int left, int top, int right, int bottom, int orientation, ITreeNode* first,
               ITreeNode* second, ITreeNode* parentNode, int barSize);
  // Destroys the windows among the children first, then deletes both subtrees.
  ~CSeparateBar() override;

  BOOL IsWindow() override { return FALSE; }
  void Layout() override;
  // Passes the command to both children; always TRUE.
  BOOL Show(int showCommand) override;
  int GetSaveSize() override;
  int Save(BYTE* out, int* nextIndex) override;
  BOOL Activate() override;
  // The bar itself on its strip, else the first child's answer, else the second's.
  ITreeNode* HitTest(int x, int y) override;
  // The bar that directly holds `node` (or is it), searched first child first.
  ITreeNode* FindNode(ITreeNode* node) override;
  // A new record of the rectangle, orientation and ratio; the caller deletes it.
  BarLayoutRecord* GetBarRecord() override;
  // The ratio a saved page keeps: the one that gives the first child the share of the area it
  // shows now when no child has a fixed size (a page read back knows none), a collapsed child
  // counted at the size it expands to. The bar's own ratio when that already gives the share.
  double ShownRatio() const;

  // Stores the ratio (at least 0.01). With `update` (after the user dropped a side-by-side
  // strip) a child with a fixed width takes the width the new ratio gives it; the caller
  // lays the bar out again.
  void SetRatio(double ratio, BOOL update);

  RECT m_rcBar{};
  int m_nOrientation = kFirstLeft;
  double m_dRatio = 0.5;
  int m_nBarSize = 0;
  ITreeNode* m_pFirst = nullptr;
  ITreeNode* m_pSecond = nullptr;
};
