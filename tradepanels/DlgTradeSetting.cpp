/*
 * Runs the trade settings dialog: a tab strip over two child pages, one for the order and close
 * modes and one for the default lots. CTradeData holds the stored settings, and the pages hold a
 * working copy. ReloadSettings and OnCancel copy from the store to the pages, while ApplySettings
 * copies back, asks for the disclaimer when needed and spreads the new volume to the products.
 * Radios do not check themselves here: they send WM_COMMAND to their page, whose OnCommand keeps
 * each group exclusive.
 */
#include "tradepanels/DlgTradeSetting.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SkinResources.h"
#include "controls/ShowMessageBox.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "marketdata/DeepReportData.h"
#include "platform/win/CrtNumbers.h"
#include "tradepanels/DlgTradeMZSM.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"

namespace dlgtradesetting {

// The two template buttons are hidden by OnInitDialog, but their ids still select a page through
// OnCommand.
DialogTemplate SettingTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, 800 * 4 / kDialogBaseUnitX, 400 * 8 / kDialogBaseUnitY};
  t.caption = u"";
  t.Add(u"Button", u"", CDlgTradeSetting::kPage1Button, 0, 0, 10, 10, 0);
  t.Add(u"Button", u"", CDlgTradeSetting::kPage2Button, 12, 0, 10, 10, 0);
  return t;
}

// Both pages use this empty template under different ids; their controls are created in code, and
// the dialog's Layout sets their size.
DialogTemplate PageTemplate() {
  DialogTemplate t;
  t.style = WS_CHILD | WS_CLIPCHILDREN;
  t.rect = {0, 0, 400, 150};
  t.caption = u"";
  return t;
}

COLORREF SettingPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The title strip above the tabs: the dialog's title and its close box, and where it is dragged.
constexpr int kTitleStripHeight = 21;
constexpr int kTabBarHeight = 28;
// The first tab is named after what its page holds: how orders are placed and closed.
constexpr UINT kOrderModeTab = 40862;

// Entry 148 is also what FillPage paints, so the radio blends into its page.
void SettingRadioLook(CTradeSettingRadio& radio) {
  radio.m_clrBk = SettingPalette(148);
  radio.m_clrText = SettingPalette(154);
  // The shared mark strip (bitmap 84) when it has a picture; otherwise the radio's own dot, so the
  // checked choice shows.
  CBitmap* strip = CPublicDraw::GetInstance()->GetBrush(84);
  radio.m_pMarkStrip = strip && strip->GetSafeHandle() ? strip : nullptr;
}

// The window has no caption and is just the 32 by 20 mark; DrawRadioLabel paints the words beside
// it when the page is painted.
void CreateSettingRadio(CTradeSettingRadio& radio, CWnd* page, UINT id, int x, int y) {
  radio.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, y, 32, 20, page->m_hWnd, id);
  SettingRadioLook(radio);
}

// A label right of a radio in the page's text colour.
void DrawRadioLabel(CDC* dc, CWnd& radio, const CString& text) {
  // The label follows the radio's actual place: one at x 43 ends at 75, so its text starts at 79.
  if (!radio.m_hWnd) return;
  CRect r;
  radio.GetWindowRect(&r);
  radio.GetParent()->ScreenToClient(&r);
  const CRect label(r.right + 4, r.top, r.right + 400, r.bottom);
  DrawCellText(text, label, 1, 0, FALSE, SettingPalette(154), dc);
}

void FillPage(CWnd* page, CDC* dc) {
  CRect client;
  page->GetClientRect(&client);
  dc->FillSolidRect(&client, SettingPalette(148));
  // The closing line runs 8 pixels above the page's bottom, inset by 12 on both sides.
  DrawLine(dc, SettingPalette(156), 0, client.left + 12, client.bottom - 8, client.right - 12, client.bottom - 8);
}

}  // namespace dlgtradesetting

using namespace dlgtradesetting;

