// CProgramQuoteBoardShell: the running program's answers to the quote board (IQuoteBoardShell):
// linking through the main view, the hot keys, the watch-list chooser, the specifications through
// the trading controller. RegisterQuoteBoardShell binds it at start-up.
#pragma once

#include "quoteboard/QuoteBoardShell.h"

class CProgramQuoteBoardShell final : public IQuoteBoardShell {
 public:
  bool HasTradeController() override;
  void ShowCodeInLinkedWindows(int codeId) override;
  int LinkedProduct() override;
  BOOL ApplyRecordToAll(BusinessWndLayoutRecord* record) override;
  BOOL ApplyPickedProduct(BusinessWndLayoutRecord* record) override;
  void DispatchHotKey(int id) override;
  void ApplyHotKeyTexts(CMenu* menu) override;
  // The watch-list chooser (CDlgMiniProduct), modal over the main window; its OK writes the
  // custom watch list, whose change notices refresh the boards.
  void OpenWatchListDialog() override;
  void ShowProductSpecifications(int codeId) override;
  void UpdateTradeViews() override;
};

// Binds the program's shell (one for the process). Start-up and tests; UI thread.
void RegisterQuoteBoardShell();
