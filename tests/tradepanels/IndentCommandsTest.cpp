// The order and position panel's position commands: the close dialog (1379) and the stop-loss
// dialog (1381) of the current row through the checks every order path makes, the row's menu (by
// the pointer and by the menu keys), its double click and its picture button.
#include <QAction>
#include <QMenu>

#include "IndentPanelKit.h"
#include "controls/DialogToolTip.h"
#include "support/WndTestKit.h"
#include "core/DataChangeKind.h"
#include "trading/TradeHelperFunctions.h"
#include "controls/grid/GridNotify.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Menu.h"
#include "tradepanels/IndentHelpers.h"

// Checks that each way of asking for a close, a batch close or a stop-loss change acts on the
// right position and passes the order checks first. Tests put positions into the store and the
// panel, act through messages, direct calls or real input, then read the recorded calls from the
// journal and the message boxes from the shell. Both records pile up, so they are cleared just
// before the action under test. The derived fixture adds a scripted disclaimer for the buttons and
// also covers the close mode, the store's notices and the menu keys.
class IndentCommandsTest : public IndentTradingTest {
 protected:
  // Position `id` (5 unless given), a buy of XAUUSD, in both of the store's records and on top of
  // the panel's rows.
  void AddBuy(CDlgIndent& p, DWORD id = 5) { AddGold(p, id, 1); }
  // Position `id` of XAUUSD on side `direction` (1 buy, 2 sell), on top of the panel's rows.
  void AddGold(CDlgIndent& p, DWORD id, BYTE direction) {
    _st_Data2_Pos raw;
    raw.PositionId = id;
    raw.Login = 80001;
    raw.symbol = u"XAUUSD";
    raw.direction = direction;
    raw.volume = 0.1;
    raw.openPrice = 1840.0;
    Store().AddPosition(raw);
    // The key is the number in decimal, "5" for 5, and FindPositionRow is asked for the same text.
    const CString key = FormatString(u"%u", id);
    auto* entry = new VRM2_CHICANG_INDENT;
    entry->key = key;
    entry->symbol = "XAUUSD";
    entry->direction = direction;
    entry->volume = 0.1;
    entry->openPrice = 1840.0;
    entry->product = product;
    // The entry has to be in the store before the row is made: the next line looks it up by key
    // and uses the result at once.
    Store().AddPositionEntry(entry);
    p.InsertChiCangList(*Store().FindPositionEntry(key));
  }
  // Keeps the entries that start with one of four words, in their order. "batch" and "focus"
  // entries drop out, so tests of the batch close compare the whole journal instead.
  Journal DialogCalls() {
    Journal calls;
    for (const std::string& e : journal)
      if (e.rfind("open", 0) == 0 || e.rfind("popup", 0) == 0 || e.rfind("reset", 0) == 0 || e.rfind("show", 0) == 0)
        calls.push_back(e);
    return calls;
  }
};

