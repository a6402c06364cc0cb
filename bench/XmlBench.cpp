// The market-data side asks the trading calendar for a day boundary per K-line bar, and the chart
// reads drawn-line files of many elements; both are measured here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/TradingCalendar.h"
#include "core/XmlDocument.h"

namespace {

// Only `id` differs between elements. The `&lt;` and `&gt;` in `text` put escaped characters in
// the input as well as plain ones.
CString DrawnLines(int n) {
  CString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  for (int i = 0; i < n; ++i)
    text.AppendFormat(u"<DrawLine id=\"%d\" type=\"3\" x1=\"1718494200\" y1=\"2345.67\" x2=\"1718497800\" "
                      u"y2=\"2351.20\" color=\"255\" text=\"&lt;line&gt;\"/>\r\n",
                      i);
  return text;
}

// A calendar of every group with one day per weekday, written under a temporary program folder.
const CTradingCalendar& Calendar() {
  // The static's initialiser runs on the first call only, and later calls return the same
  // calendar. The file is needed just while `LoadTimeZones` runs, so the folder is gone before any
  // lookup is timed.
  static CTradingCalendar cal = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vrm2-bench-XXXXXX").string();
    // `mkdtemp` writes the chosen name over the trailing X characters, so it needs the writable
    // buffer of `tmpl`.
    std::string home = ::mkdtemp(tmpl.data());
    ::setenv("VRM2_HOME", home.c_str(), 1);
    std::filesystem::create_directories(home + "/config");
    std::ofstream out(home + "/config/gamename.xml", std::ios::binary);
    out << "<TIMEZONE>";
    for (const char* season : {"WINTER", "SUMMER"}) {
      out << "<" << season << ">";
      for (int g = 0; g < CTradingCalendar::kGroupCount; ++g) {
        std::string name = CString(CTradingCalendar::GroupName(g)).ToUtf8();
        out << "<" << name << " code=\"EURUSD,GBPUSD,USDJPY,AUDUSD,XAUUSD,XAGUSD,USDCNH,USDX\">";
        for (int w = 0; w < 7; ++w)
          out << "<day week=\"" << w << "\" UPTREND=\"06:00:00\" UPTREND2=\"06:00:00\" open=\"06:00:00\" close=\"05:59:00\"/>";
        out << "</" << name << ">";
      }
      out << "</" << season << ">";
    }
    out << "<HISTORY time=\"1704067200\"/></TIMEZONE>";
    // Closed before loading, because text still in the stream's buffer would be absent from the
    // file the calendar reads.
    out.close();
    CTradingCalendar c;
    c.LoadTimeZones(0);
    std::filesystem::remove_all(home);
    return c;
  }();
  return cal;
}

}  // namespace

static void BM_ParseDrawnLines(benchmark::State& state) {
  CString text = DrawnLines(int(state.range(0)));
  for (auto _ : state) {
    // Built anew in each pass, so the time covers construction from the text as well as the walk
    // over it.
    CXmlDocument xml(text);
    int n = 0;
    // Each search resumes from the element found last, and a result of 0 ends the walk.
    for (int i = xml.FindElementUnder(0, 0, u"DrawLine"); i; i = xml.FindElementUnder(0, i, u"DrawLine")) {
      benchmark::DoNotOptimize(xml.GetAttribute(u"y2"));
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * text.GetLength() * 2);
}
BENCHMARK(BM_ParseDrawnLines)->Arg(10)->Arg(500);

static void BM_BuildDrawnLines(benchmark::State& state) {
  for (auto _ : state) {
    CXmlDocument xml(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    for (int i = 0; i < state.range(0); ++i) {
      // The element has to be added before its attributes, which are set at the document's current
      // position.
      xml.AddElement(u"DrawLine");
      xml.SetAttribute(xml.GetCurrentPos(), u"id", FormatString(u"%d", i));
      xml.SetAttribute(xml.GetCurrentPos(), u"y1", u"2345.67");
    }
    benchmark::DoNotOptimize(xml.GetDoc());
  }
}
BENCHMARK(BM_BuildDrawnLines)->Arg(10)->Arg(500);

static void BM_SummerDayBoundary(benchmark::State& state) {
  // Fetched before the loop to keep writing and loading the calendar out of the timing.
  const CTradingCalendar& cal = Calendar();
  const CString codes[] = {u"XAUUSD", u"USOil", u"HK50", u"UNKNOWN"};
  int i = 0, uh, um, u2h, u2m;
  for (auto _ : state) {
    // `i & 3` relies on there being exactly four codes. At i = 9 it picks "USOil" with day 2, and
    // 28 passes cover every pairing of code and day. Of the four, only "XAUUSD" is in the code
    // list that `Calendar` writes.
    cal.GetSummerDayBoundary(codes[i & 3], i % 7, uh, um, u2h, u2m);
    ++i;
    benchmark::DoNotOptimize(uh + um + u2h + u2m);
  }
}
BENCHMARK(BM_SummerDayBoundary);