BOOL CTradeSettingRadio::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A click, or Space while Tab has brought the keyboard here, chooses the radio.
  const bool chosen = msg == WM_LBUTTONUP || (msg == WM_KEYDOWN && wParam == VK_SPACE);
  // Imitates a button click: the id is in the low word and the notification code is 0. The page
  // then sets the checks of the whole group.
  if (chosen && GetParent()) GetParent()->SendMessage(WM_COMMAND, WPARAM(GetDlgCtrlID()), LPARAM(m_hWnd));
  // Gaining or losing the focus must repaint the radio, or the frame drawn below would not appear
  // or would stay behind.
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) Invalidate(FALSE);
  // The base class paints first, so the focus frame lands on top of its picture.
  const BOOL handled = CRadioEx::OnWndMsg(msg, wParam, lParam, result);
  if (msg == WM_PAINT && ::GetFocus() == m_hWnd) {
    // The keyboard is here: a frame in the text colour around the radio.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBrush frame(m_clrText);
    dc.FrameRect(&client, &frame);
  }
  return handled;
}

// ---------------------------------------------------------------- page 1

BOOL CDlgTradeSetting1::OnInitDialog() {
  CDialog::OnInitDialog();
  // These positions fit the group headings that OnPaint draws at 6 and 139; move them together.
  const int tradeTops[3] = {42, 69, 96};
  for (int i = 0; i < 3; ++i) CreateSettingRadio(m_trade[i], this, kTradeRadios[i], 43, tradeTops[i]);
  CreateSettingRadio(m_close[0], this, kCloseRadios[0], 43, 180);
  CreateSettingRadio(m_close[1], this, kCloseRadios[1], 43, 210);
  return TRUE;
}

// Values the page has no radio for fall back to the first one: trade mode 7 shows as 0 and close
// mode 2 as 0. m_bCloseTouched is cleared because the checks now come from the program and not
// from the user.
void CDlgTradeSetting1::Set(int tradeMode, int closeMode) {
  const int trade = tradeMode == 1 ? 1 : tradeMode == 2 ? 2 : 0;
  for (int i = 0; i < 3; ++i) m_trade[i].m_bChecked = i == trade;
  m_close[0].m_bChecked = closeMode != 1;
  m_close[1].m_bChecked = closeMode == 1;
  m_bCloseTouched = false;
  if (m_hWnd) Invalidate(TRUE);
}

// Reports what the radios show, so a stored close mode 2 comes back as 0; ApplySettings makes up
// for that with m_bCloseTouched.
void CDlgTradeSetting1::Get(int* tradeMode, int* closeMode) const {
  *tradeMode = m_trade[1].m_bChecked ? 1 : m_trade[2].m_bChecked ? 2 : 0;
  *closeMode = m_close[1].m_bChecked ? 1 : 0;
}

BOOL CDlgTradeSetting1::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Finds the group that owns the id and changes only that one, so choosing a close mode leaves
  // the trade mode alone.
  for (CTradeSettingRadio* group : {m_trade, m_close}) {
    const int count = group == m_trade ? 3 : 2;
    bool inGroup = false;
    for (int i = 0; i < count; ++i) inGroup = inGroup || UINT(group[i].GetDlgCtrlID()) == id;
    if (!inGroup) continue;
    for (int i = 0; i < count; ++i) {
      group[i].m_bChecked = UINT(group[i].GetDlgCtrlID()) == id;
      group[i].Invalidate(FALSE);
    }
    // Set even when the clicked radio was already checked: clicking the first one while 2 is
    // stored is a real choice of 0.
    if (group == m_close) m_bCloseTouched = true;
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgTradeSetting1::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_PAINT) return CDialog::OnWndMsg(msg, wParam, lParam, result);
  OnPaint();
  if (result) *result = 0;
  return TRUE;
}

