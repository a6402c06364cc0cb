// The order and position panel's buttons and notices: close the selected position (0x5FF), the
// batch close (0x600), the close-mode cycle behind the trade disclaimer (0x603), the close option
// (0x604), the stores' data-change notices (0x401) and the positions tip's pre-translation.
#include "controls/DialogToolTip.h"
#include "controls/ShowMessageBox.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/InterfaceSymbol.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeOrders.h"


// ---------------------------------------------------------------- close and batch close

LRESULT CDlgIndent::OnCloseSelectedPosition(WPARAM, LPARAM) {
  // The search skips header row 0 and stops at the first selected row that maps to a stored
  // position; a selected row without one does not end it.
  const VRM2_CHICANG_INDENT* stored = nullptr;
  for (int row = 1; row < m_gridPositions.GetRowCount() && !stored; ++row)
    if (m_gridPositions.IsCellSelected(row, 0)) stored = PositionOfRow(row);
  // A position without its product is refused with the same message, because the closing price
  // below is read from the product.
  if (!stored || !stored->product) {
    GetTradeShellServices().ShowMessageBoxEx(LoadTextRes(29261), LoadTextRes(31018), 0x30);
    return 0;
  }
  // Copied before the message boxes and dialog calls that follow, so the rest does not depend on
  // the stored row staying in place.
  const VRM2_CHICANG_INDENT position = *stored;
  CTradeData& store = indent::Store();
  if (!store.IsSymbolClosable(position.symbol)) {
    // Both flags start at -1, so the state text does not work from uninitialised values if the
    // lookup leaves them unset.
    int enable = -1, tradable = -1;
    store.GetSymbolFlags(position.symbol, &enable, &tradable);
    GetTradeShellServices().ShowMessageBoxEx(GetSymbolStateText(enable, tradable), LoadTextRes(31018), 0x30);
    return 0;
  }
  CPellantDlg* controller = g_pPellantDlg;
  if (!controller) return 0;
  // Only one trade dialog may be open at a time; an existing one is raised and the new request is
  // dropped.
  if (!controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return 0;
  }
  if (!CheckTradeConnected() || !controller->m_pDlgPingCang) return 0;
  const ProductEntry* product = position.product;
  // A position is closed at the opposite side's price: with sellPrice 1.1000 and buyPrice 1.1002,
  // direction 1 closes at 1.1000 and the other direction at 1.1002.
  const double price = position.direction == 1 ? product->sellPrice : product->buyPrice;
  // The dialog is loaded with the position before Popup shows it.
  controller->m_pDlgPingCang->OpenForPosition(position, 0, FALSE, price);
  controller->m_pDlgPingCang->Popup();
  return 0;
}

LRESULT CDlgIndent::OnBatchCloseButton(WPARAM, LPARAM) {
  // The batch takes the product and side of the row the user chose (selected, else focused).
  int row = 0;
  // Row 0 is the header and cannot be chosen, so zero doubles as "not found yet" and ends the loop
  // once a row is set.
  for (int r = 1; r < m_gridPositions.GetRowCount() && !row; ++r)
    if (m_gridPositions.IsCellSelected(r, 0)) row = r;
  if (!row) row = CurrentPositionRow();
  const VRM2_CHICANG_INDENT* stored = PositionOfRow(row);
  // Also covers the case where no row is selected or focused, since the lookup then yields no
  // position.
  if (!stored) {
    GetTradeShellServices().ShowMessageBoxEx(LoadTextRes(29261), LoadTextRes(31018), 0x30);
    return 0;
  }
  OpenBatchClose(*stored);
  return 0;
}

// Does nothing without a controller or close dialog, and raises an already open trade dialog
// instead of starting a batch over it.
void CDlgIndent::OpenBatchClose(const VRM2_CHICANG_INDENT& position) {
  CPellantDlg* controller = g_pPellantDlg;
  if (!controller || !controller->m_pDlgPingCang) return;
  if (!controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return;
  }
  // Copied: the dialog's refresh may replace the stored row.
  const std::string symbol = position.symbol;
  const BOOL buySide = position.direction == 1 ? TRUE : FALSE;
  controller->m_pDlgPingCang->OnBatchClose(symbol, buySide);
  controller->m_pDlgPingCang->Popup();
  // The dialog puts the focus into its slippage edit once it shows.
  controller->m_pDlgPingCang->FocusBandEdit();
}

// ---------------------------------------------------------------- close mode and option

void CDlgIndent::ShowCloseMode(int mode) {
  // The whole settings record is read, changed in one field and written back, so the other trade
  // settings survive. The store is updated before SaveTradeSetting so that the new mode is what
  // gets saved.
  TradeSettings settings = indent::Store().GetTradeSettings();
  settings.CloseMode = mode;
  indent::Store().SetTradeSettings(settings);
  indent::Store().SaveTradeSetting();
  const CString caption = CloseModeCaption();
  if (m_btnCloseMode.m_hWnd) {
    m_btnCloseMode.SetWindowText(caption);
    m_btnCloseMode.Invalidate();
  }
  if (m_btnCloseOption.m_hWnd) m_btnCloseOption.ShowWindow(SW_HIDE);
  // The panel's tooltip carries the same caption as the button, so both are updated together.
  UpdateDialogToolTip(m_hWnd, nullptr, caption);
  if (m_hWnd) Invalidate(FALSE);
}

