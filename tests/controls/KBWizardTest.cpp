// The keyboard wizard against fake market data, a fake trading lookup and CConfig's hot keys:
// the filter, editing, keys, mouse, the selection queries, the layout and its picture; and the
// trade record helpers.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "GridWindowKit.h"
#include "controls/KBWizard.h"
#include "controls/TradeRecordHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/QuoteInfo.h"
#include "fakes/FakeMarketData.h"
#include "platform/win/qt/ImageList.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

// The market data, noting whether the list was redrawing while the wizard collected.
class ProbeMarket : public FakeMarketData {
 public:
  // The redraw state is read before delegating, so it shows what the wizard set up ahead of the
  // collection. While `list` is null nothing is recorded, which covers calls made before SetUp has
  // a list handle.
  bool CollectItems(const CString& text, std::map<CString, CodeDictItem>& out) override {
    if (list) redrawDuringCollect.push_back(WidgetOfWindow(list)->updatesEnabled());
    return FakeMarketData::CollectItems(text, out);
  }
  HWND list = nullptr;
  std::vector<bool> redrawDuringCollect;
};

// One list row as shown: the texts of columns 0 and 1 and the item data. The defaulted comparison
// lets whole vectors of rows be checked with a single EXPECT_EQ.
struct Row {
  std::u16string first, second;
  INT_PTR data;
  bool operator==(const Row&) const = default;
};
// GoogleTest finds this by name when a comparison fails and prints, for example,
// `XAUUSD|N1001|1001` instead of raw UTF-16 units.
void PrintTo(const Row& r, std::ostream* os) { *os << CString(r.first).ToUtf8() << "|" << CString(r.second).ToUtf8() << "|" << r.data; }

class KBWizardTest : public WndTest {
 protected:
  // `result` is what the fake lookup returns and `tradable` is what it writes to the item. They
  // are separate because a failed lookup and a successful one for an untradable product lead to
  // different lists.
  struct Lookup {
    BOOL result;
    int tradable;
  };

  // The products, lookup, formulas and hot keys are all in place before the wizard is created, and
  // the owner window exists before its child.
  void SetUp() override {
    WndTest::SetUp();
    // Products: code id -> code text; names "N<id>".
    const std::pair<int, const char16_t*> products[] = {
        {1001, u"XAUUSD"}, {1002, u"EURUSD"}, {1003, u"GBPUSD"}, {1004, u"USDJPY"},
        {1005, u"XAGUSD"}, {1006, u"USDX"},   {1007, u"ZNOTRADE"},
    };
    for (const auto& [id, code] : products) {
      CodeDictItem item = FakeMarketData::Item(id);
      item.strCode = code;
      market.dictionary[id] = item;
    }
    // USDX fails its lookup yet the filter test expects it in the list, while XAGUSD and ZNOTRADE,
    // found with tradable 0, are expected to be left out. Only a successful answer of "not
    // tradable" removes a product.
    lookups = {{"XAUUSD", {TRUE, 1}}, {"EURUSD", {TRUE, 1}}, {"GBPUSD", {TRUE, 1}}, {"USDJPY", {TRUE, 1}},
               {"XAGUSD", {TRUE, 0}}, {"USDX", {FALSE, 0}},  {"ZNOTRADE", {TRUE, 0}}};
    // The callback captures this fixture, so TearDown has to unregister it before the fixture goes
    // away.
    SetQuoteInfoLookup([this](SymbolSearchItem* item, const CodeDictItem* entry, const std::string& symbol) {
      asked.push_back(symbol);
      EXPECT_EQ(entry, nullptr);
      auto it = lookups.find(symbol);
      if (it == lookups.end()) return FALSE;
      item->bTradable = it->second.tradable;
      return it->second.result;
    });
    market.formulas = {{u"MA", u"简单均线"}, {u"EMA", u"指数均线"}, {u"XMA", u"X均线"}, {u"XAVG", u"平均"}};
    // The counts sit on either side of the column-width threshold: W collects 13 formulas, while Z
    // collects 13 formulas plus the product ZNOTRADE, which makes 14.
    for (int i = 1; i <= 13; ++i) {
      market.formulas[FormatString(u"W%02d", i)] = u"w";
      market.formulas[FormatString(u"Z%02d", i)] = u"z";
    }
    CConfig* config = CConfig::GetInstance();
    config->AddHotKeyIfMissing(901, u"XA+ENTER");
    config->AddHotKeyIfMissing(902, u"CTRL+ENTER");
    HotKeyList keys;
    config->GetHotKeyList(keys);
    // The name is written through the list's pointer, and the filter test expects it as the text
    // of the command's row. `copy` adds no terminator, so the rest of the name buffer must already
    // be zero.
    for (auto& item : keys)
      if (item->id == 901) std::u16string_view(u"行情窗口").copy(item->name, 19);

    // The popup spans 600 to 770 by 400 to 630, which is the same 170 x 230 as the wizard's client
    // rectangle below.
    ASSERT_TRUE(owner.CreatePopup({600, 400, 770, 630}));
    const CRect client(0, 0, 170, 230);
    ASSERT_TRUE(wizard.Create(&client, &owner));
    // The list's handle exists only after Create, so the probe starts recording from here.
    market.list = wizard.GetList().m_hWnd;
    PumpMessages();
  }
  // The wizard goes first, while the fakes it works with are still there. Clearing the lookup
  // drops the captured `this`, and deleting the configuration keeps hot keys 901 and 902 out of
  // later tests.
  void TearDown() override {
    wizard.DestroyWindow();
    SetQuoteInfoLookup(nullptr);
    delete CConfig::GetInstance();
    WndTest::TearDown();
  }

