// The order and position panel's pending-order list (grid 1372, page 1): rows added, rewritten and
// removed as the controller reports orders, the near-market colour of the order price, and the
// modify, cancel and cancel-all commands from the list, its buttons and its menu.
#include <string>

#include "controls/ColorManager.h"
#include "controls/SkinGridHelpers.h"
#include "controls/SkinMenu.h"
#include "controls/SkinResources.h"
#include "controls/TradeRecordHelpers.h"
#include "controls/grid/GridNotify.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Menu.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"
#include "trading/TradePanelHelpers.h"

using namespace indent;

namespace indentpending {

// Each row holds its order's id twice, as item data in column 0 and as text in column 9, and the
// record is read from the trade store whenever the row is used. Adding and updating both write the
// changing cells through WritePendingCells, which also colours the price cell. Clicks, menu
// choices and window commands meet in OnCancelOrder and go on to RunPendingCommand, which acts on
// the focused row, so the focus has to be set first. The two message handlers work on the first
// selected row instead. Cancels are sent only after a confirmation box.
constexpr int kPendingIdColumn = 9;
constexpr COLORREF kPendingFrame = 0x0000FF;
constexpr COLORREF kPendingNear = 0x0A80DD;


int ShowBox(UINT text, UINT caption, int style) {
  return GetTradeShellServices().ShowMessageBoxEx(LoadTextRes(text), LoadTextRes(caption), style);
}
int ShowBox(const CString& text, UINT caption, int style) {
  return GetTradeShellServices().ShowMessageBoxEx(text, LoadTextRes(caption), style);
}

}  // namespace indentpending

using namespace indentpending;

// False for type 2 with direction 1 and for type 4 with another direction than 1, true otherwise:
// type 2 with direction 2 gives true, type 4 with direction 2 gives false. The result becomes the
// status flag of the price cell.
bool PendingStatusFlag(int type, int direction) {
  if (type == 2 && direction == 1) return false;
  if (type == 4 && direction != 1) return false;
  return true;
}

// A level counts as unset only when both the price and the points are zero. With pointsFlag set
// the points are shown and 0 becomes 1: value 1.25 with 0 points gives "1", value 0 with 30 points
// gives "30". Without the flag the price itself is shown.
CString StopLevelText(double value, WORD points, BYTE pointsFlag, int digits) {
  if (value > -0.001 && value < 0.001 && points == 0) return CString();
  if (pointsFlag) return FormatString(u"%d", points == 0 ? 1 : int(points));
  return CRivenalWnd::FormatPrice(value, digits);
}

// ---------------------------------------------------------------- rows

int CDlgIndent::FindPendingRow(DWORD orderId) const {
  // The same "%u" format fills the id column when the row is added, so comparing the texts
  // compares the ids.
  const CString id = FormatString(u"%u", orderId);
  for (int row = 1; row < m_gridPending.GetRowCount(); ++row)
    if (m_gridPending.GetItemText(row, kPendingIdColumn) == id) return row;
  // Row 0 is the header, so 0 can stand for "not found".
  return 0;
}

// Null for the header, for a row out of range and for a row whose stored id is 0 (added while the
// store did not have the order). The pointer belongs to the store: copy the record before showing
// a box or dialog.
const VRM2_DATA_ORDER* CDlgIndent::OrderOfRow(int row) const {
  if (row < 1 || row >= m_gridPending.GetRowCount()) return nullptr;
  const DWORD id = DWORD(m_gridPending.GetItemData(row, 0));
  return id ? Store().FindOrder(id) : nullptr;
}

// The plain colour is set first, so a price that has moved away from the market loses its mark,
// and each early return leaves the cell plain.
void CDlgIndent::MarkPendingNearLevel(int row, const VRM2_DATA_ORDER& order, const ProductEntry* product) {
  m_gridPending.SetItemFgColour(row, 4, Palette(98));
  if (!product || !product->symbol) return;
  const unsigned unit = SymbolRecordGetUnit(*product->symbol);
  if (unit == 0) return;
  const int digits = product->symbol->Digits;
  // Direction 1 is measured from sellPrice and other directions from buyPrice, the same sides that
  // ClosePrice takes for positions. The price is rounded to the symbol's digits before the
  // comparison.
  const double market = RoundByFormat(digits, order.direction == 1 ? product->sellPrice : product->buyPrice);
  if (IsNearLevel(PointsPerPriceUnit(digits, unit), market, order.price))
    m_gridPending.SetItemFgColour(row, 4, kPendingNear);
}

