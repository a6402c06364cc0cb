/*
 * Asks for an analysis period as a count and a unit. The rows of kUnits follow the combo box
 * items, and SelectedUnit turns the chosen item into the row that gives the spin range, the
 * starting count, the upper limit and the period kind. The dialog paints its background from the
 * palette and puts a picture button in place of the hidden template button; that button is given
 * kOkMessage, which OnWndMsg turns into OnOK.
 */
#include "shell/dialogs/RenYiZhouqi.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

constexpr int kRyBackgroundEntry = 48;
constexpr int kRyTextEntry = 89;
constexpr UINT kRyLightPng = 640;
constexpr UINT kRyDarkPng = 645;

DialogTemplate RenYiZhouqiTemplate() {
  DialogTemplate t;
  t.rect = RECT{0, 0, 180, 62};
  t.caption = u"自定义分析周期";
  t.fontFace = u"宋体";
  t.Add(u"Static", u"分析周期：", CRenYiZhouqi::kLabelId, 10, 12, 40, 10, SS_LEFT);
  t.Add(u"Edit", u"", CRenYiZhouqi::kCountEditId, 52, 10, 40, 13, WS_BORDER | WS_TABSTOP | ES_NUMBER);
  // UDS_AUTOBUDDY takes the control before it in window order as partner, so the spin has to be
  // added right after the count box.
  t.Add(u"msctls_updown32", u"", CRenYiZhouqi::kSpinId, 92, 10, 10, 13,
        UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS);
  t.Add(u"ComboBox", u"", CRenYiZhouqi::kUnitComboId, 106, 10, 64, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
  t.Add(u"Button", u"确定", IDOK, 65, 38, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  return t;
}

COLORREF RyPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

void RegisterRenYiZhouqiTemplate() { RegisterDialogTemplate(CRenYiZhouqi::kTemplateId, RenYiZhouqiTemplate); }

CRenYiZhouqi::CRenYiZhouqi(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterRenYiZhouqiTemplate();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

// Falls back to item 0 while the combo box has no window and when nothing is selected (-1), so the
// result is always a valid index into kUnits.
int CRenYiZhouqi::SelectedUnit() const {
  const int item = m_comboUnit.m_hWnd ? m_comboUnit.GetCurSel() : 0;
  return item >= 0 && item < 3 ? item : 0;
}

void CRenYiZhouqi::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, int(kUnitComboId), m_comboUnit);
  DDX_Control(dx, int(kSpinId), m_spin);
  DDX_Text(dx, int(kCountEditId), m_nCount);
  // The combo box is bound above, so the limit comes from the unit on screen. With item 1 chosen
  // the range is 1 to 4, and a count of 5 fails the exchange, which makes OnOK return.
  if (dx->m_bSaveAndValidate) DDV_MinMaxInt(dx, m_nCount, 1, kUnits[SelectedUnit()].maxCount);
}

BOOL CRenYiZhouqi::OnInitDialog() {
  // The controls are bound before they are filled.
  CDialog::OnInitDialog();
  m_spin.SetRange32(1, kUnits[0].maxCount);
  m_nCount = kUnits[0].startCount;
  m_comboUnit.ResetContent();
  for (const Unit& unit : kUnits) m_comboUnit.AddString(LoadLangString(unit.textId));
  m_comboUnit.SetCurSel(0);

  // The picture button takes the place of the template's button 1 (both carry id 1).
  CWnd* templateOk = GetDlgItem(IDOK);
  // Looked up before m_btnOk is created, since afterwards two children share the id and a lookup
  // could return either.
  m_hTemplateOk = templateOk ? templateOk->m_hWnd : nullptr;
  m_btnOk.Create(LoadTextRes(23711), CRect(), this, IDOK, kOkMessage);
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  m_btnOk.m_image.SetImage(light ? kRyLightPng : kRyDarkPng, 3, CImageObj::kSideBySide, u"png");
  m_btnOk.m_pFont = &m_font;
  m_btnOk.m_clrBackground = RyPalette(kRyBackgroundEntry);
  m_btnOk.m_clrText = m_btnOk.m_clrDisabledText = RyPalette(kRyTextEntry);
  if (templateOk) {
    templateOk->ShowWindow(SW_HIDE);
    templateOk->SetWindowText(LoadLangString(33976));
  }
  SetDlgItemText(int(kLabelId), LoadLangString(4969));
  SetWindowText(LoadLangString(4968));
  // Posted so that it is handled once the set-up is done; the handler calls PlaceOkButton, which
  // gives the button, created with an empty rectangle, its size.
  PostMessage(WM_SIZE, 0, 0);
  UpdateData(FALSE);
  return TRUE;
}

void CRenYiZhouqi::PlaceOkButton() {
  if (!m_hTemplateOk || !m_btnOk.m_hWnd) return;
  CRect place;
  ::GetWindowRect(m_hTemplateOk, &place);
  ScreenToClient(&place);
  m_btnOk.MoveWindow(&place, TRUE);
}

void CRenYiZhouqi::OnUnitChanged() {
  const Unit& unit = kUnits[SelectedUnit()];
  m_spin.SetRange32(1, unit.maxCount);
  // The old count may exceed the new range (50 under item 0, when item 1 stops at 4), so it is
  // replaced by the unit's own start, here 2.
  m_nCount = unit.startCount;
  UpdateData(FALSE);
}

void CRenYiZhouqi::OnOK() {
  if (!UpdateData(TRUE)) return;
  const Unit& unit = kUnits[SelectedUnit()];
  m_nPeriodKind = unit.periodKind;
  // The configuration keeps the N of kinds 16, 15 and 17 in that order.
  const int slot = unit.periodKind == 16 ? 0 : unit.periodKind == 15 ? 1 : 2;
  CConfig::GetInstance()->SetCustomPeriodLength(slot, m_nCount);
  EndDialog(IDOK);
}

BOOL CRenYiZhouqi::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kUnitComboId && HIWORD(wParam) == CBN_SELCHANGE) {
    OnUnitChanged();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CRenYiZhouqi::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_STATIC && dc) {
    // Made once and kept as a member, since the brush is still used after this method returns it.
    if (!m_brBackground.m_hObject) m_brBackground.CreateSolidBrush(RyPalette(kRyBackgroundEntry));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RyPalette(kRyTextEntry));
    return m_brBackground;
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

BOOL CRenYiZhouqi::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kOkMessage:
      OnOK();
      if (result) *result = 0;
      return TRUE;
    case WM_SIZE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      PlaceOkButton();
      return handled;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done: WM_PAINT fills the whole client area through a memory DC, and
      // erasing first would only add flicker.
      if (result) *result = TRUE;
      return TRUE;
    case WM_PAINT: {
      CPaintDC paint(this);
      CRect client;
      GetClientRect(&client);
      CMemDCLy dc(&paint, &client);
      dc.FillSolidRect(&client, RyPalette(kRyBackgroundEntry));
      if (result) *result = 0;
      return TRUE;
    }
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}
