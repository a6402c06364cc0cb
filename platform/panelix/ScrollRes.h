// The scroll-bar images of the trade windows: loaded once by the trading controller when it
// creates its windows, released when it destroys them. Only the controller calls these.
#pragma once

// Loads the images (a second load without a release keeps the first); TRUE when they are loaded.
bool LoadScrollRes();
// Frees them; nothing happens when none are loaded.
void ReleaseScrollRes();
bool ScrollResLoaded();
