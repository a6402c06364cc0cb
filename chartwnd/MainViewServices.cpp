/*
 * Casts sideways from the main view instance to its services; a null instance stays null.
 */
#include "chartwnd/MainViewServices.h"

#include "shell/view/MainView.h"

IMainViewServices* GetMainViewServices() { return dynamic_cast<IMainViewServices*>(GetMainViewInstance()); }
