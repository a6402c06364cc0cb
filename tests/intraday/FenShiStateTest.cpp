// The intraday chart's saved state: the stream's size and records, its replay into another
// window, the class snapshot, and damaged streams read within their bytes (this file also runs
// under AddressSanitizer).
#include <gtest/gtest.h>

#include <memory>

#include "FenShiTestKit.h"
#include "drawlines/DrawLineRecord.h"
#include "platform/win/ByteWriter.h"

namespace {

class FenShiStateTest : public FenShiTest {};

TEST_F(FenShiStateTest, TheStateStreamHasItsPredictedSizeAndReplaysFlagsAndMainIndicators) {
  AddFormula(u"MA1", u"A:C;", true, true);
  AddFormula(u"F1", u"A:C;");
  CFenShiWnd w;
  Host(w);
  w.SetPaneCount(2);
  w.SetIndicatorOverlay(TRUE);
  w.SetSubChartIndicator(u"MA1");
  w.m_bCrossCursor = TRUE;
  DrawLineItem line;
  line.type = 3;
  line.text = u"note";
  line.colours[0] = 0x123456;
  line.beginTime = 111;
  line.endPrice = 2351.5f;
  managers[2].m_lines.push_back(line);
  managers[0].m_lines.push_back(DrawLineItem{});

  for (BOOL lines : {FALSE, TRUE}) {
    // 160 + MA1 (2 × 3 + 18) + sub-panes F1 (2 × 2 + 22) and three empty (22 each) [+ the lines].
    const int expected = 160 + 24 + 26 + 66 + (lines ? (2 * 4 + 158) + 158 : 0);
    EXPECT_EQ(w.GetStateSize(lines), expected) << lines;
  }
  std::vector<std::uint8_t> full(std::size_t(w.GetStateSize(TRUE)) + 8, 0xEE);
  w.SaveState(full.data());
  EXPECT_EQ(full[full.size() - 8], 0xEE);  // nothing past the predicted size
  full.resize(full.size() - 8);
  std::vector<int> ids;
  for (const auto& r : Records(full)) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<int>{0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 4, 4}));

  // Another view's window: the page's replay shows the panes it was saved with (whatever the
  // window showed before) and their indicators, restores both flags, the main list and the lines
  // (appended to the managers of their panes).
  RecordingFenShiMgr other[5];
  CFenShiDrawLineMgr* links[5];
  for (int i = 0; i < 5; ++i) links[i] = &other[i];
  CFenShiWnd restored;
  restored.m_ppDrawLineMgrs = links;
  restored.m_nWidth = 800;
  restored.m_nHeight = 500;
  restored.m_panes[3]->shown = TRUE;
  restored.ApplyState(full.data(), int(full.size()));
  EXPECT_EQ(restored.GetVisiblePaneCount(), 2);
  EXPECT_FALSE(restored.m_panes[3]->shown);
  EXPECT_TRUE(restored.m_bCrossCursor);
  EXPECT_TRUE(restored.m_bIndicatorOverlay);
  EXPECT_EQ(MainNames(restored), std::vector<CString>{u"MA1"});
  EXPECT_EQ(restored.m_subSets[0]->name, CString(u"F1"));
  ASSERT_EQ(other[2].m_lines.size(), 1u);
  EXPECT_EQ(other[2].m_lines[0].text, CString(u"note"));
  EXPECT_EQ(other[2].m_lines[0].colours[0], 0x123456u);
  EXPECT_EQ(other[2].m_lines[0].beginTime, 111);
  EXPECT_EQ(other[2].m_lines[0].endPrice, 2351.5f);
  EXPECT_EQ(other[0].m_lines.size(), 1u);

  // A window created later in the process starts from the last snapshot (without the lines).
  CFenShiWnd later;
  later.m_ppDrawLineMgrs = links;
  later.m_nWidth = 800;
  later.m_nHeight = 500;
  later.LoadSettings(nullptr, 0);
  EXPECT_TRUE(later.m_bCrossCursor);
  EXPECT_EQ(MainNames(later), std::vector<CString>{u"MA1"});
  EXPECT_EQ(other[2].m_lines.size(), 1u);
}