TEST_F(IndentCommandsTest, EveryRoadToAPositionsDialogMakesTheOrderChecksFirst) {
  CDlgIndent& p = Open();
  MakeController();
  AddBuy(p);
  enum Road { kMenuClose, kMenuStops, kDoubleClick, kPicture };
  struct Case {
    const char* name;
    Road road;
    // `column` matters only to the double click and the picture; the menu roads ignore it.
    int column, closeMode;
    BYTE tradable;
    int dialogShowing, netState;
    Journal calls;
    std::string box;
  };
  const Journal closeDialog1 = {"open position 5 1 close", "popup close"};
  // A quote-only product (tradable 2) ends in a message box, a dialog already up is raised instead
  // of opened again, and a lost connection ends without a box. On a double click, columns 0 and 10
  // open the dialog, column 5 does not, and column 4 does so only in close mode 2, where the
  // journal shows 0 instead of 1 after the position number.
  const Case cases[] = {
      {"close", kMenuClose, 0, 0, 1, 0, 3, closeDialog1, ""},
      {"close, quote only", kMenuClose, 0, 0, 2, 0, 3, {}, "T33300|T31018"},
      {"close, a dialog up", kMenuClose, 0, 0, 1, 1, 3, {"show close"}, ""},
      {"close, disconnected", kMenuClose, 0, 0, 1, 0, 0, {}, ""},
      {"stops", kMenuStops, 0, 0, 1, 0, 3, {"open 5 -1 0.00 0.00 stoploss", "reset -1 stoploss"}, ""},
      {"stops, quote only", kMenuStops, 0, 0, 2, 0, 3, {}, "T33300|T31018"},
      {"double click, name", kDoubleClick, 0, 0, 1, 0, 3, closeDialog1, ""},
      {"double click, time", kDoubleClick, 10, 0, 1, 0, 3, closeDialog1, ""},
      {"double click, level", kDoubleClick, 5, 0, 1, 0, 3, {}, ""},
      {"double click, close price, mode 0", kDoubleClick, 4, 0, 1, 0, 3, {}, ""},
      {"double click, close price, mode 2", kDoubleClick, 4, 2, 1, 0, 3, {"open position 5 0 close", "popup close"}, ""},
      {"picture", kPicture, 11, 0, 1, 0, 3, closeDialog1, ""},
  };
  for (const Case& c : cases) {
    // Each case sets all of its state again, since mode, flags, dialog and connection would
    // otherwise carry over from the case before.
    SetCloseMode(c.closeMode);
    SetSymbolFlags(1, c.tradable, false);
    closeDialog->showing = c.dialogShowing;
    CState::GetInstance()->ChangeNetState(NetStateRecord{c.netState, 1, 0});
    // No real price is -1, so a price left by an earlier case cannot pass for this one's.
    closeDialog->lastPrice = -1;
    journal.clear();
    shell.boxes.clear();
    // The menu commands carry no row of their own; the focused cell tells which position is meant.
    p.m_gridPositions.SetFocusCell(1, 0);
    switch (c.road) {
      case kMenuClose: p.SendMessage(WM_COMMAND, CDlgIndent::kCmdClosePosition, 0); break;
      case kMenuStops: p.SendMessage(WM_COMMAND, CDlgIndent::kCmdPositionStops, 0); break;
      case kDoubleClick: p.OnPositionsDoubleClick(1, c.column); break;
      case kPicture: {
        GridNotify n{};
        // Built by hand as the grid would send it: the grid's id, the picture-click code, and the
        // row and column that were hit.
        n.hdr.idFrom = CDlgIndent::kPositionsGrid;
        n.hdr.code = UINT(GVN_CELLPICTURECLICK);
        n.row = 1;
        n.column = c.column;
        p.SendMessage(WM_NOTIFY, CDlgIndent::kPositionsGrid, reinterpret_cast<LPARAM>(&n));
        break;
      }
    }
    EXPECT_EQ(DialogCalls(), c.calls) << c.name;
    std::string box;
    if (!shell.boxes.empty()) box = (shell.boxes[0].text + u"|" + shell.boxes[0].caption).ToUtf8();
    EXPECT_EQ(box, c.box) << c.name;
    // Only the mode 2 case that opens the dialog has a price to check. The position was opened at
    // 1840, so 1850.50 cannot be its open price.
    if (c.closeMode == 2 && !c.calls.empty()) {
      EXPECT_DOUBLE_EQ(closeDialog->lastPrice, 1850.50) << "the buy closes at the sale price, not its open price";
    }
  }
}

