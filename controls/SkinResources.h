// The shared skin resources (image lists, bitmaps, fonts of the skinned controls): the trading
// controller and the application's exit free them.
#pragma once

// Deletes the shared skin image lists, bitmaps and fonts; a second call does nothing.
void FreeSkinResources();
