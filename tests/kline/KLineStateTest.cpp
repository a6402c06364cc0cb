// How a chart page remembers itself: the K-line window's state stream (writer, replay, damaged
// records, the class snapshot) and the view's layout record (writer, restore, damaged records).
// Built with AddressSanitizer as well: the damaged-input tables read hostile bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "KLineViewKit.h"
#include "core/UserUsageHabit.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "platform/win/ByteWriter.h"
#include "shell/app/CorvaneApp.h"

using namespace viewkit;

namespace {

constexpr int kKLineStateGold = 0x313031;
constexpr int kKLineStateSilver = 0x414741;
// Neither fixture registers this id with the store as it does gold and silver; it appears only as
// an overlay's product.
constexpr int kOil = 0x4C494F;
constexpr int kKLineStateType = 0x080301;

using Bytes = std::vector<std::uint8_t>;

// A stream spelled out record by record, the way the tests state what they expect.
struct StreamBuilder {
  Bytes bytes;
  // {record size, data size, id, data, trailing}; the sizes may be overridden to damage it.
  StreamBuilder& Record(int id, const Bytes& data, const Bytes& trailing = {}, int recordSize = -1, int dataSize = -1) {
    ByteWriter w;
    // Everything but -1 is written as given, including other negative values. The computed size
    // counts the 12 header bytes as well as data and trailing bytes.
    w.I32(recordSize >= 0 || recordSize < -1 ? recordSize : int(12 + data.size() + trailing.size()));
    w.I32(dataSize != -1 ? dataSize : int(data.size()));
    w.I32(id);
    w.Bytes(data.data(), data.size());
    w.Bytes(trailing.data(), trailing.size());
    const Bytes& b = w.Data();
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  StreamBuilder& Raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
};

Bytes Ints(std::initializer_list<int> values) {
  ByteWriter w;
  for (int v : values) w.I32(v);
  return w.Take();
}

// UTF-16LE with the terminator.
Bytes Name(const std::u16string& s) {
  // The result is 2 x length + 2 bytes, the count that the name records and line records store:
  // "MA" gives 6, and an empty name still gives 2.
  ByteWriter w;
  for (char16_t c : s) w.U16(c);
  w.U16(0);
  return w.Take();
}

// The thirteen ints of the settings record.
Bytes Settings(int period, int width, int type = 0, int reverse = 0, int subReverse = 0, int coordinate = 0,
               int overlay = 0, int cursor = 0, int n16 = 8, int n17 = 2, int n15 = 5, int linkage = 0) {
  // The third int is fixed at 0 and cannot be passed. The custom counts stand in stream order,
  // minutes, hours, days, and their defaults 8, 2, 5 are what a window falls back to. Thirteen
  // ints are 52 bytes, so the whole record takes 64.
  return Ints({period, width, 0, type, reverse, subReverse, coordinate, overlay, cursor, n16, n17, n15, linkage});
}

// The data is 4 + 4 + 8 + 8 = 24 bytes and the record 36. Five of these with the 64-byte settings
// record make the fixed 244 bytes of a stream. Index 0 is the main pane, 1 to 4 are the sub-panes.
Bytes Pane(int index, int shown, double weight) {
  ByteWriter w;
  w.I32(index);
  w.I32(shown);
  w.F64(weight);
  w.Zeros(8);
  return w.Take();
}

// A drawn line's 144 bytes, field by field.
Bytes LineRecord(int type, int textBytes, const LOGFONTW& font, int t0, double o0, float p0, int t1, double o1, float p1,
                 int pane, COLORREF colour) {
  // The type and text length take 8 bytes, the font 20 + 8 + 64 = 92, the two end points 16 each,
  // and pane, colour and the closing zeros 12, which adds up to 144. textBytes is only the claimed
  // size of the name that trails the record, so a caller can make the two disagree.
  ByteWriter w;
  w.I32(type);
  w.I32(textBytes);
  for (LONG v : {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight}) w.I32(v);
  for (BYTE v : {font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                 font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily})
    w.U8(v);
  // All 32 units of the face name are written, not just those up to its terminator; the record has
  // a fixed size.
  for (WCHAR c : font.lfFaceName) w.U16(c);
  w.I32(t0);
  w.F64(o0);
  w.F32(p0);
  w.I32(t1);
  w.F64(o1);
  w.F32(p1);
  w.I32(pane);
  w.U32(colour);
  w.Zeros(4);
  return w.Take();
}

DrawLineItem KLineStateLine(int type, const char16_t* text, int t0, float p0, int t1, float p1, COLORREF colour) {
  DrawLineItem line;
  line.type = type;
  line.text = text;
  // A line without text keeps the font it was constructed with. Expected records therefore take
  // the font from the item itself and do not assume one.
  if (*text) {
    line.font.lfHeight = -12;
    line.font.lfWeight = 700;
    line.font.lfCharSet = 1;
    const char16_t face[] = u"Arial";
    // The range covers the literal's terminator too, six units for "Arial".
    std::copy(std::begin(face), std::end(face), line.font.lfFaceName);
  }
  line.beginTime = t0;
  // The offsets 0.5 and 1.25 are the same for each line built here, so the LineRecord calls that
  // describe such a line must repeat them.
  line.beginOffset = 0.5;
  line.beginPrice = p0;
  line.endTime = t1;
  line.endOffset = 1.25;
  line.endPrice = p1;
  line.colours[0] = colour;
  return line;
}

// ---------------------------------------------------------------- the K-line window's stream

class KLineStateTest : public ScreenTest {
 protected:
  // The message queue is opened before the base fixture sets up its screen. The shared K-line
  // state is cleared before any window of the test exists, because it outlives single windows.
  void SetUp() override {
    CMessageQueue::Instance().Open();
    ScreenTest::SetUp();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    // The account's setting.ini lives in this directory; the replay test writes chart settings
    // there and deletes the file between rows.
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLineStateGold, 2);
    store.AddProduct(kKLineStateSilver, 3);
    // The two formulas added with true are the ones the writer test puts into the main pane; MACD
    // and VOL serve as sub-pane indicators.
    store.AddFormula(u"MA", true);
    store.AddFormula(u"BOLL", true);
    store.AddFormula(u"MACD");
    store.AddFormula(u"VOL");
    // Manager i gets pane number i, so the pane field of a line record and the index into managers
    // mean the same thing: a record for pane 1 must end up in managers[1].
    for (int i = 0; i < 5; ++i) {
      managers[i].m_nPane = i;
      managerPointers[i] = &managers[i];
    }
  }
  void TearDown() override {
    // The screen holds raw pointers to the windows, so it is taken down before the unique_ptrs in
    // windows free them.
    ScreenTest::TearDown();
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // Each window is kept until TearDown, so a test may open one per table row and the returned
  // reference stays valid while the vector grows. The five managers are shared by all windows of a
  // test: lines appended through one window are still there for the next unless the test clears
  // them.
  CKLineWnd& Open(int slot = 1) {
    auto w = std::make_unique<CKLineWnd>();
    w->m_nChartSlot = slot;
    w->m_ppDrawLineMgrs = managerPointers;
    screen.AddChild(w.get(), nullptr, TRUE, RECT{0, 0, 300, 200});
    windows.push_back(std::move(w));
    return *windows.back();
  }
  static Bytes FullStream(CKLineWnd& w) {
    // The buffer has exactly the announced size, so a write beyond it is a heap overrun for
    // AddressSanitizer. The 0xCD fill reveals bytes the writer leaves untouched, such as the zero
    // padding at the end of pane and line records.
    Bytes out(std::size_t(w.GetStateSize(TRUE)), 0xCD);
    w.SaveState(out.data());
    return out;
  }

  TempHome home;
  FakeKLineStore store;
  CKlineDrawLineMgr managers[5];
  // Windows receive the address of this array, not of the managers, so it has to live as long as
  // they do.
  CKlineDrawLineMgr* managerPointers[5] = {};
  std::vector<std::unique_ptr<CKLineWnd>> windows;
};

TEST_F(KLineStateTest, TheWriterPutsEveryRecordInOrderByteForByte) {
  CKLineWnd& w = Open();
  w.m_nPeriod = 2;
  w.m_nBarWidth = 7;
  w.m_nKlineType = 2;
  w.m_bReverse = w.m_bSubReverse = TRUE;
  w.m_nCoordinateType = 2;
  w.m_bIndicatorOverlay = TRUE;
  w.m_bCrossCursor = TRUE;
  w.m_nCustomMinutes = 8, w.m_nCustomHours = 2, w.m_nCustomDays = 5;
  w.m_bLinkage = TRUE;
  // Whatever indicator sets a new window starts with are dropped, so the expected main-pane
  // records are MA and BOLL and nothing else.
  w.m_mainSets.clear();
  for (const char16_t* name : {u"MA", u"BOLL"}) {
    w.m_mainSets.push_back(std::make_unique<IndicatorResultSet>());
    w.m_mainSets.back()->name = name;
  }
  // The two unnamed sub-panes matter as well: the writer still emits a record for each of them,
  // holding a 2-byte empty name.
  const char16_t* subs[4] = {u"VOL", u"MACD", u"", u""};
  for (int i = 0; i < 4; ++i) w.m_subSets[std::size_t(i)]->name = subs[i];
  // Panes 0 to 2 are shown, the main pane and the two with named indicators. Hidden panes are
  // still written, with 0 in the shown field.
  for (int i = 0; i < 5; ++i) w.m_panes[std::size_t(i)]->shown = i < 3;
  for (int i = 0; i < 5; ++i) w.m_panes[std::size_t(i)]->weight = i == 0 ? 3.0 : 0.8;
  for (int product : {kKLineStateSilver, kOil}) {
    w.m_overlays.push_back(std::make_unique<OverlayEntry>());
    w.m_overlays.back()->productId = product;
  }
  // The three lines cover a line without text, one with two characters outside ASCII and an end
  // point of zeros, and one in another pane. The gap at pane 1 shows that records carry the pane
  // number instead of counting up.
  const DrawLineItem a = KLineStateLine(3, u"", 1709251200, 2350.5f, 1709510400, 2361.25f, 0x0000FF);
  const DrawLineItem b = KLineStateLine(7, u"顶部", 1709337600, 2370.0f, 0, 0.0f, 0x00FF00);
  const DrawLineItem c = KLineStateLine(1, u"", 1709424000, 12.5f, 1709596800, 14.0f, 0xFF0000);
  managers[0].m_lines = {a, b};
  managers[2].m_lines = {c};

  StreamBuilder expected;
  expected.Record(0, Settings(2, 7, 2, 1, 1, 2, 1, 1, 8, 2, 5, 1));
  for (int i = 0; i < 5; ++i) expected.Record(1, Pane(i, i < 3, i == 0 ? 3.0 : 0.8));
  expected.Record(2, Ints({6}), Name(u"MA")).Record(2, Ints({10}), Name(u"BOLL"));
  expected.Record(3, Ints({0, 8}), Name(u"VOL")).Record(3, Ints({1, 10}), Name(u"MACD"));
  expected.Record(3, Ints({2, 2}), Name(u"")).Record(3, Ints({3, 2}), Name(u""));
  // The copy is taken at this point because everything after it, overlays and drawn lines, belongs
  // to the full stream only. It must stay ahead of the next two groups of records.
  const StreamBuilder shortStream = expected;
  expected.Record(4, Ints({kKLineStateSilver})).Record(4, Ints({kOil}));
  expected.Record(5, LineRecord(3, 2, a.font, 1709251200, 0.5, 2350.5f, 1709510400, 1.25, 2361.25f, 0, 0x0000FF), Name(u""));
  expected.Record(5, LineRecord(7, 6, b.font, 1709337600, 0.5, 2370.0f, 0, 1.25, 0.0f, 0, 0x00FF00), Name(u"顶部"));
  expected.Record(5, LineRecord(1, 2, c.font, 1709424000, 0.5, 12.5f, 1709596800, 1.25, 14.0f, 2, 0xFF0000), Name(u""));

  EXPECT_EQ(FullStream(w), expected.bytes);
  // 244, two overlays, the names' records, and the lines' 2 x length + 158 each.
  EXPECT_EQ(w.GetStateSize(TRUE), 244 + 2 * 16 + (22 + 26) + (28 + 30 + 22 + 22) + (158 + 162 + 158));
  EXPECT_EQ(std::size_t(w.GetStateSize(TRUE)), expected.bytes.size());
  // The snapshot is the short stream: no overlays, no lines.
  w.SaveState(nullptr);
  // The call with a null buffer leaves its result in the shared state; its length must also agree
  // with what GetStateSize(FALSE) announces.
  EXPECT_EQ(GetKLineWndShared().snapshot, shortStream.bytes);
  EXPECT_EQ(std::size_t(w.GetStateSize(FALSE)), shortStream.bytes.size());
}

TEST_F(KLineStateTest, ReplayTakesDefaultsCutsSkipsAndLetsSettingIniWin) {
  // The chart slot's keys in setting.ini, set per row before the replay.
  struct Ini {
    const char16_t* key;
    int value;
  };
  struct Row {
    const char* what;
    std::vector<Ini> ini;
    Bytes stream;
    int period, width, type, coordinate;
    BOOL reverse, subReverse, overlay, cursor;
    // In the order of the checks below: custom minutes, hours and days.
    int n16, n17, n15;
    BOOL linkage;
  };
  // The second row carries two settings records. The first sets width 11 and custom counts 4, 3,
  // 6; the second holds only a period of 4. The expected width 5 and counts 8, 2, 5 show that a
  // later settings record starts from the defaults and does not build on the earlier one. In the
  // setting.ini rows each key contradicts the stream, so the expected value tells which side won.
  const Row rows[] = {
      {"a record of an older build: the fields it lacks keep their defaults", {},
       StreamBuilder().Record(0, Ints({2, 9})).bytes, 2, 9, 0, 0, FALSE, FALSE, FALSE, FALSE, 8, 2, 5, FALSE},
      {"a longer record is cut to the known fields; the next record is still read", {},
       StreamBuilder()
           .Record(0, [] {
             // The eight bytes added make the data 60 bytes instead of 52. The record size grows
             // with them, and by that size the reader finds the next record.
             Bytes b = Settings(3, 11, 1, 0, 0, 1, 0, 1, 4, 3, 6, 1);
             b.insert(b.end(), {9, 9, 9, 9, 9, 9, 9, 9});
             return b;
           }())
           .Record(0, Ints({4}))
           .bytes,
       4, 5, 0, 0, FALSE, FALSE, FALSE, FALSE, 8, 2, 5, FALSE},
      {"an unknown id is skipped", {},
       StreamBuilder().Record(9, Ints({1, 2, 3})).Record(0, Settings(6, 3, 4, 1, 0, 1, 1, 1, 4, 3, 6, 1)).bytes, 6, 3, 4,
       1, TRUE, FALSE, TRUE, TRUE, 4, 3, 6, TRUE},
      {"setting.ini wins for the type, the axis and the three flags",
       {{u"KlineType", 5}, {u"CoordinateType", 1}, {u"CoordinateReverse", 0}, {u"FuTuCoordinateReverse", 1},
        {u"ZhiBiaoOverlay", 0}},
       StreamBuilder().Record(0, Settings(5, 5, 2, 1, 0, 2, 1)).bytes, 5, 5, 5, 1, FALSE, TRUE, FALSE, FALSE, 8, 2, 5,
       FALSE},
      {"a stored log axis stands without an ini value", {},
       StreamBuilder().Record(0, Settings(5, 5, 0, 0, 0, 2)).bytes, 5, 5, 0, 2, FALSE, FALSE, FALSE, FALSE, 8, 2, 5,
       FALSE},
      {"an ini type out of range leaves the stream's", {{u"KlineType", 9}, {u"CoordinateType", 7}},
       StreamBuilder().Record(0, Settings(5, 5, 3, 0, 0, 2)).bytes, 5, 5, 3, 2, FALSE, FALSE, FALSE, FALSE, 8, 2, 5,
       FALSE},
      {"an even bar width becomes odd", {}, StreamBuilder().Record(0, Ints({5, 6})).bytes, 5, 7, 0, 0, FALSE, FALSE,
       FALSE, FALSE, 8, 2, 5, FALSE},
      {"a bar width beyond 65 is held there", {}, StreamBuilder().Record(0, Ints({5, 99})).bytes, 5, 65, 0, 0, FALSE,
       FALSE, FALSE, FALSE, 8, 2, 5, FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(home.Path("UserData/alice/setting.ini"));  // the row's own values only
    // Chart 1 is the slot that Open() uses by default. The keys are in place before the window is
    // opened and replays.
    for (const Ini& i : row.ini) SetChartInt(1, i.key, i.value);
    // The shared state survives from row to row, so it is cleared before the next window opens;
    // otherwise a row could pass on values of the one before.
    ResetKLineWndShared();
    CKLineWnd& w = Open();
    w.ReplayState(row.stream.data(), int(row.stream.size()));
    EXPECT_EQ(w.m_nPeriod, row.period);
    EXPECT_EQ(w.m_nBarWidth, row.width);
    // The gap follows from the corrected width, not the stored one, by integer division: a stored
    // 6 becomes 7 and gives 3, a stored 99 becomes 65 and gives 32.
    EXPECT_EQ(w.m_nBarGap, row.width / 2);
    EXPECT_EQ(w.m_nKlineType, row.type);
    EXPECT_EQ(w.m_nCoordinateType, row.coordinate);
    EXPECT_EQ(w.m_bReverse, row.reverse);
    EXPECT_EQ(w.m_bSubReverse, row.subReverse);
    EXPECT_EQ(w.m_bIndicatorOverlay, row.overlay);
    EXPECT_EQ(w.m_bCrossCursor, row.cursor);
    EXPECT_EQ(w.m_nCustomMinutes, row.n16);
    EXPECT_EQ(w.m_nCustomHours, row.n17);
    EXPECT_EQ(w.m_nCustomDays, row.n15);
    EXPECT_EQ(w.m_bLinkage, row.linkage);
  }
}

TEST_F(KLineStateTest, PaneRecordsResetThePanesAndOverlaysAndLinesAreAppended) {
  CKLineWnd& w = Open();
  // Four visible panes, an overlay and a drawn line are set up first, so that resetting and
  // appending can be told apart from starting empty.
  w.SetPaneCount(4);
  ASSERT_EQ(w.GetVisiblePaneCount(), 4);
  w.m_overlays.push_back(std::make_unique<OverlayEntry>());
  w.m_overlays.back()->productId = kOil;
  managers[1].m_lines = {KLineStateLine(2, u"", 1, 1.0f, 2, 2.0f, 0x123456)};
  // The pane record asks for weight 1.5 and the sub-pane record for VOL, values that differ from
  // those checked afterwards. The line's text size of 8 is the three letters of "gap" and the
  // terminator at two bytes each.
  const Bytes stream = StreamBuilder()
                           .Record(1, Pane(2, 1, 1.5))
                           .Record(3, Ints({2, 8}), Name(u"VOL"))
                           .Record(4, Ints({kKLineStateSilver}))
                           .Record(5, LineRecord(4, 8, KLineStateLine(4, u"gap", 0, 0, 0, 0, 0).font, 10, 0.5, 3.5f, 20, 1.25,
                                                 4.5f, 1, 0x00FF00),
                                   Name(u"gap"))
                           .bytes;
  w.ReplayState(stream.data(), int(stream.size()));
  // The stored panes are not taken: the main pane and MACD, as the view's setting.ini rebuilds on.
  EXPECT_EQ(w.GetVisiblePaneCount(), 2);
  EXPECT_EQ(w.m_panes[0]->weight, 3.0);
  EXPECT_EQ(w.m_panes[2]->weight, 0.8);
  EXPECT_EQ(w.m_subSets[0]->name, CString(u"MACD"));
  EXPECT_EQ(w.m_nRequestedPanes, 2);
  // The overlay that was there keeps its place and the stream's one follows it, so replaying onto
  // a window in use adds to its contents.
  ASSERT_EQ(w.m_overlays.size(), 2u);
  EXPECT_EQ(w.m_overlays[0]->productId, kOil);
  EXPECT_EQ(w.m_overlays[1]->productId, kKLineStateSilver);
  ASSERT_EQ(managers[1].m_lines.size(), 2u);
  // Index 0 is still the line set up by the test; the replayed one comes after it.
  const DrawLineItem& added = managers[1].m_lines[1];
  EXPECT_EQ(added.type, 4);
  EXPECT_EQ(added.text, CString(u"gap"));
  EXPECT_EQ(added.font.lfWeight, 700);
  EXPECT_EQ(added.beginTime, 10);
  EXPECT_EQ(added.endPrice, 4.5f);
  EXPECT_EQ(added.colours[0], COLORREF(0x00FF00));
}

TEST_F(KLineStateTest, DamagedRecordsApplyWhatPrecedesTheDamageAndNothingPastIt) {
  // The damage is set between two sound records. The period tells how far the replay came: 2 if
  // only the first was applied, 3 if the last was reached too.
  const Bytes before = StreamBuilder().Record(0, Ints({2})).bytes;  // period 2: the record before
  const Bytes after = StreamBuilder().Record(0, Ints({3})).bytes;   // period 3: after the damage
  const LOGFONTW noFont{};
  // The outer record size is computed from the real bytes, so the damage lies inside the record.
  // The reader can still find the next record, which is why these rows expect period 3.
  auto line = [&](int textBytes, int pane, const Bytes& trailing) {
    return StreamBuilder().Record(5, LineRecord(1, textBytes, noFont, 1, 0, 1, 2, 0, 2, pane, 0), trailing).bytes;
  };
  struct Row {
    const char* what;
    Bytes damage;
    int period;         // 2 when the replay stopped at the damage, 3 when it went on past a skipped record
    std::size_t lines;  // lines appended to pane 0
    int type = 0, n16 = 8, periodAfter = -1;
  };
  // The rows with a bad record or data size carry a period of 7, which no row expects, so applying
  // the damaged record would show. The sound record there is 16 bytes long, hence 17 is the first
  // data size beyond it. Pane 7 is out of range because there are five managers, 0 to 4. The last
  // row proves that the line helper yields an acceptable record when nothing is damaged.
  const Row rows[] = {
      {"a record size of 11", StreamBuilder().Record(0, Ints({7}), {}, 11).bytes, 2, 0},
      {"a record size past the stream", StreamBuilder().Record(0, Ints({7}), {}, 4000).bytes, 2, 0},
      {"a data size of -5", StreamBuilder().Record(0, Ints({7}), {}, -1, -5).bytes, 2, 0},
      {"a data size of the record size + 1", StreamBuilder().Record(0, Ints({7}), {}, -1, 17).bytes, 2, 0},
      {"fewer than 12 bytes left", Bytes{1, 2, 3, 4, 5}, 2, 0},
      {"an unterminated trailing name", line(8, 0, Bytes{'a', 0, 'b', 0}), 3, 0},
      {"an odd byte count", line(5, 0, Name(u"ab")), 3, 0},
      {"a byte count past the record", line(40, 0, Name(u"ab")), 3, 0},
      {"a drawn-line pane of 7", line(2, 7, Name(u"")), 3, 0},
      {"a sound line for contrast", line(2, 0, Name(u"")), 3, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetKLineWndShared();
    // The managers belong to the fixture and not to the window, so a line appended in an earlier
    // row would otherwise be counted again.
    for (CKlineDrawLineMgr& m : managers) m.m_lines.clear();
    CKLineWnd& w = Open();
    Bytes stream = before;
    stream.insert(stream.end(), row.damage.begin(), row.damage.end());
    stream.insert(stream.end(), after.begin(), after.end());
    w.ReplayState(stream.data(), int(stream.size()));
    EXPECT_EQ(w.m_nPeriod, row.period);
    EXPECT_EQ(managers[0].m_lines.size(), row.lines);
  }
  // Values no window can show fall back: a K-line type of 9, a period kind of 99, N 0, a
  // coordinate type of 5.
  struct Value {
    const char* what;
    Bytes settings;
    int period, type, coordinate, n16, n17, n15;
  };
  // With no setting.ini value in play, a bad field falls back to the window's default: type 0,
  // period 5, coordinate type 0 and counts 8, 2, 5. Each field is judged by itself. In the third
  // row the period 16 is kept while the counts 0, -3 and 0 are all replaced.
  const Value values[] = {
      {"a K-line type of 9", Settings(5, 5, 9), 5, 0, 0, 8, 2, 5},
      {"a period kind of 99", Settings(99, 5), 5, 0, 0, 8, 2, 5},
      {"N 0 and below", Settings(16, 5, 0, 0, 0, 0, 0, 0, 0, -3, 0), 16, 0, 0, 8, 2, 5},
      {"a coordinate type of 5", Settings(5, 5, 0, 0, 0, 5), 5, 0, 0, 8, 2, 5},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.what);
    CKLineWnd& w = Open();
    const Bytes stream = StreamBuilder().Record(0, v.settings).bytes;
    w.ReplayState(stream.data(), int(stream.size()));
    EXPECT_EQ(w.m_nPeriod, v.period);
    EXPECT_EQ(w.m_nKlineType, v.type);
    EXPECT_EQ(w.m_nCoordinateType, v.coordinate);
    EXPECT_EQ(w.m_nCustomMinutes, v.n16);
    EXPECT_EQ(w.m_nCustomHours, v.n17);
    EXPECT_EQ(w.m_nCustomDays, v.n15);
  }
}

// ---------------------------------------------------------------- the view's layout record

class KLineViewRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApp();
    CMessageQueue::Instance().Open();
    // The clock is held at fixed values for the whole test. It is process-wide, so TearDown has to
    // switch back to the real one.
    vclock::SetTestClock(1709600822045LL, 100000);
    ResetKLineWndShared();
    FillIndicatorNameLists();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLineStateGold, 2);
    store.AddProduct(kKLineStateSilver, 3);
    store.AddFormula(u"MA", true);
    store.AddFormula(u"MACD");
    // The port knows gold's type and names gold as the first query product. A record of kind 0
    // carries no product of its own, and the view then turns to that one.
    port.dict[kKLineStateGold] = kKLineStateType;
    port.firstQuery = kKLineStateGold;
    // A fatal failure here keeps the test body from running, as no view can be created without its
    // parent window.
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 800, 600, nullptr, 0));
  }
  void TearDown() override {
    // The views are children of the host and write to log, so they go first. Messages left over
    // from the destruction are pumped before the shared state is reset.
    views.clear();
    host.DestroyWindow();
    PumpMessages();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
    vclock::UseRealClock();
  }
  // A view on gold in the K-line chart, its log emptied.
  SpyKLineView& OpenOnGold() {
    // The view stays in views until TearDown, so references from earlier rows remain valid and
    // several views may share the host.
    views.push_back(std::make_unique<SpyKLineView>(&log));
    SpyKLineView& v = *views.back();
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that returns
    // void.
    EXPECT_TRUE(v.Create(nullptr, u"", 0x56010000, CRect(0, 0, 602, 402), &host, 100));
    PumpMessages();
    v.SetProduct(kKLineStateGold, kKLineStateType, 0, FALSE);
    // Creating the view and setting gold leave calls of their own. They are dropped so that the
    // tests see only what follows, above all what SetLayoutRecord causes.
    log.clear();
    port.calls.clear();
    return v;
  }
  // The view hands over a record that must be released with FreeLayoutRecord. The bytes are copied
  // into the result before the deleter runs.
  static Bytes RecordOf(CKLineView& v) {
    std::unique_ptr<BusinessWndLayoutRecord, void (*)(BusinessWndLayoutRecord*)> r(v.GetLayoutRecord(),
                                                                                   FreeLayoutRecord);
    return r->bytes;
  }
  static int At(const Bytes& b, int offset) {
    BusinessWndLayoutRecord r{b};
    return r.Get(offset);
  }
  // The record type works on its own copy of the bytes, so the changed copy has to be assigned
  // back.
  static void Put(Bytes& b, int offset, int value) {
    BusinessWndLayoutRecord r{b};
    r.Set(offset, value);
    b = r.bytes;
  }
  // The calls come back in log order, so comparing the whole vector also catches a repeated or an
  // unexpected SetProduct.
  std::vector<std::string> Products() const {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.rfind("kline.SetProduct", 0) == 0) out.push_back(s);
    return out;
  }

  TempHome home;
  FakeKLineStore store;
  FakeViewPort port;
  PageHost host;
  CallLog log;
  std::vector<std::unique_ptr<SpyKLineView>> views;
};