TEST_F(IndentCommandsTest, TheRowMenuOffersCloseAndStopsOnlyOnAPositionRow) {
  CDlgIndent& p = Open();
  MakeController();
  AddBuy(p);
  std::vector<UINT> items;
  int shown = 0;
  // Takes the user's place: it gets the finished menu, notes its entries with 0 for a separator,
  // and returns the entry to be chosen.
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    ++shown;
    items.clear();
    for (QAction* a : menu.actions()) items.push_back(a->isSeparator() ? 0 : MenuActionId(a));
    return FindMenuAction(menu, CDlgIndent::kCmdClosePosition);
  });
  // Row 0 is the header and row 2 lies past the only position, so neither may reach the chooser.
  p.ShowPositionsMenu(0);
  p.ShowPositionsMenu(2);
  EXPECT_EQ(shown, 0) << "no menu on the header or an empty row";
  journal.clear();
  p.ShowPositionsMenu(1);
  // The chooser refers to this test's locals, so it is removed as soon as the menu is done.
  SetMenuChooser({});
  EXPECT_EQ(items, (std::vector<UINT>{1379, 1382, 0, 1381}));
  EXPECT_EQ(DialogCalls(), (Journal{"open position 5 1 close", "popup close"}));
  // The batch close of the row's product and side.
  SetMenuChooser([&](QMenu& menu, const QPoint&) { return FindMenuAction(menu, CDlgIndent::kCmdBatchClose); });
  journal.clear();
  p.ShowPositionsMenu(1);
  SetMenuChooser({});
  // The whole journal is compared here, because DialogCalls would drop the "batch" and "focus"
  // entries.
  EXPECT_EQ(journal, (Journal{"batch XAUUSD 1 close", "popup close", "focus band close"}));
}

// Three positions; every road to the close dialog from a row takes the row the user chose: the
// middle one, neither the top row nor the lowest number.
TEST_F(IndentCommandsTest, EveryCloseRoadTakesTheChosenRowOfSeveral) {
  CDlgIndent& p = Open();
  MakeController();
  // Each new row goes on top, so adding 7, 9, 8 gives 8 in row 1, 9 in row 2 and 7 in row 3.
  for (DWORD id : {7u, 9u, 8u}) AddBuy(p, id);
  ASSERT_EQ(p.m_gridPositions.GetRowCount(), 4);
  const int row = p.FindPositionRow(u"9");
  ASSERT_EQ(row, 2) << "the chosen row is the middle one";
  // The numbers the rows show (the last column): the middle row's is neither the top row's nor the
  // lowest.
  const CString chosen = u"9";
  ASSERT_EQ(p.m_gridPositions.GetItemText(row, 11), chosen);
  ASSERT_EQ(p.m_gridPositions.GetItemText(1, 11), CString(u"8"));
  ASSERT_EQ(p.m_gridPositions.GetItemText(3, 11), CString(u"7"));
  const struct {
    const char* road;
    std::function<void()> act;
  } roads[] = {
      {"the close button with the row selected",
       [&] {
         // The button gets its position from the selection; the focus stays on row 1, which holds
         // another position.
         p.m_gridPositions.SetSelectedRange(row, 0, row, 11);
         p.SendMessage(CDlgIndent::kMsgClose, CDlgIndent::kCloseButton, 0);
       }},
      {"the row's menu",
       [&] {
         SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, CDlgIndent::kCmdClosePosition); });
         p.ShowPositionsMenu(row);
         SetMenuChooser({});
       }},
      {"a double click on the row", [&] { p.OnPositionsDoubleClick(row, 0); }},
      {"the Menu key on the row that holds the keys",
       [&] {
         SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, CDlgIndent::kCmdClosePosition); });
         // The key message names no row, so the focused cell has to be moved to the chosen one
         // first.
         p.m_gridPositions.SetFocusCell(row, 3);
         p.m_gridPositions.SendMessage(WM_KEYDOWN, VK_APPS, 0);
         SetMenuChooser({});
       }},
      {"Shift+F10 on the row that holds the keys",
       [&] {
         SetMenuChooser([](QMenu& menu, const QPoint&) { return FindMenuAction(menu, CDlgIndent::kCmdClosePosition); });
         p.m_gridPositions.SetFocusCell(row, 3);
         // The message does not say that Shift is down, so the keyboard state is set by hand, and
         // released afterwards so that the next road does not run with Shift held. F10 comes as a
         // system key, hence WM_SYSKEYDOWN.
         CKeyboardState::Instance().SetDown(VK_SHIFT, true);
         p.m_gridPositions.SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
         CKeyboardState::Instance().SetDown(VK_SHIFT, false);
         SetMenuChooser({});
       }},
      {"the row's close picture",
       [&] {
         p.m_gridPositions.SetFocusCell(row, 11);
         GridNotify n;
         n.hdr.hwndFrom = p.m_gridPositions.m_hWnd;
         n.hdr.idFrom = CDlgIndent::kPositionsGrid;
         n.hdr.code = UINT(GVN_CELLPICTURECLICK);
         n.row = row, n.column = 11;
         p.SendMessage(WM_NOTIFY, CDlgIndent::kPositionsGrid, LPARAM(&n));
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    // Clears the selection and puts the focus on row 1, position 8. A road that ignores its row
    // would then open 8, or nothing, and fail.
    p.m_gridPositions.SetSelectedRange(-1, -1, -1, -1);
    p.m_gridPositions.SetFocusCell(1, 0);
    journal.clear();
    r.act();
    const Journal calls = DialogCalls();
    ASSERT_FALSE(calls.empty()) << "no close dialog";
    // The blank after the number makes it match as a whole, so 9 is not taken for 90. What follows
    // is left open, because the button and the row roads record different flags there.
    EXPECT_EQ(calls[0].rfind("open position " + chosen.ToUtf8() + " ", 0), 0u) << calls[0];
  }
}

