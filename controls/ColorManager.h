// CColorManager: the colours and skin bitmaps of the black and white skins, and which skin is
// current. Every painting routine of the program reads its colours here, on the UI thread.
#pragma once

#include "core/SkinPalette.h"
#include "platform/win/WinTypes.h"
#include "platform/win/qt/Bitmap.h"

// It is core's skin palette too: core reads it through ISkinPalette.
class CColorManager : public ISkinPalette {
 public:
  static constexpr int kEntryCount = 178;
  static constexpr int kWhiteSkin = 1;
  // Palette entries with fixed roles.
  static constexpr int kGreenPrice = 172;
  static constexpr int kRedPrice = 173;
  static constexpr int kUnchangedPrice = ISkinPalette::kUnchangedPrice;

  // The one manager, created on first use; never freed while the program runs.
  static CColorManager* GetInstance();
  CColorManager();
  ~CColorManager() override;
  CColorManager(const CColorManager&) = delete;
  CColorManager& operator=(const CColorManager&) = delete;

  // Stores the default palettes of both skins and loads the skin bitmaps; a bitmap that
  // cannot be loaded stays empty.
  void LoadDefaults();

  // Entry 0-177 of the current skin's palette; 0xFFFFFF for any other entry.
  COLORREF GetColor(int entry) const override;
  // Kinds 0-4 follow the skin, 5-12 and 14-22 are the same in both; null for 13 and 23 or
  // more. The manager keeps the bitmap; a missing resource gives an empty one.
  CBitmap* GetBitmap(UINT kind);

  // The green/red pair of entries 162/163 and 172/173 in both skins: bright when non-zero,
  // else a darker pair.
  void SetUpDownShade(BOOL bright);
  // The red price colour when red means a rise, else the green one.
  COLORREF GetRiseColor(BOOL redIsUp) const override;
  // The other one of the two.
  COLORREF GetFallColor(BOOL redIsUp) const override;

  // 1 = white skin, anything else = black. The main frame and the appearance dialogs assign
  // it and repaint; every read picks the palette at that moment.
  int m_nSkin = 0;

 private:
  int Slot() const { return m_nSkin == kWhiteSkin ? 1 : 0; }

  COLORREF m_palettes[2][kEntryCount];  // [0] black skin, [1] white skin
  CBitmap m_skinBitmaps[5][2];          // kinds 0-4, per skin
  CBitmap m_fixedBitmaps[23];           // kinds 5-12 and 14-22 by kind
};
