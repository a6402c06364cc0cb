// CConfig's hot keys and K-line period order: the stored tables, the defaults of a first login,
// the names in the interface language, and the two look-ups of the key filter and the wizard.
#include <algorithm>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/StoredBlobs.h"
#include "platform/lexora/TextRes.h"
#include "platform/storvik/StorvikTypes.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

namespace {

constexpr int kHotKeyBytes = 124;  // id, 20 + 40 UTF-16 units
constexpr int kPeriodBytes = 8;    // code, shown
constexpr int kNewOrderId = 37;

struct DefaultHotKey {
  int id;
  const char16_t* keys;
};

// The table of a first login, in its order.
constexpr DefaultHotKey kDefaultHotKeys[] = {
    {1, u"0+ENTER"},  {50, u"CTRL+1"},  {2, u"1+ENTER"},  {3, u""},         {4, u"2+ENTER"},  {5, u"3+ENTER"},
    {6, u"4+ENTER"},  {7, u"5+ENTER"},  {8, u""},         {9, u""},         {10, u"6+ENTER"}, {11, u"7+ENTER"},
    {12, u"8+ENTER"}, {13, u"D+ENTER"}, {51, u"CTRL+2"},  {16, u"CTRL+O"},  {17, u"ALT+1"},   {18, u"ALT+2"},
    {19, u"ALT+3"},   {20, u"ALT+4"},   {21, u"ALT+5"},   {22, u"CTRL+N"},  {23, u"CTRL+Q"},  {25, u"CTRL+R"},
    {27, u"CTRL+F"},  {28, u"CTRL+J"},  {29, u"CTRL+X"},  {30, u"F5"},      {33, u"F7"},      {34, u"F8"},
    {35, u"F9"},      {40, u"F11"},     {37, u"F4"},      {38, u"F12"},     {39, u"F3"},      {45, u"F2"},
    {53, u"ALT+F4"},  {49, u"ESC"},     {54, u"CTRL+S"},
};

// Ids added after the first table; every stored table gets those it lacks.
constexpr DefaultHotKey kLaterHotKeys[] = {{54, u"CTRL+S"}, {55, u"HOME"}, {56, u"END"}, {57, u"SHIFT+F8"}};

// The language-table text of each id from 1 to 58; 0 where the name is built otherwise.
constexpr UINT kHotKeyTextIds[59] = {
    0,
    2020, 2021, 2073, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033, 2034,  // 1-16
    0,    0,    0,    0,    0,                                                                     // 17-21
    2040, 2041, 2042, 2072, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052, 2053,        // 22-36
    0,                                                                                               // 37
    341,  2056, 342,  2058, 2059, 2060, 2067, 340,  2069, 2070, 2071, 4159,                          // 38-49
    50101, 50103, 50102, 50119, 50255, 50257, 50258, 50266, 60045,                                   // 50-58
};

struct DefaultPeriod {
  int code;
  int shown;
};

constexpr DefaultPeriod kDefaultPeriods[] = {{0, 0},  {35, 1}, {36, 1}, {1, 1},  {2, 1},  {3, 1},  {4, 1}, {37, 1},
                                             {38, 1}, {5, 1},  {6, 1},  {7, 1},  {16, 0}, {17, 0}, {15, 0}};

CString StoreText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

// The display name of a hot-key id; false for an id without one (its name stays as it is).
bool HotKeyName(int id, CString& name) {
  if (id == 17) name = StoreText(7166);
  else if (id >= 18 && id <= 21) name = FormatString(u"+%d", id - 17) + StoreText(7168);
  else if (id == kNewOrderId) name = StoreText(61070);
  else if (id >= 1 && id <= 58) name = LoadLangString(kHotKeyTextIds[id]);
  else return false;
  return true;
}

CString PeriodName(int code) {
  switch (code) {
    case 0: return LoadLangString(2020);
    case 1: return LoadLangString(2022);
    case 2: return LoadLangString(2023);
    case 3: return LoadLangString(2024);
    case 4: return LoadLangString(6119);
    case 5: return LoadLangString(2028);
    case 6: return LoadLangString(2029);
    case 7: return LoadLangString(2030);
    case 15: return LoadLangString(50264);
    case 16: return LoadLangString(2033);
    case 17: return LoadLangString(50263);
    case 35: return LoadLangString(2021);
    case 36: return LoadLangString(2073);
    case 37: return u"120" + LoadLangString(50265);
    case 38: return u"240" + LoadLangString(50265);
    default: return LanguageText(u"未知周期", u"未知週期", u"Unknown period");
  }
}

// Copies `text` into a zero-terminated field, cut so that a surrogate pair stays whole.
template <std::size_t N>
void SetField(char16_t (&field)[N], const std::u16string& text) {
  std::size_t n = std::min(text.size(), N - 1);
  if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(text.begin(), n, field);
}

std::shared_ptr<HotKeyItem> MakeItem(int id, const CString& name, const CString& keys) {
  auto item = std::make_shared<HotKeyItem>();
  item->id = id;
  SetField(item->name, name.Str());
  SetField(item->keys, keys.Str());
  return item;
}

}  // namespace

