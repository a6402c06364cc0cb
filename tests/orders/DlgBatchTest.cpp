// The close dialog's batch close: opening, the product and side choices, the price range, the
// selection and its totals, the lots cells, the sending of one close per ticked row, the display,
// and a run against the demo broker.
#include <QTest>

#include <algorithm>
#include <functional>

#include "OrderBrokerKit.h"
#include "support/NumberBoxKit.h"
#include "controls/grid/GridNotify.h"
#include "controls/grid/InPlaceEdit.h"
#include "marketdata/ProfitHelpers.h"
#include "orders/DlgPingCang.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeMessageLog.h"

namespace {

constexpr int kTicked = CtrlDll::CGridCtrl2::kTicked;
constexpr int kNotTicked = CtrlDll::CGridCtrl2::kNotTicked;

// Reading and clicking the positions grid of a batch close.
struct BatchGrid {
  CDlgPingCang& close;
  CString Cell(int row, int column) const { return close.m_grid.GetItemText(row, column); }
  int Rows() const { return close.m_grid.GetRowCount() - 1; }
  std::vector<int> Images() const {
    std::vector<int> out;
    for (int r = 0; r < close.m_grid.GetRowCount(); ++r) out.push_back(close.m_grid.GetItemImage(r, 0));
    return out;
  }
  std::vector<CString> Ids() const {
    std::vector<CString> out;
    for (int r = 1; r < close.m_grid.GetRowCount(); ++r) out.push_back(Cell(r, 1));
    return out;
  }
  // The grid's notice as the grid sends it to the dialog.
  void Notify(int code, int row, int column) {
    GridNotify n;
    n.hdr.hwndFrom = close.m_grid.m_hWnd;
    n.hdr.idFrom = CDlgPingCang::kGrid;
    n.hdr.code = UINT(code);
    n.row = row, n.column = column;
    close.SendMessage(WM_NOTIFY, CDlgPingCang::kGrid, LPARAM(&n));
  }
  // Lots typed into a row's cell, ended as the cell editor ends it.
  void TypeLots(int row, const char16_t* lots) {
    close.m_grid.FinishCellEdit(row, 2, lots);
    PumpMessages();
  }
  // A real click on a cell.
  void Click(int row, int column) {
    CRect rc;
    close.m_grid.GetCellRect(row, column, &rc);
    input::Click(close.m_grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    PumpMessages();
  }
};

class BatchTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    OrderDialogTest::SetUp();
    InstallInPlaceEditors();
    euro = Symbol(2, u"EURUSD", u"102", 5);
    euro.uRange_ = 300;
    AddProduct(euro);
    Store().SetProductQuote(Store().FindProduct("XAUUSD"), 2350.35, 2350.00, 2350.00);
    Store().SetProductQuote(Store().FindProduct("EURUSD"), 1.08012, 1.08000, 1.08000);
    // XAUUSD buys in profit, at a loss and even; a sell; a EURUSD buy.
    AddPosition(6001, 1, 1.00, 2340.00);
    AddPosition(6002, 1, 0.50, 2360.00);
    AddPosition(6003, 1, 2.00, 2350.00);
    AddPosition(6004, 2, 0.30, 2355.00);
    AddPosition(6005, 1, 0.40, 1.07500, u"EURUSD");
    ASSERT_TRUE(close.CreateTradeWindow(CDlgPingCang::kTemplateId, owner.m_hWnd));
    BatchQuote("XAUUSD", 2350.00, 2350.35);
    BatchQuote("EURUSD", 1.08000, 1.08012);
  }
  void TearDown() override {
    close.DestroyWindow();
    OrderDialogTest::TearDown();
  }
  static void AddPosition(DWORD id, BYTE direction, double lots, double open, const char16_t* symbol = u"XAUUSD") {
    _st_Data2_Pos p;
    p.PositionId = id, p.direction = direction, p.volume = lots, p.symbol = symbol, p.openPrice = open;
    Store().AddPosition(p);
  }
  void BatchQuote(const std::string& symbol, double bid, double ask) {
    QuoteNotice q;
    q.symbol = symbol, q.bid = bid, q.ask = ask, q.last = bid;
    close.OnQuote(q, symbol);
  }
  void OpenBatch(const std::string& product = "XAUUSD", BOOL buy = TRUE) {
    close.OnBatchClose(product, buy);
    close.Popup();
    close.FocusBandEdit();
    PumpMessages();
  }
  void ChooseProduct(int index) {
    close.m_comboProducts[1].SetCurSel(index);
    close.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPingCang::kProductList2, CBN_SELCHANGE),
                      LPARAM(close.m_comboProducts[1].m_hWnd));
    PumpMessages();
  }
  void ConfirmBatch() { close.SendMessage(CDlgPingCang::kMsgConfirm); }
  // Enter as the dialog's message filter sees it.
  void PreTranslateEnter() {
    MSG msg{};
    msg.hwnd = close.m_hWnd, msg.message = WM_KEYDOWN, msg.wParam = VK_RETURN;
    close.PreTranslateMessage(&msg);
  }
  // The lot step of XAUUSD in the product settings.
  static void GoldStep(double step) {
    ProductSettings s = *ProductSettingsMap::Instance().Find("XAUUSD");
    s.volumeStep = step;
    ProductSettingsMap::Instance().Set("XAUUSD", s);
  }
  double Profit(DWORD id, double lots) {
    _st_Data2_Pos p;
    Store().FindPositionByText(FormatString(u"%u", id), &p);
    return CalcFloatingProfit(p.direction, Store().FindProduct("XAUUSD"), p.openPrice, lots);
  }
  void BatchPicture(const std::string& name) {
    close.UpdateWindow();
    RenderWindowToPng(&close, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }

  VRM2_DATA_SYMBOL euro;
  CDlgPingCang close;
  BatchGrid grid{close};
};

// A row's lots cell, edited as the user does (the editor the grid opens on the cell), with the
// inputs every numeric box is tried with: what the cell keeps, whether the tip names what it
// takes, and what the batch then closes for that position (-1: nothing leaves at all). The row
// is the 1.00 lot buy 6001; every buy stays ticked.
TEST_F(BatchTest, TypedAndPastedCellLotsAreTakenAsShownOrRefusedWithTheTip) {
  const struct {
    const char16_t* kept;  // in the editor
    const char16_t* cell;  // in the cell once the edit ended: two decimals, as the lots box
    bool tip;
    double closed;
  } rows[] = {{u"0.40", u"0.40", false, 0.40}, {u"1", u"1.00", true, 1.00}, {u"13", u"13.00", true, -1},
              {u"0.00", u"0.00", true, -1},    {u"", u"", true, -1},        {u"", u"", true, -1},
              {u"", u"", false, -1}};
  const std::vector<numberbox::Input> inputs = numberbox::Inputs("0.40");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i].name);
    OpenBatch();
    int row = 0;
    for (int r = 1; r < close.m_grid.GetRowCount(); ++r)
      if (grid.Cell(r, 1) == u"6001") row = r;
    ASSERT_GT(row, 0);
    close.m_grid.StartCellEdit(row, 2, POINT{0, 0}, 1);  // as F2 opens it
    const HWND editor = ::GetFocus();
    ASSERT_NE(editor, close.m_grid.m_hWnd) << "no editor on the cell";
    numberbox::Enter(editor, inputs[i]);
    PumpMessages();
    EXPECT_EQ(numberbox::Shown(editor), CString(rows[i].kept));
    EXPECT_EQ(CInputTip::ShownBox() == editor, rows[i].tip);
    if (rows[i].tip) { EXPECT_EQ(CInputTip::ShownText(), CString(u"T65620 0.00 1.00 2")); }
    QTest::keyClick(input::Widget(editor), Qt::Key_Return);
    PumpMessages();
    EXPECT_EQ(grid.Cell(row, 2), CString(rows[i].cell));
    ConfirmBatch();
    Wait(300);
    if (rows[i].closed < 0) {
      EXPECT_TRUE(transport.sent.empty()) << "nothing leaves";
    } else {
      bool found = false;
      for (const SentRequest& r : transport.sent)
        if (r.order.posid == 6001 || r.order.id == 6001) {
          found = true;
          EXPECT_DOUBLE_EQ(r.order.volume, rows[i].closed);
        }
      EXPECT_TRUE(found) << "no close of 6001";
    }
    transport.sent.clear();
    Boxes();
    for (const auto& [position, request] : close.m_batchSent) Store().RemoveRequest(request);
    close.m_batchSent.clear();
    close.m_rowLots.clear();
    close.ShowWindow(SW_HIDE);
  }
}

