// Hot keys: the text of a key press, the check of a typed key text, the action of each id, the
// application's key filter (with the menu bar's Alt+letters and the menu keys) and the hot-key
// dialog, inside the real frame with recording page windows.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/DlgHotKey.h"
#include "quoteboard/DLGKeyAngel.h"
#include "marketdata/State.h"
#include "core/Config.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Menu.h"
#include "shell/app/HotKeys.h"
#include "chartwnd/TradeWndEx.h"
#include "controls/grid/InPlaceEdit.h"
#include "intraday/FullFenBiWnd.h"
#include "quoteboard/TradeCell.h"
#include "trading/TradeData.h"

namespace {

// A page window of a chosen kind that records what is posted to it.
class HotKeysWindow : public IBusinessWnd {
 public:
  explicit HotKeysWindow(int kind) : kind_(kind) {}
  int GetKind() override { return kind_; }

 private:
  int kind_;
};

struct HotKeysPosted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const HotKeysPosted&) const = default;
};
std::ostream& operator<<(std::ostream& os, const HotKeysPosted& p) {
  return os << std::hex << "{0x" << p.message << ", " << std::dec << p.wParam << ", " << p.lParam << "}";
}

// The messages waiting for `wnd`, taken off the queue without running them.
std::vector<HotKeysPosted> HotKeysTake(HWND wnd) {
  std::vector<HotKeysPosted> out;
  for (MSG m; PeekMessageW(&m, wnd, 0, 0, PM_REMOVE);)
    if (m.message == WM_COMMAND || m.message == WM_CLOSE || m.message == WM_KEYDOWN || m.message == 0x464)
      out.push_back({m.message, m.wParam, m.lParam});
  return out;
}

void HotKeysModifiers(bool ctrl, bool shift, bool alt) {
  CKeyboardState& keys = CKeyboardState::Instance();
  keys.SetDown(VK_CONTROL, ctrl);
  keys.SetDown(VK_SHIFT, shift);
  keys.SetDown(VK_MENU, alt);
}

}  // namespace

class HotKeysTest : public MainViewTest {
 protected:
  // The hot-key table as a first login has it, named in simplified Chinese.
  static HotKeyList ChineseHotKeys() {
    EXPECT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    CConfig* config = CConfig::GetInstance();
    config->LoadHotKeys();
    config->ApplyLanguageTexts();
    HotKeyList items;
    config->GetHotKeyList(items);
    return items;
  }
  // The real default page (chart, tick view, quote board) in the shown frame, with double-click
  // trading on so that the cards' and the panels' lots boxes take keys; the keyboard wizard in
  // `wizard`. Null when the frame or the wizard did not come.
  TestView* ShowDefaultPageWithLotsBoxes(CDLGKeyAngel** wizard) {
    TradeSettings settings = CTradeData::GetInstance()->GetTradeSettings();
    settings.TradeMode = 2;
    CTradeData::GetInstance()->SetTradeSettings(settings);
    TestView* view = ShownView();
    if (!view) return nullptr;
    CConfig::GetInstance()->LoadHotKeys();
    CState::GetInstance()->ChangeNetState({1, 1, 0});
    if (app->ShowMainWindow() != 1 || !(*wizard = GetKeyWizard())) return nullptr;
    view->InitDefaultPage();
    PumpMessages();
    return view;
  }
  void TearDown() override {
    CKeyboardState::Instance().Reset();
    MainViewTest::TearDown();
  }
  // `chart` made in `view` and the active page window, the shown frame the active window.
  void MakeActiveChart(HotKeysWindow& chart, TestView* view) {
    ASSERT_TRUE(chart.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), view, 201));
    SetActiveBusinessWnd(&chart);
    GetMainFrame()->SetActiveWindow();
    PumpMessages();
    ASSERT_EQ(::GetActiveWindow(), GetMainFrame()->m_hWnd);
  }
};

TEST(HotKeyTextTest, AKeyPressBecomesItsText) {
  struct Case {
    UINT vk;
    bool ctrl, shift, alt;
    const char16_t* text;
  } cases[] = {
      {'O', true, false, false, u"CTRL+O"},       {VK_F11, false, false, false, u"F11"},
      {VK_ESCAPE, false, false, false, u"ESC"},   {'5', false, false, false, u"5"},
      {VK_NUMPAD0 + 5, false, false, false, u"5"},    {VK_UP, false, true, false, u"SHIFT+UP"},
      {VK_INSERT, false, false, false, u"INSERT"}, {VK_PRIOR, true, false, false, u"CTRL+PAGE UP"},
      {VK_NEXT, false, false, true, u"ALT+PAGE DOWN"}, {VK_RETURN, false, false, false, u""},
      {VK_RETURN, true, false, false, u"CTRL+ENTER"}, {VK_PRIOR, false, false, false, u""},
      {VK_CONTROL, true, false, false, u"CTRL"},  {VK_SHIFT, true, true, false, u"CTRL+SHIFT"},
      {VK_TAB, true, false, false, u"CTRL"},      {VK_TAB, false, false, false, u""},
      {'A', true, true, true, u"CTRL+SHIFT+ALT+A"}, {VK_F4, false, false, true, u"ALT+F4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    HotKeysModifiers(c.ctrl, c.shift, c.alt);
    EXPECT_EQ(FormatHotKeyText(c.vk, MakeKeyLParam(int(c.vk), false, false, c.alt)), CString(c.text));
  }
  CKeyboardState::Instance().Reset();
}

TEST(HotKeyTextTest, TypedKeyTextsAreCheckedAndNormalised) {
  struct Case {
    const char16_t* typed;
    bool ok;
    const char16_t* stored;
  } cases[] = {
      {u"", true, u""},           {u"  ", true, u""},          {u"F1", true, u"F1"},
      {u"f12", true, u"F12"},     {u"ESC", true, u"ESC"},      {u" ctrl + o ", true, u"CTRL+O"},
      {u"ALT+F4", true, u"ALT+F4"}, {u"SHIFT+9", true, u"SHIFT+9"}, {u"8+ENTER", true, u"8+ENTER"},
      {u"d + enter", true, u"D+ENTER"}, {u"CTRL+SHIFT+A", false, nullptr}, {u"SHIFT+UP", false, nullptr},
      {u"CTRL", false, nullptr},  {u"F13", false, nullptr},    {u"AB+ENTER", false, nullptr},
      {u"A", false, nullptr},     {u"CTRL+", false, nullptr},  {u"+ENTER", false, nullptr},
      {u"HOME", true, u"HOME"},   {u" end ", true, u"END"},    {u"CTRL+HOME", false, nullptr},
      {u"UP", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.typed).ToUtf8());
    CString text = c.typed;
    EXPECT_EQ(ValidateHotKeyText(text) != FALSE, c.ok);
    EXPECT_EQ(text, c.ok ? CString(c.stored) : CString(c.typed));
  }
}

TEST_F(HotKeysTest, EachIdReachesItsTarget) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CWnd* frame = GetMainFrame();
  HotKeysWindow chart(kBusinessKindKLine), board(kBusinessKindQuoteBoard);
  ASSERT_TRUE(chart.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), view, 201));
  ASSERT_TRUE(board.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), view, 202));
  PumpMessages();
  auto command = [](UINT id) { return HotKeysPosted{WM_COMMAND, MAKEWPARAM(id, 0), 0}; };
  struct Case {
    int id;
    bool chartActive;
    std::vector<HotKeysPosted> toActive, toFrame;
  } cases[] = {
      {4, true, {command(32890)}, {}},   {4, false, {}, {}},
      {1, true, {command(33231)}, {}},   {19, true, {command(33326)}, {}},
      {25, true, {command(33371)}, {}},  {57, true, {command(32971)}, {}},
      {16, false, {}, {command(32933)}}, {40, true, {}, {command(33226)}},
      {52, false, {}, {command(33210)}}, {54, true, {}, {command(32974)}},
      {30, false, {{WM_KEYDOWN, VK_RETURN, 1}}, {}}, {33, true, {{0x464, 0, 0}}, {}},
      {53, true, {}, {{WM_CLOSE, 0, 0}}},
      {14, true, {}, {}}, {26, true, {}, {}}, {31, true, {}, {}}, {32, true, {}, {}}, {36, true, {}, {}},
      {41, true, {}, {}}, {42, true, {}, {}}, {43, true, {}, {}}, {48, true, {}, {}}, {49, true, {}, {}},
      {99, true, {}, {}}, {0, true, {}, {}},
  };
  HotKeysTake(frame->m_hWnd);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.chartActive ? " chart" : " board"));
    HotKeysWindow& active = c.chartActive ? chart : board;
    SetActiveBusinessWnd(&active);
    HotKeysTake(active.m_hWnd);
    DispatchHotKey(c.id);
    EXPECT_EQ(HotKeysTake(active.m_hWnd), c.toActive);
    EXPECT_EQ(HotKeysTake(frame->m_hWnd), c.toFrame);
  }
  // 37: the view's new-order command, run at once.
  view->handled.clear();
  DispatchHotKey(37);
  EXPECT_EQ(view->handled, std::vector<UINT>{33763});
  SetActiveBusinessWnd(nullptr);

  // 51: a chart goes to its full tick list unless it shows it.
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* real = Charts(view).front();
  SetActiveBusinessWnd(real);
  DispatchHotKey(51);
  EXPECT_EQ(real->GetDisplayMode(), CKLineView::kModeFullTicks);
  DispatchHotKey(51);
  EXPECT_EQ(real->GetDisplayMode(), CKLineView::kModeFullTicks);
}

