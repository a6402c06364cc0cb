// The quote grid's cell writers: one quote of the current rows into one grid row, by the quote's
// product family, with texts, colours, fonts, backgrounds and flashes per column key, and the
// table of the last bid/ask move of each code.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/ColorManager.h"
#include "controls/TradeRecordHelpers.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/PriceColor.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "quoteboard/GridManager.h"
#include "quoteboard/QuoteBoardTrading.h"
#include "trading/TradeDataReader.h"

namespace {

// The three bytes are equal, so the colour is the same in RGB and BGR order. It marks rows without
// data and bid/ask cells whose code has no remembered move.
constexpr COLORREF kGrey = 0x7F7F7F;
constexpr UINT kHugePriceText = 33634;   // family 2: a price of 1e9
constexpr UINT kStateOneText = 33677;    // family 3, key 1046
constexpr UINT kStateOtherText = 33678;

// The process-wide last-written volume of each family writer's volume columns; -1 at start.
// Shared by every quote board of the process (UI thread only).
struct VolumeMemory {
  // keys[i] and last[i] belong together. A column key that is not listed here has no memory and
  // gets the unchanged colour.
  int keys[3];
  float last[3];
};
// The index is the family less one: family 1 remembers keys 6, 7 and 13, families 2 and 3 keys 6,
// 7 and 533. Families 2 and 3 have the same keys but separate memories, so a row of one does not
// affect the colours of the other.
VolumeMemory g_volumes[3] = {{{6, 7, 13}, {-1, -1, -1}}, {{6, 7, 533}, {-1, -1, -1}}, {{6, 7, 533}, {-1, -1, -1}}};
// The common cell font of the program's grids.
bool g_commonFontSet = false;
LOGFONTW g_commonFont{};

// The font is looked up once and then served from the copy. The flag is set whether or not a font
// was found, so the next look-up comes after ResetSharedWriterState.
const LOGFONTW& CommonCellFont() {
  if (!g_commonFontSet) {
    if (CFont* font = CPublicDraw::GetInstance()->GetFont(2)) font->GetLogFont(&g_commonFont);
    g_commonFontSet = true;
  }
  return g_commonFont;
}

// The palette is asked on each call and nothing is kept, so colours follow the colour manager's
// current state at the next write of a row.
COLORREF GridManagerWritersPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
bool RedIsUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0; }

// The value of the quote record at a byte offset (the record is plain bytes, 136 of them).
float At(const MarketItem& item, int offset) {
  // The cast to MarketItemNumbers comes before the byte arithmetic, because offsets count from
  // that base part and not from the start of MarketItem. Copying the bytes avoids reading a float
  // through a pointer of another type. With 136 bytes in the record, 132 is the highest offset
  // that may be passed.
  float v = 0;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(static_cast<const MarketItemNumbers*>(&item)) + offset,
              sizeof v);
  return v;
}

// Zero: within 1e-5 of 0 after rounding to 4 decimals.
bool IsZero(float v) { return std::fabs(RoundFloat(4, v) - RoundFloat(4, 0.0f)) <= 1e-5f; }

// The record holds fractions, so 0.0123 becomes "1.23%". A missing value is caught before the
// multiplication and shown as dashes.
CString Percent(float v) {
  if (IsNoValue(v)) return u"---";
  CString text;
  text.Format(u"%.2f%%", double(v) * 100.0);
  return text;
}

CString TimeText(DWORD t) {
  // Both 0 and all bits set stand for no time. Any other value is split into parts; month and day
  // are written without leading zeros, the clock parts with two digits.
  if (t == 0 || t == 0xFFFFFFFFu) return u"---";
  DateParts parts;
  SplitZoneTime(__int64(t), &parts);
  CString text;
  text.Format(u"%d-%d-%d %02d:%02d:%02d", parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
  return text;
}

// The old text of a cell as a number, "---" counting as 0.
double OldValue(const CString& text) { return text == u"---" ? 0.0 : std::atof(text.ToUtf8().c_str()); }

}  // namespace