// Writes just the cells an order change can touch. Name, direction, type and id are written once,
// when the row is added. `product` may be null: the price then keeps its plain colour.
void CDlgIndent::WritePendingCells(int row, const VRM2_DATA_ORDER& order, int digits, const ProductEntry* product) {
  CtrlDll::CGridCtrl2& grid = m_gridPending;
  grid.SetItemText(row, 2, FormatString(u"%.2f", order.volume));
  grid.SetItemText(row, 4, CRivenalWnd::FormatPrice(order.price, digits));
  grid.SetCellProductStatusEnable(row, 4, PendingStatusFlag(order.type, order.direction));
  MarkPendingNearLevel(row, order, product);
  grid.SetItemText(row, 5, StopLevelText(order.stopLoss, order.losspoint, order.usedip, digits));
  grid.SetItemText(row, 6, StopLevelText(order.takeProfit, order.winpoint, order.usedip, digits));
  grid.SetItemText(row, 7, LoadTextRes(order.validity == 1 ? 13072 : 13090));
  grid.SetItemText(row, 8, FormatZoneTime(order.time));
}

void CDlgIndent::AddPendingOrderRow(const VRM2_DATA_ORDER& order) {
  CTradeData& store = Store();
  const std::string symbol = Narrow(order.symbol);
  // The mapped name finds the digits and the product, while the name cell is made from the order's
  // own symbol.
  const std::string mapped = store.MapProductName(symbol);
  const int digits = store.GetDigits(mapped);
  const ProductEntry* product = store.FindProduct(mapped);
  // An order of an unknown product gets no row, and the summary, captions and subscriptions stay
  // as they were.
  if (!product) return;
  // The row keeps the order's id, and only when the store has the order: the record itself may
  // be freed by the store while the row lives.
  const bool stored = store.FindOrder(order.id) != nullptr;
  CtrlDll::CGridCtrl2& grid = m_gridPending;
  // New orders go in directly under the header, which moves the existing rows down by one. A row
  // number kept from before this call is no longer valid.
  const int row = grid.InsertRow(u"", 1);
  if (row < 1) return;
  // With 0 here OrderOfRow answers null, so the commands and later quotes pass over the row.
  grid.SetItemData(row, 0, stored ? LONG(order.id) : 0);
  grid.SetRowHeight(row, 30);
  grid.SetItemBkColour(row, -1, Palette(97));
  grid.SetItemFgColour(row, -1, Palette(98));
  grid.SetItemSelectedBkColour(row, -1, Palette(100));
  grid.SetItemFont(row, -1, &SkinTextLogFont);
  grid.SetItemText(row, 0, ProductShortName(symbol));
  grid.SetItemText(row, 1, DirectionText(order.direction));
  grid.SetItemFgColour(row, 1, Palette(98));
  grid.SetItemText(row, 3, order.type == 2 ? LoadTextRes(12042) : order.type == 4 ? LoadTextRes(8818) : CString());
  grid.SetItemText(row, kPendingIdColumn, FormatString(u"%u", order.id));
  grid.SetCellTextLeftRightImage(row, 4, PriceLeftImage(), PriceRightImage());
  // Must come after the row-wide text colour above, which would paint over the near-market colour
  // of column 4.
  WritePendingCells(row, order, digits, product);
  grid.AutoSizeColumns(0, 20);
  if (grid.m_hWnd) grid.Invalidate(FALSE);
  // The first argument tells the summary what happened: 1 for an added order, 0 for a removed one,
  // 2 for a changed one.
  UpdatePendingSummary(1, order);
  UpdateTabCaptions();
  ApplyGridRowColors(&grid, FALSE);
  // The row colours just re-applied cover the near-market colours: mark them again.
  for (int r = 1; r < grid.GetRowCount(); ++r) {
    // The direction column gets its plain colour back on every row, not just on the new one.
    grid.SetItemFgColour(r, 1, Palette(98));
    if (const VRM2_DATA_ORDER* o = OrderOfRow(r))
      MarkPendingNearLevel(r, *o, store.FindProduct(store.MapProductName(Narrow(o->symbol))));
    else if (r == row)
      MarkPendingNearLevel(r, order, product);
  }
  for (int col : {4, 5, 6}) grid.SetItemMouseOnAndClickFrame(row, col, kPendingFrame);
  // Comes last because the subscription collects its product codes from the rows of the grid.
  SubscribePanelQuotes(1);
}

