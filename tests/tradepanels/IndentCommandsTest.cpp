// The order and position panel's position commands: the close dialog (1379) and the stop-loss
// dialog (1381) of the current row through the checks every order path makes, the row's menu,
// its double click and its picture button.
#include <QAction>
#include <QMenu>

#include "IndentPanelKit.h"
#include "controls/grid/GridNotify.h"
#include "platform/win/qt/Menu.h"
#include "tradepanels/IndentHelpers.h"

class IndentCommandsTest : public IndentTradingTest {
 protected:
  // Position 5, a buy of XAUUSD, in both of the store's records and in the panel's row 1.
  void AddBuy(CDlgIndent& p) {
    _st_Data2_Pos raw;
    raw.PositionId = 5;
    raw.Login = 80001;
    raw.symbol = u"XAUUSD";
    raw.direction = 1;
    raw.volume = 0.1;
    raw.openPrice = 1840.0;
    Store().AddPosition(raw);
    auto* entry = new VRM2_CHICANG_INDENT;
    entry->key = u"5";
    entry->symbol = "XAUUSD";
    entry->direction = 1;
    entry->volume = 0.1;
    entry->openPrice = 1840.0;
    entry->product = product;
    Store().AddPositionEntry(entry);
    p.InsertChiCangList(*Store().FindPositionEntry(u"5"));
  }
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
    int column, closeMode;
    BYTE tradable;
    int dialogShowing, netState;
    Journal calls;
    std::string box;
  };
  const Journal closeDialog1 = {"open position 5 1 close", "popup close"};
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
    SetCloseMode(c.closeMode);
    SetSymbolFlags(1, c.tradable, false);
    closeDialog->showing = c.dialogShowing;
    CState::GetInstance()->ChangeNetState(NetStateRecord{c.netState, 1, 0});
    closeDialog->lastPrice = -1;
    journal.clear();
    shell.boxes.clear();
    p.m_gridPositions.SetFocusCell(1, 0);
    switch (c.road) {
      case kMenuClose: p.SendMessage(WM_COMMAND, CDlgIndent::kCmdClosePosition, 0); break;
      case kMenuStops: p.SendMessage(WM_COMMAND, CDlgIndent::kCmdPositionStops, 0); break;
      case kDoubleClick: p.OnPositionsDoubleClick(1, c.column); break;
      case kPicture: {
        GridNotify n{};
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
    if (c.closeMode == 2 && !c.calls.empty())
      EXPECT_DOUBLE_EQ(closeDialog->lastPrice, 1850.50) << "the buy closes at the sale price, not its open price";
  }
}

TEST_F(IndentCommandsTest, TheRowMenuOffersCloseAndStopsOnlyOnAPositionRow) {
  CDlgIndent& p = Open();
  MakeController();
  AddBuy(p);
  std::vector<UINT> items;
  int shown = 0;
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    ++shown;
    items.clear();
    for (QAction* a : menu.actions()) items.push_back(a->isSeparator() ? 0 : MenuActionId(a));
    return FindMenuAction(menu, CDlgIndent::kCmdClosePosition);
  });
  p.ShowPositionsMenu(0);
  p.ShowPositionsMenu(2);
  EXPECT_EQ(shown, 0) << "no menu on the header or an empty row";
  journal.clear();
  p.ShowPositionsMenu(1);
  SetMenuChooser({});
  EXPECT_EQ(items, (std::vector<UINT>{1379, 0, 1381}));
  EXPECT_EQ(DialogCalls(), (Journal{"open position 5 1 close", "popup close"}));
}