namespace {
// The disclaimer's scripted answer and how often it was asked.
int g_commandsDisclaimerAnswer = IDCANCEL;
int g_commandsDisclaimerRuns = 0;
// A plain function has no captures, so its answer and its count live in the globals above.
int CommandsScriptedDisclaimer() {
  ++g_commandsDisclaimerRuns;
  return g_commandsDisclaimerAnswer;
}
}  // namespace

class IndentButtonsTest : public IndentCommandsTest {
 protected:
  void SetUp() override {
    IndentCommandsTest::SetUp();
    SetTradeDisclaimerRunner(&CommandsScriptedDisclaimer);
    // Only the count starts afresh. The answer stays as the last test left it, so a test that
    // reaches the disclaimer has to set it.
    g_commandsDisclaimerRuns = 0;
  }
  void TearDown() override {
    SetTradeDisclaimerRunner(nullptr);
    IndentCommandsTest::TearDown();
  }
  // The folder is the login number of the user the tests trade as, 80001.
  std::string TradeSettingFile() const { return home.Read("UserData/80001/TradeSetting.ini"); }
  CString CloseModeButtonText(CDlgIndent& p) {
    CString text;
    p.m_btnCloseMode.GetWindowText(text);
    return text;
  }
};

TEST_F(IndentButtonsTest, TheCloseButtonClosesTheSelectedPositionAtTheClosingSidesPrice) {
  CDlgIndent& p = Open();
  MakeController();
  AddBuy(p);
  struct Case {
    const char* name;
    bool selected;
    int dialogShowing, netState;
    Journal calls;
    std::string box;
  };
  // The button records 0 after the position number where the row's menu records 1. With nothing
  // selected the user gets a message box; a lost connection shows none.
  const Case cases[] = {
      {"nothing selected", false, 0, 3, {}, "T29261|T31018"},
      {"selected", true, 0, 3, {"open position 5 0 close", "popup close"}, ""},
      {"a dialog up", true, 1, 3, {"show close"}, ""},
      {"disconnected", true, 0, 0, {}, ""},
  };
  for (const Case& c : cases) {
    // Selecting -1 throughout clears the selection left by the case before.
    p.m_gridPositions.SetSelectedRange(-1, -1, -1, -1);
    if (c.selected) p.m_gridPositions.SetSelectedRange(1, 0, 1, 11);
    closeDialog->showing = c.dialogShowing;
    CState::GetInstance()->ChangeNetState(NetStateRecord{c.netState, 1, 0});
    journal.clear();
    shell.boxes.clear();
    closeDialog->lastPrice = -1;
    EXPECT_EQ(p.SendMessage(CDlgIndent::kMsgClose, CDlgIndent::kCloseButton, 0), 0);
    EXPECT_EQ(DialogCalls(), c.calls) << c.name;
    std::string box;
    if (!shell.boxes.empty()) box = (shell.boxes[0].text + u"|" + shell.boxes[0].caption).ToUtf8();
    EXPECT_EQ(box, c.box) << c.name;
    if (!c.calls.empty() && c.calls[0].rfind("open", 0) == 0) {
      EXPECT_DOUBLE_EQ(closeDialog->lastPrice, 1850.50) << "a buy closes at the sale price";
    }
  }
  // The batch button: the product and side of the chosen row (a sell, listed above the buy), with
  // the band focused; an open dialog is raised instead; without a chosen row the user is asked.
  AddGold(p, 6, 2);
  shell.boxes.clear();
  p.m_gridPositions.SetSelectedRange(-1, -1, -1, -1);
  // Selection and focus are both cleared, so no row can count as chosen by either.
  p.m_gridPositions.SetFocusCell(-1, -1);
  journal.clear();
  p.SendMessage(CDlgIndent::kMsgBatch, CDlgIndent::kBatchButton, 0);
  EXPECT_TRUE(journal.empty());
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, u"T29261");
  // The sell was added last and sits in row 1; the buy has moved down to row 2.
  p.m_gridPositions.SetSelectedRange(1, 0, 1, 11);
  closeDialog->showing = 1;
  journal.clear();
  p.SendMessage(CDlgIndent::kMsgBatch, CDlgIndent::kBatchButton, 0);
  EXPECT_EQ(DialogCalls(), (Journal{"show close"}));
  closeDialog->showing = 0;
  journal.clear();
  p.SendMessage(CDlgIndent::kMsgBatch, CDlgIndent::kBatchButton, 0);
  // The number after the symbol gives the side: 0 for the sell here, 1 for the buy in row 2 below.
  // Checking both shows that the side comes from the chosen row.
  EXPECT_EQ(journal, (Journal{"batch XAUUSD 0 close", "popup close", "focus band close"}));
  p.m_gridPositions.SetSelectedRange(2, 0, 2, 11);
  journal.clear();
  p.SendMessage(CDlgIndent::kMsgBatch, CDlgIndent::kBatchButton, 0);
  EXPECT_EQ(journal, (Journal{"batch XAUUSD 1 close", "popup close", "focus band close"}));
}

