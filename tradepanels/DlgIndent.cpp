// The order and position panel's frame: construction, the grids and buttons, the pages and their
// tabs, the mouse, the painting, the floating size, emptying and relabelling.
#include "tradepanels/DlgIndent.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/TextContrast.h"
#include "controls/DialogToolTip.h"
#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "controls/SkinGridHelpers.h"
#include "controls/grid/GridNotify.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/EnvironmentFiles.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "marketdata/DataInterface.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/app/CorvaneApp.h"
#include "shell/panes/PaneManager.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeMessageLog.h"
#include "trading/WebPageSeam.h"

namespace {

constexpr UINT kTextCommissionKind = 6;  // CClientConfig::GetText: the configured commission name
constexpr UINT kTextMessagesTab = 16012;
constexpr UINT kTextBatch = 46111;
constexpr UINT kTextModify = 46114;
constexpr UINT kDlgIndentTextCancel = 46117;
constexpr UINT kTextClose = 23340;
constexpr UINT kTextCloseOption = 7678;
constexpr UINT kTextOptionLabel = 63509;
constexpr UINT kTextPositionsSummary = 60900;
constexpr UINT kTextProfitSummary = 60903;
constexpr UINT kTextQuickClose = 63507;
constexpr UINT kHoverBitmap = 1671;
constexpr UINT kButtonBitmap = 507;
constexpr UINT kPriceLeftLight = 678, kPriceRightLight = 679, kPriceLeftDark = 4471, kPriceRightDark = 4472;
constexpr COLORREF kMaskedColour = 0x999999;
// The smallest floating size, also used for the template and as the default when no size is saved.
constexpr int kFloatMinWidth = 1130;
constexpr int kFloatMinHeight = 320;

// The header texts of the grids that take a list (the others step from a first id by 3).
constexpr UINT kDealsHeaders[] = {30087, 30174, 30090, 30093, 30096, 30099, 30102, 31372, 30105, 30108, 61468};
// A text's index is its column number, and other code relies on the order: RelabelRows reads a
// pending order's id from column 9. A header inserted in the middle would shift it.
constexpr UINT kPendingHeaders[] = {30150, 30153, 30156, 30603, 30159, 30162, 30165, 30168, 30171, 30174};
// 31372 stands at the column which the configured commission name overwrites: 6 here, 7 in the
// deals list and 4 in the profit summary. RelabelRows takes the deal id from column 8 of this
// list.
constexpr UINT kProfitHeaders[] = {30210, 30213, 30216, 30219, 30222, 30225, 31372, 30228, 30234, 30237, 30240, 30243};
constexpr UINT kMessagesHeaders[] = {30060, 30063, 30066};
constexpr UINT kProfitSummaryHeaders[] = {25300, 25203, 25306, 25309, 31372, 25312};
// The index is the account row used by m_strAccount and the label and value rectangles. Rows 2 and
// 6 are the ones DrawAccountLine paints in m_clrEquity and m_clrProfit.
constexpr UINT kAccountLabels[IndentLayout::kAccountRows] = {16018, 16021, 16024, 46156, 16036, 16030, 16033, 46159};

DialogTemplate PanelTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  t.rect = {0, 0, kFloatMinWidth * 4 / kDialogBaseUnitX, kFloatMinHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

// The panel's fonts: "宋体", character set 136, proof quality, swiss family.
void MakePanelFont(CFont& font, int height, int weight) {
  font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

COLORREF DlgIndentPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The returned pointer owns the image. It starts as null, so a load that delivers nothing gives an
// empty pointer.
std::unique_ptr<Gdiplus::Image> PngImage(UINT id) {
  Gdiplus::Image* image = nullptr;
  LoadPngResource(id, &image);
  return std::unique_ptr<Gdiplus::Image>(image);
}

}  // namespace

CDlgIndent::CDlgIndent() : CDialog(kTemplateId, nullptr) {
  MakePanelFont(m_fontBold14, 14, FW_BOLD);
  MakePanelFont(m_font14, 14, FW_NORMAL);
  MakePanelFont(m_fontBold12, 12, FW_BOLD);
  MakePanelFont(m_font13, 13, FW_NORMAL);
  MakePanelFont(m_fontAccountLabel, 13, FW_NORMAL);
  MakePanelFont(m_fontAccountValue, 12, FW_BOLD);
  m_bmpHover.LoadBitmap(kHoverBitmap);
  m_bmpButton.LoadBitmap(kButtonBitmap);
  // With no saved section the summary starts expanded; otherwise the saved choice decides. The
  // result is handed on to CConfig so that both hold the same state.
  m_bExpanded = IsIndentSectionMissing() ? 1 : (IsIndentExpanded() ? 1 : 0);
  CConfig::GetInstance()->SetOrderPanelExpanded(m_bExpanded);
  m_imgPriceLeftLight = PngImage(kPriceLeftLight);
  m_imgPriceRightLight = PngImage(kPriceRightLight);
  m_imgPriceLeftDark = PngImage(kPriceLeftDark);
  m_imgPriceRightDark = PngImage(kPriceRightDark);
}

CDlgIndent::~CDlgIndent() {
  // The codes this panel asked for go back; the subscription is sent only when it changed.
  if (!m_positionCodes.empty() || !m_pendingCodes.empty()) {
    CDataInterface* data = CDataInterface::GetInstance();
    data->GetRegistry().Remove(true, m_positionCodes);
    data->GetRegistry().Remove(false, m_pendingCodes);
    // Sent after both code lists are withdrawn, so the two removals go out as one change.
    data->SubscribeMarket(true);
  }
  Clear();
  if (m_hWnd) {
    // The spot source captures this object, so it is withdrawn before the window and the members
    // it reads are gone.
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
}

// OnInitDialog creates the title window from its own template, so that one has to be registered
// along with the panel's.
void CDlgIndent::RegisterTemplates() {
  RegisterDialogTemplate(kTemplateId, &PanelTemplate);
  CDlgIndentTop::RegisterTemplates();
}

BOOL CDlgIndent::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  return Create(templateId, CWnd::FromHandle(parent));
}

// ---------------------------------------------------------------- creation

void CDlgIndent::CreateGrids() {
  // The children start with an empty rectangle and take up no room until they are laid out.
  const CRect none(0, 0, 0, 0);
  const DWORD style = 0x56002800;
  // The page's list is a stop of the panel's Tab walk (the hidden lists of the other pages are not).
  const DWORD list = style | DialogTabStop(this);
  m_gridPositions.Create(none, this, kPositionsGrid, u"ChiCang", list);
  m_gridDeals.Create(none, this, kDealsGrid, u"TodayDeal", list);
  m_gridPending.Create(none, this, kPendingGrid, u"GuaDan", list);
  m_gridProfit.Create(none, this, kProfitGrid, u"TodayWin", list);
  m_gridMessages.Create(none, this, kMessagesGrid, u"RealInfo", list);
  m_gridAccount.Create(none, this, kAccountGrid, nullptr, style);
  m_hbarLists.Create(WS_CHILD | SBS_HORZ, none, this, kListScrollBar);
  // Twelve columns with texts from 29264 in steps of 3, so the last is 29297. ApplyHeaderTexts
  // repeats these first ids and counts; a change here has to be made there too.
  InitGridTable(&m_gridPositions, 1, 12, 29264);
  InitGridHeader(&m_gridDeals, int(std::size(kDealsHeaders)), kDealsHeaders);
  InitGridHeader(&m_gridPending, int(std::size(kPendingHeaders)), kPendingHeaders);
  InitGridHeader(&m_gridProfit, int(std::size(kProfitHeaders)), kProfitHeaders);
  InitGridHeader(&m_gridMessages, int(std::size(kMessagesHeaders)), kMessagesHeaders);
  InitAccountTable();
  // The order follows the page numbers: 0 positions, 1 pending orders, 2 deals, 3 profit.
  // UpdatePageLayout and the relabelling index m_gridSummary by it.
  const UINT summaryIds[4] = {kPositionSummary, kPendingSummary, kDealSummary, kProfitSummary};
  for (int i = 0; i < 4; ++i) m_gridSummary[i].Create(none, this, summaryIds[i], nullptr, style);
  InitGridTable(&m_gridSummary[0], 1, 5, 25003);
  InitGridTable(&m_gridSummary[1], 1, 4, 25100);
  InitGridTable(&m_gridSummary[2], 1, 3, 25200);
  InitGridHeader(&m_gridSummary[3], int(std::size(kProfitSummaryHeaders)), kProfitSummaryHeaders);
  // Must come after the headers are filled, since it overwrites one of them in three lists.
  ApplyCommissionName();
}

// Writes a configured commission name over the header row of the positions, deals and profit
// lists. An empty name leaves the loaded header texts in place. The profit summary's commission
// column is handled in ChangeLanguage.
void CDlgIndent::ApplyCommissionName() {
  const CString commission = CClientConfig::GetInstance()->GetText(kTextCommissionKind);
  if (commission.IsEmpty()) return;
  m_gridPositions.SetItemText(0, 7, commission);
  m_gridDeals.SetItemText(0, 7, commission);
  m_gridProfit.SetItemText(0, 6, commission);
}

void CDlgIndent::CreateButtons() {
  const CRect none(0, 0, 0, 0);
  // Gives a button the panel's picture and text colours. The message passed to each button's
  // Create is the one OnWndMsg answers for it.
  auto skin = [this](CSkinButton& b, COLORREF disabled) {
    b.SetPictureBitmap(m_bmpButton, 8, 8, FALSE);
    b.m_clrText = 0xFFFFFF;
    b.m_clrDisabledText = disabled;
  };
  // The panel's buttons take Return as their click, as its picture buttons do.
  m_btnClose.Create(LoadTextRes(kTextClose), none, this, kCloseButton, kMsgClose);
  skin(m_btnClose, 0xFFFFFF);
  // The button keeps only a pointer, so the font has to be a member of the panel and not a local.
  m_btnClose.m_pCustomFont = &m_fontBold14;
  m_btnClose.m_bReturnClicks = TRUE;
  m_btnClose.ShowWindow(SW_HIDE);
  m_btnExpand.Create(u"<<", none, this, kExpandButton, kMsgExpand);
  skin(m_btnExpand, 0x646464);
  // The bar stands upright beside the lists: its caption runs down it.
  m_btnExpand.m_bVerticalText = TRUE;
  m_btnExpand.m_bReturnClicks = TRUE;
  // Replaces the "<<" given at creation. It must follow Create, because the caption is set only on
  // a button that has a window.
  UpdateToggleCaption();
  m_btnExpand.ShowWindow(SW_HIDE);
  // Tab walks the panel as it lies: the account column's two buttons, the page tabs, the page's
  // buttons, the list (made first) and the summary bar beside it.
  m_btnAccountHide.Create(u"", none, this, kAccountHideButton, kMsgAccountHide);
  m_btnAccountHide.m_image.SetImage(UINT(654), 4, CImageObj::kStacked, u"png");
  m_btnDeposit.Create(u"", none, this, kDepositButton, kMsgDeposit);
  m_btnDeposit.m_image.SetImage(CClientConfig::GetInstance()->GetIndentImageBlack(), 4, CImageObj::kStacked, u"png");
  m_tabStrip.Create(this);
  m_btnBatch.Create(LoadTextRes(kTextBatch), none, this, kBatchButton, kMsgBatch);
  skin(m_btnBatch, 0xFFFFFF);
  m_btnBatch.m_pCustomFont = &m_font14;
  m_btnBatch.m_bReturnClicks = TRUE;
  m_btnBatch.ShowWindow(SW_HIDE);

  const CString yellow = GetImageFolder(0) + u"button-yellow.png";
  // The three page buttons share a picture and font and start hidden; UpdatePageLayout shows those
  // that belong to the current page.
  auto page = [&](CPngButtonEx& b, const CString& text, UINT id, UINT message) {
    b.Create(text, none, this, id, message);
    b.m_image.SetImage(yellow, 2, CImageObj::kStacked, u"png");
    b.m_clrText = b.m_clrDisabledText = 0xFFFFFF;
    b.m_clrBackground = DlgIndentPalette(90);
    b.m_pFont = &m_font13;
    b.ShowWindow(SW_HIDE);
  };
  page(m_btnModify, LoadTextRes(kTextModify), kModifyButton, kMsgModify);
  page(m_btnCancel, LoadTextRes(kDlgIndentTextCancel), kCancelButton, kMsgCancel);
  page(m_btnCloseMode, CloseModeCaption(), kCloseModeButton, kMsgCloseMode);
  m_btnCloseOption.Create(LoadTextRes(kTextCloseOption), none, this, kCloseOptionButton, kMsgCloseOption);
  m_btnCloseOption.m_clrText = 0;
  m_btnCloseOption.m_clrDisabledText = 0x646464;
  m_btnCloseOption.m_clrBackground = DlgIndentPalette(90);
  m_btnCloseOption.m_pFont = &m_font13;
}

BOOL CDlgIndent::OnInitDialog() {
  CDialog::OnInitDialog();
  CConfig::GetInstance()->AddWnd(m_hWnd);
  CUserUsageHabit::GetInstance()->AddWnd(m_hWnd);
  CreateGrids();
  CreateDialogToolTip(m_hWnd, nullptr, LoadTextRes(kTextQuickClose));
  // The hint of the close-price column: shown while the close mode is not "confirm".
  m_gridPositions.hintList.push_back(LoadTextRes(kTextQuickClose));
  CreateButtons();
  // Runs after the grids and buttons exist, since it shows the current page's controls and hides
  // the rest.
  UpdatePageLayout();
  // The index is the page number, the same one that m_rcTabs and ListGrid use.
  m_strTabCaptions[0] = BuildPositionsTabCaption();
  m_strTabCaptions[1] = BuildPendingTabCaption();
  m_strTabCaptions[2] = BuildDealsTabCaption();
  m_strTabCaptions[3] = BuildProfitTabCaption();
  m_strTabCaptions[4] = LoadTextRes(kTextMessagesTab);
  m_pTitle = std::make_unique<CDlgIndentTop>(this);
  // A title window that cannot be created is dropped, so the pointer is set only when creation
  // succeeded.
  if (!m_pTitle->Create(CDlgIndentTop::kTemplateId, this)) m_pTitle.reset();
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  // A saved value other than 0 counts as hidden and becomes 1, the value the painting compares
  // with.
  m_nAccountHide = GetUserSettingInt(u"IndentInfo", u"AccountHide", 0) != 0 ? 1 : 0;
  CUserUsageHabit::GetInstance()->m_nAccountHide = m_nAccountHide;
  MaskForGuest();
  ApplySkin();
  m_pReportPage = GetWebPageWindows().MakeReportPage();
  // Without a report page, or when its window cannot be created, the panel carries on without one.
  if (m_pReportPage && m_pReportPage->CreateTradeWindow(kReportTemplate, m_hWnd)) {
    HWND page = m_pReportPage->GetTradeHwnd();
    ::SetParent(page, m_hWnd);
    LONG style = ::GetWindowLongW(page, GWL_STYLE);
    // SetParent does not change the style bits itself, so the popup and caption bits are taken off
    // and the child bit is set by hand.
    style = (style & ~LONG(WS_POPUP | WS_CAPTION | 0x20)) | LONG(WS_CHILD);
    ::SetWindowLongW(page, GWL_STYLE, style);
  }
  // Left until the children exist, because the resulting WM_SIZE lays out the controls.
  RestoreFloatSize();
  // The account line as painted: "account-label:<n>" and "account-value:<n>" with their rows; the
  // page tabs as "tab:<n>" with their captions.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    // The members are read when the probe asks, so it gets the rectangles and captions of that
    // moment.
    for (int n = 0; n < kPageCount; ++n) spots.push_back({"tab:" + std::to_string(n), m_rcTabs[n], m_strTabCaptions[n]});
    for (int n = 0; n < IndentLayout::kAccountRows; ++n) {
      spots.push_back({"account-label:" + std::to_string(n), m_rcAccountLabels[n], m_strDrawnAccountLabels[n]});
      spots.push_back({"account-value:" + std::to_string(n), m_rcAccountValues[n], m_strDrawnAccountValues[n]});
    }
    return spots;
  });
  return TRUE;
}