void CGridManager::ResetSharedWriterState() {
  for (VolumeMemory& memory : g_volumes)
    for (float& v : memory.last) v = -1;
  // Clearing the flag is enough: the next common row reads the font into the copy again.
  g_commonFontSet = false;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void CGridManager::WriteRow(int row, int itemIndex, int family) {
  // The index is checked against the page's capacity, not against the number of filled items. An
  // item without data is therefore written too, and the writers recognise it by its precedence of
  // 0.
  if (!m_pGrid || itemIndex < 0 || itemIndex >= MarketItemPage::kCapacity) return;
  const bool known = family == 1 || family == 2 || family == 3 || family == 4 || family == 8;
  // Column 0 carries the code: the selection and the row look-ups read it there.
  if (known) m_pGrid->SetItemData(row, 0, m_pRows->items[itemIndex].codeId);
  switch (family) {
    case 1: WriteRowFamily1(row, itemIndex); break;
    case 2: WriteRowFamily2(row, itemIndex); break;
    case 3: WriteRowFamily3(row, itemIndex); break;
    case 4:
    case 8: WriteRowGeneric(row, itemIndex); break;
    default: break;
  }
  m_pGrid->RedrawRow(row);
}

// ---------------------------------------------------------------------------------------------
// Families 1, 2 and 3

namespace {

// What the three family writers share for one row.
struct FamilyRow {
  // The members refer to the grid, the item and the volume memory without owning them, so a
  // FamilyRow is built for one row and must not outlive the call that writes it.
  CGridCtrl& grid;
  int row;
  const MarketItem& item;
  bool hasData;
  int digits;
  VolumeMemory& volumes;

  void Set(int col, const CString& text, COLORREF colour) {
    grid.SetItemText(row, col, text.GetString());
    grid.SetItemFgColour(row, col, colour);
  }
  // A row without data turns grey whatever colour the column would have; the writers pass nearly
  // all their colours through here so that the rule sits in one place.
  COLORREF Coloured(COLORREF c) const { return hasData ? c : kGrey; }
  CString Price(float v) const {
    CString text;
    FormatFloatOrDash(text, digits, v, false);
    return text;
  }
  // Prices are coloured against the item's own previous close, not against the price written
  // before. The flash of the last price is what shows a move between two writes.
  COLORREF PriceColour(float v) const { return Coloured(GetPriceColor(2, v, item.prevClose)); }
  // The volume colour against what the writer wrote last in that column, whatever the row.
  COLORREF VolumeColour(int key, float v, COLORREF unchanged, COLORREF changed) {
    // Finds the place of the key among the three remembered columns; reaching 3 means the key is
    // not remembered.
    int slot = 0;
    while (slot < 3 && volumes.keys[slot] != key) ++slot;
    if (slot == 3) return unchanged;
    // Leaving before the memory is touched keeps a row without data from replacing the last real
    // volume.
    if (!hasData) return kGrey;
    float& last = volumes.last[slot];
    // A last value of -1 means nothing was written yet, so the first volume counts as unmoved.
    // After that the values are compared at 4 decimals: 12.5 followed by 12.50001 is unmoved, 12.5
    // followed by 13 is moved. Because the memory is per column and not per row, two rows with
    // volumes 100 and 250 written one after the other give the second the changed colour.
    const bool moved = last != -1 && std::fabs(RoundFloat(4, v) - RoundFloat(4, last)) > 1e-5f;
    last = v;
    return moved ? changed : unchanged;
  }
};

}  // namespace

// Walks the grid's columns and chooses the text and colour by each column's key, so the user's
// column order does not matter here. Values without a named field are read with At by byte offset;
// the same offset can mean a different column in families 2 and 3, so offsets must not be carried
// over between the writers.
void CGridManager::WriteRowFamily1(int row, int itemIndex) {
  const MarketItem& item = m_pRows->items[itemIndex];
  FamilyRow r{*m_pGrid, row, item, item.precedence != 0, GetSymbolDigits(item.codeId), g_volumes[0]};
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    // Without a header cell the column is filled with dashes and its key is not asked for.
    if (!m_pGrid->GetCell(m_pGrid->headerRow, c)) {
      r.Set(c, u"---", r.Coloured(m_clrText));
      continue;
    }
    const int key = ColumnKey(c);
    CString text;
    switch (key) {
      case 0: r.Set(c, item.code, r.Coloured(m_clrName)); break;
      case 8: r.Set(c, item.name, r.Coloured(m_clrName)); break;
      case 1: {
        // The old text must be read before Set replaces it, as it is the sole record of the price
        // shown before. Dashes count as 0, so the first price in a freshly prepared row, say 1.25
        // after "---", differs by 1.25 and flashes. A zero price or a row without data does not
        // flash.
        const double old = OldValue(m_pGrid->GetItemText(row, c));
        const bool zero = IsZero(item.last);
        r.Set(c, zero ? CString(u"---") : r.Price(item.last), r.PriceColour(item.last));
        if (r.hasData && !zero && std::fabs(item.last - old) > 1e-6) m_pGrid->SetItemFlash(row, c);
        break;
      }
      case 2:
      case 3: {
        const float v = key == 2 ? item.buyPrice : item.sellPrice;
        m_pGrid->SetItemChanged(row, c);
        r.Set(c, IsZero(v) ? CString(u"---") : r.Price(v), r.PriceColour(v));
        m_pGrid->SetItemFont(row, c, &m_fontPrice);
        break;
      }
      case 4:
        // A change needs a last price to refer to, so it is dashed when either is zero. The colour
        // still comes from the sign of the change.
        if (IsZero(item.last) || IsZero(item.change)) {
          r.Set(c, u"---", r.Coloured(GetSignColor(item.change)));
        } else {
          FormatFloatOrDash(text, r.digits, item.change, true);
          r.Set(c, text, r.Coloured(GetSignColor(item.change)));
        }
        break;
      case 5: r.Set(c, TimeText(item.time), r.Coloured(m_clrTime)); break;
      case 6:
        FormatVolume(text, item.curVolume);
        r.Set(c, text, r.VolumeColour(6, item.curVolume, m_clrVolume, m_clrVolumeChanged));
        break;
      case 7:
        FormatVolume(text, item.volume);
        r.Set(c, text, r.VolumeColour(7, item.volume, m_clrVolume, m_clrVolumeChanged));
        break;
      case 9:
      case 10:
      case 11: {
        const float v = key == 9 ? item.open : (key == 10 ? item.high : item.low);
        r.Set(c, IsZero(v) ? CString(u"---") : r.Price(v), r.PriceColour(v));
        break;
      }
      // The previous close is compared with itself, which gives it the colour GetPriceColor has
      // for equal prices.
      case 12: r.Set(c, r.Price(item.prevClose), r.Coloured(GetPriceColor(2, item.prevClose, item.prevClose))); break;
      case 13:
        FormatVolumeOrDash(text, item.amount);
        r.Set(c, text, r.VolumeColour(13, item.amount, m_clrVolume, m_clrVolumeChanged));
        break;
      case 14: {
        const float v = At(item, 76);
        // The percentage is dashed as well when there is no last price, even if the record carries
        // a value for it.
        const bool dash = IsZero(item.last) || IsZero(v);
        r.Set(c, dash ? CString(u"---") : Percent(v), r.Coloured(GetSignColor(v)));
        break;
      }
      case 17: {
        const float v = At(item, 80);
        text = IsZero(item.prevClose) ? CString(u"---") : Percent(v);
        // The finished text is tested here, so dashes are grey whether they came from a zero
        // previous close or from a missing value.
        r.Set(c, text, r.hasData && text != u"---" ? GetSignColor(v) : kGrey);
        break;
      }
      case 18: FormatVolume(text, item.valueB), r.Set(c, text, r.Coloured(m_clrText2)); break;
      case 19: FormatVolume(text, item.valueA), r.Set(c, text, r.Coloured(m_clrText2)); break;
      case 26: text.Format(u"%d", item.row), r.Set(c, text, r.Coloured(m_clrTime)); break;
      case 276:
      case 279: {
        const float v = At(item, key == 276 ? 72 : 68);
        if (IsNoValue(v)) text = u"---";
        else text.Format(u"%.2f", double(v));
        r.Set(c, text, r.Coloured(m_clrText));
        break;
      }
      case 277: {
        const float v = At(item, 112);
        if (IsZero(v)) text = u"---";
        else text.Format(u"%.2f", double(v));
        r.Set(c, text, r.Coloured(m_clrText));
        break;
      }
      case 280:
      case 281: {
        const float v = At(item, key == 280 ? 104 : 108);
        r.Set(c, r.Price(v), r.PriceColour(v));
        break;
      }
      default: r.Set(c, u"---", r.Coloured(m_clrText)); break;
    }
  }
}

