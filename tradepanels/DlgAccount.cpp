/*
 * Builds a small dialog around a read-only grid of account figures and keeps it current.
 * CreateTradeWindow registers the template and creates the window; OnInitDialog then subscribes to
 * the trade store, builds the grid and sizes it. A store notice or a direct RefreshAccount call
 * ends in Refresh, which computes the figures, moves the warning latch and writes the cells. While
 * the window is hidden, Refresh only sets a stale flag, and WM_SHOWWINDOW fills the cells later.
 * Language changes touch the title and labels and skin changes the colours, so neither recomputes
 * a figure.
 */
#include "tradepanels/DlgAccount.h"

#include <cmath>
#include <utility>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SkinResources.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/State.h"
#include "orders/SubmitProgress.h"
#include "platform/win/qt/Dialog.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeData.h"

namespace dlgaccount {

constexpr COLORREF kDlgAccountCellBack = 0x111111;
constexpr COLORREF kDlgAccountLine = 0x777777;
constexpr COLORREF kDlgAccountValueText = 0xDDDDDD;
constexpr COLORREF kDlgAccountLabelText = 0x777777;
constexpr int kDlgAccountRowHeight = 35;

// Turns the pixel size into dialog units: four to a base unit across, eight down. The integer
// division can drop a few pixels, so OnInitDialog sets the exact size again.
DialogTemplate DlgAccountTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, CDlgAccount::kWidth * 4 / kDialogBaseUnitX, CDlgAccount::kHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

COLORREF DlgAccountPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The one slot for the mini window's callback, built on first use, so it can be set before a
// dialog exists. Returning a reference lets SetMiniWindowRefresh assign it; an empty function
// means there is nothing to call.
std::function<void()>& MiniWindowRefresh() {
  static std::function<void()> refresh;
  return refresh;
}

CString DlgAccountChangeText(double value) {
  CString out;
  FormatPriceChangeText(out, 2, value);
  return out;
}

// The label cells: before any language change some show their own first words, afterwards every one
// comes from the text tables.
struct DlgAccountLabel {
  int row, column;
  UINT text;
  UINT initialText;  // 0: the label's own first words, DlgAccountInitialWords
};
// Cell (2, 0) shows how the two ids work: it opens with text 16024 and changes to 62203 at the
// first UpdateLang. Cell (1, 0) has 0 as its first id and so opens with built-in words. Row 0 has
// no second label.
constexpr DlgAccountLabel kDlgAccountLabels[] = {
    {0, 0, 16018, 16018}, {1, 0, 61578, 0},      {1, 2, 16021, 16021},
    {2, 0, 62203, 16024}, {2, 2, 16036, 16027}, {3, 0, 46156, 0},
    {3, 2, 16030, 16030}, {4, 0, 16033, 16033}, {4, 2, 46159, 0},
};
// The first words of the labels that have no text of their own until the language is applied.
CString DlgAccountInitialWords(UINT text) {
  // The default answers for 46159, the one remaining label whose first id is 0. Another label with
  // 0 needs its own case here, or it opens with the margin level words.
  switch (text) {
    case 61578: return LanguageText(u"货币", u"貨幣", u"Currency");
    case 46156: return LanguageText(u"斩仓保证金", u"斬倉保證金", u"Stop-out margin");
    default: return LanguageText(u"保证金水平", u"保證金水平", u"Margin level");
  }
}

}  // namespace dlgaccount

using namespace dlgaccount;

// 0 while the warning is armed, 1 once it has sounded. Being static, it outlives the dialog: one
// created again while equity is still under the stop-out amount stays silent.
BYTE CDlgAccount::s_marginWarned = 0;

CDlgAccount::CDlgAccount() : IBaseSkinDialog(kTemplateId, nullptr) {
  m_font14.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_font12.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontBold13.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_font12b.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
}

// The window goes while the grid and fonts still exist. Left to a base destructor, its last
// messages would no longer reach this class's OnWndMsg.
CDlgAccount::~CDlgAccount() {
  // The store skips a notify window that is gone.
  if (m_hWnd) DestroyWindow();
}

