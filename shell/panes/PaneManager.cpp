#include "shell/panes/PaneManager.h"

BOOL CPaneManager::Create(CWnd* parent) {
  return CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, RECT{0, 0, 0, 0}, parent, 0);
}

namespace {

// Until the dock host floats panes in frames of its own: a thin border and a 30-pixel title.
void FixedFloatFrameExtent(int* extraWidth, int* extraHeight) {
  *extraWidth = 6;
  *extraHeight = 36;
}

FloatFrameExtent g_floatFrameExtent = &FixedFloatFrameExtent;

}  // namespace

void GetFloatFrameExtent(int* extraWidth, int* extraHeight) {
  int w = 0, h = 0;
  g_floatFrameExtent(&w, &h);
  if (extraWidth) *extraWidth = w;
  if (extraHeight) *extraHeight = h;
}

void SetFloatFrameExtent(FloatFrameExtent measure) {
  g_floatFrameExtent = measure ? measure : &FixedFloatFrameExtent;
}