// The row is found by the id text alone, so the removal works even when the store has already
// dropped the order.
void CDlgIndent::RemovePendingOrderRow(const VRM2_DATA_ORDER& order) {
  const int row = FindPendingRow(order.id);
  if (row > 0) {
    m_gridPending.DeleteRow(row);
    if (m_gridPending.m_hWnd) {
      // Posted rather than sent, so the list scrolls to its top after the current message has been
      // handled.
      m_gridPending.PostMessage(WM_VSCROLL, SB_TOP, 0);
      m_gridPending.Invalidate(FALSE);
    }
    WriteLog(1, u"Remove Order List: id=%d", int(order.id));
    // Adjusted only when a row was really removed, so a second report of the same order does not
    // take it out of the summary twice.
    UpdatePendingSummary(0, order);
  }
  UpdateTabCaptions();
  SubscribePanelQuotes(1);
}

void CDlgIndent::UpdatePendingOrderRow(const VRM2_DATA_ORDER& order) {
  const int row = FindPendingRow(order.id);
  // An order without a row is not added here. Only the captions and the quote subscriptions are
  // brought up to date.
  if (row == 0) {
    UpdateTabCaptions();
    SubscribePanelQuotes(1);
    return;
  }
  CTradeData& store = Store();
  const std::string mapped = store.MapProductName(Narrow(order.symbol));
  UpdatePendingSummary(2, order);
  WritePendingCells(row, order, store.GetDigits(mapped), store.FindProduct(mapped));
  m_gridPending.AutoSizeColumns(0, 20);
  if (m_gridPending.m_hWnd) m_gridPending.Invalidate(FALSE);
}

// Called for each quote from OnQuote. It touches the price colour alone and leaves the cell texts
// as they are.
void CDlgIndent::RecolourPendingOrders(const std::string& symbol) {
  CTradeData& store = Store();
  CtrlDll::CGridCtrl2& grid = m_gridPending;
  // Painting is held back while the colours change and must be switched on again below, otherwise
  // the grid would stop repainting.
  grid.SetRedraw(FALSE);
  const ProductEntry* product = store.FindProduct(store.MapProductName(symbol));
  for (int row = 1; row < grid.GetRowCount(); ++row) {
    const VRM2_DATA_ORDER* order = OrderOfRow(row);
    if (order && product && Narrow(order->symbol) == symbol) MarkPendingNearLevel(row, *order, product);
  }
  grid.SetRedraw(TRUE);
}

// ---------------------------------------------------------------- commands

void CDlgIndent::OpenModifyDialog(const VRM2_DATA_ORDER& order) {
  CPellantDlg* controller = g_pPellantDlg;
  // Without a controller or its order dialog the command ends silently.
  if (!controller || !controller->m_pDlgOdd) return;
  IDlgOdd* dialog = controller->m_pDlgOdd.get();
  // Filled, shown, raised and focused in this order, so the window already shows this order when
  // the cursor goes to its price field.
  dialog->OpenModifyOrder(order, -1);
  ShowTradeWindow(dialog, SW_SHOW);
  if (HasWindow(dialog)) ::BringWindowToTop(dialog->GetTradeHwnd());
  dialog->FocusPriceEdit();
}

// The single entry for the commands of both lists. It passes pending-order commands to
// RunPendingCommand and position commands to RunPositionCommand, and ignores an id it does not
// know.
void CDlgIndent::OnCancelOrder(UINT command) {
  switch (command) {
    case kCmdModifyOrder:
    case kCmdCancelOrder:
    case kCmdCancelAllOrders: RunPendingCommand(command); break;
    case 1380: ShowCloseAllWarning(); break;
    case kCmdClosePosition:
    case kCmdPositionStops: RunPositionCommand(command); break;
    default: break;
  }
}