// The shipped hot-key table as the user reads it in System > Hot keys (simplified Chinese), one
// row per entry, with what each entry does: the chart's commands reach the active chart only, the
// frame's reach the frame whatever is active.
enum class HotKeysDoes {
  kChart,      // a command posted to the active chart
  kFrame,      // a command posted to the main frame
  kEnterKey,   // an Enter posted to the active page window
  kMaximise,   // the active page window's maximise message
  kNewOrder,   // the view's new-order command, run at once
  kFullTicks,  // the active chart shows its full tick list
  kClose,      // the main frame is asked to close
  kNothing,    // left to the windows
};
struct HotKeysShipped {
  const char16_t* name;
  const char16_t* keys;
  HotKeysDoes does;
  UINT command;
  // For the trade entries, what the frame's command shows: the order panel (whose account line
  // carries the account's figures), the account summary, the report window.
  const char* shows = nullptr;
};
const HotKeysShipped kHotKeysShipped[] = {
    {u"闪电图", u"0+ENTER", HotKeysDoes::kChart, 33231},
    {u"分时图", u"CTRL+1", HotKeysDoes::kChart, 33232},
    {u"1分钟", u"1+ENTER", HotKeysDoes::kChart, 32891},
    {u"3分钟", u"", HotKeysDoes::kChart, 50243},
    {u"5分钟", u"2+ENTER", HotKeysDoes::kChart, 32890},
    {u"15分钟", u"3+ENTER", HotKeysDoes::kChart, 32889},
    {u"30分钟", u"4+ENTER", HotKeysDoes::kChart, 32888},
    {u"1小时", u"5+ENTER", HotKeysDoes::kChart, 32892},
    {u"2小时", u"", HotKeysDoes::kChart, 50244},
    {u"4小时", u"", HotKeysDoes::kChart, 50245},
    {u"日线", u"6+ENTER", HotKeysDoes::kChart, 32896},
    {u"周线", u"7+ENTER", HotKeysDoes::kChart, 32897},
    {u"月线", u"8+ENTER", HotKeysDoes::kChart, 32898},
    {u"任意周期", u"D+ENTER", HotKeysDoes::kChart, 32899},
    {u"成交明细", u"CTRL+2", HotKeysDoes::kFullTicks, 0},
    {u"系统设置", u"CTRL+O", HotKeysDoes::kFrame, 32933},
    {u"主图", u"ALT+1", HotKeysDoes::kChart, 33324},
    {u"+1副图", u"ALT+2", HotKeysDoes::kChart, 33325},
    {u"+2副图", u"ALT+3", HotKeysDoes::kChart, 33326},
    {u"+3副图", u"ALT+4", HotKeysDoes::kChart, 33327},
    {u"+4副图", u"ALT+5", HotKeysDoes::kChart, 33328},
    {u"数值坐标", u"CTRL+N", HotKeysDoes::kChart, 33365},
    {u"百分比坐标", u"CTRL+Q", HotKeysDoes::kChart, 33370},
    {u"坐标翻转", u"CTRL+R", HotKeysDoes::kChart, 33371},
    {u"指标管理", u"CTRL+F", HotKeysDoes::kFrame, 33333},
    {u"计算器", u"CTRL+J", HotKeysDoes::kFrame, 33454},
    {u"画线工具", u"CTRL+X", HotKeysDoes::kChart, 33442},
    {u"分时/K线切换", u"F5", HotKeysDoes::kEnterKey, 0},
    {u"窗口最大化", u"F7", HotKeysDoes::kMaximise, 0},
    {u"下一周期", u"F8", HotKeysDoes::kChart, 33479},
    {u"即时新闻", u"F9", HotKeysDoes::kFrame, 33237},
    {u"全屏显示", u"F11", HotKeysDoes::kFrame, 33226},
    {u"新订单", u"F4", HotKeysDoes::kNewOrder, 0},
    {u"账户信息", u"F12", HotKeysDoes::kFrame, 33722, "order panel"},
    {u"报表", u"F3", HotKeysDoes::kFrame, 33723, "report window"},
    {u"账户资金", u"F2", HotKeysDoes::kFrame, 33732, "account dialog"},
    {u"退出", u"ALT+F4", HotKeysDoes::kClose, 0},
    {u"返回", u"ESC", HotKeysDoes::kNothing, 0},
    {u"页面刷新", u"CTRL+S", HotKeysDoes::kFrame, 32974},
    {u"上一指标", u"HOME", HotKeysDoes::kChart, 32975},
    {u"下一指标", u"END", HotKeysDoes::kChart, 32976},
    {u"上一周期", u"SHIFT+F8", HotKeysDoes::kChart, 32971},
};

// A key text of the table as the key press that makes it: its modifiers and its key.
struct HotKeysPress {
  bool ctrl = false, shift = false, alt = false;
  UINT vk = 0;
};
HotKeysPress HotKeysPressOf(const std::u16string& keys) {
  HotKeysPress press;
  std::u16string key = keys;
  for (;;) {
    const std::size_t plus = key.find(u'+');
    if (plus == std::u16string::npos) break;
    const std::u16string modifier = key.substr(0, plus);
    press.ctrl = press.ctrl || modifier == u"CTRL";
    press.shift = press.shift || modifier == u"SHIFT";
    press.alt = press.alt || modifier == u"ALT";
    key = key.substr(plus + 1);
  }
  if (key == u"ESC") press.vk = VK_ESCAPE;
  else if (key == u"HOME") press.vk = VK_HOME;
  else if (key == u"END") press.vk = VK_END;
  else if (key.size() > 1 && key[0] == u'F') press.vk = UINT(VK_F1 + std::stoi(CString(key.substr(1)).ToUtf8()) - 1);
  else if (key.size() == 1) press.vk = UINT(key[0]);
  return press;
}

TEST(HotKeyTextTest, EveryShippedKeyIsAKeyTheDialogTakes) {
  for (const HotKeysShipped& row : kHotKeysShipped) {
    SCOPED_TRACE(CString(row.name).ToUtf8() + " " + CString(row.keys).ToUtf8());
    CString text = row.keys;
    EXPECT_TRUE(ValidateHotKeyText(text));
    EXPECT_EQ(text, CString(row.keys));
  }
}

// One click on 上一指标's key cell (HOME) opens its editor; OK with the editor open, nothing
// changed, closes the dialog without a message and keeps HOME and END.
TEST_F(HotKeysTest, OkWithAShippedKeyInTheEditorClosesTheDialog) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  HotKeyList items = ChineseHotKeys();
  CDlgHotKey::UseEmptyHelpViewForTests(true);
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  for (const char16_t* keys : {u"HOME", u"END"}) {
    SCOPED_TRACE(CString(keys).ToUtf8());
    boxes.clear();
    CDlgHotKey dialog(GetMainFrame());
    constexpr INT_PTR kStillOpen = 99;
    CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
      PumpMessages();
      CHotKeyGrid& grid = dialog.m_grid;
      int row = -1;
      for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetItemText(r, 1) == CString(keys)) row = r;
      EXPECT_GT(row, 0) << "no row shows the key";
      if (row < 0) return kStillOpen;
      grid.EnsureVisible(row, 1);
      PumpMessages();
      CRect cell;
      EXPECT_TRUE(grid.GetCellRect(row, 1, &cell));
      QTest::mouseClick(input::Widget(grid.m_hWnd), Qt::LeftButton, {}, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
      PumpMessages();
      EXPECT_TRUE(grid.editing) << "one click opened no editor";
      dialog.OnOK();
      return kStillOpen;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "the dialog stayed open";
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_EQ(boxes, std::vector<CString>{});
    EXPECT_EQ(CConfig::GetInstance()->FindHotKeyId(keys), CString(keys) == u"HOME" ? 55 : 56);
  }
  SetMessageBoxHook(nullptr);
  CDlgHotKey::UseEmptyHelpViewForTests(false);
}

