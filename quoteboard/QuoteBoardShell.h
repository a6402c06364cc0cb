// IQuoteBoardShell: what the quote board and its keyboard wizard ask of the application shell
// and the trade panels: the linked windows, the chart records of the page and its layout, the
// hot keys, the watch-list and specification dialogs and the trade views. The start-up binds the
// program's (shell/app/ProgramQuoteBoardShell.h); tests install a recorder.
#pragma once

#include "platform/win/MenuModel.h"
#include "shell/view/BusinessWnd.h"

class IQuoteBoardShell {
 public:
  virtual ~IQuoteBoardShell() = default;
  // Whether the trading controller's window exists (linking and trade views need it).
  virtual bool HasTradeController() = 0;
  // Shows the product in the linked quote, tick and chart windows; nothing without a main view.
  virtual void ShowCodeInLinkedWindows(int codeId) = 0;
  // The product the linked windows were given last and still show (the dictionary knows it), 0
  // while they have none.
  virtual int LinkedProduct() = 0;
  // Applies a chart record to the linked charts. TRUE: the record was taken (and freed); FALSE:
  // the caller keeps it.
  virtual BOOL ApplyRecordToAll(BusinessWndLayoutRecord* record) = 0;
  // A product the keyboard wizard picked over the active window: every chart and tick view of the
  // page takes the chart record's product. TRUE: the record was taken (and freed); FALSE (the
  // active window is no window of the page): the caller keeps it.
  virtual BOOL ApplyPickedProduct(BusinessWndLayoutRecord* record) = 0;
  // Runs the command bound to a hot key (a non-zero id of CConfig::FindHotKeyId).
  virtual void DispatchHotKey(int id) = 0;
  // Appends the hot-key texts to every entry of the menu.
  virtual void ApplyHotKeyTexts(CMenu* menu) = 0;
  // The modal watch-list management dialog.
  virtual void OpenWatchListDialog() = 0;
  // The modal contract specification of the product (0: none selected).
  virtual void ShowProductSpecifications(int codeId) = 0;
  // The trade panels refresh after a change of the product names.
  virtual void UpdateTradeViews() = 0;
};

// The installed shell: the application's, or the one a test installed; before either, a stand-in
// that logs each member once and does nothing.
IQuoteBoardShell& QuoteBoardShell();
// Installs `shell` (null: none). Start-up and tests; UI thread.
void SetQuoteBoardShell(IQuoteBoardShell* shell);
