#include "marketdata/DeepReportData.h"

#include "core/DataChangeKind.h"

CDeepReportData::CDeepReportData() {
  productNames_ = {CString(u"USDX"), CString(u"CLWTI")};
  colourSet_ = 1;
}

CDeepReportData* CDeepReportData::GetInstance() {
  // Initialised once even when two threads ask first at the same time.
  static CDeepReportData* const instance = new CDeepReportData;
  return instance;
}

void CDeepReportData::NotifyRebuild() { NotifyAll(kKindDepthRebuild, 0); }
