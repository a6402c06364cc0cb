#include "formula/dialogs/KlineDlgCanUsedPeriod.h"

#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"

namespace {

using UsedPeriodDlg = CKlineDlgCanUsedPeriod;

DialogTemplate UsedPeriodTemplate() {
  static constexpr const char16_t* kTexts[kFormulaPeriodSlotCount] = {
      u"闪电图", u"分时图", u"1分钟线", u"5分钟线", u"15分钟线", u"30分钟线", u"1小时线",
      u"2小时线", u"4小时线", u"日线",   u"周线",     u"月线",     u"任意分",   u"任意天"};
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 170, 118};
  t.caption = u"可用周期";
  // Two columns: slots 0-6 on the left, 7-13 on the right.
  for (int slot = 0; slot < kFormulaPeriodSlotCount; ++slot) {
    const int column = slot / 7, row = slot % 7;
    t.Add(u"Button", kTexts[slot], UsedPeriodDlg::kCheckIds[std::size_t(slot)], 14 + column * 80, 8 + row * 13, 70, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP);
  }
  t.Add(u"Button", u"确定", IDOK, 30, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 90, 100, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

// The slots' names in the interface language, by the period each slot's flag stands for (the
// configuration's period table: 1, 3, 5, 15, 30, 60 minutes, 2 and 4 hours, day, week, month,
// N minutes, N hours, N days). The template's words are simplified Chinese and name other
// periods ("闪电图" stood on the 1-minute flag).
constexpr UINT kUsedPeriodNames[kFormulaPeriodSlotCount] = {2021, 2073, 2022, 2023, 2024,  6119,  2026,
                                                            2027, 2028, 2029, 2030, 50225, 50226, 50227};

}  // namespace

void RegisterKlineDlgCanUsedPeriodTemplate() { RegisterDialogTemplate(UsedPeriodDlg::kTemplateId, UsedPeriodTemplate); }

CKlineDlgCanUsedPeriod::CKlineDlgCanUsedPeriod(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterKlineDlgCanUsedPeriodTemplate();
}

void CKlineDlgCanUsedPeriod::SetPeriods(const std::uint8_t (&flags)[kFormulaPeriodSlotCount]) {
  for (std::size_t j = 0; j < m_checks.size(); ++j) m_checks[j] = flags[j];
}

void CKlineDlgCanUsedPeriod::GetPeriods(std::uint8_t (&flags)[kFormulaPeriodSlotCount]) const {
  for (std::size_t j = 0; j < m_checks.size(); ++j) flags[j] = std::uint8_t(m_checks[j] & 0xFF);
}

void CKlineDlgCanUsedPeriod::DoDataExchange(CDataExchange* dx) {
  for (std::size_t j = 0; j < m_checks.size(); ++j) DDX_Check(dx, int(kCheckIds[j]), m_checks[j]);
}

BOOL CKlineDlgCanUsedPeriod::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadLangString(4075));
  for (std::size_t slot = 0; slot < kCheckIds.size(); ++slot)
    SetDlgItemText(int(kCheckIds[slot]), LoadLangString(kUsedPeriodNames[slot]));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  return TRUE;
}

void CKlineDlgCanUsedPeriod::OnOK() {
  if (!UpdateData(TRUE)) return;
  bool any = false;
  for (int check : m_checks) any |= check != 0;
  if (!any) {
    ShowMessageBox(LoadLangString(4709), 0, m_hWnd);
    return;
  }
  EndDialog(IDOK);
}
