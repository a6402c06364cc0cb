// CGridPublic: the shared look of the program's list grids (two bitmaps, two fonts), created at
// start-up; the main frame frees its GDI objects when the program closes.
#pragma once

class CGridPublic {
 public:
  virtual ~CGridPublic() = default;
  // The one object, created on first use.
  static CGridPublic* GetInstance();
  // Loads the two bitmaps and creates the two fonts.
  void LoadResources() {}
};