TEST_F(BatchTest, OpeningListsTheProductsAndTheBuyPositionsAllTicked) {
  SetSkin(1);
  OpenBatch();
  EXPECT_TRUE(close.m_bBatch);
  EXPECT_EQ(TextOf(close), CString(u"批量市价平仓"));
  // The band in points of the price digits, starting at what the account kind may send.
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"50"));
  EXPECT_DOUBLE_EQ(close.m_editBand.m_dMaximum, 50);
  EXPECT_DOUBLE_EQ(close.m_editBand.m_dMinimum, 0);
  EXPECT_EQ(close.m_editBand.m_nDecimals, 0);
  // Both lists in store order, the market code as item data of 2102, XAUUSD chosen in both.
  for (CTradeComboboxEx& list : close.m_comboProducts) {
    ASSERT_EQ(list.GetCount(), 2);
    CString first, second;
    list.GetLBText(0, first);
    list.GetLBText(1, second);
    EXPECT_EQ(first, CString(u"XAUUSD"));
    EXPECT_EQ(second, CString(u"EURUSD"));
    EXPECT_EQ(list.GetCurSel(), 0);
  }
  EXPECT_EQ(close.m_comboProducts[1].GetItemData(0), Store().FindProduct("XAUUSD")->codeId);
  EXPECT_EQ(close.m_comboProducts[1].GetItemData(1), Store().FindProduct("EURUSD")->codeId);
  EXPECT_FALSE(close.m_comboProducts[0].IsWindowEnabled());
  EXPECT_TRUE(close.m_comboProducts[1].IsWindowEnabled());
  EXPECT_EQ(close.m_tabBuy.m_nState, CMySkinRadioButton::kChecked);
  EXPECT_EQ(close.m_tabSell.m_nState, CMySkinRadioButton::kUnchecked);
  EXPECT_EQ(close.m_radioBuy.m_nState, CMySkinRadioButton::kCheckedLocked);
  EXPECT_EQ(close.m_radioSell.m_nState, CMySkinRadioButton::kUncheckedLocked);
  // The three XAUUSD buys: id, lots, open price, profit coloured by sign; the position id as data.
  ASSERT_EQ(grid.Rows(), 3);
  const struct {
    const char16_t* id;
    const char16_t* lots;
    const char16_t* open;
    COLORREF colour;
  } rows[] = {{u"6001", u"1.00", u"2340.00", RGB(0, 250, 0)},
              {u"6002", u"0.50", u"2360.00", RGB(250, 0, 0)},
              {u"6003", u"2.00", u"2350.00", RGB(0, 0, 0)}};
  for (int r = 1; r <= 3; ++r) {
    const auto& row = rows[r - 1];
    EXPECT_EQ(grid.Cell(r, 1), CString(row.id));
    EXPECT_EQ(grid.Cell(r, 2), CString(row.lots));
    EXPECT_EQ(grid.Cell(r, 3), CString(row.open));
    EXPECT_EQ(close.m_grid.GetItemData(r, 0), _wtoi(row.id));
    EXPECT_EQ(grid.Cell(r, 4), FormatString(u"%.2f", Profit(DWORD(_wtoi(row.id)), _wtof(row.lots))));
    EXPECT_EQ(close.m_grid.GetItemFgColour(r, 4), row.colour) << CString(row.id).ToUtf8();
  }
  EXPECT_NE(grid.Cell(1, 4), CString(u"0.00"));
  EXPECT_EQ(grid.Images(), (std::vector<int>{kTicked, kTicked, kTicked, kTicked}));
  for (int c = 1; c < 5; ++c) EXPECT_EQ(grid.Cell(0, c), T(30297 + 3 * c));
  EXPECT_EQ(grid.Cell(0, 0), CString());
  EXPECT_EQ(close.m_nSelectedCount, 3);
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"3.50"));
  EXPECT_FALSE(close.m_editLots.IsWindowEnabled());
  EXPECT_NEAR(close.m_dSelectedProfit, Profit(6001, 1.00) + Profit(6002, 0.50), 1e-9);
  CRect rc;
  close.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(718, 342));
  EXPECT_TRUE(close.m_grid.IsWindowVisible());
  EXPECT_TRUE(close.m_tabBuy.IsWindowVisible());
  EXPECT_FALSE(close.m_radioBuy.IsWindowVisible());
  EXPECT_TRUE(close.m_editBand.IsWindowVisible()) << "the band is set here";
  // An even position's profit is black in the white skin and the text colour in the dark one.
  for (int white : {1, 0}) {
    SetSkin(white);
    OpenBatch();
    EXPECT_EQ(close.m_grid.GetItemFgColour(3, 4), white ? RGB(0, 0, 0) : CColorManager::GetInstance()->GetColor(98));
  }

  // An unknown product takes the first; a product without positions shows the header ticked.
  Store().RemovePosition(6005);
  OpenBatch("GBPUSD");
  EXPECT_EQ(close.m_strBatchProduct, "XAUUSD");
  EXPECT_EQ(close.m_comboProducts[1].GetCurSel(), 0);
  OpenBatch("EURUSD");
  EXPECT_EQ(close.m_comboProducts[0].GetCurSel(), 1);
  EXPECT_EQ(grid.Rows(), 0);
  EXPECT_EQ(grid.Images(), std::vector<int>{kTicked});
  EXPECT_EQ(close.m_nSelectedCount, 0);

  // Ignored while a single close is being submitted.
  CCurrentUser::GetInstance()->submitDelay = 3;
  VRM2_CHICANG_INDENT d;
  d.key = u"6001", d.symbol = "XAUUSD", d.volume = 1.00, d.direction = 1, d.openPrice = 2340.00;
  close.OpenForPosition(d, 0, TRUE, 0);
  ConfirmBatch();
  ASSERT_EQ(close.m_nSubmitState, 1);
  close.OnBatchClose("XAUUSD", TRUE);
  EXPECT_FALSE(close.m_bBatch);
}