void CDlgTradeSetting1::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  FillPage(this, &dc);
  DrawCellText(LoadTextRes(46120), CRect(7, 6, 207, 24), 1, 0, FALSE, SettingPalette(153), &dc);
  DrawCellText(LoadTextRes(46123), CRect(9, 139, 209, 157), 1, 0, FALSE, SettingPalette(153), &dc);
  // The first three texts belong to the trade radios and the last two to the close radios, hence
  // the 3 + i below.
  const UINT texts[5] = {46126, 46129, 46132, 46135, 46138};
  for (int i = 0; i < 3; ++i) DrawRadioLabel(&dc, m_trade[i], LoadTextRes(texts[i]));
  for (int i = 0; i < 2; ++i) DrawRadioLabel(&dc, m_close[i], LoadTextRes(texts[3 + i]));
}

// ---------------------------------------------------------------- page 2

BOOL CDlgTradeSetting2::OnInitDialog() {
  CDialog::OnInitDialog();
  CreateSettingRadio(m_last, this, kLastRadio, 48, 46);
  // This radio ends at 80 and its label starts at 84, which leaves 51 pixels for the words before
  // the box at 135.
  CreateSettingRadio(m_fixed, this, kFixedRadio, 48, 81);
  m_volume.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, CRect(135, 78, 187, 135), this, kVolumeBox);
  m_volume.m_bValidate = TRUE;
  m_volume.m_bAllowDecimal = TRUE;
  // Two decimals match the "%.2f" form in which FillVolumes and Set write volumes.
  m_volume.m_nMaxDecimals = 2;
  m_volume.m_dMax = 9999.0;
  m_volume.m_pHandler = this;
  FillVolumes();
  return TRUE;
}

// Offers the volume list of the first enabled product. The list is cleared first, so a repeated
// call adds no duplicates, and without a product it stays empty.
void CDlgTradeSetting2::FillVolumes() {
  if (!m_volume.m_hWnd) return;
  m_volume.ResetContent();
  const ProductEntry* product = CTradeData::GetInstance()->FindFirstEnabledProduct();
  if (!product || !product->symbol) return;
  const std::vector<double> volumes = product->symbol->volumeList;
  for (double v : volumes) m_volume.AddString(FormatString(u"%.2f", v));
  // Preselects the third entry when there are at least three: of 0.01, 0.10, 0.50 and 1.00 it
  // takes 0.50. A later Set with a fixed volume replaces this choice.
  if (m_volume.GetCount() > 2) m_volume.SetCurSel(2);
}

// For "last trade" only the radios change, and the text in the box is left as it is.
void CDlgTradeSetting2::Set(bool fixed, double volume) {
  m_fixed.m_bChecked = fixed;
  m_last.m_bChecked = !fixed;
  if (fixed && m_volume.m_hWnd) {
    m_volume.EnableWindow(TRUE);
    // Must be formatted exactly as in FillVolumes: 0.5 becomes "0.50" and so finds its entry. A
    // volume that is not in the list is written into the box as text.
    const CString text = FormatString(u"%.2f", volume);
    const int index = m_volume.FindStringExact(-1, text);
    if (index >= 0) m_volume.SetCurSel(index);
    else m_volume.SetWindowText(text);
  }
  if (m_hWnd) Invalidate(TRUE);
}

// Returns false only when a fixed volume is chosen and the box is empty; the user has then been
// told and the outputs are not written. Without a fixed volume the box is ignored and 1.0 is
// reported.
bool CDlgTradeSetting2::GetVolume(bool* fixed, double* volume) {
  if (!m_fixed.m_bChecked) {
    *fixed = false;
    *volume = 1.0;
    return true;
  }
  CString text;
  if (m_volume.m_hWnd) m_volume.GetWindowText(text);
  if (text.IsEmpty()) {
    ShowMessageBox(LoadTextRes(46228));
    return false;
  }
  *fixed = true;
  *volume = _wtof(text);
  return true;
}