TEST_F(IndentButtonsTest, TheCloseModeCyclesBehindTheDisclaimerAndIsSaved) {
  CDlgIndent& p = Open();
  struct Step {
    int before, noShowAgain, answer;
    LRESULT result;
    int after, asked;
    UINT caption;
  };
  // Accepted presses run 0 to 2, 2 to 1 and 1 to 0. The step from 1 to 0 asks nothing and is the
  // only one that returns 1, so the result does not tell whether the mode changed: a refusal and
  // an accepted change both return 0.
  const Step steps[] = {
      {1, 0, IDOK, 1, 0, 0, 63505},      // back to confirming at once, no disclaimer
      {0, 0, IDCANCEL, 0, 0, 1, 63505},  // refused: unchanged
      {0, 0, IDOK, 0, 2, 1, 64103},
      {2, 0, IDOK, 0, 1, 1, 63507},
      {2, 1, IDCANCEL, 0, 1, 0, 63507},  // the notice turned off: no disclaimer
      {5, 0, IDOK, 0, 0, 1, 63505},      // an unknown stored mode advances to 0
  };
  for (const Step& s : steps) {
    SetCloseMode(s.before);
    CUserUsageHabit::GetInstance()->m_nTradeNoticeOff = s.noShowAgain;
    g_commandsDisclaimerAnswer = s.answer;
    g_commandsDisclaimerRuns = 0;
    // Shown before each press, so finding it hidden afterwards is the work of the press.
    p.m_btnCloseOption.ShowWindow(SW_SHOW);
    EXPECT_EQ(p.SendMessage(CDlgIndent::kMsgCloseMode, CDlgIndent::kCloseModeButton, 0), s.result) << s.before;
    EXPECT_EQ(Store().GetTradeSettings().CloseMode, s.after) << s.before;
    EXPECT_EQ(g_commandsDisclaimerRuns, s.asked) << s.before;
    // Leaves out just the refused press, where the mode stays 0 although the disclaimer ran. There
    // the caption, the option button and the file need not have been touched.
    if (s.after != s.before || s.asked == 0) {
      EXPECT_EQ(CloseModeButtonText(p), T(s.caption)) << s.before;
      EXPECT_FALSE(p.m_btnCloseOption.IsWindowVisible()) << s.before;
      EXPECT_NE(TradeSettingFile().find("CloseMode=" + std::to_string(s.after)), std::string::npos)
          << s.before << ": " << TradeSettingFile();
    }
  }
  // A stored 5 is shown as the third caption.
  SetCloseMode(5);
  p.SetCloseModeCaption();
  EXPECT_EQ(CloseModeButtonText(p), T(64103));
}