TEST_F(BatchTest, ProductAndSideChangesRefillTheRows) {
  for (DWORD id = 6100; id < 6115; ++id) AddPosition(id, 1, 0.10, 2345.00);
  OpenBatch();
  ASSERT_EQ(grid.Rows(), 18);
  close.m_grid.EnsureVisible(18, 0);
  ASSERT_GT(close.m_grid.GetTopLeftNonFixedCell().row, 1);
  Type(close.m_editBand, u"7");
  // Choosing the same product again refills from the top with the band back at its start.
  ChooseProduct(0);
  EXPECT_EQ(close.m_grid.GetTopLeftNonFixedCell().row, 1);
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"50"));

  const struct {
    int product;     // index in the lists, -1 for the sell tab, -2 for the buy tab
    const char* name;
    std::vector<CString> ids;
    int digits;
    int radio;       // the checked direction radio
  } steps[] = {
      {1, "EURUSD", {u"6005"}, 5, CDlgPingCang::kBuyRadio},
      {0, "XAUUSD", {u"6001", u"6002", u"6003"}, 2, CDlgPingCang::kBuyRadio},
      {-1, "XAUUSD", {u"6004"}, 2, CDlgPingCang::kSellRadio},
      {1, "EURUSD", {}, 5, CDlgPingCang::kSellRadio},
      {-2, "EURUSD", {u"6005"}, 5, CDlgPingCang::kBuyRadio},
  };
  for (DWORD id = 6100; id < 6115; ++id) Store().RemovePosition(id);
  for (const auto& s : steps) {
    Type(close.m_editBand, u"7");
    if (s.product >= 0) ChooseProduct(s.product);
    else close.SendMessage(s.product == -1 ? CDlgPingCang::kMsgSellTab : CDlgPingCang::kMsgBuyTab);
    EXPECT_EQ(close.m_strBatchProduct, s.name);
    EXPECT_EQ(close.m_comboProducts[0].GetCurSel(), close.m_comboProducts[1].GetCurSel());
    EXPECT_EQ(grid.Ids(), s.ids) << s.name << " " << s.product;
    EXPECT_EQ(close.m_nDigits, s.digits);
    const bool buy = s.radio == CDlgPingCang::kBuyRadio;
    EXPECT_EQ(close.m_radioBuy.m_nState, buy ? CMySkinRadioButton::kCheckedLocked : CMySkinRadioButton::kUncheckedLocked);
    EXPECT_EQ(close.m_radioSell.m_nState, buy ? CMySkinRadioButton::kUncheckedLocked : CMySkinRadioButton::kCheckedLocked);
    EXPECT_EQ(close.m_tabBuy.m_nState, buy ? CMySkinRadioButton::kChecked : CMySkinRadioButton::kUnchecked);
    EXPECT_EQ(close.m_tabSell.m_nState, buy ? CMySkinRadioButton::kUnchecked : CMySkinRadioButton::kChecked);
    if (s.product >= 0) { EXPECT_EQ(TextOf(close.m_editBand), CString(s.digits == 2 ? u"50" : u"300")); }
  }
}

TEST_F(BatchTest, ThePriceRangeIsTheBandInPointsAroundTheSidesPrice) {
  OpenBatch();
  const struct {
    int product;
    bool buy;
    const char16_t* band;
    double low, high;
  } rows[] = {
      {0, true, u"50", 2349.50, 2350.50},  {0, false, u"50", 2349.85, 2350.85}, {0, true, u"5", 2349.95, 2350.05},
      {0, false, u"0", 2350.35, 2350.35},  {1, true, u"100", 1.07900, 1.08100}, {1, false, u"3", 1.08009, 1.08015},
  };
  for (const auto& row : rows) {
    ChooseProduct(row.product);
    close.SendMessage(row.buy ? CDlgPingCang::kMsgBuyTab : CDlgPingCang::kMsgSellTab);
    Type(close.m_editBand, row.band);
    EXPECT_NEAR(close.m_dRangeLow, row.low, 1e-9) << row.product << CString(row.band).ToUtf8();
    EXPECT_NEAR(close.m_dRangeHigh, row.high, 1e-9);
  }
  // A quote of the product moves the range; another product's does not.
  ChooseProduct(0);
  close.SendMessage(CDlgPingCang::kMsgBuyTab);
  BatchQuote("EURUSD", 1.2, 1.3);
  EXPECT_NEAR(close.m_dRangeLow, 2349.50, 1e-9);
  BatchQuote("XAUUSD", 2351.00, 2351.35);
  EXPECT_NEAR(close.m_dRangeLow, 2350.50, 1e-9);
  EXPECT_NEAR(close.m_dRangeHigh, 2351.50, 1e-9);
}

TEST_F(BatchTest, ClicksTickRowsAndTheHeaderAndTheTotalsFollow) {
  OpenBatch();
  const struct {
    int code, row, column;
    std::vector<int> images;  // header, rows 1-3
    int count;
    const char16_t* lots;
  } steps[] = {
      {GVN_CLICK, 1, 0, {1, 1, 0, 0}, 2, u"2.50"},
      {GVN_CLICK, 1, 2, {1, 1, 0, 0}, 2, u"2.50"},  // other columns do nothing
      {GVN_CLICK, 0, 3, {1, 1, 0, 0}, 2, u"2.50"},  // nor other header cells
      {GVN_CLICK, 0, 0, {0, 0, 0, 0}, 3, u"3.50"},  // header not 0: all ticked
      {GVN_CLICK, 0, 0, {1, 1, 1, 1}, 0, u"0.00"},  // header 0: none ticked
      {GVN_CLICK, 2, 0, {1, 1, 0, 1}, 1, u"0.50"},
      {GVN_CLICK, 1, 0, {1, 0, 0, 1}, 2, u"1.50"},
      {GVN_CLICK, 3, 0, {0, 0, 0, 0}, 3, u"3.50"},
  };
  for (const auto& s : steps) {
    grid.Notify(s.code, s.row, s.column);
    EXPECT_EQ(grid.Images(), s.images) << s.row << "," << s.column;
    EXPECT_EQ(close.m_nSelectedCount, s.count);
    EXPECT_EQ(TextOf(close.m_editLots), CString(s.lots));
  }
  // A double click on the header cell recounts what changed underneath.
  close.m_grid.SetItemImage(3, 0, kNotTicked);
  grid.Notify(GVN_DBLCLICK, 1, 0);
  EXPECT_EQ(close.m_nSelectedCount, 3);
  grid.Notify(GVN_DBLCLICK, 0, 0);
  EXPECT_EQ(close.m_nSelectedCount, 2);
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"1.50"));
  EXPECT_EQ(close.m_grid.GetItemImage(0, 0), kNotTicked);
  EXPECT_NEAR(close.m_dSelectedProfit, Profit(6001, 1.00) + Profit(6002, 0.50), 1e-9);
  // A ticked row whose position has gone counts for nothing.
  Store().RemovePosition(6001);
  grid.Notify(GVN_DBLCLICK, 0, 0);
  EXPECT_EQ(close.m_nSelectedCount, 1);
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"0.50"));
}