  // Reads the control itself in display order, so comparisons cover sorting as well as content.
  std::vector<Row> Rows() {
    std::vector<Row> out;
    CListCtrl& list = wizard.GetList();
    for (int r = 0; r < list.GetItemCount(); ++r)
      out.push_back({list.GetItemText(r, 0).Str(), list.GetItemText(r, 1).Str(), INT_PTR(list.GetItemData(r))});
    return out;
  }
  // Counts the choose messages since the owner's log was last cleared.
  int Chosen() const { return int(owner.Of(CKBWizard::kChooseMessage).size()); }

  // Declaration order matters: `metrics` must exist before `useMetrics` takes its address, and the
  // wizard, declared last, is destroyed before its owner, the market and the metrics.
  TempHome home;
  FixedTextMetrics metrics{6, 12};
  ScopedTextMetrics useMetrics{&metrics};
  ProbeMarket market;
  std::map<std::string, Lookup> lookups;
  std::vector<std::string> asked;
  RecordingWnd owner;
  CKBWizard wizard;
};

TEST_F(KBWizardTest, FilterListsCommandsFormulasAndTradableProducts) {
  // An empty `rows` means the rows are not compared, not that the list must be empty; `selected`
  // of -1 means no selection. Item data is -1 for a command, 0 for a formula and the code id for a
  // product.
  const struct {
    const char16_t* input;
    std::vector<Row> rows;
    int selected;
    int nameWidth;
  } cases[] = {
      {u"USD",
       {{u"EURUSD", u"N1002", 1002}, {u"GBPUSD", u"N1003", 1003}, {u"USDJPY", u"N1004", 1004},
        {u"USDX", u"N1006", 1006}, {u"XAUUSD", u"N1001", 1001}},
       0, 102},
      {u"USDX", {{u"USDX", u"N1006", 1006}}, 0, 102},
      {u"XA",
       {{u"行情窗口", u"", -1}, {u"XAVG", u"平均", 0}, {u"XAUUSD", u"N1001", 1001}},
       0, 102},
      // An exact match is selected even when other rows come first.
      {u"MA", {{u"EMA", u"指数均线", 0}, {u"MA", u"简单均线", 0}, {u"XMA", u"X均线", 0}}, 1, 102},
      {u"XAUUSD", {{u"XAUUSD", u"N1001", 1001}}, 0, 102},
      // Thirteen collected entries keep the wide column; fourteen (one of them skipped) narrow it.
      {u"W", {}, 0, 102},
      {u"Z", {}, 0, 86},
      {u"QQQ", {}, -1, 102},
  };
  // One wizard runs through all the inputs, so state left by the previous one would show: QQQ must
  // bring the column back to 102 after Z narrowed it to 86.
  for (const auto& c : cases) {
    const std::string name = CString(c.input).ToUtf8();
    wizard.Filter(c.input);
    if (!c.rows.empty()) { EXPECT_EQ(Rows(), c.rows) << name; }
    EXPECT_EQ(wizard.GetSelectedIndex(), c.selected) << name;
    EXPECT_EQ(wizard.GetList().GetColumnWidth(1), c.nameWidth) << name;
  }
  // The last input was QQQ, which matches nothing, so rows from earlier filters must be gone.
  EXPECT_EQ(Rows().size(), 0u);
  wizard.Filter(u"Z");
  EXPECT_EQ(Rows().size(), 13u);  // ZNOTRADE is known but not tradable
  // Codes go to the trading side as GBK bytes; the redraw was off while collecting.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "ZNOTRADE"), asked.end());
  for (bool redraw : market.redrawDuringCollect) EXPECT_FALSE(redraw);
  // Redrawing has to be back on after the filter, or the list would stop showing changes.
  EXPECT_TRUE(WidgetOfWindow(wizard.GetList().m_hWnd)->updatesEnabled());
}

