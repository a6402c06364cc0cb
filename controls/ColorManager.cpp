#include "controls/ColorManager.h"

#include <algorithm>

namespace {

CColorManager* g_pColorManager = nullptr;

struct SkinPair {
  COLORREF black;
  COLORREF white;
};

// The default palette, one row per entry: {black skin, white skin}. Entries no window
// reads keep a neighbour's colour; the unused ones stay white.
constexpr SkinPair kDefaultPalette[CColorManager::kEntryCount] = {
    {0x000000, 0xFFFFFF},  // 0
    {0x000000, 0xFFFFFF},  // 1
    {0x2F2D2B, 0xCBC4B9},  // 2
    {0x684635, 0xFDC4B9},  // 3
    {0xFFFFFF, 0xFFFFFF},  // 4, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 5, unused: stays white
    {0x3D3D3D, 0xF9F6F1},  // 6
    {0xB2B2B2, 0x000000},  // 7
    {0xFFFFFF, 0xC80000},  // 8
    {0x242424, 0xECE8E2},  // 9
    {0xCCCCCC, 0x000000},  // 10
    {0xCCCCCC, 0x000000},  // 11, unread
    {0xCCCCCC, 0x000000},  // 12, unread
    {0xCCCCCC, 0x000000},  // 13, unread
    {0xCCCCCC, 0x333333},  // 14
    {0xCCCCCC, 0x333333},  // 15, unread
    {0xCCCCCC, 0x333333},  // 16, unread
    {0xCCCCCC, 0x333333},  // 17, unread
    {0xCCCCCC, 0x333333},  // 18, unread
    {0x000000, 0xFFFFFF},  // 19
    {0xFFFFFF, 0xEDDCB9},  // 20
    {0x1A1A1A, 0xEEEEEE},  // 21
    {0x171717, 0xFFFFFF},  // 22
    {0x494A4A, 0xCCCCCC},  // 23
    {0x477CA1, 0x548CAC},  // 24
    {0xD6D6D6, 0x000000},  // 25
    {0x2E2E2E, 0xF4F4F4},  // 26
    {0xFFFFFF, 0xFFFFFF},  // 27, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 28, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 29
    {0xFFFFFF, 0xFFFFFF},  // 30, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 31, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 32, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 33, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 34, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 35, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 36, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 37, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 38, unused: stays white
    {0x777777, 0x333333},  // 39
    {0x2B2A2A, 0xFFFFFF},  // 40
    {0xFFFFFF, 0x333333},  // 41
    {0x4C4C4C, 0xAAAAAA},  // 42
    {0xCDCDCD, 0x333333},  // 43
    {0x000000, 0xDDDDDD},  // 44
    {0xFFFFFF, 0xFFFFFF},  // 45, unused: stays white
    {0xFFFFFF, 0x333333},  // 46
    {0x5050FF, 0x333333},  // 47
    {0x1A1A1A, 0xFBFBFB},  // 48
    {0x2F2D2B, 0xE8E8E8},  // 49
    {0x1A1A1A, 0xF9F6F1},  // 50
    {0xFFFFFF, 0x000000},  // 51
    {0x000000, 0x000000},  // 52: price tag text, on the scheme's yellow fill
    {0xFFFFFF, 0x333333},  // 53: chart pane titles
    {0x2F2F2F, 0xCCC6BB},  // 54
    {0x141414, 0xFDFCFB},  // 55
    {0xCCCCCC, 0x666666},  // 56
    {0xFFFFFF, 0x333333},  // 57
    {0xFFFFFF, 0x808080},  // 58
    {0x40372F, 0xEFE7DA},  // 59
    {0x40372F, 0xEFE7DA},  // 60, unread
    {0x7A5E43, 0xAE9C7C},  // 61
    {0x7A5E43, 0xAE9C7C},  // 62, unread
    {0x7A5E43, 0xAE9C7C},  // 63, unread
    {0xC8C8C8, 0x000000},  // 64
    {0xFFFFFF, 0xFFFFFF},  // 65
    {0x565451, 0xC8C8C8},  // 66
    {0xEC8541, 0xEE8541},  // 67
    {0x38BC6C, 0x158E34},  // 68
    {0x47CB7B, 0x249D43},  // 69
    {0xFFFFFF, 0x1A1A1A},  // 70
    {0xFFFFFF, 0x1A1A1A},  // 71, unread
    {0xFF901E, 0xFF901E},  // 72
    {0x0000FF, 0x0000FF},  // 73
    {0x32CD32, 0x32CD32},  // 74
    {0x9314FF, 0x9314FF},  // 75
    {0x3F85CD, 0x3F85CD},  // 76
    {0xD1CE00, 0xD1CE00},  // 77
    {0xD1CE00, 0xD1CE00},  // 78, unread
    {0xD1CE00, 0xD1CE00},  // 79, unread
    {0xFFFFFF, 0x333333},  // 80
    {0xFFFFFF, 0x000000},  // 81
    {0x1A1A1A, 0xF7F7F7},  // 82
    {0x51FEFF, 0x333333},  // 83
    {0xCCCCCC, 0x333333},  // 84
    {0xCCCCCC, 0x333333},  // 85, unread
    {0x282828, 0xECE8E2},  // 86
    {0x2F2F2F, 0xF9F6F1},  // 87
    {0xCCCCCC, 0x333333},  // 88
    {0xDDDDDD, 0x333333},  // 89
    {0x2F2F2F, 0xE6E3DD},  // 90
    {0x1A1A1A, 0xFFFFFF},  // 91
    {0xDDDDDD, 0x333333},  // 92
    {0xFFFFFF, 0x333333},  // 93
    {0x1A1A1A, 0xFFFFFF},  // 94
    {0x1A1A1A, 0xFFFFFF},  // 95
    {0x7C7677, 0x333333},  // 96
    {0x1E1E1E, 0xF1EFEB},  // 97
    {0xD6D6D6, 0x333333},  // 98
    {0x343434, 0xCBC4B9},  // 99
    {0x424242, 0xEDDCB9},  // 100
    {0xD6D6D6, 0xFFFFFF},  // 101
    {0xD6D6D6, 0xFFFFFF},  // 102, unread
    {0xD6D6D6, 0xFFFFFF},  // 103, unread
    {0xCCCCCC, 0x333333},  // 104
    {0xFFFFFF, 0xFFFFFF},  // 105
    {0xFFFFFF, 0xFFFFFF},  // 106, unread
    {0x1A1A1A, 0xFFFFFF},  // 107
    {0x2E2E2E, 0xEFE7DA},  // 108
    {0x2E2E2E, 0xEFE7DA},  // 109, unread
    {0x808080, 0x808080},  // 110
    {0xFFFFFF, 0x666666},  // 111
    {0xEEEEEE, 0x333333},  // 112
    {0x2D8CF0, 0x1C74D4},  // 113, the order dialog's current tab
    {0xC8C8C8, 0x555555},  // 114, the order dialog's product label and pending hints
    {0xEEEEEE, 0x333333},  // 115, unread
    {0xEEEEEE, 0x333333},  // 116, unread
    {0xDDDDDD, 0x000000},  // 117
    {0xFFFF00, 0x646464},  // 118
    {0xFFFF00, 0x646464},  // 119, unread
    {0x6291FF, 0x608BEE},  // 120
    {0xFCB253, 0xEDA74C},  // 121
    {0x1A1A1A, 0xFFFFFF},  // 122
    {0x1A1A1A, 0xFFFFFF},  // 123, unread
    {0xFFFFFF, 0x333333},  // 124
    {0xFFFFFF, 0x333333},  // 125, unread
    {0xCCCCCC, 0x333333},  // 126
    {0xCCCCCC, 0x333333},  // 127, unread
    {0xCCCCCC, 0x333333},  // 128, unread
    {0xCCCCCC, 0x333333},  // 129, unread
    {0xCCCCCC, 0x333333},  // 130, unread
    {0x1A1A1A, 0xFFFFFF},  // 131
    {0x1A1A1A, 0xFFFFFF},  // 132, unread
    {0xFFFFFF, 0x333333},  // 133
    {0xFFFFFF, 0x333333},  // 134, unread
    {0xFFFFFF, 0x333333},  // 135, unread
    {0xFFFFFF, 0x333333},  // 136, unread
    {0xFFFFFF, 0x333333},  // 137, unread
    {0x8C8C8C, 0x333333},  // 138
    {0x8C8C8C, 0x333333},  // 139, unread
    {0x111111, 0xFFFFFF},  // 140
    {0xDDDDDD, 0x666666},  // 141
    {0x777777, 0x333333},  // 142
    {0xFFFFFF, 0xFFFFFF},  // 143, unused: stays white
    {0xFFFFFF, 0xFFFFFF},  // 144, unused: stays white
    {0x0001FE, 0x38BC6A},  // 145
    {0x00FE00, 0x4E3DF3},  // 146
    {0xFFFFFF, 0x666666},  // 147
    {0x111111, 0xFFFFFF},  // 148
    {0x2F2F2F, 0xEEEEEE},  // 149
    {0x2F2F2F, 0xEEEEEE},  // 150, unread
    {0x999999, 0x666666},  // 151
    {0xFFFFFF, 0x333333},  // 152
    {0xC2C2C2, 0x333333},  // 153
    {0xC2C2C2, 0x333333},  // 154
    {0xC2C2C2, 0x333333},  // 155, unread
    {0x333333, 0xBBBBBB},  // 156
    {0x1A1A1A, 0xFFFFFF},  // 157
    {0xCCCCCC, 0x333333},  // 158
    {0xCCCCCC, 0x333333},  // 159
    {0xCCCCCC, 0xFFFFFF},  // 160
    {0xCCCCCC, 0x333333},  // 161
    {0x31B443, 0x31B443},  // 162, the bright shade pair
    {0x3232D7, 0x3232D7},  // 163, the bright shade pair
    {0xCCCCCC, 0x333333},  // 164, unread
    {0xCCCCCC, 0x333333},  // 165, unread
    {0x505050, 0xCBC4B9},  // 166
    {0x999999, 0x999999},  // 167
    {0x292219, 0xFBFAF7},  // 168
    {0x322A20, 0xF2F0EB},  // 169
    {0x40372F, 0xEFE7DA},  // 170
    {0xD7D1C7, 0x333333},  // 171
    {0x31B443, 0x31B443},  // 172
    {0x3232D7, 0x3232D7},  // 173
    {0xD7D1C7, 0x333333},  // 174
    {0xDDDDDD, 0x000000},  // 175
    {0x1A1A1A, 0xF4F4F4},  // 176
    {0x4E4D4F, 0xE2E2E2},  // 177
};

// The bitmaps of kinds 0-4: {black skin, white skin} resource ids.
constexpr UINT kSkinBitmapIds[5][2] = {{483, 423}, {380, 394}, {400, 403}, {406, 631}, {399, 631}};

// The bitmaps of the fixed kinds, by kind; 0 where a kind has none.
constexpr UINT kFixedBitmapIds[23] = {
    0,     0,     0,     0,     0,                                           // 0-4 follow the skin
    53002, 53001, 53000, 53003, 53006, 53005, 53004, 53007,                // 5-12: quote tiles
    0,                                                                     // 13: none
    53104, 53102, 53103, 53105, 53106, 636,   581,   53108, 582};          // 14-22

constexpr COLORREF kBrightGreen = 0x31B443, kBrightRed = 0x3232D7;
constexpr COLORREF kDarkGreen = 0x20993A, kDarkRed = 0x3131CC;

void Reload(CBitmap& bitmap, UINT id) {
  bitmap.DeleteObject();
  if (id) bitmap.LoadBitmap(id);
}

// Core reads the palette through its port: the manager answers, created on first use.
ISkinPalette* ManagerPalette() { return CColorManager::GetInstance(); }
[[maybe_unused]] const bool g_paletteRegistered = (SetSkinPaletteSource(&ManagerPalette), true);

}  // namespace