TEST_F(BatchTest, LotsCellsAreCheckedAndKeptForTheirRow) {
  GoldStep(0.1);
  OpenBatch();
  const struct {
    int row;
    const char16_t* typed;
    int box;  // the text id of the message, 0 for none
    const char16_t* total;
  } steps[] = {
      {1, u"1.50", 31348, u"4.00"}, {1, u"0.15", 31351, u"2.65"}, {1, u"0.00", 31351, u"2.50"},
      {1, u"0.30", 0, u"2.80"},     {3, u"0.50", 0, u"1.30"},     {2, u"0.50", 0, u"1.30"},
  };
  for (const auto& s : steps) {
    grid.TypeLots(s.row, s.typed);
    if (s.box) {
      ASSERT_EQ(shell.boxes.size(), 1u) << CString(s.typed).ToUtf8();
      EXPECT_EQ(shell.boxes[0].text, T(s.box));
      EXPECT_EQ(shell.boxes[0].caption, T(31018));
      EXPECT_EQ(shell.boxes[0].style, 0x30);
    } else {
      EXPECT_TRUE(Boxes().empty()) << CString(s.typed).ToUtf8();
    }
    shell.boxes.clear();
    EXPECT_DOUBLE_EQ(close.m_rowLots.at(DWORD(_wtoi(grid.Cell(s.row, 1)))), _wtof(s.typed));
    EXPECT_EQ(TextOf(close.m_editLots), CString(s.total)) << CString(s.typed).ToUtf8();
  }
  // The profit of the ticked rows is that of the lots they would close, and each row's profit
  // cell says the same: the rows add up to the total.
  EXPECT_NEAR(close.m_dSelectedProfit, Profit(6001, 0.30) + Profit(6002, 0.50) + Profit(6003, 0.50), 1e-9);
  double rows = 0;
  for (int r = 1; r <= grid.Rows(); ++r) {
    EXPECT_EQ(grid.Cell(r, 4), FormatString(u"%.2f", Profit(DWORD(_wtoi(grid.Cell(r, 1))), _wtof(grid.Cell(r, 2)))));
    rows += _wtof(grid.Cell(r, 4));
  }
  EXPECT_NEAR(rows, close.m_dSelectedProfit, 0.015);
  EXPECT_EQ(grid.Cell(1, 4), FormatString(u"%.2f", Profit(6001, 0.30))) << "not the whole position's";
  // A position that changes drops what was typed for it; the others keep theirs and their ticks.
  grid.Notify(GVN_CLICK, 2, 0);
  _st_Data2_Pos p;
  Store().FindPositionByText(u"6003", &p);
  p.volume = 1.50;
  Store().ReplacePosition(6003, p);
  AddPosition(6006, 1, 0.20, 2350.00);
  close.OnPositionsChanged();
  EXPECT_EQ(grid.Ids(), (std::vector<CString>{u"6001", u"6002", u"6003", u"6006"}));
  EXPECT_EQ(grid.Images(), (std::vector<int>{kNotTicked, kTicked, kNotTicked, kTicked, kNotTicked})) << "new rows unticked";
  EXPECT_EQ(grid.Cell(1, 2), CString(u"0.30"));
  EXPECT_EQ(grid.Cell(3, 2), CString(u"1.50"));
  EXPECT_EQ(close.m_rowLots.count(6003), 0u);
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"1.80"));
  // A row no longer in the store goes.
  Store().RemovePosition(6001);
  close.OnPositionsChanged();
  EXPECT_EQ(grid.Ids(), (std::vector<CString>{u"6002", u"6003", u"6006"}));
  EXPECT_EQ(close.m_rowLots.count(6001), 0u);
}

TEST_F(BatchTest, ConfirmingSendsOneCloseForEachTickedRowAtOnce) {
  GoldStep(0.1);
  g_nLogLevel = 4;
  OpenBatch();
  // Nothing ticked.
  grid.Notify(GVN_CLICK, 0, 0);
  ConfirmBatch();
  EXPECT_EQ(Boxes(), std::vector<CString>{u"尚未选择持仓单!"});
  EXPECT_TRUE(transport.sent.empty());
  // Bad bands stop it too.
  grid.Notify(GVN_CLICK, 0, 0);
  const struct {
    const char16_t* band;
    CString box;
  } bands[] = {{u"", T(30684)},
               {u"0", FormatString(u"%s(%d %d)", T(30693), 1, 50)},
               {u"51", FormatString(u"%s(%d %d)", T(30693), 1, 50)}};
  for (const auto& b : bands) {
    Type(close.m_editBand, b.band);
    ConfirmBatch();
    EXPECT_EQ(Boxes(), std::vector<CString>{b.box});
    EXPECT_TRUE(transport.sent.empty());
  }
  // A ticked row with lots that fail stops everything.
  Type(close.m_editBand, u"50");
  grid.TypeLots(1, u"0.15");
  shell.boxes.clear();
  ConfirmBatch();
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, T(31351));
  shell.boxes.clear();
  EXPECT_TRUE(transport.sent.empty());

  // Buy rows close at the bid, sell rows at the ask; typed lots, else the whole position.
  const struct {
    BOOL buy;
    std::vector<DWORD> ids;
    std::vector<double> lots;
    BYTE direction;
    double price;
  } sides[] = {{TRUE, {6001, 6003}, {0.50, 2.00}, 2, 2350.00}, {FALSE, {6004}, {0.30}, 1, 2350.35}};
  for (const auto& side : sides) {
    transport.sent.clear();
    close.SendMessage(side.buy ? CDlgPingCang::kMsgBuyTab : CDlgPingCang::kMsgSellTab);
    if (side.buy) {
      grid.Notify(GVN_CLICK, 2, 0);
      grid.TypeLots(1, u"0.50");
    }
    Type(close.m_editBand, u"12");
    const DWORD before = TradeRequestSequence;
    ConfirmBatch();
    ASSERT_EQ(transport.sent.size(), side.ids.size());
    for (std::size_t i = 0; i < side.ids.size(); ++i) {
      const VRM2_DATA_ORDER& o = transport.sent[i].order;
      EXPECT_EQ(o.requestId, before + 1 + i);
      EXPECT_EQ(*Store().FindRequest(o.requestId), 5);
      EXPECT_EQ(o.id, side.ids[i]);
      EXPECT_EQ(o.refId, o.id);
      EXPECT_EQ(o.posid, o.id);
      EXPECT_EQ(o.accountId, 80001u);
      EXPECT_EQ(o.userId, 7u);
      EXPECT_EQ(o.direction, side.direction);
      EXPECT_EQ(o.type, 8);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.validity, 1);
      EXPECT_EQ(o.symbol, CString(u"XAUUSD"));
      EXPECT_DOUBLE_EQ(o.volume, side.lots[i]);
      EXPECT_DOUBLE_EQ(o.price, side.price);
      EXPECT_EQ(o.range, 12) << "band 12 shown as 0.12, in points of the digits";
    }
    EXPECT_TRUE(Boxes().empty());
    // The rows sent are ticked off; a second click (or Enter) while they are on their way sends
    // nothing and says nothing.
    for (int r = 1; r <= grid.Rows(); ++r) EXPECT_EQ(close.m_grid.GetItemImage(r, 0), kNotTicked) << r;
    ConfirmBatch();
    PreTranslateEnter();
    EXPECT_EQ(transport.sent.size(), side.ids.size());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(close.m_nSubmitState, 0);
    Wait(1000);
    EXPECT_EQ(transport.sent.size(), side.ids.size()) << "no timer sends more";
  }
  EXPECT_EQ(Log().find("【市价平仓】"), std::string::npos);
  // The answers do not touch the dialog: it is not submitting.
  close.OnCloseResult(nullptr, 17, TradeRequestSequence);
  EXPECT_EQ(close.m_nSubmitState, 0);
  // No price: nothing leaves.
  transport.sent.clear();
  for (DWORD id = 1; id <= TradeRequestSequence; ++id) Store().RemoveRequest(id);  // all answered
  OpenBatch("XAUUSD", FALSE);
  close.m_quote.ask = 0;
  ConfirmBatch();
  EXPECT_EQ(Boxes(), std::vector<CString>{u"产品数据装载中..."});
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(BatchTest, TheBandSpinsStepByOneAndTheLotsSpinsDoNothing) {
  OpenBatch();
  Type(close.m_editBand, u"10");
  CRect band, lots;
  close.m_editBand.GetWindowRect(&band);
  close.ScreenToClient(&band);
  close.m_editLots.GetWindowRect(&lots);
  close.ScreenToClient(&lots);
  const struct {
    CPoint at;
    const char16_t* band;
    const char16_t* lots;
  } clicks[] = {{{band.right + 6, band.top + 4}, u"11", u"3.50"},
                {{band.right + 6, band.bottom - 4}, u"10", u"3.50"},
                {{band.right + 6, band.bottom - 4}, u"9", u"3.50"},
                {{lots.right + 6, lots.top + 4}, u"9", u"3.50"},
                {{lots.right + 6, lots.bottom - 4}, u"9", u"3.50"}};
  for (const auto& c : clicks) {
    close.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    close.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(TextOf(close.m_editBand), CString(c.band));
    EXPECT_EQ(TextOf(close.m_editLots), CString(c.lots));
  }
  EXPECT_NEAR(close.m_dRangeLow, 2350.00 - 0.09, 1e-9);
}

