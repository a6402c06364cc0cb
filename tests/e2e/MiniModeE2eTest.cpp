// A trader switches to the compact mini window from the title bar, folds its account rows and
// goes back to the full window with its restore button; chooses gold for the mini list and buys
// from it.
#include <memory>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/ZiXuan.h"
#include "orders/DlgOdd.h"
#include "platform/win/qt/Dialog.h"
#include "shell/bars/TitlBar.h"
#include "shell/frame/MainFrame.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/DlgMiniProduct.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeStart.h"

namespace e2e {

class MiniModeE2e : public E2eTest {
 protected:
  void ClickCentre(CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    input::Click(wnd.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  }
  // A press and release sent to a window of the modal chooser (its own loop has no pointer).
  static void Press(CWnd& wnd, CPoint at = CPoint(-1, -1)) {
    if (at.x < 0) {
      CRect rc;
      wnd.GetClientRect(&rc);
      at = rc.CenterPoint();
    }
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  static CPoint CellCentre(CGridCtrl& grid, int row, int column) {
    CRect rc;
    grid.GetCellRect(row, column, &rc);
    return rc.CenterPoint();
  }
};

TEST_F(MiniModeE2e, TheTitleBarsMiniButtonTheFoldAndTheWayBack) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();

  // After login the mini window exists, hidden.
  auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  ASSERT_NE(mini, nullptr);
  ASSERT_TRUE(mini->m_hWnd);
  EXPECT_FALSE(mini->IsWindowVisible());

  // The title bar's mini button: the frame goes, the mini window shows the broker's balance.
  ClickCentre(frame->GetTitleBar()->GetTopLogo().Button(CTopLogoWnd::kMiniModeId));
  ASSERT_TRUE(t.RunUntil([&] { return mini->IsWindowVisible() && !frame->IsWindowVisible(); }, 10s))
      << "the mini window did not take the frame's place " << mini->IsWindowVisible() << frame->IsWindowVisible()
      << g_nMiniMode;
  const CString balance = FormatString(u"%.2f", CTradeData::GetInstance()->GetCurrentAccount().Balance);
  EXPECT_TRUE(t.RunUntil([&] { return mini->m_strValues[1] == balance; }, 10s)) << mini->m_strValues[1].ToUtf8();
  EXPECT_NE(mini->m_strValues[0].Find(u"80001"), -1) << mini->m_strValues[0].ToUtf8();
  EXPECT_EQ(g_nMiniMode, 1);
  EXPECT_FALSE(t.RenderPng(mini, "e2e-mini-expanded.png").empty());

  // The fold button folds the rows: the list moves up.
  ClickCentre(mini->Button(CDlgMiniMode::kFoldId));
  ASSERT_TRUE(t.RunUntil([&] { return mini->m_bRowsExpanded == 0; }, 10s)) << "the rows did not fold";
  EXPECT_EQ(mini->GetLayout().grid.top, 107);
  EXPECT_FALSE(t.RenderPng(mini, "e2e-mini-folded.png").empty());

  // The restore button brings the frame back.
  ClickCentre(mini->Button(CDlgMiniMode::kRestoreId));
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsWindowVisible() && !mini->IsWindowVisible(); }, 10s))
      << "the frame did not come back";
  EXPECT_EQ(g_nMiniMode, 0);
}

