#include "quoteboard/DLGKeyAngel.h"

#include <memory>

#include "chartview/KLineView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/MarketData.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/WinApp.h"
#include "quoteboard/QuoteBoardShell.h"

namespace {

DialogTemplate WizardTemplate() {
  DialogTemplate t;
  // A borderless popup: the wizard paints its own margin.
  t.style = WS_POPUP;
  t.rect = {0, 0, 128, 132};
  t.fontPoints = 8;
  return t;
}

// The chart record's payload fields that a product pick fills.
constexpr int kPayloadSizeAt = 24;
constexpr int kCodeAt = 28;
constexpr int kTypeBytesAt = 32;
constexpr int kFlagAt = 48;

}  // namespace

CDLGKeyAngel::CDLGKeyAngel() { RegisterDialogTemplate(kTemplateId, &WizardTemplate); }

CDLGKeyAngel::~CDLGKeyAngel() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDLGKeyAngel::CreateModeless() { return Create(kTemplateId, nullptr); }

BOOL CDLGKeyAngel::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadLangString(4935));
  CRect client;
  GetClientRect(&client);
  m_wizard.Create(&client, this);
  return TRUE;
}

void CDLGKeyAngel::OnSize() {
  if (!m_wizard.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_wizard.MoveWindow(&client);
}

void CDLGKeyAngel::ShowWizard(WCHAR ch) {
  if (!m_hWnd) return;
  const WCHAR text[2] = {ch, 0};
  m_wizard.SetInputText(text);
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
    CRect client;
    main->GetClientRect(&client);
    main->ClientToScreen(&client);
    MoveWindow(client.right - kWidth, client.bottom - kHeight, kWidth, kHeight);
  } else {
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  }
  m_nHidden = 0;
  ShowWindow(SW_SHOWNORMAL);
  // The popup takes the keyboard: the next letters go on into its edit, not to the chart.
  SetForegroundWindow();
  m_wizard.GetEdit().SetFocus();
}

void CDLGKeyAngel::HideToActiveWindow(int enterFlag) {
  ShowWindow(SW_HIDE);
  // A hidden popup must not stay the active window: the main window's keys would never reach
  // the hot keys again.
  if (::GetActiveWindow() == m_hWnd)
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->SetActiveWindow();
  if (IBusinessWnd* active = GetActiveBusinessWnd(); active && active->m_hWnd) active->SetFocus();
  m_nHidden = enterFlag;
}

void CDLGKeyAngel::OnActivate(UINT state) {
  if (state == WA_INACTIVE && IsWindowVisible()) HideToActiveWindow(0);
}

void CDLGKeyAngel::OnWizardPick() {
  // A double click hid the popup already; an Enter pick hides it here.
  if (IsWindowVisible()) HideToActiveWindow(1);
  switch (m_wizard.IsSelectedDataValid()) {
    case 1: PickProduct(int(m_wizard.GetSelectedData())); break;
    case 0:
      if (IBusinessWnd* active = GetActiveBusinessWnd(); active && active->GetKind() == kBusinessKindKLine)
        if (auto* chart = dynamic_cast<CKLineView*>(active)) chart->SelectIndicatorByName(m_wizard.GetSelectedText());
      break;
    default:
      if (const int id = CConfig::GetInstance()->FindHotKeyId(m_wizard.GetSelectedText()); id != 0)
        QuoteBoardShell().DispatchHotKey(id);
      break;
  }
}

void CDLGKeyAngel::PickProduct(int codeId) {
  CodeDictItem entry;
  IMarketData* market = GetMarketData();
  if (!market || !market->GetOneDict(codeId, entry)) {
    WriteLog(2, u"key wizard: code %d is not in the dictionary", codeId);
    return;
  }
  IBusinessWnd* active = GetActiveBusinessWnd();
  if (!active || !active->m_hWnd) return;

  auto record = std::make_unique<BusinessWndLayoutRecord>();
  record->bytes.assign(kChartRecordSize, 0);
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kTotalSize, kChartRecordSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, active->m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, active->m_bLinkage);
  record->Set(kPayloadSizeAt, kChartRecordSize);
  record->Set(kCodeAt, codeId);
  record->Set(kTypeBytesAt, int(entry.byType[0]) | int(entry.byType[1]) << 8 | int(entry.byType[2]) << 16);
  record->Set(kFlagAt, 0);
  // The name stays empty: the record was zeroed.
  // Taken: the main view frees it; refused (the active window is on no page): it is freed here.
  if (QuoteBoardShell().ApplyPickedProduct(record.get())) record.release();
}

BOOL CDLGKeyAngel::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kPickMessage:
      OnWizardPick();
      *result = 0;
      return TRUE;
    case WM_ACTIVATE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      OnActivate(LOWORD(wParam));
      return handled;
    }
    case WM_SIZE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      OnSize();
      return handled;
    }
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}
