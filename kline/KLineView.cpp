/*
 * Keeps a chart view's product, display mode and bid and ask switches as plain fields, and logs
 * the product, mode, record and data-change calls as text in m_calls. Nothing is drawn here.
 * SetProduct hands the display mode on to SwitchChartMode, and a layout record taken in is held in
 * m_record until GetLayoutRecord gives it out again.
 */
#include "kline/KLineView.h"

BOOL g_bKLineShowBidLine = TRUE;
BOOL g_bKLineShowAskLine = FALSE;

namespace {
int g_live = 0;
}  // namespace

int CKLineView::LiveCount() { return g_live; }

CKLineView::CKLineView(int) { ++g_live; }

CKLineView::~CKLineView() { --g_live; }

BusinessWndLayoutRecord* CKLineView::GetLayoutRecord() {
  BusinessWndLayoutRecord* record = IBusinessWnd::GetLayoutRecord();
  if (!m_record.bytes.empty()) *record = m_record;
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  // Zero at offset 24 means the record has no chart part yet. It then gets size 124, the current
  // product, and a byte buffer of just that length.
  if (record->Get(24) == 0) {
    record->Set(24, kRecordFixedSize);
    record->Set(BusinessWndLayoutRecord::kTotalSize, kRecordFixedSize);
    record->Set(28, m_nCode);
    record->bytes.resize(kRecordFixedSize, 0);
  }
  return record;
}

void CKLineView::SetLayoutRecord(const BusinessWndLayoutRecord* record) {
  if (!record) return;
  m_record = *record;
  m_calls.push_back("SetLayoutRecord");
  IBusinessWnd::SetLayoutRecord(record);
}

void CKLineView::SetProduct(int code, int typeWord, int mode, int keepState) {
  m_calls.push_back("SetProduct(" + std::to_string(code) + ", " + std::to_string(typeWord) + ", " +
                    std::to_string(mode) + ", " + std::to_string(keepState) + ")");
  m_nCode = code;
  m_nTypeWord = typeWord;
  if (mode >= 0) SwitchChartMode(mode);
  else if (m_nDisplayMode < 0) SwitchChartMode(0);
}

void CKLineView::SwitchChartMode(int mode) {
  // A repeated mode is not logged.
  if (mode == m_nDisplayMode) return;
  m_nDisplayMode = mode;
  m_calls.push_back("SwitchChartMode(" + std::to_string(mode) + ")");
}

void CKLineView::SetShowBidLine(BOOL show) { m_bShowBidLine = show; }
void CKLineView::SetShowAskLine(BOOL show) { m_bShowAskLine = show; }

BOOL CKLineView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_USER + 1) {
    m_calls.push_back("0x401(" + std::to_string(int(wParam)) + ")");
    if (result) *result = 0;
    return TRUE;
  }
  return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
}
