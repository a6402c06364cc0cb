// CFenbiView: the tick-list business window (kind 12) of a page. For now the calls the main
// view's default page makes (product, layout record), recorded; the view comes with its own work.
#pragma once

#include <string>
#include <vector>

#include "shell/view/BusinessWnd.h"

class CFenbiView : public IBusinessWnd {
 public:
  // The size of the record's fixed part (the 32-bit field at offset 24 of its record); the
  // record's total size is larger while it carries the view's states.
  static constexpr int kRecordFixedSize = 124;
  static constexpr int kRecordStateSize = 40;

  explicit CFenbiView(ITreeNode* parentNode = nullptr);
  ~CFenbiView() override;

  int GetKind() override { return kBusinessKindTickView; }
  BusinessWndLayoutRecord* GetLayoutRecord() override;
  void SetLayoutRecord(const BusinessWndLayoutRecord* record) override;
  // Shows the product's ticks.
  virtual void SetProduct(int code);

  static int LiveCount();

  int m_nCode = 0;
  BusinessWndLayoutRecord m_record;  // the record the view holds
  std::vector<std::string> m_calls;
};