BOOL CDlgTradeSetting2::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kLastRadio || id == kFixedRadio) {
    m_last.m_bChecked = id == kLastRadio;
    m_fixed.m_bChecked = id == kFixedRadio;
    m_last.Invalidate(FALSE);
    m_fixed.Invalidate(FALSE);
    return TRUE;
  }
  // Other ids, the volume box's among them, are left to the base class.
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgTradeSetting2::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_PAINT) return CDialog::OnWndMsg(msg, wParam, lParam, result);
  OnPaint();
  if (result) *result = 0;
  return TRUE;
}

void CDlgTradeSetting2::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  FillPage(this, &dc);
  DrawCellText(LanguageText(u"默认手数：", u"預設手數：", u"Default lots:"), CRect(6, 6, 306, 24), 1, 0, FALSE,
               SettingPalette(153), &dc);
  DrawRadioLabel(&dc, m_fixed, LanguageText(u"固定手数：", u"固定手數：", u"Fixed lots:"));
  DrawRadioLabel(&dc, m_last, LanguageText(u"上次交易的手数", u"上次交易的手數", u"Lots of the last trade"));
}

// ---------------------------------------------------------------- the dialog

CDlgTradeSetting::CDlgTradeSetting() : IBaseSkinDialog(kTemplateId, nullptr) {}

// The window goes while the tabs, buttons and both pages still exist as members.
CDlgTradeSetting::~CDlgTradeSetting() {
  if (m_hWnd) DestroyWindow();
}

void CDlgTradeSetting::RegisterTemplates() {
  RegisterDialogTemplate(kTemplateId, &SettingTemplate);
  RegisterDialogTemplate(CDlgTradeSetting1::kTemplateId, &PageTemplate);
  RegisterDialogTemplate(CDlgTradeSetting2::kTemplateId, &PageTemplate);
}

BOOL CDlgTradeSetting::CreateTradeWindow(UINT templateId, HWND parent) {
  // Create finds a template by its id, so all three have to be registered first.
  RegisterTemplates();
  return Create(templateId, CWnd::FromHandle(parent));
}

