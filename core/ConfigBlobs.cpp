// CConfig's stored blobs: colour schemes, fonts, switches, indicator names and the settings
// marker. Every layout is written and read field by field, little-endian.
#include <algorithm>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/SkinPalette.h"
#include "core/StoredBlobs.h"
#include "core/UserUsageHabit.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/LogFontBytes.h"

namespace {

constexpr int kFontBytes = kLogFontBytes;
constexpr int kNameSlotBytes = 512;
// The settings generation this program writes; a database marked 8 or less is discarded.
constexpr int kCurrentMarker = 9;

// The first colours of a scheme blob (at most 60); the rest stay 0.
void ReadColours(const BlobBytes& bytes, ColourScheme& scheme) {
  ByteReader r(bytes);
  const std::size_t n = std::min<std::size_t>(bytes.size() / 4, ColourScheme::kColourCount);
  for (std::size_t i = 0; i < n; ++i) scheme.colours[i] = r.U32();
}

// The GBK form of a name that fits a slot with its terminator: cut before the first
// character that would not fit.
std::string SlotText(const CString& name) {
  const std::u16string& text = name.Str();
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size();
    const std::size_t units = pair ? 2 : 1;
    if (text[i] == 0) break;
    const std::string bytes = WideToGbk(std::u16string_view(text).substr(i, units));
    if (out.size() + bytes.size() > kNameSlotBytes - 1) break;
    out += bytes;
    i += units;
  }
  return out;
}

}  // namespace

void CConfig::SetBlobDefaults() {
  m_currentScheme = InitialColourScheme();
  for (LOGFONTW& f : m_fonts) {
    f = LOGFONTW();
    f.lfHeight = -12;
    f.lfWeight = 600;
    f.lfCharSet = 134;  // GB2312
  }
  std::fill(std::begin(m_switches), std::end(m_switches), 0);
  for (int i : {1, 6, 8, 11, 12, 16, 18, 20}) m_switches[i] = 1;
  m_switches[15] = 16;
  for (CString& name : m_indicatorNames) name.Empty();
  m_indicatorNames[0] = LoadLangString(4662);
  m_indicatorNames[2] = LoadLangString(4663);
  m_indicatorNames[3] = u"MA";
  m_indicatorNames[4] = u"MACD";
  m_indicatorNames[5] = LoadLangString(4664);
  m_indicatorNames[6] = LoadLangString(4665);
}

// --- Colour schemes -----------------------------------------------------------------------

bool CConfig::SaveColourSchemes() {
  CStorvik* store = CStorvik::GetInstance();
  for (const ColourScheme& scheme : m_userSchemes) {
    ByteWriter w;
    for (COLORREF c : scheme.colours) w.U32(c);
    if (!store->SavUserLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, scheme.name, scheme.style, scheme.extra,
                                      w.Data().data(), int(w.Size())))
      return false;
  }
  return true;
}

bool CConfig::LoadColourSchemes() {
  m_userSchemes.clear();
  CStorvik* store = CStorvik::GetInstance();
  LayoutInfoList list;
  store->LoadUserAllLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, list);
  if (list.empty()) return false;
  for (const _LayoutInfo& entry : list) {
    auto bytes = LoadStoredBlob([&](void* buf, int& size) {
      return store->LoadUserLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, entry.name, buf, size);
    });
    if (!bytes) return false;
    ColourScheme scheme;
    scheme.name = entry.name;
    scheme.style = entry.order;
    scheme.extra = entry.selected;
    ReadColours(*bytes, scheme);
    m_userSchemes.push_back(scheme);
    if (scheme.style == m_nStyle) {
      m_currentScheme.colours = scheme.colours;
      m_currentScheme.style = scheme.style;
    }
  }
  return true;
}

bool CConfig::LoadDefaultColourSchemes() {
  m_defaultSchemes.clear();
  CStorvik* store = CStorvik::GetInstance();
  LayoutInfoList list;
  store->LoadDefaultAllLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, list);
  const ISkinPalette* colours = SkinPalette();
  for (const _LayoutInfo& entry : list) {
    auto bytes = LoadStoredBlob([&](void* buf, int& size) {
      return store->LoadDefaultLayoutBlobInfo(DB_CONFIG_COLOUR_SCHEME, entry.name, buf, size);
    });
    if (!bytes) return false;
    ColourScheme scheme;
    scheme.name = entry.name;
    scheme.style = entry.order;
    ReadColours(*bytes, scheme);
    // The backgrounds follow the current skin; the price colours are fixed.
    auto& c = scheme.colours;
    if (colours) {
      c[0] = colours->GetColor(48);
      c[24] = c[28] = colours->GetColor(21);
      c[30] = colours->GetColor(29);
    }
    c[5] = 0xD6D6D6;
    c[8] = c[ColourScheme::kRise] = 0x38BC6C;
    c[9] = c[ColourScheme::kFall] = 0x5543FF;
    m_defaultSchemes.push_back(scheme);
  }
  if (!m_defaultSchemes.empty()) m_currentScheme.colours = m_defaultSchemes.front().colours;
  return true;
}

// --- Fonts and switches -------------------------------------------------------------------