TEST_F(MiniModeE2e, ChoosingGoldForTheMiniListAndBuyingFromIt) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();
  auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  ASSERT_NE(mini, nullptr);
  ClickCentre(frame->GetTitleBar()->GetTopLogo().Button(CTopLogoWnd::kMiniModeId));
  ASSERT_TRUE(t.RunUntil([&] { return mini->IsWindowVisible(); }, 10s)) << "no mini window";
  // A fresh user's watch list holds the products the program folder configures.
  const int defaults = mini->m_grid.GetRowCount() - 1;
  const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
  ASSERT_NE(gold, nullptr);
  const int goldCode = int(gold->codeId);

  // The chooser: every configured product out with "<-", then the metals tab, XAUUSD, "->" and
  // OK, each as the user clicks them.
  bool chooserShown = false;
  CDialog::SetModalAnswerer([&](CDialog& shown) -> INT_PTR {
    auto* d = dynamic_cast<CDlgMiniProduct*>(&shown);
    if (!d) return IDOK;
    chooserShown = true;
    // Laid out: the lists and the buttons in their places.
    const bool laidOut = t.RunUntil([&] {
      CRect add;
      d->m_btnAdd.GetClientRect(&add);
      return !d->m_rcChosen.IsRectEmpty() && !add.IsRectEmpty() && !d->m_tabBar.m_tabs.empty();
    }, 10s);
    EXPECT_TRUE(laidOut) << "the chooser was not laid out";
    EXPECT_EQ(d->ChosenCount(), defaults);
    while (d->ChosenCount() > 0) {
      const int before = d->ChosenCount();
      const CPoint first = CellCentre(d->m_listChosen, 1, 1);
      Press(d->m_listChosen, first);
      Press(d->m_btnRemove);
      if (!t.RunUntil([&] { return d->ChosenCount() < before; }, 10s)) break;
    }
    EXPECT_EQ(d->ChosenCount(), 0) << "the configured products did not go";
    int metals = -1;
    for (std::size_t k = 0; k < d->m_aTabBlock.size(); ++k)
      if (d->m_aTabBlock[k] == 525057) metals = int(k);
    EXPECT_GE(metals, 0) << "no metals tab";
    if (metals < 0) return IDCANCEL;
    const CPoint tab = d->m_tabBar.m_tabs[std::size_t(metals)].rect.CenterPoint();
    Press(d->m_tabBar, tab);
    t.RunUntil([&] { return d->m_nCurTab == metals; }, 10s);
    int row = -1;
    t.RunUntil([&] {
      for (int r = 1; r < d->m_listCategory.GetRowCount(); ++r)
        if (int(d->m_listCategory.GetCell(r, 0)->GetData()) == goldCode) row = r;
      return row > 0;
    }, 10s);
    EXPECT_GT(row, 0) << "XAUUSD is not offered";
    if (row <= 0) return IDCANCEL;
    const CPoint cell = CellCentre(d->m_listCategory, row, 1);
    Press(d->m_listCategory, cell);
    EXPECT_TRUE(t.RunUntil([&] { return d->m_listCategory.GetFocusCell().row == row; }, 10s));
    Press(d->m_btnAdd);
    EXPECT_TRUE(t.RunUntil([&] { return d->ChosenCount() == 1; }, 10s)) << "XAUUSD did not move to the chosen list";
    EXPECT_FALSE(t.RenderPng(d, "e2e-mini-chooser.png").empty());
    Press(d->m_btnOk);
    t.RunUntil([&] { return !d->IsWindowVisible(); }, 10s);
    return IDCANCEL;
  });
  ClickCentre(mini->Button(CDlgMiniMode::kChooserId));
  ASSERT_TRUE(t.RunUntil([&] { return chooserShown; }, 10s)) << "the bottom button opened no chooser";
  CDialog::SetModalAnswerer(nullptr);

  // The list shows gold alone; the custom block holds it.
  ASSERT_TRUE(t.RunUntil([&] { return mini->FindRowByCode(goldCode) == 1 && mini->m_grid.GetRowCount() == 2; }, 10s))
      << "not gold alone: " << mini->m_grid.GetRowCount() - 1 << " rows";
  {
    CZiXuan* watch = CData::GetInstance()->GetZiXuan();
    std::vector<int> codes;
    watch->GetCodes(LoadTextRes(60066), &codes);
    EXPECT_EQ(codes, std::vector<int>{goldCode});
    EXPECT_NE(watch->FindBlock(LoadTextRes(60066)), nullptr);
  }
  // Bid and ask move with the broker's clock, as the store has them.
  const CString firstBid = mini->m_grid.GetItemText(1, 1);
  EXPECT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    return mini->m_grid.GetItemText(1, 1) != firstBid;
  })) << "the bid stayed at " << firstBid.ToUtf8();
  EXPECT_TRUE(t.RunUntil([&] {
    MarketItem item;
    CData::GetInstance()->GetMarketData()->GetOneMarket(goldCode, &item, nullptr, false);
    CString bid, ask;
    FormatPriceOrDash(false, bid, 2, item.sellPrice);
    FormatPriceOrDash(false, ask, 2, item.buyPrice);
    return mini->m_grid.GetItemText(1, 1) == bid && mini->m_grid.GetItemText(1, 2) == ask;
  }, 10s)) << "the row does not show the stored quote";
  mini->SetOptionalColumns(true, false, false, false, false, true);
  EXPECT_FALSE(t.RenderPng(mini, "e2e-mini-list.png").empty());

  // A double click on the buy price opens the order entry as a buy.
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }));
  const CPoint buy = CellCentre(mini->m_grid, 1, 2);
  input::DoubleClick(mini->m_grid.m_hWnd, buy.x, buy.y);
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order entry";
  EXPECT_EQ(order->m_bBuy, 1);
  EXPECT_EQ(order->m_nQuoteCodeId, goldCode);
}


