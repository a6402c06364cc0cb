// The child window a web view lives in: a plain window of the layer (so the dialog sees an
// ordinary child with an id, and its messages pass the pre-translate chain) that holds the
// backend's Qt widget, filling it. Internal to the web-view layer.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/win/qt/WndTypes.h"

// Creates the window and puts `content` (made parentless by the caller) inside it; null on failure.
HWND CreateWebViewWindow(HWND parent, const RECT& rect, UINT id, QWidget* content);
// Destroys the window when it still lives.
void DestroyWebViewWindow(HWND h);