namespace {

constexpr int kLargestFontPixels = 200;

bool ApplyFonts(const std::optional<BlobBytes>& bytes, LOGFONTW (&fonts)[CConfig::kFontCount]) {
  if (!bytes) return false;
  ByteReader r(*bytes);
  const std::size_t n = std::min<std::size_t>(bytes->size() / kFontBytes, CConfig::kFontCount);
  for (std::size_t i = 0; i < n; ++i) {
    fonts[i] = ReadLogFont(r);
    // A saved size no font dialog gives (a damaged blob) would draw text past every window.
    fonts[i].lfHeight = ClampSavedSize(fonts[i].lfHeight, -kLargestFontPixels, kLargestFontPixels);
    fonts[i].lfWidth = ClampSavedSize(fonts[i].lfWidth, 0, kLargestFontPixels);
  }
  fonts[9].lfHeight = -14;
  fonts[9].lfWeight = 400;
  return true;
}

}  // namespace

bool CConfig::LoadFonts() { return ApplyFonts(LoadUserConfigBlob(DB_CONFIG_FONT), m_fonts); }

bool CConfig::LoadDefaultFonts() { return ApplyFonts(LoadDefaultConfigBlob(DB_CONFIG_FONT), m_fonts); }

bool CConfig::SaveFonts() {
  ByteWriter w;
  for (const LOGFONTW& f : m_fonts) WriteLogFont(w, f);
  return SaveUserConfigBlob(DB_CONFIG_FONT, w.Data());
}

bool CConfig::LoadSwitches() {
  auto bytes = LoadUserConfigBlob(DB_CONFIG_SWITCH);
  if (!bytes) return false;
  ByteReader r(*bytes);
  const std::size_t n = std::min<std::size_t>(bytes->size() / 4, kSwitchCount);
  for (std::size_t i = 0; i < n; ++i) m_switches[i] = r.I32();
  // These switches cannot be turned off for good: a stored 0 comes back as 1.
  for (std::size_t i : {1, 6, 8, 12})
    if (i < n) m_switches[i] = 1;
  return true;
}

bool CConfig::SaveSwitches() {
  ByteWriter w;
  for (int v : m_switches) w.I32(v);
  return SaveUserConfigBlob(DB_CONFIG_SWITCH, w.Data());
}

// --- Indicator names ----------------------------------------------------------------------

bool CConfig::SaveIndicatorNames() {
  ByteWriter w;
  for (const CString& name : m_indicatorNames) w.FixedNarrow(SlotText(name), kNameSlotBytes);
  return SaveUserConfigBlob(DB_CONFIG_INDICATOR_NAME, w.Data());
}

bool CConfig::LoadIndicatorNames() {
  auto bytes = LoadUserConfigBlob(DB_CONFIG_INDICATOR_NAME);
  if (!bytes) return false;
  ByteReader r(*bytes);
  // A short blob gives only its complete slots; a slot without a zero ends with the slot.
  for (CString& name : m_indicatorNames) {
    if (!r.Need(kNameSlotBytes)) break;
    name = CString(GbkToWide(r.FixedNarrow(kNameSlotBytes)));
  }
  return true;
}

// --- Stored marker ------------------------------------------------------------------------

bool CConfig::CheckStoredMarker() {
  auto bytes = LoadUserConfigBlob(DB_CONFIG_STORED_MARKER);
  if (bytes && bytes->size() >= 4) {
    ByteReader r(*bytes);
    const int stored = r.I32();
    // No generation is numbered 0 or below: such a marker is damage, and the store with the user's
    // pages and lists is kept (its marker written anew), never deleted for it.
    if (stored > 0 && stored <= kCurrentMarker - 1) {
      m_nStoredMarker = m_nStoredMarkerCopy = kCurrentMarker;
      return true;
    }
    // A newer generation keeps its number.
    m_nStoredMarker = m_nStoredMarkerCopy = std::max(stored, kCurrentMarker);
  } else {
    // A database that never recorded a marker (new, or closed before a save) is kept.
    m_nStoredMarker = m_nStoredMarkerCopy = kCurrentMarker;
  }
  SaveStoredMarker();
  return false;
}

bool CConfig::SaveStoredMarker() {
  // Whatever this run writes is of the current generation, even if the check never ran.
  const int marker = std::max(m_nStoredMarker, kCurrentMarker);
  ByteWriter w;
  w.I32(marker);
  return SaveUserConfigBlob(DB_CONFIG_STORED_MARKER, w.Data());
}

// --- Accessors ----------------------------------------------------------------------------

const LOGFONTW& CConfig::GetFont(int index) const {
  return m_fonts[index >= 0 && index < kFontCount ? index : 0];
}

void CConfig::SetFont(int index, const LOGFONTW& font) {
  if (index >= 0 && index < kFontCount) m_fonts[index] = font;
}

int CConfig::GetSwitch(int index) const { return index >= 0 && index < kSwitchCount ? m_switches[index] : 0; }

void CConfig::SetSwitch(int index, int value) {
  if (index >= 0 && index < kSwitchCount) m_switches[index] = value;
}

CString CConfig::GetIndicatorName(int index) const {
  return index >= 0 && index < kIndicatorNameCount ? m_indicatorNames[index] : CString();
}

void CConfig::SetIndicatorName(int index, const CString& name) {
  if (index >= 0 && index < kIndicatorNameCount) m_indicatorNames[index] = name;
}

// --- Quote-column sets and watch lists ----------------------------------------------------

void CConfig::SaveColumnSets() { SaveMarketLists(); }

void CConfig::LoadColumnSets() {
  for (int type = DB_CONFIG_COLUMNS_K8; type <= DB_CONFIG_COLUMNS_DEFAULT; ++type) LoadMarketList(type);
}

int CConfig::LoadWatchLists() { return ::LoadWatchLists() ? 1 : 0; }