TEST_F(BatchTest, ALanguageSwitchKeepsTheBatchCaptionAndRenamesTheColumns) {
  home.Write("lang/langEn/lexora.txt",
             OrderFixtureTexts({{14000, "Close"}, {30300, "Id"}, {30303, "Lots"}, {30306, "Open"}, {30309, "Profit"}}));
  CTextRes::DestroyInstance();
  OpenBatch();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  close.ChangeLanguage();
  EXPECT_EQ(TextOf(close), CString(u"Close in Batch")) << "the batch caption, in the new language";
  const std::vector<CString> titles{u"", u"Id", u"Lots", u"Open", u"Profit"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.Cell(0, c), titles[c]) << c;
  EXPECT_EQ(grid.Rows(), 3);
  CLangPublic::GetInstance()->SetLanguage(0);
}

// A position that opens while lots are being typed moves the rows: the lots stay with the
// position they were typed for.
TEST_F(BatchTest, LotsTypedWhileTheRowsMoveStayWithTheirPosition) {
  GoldStep(0.1);
  OpenBatch();
  // The editor open on 6003's row when 6000 opens and sorts first: the rows wait for the edit.
  grid.Click(3, 2);
  auto* editor = dynamic_cast<CInPlaceEdit*>(close.m_grid.GetCell(3, 2)->GetEditWnd());
  ASSERT_NE(editor, nullptr);
  editor->SetWindowText(u"");
  QTest::keyClicks(input::Widget(editor->m_hWnd), "0.3");
  AddPosition(6000, 1, 0.10, 2350.00);
  close.OnPositionsChanged();
  PumpMessages();
  ASSERT_TRUE(close.m_grid.editing) << "the edit goes on";
  QTest::keyClicks(input::Widget(editor->m_hWnd), "0");
  input::Key(editor->m_hWnd, Qt::Key_Return);
  PumpMessages();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(grid.Ids(), (std::vector<CString>{u"6000", u"6001", u"6002", u"6003"}));
  EXPECT_EQ(close.m_rowLots, (std::map<DWORD, double>{{6003, 0.30}}));
  EXPECT_EQ(grid.Cell(4, 2), CString(u"0.30"));
  EXPECT_EQ(grid.Cell(3, 2), CString(u"0.50"));

  // An edit that ended with its notice still queued when the rows move.
  Store().RemovePosition(6000);
  close.OnPositionsChanged();
  close.m_grid.FinishCellEdit(2, 2, u"0.20");  // 6002's row
  AddPosition(5999, 1, 0.10, 2350.00);
  close.OnPositionsChanged();
  PumpMessages();
  EXPECT_EQ(grid.Ids(), (std::vector<CString>{u"5999", u"6001", u"6002", u"6003"}));
  EXPECT_EQ(close.m_rowLots, (std::map<DWORD, double>{{6002, 0.20}, {6003, 0.30}}));
  EXPECT_EQ(grid.Cell(2, 2), CString(u"1.00"));
  EXPECT_EQ(grid.Cell(3, 2), CString(u"0.20"));
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"1.50")) << "6001 whole, 6002 and 6003 as typed";
}

// The cell the keys are on (6002's lots, reached by Tab and Down) stays with its position while
// the rows move under it: a position opened before it and one closed before it; the keys go on
// from there, and Space ticks the row they are on.
TEST_F(BatchTest, TheCellWithTheKeysStaysWithItsPositionWhenTheRowsMove) {
  OpenBatch();
  ::SetFocus(close.m_grid.m_hWnd);
  EXPECT_EQ(close.m_grid.GetFocusCell(), CCellID(1, 2)) << "the grid took the keys on the first row's lots";
  input::Key(close.m_grid.m_hWnd, Qt::Key_Down);
  PumpMessages();
  ASSERT_EQ(close.m_grid.GetFocusCell(), CCellID(2, 2));
  const struct {
    const char* what;
    std::function<void()> move;
    int row;  // 6002's row after
  } moves[] = {
      {"a position opened before it", [] { AddPosition(6000, 1, 0.10, 2350.00); }, 3},
      {"two closed before it", [] { Store().RemovePosition(6000), Store().RemovePosition(6001); }, 1},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    m.move();
    close.OnPositionsChanged();
    PumpMessages();
    ASSERT_EQ(grid.Cell(m.row, 1), CString(u"6002"));
    EXPECT_EQ(close.m_grid.GetFocusCell(), CCellID(m.row, 2));
    EXPECT_TRUE(close.m_grid.IsCellSelected(m.row, 2));
  }
  input::Key(close.m_grid.m_hWnd, Qt::Key_Space);
  PumpMessages();
  EXPECT_EQ(grid.Images()[1], kNotTicked) << "Space did not leave 6002 out";
}

// The grid taken by a click on its header (the ticket column's): the keys are on the column's
// first row, and Down moves them to the second, as from any cell of the rows; never onto the header
// and never lost.
TEST_F(BatchTest, AClickOnTheHeaderThenDownMovesTheKeysDownItsColumn) {
  OpenBatch();
  grid.Click(0, 1);
  ASSERT_EQ(::GetFocus(), close.m_grid.m_hWnd) << "a click on the header gives the grid the keyboard";
  EXPECT_EQ(close.m_grid.GetFocusCell(), CCellID(1, 1));
  input::Key(close.m_grid.m_hWnd, Qt::Key_Down);
  PumpMessages();
  EXPECT_EQ(::GetFocus(), close.m_grid.m_hWnd);
  EXPECT_EQ(close.m_grid.GetFocusCell(), CCellID(2, 1));
  EXPECT_TRUE(close.m_grid.IsCellSelected(2, 1));
}

