// CGdiObject: the C++ owner of a pen, brush, font, bitmap or region handle, and
// the handle functions painters call directly (DeleteObject, GetObject, stock objects).
#pragma once

#include "platform/win/qt/GdiTypes.h"

class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  // Takes ownership of `h`; FALSE when this object already holds one or h is null.
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  // Deletes the handle; harmless while a DC has it selected (the DC keeps its copy).
  BOOL DeleteObject();
  int GetObject(int size, void* out) const;
  UINT GetObjectType() const;
  // The owner of `h` when one exists, else a wrapper that lives as long as the handle.
  static CGdiObject* FromHandle(HGDIOBJ h);
};

// Deletes the object; FALSE for null, unknown or stock handles.
BOOL DeleteObject(HGDIOBJ h);
// Fills LOGPEN, LOGBRUSH, LOGFONTW or BITMAP; returns the bytes written, 0 on error.
int GetObject(HGDIOBJ h, int size, void* out);
inline int GetObjectW(HGDIOBJ h, int size, void* out) { return GetObject(h, size, out); }
DWORD GetObjectType(HGDIOBJ h);
// A stock object; never deleted.
HGDIOBJ GetStockObject(int which);