TEST_F(HotKeysTest, EveryShippedEntryDoesWhatItsNameSays) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CWnd* frame = GetMainFrame();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  CConfig* config = CConfig::GetInstance();
  config->LoadHotKeys();
  config->ApplyLanguageTexts();

  // The table the dialog shows is the table above, row for row.
  CDlgHotKey::UseEmptyHelpViewForTests(true);
  std::vector<std::pair<CString, CString>> shown;
  {
    CDlgHotKey dialog(frame);
    CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
      for (int row = 1; row < dialog.m_grid.GetRowCount(); ++row)
        shown.push_back({dialog.m_grid.GetItemText(row, 0), dialog.m_grid.GetItemText(row, 1)});
      dialog.OnCancel();
      return IDCANCEL;
    });
    dialog.DoModal();
    CDialog::SetModalAnswerer(nullptr);
  }
  CDlgHotKey::UseEmptyHelpViewForTests(false);
  std::vector<std::pair<CString, CString>> written;
  for (const HotKeysShipped& row : kHotKeysShipped) written.push_back({CString(row.name), CString(row.keys)});
  EXPECT_EQ(shown, written);

  view->InitDefaultPage();
  PumpMessages();
  ASSERT_FALSE(Charts(view).empty());
  CKLineView* real = Charts(view).front();
  HotKeysWindow chart(kBusinessKindKLine), board(kBusinessKindQuoteBoard);
  ASSERT_TRUE(chart.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), view, 201));
  ASSERT_TRUE(board.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), view, 202));
  frame->SetActiveWindow();
  PumpMessages();
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  HotKeyList items;
  config->GetHotKeyList(items);

  // The keys as the user gives them: a key press through the application's key filter; "X+ENTER"
  // through the keyboard wizard, which lists the entry's name for the typed X and runs the name
  // picked. An entry shipped without keys gets them first, as the dialog would give them.
  const auto give = [&](const HotKeysShipped& row, HWND target) {
    std::u16string keys = row.keys;
    if (keys.empty()) {
      keys = u"CTRL+9";
      for (const auto& item : items)
        if (CString(item->name) == CString(row.name)) std::copy_n(keys.c_str(), keys.size() + 1, item->keys);
    }
    const std::size_t enter = keys.find(u"+ENTER");
    if (enter != std::u16string::npos) {
      HotKeyList listed;
      config->ListEnterHotKeys(listed, CString(keys.substr(0, enter)));
      bool found = false;
      for (const auto& item : listed) found = found || CString(item->name) == CString(row.name);
      EXPECT_TRUE(found) << "the wizard does not list it for " << CString(keys.substr(0, enter)).ToUtf8();
      if (const int id = config->FindHotKeyId(CString(row.name))) DispatchHotKey(id);
    } else {
      const HotKeysPress press = HotKeysPressOf(keys);
      HotKeysModifiers(press.ctrl, press.shift, press.alt);
      MSG msg{};
      msg.hwnd = target;
      msg.message = press.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
      msg.wParam = press.vk;
      msg.lParam = MakeKeyLParam(int(press.vk), false, false, press.alt);
      AfxGetApp()->PreTranslateMessage(&msg);
      HotKeysModifiers(false, false, false);
    }
    for (const auto& item : items)
      if (CString(item->name) == CString(row.name) && *row.keys == 0) item->keys[0] = 0;
  };
  const auto command = [](UINT id) { return HotKeysPosted{WM_COMMAND, MAKEWPARAM(id, 0), 0}; };
  for (const HotKeysShipped& row : kHotKeysShipped) {
    SCOPED_TRACE(CString(row.name).ToUtf8() + " " + CString(row.keys).ToUtf8());
    for (HotKeysWindow* active : {&chart, &board}) {
      SCOPED_TRACE(active == &chart ? "a chart active" : "a quote board active");
      SetActiveBusinessWnd(active);
      HotKeysTake(frame->m_hWnd);
      HotKeysTake(chart.m_hWnd);
      HotKeysTake(board.m_hWnd);
      view->handled.clear();
      give(row, active->m_hWnd);
      std::vector<HotKeysPosted> toActive, toFrame;
      std::vector<UINT> ran;
      switch (row.does) {
        case HotKeysDoes::kChart:
          if (active == &chart) toActive = {command(row.command)};
          break;
        case HotKeysDoes::kFrame: toFrame = {command(row.command)}; break;
        case HotKeysDoes::kEnterKey: toActive = {{WM_KEYDOWN, VK_RETURN, 1}}; break;
        case HotKeysDoes::kMaximise: toActive = {{0x464, 0, 0}}; break;
        case HotKeysDoes::kNewOrder: ran = {33763}; break;
        case HotKeysDoes::kClose: toFrame = {{WM_CLOSE, 0, 0}}; break;
        case HotKeysDoes::kFullTicks:
        case HotKeysDoes::kNothing: break;
      }
      EXPECT_EQ(HotKeysTake(active->m_hWnd), toActive);
      EXPECT_EQ(HotKeysTake(active == &chart ? board.m_hWnd : chart.m_hWnd), std::vector<HotKeysPosted>{});
      EXPECT_EQ(HotKeysTake(frame->m_hWnd), toFrame);
      EXPECT_EQ(view->handled, ran);
    }
    if (row.shows) {
      // The frame runs the command the keys gave it: the trade side shows what the entry names.
      std::vector<std::string> shown;
      CMainView::TradeCalls calls;
      calls.showIndentPanel = [&] { shown.push_back("order panel"); };
      calls.showAccountDialog = [&] { shown.push_back("account dialog"); };
      calls.showReportWindow = [&] { shown.push_back("report window"); };
      CMainView::SetTradeCalls(calls);
      give(row, chart.m_hWnd);
      for (const HotKeysPosted& posted : HotKeysTake(frame->m_hWnd))
        frame->SendMessage(posted.message, posted.wParam, posted.lParam);
      CMainView::SetTradeCalls({});
      EXPECT_EQ(shown, std::vector<std::string>{row.shows});
    }
    if (row.does == HotKeysDoes::kFullTicks) {
      // A real chart goes to its full tick list.
      SetActiveBusinessWnd(real);
      ASSERT_NE(real->GetDisplayMode(), CKLineView::kModeFullTicks);
      give(row, real->m_hWnd);
      EXPECT_EQ(real->GetDisplayMode(), CKLineView::kModeFullTicks);
    }
  }
  SetActiveBusinessWnd(nullptr);
  chart.DestroyWindow();
  board.DestroyWindow();
}

TEST_F(HotKeysTest, TheKeyFilterRunsHotKeysBeforeTheWindows) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CWnd* frame = GetMainFrame();
  CConfig::GetInstance()->LoadHotKeys();
  HotKeysWindow chart(kBusinessKindKLine);
  ASSERT_NO_FATAL_FAILURE(MakeActiveChart(chart, view));
  auto key = [&](UINT message, UINT vk, bool ctrl, bool alt, LPARAM lParam = -1) {
    HotKeysModifiers(ctrl, false, alt);
    MSG msg{};
    msg.hwnd = chart.m_hWnd;
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = lParam == -1 ? MakeKeyLParam(int(vk), false, false, alt) : lParam;
    return AfxGetApp()->PreTranslateMessage(&msg) != FALSE;
  };
  HotKeysTake(frame->m_hWnd);
  HotKeysTake(chart.m_hWnd);

  // Ctrl+O: id 16, the options command to the frame; the key goes on.
  EXPECT_FALSE(key(WM_KEYDOWN, 'O', true, false));
  EXPECT_EQ(HotKeysTake(frame->m_hWnd), (std::vector<HotKeysPosted>{{WM_COMMAND, 32933, 0}}));
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), std::vector<HotKeysPosted>{});
  // Alt+R and F10 are swallowed.
  EXPECT_TRUE(key(WM_SYSKEYDOWN, 'R', false, true));
  EXPECT_TRUE(key(WM_SYSKEYDOWN, VK_F10, false, false));
  // F10 never reaches the menu activation; the page window still hears it.
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), (std::vector<HotKeysPosted>{{WM_KEYDOWN, VK_F10, 1}}));
  // Alt+F4 closes through id 53 and is swallowed.
  EXPECT_TRUE(key(WM_SYSKEYDOWN, VK_F4, false, true));
  EXPECT_EQ(HotKeysTake(frame->m_hWnd), (std::vector<HotKeysPosted>{{WM_CLOSE, 0, 0}}));
  // A key without a hot key goes to the active page window once.
  EXPECT_FALSE(key(WM_KEYDOWN, VK_TAB, false, false));
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), (std::vector<HotKeysPosted>{{WM_KEYDOWN, VK_TAB, 1}}));
  EXPECT_FALSE(key(WM_KEYDOWN, VK_TAB, false, false, 1));
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), std::vector<HotKeysPosted>{});
  // Escape is left to the windows.
  EXPECT_FALSE(key(WM_KEYDOWN, VK_ESCAPE, false, false));
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), std::vector<HotKeysPosted>{});

  // Another active window (a modal dialog): nothing runs.
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"modal", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 0));
  dialog.SetActiveWindow();
  PumpMessages();
  ASSERT_EQ(::GetActiveWindow(), dialog.m_hWnd);
  EXPECT_FALSE(key(WM_KEYDOWN, 'O', true, false));
  EXPECT_EQ(HotKeysTake(frame->m_hWnd), std::vector<HotKeysPosted>{});
  dialog.DestroyWindow();
  chart.DestroyWindow();
}