BOOL CDlgTradeSetting::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  // A tab stop the arrows move, as the other settings' strip: the volume page has a key.
  m_tabs.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 44, 30), this, kTabBar);
  m_tabs.m_nNotifyMsg = kMsgTab;
  m_tabs.m_clrBk = SettingPalette(149);
  m_tabs.m_clrSelBk = SettingPalette(148);
  m_tabs.m_clrText = m_tabs.m_clrTextSel = SettingPalette(154);
  m_tabs.m_clrLine = m_tabs.m_clrSelLine = SettingPalette(156);
  // The items are added blank and ApplyTexts names them. Their order is fixed: index 0 is page 1
  // and index 1 is page 2.
  m_tabs.AddItem(CString(), FALSE);
  m_tabs.AddItem(CString(), FALSE);
  m_tabs.m_nCurSel = 0;
  const CRect none(0, 0, 0, 0);
  m_btnOk.Create(u"", none, this, kOkButton, kMsgOk);
  m_btnCancel.Create(u"", none, this, kCancelButton, kMsgCancel);
  m_btnRestore.Create(u"", none, this, kRestoreButton, kMsgRestore);
  if (CBitmap* face = CPublicDraw::GetInstance()->GetBrush(90); face && face->GetSafeHandle()) {
    m_btnOk.SetPictureBitmap(HBITMAP(face->GetSafeHandle()), 35, 35, FALSE);
    m_btnCancel.SetPictureBitmap(HBITMAP(face->GetSafeHandle()), 35, 35, FALSE);
  }
  // The tab strip does the work of these template buttons, so they are kept out of sight.
  for (UINT id : {kPage1Button, kPage2Button})
    if (HWND button = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(button, SW_HIDE);
  m_page1.Create(CDlgTradeSetting1::kTemplateId, this);
  m_page2.Create(CDlgTradeSetting2::kTemplateId, this);
  // Tab goes through the shown page's radios and box.
  for (CDialog* page : {static_cast<CDialog*>(&m_page1), static_cast<CDialog*>(&m_page2)}) page->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  SetWindowPos(nullptr, 0, 0, 800, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_page1.Set(0, 0);
  m_page2.Set(false, 1.0);
  // Comes after both pages are created, because the stored volume can be put into the box only
  // once its window exists.
  ReloadSettings();
  ShowPage(1);
  CenterWindow();
  // The texts come before Layout, which measures the restore button's words to find its width.
  ApplyTexts();
  Layout();
  return TRUE;
}

void CDlgTradeSetting::ApplyTexts() {
  SetWindowText(LoadTextRes(62110));
  const CString tabs[2] = {LoadTextRes(kOrderModeTab), LoadTextRes(40867)};
  for (std::size_t i = 0; i < m_tabs.m_tabs.size() && i < 2; ++i) m_tabs.m_tabs[i].text = tabs[i];
  // The new words change how wide the tabs must be, so the strip is laid out again.
  m_tabs.Relayout();
  m_btnOk.SetWindowText(LoadTextRes(23711));
  m_btnCancel.SetWindowText(LoadTextRes(23714));
  m_btnRestore.SetWindowText(LanguageText(u"恢复默认设置", u"恢復默認設置", u"Restore Defaults"));
}

void CDlgTradeSetting::ChangeLanguage() {
  if (!m_hWnd) return;
  // Only the words change: the choices on the pages and the lots typed in the box are the
  // user's until OK or Cancel, so nothing is read back from the store here.
  ApplyTexts();
  // The restore button's width depends on its words and must be computed anew.
  Layout();
  m_tabs.Invalidate(FALSE);
  for (CWnd* w : {static_cast<CWnd*>(&m_btnOk), static_cast<CWnd*>(&m_btnCancel), static_cast<CWnd*>(&m_btnRestore),
                  static_cast<CWnd*>(&m_page1), static_cast<CWnd*>(&m_page2)})
    if (w->m_hWnd) w->Invalidate(FALSE);
  Invalidate(FALSE);
}

// Fills the pages from the store. When loading fails, the defaults go to the pages and are also
// saved, so the next load finds a record.
void CDlgTradeSetting::ReloadSettings() {
  CTradeData& store = *CTradeData::GetInstance();
  if (store.LoadTradeSetting()) {
    const TradeSettings s = store.GetTradeSettings();
    m_page1.Set(s.TradeMode, s.CloseMode);
    m_page2.Set(s.IsConstVol, s.ConstVol);
    return;
  }
  m_page1.Set(0, 0);
  m_page2.Set(false, 1.0);
  // Starts from the store's present record, so fields not set below keep their values.
  TradeSettings s = store.GetTradeSettings();
  s.TradeMode = 0;
  s.CloseMode = 0;
  s.IsConstVol = false;
  s.ConstVol = 1.0;
  s.LastVol = 1.0;
  s.CurrentVol = 1.0;
  store.SetTradeSettings(s);
  store.SaveTradeSetting();
}

// Anything but 2 means page 1. The pages, the hidden buttons and the tab strip are set together so
// that they agree on the page shown.
void CDlgTradeSetting::ShowPage(int page) {
  m_nPage = page == 2 ? 2 : 1;
  if (HWND b1 = ::GetDlgItem(m_hWnd, int(kPage1Button))) ::EnableWindow(b1, m_nPage != 1);
  if (HWND b2 = ::GetDlgItem(m_hWnd, int(kPage2Button))) ::EnableWindow(b2, m_nPage != 2);
  if (m_page1.m_hWnd) m_page1.ShowWindow(m_nPage == 1 ? SW_SHOW : SW_HIDE);
  if (m_page2.m_hWnd) m_page2.ShowWindow(m_nPage == 2 ? SW_SHOW : SW_HIDE);
  m_tabs.m_nCurSel = m_nPage - 1;
  if (m_tabs.m_hWnd) m_tabs.Invalidate(FALSE);
  if (m_hWnd) Invalidate(FALSE);
}

// Stores the pages' choices and closes the dialog. A false return means that nothing was stored
// and the dialog stays open with the user's choices.
bool CDlgTradeSetting::ApplySettings() {
  bool fixed = false;
  double volume = 1.0;
  // Asked first because it can refuse, and at this point nothing has been changed yet.
  if (!m_page2.GetVolume(&fixed, &volume)) return false;
  int tradeMode = 0, closeMode = 0;
  m_page1.Get(&tradeMode, &closeMode);
  CTradeData& store = *CTradeData::GetInstance();
  TradeSettings s = store.GetTradeSettings();
  // A stored close mode the page cannot show (2, set by the panel's button) stays unless the user
  // chose another one here.
  if (!m_page1.m_bCloseTouched && s.CloseMode != 0 && s.CloseMode != 1) closeMode = s.CloseMode;
  // Asks only on a change into mode 1 or 2. Going from 1 to 2 asks; keeping a stored 2, or going
  // back to 0, does not.
  const bool askTrade = (tradeMode == 1 || tradeMode == 2) && tradeMode != s.TradeMode;
  // Likewise, only a change to close mode 1 asks; when both modes change, the disclaimer still
  // runs just once.
  const bool askClose = closeMode == 1 && s.CloseMode != 1;
  if ((askTrade || askClose) && RunTradeDisclaimer() != IDOK) return false;
  // Only these four fields change; the rest of the record goes back as it was read.
  s.IsConstVol = fixed;
  s.ConstVol = volume;
  s.CloseMode = closeMode;
  s.TradeMode = tradeMode;
  store.SetTradeSettings(s);
  store.SaveTradeSetting();
  // Reads the settings from the store again, so it must follow SetTradeSettings.
  PropagateVolume();
  CDeepReportData::GetInstance()->NotifyAll(kKindDepthRebuild, 0);
  EndDialog(IDOK);
  return true;
}

void CDlgTradeSetting::PropagateVolume() {
  CTradeData& store = *CTradeData::GetInstance();
  const TradeSettings s = store.GetTradeSettings();
  // With a fixed volume each product that has a symbol gets it; otherwise each goes back to its
  // own default volume.
  for (ProductEntry* product : store.GetProducts())
    if (product && product->symbol) product->lastVolume = s.IsConstVol ? s.ConstVol : product->defaultVolume;
  m_page2.FillVolumes();
  // FillVolumes has just reset the box's selection, so the fixed volume must be set again after
  // it.
  m_page2.Set(s.IsConstVol, s.ConstVol);
  CDeepReportData::GetInstance()->NotifyRebuild();
}

// Puts the stored values back into the pages before closing, so abandoned choices do not linger in
// this object.
void CDlgTradeSetting::OnCancel() {
  const TradeSettings s = CTradeData::GetInstance()->GetTradeSettings();
  m_page1.Set(s.TradeMode, s.CloseMode);
  m_page2.Set(s.IsConstVol, s.ConstVol);
  IBaseSkinDialog::OnCancel();
}

BOOL CDlgTradeSetting::PreTranslateMessage(MSG* msg) {
  // TRUE consumes the key, so Return does not set off the dialog's default action.
  if (IsReturnKeyMessage(*msg)) return TRUE;
  return IBaseSkinDialog::PreTranslateMessage(msg);
}

BOOL CDlgTradeSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kPage1Button: ShowPage(1); return TRUE;
    case kPage2Button: ShowPage(2); return TRUE;
    default: return IBaseSkinDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgTradeSetting::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    // The strip reports a tab index counted from 0, while pages count from 1: index 1 opens page
    // 2.
    case kMsgTab: ShowPage(int(wParam) + 1); break;
    case kMsgPage1: ShowPage(1); break;
    case kMsgPage2: ShowPage(2); break;
    case kMsgOk: ApplySettings(); break;
    case kMsgCancel: OnCancel(); break;
    case kMsgRestore:
      // Changes only the controls of the page shown; the store is not written here and the other
      // page keeps its choices.
      if (m_nPage == 1) m_page1.Set(0, 0);
      else m_page2.Set(false, 1.0);
      break;
    case WM_USER + 1: break;
    case WM_PAINT: OnPaint(); break;
    case WM_LBUTTONUP:
      // The close box cancels, as the Cancel button and Escape do.
      if (m_bClosePressed && m_nCloseHover == 0) {
        // Cleared before the cancel, so the box is not drawn as pressed if the dialog is shown
        // again.
        m_bClosePressed = FALSE;
        OnCancel();
        break;
      }
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_SIZE: {
      // The base class handles the new size first; Layout then places this dialog's own controls.
      const BOOL handled = IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      return handled;
    }
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// With a client area of 800 by 400 the close box spans 780 to 795, the tabs 21 to 49 and the pages
// 49 to 320. The restore button sits at 322, and OK and Cancel at 362 with left edges 226 and 396.
void CDlgTradeSetting::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  m_rcClose.SetRect(w - 20, 3, w - 5, 18);
  // The tabs and the pages below the title strip; the pages end where they ended without it.
  const int tabsTop = kTitleStripHeight, pagesTop = tabsTop + kTabBarHeight;
  if (m_tabs.m_hWnd) m_tabs.MoveWindow(0, tabsTop, w, kTabBarHeight);
  if (m_page1.m_hWnd) m_page1.MoveWindow(0, pagesTop, w, h - 80 - pagesTop);
  if (m_page2.m_hWnd) m_page2.MoveWindow(0, pagesTop, w, h - 80 - pagesTop);
  // Right-aligned; as wide as its words need in the language, at least as wide as OK.
  if (m_btnRestore.m_hWnd) {
    // Words 100 pixels wide give 116, while words of 60 would give 76 and are raised to 90.
    const int width = std::max(90, m_btnRestore.TextWidth() + 16);
    m_btnRestore.MoveWindow(w - 15 - width, h - 78, width, 28);
  }
  if (m_btnOk.m_hWnd) m_btnOk.MoveWindow(w / 3 - 40, h - 38, 90, 28);
  if (m_btnCancel.m_hWnd) m_btnCancel.MoveWindow(w / 3 - 40 + 170, h - 38, 90, 28);
}

void CDlgTradeSetting::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, SettingPalette(148));
  // The title strip: the dialog's title at the left, the close box at the right.
  CString title;
  GetWindowText(title);
  // Stops 9 pixels short of the close box, so a long title ends in an ellipsis instead of running
  // under it.
  CRect strip(client.left + 10, client.top, client.right - 29, client.top + kTitleStripHeight);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(SettingPalette(153));
  // Stays null when there is no title font, and then there is nothing to select back.
  CFont* oldFont = SkinTitleFont.GetSafeHandle() ? dc.SelectObject(&SkinTitleFont) : nullptr;
  dc.DrawText(title, &strip, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (oldFont) dc.SelectObject(oldFont);
  // A hover value of 0 means the pointer is on the box. Image 0 is used while it is elsewhere,
  // even with the button held down; on the box it is 1, or 2 while pressed.
  const int image = m_nCloseHover != 0 ? 0 : m_bClosePressed ? 2 : 1;
  if (SkinCloseImages.GetSafeHandle()) SkinCloseImages.Draw(&dc, image, m_rcClose.TopLeft(), ILD_TRANSPARENT);
  // The cross says what the box does.
  DrawCloseCross(&dc, m_rcClose, SettingPalette(154));
}
