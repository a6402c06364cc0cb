// ICaptionStylePort: where a layer button reads the font and colour of its caption, by the
// indexes its owner chose. The configuration answers unless something else was bound (tests
// bind a fake).
#pragma once

#include "platform/win/qt/GdiTypes.h"

class ICaptionStylePort {
 public:
  virtual ~ICaptionStylePort() = default;
  // Entry `index` of the configuration's font table.
  virtual LOGFONTW GetFont(int index) const = 0;
  // Entry `index` of the configuration's colour table.
  virtual COLORREF GetColour(int index) const = 0;
};

// The bound port: the configuration until another port is bound.
ICaptionStylePort& CaptionStylePort();
// Binds `port` (not owned; it must outlive its use); null binds the configuration again.
void BindCaptionStylePort(ICaptionStylePort* port);