// More positions than the grid shows: it scrolls, and its scroll bar covers no column.
TEST_F(BatchTest, ManyPositionsScrollWithEveryColumnInView) {
  for (DWORD id = 6010; id < 6022; ++id) AddPosition(id, 1, 0.10, 2350.00);
  OpenBatch();
  ASSERT_EQ(grid.Rows(), 15);
  CScrollBar& bar = *close.m_grid.vertScrollBar;
  ASSERT_TRUE(bar.IsWindowVisible());
  CRect barRect, last;
  bar.GetWindowRect(&barRect);
  close.m_grid.ScreenToClient(&barRect);
  close.m_grid.GetCellRect(1, 4, &last);
  EXPECT_LE(last.right, barRect.left);
  EXPECT_LE(barRect.left - last.right, 2) << "the bar against the last column";
  BatchPicture("batch-many-rows");
}

// Each column keeps its usual width and grows only for a text that would show cut, such as a
// ten-digit position id or a five-figure profit; the grid grows with its columns.
TEST_F(BatchTest, AColumnGrowsOnlyForATextThatWouldBeCut) {
  const int usual[5] = {40, 50, 50, 70, 70};
  struct Row {
    DWORD id;
    double open;
  } rows[] = {{6001, 2340.00}, {4000000001u, 2340.00}, {6009, 100.00}};
  for (const Row& row : rows) {
    for (DWORD id : {6001u, 6002u, 6003u}) Store().RemovePosition(id);
    AddPosition(row.id, 1, 1.00, row.open);
    OpenBatch();
    ASSERT_EQ(grid.Rows(), 1) << row.id;
    int total = GRID_VSCROLLBAR_WIDTH;
    for (int c = 0; c < 5; ++c) {
      const int width = close.m_grid.GetColumnWidth(c);
      total += width;
      EXPECT_GE(width, usual[c]) << row.id << " column " << c;
      EXPECT_LE(close.m_grid.GetCell(1, c)->GetCellExtent().cx, width) << row.id << " column " << c;
    }
    CRect rc;
    close.m_grid.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), total) << row.id;
    Store().RemovePosition(row.id);
  }
}

TEST_F(BatchTest, ScriptedTickOffTypeLotsAndConfirm) {
  GoldStep(0.1);
  OpenBatch();
  grid.Click(2, 0);  // 6002 ticked off
  EXPECT_EQ(grid.Images(), (std::vector<int>{kNotTicked, kTicked, kNotTicked, kTicked}));
  // The lots cell of 6003 edited in place: one click opens its editor, the keys typed go into
  // it and the cell then reads as the lots box does.
  grid.Click(3, 2);
  auto* editor = dynamic_cast<CInPlaceEdit*>(close.m_grid.GetCell(3, 2)->GetEditWnd());
  ASSERT_NE(editor, nullptr) << "one click opened no editor";
  ASSERT_EQ(::GetFocus(), editor->m_hWnd);
  input::Key(editor->m_hWnd, Qt::Key_End);
  for (int i = 0; i < 4; ++i) input::Key(editor->m_hWnd, Qt::Key_Backspace);
  QTest::keyClicks(input::Widget(editor->m_hWnd), "0.5");
  input::Key(editor->m_hWnd, Qt::Key_Return);
  PumpMessages();
  EXPECT_EQ(grid.Cell(3, 2), CString(u"0.50"));
  // The edited cell stays selected, in the dark theme's selection grey (not the row's near-black),
  // its text as light as the row's.
  ASSERT_TRUE(close.m_grid.IsCellSelected(3, 2));
  {
    CRect cell;
    close.m_grid.GetCellRect(3, 2, &cell);
    const QImage shot = RenderWindow(close.m_grid.m_hWnd);
    std::map<QRgb, int> count;
    int lightest = 0;
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
      for (int x = cell.left + 2; x < cell.right - 2; ++x) {
        const QRgb p = shot.pixel(x, y);
        ++count[p & 0xFFFFFF];
        lightest = std::max(lightest, qGray(p));
      }
    const auto fill = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(fill->first, QRgb(0x424242)) << std::hex << fill->first;
    EXPECT_GE(lightest, 0xC8) << "the text is dimmed";
  }
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"1.50"));
  EXPECT_TRUE(Boxes().empty());
  BatchPicture("batch-input");
  SetSkin(1);
  close.ApplySkin();
  close.OnPositionsChanged();
  BatchPicture("batch-input-white");
  SetSkin(0);
  close.ApplySkin();
  input::Click(close.m_btnConfirm.m_hWnd, 10, 10);
  PumpMessages();
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_EQ(transport.sent[0].order.posid, 6001u);
  EXPECT_DOUBLE_EQ(transport.sent[0].order.volume, 1.00);
  EXPECT_EQ(transport.sent[1].order.posid, 6003u);
  EXPECT_DOUBLE_EQ(transport.sent[1].order.volume, 0.50);
  EXPECT_EQ(transport.sent[1].order.requestId, transport.sent[0].order.requestId + 1);
}

// Lots typed into a cell's editor and 確定 clicked at once, the editor still open (a click by the
// pointer leaves the keys where they are, so nothing else ends the edit): the close goes out with
// the lots the cell shows, never the position's whole lots.
TEST_F(BatchTest, AConfirmClickedWhileTheCellIsEditedSendsTheLotsTyped) {
  GoldStep(0.1);
  OpenBatch();
  grid.Click(3, 2);
  auto* editor = dynamic_cast<CInPlaceEdit*>(close.m_grid.GetCell(3, 2)->GetEditWnd());
  ASSERT_NE(editor, nullptr) << "one click opened no editor";
  input::Key(editor->m_hWnd, Qt::Key_End);
  for (int i = 0; i < 4; ++i) input::Key(editor->m_hWnd, Qt::Key_Backspace);
  QTest::keyClicks(input::Widget(editor->m_hWnd), "0.5");
  input::Click(close.m_btnConfirm.m_hWnd, 10, 10);
  PumpMessages();
  const auto sent = std::find_if(transport.sent.begin(), transport.sent.end(), [](const auto& s) { return s.order.posid == 6003u; });
  ASSERT_NE(sent, transport.sent.end()) << "no close of 6003";
  EXPECT_DOUBLE_EQ(sent->order.volume, 0.50);
}