TEST_F(KBWizardTest, EditingFiltersAndAnEmptyTextHidesTheOwner) {
  // Lower-case input is stored in upper case and still matches. The caret ends at 3, behind the
  // last letter, so further typing appends.
  wizard.SetInputText(u"xau");
  EXPECT_EQ(GetWindowCString(wizard.GetEdit().m_hWnd), u"XAU");
  int start = -1, end = -1;
  wizard.GetEdit().GetSel(start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(GetFocus(), wizard.GetEdit().m_hWnd);
  EXPECT_EQ(Rows(), (std::vector<Row>{{u"XAUUSD", u"N1001", 1001}}));
  EXPECT_TRUE(owner.IsWindowVisible());

  // The text is changed on the edit itself, so the wizard has to react to its child's change
  // rather than to a call of its own.
  wizard.GetEdit().SetWindowText(u"");
  EXPECT_FALSE(owner.IsWindowVisible());
}

TEST_F(KBWizardTest, KeysThroughPreTranslation) {
  wizard.Filter(u"USD");  // five rows
  // `from` of -1 starts without a selection. Up and Down are consumed and wrap over the five rows:
  // Up from 0 gives 4, Down from 4 gives 0. Return notifies the owner but is not consumed, so the
  // focused window still receives it.
  const struct {
    int from;
    UINT vk;
    BOOL consumed;
    int to;
    int chosen;
  } cases[] = {
      {0, VK_UP, TRUE, 4, 0},     {4, VK_DOWN, TRUE, 0, 0},   {2, VK_UP, TRUE, 1, 0},
      {2, VK_DOWN, TRUE, 3, 0},   {-1, VK_DOWN, TRUE, 0, 0},  {-1, VK_UP, TRUE, 4, 0},
      {2, VK_RETURN, FALSE, 2, 1}, {2, VK_LEFT, FALSE, 2, 0},  {2, 'A', FALSE, 2, 0},
  };
  // The wizard must see the keys whether they are aimed at the edit, the list or itself.
  for (HWND target : {wizard.GetEdit().m_hWnd, wizard.GetList().m_hWnd, wizard.m_hWnd}) {
    for (const auto& c : cases) {
      if (c.from >= 0) wizard.SelectRow(c.from);
      else wizard.GetList().SetItemState(wizard.GetSelectedIndex(), 0, LVIS_SELECTED);
      owner.log.clear();
      MSG key;
      key.hwnd = target;
      key.message = WM_KEYDOWN;
      key.wParam = c.vk;
      // Walking from the target window up through its parents runs the pre-translation alone; the
      // message is not dispatched, so a row change can't come from the list's own key handling.
      EXPECT_EQ(CWnd::WalkPreTranslateTree(nullptr, &key), c.consumed) << c.vk;
      EXPECT_EQ(wizard.GetSelectedIndex(), c.to) << c.from << " " << c.vk;
      EXPECT_EQ(Chosen(), c.chosen) << c.vk;
    }
  }
  // Real keys in the edit: Return reaches the owner and still the edit.
  wizard.SetInputText(u"USD");
  owner.log.clear();
  input::Key(wizard.GetEdit().m_hWnd, Qt::Key_Down);
  EXPECT_EQ(wizard.GetSelectedIndex(), 1);
  input::Key(wizard.GetEdit().m_hWnd, Qt::Key_Return);
  EXPECT_EQ(Chosen(), 1);
  EXPECT_EQ(owner.Of(CKBWizard::kChooseMessage)[0].wParam, 0u);
  EXPECT_EQ(GetWindowCString(wizard.GetEdit().m_hWnd), u"USD");
}

TEST_F(KBWizardTest, AClickFocusesTheListAndADoubleClickChooses) {
  // Sending WM_SIZE switches to the sized layout, with the edit on top, without changing the
  // window's real size.
  wizard.SendMessage(WM_SIZE, 0, MAKELPARAM(170, 230));
  wizard.SetInputText(u"USD");
  CRect row;
  wizard.GetList().GetItemRect(1, &row, LVIR_BOUNDS);
  input::Click(wizard.GetList().m_hWnd, row.left + 20, row.CenterPoint().y);
  EXPECT_EQ(GetFocus(), wizard.GetList().m_hWnd);
  EXPECT_TRUE(owner.IsWindowVisible());
  EXPECT_EQ(Chosen(), 0);
  input::DoubleClick(wizard.GetList().m_hWnd, row.left + 20, row.CenterPoint().y);
  EXPECT_FALSE(owner.IsWindowVisible());
  EXPECT_EQ(Chosen(), 1);
}

TEST_F(KBWizardTest, SelectionQueries) {
  wizard.Filter(u"XA");  // a command row, a formula row, a product row
  // `valid` is 1 for a product, 0 for a formula and -1 for a command or no selection. Data 0 is
  // shared by a formula and no selection, so `valid` or the index must tell them apart. A product
  // gives no text because its data identifies it.
  const struct {
    int select;  // -2: none
    int index;
    INT_PTR data;
    int valid;
    const char16_t* text;
  } cases[] = {
      {0, 0, -1, -1, u"行情窗口"}, {1, 1, 0, 0, u"XAVG"}, {2, 2, 1001, 1, u""},
      {3, 0, -1, -1, u"行情窗口"},  // past the end: row 0
      {-1, 2, 1001, 1, u""},         // negative: the last row
      {-2, -1, 0, -1, u""},
  };
  for (const auto& c : cases) {
    if (c.select == -2) wizard.GetList().SetItemState(wizard.GetSelectedIndex(), 0, LVIS_SELECTED);
    else wizard.SelectRow(c.select);
    EXPECT_EQ(wizard.GetSelectedIndex(), c.index) << c.select;
    EXPECT_EQ(wizard.GetSelectedData(), c.data) << c.select;
    EXPECT_EQ(wizard.IsSelectedDataValid(), c.valid) << c.select;
    EXPECT_EQ(wizard.GetSelectedText(), CString(c.text)) << c.select;
  }
}

TEST_F(KBWizardTest, LayoutBeforeAndAfterSizing) {
  EXPECT_EQ(wizard.GetDlgCtrlID(), int(CKBWizard::kWindowId));
  EXPECT_EQ(wizard.GetList().GetDlgCtrlID(), int(CKBWizard::kListId));
  EXPECT_EQ(wizard.GetEdit().GetDlgCtrlID(), int(CKBWizard::kEditId));
  EXPECT_TRUE(wizard.GetEdit().GetStyle() & ES_UPPERCASE);
  // Converts a child's screen rectangle to the wizard's client coordinates, so the expected values
  // do not depend on where the popup stands.
  auto placed = [&](CWnd& child) {
    CRect rc;
    child.GetWindowRect(&rc);
    wizard.ScreenToClient(&rc);
    return rc;
  };
  // As created, the edit takes the bottom 18 pixels and the list the 212 above it. The first
  // sizing turns this round: the edit moves to the top inside a one-pixel margin and the list
  // starts at y 18.
  EXPECT_EQ(placed(wizard.GetList()), CRect(0, 0, 170, 212));
  EXPECT_EQ(placed(wizard.GetEdit()), CRect(0, 212, 170, 230));
  wizard.MoveWindow(0, 0, 200, 300);
  EXPECT_EQ(placed(wizard.GetEdit()), CRect(1, 1, 199, 17));
  EXPECT_EQ(placed(wizard.GetList()), CRect(0, 18, 200, 300));

  // The image list: bitmaps 167-171 and 166, 10 x 10, magenta keyed out.
  CImageList* images = wizard.GetList().GetImageList(LVSIL_SMALL);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->GetImageCount(), 6);
  int cx = 0, cy = 0;
  images->GetIconSize(&cx, &cy);
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, 10);
  IMAGEINFO info;
  // An image's rectangle lies within a bitmap that may hold several, so pixels are addressed from
  // its left and top. The corner carries the key colour and must be transparent; the middle must
  // be opaque.
  ASSERT_TRUE(images->GetImageInfo(5, &info));
  EXPECT_EQ(qAlpha(vgdi::ImageOf(info.hbmImage)->pixel(info.rcImage.left, info.rcImage.top)), 0);
  EXPECT_EQ(qAlpha(vgdi::ImageOf(info.hbmImage)->pixel(info.rcImage.left + 5, info.rcImage.top + 5)), 255);
}