TEST_F(IndentButtonsTest, TheCloseOptionFlagsMoveTogether) {
  CDlgIndent& p = Open();
  MakeController();
  controller->m_byBandFlag = 0;
  // The flag was set to 0 above, so reading 1 afterwards shows that this call sets both flags.
  // Each press of the option button then flips the two together.
  p.SetCloseModeCaption();
  EXPECT_EQ(p.m_byCloseOption, 1);
  EXPECT_EQ(controller->m_byBandFlag, 1);
  p.SendMessage(CDlgIndent::kMsgCloseOption, CDlgIndent::kCloseOptionButton, 0);
  EXPECT_EQ(p.m_byCloseOption, 0);
  EXPECT_EQ(controller->m_byBandFlag, 0);
  p.SendMessage(CDlgIndent::kMsgCloseOption, CDlgIndent::kCloseOptionButton, 0);
  EXPECT_EQ(controller->m_byBandFlag, 1);
}

TEST_F(IndentButtonsTest, TheStoresNoticesKeepThePlacementAccountAndQuotes) {
  CDlgIndent& p = Open();
  MakeController();
  // A bare window for the controller object: the posts to it are read back, not run.
  ASSERT_TRUE(controller->CreateEx(0, nullptr, u"controller", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  struct Case {
    LPARAM placement;
    int network, closedBefore, floatBefore, closedAfter, floatAfter;
  };
  // Placement 1 means floating, 3 closed and 2 neither, each setting both values. The first row
  // differs by its network state alone: 2 keeps the closed value at 1, while the same placement
  // under 3 clears it.
  const Case cases[] = {
      {1, 2, 1, 0, 1, 1},  // offline: ClosePane kept, FloatPane follows
      {1, 3, 1, 0, 0, 1},
      {3, 1, 0, 1, 1, 0},
      {2, 3, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // Memory and file start from the same values, so the checks below can show that the notice
    // updates both.
    habit->m_nIndentClosed = c.closedBefore;
    habit->m_nIndentFloat = c.floatBefore;
    SetUserSettingInt(u"IndentInfo", u"ClosePane", c.closedBefore);
    SetUserSettingInt(u"IndentInfo", u"FloatPane", c.floatBefore);
    CState::GetInstance()->ChangeNetState(NetStateRecord{c.network, 1, 0});
    p.SendMessage(kDataChangeMessage, 133, c.placement);
    EXPECT_EQ(habit->m_nIndentClosed, c.closedAfter) << c.placement << " " << c.network;
    EXPECT_EQ(habit->m_nIndentFloat, c.floatAfter) << c.placement << " " << c.network;
    EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"ClosePane", -1), c.closedAfter);
    EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"FloatPane", -1), c.floatAfter);
  }
  // 174 and 181 refresh the account line.
  CState::GetInstance()->SetTradeServerState(2);
  CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
  VRM2_ACCOUNT_INFO account = Store().GetCurrentAccount();
  account.Balance = 4321;
  Store().SetCurrentAccount(account);
  for (int kind : {int(kKindAccountChanged), 181}) {
    // Emptied first, so the new text can only come from the notice of this kind.
    p.m_strAccount[1] = u"";
    p.SendMessage(kDataChangeMessage, kind, 0);
    EXPECT_EQ(p.m_strAccount[1], CString(u"4321.00")) << kind;
  }
  p.m_strAccount[1] = u"";
  p.SendMessage(kDataChangeMessage, 175, 0);
  EXPECT_EQ(p.m_strAccount[1], CString(u"")) << "other kinds change nothing";
  // 152 of a known symbol asks the controller to apply the product's quote.
  MSG queued;
  // Throws away what earlier steps posted, so that just the two notices below are counted.
  while (::PeekMessageW(&queued, controller->m_hWnd, kDataChangeMessage, kDataChangeMessage, PM_REMOVE)) {
  }
  p.SendMessage(kDataChangeMessage, kKindSymbolUpdated, LPARAM(gold.id));
  p.SendMessage(kDataChangeMessage, kKindSymbolUpdated, LPARAM(9999));
  std::vector<std::pair<WPARAM, LPARAM>> posted;
  while (::PeekMessageW(&queued, controller->m_hWnd, kDataChangeMessage, kDataChangeMessage, PM_REMOVE))
    posted.push_back({queued.wParam, queued.lParam});
  // One post for two notices: the known symbol becomes the product's code, while 9999 matches no
  // symbol and posts nothing.
  EXPECT_EQ(posted, (std::vector<std::pair<WPARAM, LPARAM>>{{1, LPARAM(product->codeId)}}));
}

