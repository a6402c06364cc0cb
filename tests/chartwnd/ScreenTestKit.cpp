#include "ScreenTestKit.h"

#include "support/GuiApp.h"
#include "support/WndTestKit.h"

void EnsureTestApp() { EnsureGuiApp(); }

void MovePointer(HWND h, int x, int y) { input::Move(h, x, y); }
