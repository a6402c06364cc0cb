#include "shell/panes/PaneManager.h"

BOOL CPaneManager::Create(CWnd* parent) {
  return CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, RECT{0, 0, 0, 0}, parent, 0);
}