// Every command needs a focused row with a stored order, cancel-all included. The checks run in a
// fixed order: the symbol's state, an open trade dialog, the connection, and then what the single
// command asks for.
void CDlgIndent::RunPendingCommand(UINT command) {
  const VRM2_DATA_ORDER* stored = OrderOfRow(m_gridPending.GetFocusCell().row);
  if (!stored) return;
  // A copy, because the message boxes below let other messages run, and the store may free its
  // record meanwhile.
  const VRM2_DATA_ORDER order = *stored;
  CTradeData& store = Store();
  const std::string symbol = Narrow(order.symbol);
  int enable = -1, tradable = -1;
  store.GetSymbolFlags(symbol, &enable, &tradable);
  if (!store.IsSymbolClosable(symbol)) {
    ShowBox(GetSymbolStateText(enable, tradable), 31018, 0x30);
    return;
  }
  CPellantDlg* controller = g_pPellantDlg;
  if (!controller) return;
  // An open trade dialog is brought forward instead of starting a second action beside it.
  if (!controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return;
  }
  if (!CheckTradeConnected()) return;
  if (command == kCmdModifyOrder) {
    // A symbol with enable 1 and tradable 3 can get past the closable check above, but its orders
    // may then only be cancelled, not modified.
    if (enable == 1 && tradable == 3) {
      ShowBox(GetSymbolStateText(1, 3), 31018, 0x30);
      return;
    }
    OpenModifyDialog(order);
    return;
  }
  controller->EndOpenDialogs();
  const CString question = command == kCmdCancelOrder ? PendingCancelQuestion(order) : LoadTextRes(63000);
  // Any answer other than 1 ends here with nothing sent.
  if (ShowBox(question, 31018, 0x21) != 1) return;
  if (command == kCmdCancelOrder) {
    SendCancel(order.id);
    return;
  }
  // Every pending order of the account, in ascending id order, whatever its product.
  for (const auto& [id, pending] : store.CopyOrders()) SendCancel(id);
}

// The topmost selected row wins, and selection is judged by column 0. Rows without a stored order
// are passed over, so a caller may read the record of the returned row straight away. 0 means no
// such row.
int CDlgIndent::FirstSelectedOrderRow() const {
  for (int row = 1; row < m_gridPending.GetRowCount(); ++row)
    if (m_gridPending.IsCellSelected(row, 0) && OrderOfRow(row)) return row;
  return 0;
}

// Works from the selection, not from the focused cell that RunPendingCommand uses, and looks for
// an open trade dialog before it asks for a selected row.
LRESULT CDlgIndent::OnModifySelectedOrder(WPARAM, LPARAM) {
  CPellantDlg* controller = g_pPellantDlg;
  if (controller && !controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return 0;
  }
  const int row = FirstSelectedOrderRow();
  if (row == 0) {
    ShowBox(46153, 46147, 0);
    return 0;
  }
  // OrderOfRow cannot give null here, since FirstSelectedOrderRow has just required a record for
  // this row.
  const VRM2_DATA_ORDER order = *OrderOfRow(row);
  CTradeData& store = Store();
  const std::string symbol = Narrow(order.symbol);
  if (store.GetSymbolState(symbol) != 1) {
    ShowBox(46150, 31018, 0);
    return 0;
  }
  // Modifying requires the symbol to be tradable. The cancel handler below asks only that it is
  // closable.
  if (!store.IsSymbolTradable(nullptr, symbol)) {
    ShowBox(10027, 31018, 0x30);
    return 0;
  }
  if (CheckTradeConnected()) OpenModifyDialog(order);
  return 0;
}

