// CDeepReportData: the store of the depth window, through which the trading side, the quote board
// and the application tell the depth window and the quote board to rebuild their rows (kind 36).
#pragma once

#include <vector>

#include "core/DataBase.h"
#include "platform/win/String.h"

class CDeepReportData : public CDataBase {
 public:
  // The one store, created on first use on any thread and never destroyed.
  static CDeepReportData* GetInstance();

  // Posts kind 36 (lParam 0) to the registered windows: their rows must be rebuilt. Any thread.
  void NotifyRebuild();

  // Which of the depth window's two colour sets applies: 1 once the store is built.
  int GetColourSet() const { return colourSet_; }
  // The products the depth window shows: "USDX", then "CLWTI".
  const std::vector<CString>& GetProductNames() const { return productNames_; }

 private:
  CDeepReportData();

  int colourSet_ = 0;
  std::vector<CString> productNames_;
};
