// The order and position panel's account line: the eight figures with the margin warning, the
// masking switch and the deposit button, the hidden account table and the stripes behind the rows.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/State.h"
#include "orders/SubmitProgress.h"
#include "shell/app/CorvaneApp.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"

namespace indentaccount {

// Row 0 is collapsed to zero height in InitAccountTable, so the nine rows give eight labelled
// ones, 1 to 8.
constexpr int kAccountTableRows = 9;
constexpr int kAccountRowHeight = 24;

COLORREF AccountPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

CString ChangeText(double value) {
  CString out;
  FormatPriceChangeText(out, 2, value);
  return out;
}

// The function-local static is built on first use, so the callback can be set at any point during
// start-up. Returning a reference lets the setter and the deposit button share one slot, which
// stays empty until something is registered.
std::function<void()>& RealAccountRegistration() {
  static std::function<void()> open;
  return open;
}

}  // namespace indentaccount

using namespace indentaccount;

// Static, so all panel instances share one latch and a single stop-out crossing does not sound
// once per panel.
BYTE CDlgIndent::s_marginWarned = 0;

void CDlgIndent::SetRealAccountRegistration(std::function<void()> open) { RealAccountRegistration() = std::move(open); }

// ---------------------------------------------------------------- the figures

void CDlgIndent::RefreshAccountLine() {
  ComputeAccountLine();
  if (m_hWnd) Invalidate(FALSE);
}

// Recomputes the line and compares it with a snapshot of the strings, both colours and the mask,
// repainting and returning true only on a difference. A quote that moves equity by less than the
// shown decimals therefore costs no repaint.
bool CDlgIndent::RefreshAccountLineOnQuote() {
  CString before[IndentLayout::kAccountRows];
  std::copy(std::begin(m_strAccount), std::end(m_strAccount), std::begin(before));
  const COLORREF equity = m_clrEquity, profit = m_clrProfit;
  const int hide = m_nAccountHide;
  ComputeAccountLine();
  if (std::equal(std::begin(before), std::end(before), std::begin(m_strAccount)) && equity == m_clrEquity &&
      profit == m_clrProfit && hide == m_nAccountHide)
    return false;
  if (m_hWnd) Invalidate(FALSE);
  return true;
}

// Fills the strings, colours and mask flag without painting; callers decide whether to invalidate.
void CDlgIndent::ComputeAccountLine() {
  // The mask is re-read on every refresh: a value written elsewhere takes effect here.
  m_nAccountHide = GetUserSettingInt(u"IndentInfo", u"AccountHide", 0) != 0 ? 1 : 0;
  // The habit copy must stay in step with the stored setting, because ToggleAccountHide compares
  // against it to decide whether to write.
  CUserUsageHabit::GetInstance()->m_nAccountHide = m_nAccountHide;
  const CTradeData& store = *CTradeData::GetInstance();
  const CState* state = CState::GetInstance();
  const int server = state->GetTradeServerState();
  const int network = state->GetNetState();
  const bool shown = server != 0 && server != 1 && (network == 1 || network == 3);
  // A local copy, so replacing its Margin below leaves the store's record untouched.
  VRM2_ACCOUNT_INFO account = store.GetCurrentAccount();
  const LoginUserInfo user = store.GetUserInfo();
  const CString currency = store.GetAccountCurrency();
  const double floating = store.GetPositionTotal();
  // The margin the terminal keeps from its positions (the session's account answers carry none).
  account.Margin = store.GetTotalMargin();

  // The login name is preferred; the account number stands in when it is empty. The currency
  // follows in brackets either way.
  m_strAccount[0] = user.loginName.IsEmpty() ? FormatString(u"%d(%s)", int(user.accountNumber), currency)
                                             : FormatString(u"%s(%s)", user.loginName, currency);
  // Rounded figures add up as shown; the warning and the colours use the unrounded ones.
  const double balance = RoundToDigits(account.Balance, 2);
  const double profit = RoundToDigits(floating, 2);
  const double margin = RoundToDigits(account.Margin, 2);
  // Unrounded equity can print differently from its parts: 100.004 plus 0.004 is 100.008, which
  // would show as 100.01 beside 100.00 and 0.00. The equity text below is therefore summed from
  // the rounded values.
  const double equity = account.Balance + floating;
  m_strAccount[1] = FormatString(u"%.2f", balance);
  m_strAccount[2] = ChangeText(balance + profit);
  m_clrEquity = GetProfitColor(balance + profit - account.Balance);

  // The warning sounds once each time equity reaches the stop-out amount from above; never
  // before the session's first account figures (an empty store would read as reached).
  if (store.IsAccountReceived()) {
    // With a stop-out amount of 50, equity falling from 60 to 50 sounds once, a further fall to 40
    // is silent, and a rise to 51 re-arms the latch for the next fall.
    if (account.StopOut >= equity) {
      if (!s_marginWarned) PlayTradeSound(4);
      s_marginWarned = 1;
    } else {
      s_marginWarned = 0;
    }
  }

  m_strAccount[4] = std::fabs(account.Margin) < 0.0001 ? CString(u"0.00") : ChangeText(margin);
  FormatPriceOrDash(false, m_strAccount[3], 2, RoundToDigits(account.StopOut, 2));
  // Free margin is built from rounded parts, for example 1000.00 + 25.50 - 200.00 = 825.50, while
  // the near-zero test uses the unrounded difference.
  m_strAccount[5] = std::fabs(equity - account.Margin) < 0.0001 ? CString(u"0.00") : ChangeText(balance + profit - margin);
  m_strAccount[6] = std::fabs(floating) < 0.0001 ? CString(u"0.00") : ChangeText(profit);
  m_clrProfit = GetProfitColor(floating);
  // The margin level exists only while margin is in use; otherwise it shows dashes.
  if (account.Margin > 0.000001) {
    const double e = RoundByFormat(2, equity);
    const double m = RoundByFormat(2, account.Margin);
    // A margin that passed the test above can still round to zero, so the divisor is checked again
    // and the ratio becomes 0 instead of a division by zero. Normally equity 1500 over margin 600
    // gives 2.5, shown as 250.00%.
    const double ratio = m > -0.000001 && m < 0.000001 ? 0.0 : e / m;
    m_strAccount[7] = FormatString(u"%.2f%%", ratio * 100);
  } else {
    m_strAccount[7] = u"---";
  }
  // The loop starts at 1, so the account name stays readable while the seven figures turn to
  // dashes. It runs last because it overwrites the texts set above.
  if (!shown)
    for (int n = 1; n < IndentLayout::kAccountRows; ++n) m_strAccount[n] = u"---";
}

