/*
 * Runs the compact trading window that takes the place of the main window, with a title bar, rows
 * of account figures and a product grid. Change notices arrive as WM_USER + 1 and go through
 * OnDataUpdate to the account rows, the grid or the texts. RefreshAccount turns the store's
 * figures into strings and colours that OnPaint merely draws, while RecalcLayout keeps the
 * rectangles shared by painting, child placement and hit testing. Docking and sliding at the
 * screen edge are decided by m_dock and driven by two timers. ShowMiniMode and NotifySwitchAccount
 * reach the window through g_pMiniMode and do nothing before it exists.
 */
#include "tradepanels/DlgMiniMode.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/ColorManager.h"
#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/State.h"
#include "marketdata/ZiXuan.h"
#include "orders/SubmitProgress.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/SystemInfo.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgMiniProduct.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeStart.h"

namespace {

constexpr UINT kDlgMiniSetIconMessage = 0x0080;  // WM_SETICON
constexpr WPARAM kDlgMiniBigIcon = 1;
// The order is tied to m_strValues, which RefreshAccount fills: account, balance, equity, stop-out
// amount, margin, free margin, floating profit and margin ratio. OnPaint also picks colours by
// index, 2 for equity and 6 for floating profit, so a moved label needs all three places changed.
constexpr UINT kDlgMiniLabels[CDlgMiniMode::kRows] = {16018, 16021, 16024, 46156, 16036, 16030, 16033, 46159};
constexpr UINT kDlgMiniBottomText = 64100;
constexpr COLORREF kDlgMiniMasked = 0x999999;
constexpr int kDlgMiniRowTop = 33;
constexpr int kDlgMiniRowHeight = 24;
// Resource 687 is also a chart menu bitmap: the dark order-panel picture is the top logo bar's file.
constexpr UINT kDlgMiniFileImage = 687;

// The division to dialog units truncates, so the window gets its exact pixel size in OnInitDialog.
DialogTemplate DlgMiniModeTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  t.rect = {0, 0, CDlgMiniMode::kWidth * 4 / kDialogBaseUnitX, CDlgMiniMode::kHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  t.fontPoints = 8;
  return t;
}

COLORREF DlgMiniPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// Holds the process-wide replacement for the product chooser. As a local static it is built on
// first use, whatever the order in which other globals are set up. While it is empty, the bottom
// button opens CDlgMiniProduct.
std::function<void(CDlgMiniMode&)>& DlgMiniChooser() {
  static std::function<void(CDlgMiniMode&)> chooser;
  return chooser;
}

CString DlgMiniChangeText(double value) {
  CString out;
  FormatPriceChangeText(out, 2, value);
  return out;
}

// The states argument is the number of button states stacked in the picture and must match the
// image, or the button would cut out the wrong strips. The picture can be set before the button
// has a window; the repaint is then skipped.
void DlgMiniSetImage(CPngButtonEx& button, UINT id, int states) {
  if (id == kDlgMiniFileImage) {
    const CString path = GetAppDirectory() + u"img/toplogo-tradepanel-dark.png";
    button.m_image.SetImage(path.GetString(), states, CImageObj::kStacked, u"png");
  } else {
    button.m_image.SetImage(id, states, CImageObj::kStacked, u"png");
  }
  if (button.m_hWnd) button.Invalidate(FALSE);
}

bool DlgMiniWhite() { return CConfig::GetInstance()->GetStyle() == 1; }

}  // namespace

// Set while equity is at or below the stop-out amount, so the warning sounds once and not at every
// refresh. Being static, it outlives a single window object.
BYTE CDlgMiniMode::s_marginWarned = 0;
// True until the window has been centred once; after that it keeps the place where the user left
// it.
BOOL CDlgMiniMode::s_bFirstShow = TRUE;

CDlgMiniMode::CDlgMiniMode() : CDialog(kTemplateId, nullptr) {
  const CString picture = CClientConfig::GetInstance()->GetPicturePath(7);
  LoadLogo(picture.IsEmpty() ? GetAppDirectory() + u"img\\mini-logo-white.png" : picture);
  m_fontTitle.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontLabel.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontValue.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontList.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  // The ordinary text colour stands in until RefreshAccount works out the profit colours.
  m_crEquity = m_crFloat = DlgMiniPalette(98);
}

CDlgMiniMode::~CDlgMiniMode() {
  // The callback registered in OnInitDialog holds this object's address, so it is withdrawn before
  // anything is torn down.
  CDlgAccount::SetMiniWindowRefresh({});
  if (m_hWnd) DestroyWindow();
  delete m_pLogo;
  // Destroyed after the window, which uses the icon for as long as it lives.
  if (m_hBigIcon) DestroyIcon(m_hBigIcon);
}

