#include "intraday/FenbiView.h"

namespace {
int g_live = 0;
}  // namespace

int CFenbiView::LiveCount() { return g_live; }

CFenbiView::CFenbiView(ITreeNode* parentNode) : IBusinessWnd(parentNode) {
  ++g_live;
  // The record as the view gives it before any page changed it: its states follow the fixed part.
  m_record.Set(BusinessWndLayoutRecord::kKind, kBusinessKindTickView);
  m_record.Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  m_record.Set(BusinessWndLayoutRecord::kTotalSize, kRecordFixedSize + kRecordStateSize);
  m_record.Set(24, kRecordFixedSize);
  m_record.bytes.resize(kRecordFixedSize + kRecordStateSize, 0xAB);
  for (int offset = 28; offset < kRecordFixedSize; offset += 4) m_record.Set(offset, 0x55555555);
}

CFenbiView::~CFenbiView() { --g_live; }

BusinessWndLayoutRecord* CFenbiView::GetLayoutRecord() {
  auto* record = new BusinessWndLayoutRecord(m_record);
  record->Set(BusinessWndLayoutRecord::kMaximized, m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, m_bLinkage);
  return record;
}

void CFenbiView::SetLayoutRecord(const BusinessWndLayoutRecord* record) {
  if (!record) return;
  m_record = *record;
  m_calls.push_back("SetLayoutRecord");
  IBusinessWnd::SetLayoutRecord(record);
}

void CFenbiView::SetProduct(int code) {
  m_nCode = code;
  m_calls.push_back("SetProduct(" + std::to_string(code) + ")");
}
