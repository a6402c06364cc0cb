// The order panel's members whose lists are not built yet (pending orders, positions, live
// quotes, account line and summary, deals and profit, time and name refreshes): each logs once
// that it is not built and changes nothing. CDlgIndent overrides a member as its list is built;
// the member then leaves this class.
#pragma once

#include <string>

#include "core/UnboundSeam.h"
#include "trading/TradePanelSeam.h"

class CIndentPanelPlaceholders : public IDlgIndent {
 public:
  void AddPendingOrderRow(const VRM2_DATA_ORDER&) override { ReportUnbuiltMember("CDlgIndent", "AddPendingOrderRow"); }
  void UpdatePendingOrderRow(const VRM2_DATA_ORDER&) override { ReportUnbuiltMember("CDlgIndent", "UpdatePendingOrderRow"); }
  void RemovePendingOrderRow(const VRM2_DATA_ORDER&) override { ReportUnbuiltMember("CDlgIndent", "RemovePendingOrderRow"); }
  void RefreshPendingOrderRows(int, const std::string&) override { ReportUnbuiltMember("CDlgIndent", "RefreshPendingOrderRows"); }
  void RefreshPendingOrderNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshPendingOrderNames"); }
  void InsertChiCangList(const VRM2_CHICANG_INDENT&) override { ReportUnbuiltMember("CDlgIndent", "InsertChiCangList"); }
  void UpdateChiCangList(const VRM2_CHICANG_INDENT&, int, int, int) override { ReportUnbuiltMember("CDlgIndent", "UpdateChiCangList"); }
  void RemoveChiCangList(const VRM2_CHICANG_INDENT&) override { ReportUnbuiltMember("CDlgIndent", "RemoveChiCangList"); }
  void RefreshPositionNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshPositionNames"); }
  void RefreshSecondPositionNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshSecondPositionNames"); }
  void OnQuote(const QuoteNotice&, int, const std::string&) override { ReportUnbuiltMember("CDlgIndent", "OnQuote"); }
  void RefreshAccountLine() override { ReportUnbuiltMember("CDlgIndent", "RefreshAccountLine"); }
  void RefreshSummary() override { ReportUnbuiltMember("CDlgIndent", "RefreshSummary"); }
  void RefreshSummaryNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshSummaryNames"); }
  void AddDeal(const VRM2_DATA_DEAL&) override { ReportUnbuiltMember("CDlgIndent", "AddDeal"); }
  void AddProfitDeal(const VRM2_DATA_DEAL&) override { ReportUnbuiltMember("CDlgIndent", "AddProfitDeal"); }
  void ClearSettlementGrids() override { ReportUnbuiltMember("CDlgIndent", "ClearSettlementGrids"); }
  void RefreshDealNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshDealNames"); }
  void RefreshTodayProfitNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshTodayProfitNames"); }
  void RepaintStatusArea() override { ReportUnbuiltMember("CDlgIndent", "RepaintStatusArea"); }
  void RebuildTimeRows() override { ReportUnbuiltMember("CDlgIndent", "RebuildTimeRows"); }
  void RefreshAllProductNames() override { ReportUnbuiltMember("CDlgIndent", "RefreshAllProductNames"); }
};