// Each language picked in the full window, then the mini window dragged to its narrowest: the list's
// four titles are the language's words, each whole inside its column and inside the list, measured
// with the font the title is drawn in; the account rows' labels likewise inside their label boxes.
// (English product names made the name column 149 pixels wide: "Ask" and "Spread" lay past the
// list's right edge.)
TEST_F(MiniModeE2e, AtTheNarrowestSizeEveryTitleAndLabelIsWholeInEachLanguage) {
  struct Row {
    int language;
    const char* name;
    std::vector<std::u16string> titles, labels;
  };
  const Row rows[] = {
      {2, "english", {u"Product", u"Bid", u"Ask", u"Spread"},
       {u"Account", u"Balance", u"Equity", u"Stop-out", u"Used margin", u"Free margin", u"Floating P/L", u"Margin level"}},
      {0, "simplified", {u"名称", u"买入价", u"卖出价", u"点差"},
       {u"账户", u"余额", u"净值", u"强平金额", u"已用保证金", u"可用保证金", u"浮动盈亏", u"保证金比例"}},
      {1, "traditional", {u"名稱", u"買入價", u"賣出價", u"點差"},
       {u"賬戶", u"餘額", u"淨值", u"強平金額", u"已用保證金", u"可用保證金", u"浮動盈虧", u"保證金比例"}}};
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();
  auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  ASSERT_NE(mini, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    frame->SendMessage(WM_COMMAND, ID_LANGUAGE_FIRST + UINT(row.language));
    ASSERT_TRUE(t.RunUntil([&] { return GetCurrentLanguage() == row.language; }, 10s));
    ClickCentre(frame->GetTitleBar()->GetTopLogo().Button(CTopLogoWnd::kMiniModeId));
    ASSERT_TRUE(t.RunUntil([&] { return mini->IsWindowVisible() && !frame->IsWindowVisible(); }, 10s)) << "no mini window";
    // The user drags the window's edge as far in as it goes.
    CRect drag;
    mini->GetWindowRect(&drag);
    drag.right = drag.left + 1;
    drag.bottom = drag.top + 1;
    mini->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, LPARAM(&drag));
    mini->SetWindowPos(nullptr, 0, 0, drag.Width(), drag.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(t.RunUntil([&] { return mini->m_grid.GetRowCount() > 1; }, 10s)) << "the list has no products";
    CRect list;
    mini->m_grid.GetClientRect(&list);
    ASSERT_GT(list.Width(), 0);
    ASSERT_GE(mini->m_grid.GetColumnCount(), 4);
    for (int c = 0; c < 4; ++c) {
      const CString title = mini->m_grid.GetItemText(0, c);
      EXPECT_EQ(title, CString(row.titles[std::size_t(c)].c_str())) << c;
      const CGridCellBase* cell = mini->m_grid.GetCell(0, c);
      ASSERT_NE(cell, nullptr);
      CClientDC dc(&mini->m_grid);
      const std::shared_ptr<CFont> font = cell->GetFontObject();
      ASSERT_TRUE(font) << "the title has no font of its own";
      dc.SelectObject(font.get());
      const int need = int(dc.GetTextExtent(title).cx) + 2 * cell->GetMargin();
      CRect rc;
      mini->m_grid.GetCellRect(0, c, &rc);
      EXPECT_LE(need, rc.Width()) << title.ToUtf8() << " needs " << need << " in a column of " << rc.Width();
      EXPECT_LE(rc.right, list.right) << title.ToUtf8() << " reaches past the list (" << rc.right << " > " << list.right << ")";
    }
    const CDlgMiniMode::Layout& layout = mini->GetLayout();
    for (std::size_t k = 0; k < row.labels.size(); ++k) {
      CClientDC dc(mini);
      dc.SelectObject(&mini->m_fontLabel);
      const CString label(row.labels[k].c_str());
      EXPECT_LE(int(dc.GetTextExtent(label).cx), layout.label[k].Width()) << label.ToUtf8();
    }
    t.RunFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(t.RenderPng(mini, std::string("e2e-mini-narrowest-") + row.name + ".png").empty());
    ClickCentre(mini->Button(CDlgMiniMode::kRestoreId));
    ASSERT_TRUE(t.RunUntil([&] { return frame->IsWindowVisible() && !mini->IsWindowVisible(); }, 10s));
  }
}

}  // namespace e2e