TEST_F(KBWizardTest, APictureWithFiveRowsOneSelected) {
  wizard.SendMessage(WM_SIZE, 0, MAKELPARAM(170, 230));
  wizard.Filter(u"USD");
  wizard.SelectRow(2);
  // Declared before Render so that it is there to collect the texts drawn.
  DrawnTexts texts;
  Picture p = Render(wizard, "kb-wizard");
  ASSERT_EQ(p.Width(), 170);
  ASSERT_EQ(p.Height(), 230);
  // The margins around the edit.
  for (POINT m : {POINT{0, 0}, POINT{169, 8}, POINT{60, 17}, POINT{0, 10}}) EXPECT_EQ(p.At(m.x, m.y), 0xB99D7Fu) << m.x << "," << m.y;

  CListCtrl& list = wizard.GetList();
  for (int r = 0; r < 5; ++r) {
    CRect row;
    list.GetItemRect(r, &row, LVIR_BOUNDS);
    const int y = 18 + row.top + 1;  // the list lies at y 18 of the wizard
    const bool selected = r == 2;
    // Selection is tested before the stripe colours, so row 2 takes the highlight colours although
    // it is an even row.
    const COLORREF fill = selected ? GetSysColor(COLOR_HIGHLIGHT) : r % 2 ? 0xE3E3E3u : 0xEEF1E3u;
    const COLORREF text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : r % 2 ? 0xFF8000u : 0x0C0F80u;
    EXPECT_EQ(p.At(164, y), fill) << "row " << r;
    // Both columns' texts, single-line and vertically centred in their label rectangles.
    for (int sub = 0; sub < 2; ++sub) {
      CRect label;
      ASSERT_TRUE(list.GetSubItemRect(r, sub, LVIR_LABEL, label));
      // The last run is the one left visible if a text was drawn more than once. Its position is
      // compared in the list's own coordinates, so the offset of 18 used for the pixels is not
      // added.
      auto runs = texts.Find(list.GetItemText(r, sub).Str());
      ASSERT_FALSE(runs.empty()) << "row " << r << " column " << sub;
      EXPECT_EQ(runs.back().x, label.left) << "row " << r;
      // 12 is the text height set by the fixture's fixed metrics; half of the remaining label
      // height lies above the text.
      EXPECT_EQ(runs.back().y, label.top + (label.Height() - 12) / 2) << "row " << r;
      EXPECT_EQ(runs.back().colour, text) << "row " << r;
    }
  }
}

