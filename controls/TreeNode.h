// ITreeNode: a node of a page's split tree: a leaf business window or a split bar. The main
// view lays pages out, hit-tests, activates and saves them through these operations; the
// split bar (CSeparateBar) and the business-window base implement them.
#pragma once

#include "platform/win/WinTypes.h"

struct BarLayoutRecord;

class ITreeNode {
 public:
  // A node with an empty area under `parent` (null for a page's root); every other field 0.
  explicit ITreeNode(ITreeNode* parentNode = nullptr) : parent(parentNode) {}
  virtual ~ITreeNode() = default;
  ITreeNode(const ITreeNode&) = delete;
  ITreeNode& operator=(const ITreeNode&) = delete;

  // TRUE for a leaf that is a window.
  virtual BOOL IsWindow() { return FALSE; }
  // Lays the node out in its area.
  virtual void Layout() {}
  // Shows or hides the node's windows; the answer is the node's own.
  virtual BOOL Show(int showCommand) { return FALSE; }
  // The bytes Save writes.
  virtual int GetSaveSize() { return 0; }
  // Writes the subtree in pre-order into `out` (GetSaveSize bytes), numbering its nodes from
  // *nextIndex on; returns the bytes written.
  virtual int Save(BYTE* out, int* nextIndex) { return 0; }
  // Makes a window of the subtree the active one; FALSE when none could be.
  virtual BOOL Activate() { return FALSE; }
  // The node of the subtree at a point of the view (this node when its area holds it).
  virtual ITreeNode* HitTest(int x, int y) { return CRect(area).PtInRect(CPoint(x, y)) ? this : nullptr; }
  // The node of the subtree that holds `node` (this node when it is `node`).
  virtual ITreeNode* FindNode(ITreeNode* node) { return node == this ? this : nullptr; }
  // Stores the four size limits (0 = none).
  virtual void SetSizeLimits(int minW, int minH, int maxW, int maxH) {
    minWidth = minW, minHeight = minH, maxWidth = maxW, maxHeight = maxH;
  }
  // A split bar's record of itself (owned by the caller); null for other nodes.
  virtual BarLayoutRecord* GetBarRecord() { return nullptr; }

  RECT area{};                  // in the view's client coordinates
  ITreeNode* parent = nullptr;  // the bar holding this node
  int fixedWidth = 0;           // kept while the sibling has none; 0 = proportional
  int fixedHeight = 0;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // 0 = no limit
  int collapsed = 0;            // the node is collapsed to a fixed width of 1
  int savedWidth = 0;           // the fixed width to restore on expanding
  int boundSelection = 0;       // which width bound a split bar applies (0 unless set)
};