// In a box the keys it edits with are its own, bound as hot keys or not: End moves the caret and
// does not switch the chart's indicator. Escape reaches only a box that ends an edit with it; the
// page window behind the box never goes back on it. Other hot keys act from a box and go on to
// it, except F4 in a combo box, which would drop its list over the order form F4 opened.
TEST_F(HotKeysTest, InABoxTheKeysItEditsWithAreItsOwn) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CWnd* frame = GetMainFrame();
  CConfig* config = CConfig::GetInstance();
  config->LoadHotKeys();
  // The user bound Ctrl+A to the 3-minute period.
  HotKeyList items;
  config->GetHotKeyList(items);
  for (const auto& item : items)
    if (item->id == 3) std::copy_n(u"CTRL+A", 7, item->keys);
  ASSERT_EQ(config->FindHotKeyId(u"CTRL+A"), 3);

  HotKeysWindow chart(kBusinessKindKLine);
  ASSERT_TRUE(chart.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), view, 201));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &chart, 1));
  // An editor that ends its edit with Escape, as a grid cell's does: it asks for every key.
  class CellEditor : public CEdit {
   public:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
      if (msg == WM_GETDLGCODE) {
        *result = DLGC_WANTALLKEYS;
        return TRUE;
      }
      return CEdit::OnWndMsg(msg, wParam, lParam, result);
    }
  } cellEditor;
  ASSERT_TRUE(cellEditor.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 100, 60), &chart, 2));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 70, 100, 90), &chart, 3));
  const HWND comboEdit = ::GetDlgItem(combo.m_hWnd, kComboEditId);
  ASSERT_NE(comboEdit, nullptr);
  SetActiveBusinessWnd(&chart);
  frame->SetActiveWindow();
  PumpMessages();
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);

  const auto command = [](UINT id) { return HotKeysPosted{WM_COMMAND, MAKEWPARAM(id, 0), 0}; };
  const HotKeysPosted goBack{WM_BUSINESS_REQUEST, kRequestEscape, reinterpret_cast<LPARAM>(static_cast<IBusinessWnd*>(&chart))};
  struct Row {
    const char* name;
    HWND target;
    UINT vk;
    bool ctrl, shift;
    bool swallowed;
    std::vector<HotKeysPosted> toChart = {}, toFrame = {}, toView = {};
    std::vector<UINT> ran = {};
  };
  const Row rows[] = {
      {"End in an edit", edit.m_hWnd, VK_END, false, false, false},
      {"Home in an edit", edit.m_hWnd, VK_HOME, false, false, false},
      {"Shift+Home in an edit", edit.m_hWnd, VK_HOME, false, true, false},
      {"Ctrl+X in an edit", edit.m_hWnd, 'X', true, false, false},
      {"the bound Ctrl+A in an edit", edit.m_hWnd, 'A', true, false, false},
      {"End in a combo box's edit", comboEdit, VK_END, false, false, false},
      {"Escape in an edit that does not use it", edit.m_hWnd, VK_ESCAPE, false, false, true},
      {"Escape in a cell editor", cellEditor.m_hWnd, VK_ESCAPE, false, false, false},
      {"F4 in an edit", edit.m_hWnd, VK_F4, false, false, false, {}, {}, {}, {33763}},
      {"Ctrl+O in an edit", edit.m_hWnd, 'O', true, false, false, {}, {command(32933)}},
      {"F4 in a combo box", combo.m_hWnd, VK_F4, false, false, true, {}, {}, {}, {33763}},
      {"F4 in a combo box's edit", comboEdit, VK_F4, false, false, true, {}, {}, {}, {33763}},
      {"End on the chart", chart.m_hWnd, VK_END, false, false, false, {command(32976)}},
      {"the bound Ctrl+A on the chart", chart.m_hWnd, 'A', true, false, false, {command(50243)}},
      {"Escape on the chart", chart.m_hWnd, VK_ESCAPE, false, false, false, {}, {}, {goBack}},
  };
  HotKeysTake(frame->m_hWnd);
  HotKeysTake(view->m_hWnd);
  HotKeysTake(chart.m_hWnd);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    view->handled.clear();
    HotKeysModifiers(r.ctrl, r.shift, false);
    MSG msg{};
    msg.hwnd = r.target;
    msg.message = WM_KEYDOWN;
    msg.wParam = r.vk;
    msg.lParam = MakeKeyLParam(int(r.vk), false, false, false);
    EXPECT_EQ(AfxGetApp()->PreTranslateMessage(&msg) != FALSE, r.swallowed);
    HotKeysModifiers(false, false, false);
    EXPECT_EQ(HotKeysTake(chart.m_hWnd), r.toChart);
    EXPECT_EQ(HotKeysTake(frame->m_hWnd), r.toFrame);
    EXPECT_EQ(HotKeysTake(view->m_hWnd), r.toView);
    EXPECT_EQ(view->handled, r.ran);
  }
  SetActiveBusinessWnd(nullptr);
  combo.DestroyWindow();
  cellEditor.DestroyWindow();
  edit.DestroyWindow();
  chart.DestroyWindow();
}

