// IDisplayStateToggle: the tick-detail view's switch between the tick list beside the one-click
// panel and the full-window tick list. The tick lists call it on a double click in that view.
#pragma once

class CVirtualScreen;

class IDisplayStateToggle {
 public:
  virtual ~IDisplayStateToggle() = default;
  // Switches to the other display state, as the view's own caption button does.
  virtual void ToggleDisplayState() = 0;
};

// The toggle of the page window that hosts `screen` when that window is a tick-detail view
// (page kind 12); null for any other host or without a screen.
IDisplayStateToggle* FindDisplayStateToggle(const CVirtualScreen* screen);