// Forces the account figures to count as hidden for a guest, in the usage habit and in the saved
// setting. The setting is written only when one of the two is not yet 1; outside guest mode
// nothing is touched.
void CDlgIndent::MaskForGuest() {
  if (!GuestMode()) return;
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  if (habit->m_nAccountHide != 1 || GetUserSettingInt(u"IndentInfo", u"AccountHide", 0) != 1)
    SetUserSettingInt(u"IndentInfo", u"AccountHide", 1);
  habit->m_nAccountHide = 1;
}

void CDlgIndent::RestoreFloatSize() {
  if (!m_hWnd) return;
  int extraWidth = 0, extraHeight = 0;
  GetFloatFrameExtent(&extraWidth, &extraHeight);
  // Never more than the screen holds, whatever the file says.
  const int width = ClampSavedSize(GetUserSettingInt(u"IndentInfo", u"FloatWidth", kFloatMinWidth), kFloatMinWidth,
                                   GetSystemMetrics(SM_CXVIRTUALSCREEN) - extraWidth);
  // The frame's extra height is subtracted where its extra width is added. With an extra height of
  // -39 on a screen 1080 high, the limit is 1041 and the window comes to 1041 + 39 = 1080. The
  // usage habit keeps the size without these extras.
  const int height = ClampSavedSize(GetUserSettingInt(u"IndentInfo", u"FloatHeight", kFloatMinHeight), kFloatMinHeight,
                                    GetSystemMetrics(SM_CYVIRTUALSCREEN) + extraHeight);
  CUserUsageHabit::GetInstance()->SetIndentFloatSize(width, height);
  SetWindowPos(&CWnd::wndTop, 0, 0, width + extraWidth, height - extraHeight, 0);
  CenterWindow();
}