TEST_F(IndentButtonsTest, TheQuickCloseTipIsActiveOverTheClosePriceOnlyWhenClosingSkipsTheDialog) {
  CDlgIndent& p = Open();
  CToolTipCtrl* tip = FindDialogToolTip(p.m_hWnd);
  ASSERT_NE(tip, nullptr);
  // The order counts. The last row sends a leave from the account grid and expects the tip to stay
  // on, which means something only because the row before has just switched it on.
  const struct {
    int closeMode;
    UINT message;
    WPARAM grid;
    BOOL active;
  } cases[] = {
      {2, WM_GRID_HINT_ENTER, CDlgIndent::kPositionsGrid, TRUE},
      {2, WM_GRID_HINT_LEAVE, CDlgIndent::kPositionsGrid, FALSE},
      {0, WM_GRID_HINT_ENTER, CDlgIndent::kPositionsGrid, FALSE},
      {1, WM_GRID_HINT_ENTER, CDlgIndent::kPositionsGrid, TRUE},
      {1, WM_GRID_HINT_LEAVE, CDlgIndent::kAccountGrid, TRUE},  // another grid's hint: left alone
  };
  for (const auto& c : cases) {
    SetCloseMode(c.closeMode);
    MSG msg;
    msg.hwnd = p.m_hWnd;
    msg.message = c.message;
    msg.wParam = c.grid;
    // Called directly, as this is where the panel sees the grid's hint messages; no message loop
    // is needed.
    p.PreTranslateMessage(&msg);
    EXPECT_EQ(tip->IsActive(), c.active) << c.closeMode << " " << std::hex << c.message;
  }
}