// --- Trade record helpers ------------------------------------------------------------------

TEST(TradeRecordHelpersTest, QuoteRecordInitEmptiesEverything) {
  // Each field gets a nonzero value first, so one that the init skips would be noticed.
  QuoteRecord record;
  record.code = "XAUUSD";
  for (double& v : record.values) v = 1.5;
  record.first = record.second = record.third = 7;
  record.flag = 1;
  EXPECT_EQ(QuoteRecordInit(&record), &record);
  EXPECT_TRUE(record.code.empty());
  for (double v : record.values) EXPECT_EQ(v, 0);
  EXPECT_EQ(record.first, 0);
  EXPECT_EQ(record.second, 0);
  EXPECT_EQ(record.third, 0);
  EXPECT_EQ(record.flag, 0);
}

TEST(TradeRecordHelpersTest, SymbolRecordGetUnit) {
  TempHome home;
  home.MakeDir("log");
  ASSERT_TRUE(SetLogFileName(u"units.txt"));
  g_nLogLevel = 2;
  // A nonzero large ratio is the expected unit even beside a pips ratio, as D shows with 255 and
  // 1000 giving 1000. With no large ratio the pips ratio serves, and with both zero the unit is 0
  // and a line is logged.
  const struct {
    const char16_t* name;
    BYTE pips;
    DWORD largePips;
    std::uint32_t unit;
  } cases[] = {
      {u"A", 10, 0, 10}, {u"B", 0, 100, 100}, {u"C", 10, 100, 100}, {u"D", 255, 1000, 1000},
      {u"E", 0, 0, 0},   {u"E", 0, 0, 0},     // one log line per symbol
      {u"F", 0, 0, 0},
  };
  for (const auto& c : cases) {
    VRM2_DATA_SYMBOL symbol;
    symbol.Name = c.name;
    symbol.PipsRatio = c.pips;
    symbol.LargePipsRatio = c.largePips;
    EXPECT_EQ(SymbolRecordGetUnit(symbol), c.unit) << CString(c.name).ToUtf8();
  }
  std::istringstream log(home.Read("log/units.txt"));
  int lines = 0;
  for (std::string line; std::getline(log, line);) lines += line.find("point unit") != std::string::npos;
  // E is asked twice but logged once, and F adds the second line.
  EXPECT_EQ(lines, 2);
  g_nLogLevel = 0;
}

}  // namespace