void CDlgMiniMode::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &DlgMiniModeTemplate); }

void CDlgMiniMode::SetProductChooser(std::function<void(CDlgMiniMode&)> chooser) { DlgMiniChooser() = std::move(chooser); }

BOOL CDlgMiniMode::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  // The same template is registered under the caller's number too, so Create finds it whichever
  // number the caller chose.
  if (templateId != kTemplateId) RegisterDialogTemplate(templateId, &DlgMiniModeTemplate);
  return Create(templateId, CWnd::FromHandle(parent));
}

// The window owns the logo. The pointer is cleared before loading, so a load that delivers nothing
// leaves null, which OnPaint tests, and not the address of the deleted image.
void CDlgMiniMode::LoadLogo(const CString& path) {
  delete m_pLogo;
  m_pLogo = nullptr;
  m_strLogoFile = path;
  LoadImageFromFile(path.GetString(), &m_pLogo);
}

void CDlgMiniMode::SetBigIcon() {
  const CString picture = CClientConfig::GetInstance()->GetPicturePath(9);
  const CString path = picture.IsEmpty() ? GetAppDirectory() + u"img\\main.ico" : picture;
  HICON icon = HICON(LoadImageW(nullptr, path.GetString(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  // When loading fails, the icon already in use stays.
  if (!icon) return;
  if (m_hBigIcon) DestroyIcon(m_hBigIcon);
  m_hBigIcon = icon;
  SendMessage(kDlgMiniSetIconMessage, kDlgMiniBigIcon, LPARAM(icon));
}

// Subscribes the window to its data sources, then builds grid and buttons, and hooks up the
// account callback last, when there is something to refresh. The hide setting must be read before
// CreateButtons, because ApplySkin, called from there, picks the eye button's picture by it.
BOOL CDlgMiniMode::OnInitDialog() {
  CDialog::OnInitDialog();
  CConfig::GetInstance()->AddWnd(m_hWnd);
  CUserUsageHabit::GetInstance()->AddWnd(m_hWnd);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  CData* data = CData::GetInstance();
  // The market data, watch list and dictionary objects may not exist yet; each is subscribed to
  // only when present.
  if (data->GetMarketData()) data->GetMarketData()->AddWnd(m_hWnd);
  if (data->GetZiXuan()) data->GetZiXuan()->AddWnd(m_hWnd);
  if (data->GetDict()) data->GetDict()->AddWnd(m_hWnd);
  CState::GetInstance()->AddWnd(m_hWnd);
  data->AddWnd(m_hWnd);

  // As a tool window it has no button in the task bar. ShowMiniMode reverses this when the window
  // comes into use.
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  SetBigIcon();

  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  habit->LoadFxNoticeFlag();
  int theme = 0, chartMode = 0, upDown = 0;
  ReadDefaultModeSettings(theme, chartMode, upDown);
  CColorManager::GetInstance()->SetUpDownShade(theme == 1);

  InitGrid();
  m_bAccountHide = GetUserSettingInt(u"IndentInfo", u"AccountHide", 0);
  habit->m_nAccountHide = m_bAccountHide;
  m_bShowLogo = ReadClientIniInt(u"FUNCCTL", u"minilogo-show", 1);
  CreateButtons();
  SetWindowText(CClientConfig::GetInstance()->GetText(3));
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CDlgAccount::SetMiniWindowRefresh([this] { RefreshAccountWhenShown(); });
  return TRUE;
}

// Starts with a single fixed header row and four columns. Selection and editing are off, so the
// grid serves purely as a display.
void CDlgMiniMode::InitGrid() {
  m_grid.Create(CRect(0, 0, 0, 0), this, kGridId, u"MiniAccount", 0x56002800);
  m_grid.SetRowCount(1);
  m_grid.SetColumnCount(4);
  m_grid.SetFixedRowCount(1);
  m_grid.EnableSelection(FALSE);
  m_grid.editable = FALSE;
  LOGFONTW title{};
  m_fontTitle.GetLogFont(&title);
  for (int column = 0; column < 4; ++column) m_grid.SetItemFont(0, column, &title);
  RelabelGridHeaders();
  SkinGrid();
  // The optional columns the user switched on last time.
  bool f[6] = {false, false, false, false, false, false};
  // If the saved choice cannot be read, the four columns set above remain.
  if (ReadMiniGridTitleSettings(f[0], f[1], f[2], f[3], f[4], f[5])) SetOptionalColumns(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Colours are stored cell by cell, so a change of skin has to visit each row and column. ApplySkin
// may come before the grid has a window, and the call then does nothing.
void CDlgMiniMode::SkinGrid() {
  if (!m_grid.m_hWnd) return;
  m_grid.gridBkColour = DlgMiniPalette(97);
  m_grid.oddRowColour = m_grid.evenRowColour = DlgMiniPalette(97);
  for (int row = 0; row < m_grid.GetRowCount(); ++row) {
    m_grid.SetRowHeight(row, 24);
    for (int column = 0; column < m_grid.GetColumnCount(); ++column) {
      m_grid.SetItemBkColour(row, column, DlgMiniPalette(97));
      m_grid.SetItemFgColour(row, column, DlgMiniPalette(98));
      m_grid.SetItemSelectedFgColour(row, column, DlgMiniPalette(101));
    }
  }
  m_grid.Refresh();
}

void CDlgMiniMode::CreateButtons() {
  const CRect none(0, 0, 0, 0);
  struct Made {
    CPngButtonEx* button;
    UINT id, message;
  };
  // Ties each button to its control number and to the message that OnWndMsg handles. A new button
  // needs an entry here, a rectangle in RecalcLayout and a case in OnWndMsg.
  const Made made[] = {{&m_btnClose, kCloseId, kMsgClose},         {&m_btnMinimize, kMinimizeId, kMsgMinimize},
                       {&m_btnRestore, kRestoreId, kMsgRestore},   {&m_btnPanel, kPanelId, kMsgPanel},
                       {&m_btnHide, kHideId, kMsgHide},            {&m_btnDemoReal, kDemoRealId, kMsgDemoReal},
                       {&m_btnFold, kFoldId, kMsgFold},            {&m_btnBottom, kChooserId, kMsgChooser}};
  // Only the bottom button carries text; the others show pictures. The loaded string is a
  // temporary that lives until Create returns, so its pointer stays valid during the call.
  for (const Made& m : made) m.button->Create(m.button == &m_btnBottom ? LoadTextRes(kDlgMiniBottomText).GetString() : u"",
                                              none, this, m.id, m.message);
  m_btnBottom.m_clrBackground = m_btnBottom.m_clrPressedBackground = 0xEFE7DA;
  m_btnBottom.m_clrText = 0x333333;
  LeaveOutOfTabWalk({&m_btnClose, &m_btnMinimize, &m_btnRestore});  // the window's caption buttons
  ApplySkin();
}

// An unknown number yields the bottom button, so the result is always a valid reference.
CPngButtonEx& CDlgMiniMode::Button(UINT id) {
  switch (id) {
    case kCloseId: return m_btnClose;
    case kMinimizeId: return m_btnMinimize;
    case kRestoreId: return m_btnRestore;
    case kHideId: return m_btnHide;
    case kDemoRealId: return m_btnDemoReal;
    case kFoldId: return m_btnFold;
    case kPanelId: return m_btnPanel;
    default: return m_btnBottom;
  }
}

// Chooses pictures by skin, by account kind and, for the eye button, by the hide setting, then
// reloads the logo and recolours the grid. The demo flag is read afresh at each call.
void CDlgMiniMode::ApplySkin() {
  const bool white = DlgMiniWhite();
  const bool demo = CConfig::GetInstance()->IsDemo();
  DlgMiniSetImage(m_btnClose, white ? 651 : 658, 3);
  DlgMiniSetImage(m_btnMinimize, white ? 650 : 648, 3);
  DlgMiniSetImage(m_btnRestore, white ? 652 : 5642, 3);
  DlgMiniSetImage(m_btnPanel, white ? 688 : 687, 3);
  if (white && m_bAccountHide) {
    m_nHideImage = 662;
    DlgMiniSetImage(m_btnHide, 662, 3);
  } else {
    m_nHideImage = white ? 654 : 659;
    DlgMiniSetImage(m_btnHide, m_nHideImage, 4);
  }
  // The white skin uses 699 for a demo account and 653 for a real one; the dark skin uses 698 and
  // 657.
  m_nDemoRealImage = white ? (demo ? 699 : 653) : (demo ? 698 : 657);
  DlgMiniSetImage(m_btnDemoReal, m_nDemoRealImage, 4);
  m_nFoldImage = white ? 655 : 660;
  DlgMiniSetImage(m_btnFold, m_nFoldImage, 3);
  // A picture named in the client configuration, entry 7 for white and 6 for dark, takes
  // precedence over the one in the program folder.
  const CString picture = CClientConfig::GetInstance()->GetPicturePath(white ? 7 : 6);
  LoadLogo(!picture.IsEmpty() ? picture
                              : GetAppDirectory() + (white ? u"img\\mini-logo-white.png" : u"img\\mini-logo.png"));
  m_btnBottom.m_clrBackground = m_btnBottom.m_clrPressedBackground = DlgMiniPalette(108);
  m_btnBottom.m_clrText = DlgMiniPalette(89);
  for (CPngButtonEx* b : {&m_btnClose, &m_btnMinimize, &m_btnRestore, &m_btnPanel})
    b->m_clrBackground = b->m_clrPressedBackground = DlgMiniPalette(6);
  SkinGrid();
  RefreshCustomProductList();
  if (m_hWnd) Invalidate(FALSE);
}

// The row labels need no work of their own: OnPaint loads them anew each time, so the final
// invalidation is enough to change their language.
void CDlgMiniMode::ChangeLanguage() {
  // The title too: the window list and the task bar name the window in the interface language.
  if (m_hWnd) SetWindowText(CClientConfig::GetInstance()->GetText(3));
  if (m_btnBottom.m_hWnd) {
    m_btnBottom.SetWindowText(LoadTextRes(kDlgMiniBottomText));
    // A child paints itself: the dialog's own invalidation below does not reach it.
    m_btnBottom.Invalidate(FALSE);
  }
  // The list's headers too: the window is made once and kept hidden between uses.
  if (m_grid.m_hWnd) {
    RelabelGridHeaders();
    FitListColumns();
    m_grid.Refresh();
  }
  if (m_hWnd) Invalidate(FALSE);
}

// Computes the rectangles from the client size and the fold flag, then moves the children to them.
// It must run after either changes, because OnPaint and OnNcHitTest use the stored values.
void CDlgMiniMode::RecalcLayout() {
  CRect c;
  GetClientRect(&c);
  const int w = c.Width(), h = c.Height();
  Layout& l = m_layout;
  // The logo's room ends where the title buttons begin.
  l.logo = CRect(0, 0, w - 105, 32);
  l.close = CRect(w - 27, 1, w - 2, 26);
  l.minimize = CRect(w - 52, 1, w - 27, 26);
  l.restore = CRect(w - 77, 1, w - 52, 26);
  l.panel = CRect(w - 105, 1, w - 80, 26);
  // The three side buttons stand in the strip that the value column leaves free at the right, each
  // 2 pixels below the top of one of the first three rows.
  l.hide = CRect(w - 23, 35, w - 3, 55);
  l.demoReal = CRect(w - 23, 59, w - 3, 79);
  l.fold = CRect(w - 23, 83, w - 3, 103);
  for (int k = 0; k < kRows; ++k) {
    // Row 0 spans 33 to 57 and row 7 spans 201 to 225. All eight are computed even when folded,
    // since the grid's top is taken from one of them.
    const int top = kDlgMiniRowTop + kDlgMiniRowHeight * k;
    l.label[k] = CRect(8, top, 93, top + kDlgMiniRowHeight);
    l.value[k] = CRect(93, top, w - 27, top + kDlgMiniRowHeight);
  }
  // Unfolded, the grid begins at 225 + 2 = 227; folded, right below the third row at 105 + 2 =
  // 107.
  const int gridTop = (m_bRowsExpanded ? l.label[7].bottom : l.label[2].bottom) + 2;
  l.grid = CRect(2, gridTop, w - 2, h - 31);
  l.bottom = CRect(2, h - 31, w - 2, h - 2);
  const std::pair<CWnd*, const CRect*> placed[] = {
      {&m_btnClose, &l.close}, {&m_btnMinimize, &l.minimize}, {&m_btnRestore, &l.restore}, {&m_btnPanel, &l.panel},
      {&m_btnHide, &l.hide},   {&m_btnDemoReal, &l.demoReal}, {&m_btnFold, &l.fold},       {&m_btnBottom, &l.bottom},
      {&m_grid, &l.grid}};
  for (const auto& [wnd, rc] : placed) {
    // WM_SIZE can arrive while the window is being created, before its children exist.
    if (!wnd->m_hWnd) continue;
    wnd->MoveWindow(rc);
    wnd->ShowWindow(SW_SHOW);
  }
  // Comes after the loop, when the grid has its new size.
  FitListColumns();
  Invalidate(FALSE);
}

// Draws from stored strings, colours and rectangles and asks the account store for nothing, so a
// repaint is cheap and cannot alter the figures. The whole client area goes through one buffer,
// which avoids flicker.
void CDlgMiniMode::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  const int w = client.Width(), h = client.Height();
  dc.FillSolidRect(CRect(1, 1, w - 1, 32), DlgMiniPalette(6));
  dc.FillSolidRect(CRect(0, 32, w, h), DlgMiniPalette(94));
  dc.SetBkMode(TRANSPARENT);
  if (m_bShowLogo) {
    if (m_pLogo) DrawLogo(&dc);
  } else {
    CFont* old = dc.SelectObject(&m_fontTitle);
    dc.SetTextColor(DlgMiniPalette(98));
    // The text that replaces the logo ends at 140 pixels, or earlier when the title buttons of a
    // narrow window begin sooner.
    CRect logo(5, 5, std::min(140, int(m_layout.logo.right)), 32);
    dc.DrawText(CClientConfig::GetInstance()->GetText(9), &logo, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    dc.SelectObject(old);
  }
  const COLORREF line = DlgMiniPalette(166);
  dc.FillSolidRect(m_layout.grid, DlgMiniPalette(97));
  // Separating lines below the title bar, above the grid and above the bottom button.
  for (int y : {32, int(m_layout.grid.top) - 1, h - 30}) dc.FillSolidRect(CRect(1, y, w - 1, y + 1), line);
  const int shown = m_bRowsExpanded ? kRows : 3;
  for (int k = 0; k < shown; ++k) {
    CRect row(1, m_layout.label[k].top, w - 1, m_layout.label[k].bottom);
    dc.FillSolidRect(row, DlgMiniPalette(k % 2 == 0 ? 95 : 97));
    CRect label = m_layout.label[k], value = m_layout.value[k];
    CFont* old = dc.SelectObject(&m_fontLabel);
    dc.SetTextColor(DlgMiniPalette(98));
    dc.DrawText(LoadTextRes(kDlgMiniLabels[k]), &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc.SelectObject(&m_fontValue);
    // Only equity and floating profit are coloured by gain or loss; the other rows use the text
    // colour.
    COLORREF colour = k == 2 ? m_crEquity : k == 6 ? m_crFloat : DlgMiniPalette(98);
    CString text = m_strValues[k];
    // The mask is applied while drawing, so m_strValues keeps the real figures. It covers every
    // row, the account name included, and its grey also hides whether there is a profit or a loss.
    if (m_bAccountHide) {
      text = u"******";
      colour = kDlgMiniMasked;
    }
    dc.SetTextColor(colour);
    dc.DrawText(text, &value, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc.SelectObject(old);
  }
  // The frame comes last so that none of the fills above can cover it.
  CBrush frame(line);
  dc.FrameRect(&client, &frame);
}

void CDlgMiniMode::DrawLogo(CDC* dc) {
  // At its own size where it fits left of the title buttons; narrower, it shrinks keeping its
  // proportions, never under them, its pixels blended (picked ones drop a letter's strokes: "VRM2"
  // read "VRM?"); below half its size its words cannot be read and it is left out.
  const int width = int(m_pLogo->GetWidth()), height = int(m_pLogo->GetHeight());
  // The logo starts 5 pixels from the left, so that margin is taken off the room.
  const int room = m_layout.logo.right - 5;
  if (width <= room || width <= 0) {
    DrawImage(dc, m_pLogo, 5, 5);
    return;
  }
  if (room * 2 < width) return;
  // A logo of 200 x 40 with room for 140 becomes 140 wide and 40 * 140 / 200 = 28 high. Its top
  // moves to 5 + (40 - 28) / 2 = 11, which keeps it centred on its original height. A logo 300
  // wide would already have been left out, as 280 is less than 300. The minimum of 1 guards a very
  // flat picture.
  const int shrunk = std::max(1, height * room / width);
  const int top = 5 + (height - shrunk) / 2;
  Gdiplus::Graphics g(dc->GetSafeHdc());
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  g.DrawImage(m_pLogo, Gdiplus::Rect(5, top, room, shrunk));
}

// Spares the work while the window is hidden and marks the figures as stale instead. WM_SHOWWINDOW
// then makes up for the missed refresh.
void CDlgMiniMode::RefreshAccountWhenShown() {
  if (!m_hWnd) return;
  if (!IsWindowVisible()) {
    m_bAccountStale = TRUE;
    return;
  }
  RefreshAccount();
}

// Rebuilds the strings for all rows, the two profit colours and the stop-out warning from the
// current account. It also clears the stale mark, so a direct call counts as the postponed
// refresh.
void CDlgMiniMode::RefreshAccount() {
  m_bAccountStale = FALSE;
  // Read from the user settings each time, so a change saved elsewhere takes effect at the next
  // refresh.
  m_bAccountHide = GetUserSettingInt(u"IndentInfo", u"AccountHide", 0);
  CUserUsageHabit::GetInstance()->m_nAccountHide = m_bAccountHide;
  const CState* state = CState::GetInstance();
  const int server = state->GetTradeServerState();
  const int network = state->GetNetState();
  // The figures count as current only with a trade server state other than 0 and 1 and a network
  // state of 1 or 3.
  const bool valid = server != 0 && server != 1 && (network == 1 || network == 3);
  const CTradeData& store = *CTradeData::GetInstance();
  VRM2_ACCOUNT_INFO account = store.GetCurrentAccount();
  // The margin the terminal keeps from its positions (the session's account answers carry none).
  account.Margin = store.GetTotalMargin();
  const LoginUserInfo user = store.GetUserInfo();
  const double floating = store.GetPositionTotal();
  // Displayed sums are built from rounded parts so that the rows add up for the reader. A balance
  // of 100.004 with a floating profit of 0.004 shows 100.00, 0.00 and an equity of 100.00, where
  // rounding the exact sum would show 100.01. The unrounded equity is kept for the ratio and the
  // stop-out test.
  const double balance = RoundToDigits(account.Balance, 2);
  const double profit = RoundToDigits(floating, 2);
  const double margin = RoundToDigits(account.Margin, 2);
  const double equity = account.Balance + floating;

  const CString currency = store.GetAccountCurrency();
  // Without a login name the account number takes its place, in both cases followed by the
  // currency in brackets.
  m_strValues[0] = user.loginName.IsEmpty() ? FormatString(u"%d(%s)", int(user.accountNumber), currency)
                                            : FormatString(u"%s(%s)", user.loginName, currency);
  m_strValues[1] = FormatString(u"%.2f", balance);
  m_strValues[2] = DlgMiniChangeText(balance + profit);
  FormatPriceOrDash(false, m_strValues[3], 2, RoundToDigits(account.StopOut, 2));
  // An amount smaller than 0.0001 either way is written as a plain 0.00 and does not pass through
  // the change formatter; free margin and floating profit follow the same rule.
  m_strValues[4] = std::fabs(account.Margin) < 0.0001 ? CString(u"0.00") : DlgMiniChangeText(margin);
  const double freeMargin = equity - account.Margin;
  m_strValues[5] = std::fabs(freeMargin) < 0.0001 ? CString(u"0.00") : DlgMiniChangeText(balance + profit - margin);
  m_strValues[6] = std::fabs(floating) < 0.0001 ? CString(u"0.00") : DlgMiniChangeText(profit);
  // Equity as a percentage of margin, rounded to two places by adding 0.5 and cutting to an
  // integer. Equity 1000 on margin 300 gives 33333.3 + 0.5, cut to 33333, shown as 333.33%.
  // Without any margin there is no ratio, and the test also prevents a division by zero.
  m_strValues[7] = account.Margin > 0.000001
                       ? FormatString(u"%.2f%%", double(int(equity / account.Margin * 10000 + 0.5)) / 100)
                       : CString(u"---");
  // Starts at row 1, so the account's name stays readable without a connection while its amounts
  // turn to dashes.
  if (!valid)
    for (int k = 1; k < kRows; ++k) m_strValues[k] = u"---";
  // Equity less balance is the floating result, so the equity row is coloured by that gain or loss
  // and not by its own size.
  m_crEquity = GetProfitColor(profit + balance - account.Balance);
  m_crFloat = GetProfitColor(floating);

  // Once per descent to the stop-out amount; never before the session's first account figures
  // (an empty store would read as a margin call).
  if (store.IsAccountReceived()) {
    // With a stop-out amount of 50 and equity going 60, 50, 45, 55, 49, the sound plays at 50,
    // stays silent at 45, is armed again at 55 and plays at 49.
    if (account.StopOut >= equity) {
      if (!s_marginWarned) PlayTradeSound(4);
      s_marginWarned = 1;
    } else {
      s_marginWarned = 0;
    }
  }
  if (m_hWnd) Invalidate(FALSE);
}

// Flips the stored setting rather than the member, so it starts from the latest saved choice. The
// new value must be saved before RefreshAccount, which reads it back and would otherwise undo the
// click.
void CDlgMiniMode::ToggleAccountHide() {
  m_bAccountHide = GetUserSettingInt(u"IndentInfo", u"AccountHide", 0) ? 0 : 1;
  CUserUsageHabit::GetInstance()->m_nAccountHide = m_bAccountHide;
  SetUserSettingInt(u"IndentInfo", u"AccountHide", m_bAccountHide);
  m_nHideImage = m_bAccountHide ? 662 : 654;
  DlgMiniSetImage(m_btnHide, m_nHideImage, m_bAccountHide ? 3 : 4);
  RefreshAccount();
}

// The window keeps its height. Folding hides five rows of 24 pixels, and RecalcLayout hands those
// 120 pixels to the grid.
void CDlgMiniMode::ToggleRows() {
  m_bRowsExpanded = m_bRowsExpanded ? 0 : 1;
  m_nFoldImage = m_bRowsExpanded ? 655 : 656;
  DlgMiniSetImage(m_btnFold, m_nFoldImage, m_bRowsExpanded ? 3 : 4);
  RecalcLayout();
  Invalidate(FALSE);
}

// Goes through the process-wide function, which works on the window held in g_pMiniMode.
void CDlgMiniMode::OnAccountSwitched() { NotifySwitchAccount(); }

// For kinds 1 and 4 lParam carries the code of the product whose quote changed, and just that
// quote is handled. The kinds that rebuild the list are costlier; 13, 15 and 25 are logged first
// and then join 40 and 152. Unlisted kinds are ignored.
LRESULT CDlgMiniMode::OnDataUpdate(int kind, LPARAM lParam) {
  switch (kind) {
    case 1:
    case 4: OnQuoteChanged(int(lParam)); break;
    case 13:
    case 15:
    case 25:
      WriteLog(1, u"CDlgMiniMode:OnDataUpdate wParam=%d\n", kind);
      [[fallthrough]];
    case 40:
    case 152:
      RefreshCustomProductList();
      Invalidate(FALSE);
      break;
    case 23: ChangeLanguage(); break;
    case 174: RefreshAccountWhenShown(); break;
    case 181:
      RefreshAccountWhenShown();
      Invalidate(FALSE);
      break;
    default: break;
  }
  return 0;
}

// Main window and mini window take turns: TRUE hides the main one and shows this one, FALSE does
// the reverse. The trading dialog is told as well, so that it can adapt to the mode.
void CDlgMiniMode::ShowMiniWindow(BOOL mini) {
  if (HWND main = GetTradeShellServices().GetMainWindow()) ::ShowWindow(main, mini ? SW_HIDE : SW_SHOW);
  if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->SwitchMiniMode(mini);
  if (s_bFirstShow) {
    s_bFirstShow = FALSE;
    CenterWindow();
  }
  // Restoring comes before the final ShowWindow because it makes the window visible itself. In the
  // opposite order, a window that should be hidden would reappear.
  SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ShowWindow(mini ? SW_SHOWNOACTIVATE : SW_HIDE);
  BringWindowToTop();
}

// Closing the mini window means closing the program: the request goes to the main window, and this
// window is not destroyed here.
void CDlgMiniMode::OnClose() {
  if (HWND main = GetTradeShellServices().GetMainWindow()) ::SendMessageW(main, WM_CLOSE, 0, 0);
}

// Returns to the main window. As in ShowMiniWindow, hiding follows the restore command. The two
// state flags are set last, when the windows have already changed places.
void CDlgMiniMode::OnRestore() {
  if (HWND main = GetTradeShellServices().GetMainWindow()) ::ShowWindow(main, SW_SHOW);
  if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->SwitchMiniMode(FALSE);
  if (s_bFirstShow) {
    s_bFirstShow = FALSE;
    CenterWindow();
  }
  SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ShowWindow(SW_HIDE);
  BringWindowToTop();
  CState::GetInstance()->SetInMiniMode(0);
  CState::GetInstance()->SetReturnedFromMiniMode(1);
}

// On a demo account the button starts the change to a real one; on a real account it opens the 存款
// page of the account menu.
void CDlgMiniMode::OnDemoReal() {
  if (CConfig::GetInstance()->IsDemo()) {
    WriteLog(1, u"[realdemo] maindlg::switchaccountlogin 'demo->real' start");
    if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->switchdemo2real();
  } else {
    OpenAccountMenuPage(u"存款");
  }
}

BOOL CDlgMiniMode::PreTranslateMessage(MSG* msg) {
  // Enter and Escape never close the window; other messages with wParam 13 or 27 (a posted 0x401
  // of kind 13 among them) go on.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
      (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

int CDlgMiniMode::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int CDlgMiniMode::ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

int CDlgMiniMode::TaskBarHeight() {
  // No task-bar window here: what the work area leaves of the screen's height, 30 when unknown.
  RECT work{};
  // With a screen 1080 high and a work area of 1040 the result is 40. A task bar at the side takes
  // no height, so the difference is 0 and the result is 30.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 30;
  const int taskBar = ScreenHeight() - (work.bottom - work.top);
  return taskBar > 0 ? taskBar : 30;
}

LRESULT CDlgMiniMode::OnNcHitTest(LPARAM lParam) {
  // The message holds screen coordinates, which can be negative on a monitor left of or above the
  // main one; these macros keep the sign.
  CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  ScreenToClient(&p);
  CRect c;
  GetClientRect(&c);
  const RECT buttons[3] = {m_layout.close, m_layout.minimize, m_layout.restore};
  bool startSlide = false;
  const LRESULT code = m_dock.HitTest(p, c.Width(), c.Height(), ScreenWidth(), buttons, &startSlide);
  // The dock asks for a slide: one timer starts moving the window every 5 ms, the other watches
  // every 30 ms for the mouse leaving it.
  if (startSlide) {
    SetTimer(kTimerLeave, 30, nullptr);
    SetTimer(kTimerSlide, 5, nullptr);
  }
  // Zero means that the dock claims no caption or edge here, and the point is treated as client
  // area.
  if (code) return code;
  Invalidate(FALSE);
  return HTCLIENT;
}

// The two timers hand over to each other. The leave timer polls the cursor until the dock decides
// that the window should slide away, then stops and starts the slide timer.
void CDlgMiniMode::OnTimer(UINT_PTR id) {
  if (id == kTimerLeave) {
    CRect window;
    GetWindowRect(&window);
    POINT cursor{};
    GetCursorPos(&cursor);
    if (m_dock.OnLeaveCheck(IsWindowVisible() != FALSE, window, cursor)) {
      KillTimer(kTimerLeave);
      SetTimer(kTimerSlide, 5, nullptr);
    }
  } else if (id == kTimerSlide) {
    // The slide timer ends itself on the first tick after the dock reports completion; otherwise
    // it would go on firing every 5 ms.
    if (m_dock.m_bSlideDone) {
      KillTimer(kTimerSlide);
      return;
    }
    CRect window;
    GetWindowRect(&window);
    if (m_dock.SlideStep(window, ScreenWidth(), ScreenHeight()))
      SetWindowPos(&CWnd::wndTopMost, window.left, window.top, window.Width(), window.Height(), SWP_SHOWWINDOW);
  }
}

BOOL CDlgMiniMode::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      m_dock.OnCreate(TaskBarHeight(), GetSystemMetrics(SM_CYEDGE));
      return handled;
    }
    case WM_INITDIALOG:
      // The dock's measures are normally taken at WM_CREATE. An edge width still at zero shows
      // that this has not happened, and they are taken now.
      if (!m_dock.m_nEdgeWidth) m_dock.OnCreate(TaskBarHeight(), GetSystemMetrics(SM_CYEDGE));
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SIZE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      RecalcLayout();
      return handled;
    }
    case WM_MOVING:
      // lParam points to the rectangle the window is about to take, and writing to it changes the
      // move. The dock uses this to steer the window while it is being dragged.
      if (lParam) {
        CRect now;
        GetWindowRect(&now);
        if (m_dock.OnMoving(*reinterpret_cast<RECT*>(lParam), now.Height(), ScreenWidth(), ScreenHeight()))
          KillTimer(kTimerLeave);
      }
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SIZING:
      if (lParam) CMiniDock::OnSizing(UINT(wParam), *reinterpret_cast<RECT*>(lParam));
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SHOWWINDOW:
      // Catches up on figures that RefreshAccountWhenShown put off while the window was hidden.
      if (wParam && m_bAccountStale) RefreshAccount();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_NCHITTEST: answer = OnNcHitTest(lParam); break;
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_PAINT: OnPaint(); break;
    // OnPaint covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_CLOSE: OnClose(); break;
    case WM_USER + 1: answer = OnDataUpdate(int(wParam), lParam); break;
    case kMsgClose: OnClose(); break;
    case kMsgMinimize: SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
    case kMsgRestore: OnRestore(); break;
    case kMsgPanel:
      // The dialog object can exist without a window, so both the pointer and the handle are
      // checked.
      if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->ShowIndentPanel();
      break;
    case kMsgHide: ToggleAccountHide(); break;
    case kMsgDemoReal: OnDemoReal(); break;
    case kMsgFold: ToggleRows(); break;
    case kMsgChooser:
      // A chooser set through SetProductChooser takes precedence over the built-in dialog and
      // receives this window.
      if (DlgMiniChooser()) {
        DlgMiniChooser()(*this);
      } else {
        // The list follows through the watch list's change notices.
        CDlgMiniProduct chooser(this);
        chooser.DoModal();
      }
      break;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  // Reached by the cases that break: they supply the answer themselves and skip the base class.
  if (result) *result = answer;
  return TRUE;
}

// ---------------------------------------------------------------- process-wide

void ShowMiniMode(BOOL mini) {
  // The cast yields null both when no window has been made and when the holder contains another
  // implementation; in either case nothing happens.
  auto* window = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  if (!window || !window->m_hWnd) return;
  // Swaps the tool window style set at creation for one that gives the window a task bar button.
  // This precedes showing it, since the task bar takes the style into account when a window
  // appears.
  window->ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
  window->SetBigIcon();
  window->ShowMiniWindow(mini);
  // Refreshes directly instead of through RefreshAccountWhenShown, so the figures are brought up
  // to date even when the call has just hidden the window.
  window->RefreshAccount();
  window->RefreshCustomProductList();
}

void NotifySwitchAccount() {
  auto* window = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  if (!window || !window->m_hWnd) return;
  int count = 0;
  std::vector<int> codes;
  // The codes are fetched only to log how many products the named group holds; without a watch
  // list the count stays 0.
  if (CZiXuan* watch = CData::GetInstance()->GetZiXuan()) count = watch->GetCodes(LoadTextRes(60066), &codes);
  WriteLog(1, u"MiniMode: notifyswitchaccount count=%d", count);
  window->RefreshCustomProductList();
  window->Invalidate(FALSE);
}