TEST_F(IndentButtonsTest, RealInputDoubleClickOnARowAndClickOnTheCloseModeButton) {
  CDlgIndent& p = Open();
  // A fixed, generous size, followed by the page, the layout and a message pump. The cell's place
  // is read only after these, or the click could miss it.
  p.SetWindowPos(nullptr, 0, 0, 1300, 300, SWP_NOMOVE | SWP_NOZORDER);
  MakeController();
  AddBuy(p);
  p.ShowPositionsPage();
  p.LayoutControls();
  PumpMessages();
  CRect cell;
  ASSERT_TRUE(p.m_gridPositions.GetCellRect(1, 0, &cell));
  journal.clear();
  input::DoubleClick(p.m_gridPositions.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  PumpMessages();
  EXPECT_EQ(DialogCalls(), (Journal{"open position 5 1 close", "popup close"}));

  // From mode 1 the press goes straight to 0 without the disclaimer, so no scripted answer is
  // needed and the count must stay 0.
  SetCloseMode(1);
  CRect button;
  p.m_btnCloseMode.GetClientRect(&button);
  input::Click(p.m_btnCloseMode.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  PumpMessages();
  EXPECT_EQ(Store().GetTradeSettings().CloseMode, 0);
  EXPECT_EQ(CloseModeButtonText(p), T(63505));
  EXPECT_EQ(g_commandsDisclaimerRuns, 0);
}

// By the keys alone: the positions list given the keys lands on its first row, Down takes them to
// the second; there the Menu key or Shift+F10 opens that row's menu at the row's lower left (not
// at the pointer), and its entries act on that row's position.
TEST_F(IndentButtonsTest, RealInputTheMenuKeysOpenTheFocusedRowsMenuAtTheRow) {
  CDlgIndent& p = Open();
  p.SetWindowPos(nullptr, 0, 0, 1300, 300, SWP_NOMOVE | SWP_NOZORDER);
  MakeController();
  // 6 is added after 5 and lies on top, so 5 is in row 2, where a single Down from the first row
  // leads.
  AddBuy(p, 5);
  AddBuy(p, 6);
  p.ShowPositionsPage();
  p.LayoutControls();
  PumpMessages();
  CtrlDll::CGridCtrl2& grid = p.m_gridPositions;
  ASSERT_EQ(p.FindPositionRow(u"5"), 2);
  CRect row2;
  ASSERT_TRUE(grid.GetCellRect(2, 0, &row2));
  // The expected corner: the row's left edge, one pixel below its bottom, turned into screen
  // coordinates because the chooser is given a screen position.
  CPoint place(row2.left, row2.bottom + 1);
  grid.ClientToScreen(&place);
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers with;
    UINT command;
    Journal calls;
  } rows[] = {
      {"the Menu key", Qt::Key_Menu, {}, CDlgIndent::kCmdClosePosition, {"open position 5 1 close", "popup close"}},
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, CDlgIndent::kCmdPositionStops,
       {"open 5 -1 0.00 0.00 stoploss", "reset -1 stoploss"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The focused cell is cleared and the keys go to a button first, so the grid gains them anew
    // and lands on row 1. Otherwise the second round would start from row 2, where the first one
    // ended.
    grid.SetFocusCell(-1, -1);
    ::SetFocus(p.m_btnCloseMode.m_hWnd);
    ::SetFocus(grid.m_hWnd);
    input::Key(grid.m_hWnd, Qt::Key_Down);
    PumpMessages();
    ASSERT_EQ(grid.GetFocusCell().row, 2);
    std::vector<QPoint> shownAt;
    SetMenuChooser([&](QMenu& menu, const QPoint& at) {
      shownAt.push_back(at);
      // Returning the entry chooses it, so its command runs on the focused row: a close in the
      // first round, the stop-loss dialog in the second.
      return FindMenuAction(menu, r.command);
    });
    journal.clear();
    input::Key(grid.m_hWnd, r.key, r.with);
    PumpMessages();
    SetMenuChooser({});
    // The list must hold exactly one point, so a menu that opens twice for one key press fails
    // here as well as one in the wrong place.
    EXPECT_EQ(shownAt, std::vector<QPoint>{QPoint(place.x, place.y)});
    EXPECT_EQ(DialogCalls(), r.calls);
  }
}