// ---------------------------------------------------------------- the buttons

void CDlgIndent::ToggleAccountHide() {
  // The toggle starts from the stored setting, not the member, so a change made elsewhere is not
  // undone by a stale flag. Any non-zero value counts as masked and turns to 0.
  const int now = GetUserSettingInt(u"IndentInfo", u"AccountHide", 0) == 0 ? 1 : 0;
  m_nAccountHide = now;
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  if (habit->m_nAccountHide != now) {
    habit->m_nAccountHide = now;
    SetUserSettingInt(u"IndentInfo", u"AccountHide", now);
  }
}

LRESULT CDlgIndent::OnAccountHideButton(WPARAM, LPARAM) {
  if (GuestMode()) return 0;
  ToggleAccountHide();
  if (m_btnAccountHide.m_hWnd) {
    // The image is picked after the toggle, so it reflects the new mask state.
    if (m_nAccountHide) m_btnAccountHide.m_image.SetImage(UINT(662), 3, CImageObj::kStacked, u"png");
    else m_btnAccountHide.m_image.SetImage(UINT(654), 4, CImageObj::kStacked, u"png");
    m_btnAccountHide.Invalidate();
  }
  // This has to follow ToggleAccountHide: the refresh reads the mask back from the settings and
  // would otherwise restore the old one.
  RefreshAccountLine();
  if (m_hWnd) Invalidate(FALSE);
  return 0;
}

LRESULT CDlgIndent::OnDepositButton(WPARAM, LPARAM) {
  if (GuestMode()) return 0;
  // The server's ini value chooses the action: 0 opens the deposit menu page, 1 runs the
  // registered callback, and other values do nothing.
  switch (ReadServerIniInt(u"INDENT", u"gofrontid")) {
    case 0: OpenAccountMenuPage(u"存款"); break;
    case 1:
      // Calling an empty std::function throws, so the button does nothing until a callback is
      // registered.
      if (RealAccountRegistration()) RealAccountRegistration()();
      break;
    default: break;
  }
  return 0;
}

void CDlgIndent::InitAccountTable() {
  CtrlDll::CGridCtrl2& grid = m_gridAccount;
  grid.gridBkColour = AccountPalette(94);
  grid.SetGridLines(0);
  grid.EnableSelection(FALSE);
  grid.editable = FALSE;
  // The cells must exist before any text, format or image is set; if the grid cannot be sized, the
  // rest of the setup is skipped.
  if (!grid.SetRowCount(kAccountTableRows) || !grid.SetColumnCount(3)) return;
  grid.SetRowHeight(0, 0);
  grid.SetItemText(0, 1, u"             ");
  for (int row = 1; row < kAccountTableRows; ++row) {
    // Rows 1 to 6 take evenly spaced text ids, 16018 for row 1 up to 16033 for row 6; rows 7 and 8
    // fall outside that series and are named directly.
    const UINT label = row <= 6 ? 16015 + 3 * UINT(row) : row == 7 ? 46156 : 46159;
    grid.SetItemText(row, 0, LoadTextRes(label));
    grid.SetRowHeight(row, kAccountRowHeight);
    for (int col = 0; col < 3; ++col) grid.SetItemFormat(row, col, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  const int widths[3] = {80, 138, 22};
  for (int col = 0; col < 3; ++col) grid.SetColumnWidth(col, widths[col]);
  grid.SetItemUserData(1, 2, 4, 0);
  // The same image resource that OnAccountHideButton shows while the figures are unmasked.
  grid.SetCellImage(1, 2, 654, 4, CImageObj::kStacked);
  grid.SetItemUserData(2, 2, 4, 0);
  grid.SetCellImage(2, 2, 653, 4, CImageObj::kStacked);
}

void CDlgIndent::PaintAccountCells(CDC* dc) {
  for (int n = 0; n < IndentLayout::kAccountRows; ++n) {
    // Each stripe takes its height from the row's label rectangle and its width from the whole
    // band, so the layout must have set both before painting.
    const CRect stripe(m_rcAccountBand.left, m_rcAccountLabels[n].top, m_rcAccountBand.right,
                       m_rcAccountLabels[n].bottom);
    dc->FillSolidRect(&stripe, AccountPalette(n % 2 == 0 ? 95 : 97));
  }
}