TEST_F(KLineViewRecordTest, TheRecordHoldsHeaderViewBlockAndTheThreeStreams) {
  SpyKLineView& v = OpenOnGold();
  v.m_bMaximized = TRUE;
  v.m_bLinkage = TRUE;
  v.m_bWatchBlock = TRUE;
  v.m_strWatchBlock = u"贵金属";
  v.m_bInfoBar = FALSE;
  v.m_nChartNumber = 3;
  const Bytes b = RecordOf(v);
  const int k = v.GetKLineWnd()->GetStateSize(TRUE);
  const int f = v.GetFenShiWnd()->GetStateSize(TRUE);
  const int t = v.GetTickWnd()->GetStateSize(TRUE);
  // The K-line stream must exceed its fixed 244 bytes because the indicator name records come on
  // top. Non-empty streams make the offset checks below meaningful.
  ASSERT_GT(k, 244);
  ASSERT_GT(f, 0);
  ASSERT_GT(t, 0);
  // 24 bytes of header and 100 of view block make 124; each of the three streams then adds a
  // 4-byte size in front of its data.
  const int total = 136 + k + f + t;
  ASSERT_EQ(int(b.size()), total);
  struct Field {
    int offset, value;
  };
  // Offset 8 holds the header's size, 12 the total and 24 the place where the streams start. From
  // 124 on the offsets depend on the lengths before them: the second size follows the first stream
  // at 128 + k, the third the second stream at 132 + k + f.
  for (const Field& x : {Field{0, 2}, Field{4, 0}, Field{8, 24}, Field{12, total}, Field{16, 1}, Field{20, 1},
                         Field{24, 124}, Field{28, kKLineStateGold}, Field{32, kKLineStateType}, Field{36, 0}, Field{40, 0}, Field{44, 3},
                         Field{48, 1}, Field{112, 0}, Field{116, 1}, Field{120, 1}, Field{124, k}, Field{128 + k, f},
                         Field{132 + k + f, t}})
    EXPECT_EQ(At(b, x.offset), x.value) << "offset " << x.offset;
  Bytes name(b.begin() + 52, b.begin() + 112);
  // The name takes 8 of the field's 60 bytes and the rest must be zero, so the comparison covers
  // the padding too.
  Bytes expectedName = Name(u"贵金属");
  expectedName.resize(60, 0);
  EXPECT_EQ(name, expectedName);
  // Each window is asked for its state directly, and the record must embed exactly those bytes in
  // the order K-line, intraday, tick.
  Bytes kline(std::size_t(k), 0), intraday(std::size_t(f), 0), ticks(std::size_t(t), 0);
  v.GetKLineWnd()->SaveState(kline.data());
  v.GetFenShiWnd()->SaveState(intraday.data());
  v.GetTickWnd()->SaveState(ticks.data());
  EXPECT_EQ(Bytes(b.begin() + 128, b.begin() + 128 + k), kline);
  EXPECT_EQ(Bytes(b.begin() + 132 + k, b.begin() + 132 + k + f), intraday);
  EXPECT_EQ(Bytes(b.begin() + 136 + k + f, b.end()), ticks);
  EXPECT_EQ(v.GetSaveSize(), total + 1);

  // A block name of 30 units fills the field without a terminator; a longer one saves no block.
  v.m_strWatchBlock = CString(std::u16string(30, u'x'));
  EXPECT_EQ(At(RecordOf(v), 48), 1);
  // The last of the 30 units starts at byte 58 of the field, so this shows that the name was not
  // shortened to make room for a terminator.
  EXPECT_EQ(RecordOf(v)[52 + 58], 'x');
  v.m_strWatchBlock = CString(std::u16string(31, u'x'));
  // 31 units would need 62 bytes. The flag at 48 is then 0 and the name field stays empty; no
  // truncated name is stored.
  EXPECT_EQ(At(RecordOf(v), 48), 0);
  EXPECT_EQ(RecordOf(v)[52], 0);
}

