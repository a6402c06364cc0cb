/*
 * Builds a fixed set of fonts from a table and lends them out by index through one process-wide
 * object. EnsureTradeDraw has to run before GetTradeDraw returns anything but null, and the object
 * keeps owning the fonts, so a borrowed pointer must not be deleted.
 */
#include "controls/TradeDraw.h"

#include <new>

namespace {

struct TradeDrawFontSpec {
  int height;
  int weight;
  BYTE underline;
  const char16_t* face;
};
constexpr TradeDrawFontSpec kTradeDrawFonts[CTradeDraw::kFontCount] = {
    {14, 400, 0, u"宋体"}, {14, 600, 0, u"宋体"}, {12, 400, 0, u"宋体"}, {26, 700, 0, u"Arial"},
    {12, 700, 1, u"宋体"}, {14, 700, 0, u"Arial"}, {14, 0, 0, u"Arial"},
};
constexpr BYTE kSongCharset = 136;
constexpr BYTE kArialCharset = 0;
constexpr BYTE kProofQuality = 2;
constexpr BYTE kPitchAndFamily = 32;

CTradeDraw* g_pTradeDraw = nullptr;

}  // namespace

CTradeDraw::CTradeDraw() {
  for (int i = 0; i < kFontCount; ++i) {
    const TradeDrawFontSpec& f = kTradeDrawFonts[i];
    // The charset follows from the face name alone: a new table row with any face other than this
    // one gets kArialCharset.
    const bool song = CString(f.face) == u"宋体";
    m_fonts[std::size_t(i)].CreateFont(f.height, 0, 0, 0, f.weight, 0, f.underline, 0,
                                       song ? kSongCharset : kArialCharset, 0, 0, kProofQuality, kPitchAndFamily,
                                       f.face);
  }
}

CTradeDraw::~CTradeDraw() = default;

CFont* CTradeDraw::GetFont(int, int index) {
  if (index < 0 || index >= kFontCount) return nullptr;
  return &m_fonts[std::size_t(index)];
}

void EnsureTradeDraw() {
  if (!g_pTradeDraw) g_pTradeDraw = new (std::nothrow) CTradeDraw;
}

CTradeDraw* GetTradeDraw() { return g_pTradeDraw; }