// --- Hot keys -----------------------------------------------------------------------------

void CConfig::LoadHotKeys() {
  // A list handed out earlier keeps its items; only this list lets go of them.
  m_hotKeys.clear();
  if (auto bytes = LoadUserConfigBlob(DB_CONFIG_HOT_KEY)) {
    ByteReader r(*bytes);
    // A short record at the end is left out.
    while (r.Need(kHotKeyBytes)) {
      const int id = r.I32();
      const CString name = r.FixedWide(20);
      const CString keys = r.FixedWide(40);
      m_hotKeys.push_back(MakeItem(id, name, keys));
    }
  }
  const bool hasNewOrder =
      std::any_of(m_hotKeys.begin(), m_hotKeys.end(), [](const auto& item) { return item->id == kNewOrderId; });
  if (!hasNewOrder) {
    if (!m_hotKeys.empty()) {
      m_hotKeys.push_back(MakeItem(kNewOrderId, u"新订单", u"F4"));
    } else {
      for (const DefaultHotKey& k : kDefaultHotKeys) m_hotKeys.push_back(MakeItem(k.id, CString(), k.keys));
    }
  }
  for (const DefaultHotKey& k : kLaterHotKeys) AddHotKeyIfMissing(k.id, k.keys);
}

bool CConfig::SaveHotKeys() {
  ByteWriter w;
  for (const auto& item : m_hotKeys) {
    w.I32(item->id);
    for (char16_t c : item->name) w.U16(c);
    for (char16_t c : item->keys) w.U16(c);
  }
  return SaveUserConfigBlob(DB_CONFIG_HOT_KEY, w.Data());
}

int CConfig::FindHotKeyId(const CString& text) const {
  if (text.IsEmpty()) return 0;
  CString wanted = text;
  wanted.MakeUpper();
  for (const auto& item : m_hotKeys) {
    CString keys(item->keys), name(item->name);
    if (keys.MakeUpper() == wanted || name.MakeUpper() == wanted) return item->id;
  }
  return 0;
}

void CConfig::ListEnterHotKeys(HotKeyList& out, const CString& typed) const {
  out.clear();
  for (const auto& item : m_hotKeys) {
    CString keys(item->keys);
    keys.MakeUpper();
    const int p = keys.Find(u"ENTER");
    if (p <= 0) continue;
    // The text before the "+" that joins the prefix to ENTER.
    const CString prefix = p >= 2 ? keys.Left(p - 1) : CString();
    if (prefix == u"CTRL" || prefix == u"ALT" || prefix == u"SHIFT") continue;
    if (prefix.Find(typed.GetString()) >= 0) out.push_back(item);  // "" is in every prefix
  }
}

// --- Period order -------------------------------------------------------------------------

void CConfig::LoadPeriodOrder() {
  m_periodOrder.clear();
  if (auto bytes = LoadUserConfigBlob(DB_CONFIG_PERIOD_ORDER)) {
    ByteReader r(*bytes);
    while (r.Need(kPeriodBytes)) {
      PeriodItem item;
      item.code = r.I32();
      item.shown = r.I32();
      m_periodOrder.push_back(item);
    }
  }
  if (m_periodOrder.empty())
    for (const DefaultPeriod& p : kDefaultPeriods) m_periodOrder.push_back(PeriodItem{p.code, p.shown, CString()});
}

bool CConfig::SavePeriodOrder() {
  if (m_periodOrder.empty()) return false;
  ByteWriter w;
  for (const PeriodItem& item : m_periodOrder) {
    w.I32(item.code);
    w.I32(item.shown);
  }
  return SaveUserConfigBlob(DB_CONFIG_PERIOD_ORDER, w.Data());
}

// --- Names --------------------------------------------------------------------------------

void CConfig::ApplyLanguageTexts() {
  ReapplySymbolNameMode(GetCurrentLanguage());
  for (const auto& item : m_hotKeys) {
    CString name;
    if (HotKeyName(item->id, name)) SetField(item->name, name.Str());
  }
  for (PeriodItem& item : m_periodOrder) item.name = PeriodName(item.code);
}