// ---------------------------------------------------------------- pages

CtrlDll::CGridCtrl2& CDlgIndent::ListGrid(int page) {
  // This order defines the page numbers: 0 positions, 1 pending orders, 2 deals, 3 profit, 4
  // messages. It differs from the order in which CreateGrids makes the lists.
  CtrlDll::CGridCtrl2* grids[kPageCount] = {&m_gridPositions, &m_gridPending, &m_gridDeals, &m_gridProfit,
                                            &m_gridMessages};
  // A number out of range goes to the nearest page: -1 gives the positions, 7 the messages.
  return *grids[std::clamp(page, 0, kPageCount - 1)];
}

// Matches the visible controls to m_nCurPage, so the page number has to be set before the call.
// Each window is tested first, which allows a call while some controls do not exist yet.
void CDlgIndent::UpdatePageLayout() {
  for (int page = 0; page < kPageCount; ++page)
    if (ListGrid(page).m_hWnd) ListGrid(page).ShowWindow(page == m_nCurPage ? SW_SHOW : SW_HIDE);
  if (SummaryShown()) {
    auto show = [](CtrlDll::CGridCtrl2& grid, bool on) {
      if (grid.m_hWnd) grid.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_gridSummary[0], m_nCurPage == 0);
    show(m_gridSummary[3], m_nCurPage == 3);
    // 2802 and 2803 are kept up to date but never shown: only hidden off their pages.
    if (m_nCurPage != 1 && m_gridSummary[1].m_hWnd) m_gridSummary[1].ShowWindow(SW_HIDE);
    if (m_nCurPage != 2 && m_gridSummary[2].m_hWnd) m_gridSummary[2].ShowWindow(SW_HIDE);
  }
  // The bar opens and closes the summary, so it appears only on pages 0 and 3, the two whose
  // summary grid is ever shown.
  if (m_btnExpand.m_hWnd) m_btnExpand.ShowWindow(m_nCurPage == 0 || m_nCurPage == 3 ? SW_SHOW : SW_HIDE);
  if (m_gridAccount.m_hWnd) m_gridAccount.ShowWindow(SW_SHOW);
  // Follows the switching of the lists, since the one scroll bar serves whichever list is now
  // visible.
  UpdateListScrollBar();
  auto showButton = [](CWnd& b, bool on) {
    if (b.m_hWnd) b.ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  showButton(m_btnCloseMode, m_nCurPage == 0);
  showButton(m_btnModify, m_nCurPage == 1);
  showButton(m_btnCancel, m_nCurPage == 1);
  // DrawCloseCaption paints the same text as a caption on page 0, so the button itself stays
  // hidden on every page.
  showButton(m_btnCloseOption, false);
  // Page 0 offers the batch close of the chosen row's product and side beside the close mode.
  showButton(m_btnBatch, m_nCurPage == 0);
}

// The caption depends on the page, the language and whether the summary is shown, so it has to be
// called after a change of any of them. Page 3 has its own text; the other pages use the positions
// one. The closing bracket stands for a summary that is shown, the opening one for a hidden
// summary.
void CDlgIndent::UpdateToggleCaption() {
  const CString text = LoadTextRes(m_nCurPage == 3 ? kTextProfitSummary : kTextPositionsSummary);
  // The arrow after the vertical caption: the Chinese brackets in Chinese, Latin ones in English.
  const bool english = GetCurrentLanguage() == 2;
  const CString caption =
      FormatString(SummaryShown() ? (english ? u"%s»" : u"%s》") : (english ? u"%s«" : u"%s《"), text);
  if (m_btnExpand.m_hWnd) m_btnExpand.SetText(caption);
}

void CDlgIndent::ShowPositionsPage() {
  m_nCurPage = 0;
  UpdateToggleCaption();
  UpdatePageLayout();
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgIndent::ShowPendingOrdersPage() {
  m_nCurPage = 1;
  LayoutControls();
  UpdateTabCaptions();
  UpdatePageLayout();
  UpdateToggleCaption();
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgIndent::ShowProfitPage() {
  m_nCurPage = 3;
  UpdateToggleCaption();
  UpdatePageLayout();
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgIndent::ShowMessagesPage() {
  m_nCurPage = 4;
  UpdatePageLayout();
  if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------- messages

BOOL CDlgIndent::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Cases that break are finished here and report this answer; the others return what the base
  // class says.
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    case WM_SIZE: {
      // The base class sees the new size first; the panel's own layout then works from the updated
      // client area.
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      OnSize();
      return handled;
    }
    case WM_MOUSEMOVE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      OnMouseMove(CPoint(lParam));
      return handled;
    }
    case WM_LBUTTONUP: OnLButtonUp(CPoint(lParam)); return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SETCURSOR:
      // The hand is set only over a page tab. Elsewhere the base class chooses the cursor, so the
      // message must go on.
      if (!OnSetCursor()) return CDialog::OnWndMsg(msg, wParam, lParam, result);
      answer = TRUE;
      break;
    case WM_NCHITTEST: answer = OnNcHitTest(lParam); break;
    case kMsgModify: answer = OnModifySelectedOrder(wParam, lParam); break;
    case kMsgCancel: answer = OnCancelOrderMessage(wParam, lParam); break;
    case kMsgExpand: answer = OnToggleExpand(wParam, lParam); break;
    case kMsgAccountHide: answer = OnAccountHideButton(wParam, lParam); break;
    case kMsgClose: answer = OnCloseSelectedPosition(wParam, lParam); break;
    case kMsgBatch: answer = OnBatchCloseButton(wParam, lParam); break;
    case kMsgCloseMode: answer = OnCloseModeButton(wParam, lParam); break;
    case kMsgCloseOption: answer = OnCloseOptionButton(wParam, lParam); break;
    case kDataChangeMessage: answer = OnDataChanged(wParam, lParam); break;
    case kMsgDeposit: answer = OnDepositButton(wParam, lParam); break;
    // Reports the background as erased. OnPaint fills the whole client area through a memory dc,
    // and a separate erase would only flicker.
    case WM_ERASEBKGND:
    case WM_HELP: answer = 1; break;
    case WM_GRID_HSCROLLINFO: UpdateListScrollBar(); break;
    case WM_HSCROLL:
      // For a scroll bar control lParam carries its window, so messages from another source go to
      // the base class. The position in the high word has just 16 bits.
      if (m_hbarLists.m_hWnd && reinterpret_cast<HWND>(lParam) == m_hbarLists.m_hWnd) {
        OnListScroll(LOWORD(wParam), int(HIWORD(wParam)));
        break;
      }
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// Places the message strip along the bottom edge. A client area of 1130 x 320 gives a strip from
// (30, 295) to (1128, 313), split at x = 190, with the icon to its left from (12, 300) to (24,
// 312).
void CDlgIndent::OnSize() {
  CRect client;
  GetClientRect(&client);
  m_rcStrip = CRect(30, client.bottom - 25, client.right - 2, client.bottom - 7);
  m_rcStripText = CRect(40, m_rcStrip.top, 190, m_rcStrip.bottom);
  m_rcStripRight = CRect(190, m_rcStrip.top, client.right - 2, m_rcStrip.bottom);
  m_rcStripIcon = CRect(12, client.bottom - 20, 24, client.bottom - 8);
  LayoutControls();
  UpdateTabCaptions();
}

// Keeps the tab under the mouse as page number plus one, so 2 means page 1, and -1 when there is
// none. OnSetCursor and OnLButtonUp accept only 1 to kPageCount and take the one off again.
void CDlgIndent::OnMouseMove(POINT p) {
  m_nHoverTab = -1;
  for (int i = 0; i < kPageCount; ++i)
    if (m_rcTabs[i].PtInRect(p)) {
      m_nHoverTab = i + 1;
      break;
    }
}

BOOL CDlgIndent::OnSetCursor() {
  if (m_nHoverTab < 1 || m_nHoverTab > kPageCount) return FALSE;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

// A hovered tab is handled first and ends the click. Otherwise a click on the bottom strip opens
// the messages page, but only when logged in and with a message to show. The layout is redone only
// if that changed the page; a click elsewhere refreshes the caption and repaints.
void CDlgIndent::OnLButtonUp(POINT p) {
  if (m_nHoverTab >= 1 && m_nHoverTab <= kPageCount) {
    SelectPage(m_nHoverTab - 1);
    return;
  }
  const int before = m_nCurPage;
  bool changed = false;
  if (m_rcStripIcon.PtInRect(p) || m_rcStripText.PtInRect(p) || m_rcStripRight.PtInRect(p)) {
    if (!IsTradeLoggedOut() && !m_strMessage.IsEmpty()) {
      ShowMessagesPage();
      changed = m_nCurPage != before;
    }
  }
  if (changed) {
    LayoutControls();
    UpdateTabCaptions();
    UpdatePageLayout();
  }
  UpdateToggleCaption();
  Invalidate(FALSE);
}

// The new number is stored before the layout calls, which read it. Choosing the current page again
// skips the layout but still refreshes the caption and repaints.
void CDlgIndent::SelectPage(int page) {
  page = std::clamp(page, 0, kPageCount - 1);
  if (page != m_nCurPage) {
    m_nCurPage = page;
    LayoutControls();
    UpdateTabCaptions();
    UpdatePageLayout();
  }
  UpdateToggleCaption();
  Invalidate(FALSE);
}

LRESULT CDlgIndent::OnNcHitTest(LPARAM lParam) { return PanelHitCode(CDialog::DefWindowProc(WM_NCHITTEST, 0, lParam)); }

// Turns the side edges and the four corners into no hit, so the panel cannot be dragged wider or
// narrower there. The top and bottom edges pass unchanged and still resize the height.
LRESULT CDlgIndent::PanelHitCode(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT: return HTNOWHERE;
    default: return hit;
  }
}

void CDlgIndent::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (!info) return;
  info->ptMinTrackSize.x = 1024;
  info->ptMinTrackSize.y = 22;
}

// ---------------------------------------------------------------- painting

void CDlgIndent::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  // The background is filled first and the frame and dividing lines come last, so that the tab and
  // account fills do not cover them.
  dc.FillSolidRect(&client, DlgIndentPalette(0));
  PaintTabRow(&dc, false);
  DrawCloseCaption(&dc);
  PaintAccountCells(&dc);
  DrawAccountLine(&dc);
  CBrush frame(DlgIndentPalette(166));
  dc.FrameRect(&client, &frame);
  CPen pen(PS_SOLID, 1, DlgIndentPalette(166));
  CPen* oldPen = dc.SelectObject(&pen);
  dc.MoveTo(m_rcTabs[0].left, m_rcTabs[0].bottom);
  dc.LineTo(client.right, m_rcTabs[0].bottom);
  dc.MoveTo(m_rcAccountBand.right, m_rcAccountBand.top - 2);
  dc.LineTo(m_rcAccountBand.right, m_rcAccountBand.bottom);
  // The pen is local: the old one must be back in the dc before it is destroyed, because GDI does
  // not delete a selected object.
  dc.SelectObject(oldPen);
}

// Paints the tabs from the strip's face upwards: background, current tab, captions, dividers. With
// marked set it also draws a focus mark two pixels inside the current tab; OnPaint passes false.
void CDlgIndent::PaintTabRow(CDC* dc, bool marked) {
  CRect client;
  GetClientRect(&client);
  CRect strip(240, m_rcTabs[0].top, client.right, m_rcTabs[0].bottom);
  dc->FillSolidRect(&strip, DlgIndentPalette(90));
  const CRect& current = m_rcTabs[std::clamp(m_nCurPage, 0, kPageCount - 1)];
  dc->FillSolidRect(&current, DlgIndentPalette(91));
  for (int i = 0; i < kPageCount; ++i) DrawTextInRect(m_strTabCaptions[i], m_rcTabs[i], DlgIndentPalette(89), dc, 0, 0);
  CPen pen(PS_SOLID, 1, DlgIndentPalette(166));
  CPen* oldPen = dc->SelectObject(&pen);
  for (const CRect& tab : m_rcTabs) {
    dc->MoveTo(tab.right, tab.top);
    dc->LineTo(tab.right, tab.bottom);
  }
  dc->SelectObject(oldPen);
  if (marked) {
    CRect tab = current;
    tab.DeflateRect(2, 2);
    DrawFocusMark(dc, tab, CColorManager::GetInstance()->GetColor(89));
  }
}

// Font 1 selects the bold 14 font, other values the 13 one. Alignment 0 centres the text, other
// values start it at the left. Text too long for the rectangle ends in an ellipsis.
void CDlgIndent::DrawTextInRect(const CString& text, const RECT& rect, COLORREF colour, CDC* dc, int font,
                                int alignment) {
  CFont* old = dc->SelectObject(font == 1 ? &m_fontBold14 : &m_font13);
  dc->SetBkMode(TRANSPARENT);
  CRect r(rect);
  // A label's grey is the same in both styles: it keeps readable on the light style's face.
  dc->SetTextColor(ReadableTextColourAt(dc, colour, r.CenterPoint()));
  DrawTextFigureWhole(dc, text, r, (alignment == 0 ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc->SelectObject(old);
}

void CDlgIndent::DrawCloseCaption(CDC* dc) {
  if (m_nCurPage != 0) return;
  // How positions close, as a caption ("平仓：可成交价格"), not as two words beside the buttons.
  const CString colon = CTextRes::GetInstance()->GetLangType() == 2 ? CString(u": ") : CString(u"：");
  DrawTextInRect(LoadTextRes(kTextOptionLabel) + colon + LoadTextRes(kTextCloseOption), m_rcCloseCaption,
                 DlgIndentPalette(167), dc, 0, 1);
}

// Paints the account rows and records each label and value exactly as drawn. The probe reports
// those records, so with the figures hidden it gives the asterisks and not the amounts.
void CDlgIndent::DrawAccountLine(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  const COLORREF text = DlgIndentPalette(98);
  const UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
  for (int n = 0; n < IndentLayout::kAccountRows; ++n) {
    const CString label = n == 0 && GuestMode() ? LanguageText(u"游   客", u"遊   客", u"Guest") : LoadTextRes(kAccountLabels[n]);
    CFont* old = dc->SelectObject(&m_fontAccountLabel);
    dc->SetTextColor(text);
    // DrawText takes a rectangle it may change, so it gets a copy and the laid-out one stays
    // intact.
    CRect labelRect = m_rcAccountLabels[n];
    dc->DrawText(label, &labelRect, format);
    m_strDrawnAccountLabels[n] = label;
    dc->SelectObject(&m_fontAccountValue);
    const bool masked = m_nAccountHide == 1;
    COLORREF colour = text;
    if (n == 2) colour = m_clrEquity;
    if (n == 6) colour = m_clrProfit;
    // A hidden value is drawn in one grey, so that the equity and profit colours do not reveal a
    // gain or a loss.
    dc->SetTextColor(masked ? kMaskedColour : colour);
    CRect valueRect = m_rcAccountValues[n];
    m_strDrawnAccountValues[n] = masked ? CString(u"******") : m_strAccount[n];
    dc->DrawText(m_strDrawnAccountValues[n], &valueRect, format);
    dc->SelectObject(old);
  }
}

// ---------------------------------------------------------------- lists

void CDlgIndent::EmptyGrid(CtrlDll::CGridCtrl2& grid) {
  // Drawing is off while the rows go, so the list is painted once, empty. The header row is fixed
  // and stays.
  grid.SetRedraw(FALSE);
  grid.DeleteNonFixedRows();
  grid.SetRedraw(TRUE, TRUE);
}

// Empties the lists and summaries together with m_summaryRecords, which would otherwise describe
// rows that are gone. The destructor calls it too, before the window is destroyed.
void CDlgIndent::Clear() {
  for (CtrlDll::CGridCtrl2* grid : {&m_gridPositions, &m_gridDeals, &m_gridPending, &m_gridMessages, &m_gridProfit})
    EmptyGrid(*grid);
  for (CtrlDll::CGridCtrl2& grid : m_gridSummary) EmptyGrid(grid);
  for (auto& records : m_summaryRecords) records.clear();
  WriteLog(1, u"Clear Indent List.");
  if (m_hWnd) UpdateTabCaptions();
}

// Besides the rows it forgets the last message, so a click on the bottom strip opens nothing until
// AddTradeMessageRow stores a new one. Without a window the data is still cleared and only the
// repainting is skipped.
void CDlgIndent::ResetAccountSummary() {
  Clear();
  m_strMessage.Empty();
  m_strMessageTime.Empty();
  MaskForGuest();
  if (!m_hWnd) return;
  InvalidateRect(&m_rcStripText, TRUE);
  InvalidateRect(&m_rcStripRight, TRUE);
  Invalidate(FALSE);
}

void CDlgIndent::AddTradeLog(const TradeLogRecord& record) { AddTradeMessageRow(record); }

void CDlgIndent::AddTradeMessageRow(const TradeLogRecord& item) {
  const int language = CTextRes::GetInstance()->GetLangType();
  // Language 1 takes the traditional texts, 2 the English ones, and any other value the plain
  // fields.
  const CString& first = language == 1 ? item.titleTrad : language == 2 ? item.titleEng : item.title;
  const CString& text = language == 1 ? item.textTrad : language == 2 ? item.textEng : item.text;
  const CString time = FormatZoneTime(item.time);
  CtrlDll::CGridCtrl2& grid = m_gridMessages;
  // Inserted directly below the header, so the newest message is on top and a replay in log order
  // ends with the latest one first.
  const int row = grid.InsertRow(u"", 1);
  // A failed insertion must not write over header row 0. The bottom strip still gets its message,
  // because that is set after this block.
  if (row > 0) {
    grid.SetItemText(row, 0, time);
    grid.SetItemText(row, 1, first);
    grid.SetItemText(row, 2, text);
    grid.SetItemSelectedBkColour(row, -1, DlgIndentPalette(100));
    grid.SetRowHeight(row, 30);
    grid.SetItemBkColour(row, -1, DlgIndentPalette(94));
    grid.SetItemFgColour(row, -1, DlgIndentPalette(98));
    // Takes away the centring, so that a long message starts at the left edge of its column.
    grid.SetItemFormat(row, 2, grid.GetItemFormat(row, 2) & ~UINT(DT_CENTER));
    grid.AutoSizeColumns(0, 20);
    if (grid.m_hWnd) {
      grid.PostMessage(WM_VSCROLL, SB_TOP, 0);
      grid.Invalidate(FALSE);
    }
    ApplyGridRowColors(&grid, FALSE);
  }
  m_strMessageTime = time;
  m_strMessage = FormatString(u"  %s", text);
}

// ---------------------------------------------------------------- language

void CDlgIndent::ApplyHeaderTexts() {
  // Reloads every header with the same ids and counts as CreateGrids: column 2 of the positions,
  // for instance, is 29264 + 3 * 2 = 29270.
  for (int i = 0; i < 12; ++i) m_gridPositions.SetItemText(0, i, LoadTextRes(29264 + 3 * UINT(i)));
  for (int i = 0; i < 5; ++i) m_gridSummary[0].SetItemText(0, i, LoadTextRes(25003 + 3 * UINT(i)));
  for (int i = 0; i < int(std::size(kPendingHeaders)); ++i) m_gridPending.SetItemText(0, i, LoadTextRes(kPendingHeaders[i]));
  for (int i = 0; i < 4; ++i) m_gridSummary[1].SetItemText(0, i, LoadTextRes(25100 + 3 * UINT(i)));
  for (int i = 0; i < int(std::size(kDealsHeaders)); ++i) m_gridDeals.SetItemText(0, i, LoadTextRes(kDealsHeaders[i]));
  for (int i = 0; i < 3; ++i) m_gridSummary[2].SetItemText(0, i, LoadTextRes(25200 + 3 * UINT(i)));
  for (int i = 0; i < int(std::size(kProfitHeaders)); ++i) m_gridProfit.SetItemText(0, i, LoadTextRes(kProfitHeaders[i]));
  for (int i = 0; i < int(std::size(kProfitSummaryHeaders)); ++i)
    m_gridSummary[3].SetItemText(0, i, LoadTextRes(kProfitSummaryHeaders[i]));
  for (int i = 0; i < int(std::size(kMessagesHeaders)); ++i)
    m_gridMessages.SetItemText(0, i, LoadTextRes(kMessagesHeaders[i]));
  // The loop over the headers has just put the standard commission text back, so a configured name
  // has to be written again.
  ApplyCommissionName();
}

// Rewrites every text the panel keeps: button captions, headers, the words in the rows and the tab
// captions. The headers come before the rows, and the layout and repaint follow once the new texts
// are in.
void CDlgIndent::ChangeLanguage() {
  const CString closeMode = CloseModeCaption();
  UpdateToggleCaption();
  if (m_btnCloseMode.m_hWnd) {
    m_btnCloseMode.SetWindowText(closeMode);
    m_btnCloseMode.Invalidate();
  }
  if (m_btnCloseOption.m_hWnd) {
    m_btnCloseOption.SetWindowText(LoadTextRes(kTextCloseOption));
    m_btnCloseOption.Invalidate();
  }
  // The batch close is shown beside the close mode: its caption follows the language too.
  if (m_btnBatch.m_hWnd) {
    m_btnBatch.SetWindowText(LoadTextRes(kTextBatch));
    m_btnBatch.Invalidate();
  }
  UpdateDialogToolTip(m_hWnd, nullptr, closeMode);
  if (m_pTitle && m_pTitle->m_hWnd) m_pTitle->Invalidate(TRUE);
  for (auto [button, text] : {std::pair{&m_btnModify, kTextModify}, std::pair{&m_btnCancel, kDlgIndentTextCancel}})
    if (button->m_hWnd) {
      button->SetWindowText(LoadTextRes(text));
      button->Invalidate();
    }
  ApplyHeaderTexts();
  RelabelRows();
  if (m_gridMessages.GetRowCount() > 1) {
    // A message row holds the words of one language only, so the rows are dropped and built again
    // from the log. Each added row also resets the strip's message, which therefore ends on the
    // log's last entry in the new language.
    m_gridMessages.DeleteNonFixedRows();
    for (const TradeMessage& item : TradeMessageLog::GetInstance()->Messages()) AddTradeMessageRow(item);
  }
  LayoutControls();
  UpdateTabCaptions();
  const CString commission = CClientConfig::GetInstance()->GetText(kTextCommissionKind);
  // ApplyHeaderTexts has just reset this column to its standard text, and ApplyCommissionName
  // leaves the summaries alone.
  if (!commission.IsEmpty()) m_gridSummary[3].SetItemText(0, 4, commission);
  for (CtrlDll::CGridCtrl2* grid : {&m_gridPositions, &m_gridDeals, &m_gridPending, &m_gridProfit})
    grid->Refresh();
  for (CtrlDll::CGridCtrl2& grid : m_gridSummary) grid.Refresh();
  if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------- the seam's cell reads

const CtrlDll::CGridCtrl2* CDlgIndent::SeamGrid(Grid grid) const {
  // The seam's names are mapped one by one, since their values need not match the page numbers. An
  // unknown value yields null, which GetItemText turns into an empty string.
  switch (grid) {
    case kPositions: return &m_gridPositions;
    case kTodayProfit: return &m_gridProfit;
    case kTodayDeals: return &m_gridDeals;
    case kLiveEvents: return &m_gridMessages;
    case kPendingOrders: return &m_gridPending;
  }
  return nullptr;
}

CString CDlgIndent::GetItemText(Grid grid, int row, int column) const {
  const CtrlDll::CGridCtrl2* g = SeamGrid(grid);
  return g ? g->GetItemText(row, column) : CString();
}

CString CDlgIndent::CloseModeCaption() {
  // Read from the settings at each call, so a caption built after a change of mode or language is
  // current. Modes 0 and 1 have their own texts; other values share the third.
  const int mode = CTradeData::GetInstance()->GetTradeSettings().CloseMode;
  return LoadTextRes(mode == 0 ? 63505 : mode == 1 ? 63507 : 64103);
}

// Rewrites the cells that hold words, such as product names and directions, and leaves the figures
// alone. Each row finds its record through the id in one of its own cells: column 11 for
// positions, 0 for deals, 9 for pending orders and 8 for profit. A row whose record is no longer
// found keeps its old words.
void CDlgIndent::RelabelRows() {
  CTradeData* store = CTradeData::GetInstance();
  for (int row = 1; row < m_gridPositions.GetRowCount(); ++row) {
    const VRM2_CHICANG_INDENT* p = store->FindPositionEntry(m_gridPositions.GetItemText(row, 11));
    if (!p) continue;
    m_gridPositions.SetItemText(row, 0, ProductShortName(p->symbol));
    m_gridPositions.SetItemText(row, 1, DirectionText(p->direction));
  }
  // findDeal returns pointers into this copy, so it has to live, unchanged, until the profit rows
  // at the end are done.
  const std::vector<VRM2_DATA_DEAL> deals = store->CopyDealList();
  auto findDeal = [&deals](const CString& id) -> const VRM2_DATA_DEAL* {
    // The cell's text is turned back into a number once, and the deals are then searched in order
    // for it.
    const DWORD wanted = RowId(id);
    for (const VRM2_DATA_DEAL& d : deals)
      if (d.id == wanted) return &d;
    return nullptr;
  };
  for (int row = 1; row < m_gridDeals.GetRowCount(); ++row) {
    const VRM2_DATA_DEAL* d = findDeal(m_gridDeals.GetItemText(row, 0));
    if (!d) continue;
    // Deals and orders hold their symbol as wide text, which is converted to GBK for the name
    // lookup; a position's symbol is passed as it stands.
    m_gridDeals.SetItemText(row, 2, ProductShortName(WideToGbk(d->Symbol.Str())));
    m_gridDeals.SetItemText(row, 3, DealReasonText(d->Reason));
    m_gridDeals.SetItemText(row, 4, DealOpenCloseText(d->Reason));
    m_gridDeals.SetItemText(row, 5, DirectionText(DealShownDirection(d->direction, d->Reason)));
    // Only rows with reason 64 get this cell rewritten; in the others it keeps what it holds.
    if (d->Reason == 64) m_gridDeals.SetItemText(row, 10, LoadTextRes(15087));
  }
  for (int row = 1; row < m_gridPending.GetRowCount(); ++row) {
    const VRM2_DATA_ORDER* o = store->FindOrder(RowId(m_gridPending.GetItemText(row, 9)));
    if (!o) continue;
    m_gridPending.SetItemText(row, 0, ProductShortName(WideToGbk(o->symbol.Str())));
    m_gridPending.SetItemText(row, 1, DirectionText(o->direction));
    m_gridPending.SetItemText(row, 7, LoadTextRes(o->validity == 1 ? 13072 : 13090));
    // Types 2 and 4 have a word of their own; any other type leaves the cell blank.
    m_gridPending.SetItemText(row, 3, o->type == 2 ? LoadTextRes(12042) : o->type == 4 ? LoadTextRes(8818) : CString());
  }
  for (int row = 1; row < m_gridProfit.GetRowCount(); ++row) {
    const VRM2_DATA_DEAL* d = findDeal(m_gridProfit.GetItemText(row, 8));
    if (!d) continue;
    m_gridProfit.SetItemText(row, 0, ProductShortName(WideToGbk(d->Symbol.Str())));
    m_gridProfit.SetItemText(row, 1, DirectionText(d->direction));
  }
  // The summaries' product rows and their totals rows.
  RefreshSummaryRowNames(0);
  // The argument is the summary's index, here the profit page's. Summaries 1 and 2, for pending
  // orders and deals, are relabelled together by the next call.
  RefreshSummaryRowNames(3);
  RelabelPendingAndDealSummaries();
}
