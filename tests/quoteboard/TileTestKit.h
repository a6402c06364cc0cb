// What the tile and tile-board tests share: a program folder with fixture language tables, a
// tile host that records its tips, a tile whose colour set a test chooses and whose
// invalidations it records, and quote records.
#pragma once

#include <string>
#include <vector>

#include "ElementTestKit.h"
#include "QuoteBoardFakes.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "quoteboard/TradeCell.h"
#include "support/TempHome.h"

// Loads fixture tables ("t<id>" in the language table, "<id>:x" in Lexora) as language 0.
inline void LoadFixtureLanguage(const TempHome& home, const std::vector<int>& strings, const std::vector<int>& texts) {
  std::string table, lexora = "1\t1:x\n";
  for (int id : strings) table += std::to_string(id) + "\tt" + std::to_string(id) + "\n";
  for (int id : texts) lexora += std::to_string(id) + "\t" + std::to_string(id) + ":x\n";
  for (const char* lib : {"langGB", "langBig5", "langEn"}) {
    home.Write(std::string("lang/") + lib + "/strings.txt", table);
    home.Write(std::string("lang/") + lib + "/lexora.txt", lexora);
  }
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  CLangPublic::GetInstance()->SetLanguage(0);
}

struct TipCall {
  BOOL show;
  std::u16string text;
  RECT rc;
};

class TileHost : public ElementHost {
 public:
  void ShowTips(BOOL show, const CString& text, const RECT& rc) override { tips.push_back({show, text.Str(), rc}); }
  std::vector<TipCall> tips;
};

class TestCell : public CTradeCell {
 public:
  int GetColourSet() const override { return colourSet; }
  void InvalidateRect(const RECT* local, BOOL erase) override {
    if (local) invalidated.push_back(*local);
    CTradeCell::InvalidateRect(local, erase);
  }
  // Places the tile at (x, y) of its host, visible.
  void Place(int x, int y) {
    m_rect = {x, y, x + kWidth, y + kHeight};
    SetVisible(TRUE, TRUE);
  }
  int colourSet = 1;
  std::vector<RECT> invalidated;
};

// A filled quote of a product (the code packed from the first three letters of the text).
inline MarketItem MakeQuote(const std::string& text, double bid, double ask, double last = 0, double high = 0,
                            double low = 0, double prevClose = 0, DWORD time = 0, int directions = 0,
                            const char16_t* name = nullptr) {
  MarketItem item;
  item.codeId = FakeTrading::Code(text);
  item.code = CString(text);
  item.name = name ? CString(name) : CString(text);
  item.sellPrice = float(bid);
  item.buyPrice = float(ask);
  item.last = float(last);
  item.high = float(high);
  item.low = float(low);
  item.prevClose = float(prevClose);
  item.time = time;
  item.precedence = 1;
  item.valid = 1;
  item.tickDirections = directions;
  return item;
}
