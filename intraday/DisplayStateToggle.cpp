/*
 * Finds the toggle through the screen's parent window and that page's kind, giving null as soon as
 * one step fails.
 */
#include "intraday/DisplayStateToggle.h"

#include "chartwnd/VirtualScreen.h"
#include "shell/view/BusinessWnd.h"

IDisplayStateToggle* FindDisplayStateToggle(const CVirtualScreen* screen) {
  if (!screen || !screen->m_hWnd) return nullptr;
  auto* page = dynamic_cast<IBusinessWnd*>(CWnd::FromHandlePermanent(::GetParent(screen->m_hWnd)));
  if (!page || page->GetKind() != kBusinessKindTickView) return nullptr;
  return dynamic_cast<IDisplayStateToggle*>(page);
}