void CGridManager::WriteRowFamily2(int row, int itemIndex) { WriteRowFamily23(row, itemIndex, 2); }

void CGridManager::WriteRowFamily3(int row, int itemIndex) { WriteRowFamily23(row, itemIndex, 3); }

// Families 2 and 3 differ in a few keys only.
void CGridManager::WriteRowFamily23(int row, int itemIndex, int family) {
  const bool family2 = family == 2;
  const MarketItem& item = m_pRows->items[itemIndex];
  // The memory is chosen by family: entry 1 for family 2, entry 2 for family 3.
  FamilyRow r{*m_pGrid, row, item, item.precedence != 0, GetSymbolDigits(item.codeId), g_volumes[family2 ? 1 : 2]};
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    if (!m_pGrid->GetCell(m_pGrid->headerRow, c)) {
      r.Set(c, u"---", r.Coloured(m_clrText));
      continue;
    }
    const int key = ColumnKey(c);
    CString text;
    switch (key) {
      case 0: r.Set(c, item.code, r.Coloured(m_clrName)); break;
      case 8: r.Set(c, item.name, r.Coloured(m_clrName)); break;
      case 1: {
        // As in family 1, the shown text has to be read before it is overwritten, or the flash
        // test would compare the price with itself.
        const double old = OldValue(m_pGrid->GetItemText(row, c));
        const bool zero = IsZero(item.last);
        r.Set(c, zero ? CString(u"---") : r.Price(item.last), r.PriceColour(item.last));
        if (r.hasData && !zero && std::fabs(item.last - old) > 1e-6) m_pGrid->SetItemFlash(row, c);
        break;
      }
      case 2:
      case 3: {
        const float v = key == 2 ? item.buyPrice : item.sellPrice;
        m_pGrid->SetItemChanged(row, c);
        // The order of the tests matters: zero gives dashes first, then family 2 replaces a price
        // of 1e9 by a word, and what is left is formatted as a price. In family 3 the value 1e9 is
        // shown as an ordinary price.
        if (IsZero(v)) text = u"---";
        else if (family2 && std::fabs(RoundFloat(4, v) - RoundFloat(4, 1e9f)) <= 1e-5f) text = LoadLangString(kHugePriceText);
        else text = r.Price(v);
        r.Set(c, text, r.PriceColour(v));
        m_pGrid->SetItemFont(row, c, &m_fontPrice);
        break;
      }
      case 4:
        if (IsZero(item.last) || IsZero(item.change)) {
          r.Set(c, u"---", r.Coloured(GetSignColor(item.change)));
        } else {
          FormatFloatOrDash(text, r.digits, item.change, true);
          r.Set(c, text, r.Coloured(GetSignColor(item.change)));
        }
        break;
      case 5: r.Set(c, TimeText(item.time), r.Coloured(m_clrTime)); break;
      case 6:
        FormatVolume(text, item.curVolume);
        r.Set(c, text, r.VolumeColour(6, item.curVolume, m_clrVolume, m_clrVolumeChanged));
        break;
      case 7:
        FormatVolumeOrDash(text, item.volume);
        r.Set(c, text, r.VolumeColour(7, item.volume, m_clrVolume, m_clrVolumeChanged));
        break;
      case 9:
      case 10:
      case 11: {
        const float v = key == 9 ? item.open : (key == 10 ? item.high : item.low);
        r.Set(c, IsZero(v) ? CString(u"---") : r.Price(v), r.PriceColour(v));
        break;
      }
      case 14: {
        // In family 2 this percentage and the one of key 17 lie 8 bytes further on than in family
        // 3: 84 and 88 against 76 and 80.
        const float v = At(item, family2 ? 84 : 76);
        const bool dash = IsZero(item.last) || IsZero(v);
        r.Set(c, dash ? CString(u"---") : Percent(v), r.Coloured(GetSignColor(v)));
        break;
      }
      case 17: {
        const float v = At(item, family2 ? 88 : 80);
        text = IsZero(item.prevClose) ? CString(u"---") : Percent(v);
        r.Set(c, text, r.hasData && text != u"---" ? GetSignColor(v) : kGrey);
        break;
      }
      case 18: FormatVolume(text, item.valueB), r.Set(c, text, r.Coloured(m_clrText2)); break;
      case 19: FormatVolume(text, item.valueA), r.Set(c, text, r.Coloured(m_clrText2)); break;
      case 26: text.Format(u"%d", item.row), r.Set(c, text, r.Coloured(m_clrTime)); break;
      // For these families key 532 shows the previous close, which family 1 shows under key 12;
      // key 12 itself falls to the dashes below.
      case 532: r.Set(c, r.Price(item.prevClose), r.Coloured(GetPriceColor(2, item.prevClose, item.prevClose))); break;
      case 533: {
        // The same offset that family 1 prints as a plain number under key 276 is a volume here,
        // and it takes part in the volume memory through key 533.
        const float v = At(item, 72);
        FormatVolume(text, v);
        r.Set(c, text, r.VolumeColour(533, v, m_clrVolume, m_clrVolumeChanged));
        break;
      }
      case 534: {
        const float v = At(item, 64);
        r.Set(c, IsZero(v) ? CString(u"---") : r.Price(v), r.PriceColour(v));
        break;
      }
      case 1046:
        // The state exists for family 3. There a state word of 1 gives the first text and any
        // other value the second.
        if (family2) r.Set(c, u"---", r.Coloured(m_clrText));
        else r.Set(c, LoadLangString(item.stateWord == 1 ? kStateOneText : kStateOtherText), r.Coloured(m_clrName));
        break;
      default: r.Set(c, u"---", r.Coloured(m_clrText)); break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The common writer (families 4 and 8)

void CGridManager::WriteRowGeneric(int row, int itemIndex) {
  CGridCtrl& grid = *m_pGrid;
  // Not const, unlike in the other writers, because the column with key 30 writes the quick lot
  // back into the item.
  MarketItem& item = m_pRows->items[itemIndex];
  // The earlier quote is taken by position, not by code, so the bid/ask comparison below relies on
  // both pages holding the same product at this index.
  const MarketItem& before = m_pPrevRows->items[itemIndex];
  const bool hasData = item.precedence != 0;
  IQuoteBoardTrading& trading = QuoteBoardTrading();
  SymbolSearchItem info;
  trading.GetCodeTradeInfo(item.codeId, &info);
  const int digits = info.nDigits;
  ProductEntry* product = trading.FindProduct(item.codeId);
  // Null when the trading store has no product for the code or the product has no symbol. The
  // columns built from the symbol check it first, and a symbol that is not null also guarantees a
  // product.
  const VRM2_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
  const COLORREF plain = hasData ? GridManagerWritersPalette(98) : kGrey;
  const LOGFONTW& font = CommonCellFont();
  const bool white = CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin;
  // Rows alternate between two backgrounds by parity. The white skin uses fixed colours, other
  // skins use palette entries 97 and 94.
  const COLORREF rowBack = white ? (row % 2 == 0 ? 0xD6DED7 : 0xD1D1D1) : GridManagerWritersPalette(row % 2 == 0 ? 97 : 94);

  if (row >= 0 && row < grid.GetRowCount()) {
    // The scroll bars are worked out again after the height is set, as the total height of the
    // rows may have changed.
    grid.SetRowHeight(row, 30);
    grid.ResetScrollBars();
  }

  for (int c = 0; c < grid.GetColumnCount(); ++c) {
    const int key = ColumnKey(c);
    // Bid and ask are left out because their background carries the direction of the last move;
    // the row colour would wipe it before the code below could compare and keep it.
    if (key != 2 && key != 3) grid.SetItemBkColour(row, c, rowBack);
    grid.SetItemSelectedBkColour(row, c, GridManagerWritersPalette(100));
    // Each cell first gets the common font. The bid and ask cells replace it further down, so this
    // line has to stay ahead of the switch.
    grid.SetItemFont(row, c, &font);
    auto set = [&](const CString& text, COLORREF colour) {
      grid.SetItemText(row, c, text.GetString());
      grid.SetItemFgColour(row, c, colour);
    };
    if (!grid.GetCell(grid.headerRow, c)) {
      set(u"---", plain);
      continue;
    }
    CString text;
    switch (key) {
      case 0: set(AfterLastSlash(item.code), plain); break;
      case 8: {
        const CString symbolText = AfterLastSlash(item.code);
        // An empty code leaves the name cell blank, without a dictionary look-up and without item
        // data.
        if (symbolText.IsEmpty()) {
          grid.SetItemText(row, c, u"");
          break;
        }
        CodeDictItem entry;
        const int mode = CConfig::GetInstance()->GetSymbolNameMode();
        // The dictionary name follows the configured mode: 1 takes the Big5 name, 2 the English
        // one, anything else the default. A code missing from the dictionary shows the name
        // carried by the quote.
        if (CData::GetInstance()->GetDict()->GetOneDict(item.codeId, &entry)) {
          text = mode == 1 ? entry.strNameBig5 : (mode == 2 ? entry.strNameEn : entry.strName);
          // In mode 2 a symbol of type 2 shows its converted code instead of the dictionary name.
          // If the conversion fails, the part of the product's name after the slash is used; the
          // product cannot be null here because the symbol comes from it.
          if (mode == 2 && symbol && symbol->type == 2) {
            CString converted;
            if (ConvertFuturesCode(&converted, symbolText)) text = converted;
            else text = AfterLastSlash(CString(product->name));
          }
        } else {
          text = item.name;
        }
        set(text, plain);
        // The name cell carries the code too, in addition to column 0, which WriteRow fills.
        grid.SetItemData(row, c, item.codeId);
        break;
      }
      case 1: {
        // Read before the new text is set. Unlike in families 1 to 3, an empty old cell does not
        // flash, while dashes still count as 0 and can.
        const CString old = grid.GetItemText(row, c);
        FormatPriceOrDash(false, text, digits, item.last);
        set(text, hasData ? GetPriceColor(2, item.last, item.prevClose) : kGrey);
        if (hasData && !old.IsEmpty() && std::fabs(item.last - OldValue(old)) > 1e-6) grid.SetItemFlash(row, c);
        break;
      }
      case 2:
      case 3: {
        const float v = key == 2 ? item.buyPrice : item.sellPrice;
        const float reference = key == 2 ? before.buyPrice : before.sellPrice;
        if (CGridCellBase* cell = grid.GetCell(row, c)) cell->SetBitmapBackground(FALSE);
        FormatPriceOrDash(false, text, digits, v);
        set(text, GridManagerWritersPalette(105));
        // Replaces the common font given to the cell at the top of the loop.
        grid.SetItemFont(row, c, &m_fontPrice);
        // Leaving here keeps the mark of the code as it was, so a gap in the data does not erase
        // the last known direction.
        if (!hasData) {
          grid.SetItemBkColour(row, c, kGrey);
          break;
        }
        // A result of 0 is taken as no move. With 4 digits, a bid going from 1.1000 to 1.1002
        // colours the background and records mark 1; when the next page brings 1.1002 again, the
        // mark supplies the rise colour, so the cell does not fall back to grey between moves.
        const COLORREF moved = GetPriceColor(digits, v, reference);
        if (moved != 0) {
          grid.SetItemBkColour(row, c, moved);
          UpdateMark(item.codeId, digits, v, reference);
        } else {
          // There is one mark per code, shared by bid and ask. If the bid has just risen and the
          // ask stands still, the ask cell takes the rise colour as well, provided its column is
          // written after the bid's.
          const COLORREF kept = GetMarkColour(GetMark(item.codeId));
          if (grid.GetItemBkColour(row, c) != kept) grid.SetItemBkColour(row, c, kept);
        }
        break;
      }
      case 4:
        if (IsNoValue(item.change)) text = u"---";
        else FormatPriceOrDash(true, text, digits, item.change);
        set(text, GetSignColor(item.change));
        break;
      case 5: set(TimeText(item.time), GridManagerWritersPalette(98)); break;
      case 9:
        FormatPriceOrDash(false, text, digits, item.open);
        set(text, GetPriceColor(2, item.open, item.prevClose));
        break;
      case 12:
        FormatPriceOrDash(false, text, digits, item.prevClose);
        set(text, GetPriceColor(2, item.prevClose, item.prevClose));
        break;
      case 10:
      case 11: {
        const float v = key == 10 ? item.high : item.low;
        FormatPriceOrDash(false, text, digits, v);
        set(text, hasData ? GetPriceColorWithFlat(digits, v, item.prevClose) : GridManagerWritersPalette(98));
        break;
      }
      case 14: {
        text = Percent(At(item, 64));
        COLORREF colour = kGrey;
        if (hasData && text != u"---") {
          // The rounded text decides, not the value: 0.00004 is written as "0.00%" and gets the
          // neutral colour, although it is above zero. The leading minus is tested first, so a
          // negative text takes the fall colour even when its digits are zeros.
          bool allZero = true;
          for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] >= u'1' && text[i] <= u'9') allZero = false;
          if (text.Left(1) == u"-") colour = CColorManager::GetInstance()->GetFallColor(RedIsUp());
          else if (allZero) colour = GridManagerWritersPalette(174);
          else colour = CColorManager::GetInstance()->GetRiseColor(RedIsUp());
        }
        set(text, colour);
        break;
      }
      case 15:
      case 16:
        // These rates are printed as they are, without the factor of 100 that Percent applies, so
        // the symbol is expected to hold them in percent already.
        if (symbol) text.Format(u"%.2f%%", key == 15 ? symbol->saleRate : symbol->buyRate);
        else text = u"---";
        set(text, plain);
        break;
      case 17: {
        const float v = At(item, 68);
        text = Percent(v);
        set(text, hasData && text != u"---" ? GetSignColor(v) : kGrey);
        break;
      }
      case 21: {
        const std::uint32_t unit = symbol ? SymbolRecordGetUnit(*symbol) : 0;
        // A point finer than the quote's prices carry measures their noise, not the spread: the
        // spread is counted at the decimals both prices carry (a record of many decimals asks for more).
        const int measured = std::min(digits, std::min(DecimalsAFloatCarries(item.buyPrice), DecimalsAFloatCarries(item.sellPrice)));
        // One point is the symbol's unit at the last measured decimal. With unit 1 and 4 decimals
        // it is 0.0001, so prices of 1.1002 and 1.1000 give a spread of 2; with unit 10 the same
        // prices give 0.2.
        double point = double(unit) * std::pow(10.0, -measured);
        // Without a symbol the unit is 0. A point of 1 avoids the division by zero and leaves the
        // plain price difference as the spread.
        if (point <= 0) point = 1.0;
        const double spread = (RoundToDigits(item.buyPrice, measured) - RoundToDigits(item.sellPrice, measured)) / point;
        const int decimals = CountTensPower(std::int32_t(unit));
        CString format;
        // The number of decimals is known at run time, so the format is built first: 1 gives
        // "%.1f", which the next line applies to the spread.
        format.Format(u"%%.%df", decimals);
        text.Format(format.GetString(), spread);
        // A spread that is practically zero could be printed with a minus sign, which the test for
        // zeros below would not accept. Setting a plain zero text first lets that test shorten it
        // to "0".
        if (IsZeroAtDigits(decimals, spread, 1e-9)) text = u"0.00";
        bool onlyZeros = true;
        for (int i = 0; i < text.GetLength(); ++i)
          if (text[i] != u'0' && text[i] != u'.') onlyZeros = false;
        if (onlyZeros) text = u"0";
        set(text, plain);
        break;
      }
      case 26: text.Format(u"%d", item.row), set(text, plain); break;
      case 30:
        // The lot is shown when the product is known and may be traded. It is also stored in the
        // current row for later readers; otherwise the stored lot stays unchanged.
        if (product && trading.IsSymbolTradableByName(item.codeId, nullptr)) {
          text.Format(u"%.2f", product->defaultVolume);
          item.quickLot = product->defaultVolume;
        } else {
          text = u"---";
        }
        set(text, GridManagerWritersPalette(98));
        break;
      case 1536:
        if (symbol) {
          DateParts parts;
          // An end time of 0 is not split, so the text is then made of the initial values of
          // DateParts.
          if (symbol->endtime != 0) SplitZoneTime(symbol->endtime, &parts);
          text.Format(u"%d-%d-%d %02d:%02d:%02d", parts.year, parts.month, parts.day, parts.hour, parts.minute,
                      parts.second);
        } else {
          text = u"---";
        }
        set(text, plain);
        break;
      case 22: grid.SetItemText(row, c, u"---"); break;
      default: set(u"---", plain); break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Marks

void CGridManager::UpdateMark(int code, int digits, float value, float reference) {
  // The tolerance is one decimal finer than the prices: with 2 digits it is 0.001, so a step of
  // 0.01 counts as a move and float noise below it does not.
  const double tolerance = std::pow(10.0, -(digits + 1));
  int mark = 0;
  // A reference of zero or below is no earlier price, so a first quote, say from 0 to 1.25, is
  // recorded as mark 0 and not as a rise.
  if (reference >= tolerance) {
    if (value - reference > tolerance) mark = 1;
    else if (value - reference < -tolerance) mark = 2;
  }
  int used = 0;
  for (MarkEntry& entry : m_marks) {
    if (entry.code == 0) continue;
    ++used;
    if (entry.code == code) {
      // A mark of 0 overwrites too, so an entry may lose its direction but keeps its place in the
      // table.
      entry.mark = mark;
      return;
    }
  }
  // Entries are never freed: the ones in use are the first `used`. A full table takes no more.
  if (used < kMarkCount) m_marks[used] = MarkEntry{code, mark};
}

int CGridManager::GetMark(int code) const {
  // Free entries are skipped by their code of 0, so asking for code 0 gives 0 as well.
  for (const MarkEntry& entry : m_marks)
    if (entry.code != 0 && entry.code == code) return entry.mark;
  return 0;
}

// The table holds directions, not colours. The user's choice of rise and fall colours is read on
// each call, so a change of it applies to marks already recorded.
COLORREF CGridManager::GetMarkColour(int mark) const {
  if (mark == 1) return CColorManager::GetInstance()->GetRiseColor(RedIsUp());
  if (mark == 2) return CColorManager::GetInstance()->GetFallColor(RedIsUp());
  return kGrey;
}