void CDlgAccount::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &DlgAccountTemplate); }

void CDlgAccount::SetMiniWindowRefresh(std::function<void()> refresh) { MiniWindowRefresh() = std::move(refresh); }

// The template must be registered under the caller's number before Create looks it up, so a
// foreign number gets the same template function.
BOOL CDlgAccount::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  if (templateId != kTemplateId) RegisterDialogTemplate(templateId, &DlgAccountTemplate);
  return Create(templateId, CWnd::FromHandle(parent));
}

BOOL CDlgAccount::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  const CRect none(0, 0, 0, 0);
  // Two buttons the dialog keeps but never lays out; their messages are answered and nothing more.
  m_btn1.Create(LoadTextRes(23711), none, this, kButton1, kMsgButton1);
  m_btn2.Create(LoadTextRes(23714), none, this, kButton2, kMsgButton2);
  if (CBitmap* face = CPublicDraw::GetInstance()->GetBrush(90)) {
    m_btn1.SetPictureBitmap(HBITMAP(*face), 2, 2, FALSE);
    m_btn2.SetPictureBitmap(HBITMAP(*face), 2, 2, FALSE);
  }
  // The WM_SIZE this can cause finds no grid window yet, and LayoutGrid returns at once. That is
  // why LayoutGrid is called again after the grid is made.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_grid.Create(none, this, kGridId, u"Account", 0x56002800);
  InitGrid();
  LayoutGrid();
  // The grid only shows: the user cannot select or scroll in it.
  m_grid.EnableWindow(FALSE);
  CenterWindow();
  SetWindowText(LanguageText(u"账户汇总", u"賬戶匯總", u"Account Summary"));
  return TRUE;
}

