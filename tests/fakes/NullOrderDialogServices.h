// A neutral fake of what the order dialogs ask of the controller: every member does nothing and
// answers "none". Tests derive from it and override what they record or script.
#pragma once

#include "orders/OrderDialogServices.h"

class NullOrderDialogServices : public OrderDialogServices {
 public:
  void ShowIndentAfterOrder() override {}
  void ShowIndentAfterClose() override {}
  void BringIndentForward() override {}
  void RequestAllIndentList() override {}
  void OpenAccountMenuPage(const CString&) override {}
  bool IsSummaryEnabled() override { return false; }
  void AppendSummaryLine(const CString&, int) override {}
  void SetStatusText(const CString&) override {}
  CString GetLoginAccount() override { return CString(); }
  CString GetPanelItemText(int, int, int) override { return CString(); }
  bool BandFlag() override { return false; }
  bool IsBusyPromptOpen() override { return false; }
  void BringBusyPromptToTop() override {}
};