TEST_F(KLineViewRecordTest, RestoreTakesWhatTheRecordHolds) {
  // A full record of a view on silver in the intraday chart, linked, with a block and a 15-minute
  // K-line period.
  Bytes full;
  {
    SpyKLineView& source = OpenOnGold();
    // The source differs from a fresh view on gold in product, display mode and period, so a
    // restored value cannot be mistaken for one that was already there.
    source.SetProduct(kKLineStateSilver, kKLineStateType, 1, FALSE);
    source.GetKLineWnd()->m_nPeriod = 2;
    source.m_bLinkage = TRUE;
    source.m_bWatchBlock = TRUE;
    source.m_strWatchBlock = u"Metals";
    full = RecordOf(source);
  }
  Bytes viewOnly(full.begin(), full.begin() + 124);
  // The total at offset 12 has to shrink with the bytes. Otherwise the record would claim more
  // than it holds and test damage in place of a short but valid record.
  Put(viewOnly, 12, 124);
  Bytes headerOnly(full.begin(), full.begin() + 24);
  Put(headerOnly, 12, 24);
  Bytes kindZero = headerOnly;
  Put(kindZero, 0, 0);
  Bytes keepMode = viewOnly;
  // Offset 36 is the display mode. The target view is in mode 0 and the record was saved in mode
  // 1, so a mode of 0 afterwards means the view kept its own.
  Put(keepMode, 36, -1);
  Bytes noName = viewOnly;
  // Only the name is cleared; the block flag at offset 48 keeps its value.
  std::fill(noName.begin() + 52, noName.begin() + 112, 0);

  struct Row {
    const char* what;
    const Bytes* record;
    std::vector<std::string> products;  // the K-line window's SetProduct calls
    int mode;
    BOOL linkage;
    const char16_t* block;
    int period;  // the K-line window's afterwards
    std::size_t tickStreams;
  };
  // The rows append the logged second argument: 1 where the record goes on with usable streams, 0
  // where the view block stands alone.
  const std::string gold = "kline.SetProduct(" + S(kKLineStateGold), silver = "kline.SetProduct(" + S(kKLineStateSilver);
  // The rows grow from nothing to the full record. The header alone already brings the linkage but
  // no product, the view block adds product, mode and block name, and only the streams change the
  // K-line period from 5 to 2.
  const Row rows[] = {
      {"a null record", nullptr, {}, 0, FALSE, u"", 5, 0},
      {"kind 0: the first query product in the K-line chart", &kindZero, {gold + ",0)"}, 0, TRUE, u"", 5, 0},
      {"the header only", &headerOnly, {}, 0, TRUE, u"", 5, 0},
      {"the view block without streams", &viewOnly, {silver + ",0)"}, 1, TRUE, u"Metals", 5, 0},
      {"mode -1 keeps the current mode", &keepMode, {silver + ",0)"}, 0, TRUE, u"Metals", 5, 0},
      {"an empty block name", &noName, {silver + ",0)"}, 1, TRUE, u"", 5, 0},
      {"the full record", &full, {silver + ",1)"}, 1, TRUE, u"Metals", 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetKLineWndShared();
    SpyKLineView& v = OpenOnGold();
    // The snapshot belongs to the class and outlasts the views of earlier rows. Emptied after this
    // view is open, it can only be filled by the restore that follows.
    CTickWnd::ResetSnapshot();
    if (row.record) {
      BusinessWndLayoutRecord r{*row.record};
      v.SetLayoutRecord(&r);
    } else {
      v.SetLayoutRecord(nullptr);
    }
    EXPECT_EQ(Products(), row.products);
    EXPECT_EQ(v.m_nDisplayMode, row.mode);
    EXPECT_EQ(v.m_bLinkage, row.linkage);
    if (row.record) {
      // Views of earlier rows are still alive and may be in the port's list too, so the check
      // looks for this view and not at the list's size.
      const bool joined = std::find(port.linked.begin(), port.linked.end(), &v) != port.linked.end();
      EXPECT_EQ(joined, bool(row.linkage));
    }
    EXPECT_EQ(v.m_strWatchBlock, CString(row.block));
    EXPECT_EQ(v.GetKLineWnd()->m_nPeriod, row.period);
    // After the tick stream the tick window's state is the default of later tick charts.
    EXPECT_EQ(CTickWnd::GetSnapshot().empty(), row.tickStreams == 0);
    // The K-line stream resets the panes; the slot's sub-pane indicators are loaded again after it.
    const bool reloaded = std::find(log.begin(), log.end(), "kline.LoadSubIndicators") != log.end();
    EXPECT_EQ(reloaded, row.tickStreams != 0);
  }
}

TEST_F(KLineViewRecordTest, DamagedRecordsApplyWhatPrecedesTheDamage) {
  Bytes full;
  {
    SpyKLineView& source = OpenOnGold();
    source.SetProduct(kKLineStateSilver, kKLineStateType, 1, FALSE);
    source.GetKLineWnd()->m_nPeriod = 2;
    source.m_bMaximized = TRUE;
    full = RecordOf(source);
  }
  // The second stream's size field sits at 128 + k, so the rows need the first stream's length to
  // damage it.
  const int k = At(full, 124);
  auto damaged = [&](std::initializer_list<std::pair<int, int>> puts) {
    Bytes b = full;
    for (auto [offset, value] : puts) Put(b, offset, value);
    return b;
  };
  Bytes cut = full;
  // Only the bytes are cut; the total at offset 12 keeps the old length.
  cut.resize(full.size() - 10);  // the total claims ten bytes more than given
  Bytes longName = full;
  // All 30 units of the name field are filled, which leaves no terminator before offset 112, where
  // the next field begins.
  for (int i = 0; i < 30; ++i) longName[std::size_t(52 + 2 * i)] = 'n', longName[std::size_t(53 + 2 * i)] = 0;

  // The values are in the order in which a restore proceeds, so the checks can use >= to ask
  // whether a stage was reached.
  enum Applied { kNothing, kHeader, kViewBlock, kStreams };
  struct Row {
    const char* what;
    Bytes record;
    Applied applied;
  };
  // After the second size field full.size() - 132 - k bytes remain, so adding one gives the
  // smallest size that does not fit. That row and the cut record both leave the K-line period at 5
  // although the first stream is intact: the streams are taken together or not at all. A bad
  // header size stops everything, while a total of 20, below the 24-byte header, still lets the
  // header's flags through.
  const Row rows[] = {
      {"a header size of 4000", damaged({{8, 4000}}), kNothing},
      {"a header size of 0", damaged({{8, 0}}), kNothing},
      {"a header size of -1", damaged({{8, -1}}), kNothing},
      {"a total below the header", damaged({{12, 20}}), kHeader},
      {"a stream size of -1", damaged({{124, -1}}), kViewBlock},
      {"a stream size one past the end", damaged({{128 + k, int(full.size()) - 132 - k + 1}}), kViewBlock},
      {"a total past the bytes given", cut, kViewBlock},
      {"a state offset inside the view block", damaged({{24, 60}}), kViewBlock},
      {"a 60-byte block name without NUL", longName, kStreams},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetKLineWndShared();
    SpyKLineView& v = OpenOnGold();
    CTickWnd::ResetSnapshot();
    BusinessWndLayoutRecord r{row.record};
    v.SetLayoutRecord(&r);
    EXPECT_EQ(bool(v.m_bMaximized), row.applied >= kHeader);
    const bool viewBlock = row.applied >= kViewBlock;
    EXPECT_EQ(Products(), viewBlock ? std::vector<std::string>{"kline.SetProduct(" + S(kKLineStateSilver) + "," +
                                                                S(row.applied == kStreams) + ")"}
                                    : std::vector<std::string>{});
    EXPECT_EQ(v.m_nDisplayMode, viewBlock ? 1 : 0);
    EXPECT_EQ(v.GetKLineWnd()->m_nPeriod, row.applied == kStreams ? 2 : 5);
    EXPECT_EQ(CTickWnd::GetSnapshot().empty(), row.applied != kStreams);
    if (row.applied == kStreams) {
      // Reading ends at the field's edge: exactly 30 units come back and none of the bytes that
      // follow them.
      EXPECT_EQ(v.m_strWatchBlock, CString(std::u16string(30, u'n')));
    }
  }
}

// A page saved with the K-line's sub-panes in an order of the user's, read back by a view on the
// same chart number with what setting.ini holds for it: where it holds no sub-pane names the
// page's order stands; its names win where it holds them; a pane whose indicator is unknown takes
// the first enabled sub-pane indicator that no shown pane has.
TEST_F(KLineViewRecordTest, APagesSubPanesComeBackInTheirOrderUnlessSettingIniNamesThem) {
  // Together with MACD from SetUp there are four sub-pane indicators, one more than the rows show.
  // In the expected fills MACD comes before VOL and VOL before RSI, whatever order the page has
  // them in.
  for (const char16_t* name : {u"VOL", u"RSI", u"KDJ"}) store.AddFormula(name);
  Bytes source;
  {
    SpyKLineView& v = OpenOnGold();
    // The chart number travels in the record, and the rows write their setting.ini values for
    // chart 1, so the two have to match.
    v.m_nChartNumber = 1;
    source = RecordOf(v);
  }
  // The record with a K-line stream of the row's panes: the settings, the five pane records and
  // the four sub-pane records.
  const auto withPanes = [&](std::vector<std::u16string> subPanes) {
    StreamBuilder stream;
    stream.Record(0, Settings(5, 5));
    stream.Record(1, Pane(0, 1, 3.0));
    // This loop has to run before the resize below, since the number of names decides which panes
    // are shown: three names mark panes 1 to 3 as shown and pane 4 as hidden.
    for (int i = 1; i < 5; ++i) stream.Record(1, Pane(i, i <= int(subPanes.size()), 0.8));
    // The stream has a sub-pane record for each of the four slots; the missing ones get empty
    // names.
    subPanes.resize(4);
    for (int i = 0; i < 4; ++i)
      stream.Record(3, Ints({i, int(Name(subPanes[std::size_t(i)]).size())}), Name(subPanes[std::size_t(i)]));
    const int k = At(source, 124);
    Bytes b(source.begin(), source.begin() + 124);
    ByteWriter size;
    size.I32(int(stream.bytes.size()));
    b.insert(b.end(), size.Data().begin(), size.Data().end());
    b.insert(b.end(), stream.bytes.begin(), stream.bytes.end());
    // 128 + k is the first byte after the old K-line stream, where the intraday stream's size
    // field begins.
    b.insert(b.end(), source.begin() + 128 + k, source.end());
    Put(b, 12, int(b.size()));
    return b;
  };
  struct Row {
    const char* what;
    std::vector<std::u16string> record;  // the page's sub-panes, top to bottom
    // The count includes the main pane: 4 means three sub-panes, and 2 leaves just the first of
    // them.
    int count;                           // setting.ini's pane count for chart 1 (0: none)
    std::vector<std::u16string> names;   // setting.ini's sub-pane names for chart 1 ("": none)
    const char16_t* shown;
  };
  const Row rows[] = {
      {"no names: the page's order", {u"VOL", u"MACD", u"RSI"}, 4, {}, u"VOL,MACD,RSI"},
      {"no count and no names: the page's panes", {u"VOL", u"MACD", u"RSI"}, 0, {}, u"VOL,MACD,RSI"},
      {"setting.ini's names win", {u"VOL", u"MACD", u"RSI"}, 4, {u"MACD", u"VOL", u"RSI"}, u"MACD,VOL,RSI"},
      {"an unknown indicator on the page takes the first one not shown", {u"VOL", u"GONE", u"RSI"}, 4, {},
       u"VOL,MACD,RSI"},
      {"an unknown name in setting.ini: the fill skips what the others show", {u"MACD", u"VOL", u"RSI"}, 4,
       {u"MACD", u"RSI", u"GONE"}, u"MACD,RSI,VOL"},
      {"a larger count: the new panes take the indicators not shown", {u"VOL"}, 4, {}, u"VOL,MACD,RSI"},
      {"a smaller count: the lower panes go", {u"VOL", u"MACD", u"RSI"}, 2, {}, u"VOL"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(home.Path("UserData/alice/setting.ini"));
    // Settings of the previous row must not linger in memory once their file is gone.
    CUserUsageHabit::Release();
    if (row.count) SetUserSettingInt(u"klineChart", u"ViewCount1", row.count);
    // Names are numbered from 1 in the settings, hence i + 1. An empty entry writes nothing, which
    // leaves that pane to the page.
    for (std::size_t i = 0; i < row.names.size(); ++i)
      if (!row.names[i].empty()) SetSubIndicatorName(0, 1, int(i) + 1, row.names[i].c_str());
    ResetKLineWndShared();
    CKLineView v;
    ASSERT_TRUE(v.Create(nullptr, u"", 0x56010000, CRect(0, 0, 602, 402), &host, 100));
    const Bytes record = withPanes(row.record);
    BusinessWndLayoutRecord r{record};
    v.SetLayoutRecord(&r);
    CString shown;
    const CKLineWnd& kline = *v.GetKLineWnd();
    // Pane 0 is the main pane, so pane p shows the indicator set p - 1. Hidden panes are left out
    // even if their set still has a name.
    for (int pane = 1; pane < 5; ++pane)
      if (kline.m_panes[std::size_t(pane)]->shown)
        shown += (shown.IsEmpty() ? CString() : CString(u",")) + kline.m_subSets[std::size_t(pane - 1)]->name;
    EXPECT_EQ(shown, CString(row.shown));
    // This view is a local object and not in views, so its window is destroyed here, while the
    // host still exists and before the next row creates its own.
    v.DestroyWindow();
  }
  // The last row's settings are released as well, so that they do not reach the tests that run
  // afterwards.
  CUserUsageHabit::Release();
}

}  // namespace
