// ITradeWindow: what the trading controller needs of every window it owns (order dialogs, trade
// panels, report pages, mini window): create it from its template, know its handle, relabel and
// reskin it. The subsystems that own those windows implement it; the controller calls it.
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class ITradeWindow {
 public:
  virtual ~ITradeWindow() = default;
  // Creates the window (hidden) from dialog template `templateId` with `parent` as parent or
  // owner; FALSE when it could not.
  virtual BOOL CreateTradeWindow(UINT templateId, HWND parent) = 0;
  // The window, null before creation and after destruction.
  virtual HWND GetTradeHwnd() const = 0;
  // Re-reads every caption in the language now set; called only while the window exists.
  virtual void ChangeLanguage() = 0;
  // Re-reads colours and images for the skin now set; called only while the window exists.
  virtual void ApplySkin() = 0;
};

// Whether the slot holds a window: an empty slot, or one whose window is gone, has none.
bool HasWindow(const ITradeWindow* w);
bool IsTradeWindowVisible(const ITradeWindow* w);
// ShowWindow on the slot's window; nothing for a slot without a window.
void ShowTradeWindow(ITradeWindow* w, int cmd);
// Destroys the slot's window; the object stays.
void DestroyTradeWindow(ITradeWindow* w);