TEST_F(HotKeysTest, TheDialogEditsTheKeysCellByCell) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  HotKeyList items = ChineseHotKeys();
  ASSERT_GT(items.size(), 10u);
  CDlgHotKey::UseEmptyHelpViewForTests(true);
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  auto row = [&](int id) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i]->id == id) return int(i) + 1;
    return -1;
  };
  const int five = row(4), day = row(10), empty = row(3), other = row(8);
  ASSERT_TRUE(five > 0 && day > 0 && empty > 0 && other > 0);

  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    boxes.clear();
    CDlgHotKey dialog(GetMainFrame());
    CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
      CHotKeyGrid& grid = dialog.m_grid;
      EXPECT_EQ(grid.GetRowCount(), int(items.size()) + 1);
      EXPECT_EQ(grid.GetItemText(0, 0), CString(u"功能"));
      EXPECT_EQ(grid.GetItemText(five, 0), CString(items[std::size_t(five - 1)]->name));
      EXPECT_EQ(grid.GetItemText(five, 1), CString(u"2+ENTER"));
      EXPECT_EQ(grid.GetColumnWidth(0), 240);
      EXPECT_EQ(grid.GetColumnWidth(1), 248);
      EXPECT_EQ(grid.GetRowHeight(0), 25);
      EXPECT_EQ(grid.GetRowHeight(five), 23);
      PumpMessages();  // the dialog is shown and active, as the user finds it
      // As the user edits: one click on the key cell opens its editor; the keys are typed as text
      // (emptied first with End and Backspace) or pressed; Return ends the edit. A key pressed on a
      // cell whose editor Escape closed goes straight into the cell.
      QWidget* surface = input::Widget(grid.m_hWnd);
      const auto clickCell = [&](int row, int col) {
        CRect cell;
        EXPECT_TRUE(grid.GetCellRect(row, col, &cell));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
        PumpMessages();
      };
      const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(input::Widget(::GetFocus()), k, m);
        PumpMessages();
      };
      struct Edit {
        int row;
        const char* typed;  // null: the keys below are pressed instead
        Qt::Key pressed;
        Qt::KeyboardModifiers with;
        bool escapeFirst;  // the editor closed with Escape before the key is pressed
        const char16_t* kept;
        const char16_t* box;  // the message shown, null for none
      } edits[] = {
          {five, " ctrl + 9 ", {}, {}, false, u"CTRL+9", nullptr},  // normalised
          {five, "SHIFT+UP", {}, {}, false, u"CTRL+9", u"热键格式不正确，请重新输入！"},  // invalid: the old key stays
          {day, "ctrl+9", {}, {}, false, u"6+ENTER", u"该热键已被其他功能使用！"},  // another row's key
          {day, nullptr, Qt::Key_3, Qt::ControlModifier, false, u"CTRL+3", nullptr},  // Ctrl+3 pressed
          {empty, nullptr, Qt::Key_F6, {}, true, u"F6", nullptr},  // F6 pressed on the selected cell
          {other, nullptr, Qt::Key_2, Qt::ControlModifier, true, u"", u"该热键已被其他功能使用！"},  // another row's
          {empty, "", {}, {}, false, u"", nullptr},  // an empty key
          {other, "", {}, {}, false, u"", nullptr},  // a second empty key is no duplicate
      };
      for (const Edit& e : edits) {
        SCOPED_TRACE("row " + std::to_string(e.row) + (e.typed ? std::string(" typed ") + e.typed : " pressed " + std::to_string(e.pressed)));
        boxes.clear();
        clickCell(e.row, 1);
        if (!grid.editing || !::IsChild(grid.m_hWnd, ::GetFocus())) {
          ADD_FAILURE() << "one click opened no editor with the keyboard";
          continue;
        }
        if (e.escapeFirst) {
          key(Qt::Key_Escape);
          EXPECT_FALSE(grid.editing);
          EXPECT_TRUE(dialog.IsWindowVisible()) << "Escape in the editor closed the dialog";
        }
        if (e.typed) {
          key(Qt::Key_End);
          for (int i = 0; i < 12; ++i) key(Qt::Key_Backspace);
          QTest::keyClicks(input::Widget(::GetFocus()), e.typed);
          PumpMessages();
        } else {
          key(e.pressed, e.with);
        }
        if (grid.editing) key(Qt::Key_Return);
        EXPECT_FALSE(grid.editing);
        EXPECT_EQ(grid.GetItemText(e.row, 1), CString(e.kept));
        EXPECT_EQ(boxes, e.box ? std::vector<CString>{e.box} : std::vector<CString>{});
      }
      // Names are not edited.
      clickCell(five, 0);
      EXPECT_FALSE(grid.editing);
      grid.FinishCellEdit(five, 0, u"x");
      EXPECT_EQ(grid.GetItemText(five, 0), CString(items[std::size_t(five - 1)]->name));
      // A key being edited when OK is clicked counts.
      if (ok) {
        clickCell(empty, 1);
        key(Qt::Key_F7, Qt::ShiftModifier);
      }
      // The tabs switch the grid and the help page.
      dialog.SelectTab(1);
      EXPECT_FALSE(grid.IsWindowVisible());
      EXPECT_TRUE(dialog.m_pHelp->IsWindowVisible());
      dialog.SelectTab(0);
      EXPECT_TRUE(grid.IsWindowVisible());
      for (int skin : {0, 1}) {
        CColorManager::GetInstance()->m_nSkin = skin;
        CConfig::GetInstance()->SetStyle(skin);
        dialog.ApplySkin();
        dialog.Invalidate(TRUE);
        EXPECT_TRUE(RenderWindowToPng(&dialog, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/hotkey-dialog" +
                                                   (skin ? "-light.png" : "-dark.png")));
      }
      CColorManager::GetInstance()->m_nSkin = 0;
      CConfig::GetInstance()->SetStyle(0);
      if (ok) dialog.OnOK();
      else dialog.OnCancel();
      return ok ? IDOK : IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_EQ(CString(items[std::size_t(five - 1)]->keys), ok ? CString(u"CTRL+9") : CString(u"2+ENTER"));
    EXPECT_EQ(CString(items[std::size_t(day - 1)]->keys), ok ? CString(u"CTRL+3") : CString(u"6+ENTER"));
    EXPECT_EQ(CString(items[std::size_t(empty - 1)]->keys), ok ? CString(u"SHIFT+F7") : CString(u""));
    // The keys act at once: the key filter finds the row by its new key.
    EXPECT_EQ(CConfig::GetInstance()->FindHotKeyId(u"CTRL+3"), ok ? 10 : 0);
  }
  SetMessageBoxHook(nullptr);
  CDlgHotKey::UseEmptyHelpViewForTests(false);
  EXPECT_EQ(CDlgHotKey::HelpPagePath(1), GetProgramFolder() + u"htmlpage/hotkeyhelppage_tr.html");
  EXPECT_EQ(CDlgHotKey::HelpPagePath(0), GetProgramFolder() + u"htmlpage/hotkeyhelppage.html");
  EXPECT_EQ(CDlgHotKey::HelpPagePath(2), GetProgramFolder() + u"htmlpage/hotkeyhelppage_en.html");
}

// By the keys alone: the dialog opens with the keys on the first row's key cell; Down moves them a
// row, Home and End along it; Return on the key cell opens its editor, Ctrl+K pressed there and
// Return take it as the row's key; the keys stay on the cell; Tab goes on to OK and Cancel,
// Shift+Tab back, and Return on OK keeps the new key, which the key filter then finds.
TEST_F(HotKeysTest, TheDialogChangesAKeyByTheKeysAlone) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  HotKeyList items = ChineseHotKeys();
  ASSERT_GT(items.size(), 3u);
  ASSERT_NE(CString(items[2]->keys), CString(u"CTRL+K"));
  CDlgHotKey::UseEmptyHelpViewForTests(true);
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  CDlgHotKey dialog(GetMainFrame());
  constexpr INT_PTR kStillOpen = 99;
  CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
    PumpMessages();  // the dialog is shown and active, as the user finds it
    CHotKeyGrid& grid = dialog.m_grid;
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
      QTest::keyClick(input::Widget(::GetFocus()), k, m);
      PumpMessages();
    };
    EXPECT_EQ(::GetFocus(), grid.m_hWnd) << "the grid does not hold the keys";
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1)) << "the keys are not on the first row's key";
    const struct {
      Qt::Key key;
      CCellID to;
    } moves[] = {{Qt::Key_Down, {2, 1}}, {Qt::Key_Home, {2, 0}}, {Qt::Key_End, {2, 1}}, {Qt::Key_Down, {3, 1}}};
    for (const auto& m : moves) {
      key(m.key);
      EXPECT_EQ(grid.GetFocusCell(), m.to) << "key " << m.key;
    }
    key(Qt::Key_Return);
    EXPECT_TRUE(grid.editing && ::IsChild(grid.m_hWnd, ::GetFocus())) << "Return opened no editor";
    key(Qt::Key_K, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_FALSE(grid.editing);
    EXPECT_EQ(grid.GetItemText(3, 1), CString(u"CTRL+K"));
    EXPECT_EQ(::GetFocus(), grid.m_hWnd) << "the keys left the grid with the edit";
    key(Qt::Key_Tab);
    EXPECT_EQ(::GetFocus(), dialog.m_btnOk.m_hWnd);
    key(Qt::Key_Tab);
    EXPECT_EQ(::GetFocus(), dialog.m_btnCancel.m_hWnd);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(::GetFocus(), dialog.m_btnOk.m_hWnd);
    key(Qt::Key_Return);
    return kStillOpen;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK) << "Return on OK did not close the dialog";
  CDialog::SetModalAnswerer(nullptr);
  SetMessageBoxHook(nullptr);
  CDlgHotKey::UseEmptyHelpViewForTests(false);
  EXPECT_EQ(boxes, std::vector<CString>{});
  EXPECT_EQ(CString(items[2]->keys), CString(u"CTRL+K"));
  EXPECT_EQ(CConfig::GetInstance()->FindHotKeyId(u"CTRL+K"), items[2]->id);
}