LRESULT CDlgIndent::OnCloseModeButton(WPARAM, LPARAM) {
  // Fresh from the store: another window may have changed the settings since.
  const int mode = indent::Store().GetTradeSettings().CloseMode;
  // Leaving mode 1 goes straight back to 0 without the disclaimer; this path returns 1, the others
  // 0.
  if (mode == 1) {
    ShowCloseMode(0);
    return 1;
  }
  if (CUserUsageHabit::GetInstance()->m_nTradeNoticeOff) {
    AdvanceCloseMode();
    return 0;
  }
  // The mode moves on only if the disclaimer is accepted; any other result leaves the settings as
  // they were.
  if (RunTradeDisclaimer() == IDOK) AdvanceCloseMode();
  return 0;
}

// Reads the mode again instead of taking it from the caller, since it may have changed while the
// disclaimer was open.
void CDlgIndent::AdvanceCloseMode() {
  const int mode = indent::Store().GetTradeSettings().CloseMode;
  // The cycle runs 0, 2, 1 and back to 0; an unexpected value also falls back to 0.
  ShowCloseMode(mode == 0 ? 2 : mode == 2 ? 1 : 0);
}

// Passes the current mode back through ShowCloseMode to refresh the caption and tooltip, which
// also saves the settings again. The close option is then reset to on, here and in the controller.
void CDlgIndent::SetCloseModeCaption() {
  ShowCloseMode(indent::Store().GetTradeSettings().CloseMode);
  m_byCloseOption = 1;
  if (g_pPellantDlg) g_pPellantDlg->m_byBandFlag = 1;
  if (m_hWnd) Invalidate(TRUE);
}

LRESULT CDlgIndent::OnCloseOptionButton(WPARAM, LPARAM) {
  m_byCloseOption = m_byCloseOption ? 0 : 1;
  // The controller keeps its own copy of the option, so both must change together.
  if (g_pPellantDlg) g_pPellantDlg->m_byBandFlag = m_byCloseOption;
  if (m_hWnd) Invalidate(TRUE);
  return 0;
}

// ---------------------------------------------------------------- store notices

LRESULT CDlgIndent::OnDataChanged(WPARAM wParam, LPARAM lParam) {
  // wParam names the kind of change, and lParam's meaning depends on it: a pane state for 133, a
  // symbol code for kKindSymbolUpdated.
  switch (int(wParam)) {
    case 133: {
      if (m_pTitle && m_pTitle->m_hWnd) m_pTitle->PostMessage(kDataChangeMessage, 133, lParam);
      CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
      const int network = CState::GetInstance()->GetNetState();
      const bool online = network == 1 || network == 3;
      const int closed = lParam == 3 ? 1 : 0;
      // The closed state is saved only while online, so a notice that arrives offline does not
      // overwrite the user's stored choice. The floating state below is saved regardless of the
      // network.
      if (online && habit->m_nIndentClosed != closed) {
        habit->m_nIndentClosed = closed;
        SetUserSettingInt(u"IndentInfo", u"ClosePane", closed);
      }
      // One lParam drives both flags: 3 means closed and not floating, 1 means floating and not
      // closed, and other values clear both.
      const int floating = lParam == 1 ? 1 : 0;
      if (habit->m_nIndentFloat != floating) {
        habit->m_nIndentFloat = floating;
        SetUserSettingInt(u"IndentInfo", u"FloatPane", floating);
      }
      break;
    }
    case 181:
      RecolourLists();
      // The profit and equity colours are kept in members, so they have to be computed again
      // before the repaint.
      RefreshAccountLine();
      if (m_hWnd) Invalidate(FALSE);
      break;
    case kKindSymbolUpdated: {
      const VRM2_DATA_SYMBOL* symbol = CInterfaceSymbol::GetInstance()->Find(DWORD(lParam));
      if (!symbol) break;
      CTradeData& store = indent::Store();
      const ProductEntry* product = store.FindProductByNameW(symbol->Source);
      // The symbol's Source is tried first; its narrowed and mapped Name is the fallback when no
      // product carries that name.
      if (!product) product = store.FindProduct(store.MapProductName(indent::Narrow(symbol->Name)));
      // The product's id is posted rather than its pointer, so the message does not rely on the
      // entry still being there when it is handled.
      if (product && g_pPellantDlg && g_pPellantDlg->m_hWnd)
        g_pPellantDlg->PostMessage(kDataChangeMessage, 1, LPARAM(product->codeId));
      break;
    }
    case kKindAccountChanged:
      RefreshAccountLine();
      if (m_hWnd) Invalidate(FALSE);
      break;
    default: break;
  }
  return 0;
}

BOOL CDlgIndent::PreTranslateMessage(MSG* msg) {
  // The positions grid's hint column: its tip ("quick close") is active only while a click on the
  // close price closes without asking; another grid's hint cells leave it alone.
  const bool tipMessage = msg->message == kMsgPositionsTipEnter || msg->message == kMsgPositionsTipLeave;
  if (tipMessage && msg->wParam == kPositionsGrid) {
    // Entering the hint column in mode 0 switches the tip off just as leaving does, so a tip left
    // active by an earlier mode does not linger.
    const bool active = msg->message == kMsgPositionsTipEnter && indent::Store().GetTradeSettings().CloseMode != 0;
    if (CToolTipCtrl* tip = FindDialogToolTip(m_hWnd)) tip->Activate(active ? TRUE : FALSE);
  }
  // The tip messages are not swallowed; they go on to the base class like the rest.
  return CDialog::PreTranslateMessage(msg);
}