// Cancels one order, the first selected, even when several rows are selected.
LRESULT CDlgIndent::OnCancelOrderMessage(WPARAM, LPARAM) {
  CPellantDlg* controller = g_pPellantDlg;
  if (controller && !controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return 0;
  }
  const int row = FirstSelectedOrderRow();
  if (row == 0) {
    ShowBox(46144, 46147, 0);
    return 0;
  }
  const VRM2_DATA_ORDER order = *OrderOfRow(row);
  CTradeData& store = Store();
  const std::string symbol = Narrow(order.symbol);
  if (store.GetSymbolState(symbol) != 1) {
    ShowBox(46150, 31018, 0);
    return 0;
  }
  if (!store.IsSymbolClosable(symbol)) {
    ShowBox(10027, 31018, 0x30);
    return 0;
  }
  if (!CheckTradeConnected()) return 0;
  // Open dialogs are ended before the question appears. Without a controller this step is skipped
  // and the cancel can still go ahead.
  if (controller) controller->EndOpenDialogs();
  if (ShowBox(PendingCancelQuestion(order), 31018, 0x21) == 1) SendCancel(order.id);
  return 0;
}

// ---------------------------------------------------------------- grid notifications

void CDlgIndent::OnPendingNotify(int code, int row, int column) {
  CtrlDll::CGridCtrl2& grid = m_gridPending;
  // Columns 4 to 6 hold the price and the two levels. A click there modifies the order, while a
  // double click on the other columns cancels it.
  const bool priceCell = column >= 4 && column <= 6;
  // The commands act on the grid's current row: the row clicked.
  if (row > 0 && row < grid.GetRowCount()) grid.SetFocusCell(row, column < 0 ? 0 : column);
  switch (code) {
    case GVN_CLICK:
      // The corner of the header switches the product-name mode and then refreshes the trade
      // views.
      if (row == 0 && column == 0) {
        CConfig::GetInstance()->CycleMode();
        if (g_pPellantDlg && g_pPellantDlg->m_hWnd) UpdateTradeViews();
      } else if (row > 0 && priceCell) {
        OnCancelOrder(kCmdModifyOrder);
      }
      if (grid.m_hWnd) grid.Invalidate(TRUE);
      break;
    case GVN_DBLCLICK:
      // The price cells are left out because a single click on them already opens the modify
      // dialog.
      if (row > 0 && !priceCell) OnCancelOrder(kCmdCancelOrder);
      break;
    case GVN_RCLICK: ShowPendingMenu(row); break;
    case GVN_CELLPICTURECLICK:
      if (row > 0 && column == kPendingIdColumn) OnCancelOrder(kCmdCancelOrder);
      break;
    default: break;
  }
}

void CDlgIndent::ShowPendingMenu(int row) {
  const VRM2_DATA_ORDER* order = row > 0 ? OrderOfRow(row) : nullptr;
  // Orders with status 2 or 5 get no menu, and neither does a row whose order the store no longer
  // has.
  if (!order || order->status == 2 || order->status == 5) return;
  CTradeData& store = Store();
  const std::string symbol = Narrow(order->symbol);
  const ProductEntry* product = store.FindProduct(store.MapProductName(symbol));
  if (!product) return;
  if (product->symbol && product->symbol->Enable == 0) {
    ShowBox(16057, 31018, 0x30);
    return;
  }
  if (!store.IsSymbolClosable(product->name)) {
    int enable = -1, tradable = -1;
    store.GetSymbolFlags(symbol, &enable, &tradable);
    ShowBox(GetSymbolStateText(enable, tradable), 31018, 0x30);
    return;
  }
  // The menu's commands act on the grid's current row: the row clicked.
  m_gridPending.SetFocusCell(row, 0);
  CSkinMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kCmdModifyOrder, LoadTextRes(46114).GetString());
  menu.AppendMenu(MF_STRING, kCmdCancelOrder, LoadTextRes(46117).GetString());
  const CPoint at = m_gridPending.GetRowMenuPoint();
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message, so
  // OnCommand does not run it a second time. Closing the menu without a choice gives 0.
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this));
  if (chosen != 0) OnCancelOrder(chosen);
}

BOOL CDlgIndent::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Ids 1379 to 1381 count as handled here even where OnCancelOrder has no case for them. Other
  // ids go on to the base dialog.
  if (id == kCmdModifyOrder || id == kCmdCancelOrder || id == kCmdCancelAllOrders || (id >= 1379 && id <= 1381)) {
    OnCancelOrder(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