// Alt with a letter opens the menu bar's entry that shows the letter, and goes no further; a letter
// no entry shows, Ctrl+Alt with a letter and Alt with a letter the user bound as a hot key open
// nothing (the hot key acts). Alt+F4 still closes and Alt+R is still swallowed. Shift+F10 and the
// Menu key go on to the window that holds the keys, not to the page window as well; Shift+F10
// bound as a hot key acts as that and goes no further.
TEST_F(HotKeysTest, AltWithALetterOpensItsMenuAndTheMenuKeysStayWithTheKeysWindow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  HotKeyList items = ChineseHotKeys();
  view->ReloadMenus();  // the menus of the language the table is named in
  CWnd* frame = GetMainFrame();
  HotKeysWindow chart(kBusinessKindKLine);
  ASSERT_NO_FATAL_FAILURE(MakeActiveChart(chart, view));
  std::vector<std::vector<UINT>> opened;  // the commands of each pop-up that opened
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    std::vector<UINT> ids;
    for (QAction* a : menu.actions())
      if (UINT id = MenuActionId(a)) ids.push_back(id);
    opened.push_back(ids);
    return nullptr;
  });
  HotKeyItem* settings = nullptr;  // id 16, the settings (CTRL+O)
  for (const auto& item : items)
    if (item->id == 16) settings = item.get();
  ASSERT_NE(settings, nullptr);
  const auto bind = [&](const char16_t* keys) {
    std::fill(std::begin(settings->keys), std::end(settings->keys), u'\0');
    for (int i = 0; keys[i]; ++i) settings->keys[i] = keys[i];
  };
  struct Row {
    const char* what;
    UINT message, vk;
    bool ctrl, shift, alt;
    const char16_t* bound;  // the settings' keys meanwhile
    bool swallowed;
    UINT opens;              // a command of the pop-up that opens; 0 for none
    std::vector<HotKeysPosted> toFrame, toChart;
  };
  const std::vector<HotKeysPosted> none;
  const std::vector<HotKeysPosted> settingsCommand{{WM_COMMAND, 32933, 0}};
  const Row rows[] = {
      {"Alt+S: the system menu", WM_SYSKEYDOWN, 'S', false, false, true, u"CTRL+O", true, 32933, none, none},
      {"Alt+C: the chart menu", WM_SYSKEYDOWN, 'C', false, false, true, u"CTRL+O", true, 32980, none, none},
      {"Alt+H: the help menu", WM_SYSKEYDOWN, 'H', false, false, true, u"CTRL+O", true, 32965, none, none},
      {"Alt+Q: no entry shows Q", WM_SYSKEYDOWN, 'Q', false, false, true, u"CTRL+O", false, 0, none, {{WM_KEYDOWN, 'Q', 1}}},
      {"Ctrl+Alt+S", WM_SYSKEYDOWN, 'S', true, false, true, u"CTRL+O", false, 0, none, {{WM_KEYDOWN, 'S', 1}}},
      {"Alt+S bound as a hot key", WM_SYSKEYDOWN, 'S', false, false, true, u"ALT+S", false, 0, settingsCommand, none},
      {"Alt+R", WM_SYSKEYDOWN, 'R', false, false, true, u"CTRL+O", true, 0, none, none},
      {"Alt+F4", WM_SYSKEYDOWN, VK_F4, false, false, true, u"CTRL+O", true, 0, {{WM_CLOSE, 0, 0}}, none},
      {"Shift+F10", WM_SYSKEYDOWN, VK_F10, false, true, false, u"CTRL+O", false, 0, none, none},
      {"the Menu key", WM_KEYDOWN, VK_APPS, false, false, false, u"CTRL+O", false, 0, none, none},
      {"F10", WM_SYSKEYDOWN, VK_F10, false, false, false, u"CTRL+O", true, 0, none, {{WM_KEYDOWN, VK_F10, 1}}},
      {"Shift+F10 bound as a hot key", WM_SYSKEYDOWN, VK_F10, false, true, false, u"SHIFT+F10", true, 0, settingsCommand, none},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    bind(r.bound);
    HotKeysTake(frame->m_hWnd);
    HotKeysTake(chart.m_hWnd);
    opened.clear();
    HotKeysModifiers(r.ctrl, r.shift, r.alt);
    MSG msg{};
    msg.hwnd = chart.m_hWnd;
    msg.message = r.message;
    msg.wParam = r.vk;
    msg.lParam = MakeKeyLParam(int(r.vk), false, false, r.alt);
    EXPECT_EQ(AfxGetApp()->PreTranslateMessage(&msg) != FALSE, r.swallowed);
    HotKeysModifiers(false, false, false);
    if (r.opens) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_NE(std::find(opened[0].begin(), opened[0].end(), r.opens), opened[0].end());
    } else {
      EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(HotKeysTake(frame->m_hWnd), r.toFrame);
    EXPECT_EQ(HotKeysTake(chart.m_hWnd), r.toChart);
  }
  bind(u"CTRL+O");
  SetMenuChooser({});
  chart.DestroyWindow();
}

TEST_F(HotKeysTest, KeysWithoutAHotKeyOpenTheWizardOrStayWithTheirWindow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CWnd* frame = GetMainFrame();
  CConfig::GetInstance()->LoadHotKeys();
  CState::GetInstance()->ChangeNetState({1, 1, 0});
  ASSERT_EQ(app->ShowMainWindow(), 1);
  CDLGKeyAngel* wizard = GetKeyWizard();
  ASSERT_NE(wizard, nullptr);

  // A page window whose typed-text child keeps its keys.
  class KeepingWindow : public HotKeysWindow {
   public:
    KeepingWindow() : HotKeysWindow(kBusinessKindKLine) {}
    HWND keeper = nullptr;
    BOOL KeepsKeys(HWND target) override { return target == keeper; }
  } chart;
  ASSERT_TRUE(chart.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), view, 201));
  CWnd keeper;
  ASSERT_TRUE(keeper.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &chart, 1));
  chart.keeper = keeper.m_hWnd;
  CGridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(10, 10, 50, 50), &chart, 2));
  SetActiveBusinessWnd(&chart);
  auto activate = [&] {
    if (wizard->IsWindowVisible()) wizard->ShowWindow(SW_HIDE);
    frame->SetActiveWindow();
    PumpMessages();
  };
  activate();
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  auto key = [&](HWND target, UINT vk, bool ctrl, bool shift, bool posted = false) {
    HotKeysModifiers(ctrl, shift, false);
    MSG msg{};
    msg.hwnd = target;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    msg.lParam = posted ? 1 : MakeKeyLParam(int(vk), false, false, false);
    return AfxGetApp()->PreTranslateMessage(&msg) != FALSE;
  };

  struct Case {
    const char* name;
    UINT vk;
    bool ctrl, shift, numLock;
    bool wizardShown;
    bool posted = false;  // the copy of a key the filter posted to the page window
  } cases[] = {
      {"number pad 5 with Num Lock", VK_NUMPAD0 + 5, false, false, true, true},
      {"number pad 5 without Num Lock", VK_NUMPAD0 + 5, false, false, false, false},
      {"main-row 5", '5', false, false, false, true},
      {"Shift+5", '5', false, true, false, false},
      {"a letter", 'G', false, false, false, true},
      {"Ctrl+A", 'A', true, false, false, false},
      // Its key opened the wizard already; run after a fast pick it would open it again.
      {"a letter the filter posted", 'G', false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    activate();
    CKeyboardState::Instance().SetToggled(VK_NUMLOCK, c.numLock);
    EXPECT_FALSE(key(chart.m_hWnd, c.vk, c.ctrl, c.shift, c.posted));
    EXPECT_EQ(wizard->IsWindowVisible() != FALSE, c.wizardShown);
  }
  activate();
  HotKeysTake(chart.m_hWnd);

  // Enter while the wizard's Enter flag is set: the flag is cleared and the key swallowed.
  wizard->m_nHidden = 1;
  EXPECT_TRUE(key(chart.m_hWnd, VK_RETURN, false, false));
  EXPECT_EQ(wizard->m_nHidden, 0);
  EXPECT_FALSE(key(chart.m_hWnd, VK_RETURN, false, false));
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), (std::vector<HotKeysPosted>{{WM_KEYDOWN, VK_RETURN, 1}}));
  // A flag left behind by a pick whose echo never came does not eat the user's later Enter:
  // another key or a click in between clears it.
  for (const UINT between : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
    SCOPED_TRACE(between);
    wizard->m_nHidden = 1;
    if (between == WM_KEYDOWN) {
      EXPECT_FALSE(key(chart.m_hWnd, VK_DOWN, false, false));
    } else {
      MSG click{};
      click.hwnd = chart.m_hWnd;
      click.message = WM_LBUTTONDOWN;
      AfxGetApp()->PreTranslateMessage(&click);
    }
    EXPECT_EQ(wizard->m_nHidden, 0);
    HotKeysTake(chart.m_hWnd);
    EXPECT_FALSE(key(chart.m_hWnd, VK_RETURN, false, false));
    EXPECT_EQ(HotKeysTake(chart.m_hWnd), (std::vector<HotKeysPosted>{{WM_KEYDOWN, VK_RETURN, 1}}));
  }
  // A grid keeps its Up and Down; a keeping child keeps everything, hot keys included.
  EXPECT_FALSE(key(grid.m_hWnd, VK_DOWN, false, false));
  EXPECT_EQ(HotKeysTake(chart.m_hWnd), std::vector<HotKeysPosted>{});
  HotKeysTake(frame->m_hWnd);
  EXPECT_FALSE(key(keeper.m_hWnd, 'O', true, false));
  EXPECT_EQ(HotKeysTake(frame->m_hWnd), std::vector<HotKeysPosted>{});
  EXPECT_FALSE(wizard->IsWindowVisible());
  grid.DestroyWindow();
  keeper.DestroyWindow();
  chart.DestroyWindow();
}

