// IKLineViewCommands: the command layer of the K-line view: its WM_COMMAND ids (menus, title bar,
// hot keys, the link button's 33349) and its skin update. The view hands both here; the
// commands register their implementation at start-up (none registered: nothing happens).
#pragma once

#include "platform/win/WinTypes.h"

class CKLineView;

class IKLineViewCommands {
 public:
  virtual ~IKLineViewCommands() = default;
  // A command id sent to the view; TRUE when it was acted on.
  virtual BOOL OnCommand(CKLineView& view, UINT id) = 0;
  // The view's skin update (display settings changed, caption buttons updated).
  virtual void OnSkinChanged(CKLineView& view) = 0;
};

// The registered commands; null when none.
IKLineViewCommands* GetKLineViewCommands();
// Registers `commands` (not owned; it must outlive its use); null unregisters.
void SetKLineViewCommands(IKLineViewCommands* commands);
