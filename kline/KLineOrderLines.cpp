#include "kline/KLineOrderLines.h"

#include "core/UserUsageHabit.h"

void CKLineOrderLines::LoadDealLineSetting(int chartSlot) {
  m_bShowDealLine = GetChartFlag(chartSlot, u"JYX", m_bShowDealLine != FALSE) ? TRUE : FALSE;
}