// Every box of the frame's windows that the trader types into takes the keyboard with one click,
// coming from the chart, and keeps the keys typed into it: they reach the box (its text shows
// them), the keyboard wizard stays shut and no page window hears of them. A click on the chart then
// gives the chart the keyboard back. The page is the real default page (chart, tick view, quote
// board) with one-click trading on.
TEST_F(HotKeysTest, EveryBoxOfTheFramesWindowsKeepsTheKeysTypedIntoIt) {
  CDLGKeyAngel* wizard = nullptr;
  TestView* view = ShowDefaultPageWithLotsBoxes(&wizard);
  ASSERT_NE(view, nullptr);
  auto* frame = static_cast<CMainFrame*>(GetMainFrame());
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 1u);
  CKLineView* chart = charts[0];
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_TRUE(tick && board);
  CTradeWndEx& panel = *tick->GetTradePanel();

  // Boxes that show only on the way there: the tick view's full list with its volume filter
  // ticked, the board as quote cards, a cell of the quote list being edited.
  const auto filterBox = [](CFullFenBiWnd* list, bool upper) -> HWND {
    if (!list || !list->m_filterCheck.m_hWnd) return nullptr;
    if (list->m_filterCheck.GetCheck() != BST_CHECKED) {
      list->m_filterCheck.SetCheck(BST_CHECKED);
      list->OnFilterCheck();
    }
    return upper ? list->m_upperEdit.m_hWnd : list->m_lowerEdit.m_hWnd;
  };
  const auto tickList = [&](bool upper) {
    tick->RestoreDisplayState(CFenbiView::kFullListState);
    PumpMessages();
    return filterBox(tick->GetFullList(), upper);
  };
  const auto cardLots = [&]() -> HWND {
    board->ShowTileBoard(0);
    // One card, as a tab with one tradable product shows; one-click trading gives it its lots box.
    board->m_tileBoard.SetTileCount(1);
    PumpMessages();
    const auto& cards = board->m_tileBoard.m_host.m_tiles;
    CTradeCell* card = cards.empty() ? nullptr : cards.front();
    if (!card || !card->m_pCombo) return nullptr;
    card->ApplyTradeSettings();
    board->m_tileBoard.ShowVolumeBoxes();
    // The fixture's card has no product the account trades, which keeps the box disabled.
    card->m_pCombo->EnableWindow(TRUE);
    card->m_pCombo->m_dMax = 100;
    PumpMessages();
    return card->m_pCombo->m_hWnd;
  };
  // The quote list's grid with the editor a cell opens over itself.
  const auto gridOf = [&]() -> CGridCtrl* {
    board->ShowTileBoard(1);
    PumpMessages();
    CGridCtrl* grid = board->m_gridManager.m_pGrid;
    return grid && grid->m_hWnd ? grid : nullptr;
  };
  const auto cellEdit = [&]() -> HWND {
    CGridCtrl* grid = gridOf();
    if (!grid) return nullptr;
    CInPlaceEdit* edit = CInPlaceEdit::Open(grid, CRect(60, 20, 160, 40), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1002, 1, 2, u"", 1, TRUE, 1003);
    PumpMessages();
    return edit ? edit->m_hWnd : nullptr;
  };

  struct Row {
    const char* name;
    std::function<HWND()> box;
    const char* typed;
    const char16_t* shown;  // null: a list of choices, whose text the keys leave as it was
    bool hotKeys;           // whether a hot key (F4, a new order) acts with the caret in the box
  };
  const Row rows[] = {
      {"the tick panel's lots box", [&] { return panel.m_editVolume.m_hWnd; }, "15", u"15", false},
      {"the tick panel's points box", [&] { return panel.m_editRange.m_hWnd; }, "25", u"25", false},
      {"the tick view's full list: lowest volume", [&] { return tickList(false); }, "3", u"3", true},
      {"the tick view's full list: highest volume", [&] { return tickList(true); }, "12", u"12", true},
      {"a quote card's lots box", cardLots, "12", u"12", true},
      {"a grid cell's in-place edit", cellEdit, "42", u"42", true},
      {"the status bar's time zone box", [&] { return frame->GetStatusBar()->GetTimeZoneCombo().m_hWnd; }, "8", nullptr, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (wizard->IsWindowVisible()) wizard->ShowWindow(SW_HIDE);
    frame->SetActiveWindow();
    SetActiveBusinessWnd(chart);
    PumpMessages();
    const HWND box = r.box();
    ASSERT_TRUE(box && ::IsWindowVisible(box) && ::IsWindowEnabled(box)) << "the box is not there to type into";
    if (r.shown) ::SetWindowTextW(box, u"");
    const CString before = GetWindowCString(box);
    // A combo box hands the keyboard to its edit, or keeps it and hands the keys on.
    const auto holdsKeys = [box] { return ::GetFocus() == box || ::IsChild(box, ::GetFocus()); };
    // One click into the middle of the box (its edit part, for a combo box), as the trader gives it
    // the keyboard; sent to the part itself, since the test's screen is smaller than the page.
    QWidget* part = input::Widget(box);
    const QPoint middle = part->rect().center();
    if (QWidget* inner = part->childAt(middle)) part = inner;
    QTest::mouseClick(part, Qt::LeftButton, {}, part->mapFrom(input::Widget(box), middle));
    PumpMessages();
    if (!holdsKeys()) {
      ADD_FAILURE() << "one click did not give the box the keyboard";
      continue;
    }
    for (HWND w : {chart->m_hWnd, tick->m_hWnd, board->m_hWnd}) HotKeysTake(w);
    // Each key goes where the keyboard is, as a user's does.
    for (const char* k = r.typed; *k; ++k) {
      QTest::keyClick(input::Widget(::GetFocus()), *k);
      PumpMessages();
    }
    EXPECT_FALSE(wizard->IsWindowVisible()) << "the keyboard wizard opened over the box";
    EXPECT_TRUE(holdsKeys()) << "the box lost the keyboard";
    EXPECT_EQ(GetWindowCString(box), r.shown ? CString(r.shown) : before);
    for (HWND w : {chart->m_hWnd, tick->m_hWnd, board->m_hWnd})
      EXPECT_EQ(HotKeysTake(w), std::vector<HotKeysPosted>{}) << "a page window heard the keys";
    // A hot key acts from the box, except from the boxes of the tick view's trade panel. (A list of
    // choices opened by the click is closed first, as the user closes it.)
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    PumpMessages();
    view->handled.clear();
    QTest::keyClick(input::Widget(::GetFocus()), Qt::Key_F4);
    PumpMessages();
    EXPECT_EQ(view->handled, r.hotKeys ? std::vector<UINT>{33763} : std::vector<UINT>{}) << "F4 in the box";
    EXPECT_EQ(GetWindowCString(box), r.shown ? CString(r.shown) : before) << "F4 changed the box";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "F4 dropped the box's list as well";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    PumpMessages();
  }
  // A click on the chart's own surface takes the keyboard from the last box.
  QWidget* surface = input::Widget(chart->GetScreen()->m_hWnd);
  QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
  PumpMessages();
  EXPECT_EQ(GetActiveBusinessWnd(), chart);
  EXPECT_EQ(::GetFocus(), chart->GetScreen()->m_hWnd) << "a click on the chart left the keyboard in a box";
  frame->SetFocus();  // the grid's editors end their edit and close
  PumpMessages();
  SetActiveBusinessWnd(nullptr);
}

