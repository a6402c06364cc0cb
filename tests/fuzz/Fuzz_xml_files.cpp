// Fuzz target: the XML the program reads from outside or from the user's folder, each through the
// reader the program uses: the login's server-list reply, the swap-rate reply (walked as its window
// walks it), the trading calendar, the drawn-line and reference-line files, and the document index
// itself with every navigation step. The first byte picks the reader; the rest is UTF-8 bytes.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/TradingCalendar.h"
#include "core/XmlDocument.h"
#include "drawlines/DrawLineFile.h"
#include "fuzz/FuzzKit.h"
#include "kline/ReferenceLineFile.h"
#include "login/window/LoginChecks.h"

namespace {

// Every element reached by the navigation calls, with its attributes read; the index must stay
// inside the text.
void FuzzXmlWalk(CXmlDocument& xml) {
  const int count = xml.GetElementCount();
  const int length = xml.GetDoc().GetLength();
  for (int i = 1; i < count; ++i) {
    const XmlElementPos& e = xml.GetElementPos(i);
    if (e.start < 0 || e.length < 0 || e.start + e.length > length || e.parent < 0 || e.parent >= count ||
        e.next < 0 || e.next >= count || e.firstChild < 0 || e.firstChild >= count)
      std::abort();
  }
  int steps = 0;
  while (xml.FindElement() && ++steps < 4096) {
    xml.GetAttribute(u"Code");
    if (xml.IntoElement()) {
      while (xml.FindElement() && ++steps < 4096) xml.GetAttribute(u"price");
      xml.OutOfElement();
    }
    while (xml.FindChildElement() && ++steps < 4096) xml.GetAttribute(u"Type");
  }
}

void FuzzSwapReply(const CString& text) {
  CXmlDocument xml(text);
  if (!xml.FindElement(u"Result")) return;
  xml.GetAttribute(u"TotalCount");
  const int result = xml.GetCurrentPos();
  int rows = 0;
  for (int at = xml.FindElementUnder(result, 0, u"Swap"); at != 0 && ++rows < 4096;
       at = xml.FindElementUnder(result, at, u"Swap"))
    xml.GetAttribute(u"swap_long");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& home = fuzzkit::Home::Path();
  fuzzkit::Selected in;
  if (!fuzzkit::Select(data, size, 6, &in)) return 0;
  switch (in.which) {
    case 0: {
      CXmlDocument xml(CXmlDocument::Utf8ToUtf16(in.text));
      FuzzXmlWalk(xml);
      break;
    }
    case 1: ParseServerListReply(in.text, 0); break;
    case 2: FuzzSwapReply(CXmlDocument::Utf8ToUtf16(in.text)); break;
    case 3: {
      std::ofstream(home + "/config/gamename.xml", std::ios::binary | std::ios::trunc) << in.text;
      CTradingCalendar calendar;
      calendar.LoadTimeZones(0);
      int h = 0, m = 0, h2 = 0, m2 = 0;
      calendar.GetSummerDayBoundary(u"EURUSD", 1, h, m, h2, m2);
      break;
    }
    case 4: DrawLineFile::ParseText(CXmlDocument::Utf8ToUtf16(in.text), 0); break;
    default: ReferenceLineFile::ParseText(CXmlDocument::Utf8ToUtf16(in.text)); break;
  }
  return 0;
}
