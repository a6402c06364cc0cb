#include "quoteboard/QuoteBoardShell.h"

#include "core/UnboundSeam.h"

namespace {

IQuoteBoardShell* g_shell = nullptr;

// Before the start-up binds the program's shell: every member is logged once and does nothing.
class UnboundShell final : public IQuoteBoardShell {
 public:
  // The comma operator runs Refuse first and then yields the right-hand value, here false.
  bool HasTradeController() override { return Refuse("HasTradeController"), false; }
  void ShowCodeInLinkedWindows(int) override { Refuse("ShowCodeInLinkedWindows"); }
  int LinkedProduct() override { return Refuse("LinkedProduct"), 0; }
  // FALSE leaves the record with the caller, who still has to free or deliver it.
  BOOL ApplyRecordToAll(BusinessWndLayoutRecord*) override { return Refuse("ApplyRecordToAll"), FALSE; }
  BOOL ApplyPickedProduct(BusinessWndLayoutRecord*) override { return Refuse("ApplyPickedProduct"), FALSE; }
  void DispatchHotKey(int) override { Refuse("DispatchHotKey"); }
  void ApplyHotKeyTexts(CMenu*) override { Refuse("ApplyHotKeyTexts"); }
  void OpenWatchListDialog() override { Refuse("OpenWatchListDialog"); }
  void ShowProductSpecifications(int) override { Refuse("ShowProductSpecifications"); }
  void UpdateTradeViews() override { Refuse("UpdateTradeViews"); }

 private:
  static void Refuse(const char* member) { ReportUnboundSeam("IQuoteBoardShell", member); }
};

const SeamSlot kQuoteBoardShellSlot("IQuoteBoardShell", [] { return g_shell != nullptr; });

}  // namespace

IQuoteBoardShell& QuoteBoardShell() {
  // A function-local static is built at the first call, so a caller during static initialisation
  // also gets a finished object.
  static UnboundShell unbound;
  return g_shell ? *g_shell : unbound;
}

void SetQuoteBoardShell(IQuoteBoardShell* shell) { g_shell = shell; }
