/*
 * Paints the title strip and passes its buttons' wishes on: a button message or a double click
 * becomes a WM_PANE_COMMAND posted to the pane manager. The manager is looked up anew for each
 * request, and without one the request is dropped. Data-change messages arrive in OnWndMsg, which
 * swaps pictures, reapplies the skin or repaints. The buttons exist only from OnInitDialog on, so
 * layout and skin calls test for their windows first.
 */
#include "tradepanels/DlgIndentTop.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "marketdata/Data.h"
#include "shell/panes/PaneManager.h"
#include "tradepanels/DlgIndent.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"

namespace dlgindenttop {

DialogTemplate IndentTopTemplate() {
  DialogTemplate t;
  t.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  t.rect = {0, 0, 600 * 4 / kDialogBaseUnitX, 30 * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

COLORREF IndentTopPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

CPaneManager* IndentTopPanes() {
  HWND h = GetTradeShellServices().GetPaneManager();
  // FromHandlePermanent finds only windows this program has wrapped itself, and the cast gives
  // null for another class, so callers get the manager or null and must test for it.
  return h ? dynamic_cast<CPaneManager*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

// The shared bitmap of the kind; a kind without a picture leaves the button's flat face.
void IndentTopButtonBitmap(CSkinButton& button, int kind) {
  CBitmap* bitmap = CPublicDraw::GetInstance()->GetBrush(kind);
  button.SetPictureBitmap(bitmap ? HBITMAP(bitmap->GetSafeHandle()) : nullptr, 0, 0, FALSE);
}

}  // namespace dlgindenttop

using namespace dlgindenttop;

CDlgIndentTop::CDlgIndentTop(CDlgIndent* panel) : CDialog(kTemplateId, nullptr), m_pPanel(panel) {
  m_bmp511.LoadBitmap(511);
  m_bmp507.LoadBitmap(507);
}

CDlgIndentTop::~CDlgIndentTop() {
  // The window goes first, while the buttons and the bitmaps they may show are still whole.
  if (m_hWnd) DestroyWindow();
  m_bmp511.DeleteObject();
  m_bmp507.DeleteObject();
}

void CDlgIndentTop::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &IndentTopTemplate); }

BOOL CDlgIndentTop::OnInitDialog() {
  CDialog::OnInitDialog();
  CData::GetInstance()->AddWnd(m_hWnd);
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  const CRect start(0, 5, 30, 25);
  m_btnPlacement.Create(u"△", start, this, kPlacementButton, kMsgPlacement);
  IndentTopButtonBitmap(m_btnPlacement, 20);
  m_btnClose.Create(u"×", start, this, kCloseButton, kMsgClose);
  IndentTopButtonBitmap(m_btnClose, 20);
  LeaveOutOfTabWalk({&m_btnPlacement, &m_btnClose});  // the panel's caption buttons
  Layout(5);
  return TRUE;
}

void CDlgIndentTop::Layout(int top) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // In a strip 600 wide the close button covers 565 to 595 and the placement button 536 to 566.
  // Either may still be missing, as WM_SIZE can come before OnInitDialog has created them.
  if (m_btnClose.m_hWnd) {
    m_btnClose.MoveWindow(client.right - 35, top, 30, 20);
    m_btnClose.Invalidate();
  }
  if (m_btnPlacement.m_hWnd) {
    m_btnPlacement.MoveWindow(client.right - 64, top, 30, 20);
    m_btnPlacement.Invalidate();
  }
}

void CDlgIndentTop::ApplyButtonSkin(CSkinButton& button) {
  if (!button.m_hWnd) return;
  button.m_clrBkPair[0] = button.m_clrBkPair[1] = button.m_clrBase = IndentTopPalette(93);
  if (CConfig::GetInstance()->IsWhiteStyle()) {
    // Without a usable bitmap the button keeps the picture it has; the text colour is set either
    // way.
    if (CBitmap* bitmap = CColorManager::GetInstance()->GetBitmap(17); bitmap && bitmap->GetSafeHandle())
      button.SetPictureBitmap(HBITMAP(*bitmap), 0, 0, FALSE);
    button.m_clrText = 0xDDDDDD;
  } else {
    if (m_bmp507.GetSafeHandle()) button.SetPictureBitmap(HBITMAP(m_bmp507), 0, 0, FALSE);
    button.m_clrText = 0x1A1A1A;
  }
  button.Invalidate();
  Invalidate();
}

void CDlgIndentTop::ApplySkin() {
  ApplyButtonSkin(m_btnPlacement);
  ApplyButtonSkin(m_btnClose);
}

void CDlgIndentTop::RequestPlacement() {
  CPaneManager* panes = IndentTopPanes();
  if (!panes) return;
  // Written before the post, so the flag is in place when the manager comes to handle the command.
  panes->m_nCollapsed = m_pPanel ? m_pPanel->m_nCollapsed : 0;
  const LPARAM panel = m_pPanel ? LPARAM(m_pPanel->m_hWnd) : 0;
  if (panes->GetState() == CPaneManager::kStateFloating) panes->PostMessage(WM_PANE_COMMAND, 2, panel);
  else if (panes->GetState() == CPaneManager::kStateDocked) panes->PostMessage(WM_PANE_COMMAND, 1, panel);
}

BOOL CDlgIndentTop::PreTranslateMessage(MSG* msg) {
  // Only presses on direct children are taken. The button gets its press at once, with zero flags
  // and position, and TRUE keeps the queued message from being dispatched as well.
  if (msg->message == WM_LBUTTONDOWN && msg->hwnd && m_hWnd && ::GetParent(msg->hwnd) == m_hWnd) {
    ::SendMessageW(msg->hwnd, WM_LBUTTONDOWN, 0, 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgIndentTop::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kMsgPlacement:
      RequestPlacement();
      answer = 1;
      break;
    case kMsgClose:
      if (CPaneManager* panes = IndentTopPanes()) panes->PostMessage(WM_PANE_COMMAND, 3, 0);
      answer = 1;
      break;
    case kDataChangeMessage:
      switch (int(wParam)) {
        case CLangPublic::kLanguageChanged: Invalidate(); break;
        case 133:
          if (lParam == 1) IndentTopButtonBitmap(m_btnPlacement, 21);
          if (lParam == 2) IndentTopButtonBitmap(m_btnPlacement, 20);
          ApplySkin();
          if (m_btnPlacement.m_hWnd) m_btnPlacement.Invalidate();
          break;
        case 135: IndentTopButtonBitmap(m_btnClose, 18); break;
        default: break;
      }
      break;
    case WM_LBUTTONDBLCLK:
      RequestPlacement();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area through a memory DC, so erasing first would only add
    // flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE: {
      // The base handles the new size first and its answer is returned directly, past the common
      // ending below. Sizing puts the buttons 1 from the top, where creation used 5.
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout(1);
      return handled;
    }
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CDlgIndentTop::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, IndentTopPalette(87));
  CBrush frame(IndentTopPalette(166));
  dc.FrameRect(&client, &frame);
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(CPublicDraw::GetInstance()->GetFont(1));
  dc.SetTextColor(IndentTopPalette(88));
  // As wide as the title needs ("Orders and positions"), never into the buttons at the right.
  CRect title(5, client.top, std::max(125, int(client.right) / 2), client.bottom);
  // At 600 wide the title runs from 5 to 300; under 250 wide the lower limit of 125 sets its right
  // edge.
  dc.DrawText(LoadTextRes(kTitleText), &title, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc.SelectObject(oldFont);
}