void CDlgAccount::InitGrid() {
  CtrlDll::CGridCtrl2& grid = m_grid;
  // The cell settings below need the rows and columns to exist, so a refused count leaves the grid
  // unformatted.
  if (!grid.SetRowCount(kRows) || !grid.SetColumnCount(kColumns)) return;
  grid.SetFixedRowCount(0);
  grid.SetFixedColumnCount(0);
  grid.listMode = FALSE;
  grid.EnableSelection(FALSE);
  grid.editable = FALSE;
  grid.gridBkColour = kDlgAccountCellBack;
  grid.gridLineColour = kDlgAccountLine;
  for (int column = 0; column < kColumns; ++column) grid.SetItemFgColour(0, column, 0xC7CCD0);
  grid.gridBkColour = DlgAccountPalette(140);
  grid.oddRowColour = grid.evenRowColour = DlgAccountPalette(140);
  // Even columns hold labels and odd ones values, so column % 2 picks the font, text colour and
  // width throughout.
  const LOGFONTW* fonts[2] = {&SkinTextLogFont, &SkinTextLogFont2};
  for (int row = 0; row < kRows; ++row) {
    grid.SetRowHeight(row, kDlgAccountRowHeight);
    for (int column = 0; column < kColumns; ++column) {
      grid.SetItemBkColour(row, column, kDlgAccountCellBack);
      grid.SetItemFgColour(row, column, column % 2 ? kDlgAccountValueText : kDlgAccountLabelText);
      grid.SetItemFont(row, column, fonts[column % 2]);
      grid.SetItemFormat(row, column, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
  }
  // The widths add up to 500, which fits in the 520 pixels LayoutGrid leaves of a client area 550
  // wide.
  for (int column = 0; column < kColumns; ++column) grid.SetColumnWidth(column, column % 2 ? 150 : 100);
  for (const DlgAccountLabel& label : kDlgAccountLabels)
    SetCell(label.row, label.column,
            label.initialText ? LoadTextRes(label.initialText) : DlgAccountInitialWords(label.text));
  // Values start at 0 until the first Refresh; the right-hand pair of row 0 has no label and stays
  // blank.
  for (int row = 0; row < kRows; ++row) {
    SetCell(row, 1, u"0");
    SetCell(row, 3, row == 0 ? CString() : CString(u"0"));
  }
  SetCell(0, 2, CString());
}

void CDlgAccount::SetCell(int row, int column, const CString& text) {
  m_grid.SetItemText(row, column, text);
  m_grid.SetItemFormat(row, column, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// A client area of 550 x 250 gives a grid from (15, 25) to (535, 235), just below the line that
// OnPaint draws at height 24. WM_SIZE can arrive before the grid exists, hence the test of both
// windows.
void CDlgAccount::LayoutGrid() {
  if (!m_hWnd || !m_grid.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(15, 20);
  client.OffsetRect(0, 5);
  m_grid.MoveWindow(&client);
}

void CDlgAccount::UpdateLang() {
  if (!m_hWnd) return;
  SetWindowText(LoadTextRes(16015));
  for (const DlgAccountLabel& label : kDlgAccountLabels) SetCell(label.row, label.column, LoadTextRes(label.text));
  m_grid.Refresh();
}

// The value cells all get entry 141 here, the stop-out margin and floating profit cells too; their
// alarm and gain colours return with the next Refresh that fills the cells.
void CDlgAccount::UpdateSkin() {
  if (!m_hWnd) return;
  const COLORREF back = DlgAccountPalette(140);
  m_grid.gridBkColour = back;
  m_grid.oddRowColour = m_grid.evenRowColour = back;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      m_grid.SetItemBkColour(row, column, back);
      m_grid.SetItemFgColour(row, column, DlgAccountPalette(column % 2 ? 141 : 142));
    }
  m_grid.Refresh();
  Invalidate(FALSE);
}

void CDlgAccount::RefreshAccount() { Refresh(false); }

void CDlgAccount::Refresh(bool showing) {
  if (MiniWindowRefresh()) MiniWindowRefresh()();
  const COLORREF alarm = DlgAccountPalette(145), gain = DlgAccountPalette(146), neutral = DlgAccountPalette(147);
  const CState* state = CState::GetInstance();
  const int server = state->GetTradeServerState();
  const int network = state->GetNetState();
  // Other states put dashes in the figure cells: server 2 with network 3 shows them, server 1 with
  // network 3 does not. The account name in row 0 is written either way.
  const bool shown = server != 0 && server != 1 && (network == 1 || network == 3);
  const CTradeData& store = *CTradeData::GetInstance();
  // A local copy, so replacing its Margin below leaves the store as it was.
  VRM2_ACCOUNT_INFO account = store.GetCurrentAccount();
  // The margin the terminal keeps from its positions (the session's account answers carry none).
  account.Margin = store.GetTotalMargin();
  const LoginUserInfo user = store.GetUserInfo();
  const double floating = store.GetPositionTotal();
  const double balance = RoundToDigits(account.Balance, 2);
  const double profit = RoundToDigits(floating, 2);
  const double margin = RoundToDigits(account.Margin, 2);
  const double equity = account.Balance + floating;  // unrounded: the warning, colours and level use it

  // Once per descent to the stop-out amount; never before the session's first account figures
  // (an empty store would read as a margin call).
  if (store.IsAccountReceived()) {
    // With a stop-out of 100, equity going 120, 100, 95 sounds once, at 100, because reaching the
    // amount counts. A rise to 101 clears the latch, and the next fall sounds again.
    if (account.StopOut >= equity) {
      if (!s_marginWarned) PlayTradeSound(4);
      s_marginWarned = 1;
    } else {
      s_marginWarned = 0;
    }
  }

  // Hidden, the grid shows nothing: quotes stream in every second, so a hidden dialog only notes
  // that its cells are old and fills them when it is shown. The warning above still follows.
  if (m_hWnd && !showing && !IsWindowVisible()) {
    m_bCellsStale = true;
    return;
  }
  m_bCellsStale = false;
  SetCell(0, 1, user.loginName.IsEmpty() ? FormatString(u"%d", int(user.accountNumber)) : user.loginName);
  const CString dash(u"---");
  SetCell(1, 1, shown ? store.GetAccountCurrency() : dash);
  SetCell(1, 3, shown ? FormatString(u"%.2f", balance) : dash);
  // Equity is the sum of the two rounded figures, so it agrees with what the grid shows: 100.004
  // and 0.004 give 100.00, where the unrounded sum would read 100.01.
  SetCell(2, 1, shown ? DlgAccountChangeText(balance + profit) : dash);
  SetCell(2, 3, !shown ? dash : std::fabs(account.Margin) < 0.0001 ? CString(u"0.00") : DlgAccountChangeText(margin));

  CString stopOut;
  FormatPriceOrDash(false, stopOut, 2, RoundToDigits(account.StopOut, 2));
  SetCell(3, 1, shown ? stopOut : dash);
  // Equity equal to the margin call amount already alarms. The second test keeps an amount of zero
  // from colouring the cell.
  m_grid.SetItemFgColour(3, 1, shown && account.MarginCall >= equity && account.MarginCall > 0.000001 ? alarm : neutral);
  const double freeMargin = equity - account.Margin;
  SetCell(3, 3,
          !shown ? dash : std::fabs(freeMargin) < 0.0001 ? CString(u"0.00") : DlgAccountChangeText(balance + profit - margin));
  SetCell(4, 1, !shown ? dash : std::fabs(floating) < 0.0001 ? CString(u"0.00") : DlgAccountChangeText(profit));
  m_grid.SetItemFgColour(4, 1, floating > 0.0001 ? gain : floating < -0.0001 ? alarm : neutral);
  CString level = dash;
  // Rounds half up to two decimals: equity 1000 over margin 300 is 333.333, times 100 plus 0.5
  // floors to 33333, shown as 333.33%. Without margin the dash stays and nothing is divided by
  // zero.
  if (shown && account.Margin > 0.000001)
    level = FormatString(u"%.2f%%", std::floor(equity / account.Margin * 100 * 100 + 0.5) / 100);
  SetCell(4, 3, level);
  if (!m_grid.m_hWnd) return;
  if (!m_bRefreshed) m_grid.Invalidate(FALSE);
  m_bRefreshed = true;
  m_grid.Refresh();
}

BOOL CDlgAccount::PreTranslateMessage(MSG* msg) {
  if (IsReturnKeyMessage(*msg)) return TRUE;
  return IBaseSkinDialog::PreTranslateMessage(msg);
}

BOOL CDlgAccount::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_USER + 1:
      if (int(wParam) == kKindAccountChanged) RefreshAccount();
      break;
    case kMsgButton1:
    case kMsgButton2: answer = 1; break;
    case WM_PAINT: OnPaint(); break;
    // Refresh(true) is needed because IsWindowVisible still says hidden at this moment, and a
    // plain refresh would put the filling off again.
    case WM_SHOWWINDOW:
      // Sent before the dialog turns visible: the cells are filled now, so it shows them at once.
      if (wParam && m_bCellsStale) Refresh(true);
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SIZE: {
      const BOOL handled = IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
      CRect client;
      GetClientRect(&client);
      // The close box is 15 pixels square: at a width of 550 it spans 530 to 545. The title strip
      // and the line end 29 pixels from the right edge, clear of it.
      m_rcClose.SetRect(client.right - 20, 3, client.right - 5, 18);
      LayoutGrid();
      return handled;
    }
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CDlgAccount::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, DlgAccountPalette(140));
  DrawLine(&dc, kDlgAccountLine, 0, 16, 24, client.right - 29, 24);
  // The title and the close box, so that the dialog says what it is and can be closed.
  CString title;
  GetWindowText(title);
  CRect strip(client.left + 16, client.top, client.right - 29, client.top + 22);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(DlgAccountPalette(141));
  CFont* oldFont = dc.SelectObject(&m_fontBold13);
  dc.DrawText(title, &strip, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The font is a member that outlives this dc, so the old one goes back before the dc is
  // released.
  dc.SelectObject(oldFont);
  const int image = m_nCloseHover != 0 ? 0 : m_bClosePressed ? 2 : 1;
  if (SkinCloseImages.GetSafeHandle()) SkinCloseImages.Draw(&dc, image, m_rcClose.TopLeft(), ILD_TRANSPARENT);
}
