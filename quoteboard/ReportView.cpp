#include "quoteboard/ReportView.h"

namespace {
int g_live = 0;
}  // namespace

int CReportView::LiveCount() { return g_live; }

CReportView::CReportView() { ++g_live; }

CReportView::~CReportView() { --g_live; }

void CReportView::ShowTileBoard(int product) { m_calls.push_back("ShowTileBoard(" + std::to_string(product) + ")"); }

void CReportView::InitZiXuanTab() { m_calls.push_back("InitZiXuanTab"); }

void CReportView::GetCurrentTab(ReportTab* tab) const {
  if (tab) *tab = m_tab;
}

void CReportView::SelectProduct(int code) { m_calls.push_back("SelectProduct(" + std::to_string(code) + ")"); }
