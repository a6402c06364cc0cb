/*
 * Helpers that work through ports: the state switch asks the screen for a toggle interface and
 * ignores a null result, and the cancel looks up the dictionary entry first because the port wants
 * the product's type word.
 */
#include "intraday/TickListCommon.h"

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/ChartQuotePort.h"
#include "intraday/DisplayStateToggle.h"

void ToggleTickDetailState(const CVirtualScreen* screen) {
  if (IDisplayStateToggle* view = FindDisplayStateToggle(screen)) view->ToggleDisplayState();
}

void CancelProductTickRequest(int productId, int requestId) {
  CodeDictItem entry;
  IChartQuotePort& port = ChartQuotePort();
  if (port.GetOneDict(productId, &entry)) port.CancelMarketRequest(requestId, ProductTypeWord(entry), productId);
}

TickListFonts::TickListFonts(ICaptionStylePort& style) {
  const LOGFONTW headerLf = style.GetFont(5), timeLf = style.GetFont(2), valueLf = style.GetFont(3);
  header.CreateFontIndirect(&headerLf);
  time.CreateFontIndirect(&timeLf);
  value.CreateFontIndirect(&valueLf);
}
