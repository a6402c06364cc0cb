#include "controls/SkinResources.h"

// No skin resource is loaded yet, so there is nothing to free.
void FreeSkinResources() {}
