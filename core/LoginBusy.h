// The login window's busy flag: 1 while it does its own work (the one-click panel ignores its
// mode button then), 0 otherwise. The login window sets it; UI thread only.
#pragma once

extern int g_nLoginBusy;