// The batch driven by keys alone, each key sent where the keyboard is: one click on a ticket
// cell, Right, Return opens the lots cell's editor with its number selected, the lots typed over
// it, Return ends the edit with the keyboard back on that cell; Down and the same for the next
// row. Return on a cell that takes no edit, in the band box or on the grid after the edits sends
// nothing; the batch goes by 確定 (Tab to it and Return, or Space) with the lots as typed.
TEST_F(BatchTest, KeysAloneEditTheLotsAndOnlyTheConfirmButtonSends) {
  GoldStep(0.1);
  const auto key = [](Qt::Key k) {
    input::Key(::GetFocus(), k);
    PumpMessages();
  };
  const auto selection = [](HWND box) {
    DWORD from = 0, to = 0;
    ::SendMessageW(box, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    return std::make_pair(int(from), int(to));
  };
  const struct {
    const char* name;
    Qt::Key confirm;  // after Tab to 確定
  } roads[] = {{"Return on the confirm button", Qt::Key_Return}, {"Space on the confirm button", Qt::Key_Space}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    for (DWORD id = 1; id <= TradeRequestSequence; ++id) Store().RemoveRequest(id);
    close.m_batchSent.clear();
    close.m_rowLots.clear();
    transport.sent.clear();
    OpenBatch();
    ASSERT_EQ(grid.Ids(), (std::vector<CString>{u"6001", u"6002", u"6003"}));
    grid.Click(1, 1);
    ASSERT_EQ(::GetFocus(), close.m_grid.m_hWnd) << "a click on a ticket cell gives the grid the keyboard";
    key(Qt::Key_Return);  // the ticket cell takes no edit
    EXPECT_EQ(::GetFocus(), close.m_grid.m_hWnd);
    key(Qt::Key_Right);
    const struct {
      int row;
      const char* typed;
      const char16_t* cell;
    } edits[] = {{1, "0.2", u"0.20"}, {2, "0.1", u"0.10"}};
    for (const auto& edit : edits) {
      if (edit.row == 2) key(Qt::Key_Down);
      key(Qt::Key_Return);
      auto* editor = dynamic_cast<CInPlaceEdit*>(close.m_grid.GetCell(edit.row, 2)->GetEditWnd());
      ASSERT_NE(editor, nullptr) << "Return on row " << edit.row << "'s lots cell opened no editor";
      ASSERT_EQ(::GetFocus(), editor->m_hWnd);
      const int length = TextOf(*editor).GetLength();
      EXPECT_EQ(selection(editor->m_hWnd), std::make_pair(0, length)) << "the number is selected";
      QTest::keyClicks(input::Widget(editor->m_hWnd), edit.typed);
      key(Qt::Key_Return);
      EXPECT_EQ(grid.Cell(edit.row, 2), CString(edit.cell));
      EXPECT_EQ(::GetFocus(), close.m_grid.m_hWnd) << "the keyboard is back on the grid after row " << edit.row;
      EXPECT_EQ(close.m_grid.GetFocusCell(), CCellID(edit.row, 2));
      EXPECT_TRUE(transport.sent.empty()) << "Return sent the batch";
    }
    // Return on the ticket cell, in the band box: nothing leaves.
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    close.m_editBand.SetFocus();
    key(Qt::Key_Return);
    PumpMessages();
    EXPECT_TRUE(transport.sent.empty()) << "Return sent the batch";
    EXPECT_TRUE(Boxes().empty());
    // Tab from the band box reaches 確定.
    for (int i = 0; i < 8 && ::GetFocus() != close.m_btnConfirm.m_hWnd; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(::GetFocus(), close.m_btnConfirm.m_hWnd) << "Tab does not reach the confirm button";
    key(road.confirm);
    PumpMessages();
    ASSERT_EQ(transport.sent.size(), 3u);
    const std::pair<DWORD, double> closed[] = {{6001, 0.20}, {6002, 0.10}, {6003, 2.00}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(transport.sent[i].order.posid, closed[i].first);
      EXPECT_DOUBLE_EQ(transport.sent[i].order.volume, closed[i].second) << closed[i].first;
    }
    close.ShowWindow(SW_HIDE);
  }
}

// A Tab pressed as the batch appears, before the band box's second focus, is where the keyboard
// stays: the band box does not take it back.
TEST_F(BatchTest, ATabPressedAsTheBatchAppearsIsNotUndone) {
  close.OnBatchClose("XAUUSD", TRUE);
  close.Popup();
  close.FocusBandEdit();
  ASSERT_EQ(::GetFocus(), close.m_editBand.m_hWnd);
  input::Key(close.m_editBand.m_hWnd, Qt::Key_Tab);
  const HWND moved = ::GetFocus();
  ASSERT_NE(moved, close.m_editBand.m_hWnd) << "Tab did not move the keyboard";
  Wait(100);
  EXPECT_EQ(::GetFocus(), moved) << "the band box took the keyboard back";
}

// The closes a lost connection left without their answers are named, until the new login has its
// products, as the dialog named the product when they left (its name, not its code).
TEST_F(BatchTest, LostClosesKeepTheProductsNameWhileTheProductsReload) {
  GoldStep(0.1);
  FileDict({Code("101", u"XAUUSD", u"现货黄金", u"現貨黃金", u"Spot Gold"), Code("102", u"EURUSD", u"", u"", u"", 5)});
  OpenBatch();
  CString shown;
  close.m_comboProducts[1].GetLBText(close.m_comboProducts[1].GetCurSel(), shown);
  ASSERT_EQ(shown, CString(u"现货黄金"));
  ConfirmBatch();
  ASSERT_EQ(transport.sent.size(), 3u);
  ASSERT_TRUE(close.AbandonBatchAnswers());
  Store().ClearProducts();  // the new login's lists are not in yet
  ASSERT_EQ(close.m_batchCloses.size(), 3u);
  for (const CDlgPingCang::BatchClose& c : close.m_batchCloses) {
    const CString line = close.BatchCloseLine(c);
    EXPECT_GE(line.Find(u"现货黄金"), 0) << line.ToUtf8();
    EXPECT_LT(line.Find(u"XAUUSD"), 0) << line.ToUtf8();
  }
}

// The close of one position opened after a batch (which shares its window): the keyboard is in
// its lots with the number selected, whatever held it when the batch went, so "0.03" typed is the
// lots it closes.
TEST_F(BatchTest, TheCloseOpenedAfterABatchHasTheKeyboardInItsLots) {
  const struct {
    const char* name;
    std::function<void()> leave;
  } batchEnds[] = {
      {"取消 clicked", [&] { input::Click(close.m_btnClose.m_hWnd, 10, 10); }},
      {"Escape on the grid", [&] {
         grid.Click(1, 1);
         input::Key(::GetFocus(), Qt::Key_Escape);
       }},
      {"Escape in the band box", [&] {
         close.m_editBand.SetFocus();
         input::Key(::GetFocus(), Qt::Key_Escape);
       }},
  };
  for (const auto& end : batchEnds) {
    SCOPED_TRACE(end.name);
    OpenBatch();
    end.leave();
    PumpMessages();
    ASSERT_FALSE(close.IsWindowVisible()) << "the batch did not go";
    VRM2_CHICANG_INDENT d;
    d.key = u"6001", d.symbol = "XAUUSD", d.volume = 1.00, d.direction = 1, d.openPrice = 2340.00;
    close.OpenForPosition(d, 0, TRUE, 2350.00);
    close.Popup();
    PumpMessages();
    ASSERT_EQ(::GetFocus(), close.m_editLots.m_hWnd) << "the keyboard is not in the lots";
    QTest::keyClicks(input::Widget(::GetFocus()), "0.03");
    PumpMessages();
    EXPECT_EQ(TextOf(close.m_editLots), CString(u"0.03"));
    close.ShowWindow(SW_HIDE);
  }
}

// Against the demo broker: three XAUUSD buys opened through the session, two closed at once (one in
// part), then two refused.
class BatchBrokerTest : public OrderBrokerTest {
 protected:
  CDlgPingCang& Close() { return *static_cast<CDlgPingCang*>(C().m_pDlgPingCang.get()); }
  void Buy(const char16_t* lots) {
    ASSERT_TRUE(OpenGold(1));
    Type(Odd().m_editLots, lots);
    Confirm();
    ASSERT_TRUE(WaitResult());
    ASSERT_EQ(Odd().m_nResultCode, 0);
    Odd().OnOrderConfirm();
    Odd().CloseAfterResult();
    PumpMessages();
  }
  void CloseQuote() {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = 2350.00, q.ask = 2350.35, q.last = 2350.00;
    // The store's prices first, as the controller hands a quote on: the rows' profit reads them.
    Store().SetProductQuote(Store().FindProduct("XAUUSD"), q.ask, q.bid, q.last);
    Close().OnQuote(q, "XAUUSD");
  }
  std::size_t Deals() { return broker->WithBroker([](demo::Broker& b) { return b.Book().deals.size(); }); }
};

TEST_F(BatchBrokerTest, TwoClosesAtOnceThenTwoRefused) {
  ASSERT_NO_FATAL_FAILURE(Login());
  for (const char16_t* lots : {u"0.10", u"0.20", u"0.30"}) ASSERT_NO_FATAL_FAILURE(Buy(lots));
  ASSERT_EQ(BrokerPositions().size(), 3u);
  std::vector<DWORD> ids;
  for (const auto& [id, p] : BrokerPositions()) ids.push_back(id);
  firstRequest = TradeRequestSequence + 1;

  CloseQuote();
  Close().OnBatchClose("XAUUSD", TRUE);
  Close().Popup();
  PumpMessages();
  BatchGrid grid{Close()};
  ASSERT_EQ(grid.Rows(), 3);
  grid.Notify(GVN_CLICK, 3, 0);
  grid.TypeLots(2, u"0.10");
  const DWORD before = TradeRequestSequence;
  // A double click on confirm: the second click finds both closes on their way.
  CRect confirm;
  Close().m_btnConfirm.GetClientRect(&confirm);
  input::DoubleClick(Close().m_btnConfirm.m_hWnd, confirm.CenterPoint().x, confirm.CenterPoint().y);
  // Both left in that one handler run, each registered.
  EXPECT_EQ(TradeRequestSequence, before + 2);
  EXPECT_EQ(*Store().FindRequest(before + 1), 5);
  EXPECT_EQ(*Store().FindRequest(before + 2), 5);
  ASSERT_TRUE(PumpUntil([&] {
    const auto positions = BrokerPositions();
    return positions.size() == 2 && Store().FindPositionEntry(FormatString(u"%u", ids[0])) == nullptr &&
           Store().FindPositionEntry(FormatString(u"%u", ids[1]))->volume < 0.15;
  }, 10000));
  PumpMessages();
  EXPECT_EQ(BrokerPositions().count(ids[0]), 0u);
  EXPECT_DOUBLE_EQ(BrokerPositions().at(ids[1]).volume, 0.10);
  EXPECT_DOUBLE_EQ(BrokerPositions().at(ids[2]).volume, 0.30);
  EXPECT_DOUBLE_EQ(Store().FindPositionEntry(FormatString(u"%u", ids[1]))->volume, 0.10);
  EXPECT_DOUBLE_EQ(Store().FindPositionEntry(FormatString(u"%u", ids[2]))->volume, 0.30);
  ExpectRegistryEmptyAndEachRequestOnce();
  EXPECT_EQ(grid.Ids(), (std::vector<CString>{FormatString(u"%u", ids[1]), FormatString(u"%u", ids[2])}));
  EXPECT_EQ(grid.Cell(1, 2), CString(u"0.10"));
  EXPECT_EQ(grid.Cell(2, 2), CString(u"0.30"));
  // The rows sent came back unticked; the untouched one stayed as it was.
  EXPECT_EQ(grid.Images(), (std::vector<int>{kNotTicked, kNotTicked, kNotTicked}));
  // Both answered: the dialog says the close was done, a line for each position with the lots
  // and the price the broker closed it at, as the single close's result page does.
  EXPECT_EQ(Close().m_nSubmitState, 2);
  EXPECT_TRUE(Close().m_bSucceeded);
  EXPECT_EQ(Close().BatchResultTitle(), CString(u"T23681"));
  ASSERT_EQ(Close().m_batchCloses.size(), 2u);
  EXPECT_EQ(Close().BatchCloseLine(Close().m_batchCloses[0]), FormatString(u"T65728 现货黄金 %u 0.10 2350.00", unsigned(ids[0])));
  EXPECT_EQ(Close().BatchCloseLine(Close().m_batchCloses[1]), FormatString(u"T65728 现货黄金 %u 0.10 2350.00", unsigned(ids[1])));
  EXPECT_FALSE(Close().m_grid.IsWindowVisible()) << "the page, not the rows";
  Close().UpdateWindow();
  RenderWindowToPng(&Close(), std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/broker-batch-after.png");

  // Refused: band 1 (0.01, sent as 1 point), the bid moved to 2349.80 after the dialog took its quote.
  const std::size_t deals = Deals();
  const std::size_t lines = TradeMessageLog::GetInstance()->LineCount();
  firstRequest = TradeRequestSequence + 1;
  // The batch opened again: its rows come ticked.
  Close().OnBatchClose("XAUUSD", TRUE);
  PumpMessages();
  EXPECT_EQ(Close().m_nSubmitState, 0);
  CloseQuote();
  EXPECT_EQ(Close().m_nSelectedCount, 2);
  prices.SetBid("101", 2349.80);
  Type(Close().m_editBand, u"1");
  Close().SendMessage(CDlgPingCang::kMsgConfirm);
  ASSERT_TRUE(PumpUntil([&] { return TradeMessageLog::GetInstance()->LineCount() >= lines + 2; }, 10000));
  PumpMessages();
  CString first;
  GetErrorTexts(17, &first);
  int failures = 0;
  for (const TradeMessage& m : TradeMessageLog::GetInstance()->Messages())
    if (m.kind == tradekind::kMarketClose && m.title == CString(u"市价平仓") && m.text == FormatString(u"平仓失败！%s", first))
      ++failures;
  EXPECT_EQ(failures, 2);
  // The page says neither was closed, and why.
  EXPECT_EQ(Close().m_nSubmitState, 2);
  EXPECT_FALSE(Close().m_bSucceeded);
  EXPECT_EQ(Close().BatchResultTitle(), CString(u"T65725"));
  ASSERT_EQ(Close().m_batchCloses.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(Close().BatchCloseLine(Close().m_batchCloses[i]), FormatString(u"T65731 现货黄金 %u T26051(17)", unsigned(ids[i + 1])));
  Close().UpdateWindow();
  RenderWindowToPng(&Close(), std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/broker-batch-refused.png");
  EXPECT_EQ(Deals(), deals);
  EXPECT_DOUBLE_EQ(BrokerPositions().at(ids[1]).volume, 0.10);
  EXPECT_DOUBLE_EQ(BrokerPositions().at(ids[2]).volume, 0.30);
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(TradeRequestSequence, firstRequest + 1);
  ExpectRegistryEmptyAndEachRequestOnce();
}

}  // namespace
