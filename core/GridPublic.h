// CGridPublic: the cell background, the check-box strip and the fonts with which the program's
// plain list grids are set up, and the set-up itself from a list of column names. The contract
// specification window and the server speed test call it; the shell loads and frees its objects.
#pragma once

#include "platform/win/StringArray.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"

class CGridCtrl;

class CGridPublic {
 public:
  static constexpr UINT kCellBackBitmap = 187;
  static constexpr UINT kCheckBoxBitmap = 219;  // three check images side by side
  static constexpr int kHeaderHeight = 25;

  // The one object, created on first use; never freed during the run.
  static CGridPublic* GetInstance();
  virtual ~CGridPublic();
  CGridPublic(const CGridPublic&) = delete;
  CGridPublic& operator=(const CGridPublic&) = delete;

  // Loads the two bitmaps and creates the two fonts (a missing picture leaves its object empty).
  void LoadResources();
  // Makes the grid a one-header-row list of the named columns: cleared, styled, headers centred.
  // Nothing without a grid, without its window or without names; an allocation failure is
  // reported by the grid and ends the set-up. Defined in controls/ListGridSetup.cpp, since core
  // may not reach the grid.
  void InitGrid(const CStringArray& names, CGridCtrl* grid);

  CBitmap m_bitmapCellBack;
  CBitmap m_bitmapCheckBox;
  CFont m_font;
  CFont m_secondFont;  // made like the first

 private:
  CGridPublic() = default;
};