// Records the window takes from a layout; the bytes of each are built by hand.
StateStream StateRecord(int id, const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& trailing,
                   int sizeDelta = 0, int dataSizeDelta = 0) {
  ByteWriter w;
  w.I32(12 + int(data.size() + trailing.size()) + sizeDelta);
  w.I32(int(data.size()) + dataSizeDelta);
  w.I32(id);
  w.Bytes(data.data(), data.size());
  w.Bytes(trailing.data(), trailing.size());
  return w.Take();
}
std::vector<std::uint8_t> Ints(std::initializer_list<int> values) {
  ByteWriter w;
  for (int v : values) w.I32(v);
  return w.Take();
}
std::vector<std::uint8_t> Utf16(const std::u16string& s, bool terminated = true) {
  ByteWriter w;
  for (char16_t c : s) w.U16(c);
  if (terminated) w.U16(0);
  return w.Take();
}
std::vector<std::uint8_t> LineRecord(int pane, int textBytes) {
  DrawLineItem line;
  line.text = u"ab";
  StateFieldBytes b = EncodeDrawLineRecord(line, pane);
  ByteWriter w;
  w.I32(textBytes);
  std::copy(w.Data().begin(), w.Data().end(), b.begin() + 4);
  return b;
}

TEST_F(FenShiStateTest, DamagedStreamsAreSkippedWithinTheirBytes) {
  const StateStream flags = StateRecord(1, Ints({1, 1}), {});
  const struct {
    const char* what;
    StateStream stream;
    std::vector<CString> mains;
    int lines;      // appended to the managers
    bool flagsSet;  // the flags record after the damaged one was applied
  } rows[] = {
      {"a good name", StateRecord(2, Ints({6}), Utf16(u"AB")), {u"AB"}, 0, true},
      {"odd name length", StateRecord(2, Ints({5}), Utf16(u"AB")), {}, 0, true},
      {"name without its terminator", StateRecord(2, Ints({4}), Utf16(u"AB", false)), {}, 0, true},
      {"name longer than the record", StateRecord(2, Ints({400}), Utf16(u"AB")), {}, 0, true},
      {"byte count 0: an unnamed set", StateRecord(2, Ints({0}), {}), {u""}, 0, true},
      {"line of pane 7", StateRecord(4, LineRecord(7, 6), Utf16(u"ab")), {}, 0, true},
      {"line of pane -1", StateRecord(4, LineRecord(-1, 6), Utf16(u"ab")), {}, 0, true},
      {"line text beyond the record", StateRecord(4, LineRecord(1, 600), Utf16(u"ab")), {}, 0, true},
      {"line of pane 1", StateRecord(4, LineRecord(1, 6), Utf16(u"ab")), {}, 1, true},
      {"record size beyond the stream", StateRecord(2, Ints({6}), Utf16(u"AB"), 4000), {}, 0, false},
      {"record size below a header", StateRecord(2, Ints({6}), Utf16(u"AB"), -20), {}, 0, false},
      {"data size beyond the record", StateRecord(2, Ints({6}), Utf16(u"AB"), 0, 900), {}, 0, false},
      {"negative data size", StateRecord(2, Ints({6}), Utf16(u"AB"), 0, -100), {}, 0, false},
      {"unknown field", StateRecord(9, Ints({6}), {}), {}, 0, true},
      {"a short line record keeps the defaults", StateRecord(4, Ints({3, 0}), {}), {}, 1, true},
  };
  for (const auto& row : rows) {
    RecordingFenShiMgr m[5];
    CFenShiDrawLineMgr* links[5];
    for (int i = 0; i < 5; ++i) links[i] = &m[i];
    CFenShiWnd w;
    w.m_ppDrawLineMgrs = links;
    StateStream stream = row.stream;
    stream.insert(stream.end(), flags.begin(), flags.end());
    // An exact copy on the heap: a read past its end is caught by the sanitizer build.
    auto heap = std::make_unique<std::uint8_t[]>(stream.size());
    std::copy(stream.begin(), stream.end(), heap.get());
    w.ReplayState(heap.get(), int(stream.size()));
    EXPECT_EQ(MainNames(w), row.mains) << row.what;
    std::size_t lines = 0;
    for (auto& manager : m) lines += manager.m_lines.size();
    EXPECT_EQ(lines, std::size_t(row.lines)) << row.what;
    EXPECT_EQ(bool(w.m_bCrossCursor), row.flagsSet) << row.what;
  }
}

}  // namespace