CColorManager* CColorManager::GetInstance() {
  if (!g_pColorManager) g_pColorManager = new CColorManager;
  return g_pColorManager;
}

CColorManager::CColorManager() {
  for (auto& palette : m_palettes) std::fill(std::begin(palette), std::end(palette), COLORREF(0xFFFFFF));
  LoadDefaults();
}

CColorManager::~CColorManager() {
  if (g_pColorManager == this) g_pColorManager = nullptr;
}

void CColorManager::LoadDefaults() {
  for (int e = 0; e < kEntryCount; ++e) {
    m_palettes[0][e] = kDefaultPalette[e].black;
    m_palettes[1][e] = kDefaultPalette[e].white;
  }
  for (int kind = 0; kind < 5; ++kind)
    for (int skin = 0; skin < 2; ++skin) Reload(m_skinBitmaps[kind][skin], kSkinBitmapIds[kind][skin]);
  for (int kind = 5; kind < 23; ++kind) Reload(m_fixedBitmaps[kind], kFixedBitmapIds[kind]);
}

COLORREF CColorManager::GetColor(int entry) const {
  return entry >= 0 && entry < kEntryCount ? m_palettes[Slot()][entry] : COLORREF(0xFFFFFF);
}

CBitmap* CColorManager::GetBitmap(UINT kind) {
  if (kind < 5) return &m_skinBitmaps[kind][Slot()];
  if (kind == 13 || kind >= 23) return nullptr;
  return &m_fixedBitmaps[kind];
}

void CColorManager::SetUpDownShade(BOOL bright) {
  const COLORREF green = bright ? kBrightGreen : kDarkGreen;
  const COLORREF red = bright ? kBrightRed : kDarkRed;
  for (auto& palette : m_palettes) {
    palette[162] = palette[kGreenPrice] = green;
    palette[163] = palette[kRedPrice] = red;
  }
}

COLORREF CColorManager::GetRiseColor(BOOL redIsUp) const { return GetColor(redIsUp ? kRedPrice : kGreenPrice); }

COLORREF CColorManager::GetFallColor(BOOL redIsUp) const { return GetColor(redIsUp ? kGreenPrice : kRedPrice); }
