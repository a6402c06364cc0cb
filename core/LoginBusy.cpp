/*
 * Defines the one flag that all users of the header share.
 */
#include "core/LoginBusy.h"

int g_nLoginBusy = 0;