// A quote card's lots box as the trader uses it: one click at its left end (the caret before the
// old lots) gives it the keyboard and makes its card the selected one. Every key the box edits
// with changes the box and nothing else on the screen: no window hears of the key, the board keeps
// its face, tab and chosen card, the page keeps its windows and the chart its product, no wizard,
// list or form opens and the box keeps the keyboard. F4 from a card's box opens the order form for
// that card's product, whichever card was chosen before.
TEST_F(HotKeysTest, KeysTypedIntoACardsLotsBoxChangeTheBoxAlone) {
  CDLGKeyAngel* wizard = nullptr;
  TestView* view = ShowDefaultPageWithLotsBoxes(&wizard);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Charts(view).size(), 1u);
  CKLineView* chart = Charts(view).front();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_NE(board, nullptr);
  board->ShowTileBoard(0);
  board->m_tileBoard.SetTileCount(2);
  PumpMessages();
  CTradeVirtualWnd& host = board->m_tileBoard.m_host;
  ASSERT_EQ(host.m_tiles.size(), 2u);
  for (CTradeCell* card : host.m_tiles) {
    ASSERT_NE(card->m_pCombo, nullptr);
    card->ApplyTradeSettings();
  }
  board->m_tileBoard.ShowVolumeBoxes();
  // The fixture's cards show no product the account trades; they are given two, with the box
  // enabled as for a tradable product.
  constexpr int kProducts[] = {1001, 1002};
  for (std::size_t i = 0; i < 2; ++i) {
    host.m_tiles[i]->m_quote.code = kProducts[i];
    host.m_tiles[i]->m_pCombo->EnableWindow(TRUE);
    host.m_tiles[i]->m_pCombo->m_dMax = 100;
  }
  PumpMessages();
  std::vector<int> ordered;  // the products the order form opened for
  CMainView::TradeCalls calls;
  calls.openOrderDialog = [&](int product, int, int) { ordered.push_back(product); };
  CMainView::SetTradeCalls(calls);

  // From the chart, one click at the left end of card `i`'s box, holding "0.10".
  const auto clickIntoBox = [&](std::size_t i) {
    QWidget* surface = input::Widget(chart->GetScreen()->m_hWnd);
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
    PumpMessages();
    CTradeCombobox& box = *host.m_tiles[i]->m_pCombo;
    box.m_strLastValid = u"0.10";
    box.SetWindowText(u"0.10");
    box.SetEditSel(0, 0);
    QWidget* part = input::Widget(box.m_hWnd);
    const QPoint leftEnd(3, part->height() / 2);
    QWidget* inner = part->childAt(leftEnd);
    QWidget* target = inner ? inner : part;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(part, leftEnd));
    PumpMessages();
    return box.m_hWnd;
  };
  const auto holds = [](HWND box) { return ::GetFocus() == box || ::IsChild(box, ::GetFocus()); };

  // What the screen shows besides the box.
  struct Screen {
    int face, tab, chosen;
    IBusinessWnd* active;
    std::vector<HWND> pageWindows;
    int chartProduct, chartMode;
    bool wizardShown;
    std::vector<QWidget*> shownTopLevels;
    bool operator==(const Screen&) const = default;
  };
  const auto screen = [&] {
    Screen s{board->m_nGridMode, board->m_pTabBar ? board->m_pTabBar->m_nCurPage : -1, host.m_nSelected,
             GetActiveBusinessWnd(), {}, chart->m_nProductId, chart->GetDisplayMode(), wizard->IsWindowVisible() != FALSE,
             {}};
    for (int kind = 0; kind <= 16; ++kind) {
      std::vector<IBusinessWnd*> found;
      view->CollectBusinessWnds(view->m_pRoot, kind, found);
      for (IBusinessWnd* w : found) s.pageWindows.push_back(w->m_hWnd);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) s.shownTopLevels.push_back(w);
    return s;
  };
  // What reached a window other than the box while the keys were typed: a key, a character, a
  // command, a close or a window request.
  std::vector<std::pair<HWND, UINT>> heard;
  HWND typingInto = nullptr;
  CMessageQueue::Instance().SetDeliveryObserver([&](const MSG& m) {
    const bool notable = m.message == WM_KEYDOWN || m.message == WM_CHAR || m.message == WM_COMMAND ||
                         m.message == WM_CLOSE || m.message == WM_BUSINESS_REQUEST;
    if (notable && typingInto && m.hwnd != typingInto && !::IsChild(typingInto, m.hwnd)) heard.push_back({m.hwnd, m.message});
  });

  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers with = {};
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  struct Row {
    const char* name;
    std::vector<Key> keys;
    const char16_t* shown;
    // Tab takes the keyboard on to the next card's box, and so makes that card the chosen one.
    bool toNextCard = false;
  } rows[] = {
      {"End, BackSpace x4, 2", {{Qt::Key_End}, {Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_2}}, u"2"},
      {"End, Home, 1", {{Qt::Key_End}, {Qt::Key_Home}, {Qt::Key_1}}, u"10.10"},
      {"End, Left, Left, Delete", {{Qt::Key_End}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Delete}}, u"0.0"},
      {"Right x3, BackSpace", {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Backspace}}, u"0.0"},
      {"Shift+End, 5", {{Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_5}}, u"5"},
      {"Ctrl+A, 3", {{Qt::Key_A, ctrl}, {Qt::Key_3}}, u"3"},
      {"Ctrl+A, Ctrl+X", {{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}}, u""},
      {"Ctrl+A, Ctrl+X, Ctrl+V", {{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}, {Qt::Key_V, ctrl}}, u"0.10"},
      {"Ctrl+A, Ctrl+C, 7, Ctrl+A, Ctrl+V", {{Qt::Key_A, ctrl}, {Qt::Key_C, ctrl}, {Qt::Key_7}, {Qt::Key_A, ctrl}, {Qt::Key_V, ctrl}}, u"0.10"},
      {"End, BackSpace, Ctrl+Z", {{Qt::Key_End}, {Qt::Key_Backspace}, {Qt::Key_Z, ctrl}}, u"0.10"},
      {"Up", {{Qt::Key_Up}}, u"0.10"},
      {"Down", {{Qt::Key_Down}}, u"0.10"},
      {"Enter", {{Qt::Key_Return}}, u"0.10"},
      {"Tab", {{Qt::Key_Tab}}, u"0.10", true},
      {"Escape", {{Qt::Key_Escape}}, u"0.10"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const HWND box = clickIntoBox(0);
    ASSERT_TRUE(holds(box)) << "one click did not give the box the keyboard";
    EXPECT_EQ(host.m_nSelected, 0);
    EXPECT_EQ(host.m_tiles[0]->m_pCombo->GetEditSel(), 0u) << "the caret is not before the old lots";
    const Screen before = screen();
    view->handled.clear();
    heard.clear();
    typingInto = box;
    for (const Key& k : r.keys) {
      QTest::keyClick(input::Widget(::GetFocus()), k.key, k.with);
      PumpMessages();
    }
    typingInto = nullptr;
    EXPECT_EQ(GetWindowCString(box), CString(r.shown));
    Screen expected = before;
    if (r.toNextCard) {
      EXPECT_TRUE(holds(host.m_tiles[1]->m_pCombo->m_hWnd)) << "the next card's box did not take the keyboard";
      expected.chosen = 1;
    } else {
      EXPECT_TRUE(holds(box)) << "the box lost the keyboard";
    }
    EXPECT_TRUE(screen() == expected) << "the screen changed besides the box";
    EXPECT_EQ(heard, (std::vector<std::pair<HWND, UINT>>{})) << "a window heard the keys";
    EXPECT_EQ(view->handled, std::vector<UINT>{});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list dropped";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    PumpMessages();
  }
  CMessageQueue::Instance().SetDeliveryObserver(nullptr);

  // The first card chosen; from the chart one click into the second card's box, F4: the order
  // form comes for the second card's product, and the box's list stays shut.
  for (const std::size_t typed : {std::size_t(1), std::size_t(0)}) {
    SCOPED_TRACE("into card " + std::to_string(typed));
    host.SetSelected(int(1 - typed));
    const HWND box = clickIntoBox(typed);
    ASSERT_TRUE(holds(box));
    EXPECT_EQ(host.m_nSelected, int(typed)) << "the card typed into is not the chosen one";
    EXPECT_EQ(board->GetSelectedProduct(), kProducts[typed]);
    ordered.clear();
    QTest::keyClick(input::Widget(::GetFocus()), Qt::Key_F4);
    PumpMessages();
    EXPECT_EQ(ordered, std::vector<int>{kProducts[typed]});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "F4 dropped the box's list as well";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    PumpMessages();
  }
  CMainView::SetTradeCalls({});
  GetMainFrame()->SetFocus();
  PumpMessages();
  SetActiveBusinessWnd(nullptr);
}
