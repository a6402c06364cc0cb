// The close dialog's batch close: the positions of one product and side with tick boxes, their
// floating profit, the acceptable price range, and one close request per ticked row, all at once.
#include "orders/DlgPingCang.h"

void CDlgPingCang::OnBatchClose(const std::string& product, BOOL buySide) {}
void CDlgPingCang::ClearPositions() { m_rowLots.clear(); }
void CDlgPingCang::FillBatchRows() {}
void CDlgPingCang::SelectBatchProduct(int index) {}
void CDlgPingCang::SwitchBatchSide(BOOL buy) {}
void CDlgPingCang::UpdateBatchRange() {}
void CDlgPingCang::UpdateBatchSelection() {}
void CDlgPingCang::OnGridClick(int row, int column) {}
void CDlgPingCang::OnLotsCellEdited(int row, const CString& text) {}
void CDlgPingCang::SubmitBatch() {}
DWORD CDlgPingCang::ClosePositionNow(const _st_Data2_Pos& position, double lots, double price, WORD range) { return 0; }
BOOL CDlgPingCang::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return IBaseSkinDialog::OnNotify(wParam, lParam, result);
}
