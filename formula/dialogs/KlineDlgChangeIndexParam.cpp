/*
 * Edits an indicator's parameter values and writes them into the registered record itself. Opening
 * reads the chart's display mode; FillRows then finds the record, fills a row per parameter and
 * sizes the window. OK runs StoreValues, which checks and stores row by row, then saves the
 * formula set and notifies the charts. DefaultsMode decides which part of the record is used: the
 * defaults, or the period rows at the active chart's slot. The registry's lock is held around
 * writes and around rebuilding the period rows, as chart threads read the same record.
 */
#include "formula/dialogs/KlineDlgChangeIndexParam.h"

#include <cstdlib>

#include "chartwnd/ChartView.h"
#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/FormulaPeriodSlots.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"
#include "shell/view/BusinessWnd.h"

namespace {

using ParamDlg = CKlineDlgChangeIndexParam;

constexpr int kParamDlgBackgroundEntry = 48;
constexpr int kParamDlgTextEntry = 89;
constexpr int kParamDlgBoxBackgroundEntry = 107;
constexpr int kParamDlgBoxTextEntry = 112;
// Template y of each row, in dialog units.
constexpr int kParamDlgRowY[ParamDlg::kRows] = {12, 26, 41, 56, 71, 86, 100, 115};

DialogTemplate ParamDlgTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 172, 156};
  t.caption = u"指标参数";
  for (int i = 0; i < ParamDlg::kRows; ++i) {
    const int y = kParamDlgRowY[i];
    t.Add(u"Static", u"", ParamDlg::kLabelIds[std::size_t(i)], 9, y + 2, 26, 9, SS_LEFT);
    t.Add(u"Edit", u"", ParamDlg::kEditIds[std::size_t(i)], 37, y, 44, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    // UDS_AUTOBUDDY takes the window before it in z-order as the buddy, so the spin must be added
    // right after its edit.
    t.Add(u"msctls_updown32", u"", ParamDlg::kSpinIds[std::size_t(i)], 80, y, 11, 11,
          UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT);
  }
  t.Add(u"Button", u"OK", IDOK, 111, 11, 50, 13, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 111, 26, 50, 13, BS_PUSHBUTTON | WS_TABSTOP);
  // Marks the place of the skinned restore button, which has an id of its own (738 against 959
  // here).
  t.Add(u"Button", u"", ParamDlg::kRestorePlaceholderId, 111, 41, 50, 13, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"", ParamDlg::kUnusedCheckId, 10, 141, 80, 9, BS_AUTOCHECKBOX);
  return t;
}

CString ParamDlgTextRes(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

}  // namespace

void RegisterKlineDlgChangeIndexParamTemplate() { RegisterDialogTemplate(ParamDlg::kTemplateId, ParamDlgTemplate); }

CKlineDlgChangeIndexParam::CKlineDlgChangeIndexParam(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterKlineDlgChangeIndexParamTemplate();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 134, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

CKlineDlgChangeIndexParam::~CKlineDlgChangeIndexParam() = default;

// A business window that is not a chart fails the cast and gives -1, just as no window does.
int CKlineDlgChangeIndexParam::GetPeriodSlot() {
  const auto* view = dynamic_cast<const IChartView*>(GetActiveBusinessWnd());
  return view ? FormulaPeriodSlotOfKind(view->GetPeriodKind()) : -1;
}

// Slots 0-5 are minute periods, 6-10 take texts 2026-2030 and 11-13 take 50225-50227: slot 8 gives
// 2026 + 8 - 6 = 2028, slot 12 gives 50226.
CString CKlineDlgChangeIndexParam::PeriodSuffix(int slot, bool defaultsMode) {
  static constexpr int kMinutes[6] = {1, 3, 5, 15, 30, 60};
  if (defaultsMode || slot < 0 || slot >= kFormulaPeriodSlotCount) return u"(" + LoadLangString(50229) + u")";
  // The minute periods read the same in both Chinese scripts; English names them in its words.
  static constexpr UINT kMinuteNames[6] = {2021, 2073, 2022, 2023, 2024, 6119};
  if (slot < 6)
    return GetCurrentLanguage() == 2 ? u"(" + LoadLangString(kMinuteNames[slot]) + u")"
                                     : FormatString(LanguageText(u"(%d分)", u"(%d分)", u"(%d Min)").GetString(), kMinutes[slot]);
  if (slot <= 10) return u"(" + LoadLangString(UINT(2026 + slot - 6)) + u")";
  return u"(" + LoadLangString(UINT(50225 + slot - 11)) + u")";
}

CString CKlineDlgChangeIndexParam::FormatValue(float value) {
  CString text;
  text.Format(u"%f", double(value));
  // Zeros may go only behind a point, or a plain 100 would shrink to 1; "100.000000" becomes
  // "100." and then "100".
  if (text.Find(u'.') >= 0) {
    text.TrimRight(u'0');
    text.TrimRight(u'.');
  }
  return text;
}

// Capped at kRows, since the label, edit and spin arrays have no entries beyond it.
int CKlineDlgChangeIndexParam::ParamCount() const {
  return m_pFormula ? std::min<int>(m_pFormula->paramCount, kRows) : 0;
}

// The reset replaces the period rows, so FillRows, StoreValues and OnRestoreDefaults take the
// registry's lock before they call this.
void CKlineDlgChangeIndexParam::EnsurePeriodRows() {
  if (m_pFormula && m_pFormula->periodParams.size() < std::size_t(m_pFormula->paramCount))
    m_pFormula->ResetPeriodParams();
}

void CKlineDlgChangeIndexParam::SkinButton(CPngButtonEx& button) { SkinPngButton(this, &button); }

BOOL CKlineDlgChangeIndexParam::OnInitDialog() {
  CDialog::OnInitDialog();
  SetFont(&m_font, FALSE);
  // Rows start hidden; FillRows shows those the formula has parameters for.
  for (int i = 0; i < kRows; ++i) {
    m_edits[std::size_t(i)].SubclassDlgItem(kEditIds[std::size_t(i)], this);
    m_spins[std::size_t(i)].SubclassDlgItem(kSpinIds[std::size_t(i)], this);
    for (UINT id : {kLabelIds[std::size_t(i)], kEditIds[std::size_t(i)], kSpinIds[std::size_t(i)]})
      if (CWnd* item = GetDlgItem(int(id))) item->ShowWindow(SW_HIDE);
  }
  if (CWnd* unused = GetDlgItem(int(kUnusedCheckId))) unused->ShowWindow(SW_HIDE);

  struct Skinned {
    CPngButtonEx& button;
    UINT id;
    CString text;
    UINT message;
  } skinned[] = {{m_btnOk, IDOK, ParamDlgTextRes(23711), kOkMessage},
                 {m_btnCancel, IDCANCEL, ParamDlgTextRes(23714), kCancelMessage},
                 {m_btnRestore, kRestoreButtonId, LoadLangString(4089), kRestoreMessage}};
  for (Skinned& s : skinned) {
    // The buttons start with an empty rectangle; PlaceButtons moves them when the WM_SIZE posted
    // below arrives.
    if (!s.button.Create(s.text, CRect(), this, s.id, s.message)) continue;
    SkinButton(s.button);
    s.button.SetWindowText(s.text);
  }

  const int theme = CUserUsageHabit::GetInstance()->m_nTheme;
  CColorManager* colours = CColorManager::GetInstance();
  if (m_chkAllPeriods.Create(ParamDlgTextRes(40059), CRect(), this, kAllPeriodsBoxId, kToggleMessage)) {
    m_chkAllPeriods.SetFont(&m_font, FALSE);
    m_chkAllPeriods.m_bBoxLeft = TRUE;
    m_chkAllPeriods.m_clrBk = colours->GetColor(kParamDlgBoxBackgroundEntry);
    m_chkAllPeriods.m_clrLabel = m_chkAllPeriods.m_clrText = colours->GetColor(kParamDlgBoxTextEntry);
    m_chkAllPeriods.m_imgCheck.Create(14, 14, ILC_COLOR24 | ILC_MASK, 2, 1);
    CBitmap strip;
    // Magenta pixels of the strip become transparent through the mask.
    if (strip.LoadBitmap(theme == 0 ? 635 : 636)) m_chkAllPeriods.m_imgCheck.Add(&strip, COLORREF(0xFF00FF));
    m_chkAllPeriods.ShowWindow(SW_HIDE);
  }

  // The plain OK and cancel share ids 1 and 2 with the skinned ones, so the window handles tell
  // which to hide.
  for (UINT id : {UINT(IDOK), kRestorePlaceholderId, UINT(IDCANCEL)})
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (::GetDlgCtrlID(h) == int(id) && h != m_btnOk.m_hWnd && h != m_btnCancel.m_hWnd) ::ShowWindow(h, SW_HIDE);

  // Must come before FillRows, which picks defaults or period rows by m_nDisplayMode.
  if (const auto* view = dynamic_cast<const IChartView*>(GetActiveBusinessWnd())) m_nDisplayMode = view->GetDisplayMode();
  FillRows();
  m_bInitialised = true;
  SetWindowText(m_strFormulaName + LoadLangString(4747) + PeriodSuffix(GetPeriodSlot(), DefaultsMode()));
  // Posted rather than sent, so the buttons are placed once the dialog is set up and has its final
  // size.
  PostMessage(WM_SIZE);
  return TRUE;
}

// Looks the record up under the registry's lock. An unknown name leaves m_pFormula null, and
// StoreValues and OnRestoreDefaults then do nothing.
void CKlineDlgChangeIndexParam::FillRows() {
  m_pFormula = nullptr;
  if (CFormulaRegistry* registry = GetFormulaSetRegistry()) {
    CScopedLock lock(registry->Lock());
    m_pFormula = registry->FindFormula(m_strFormulaName);
  }
  if (!m_pFormula) return;
  if (m_pFormula->paramCount == 0) {
    ShowMessageBox(m_strFormulaName + LoadLangString(4710), 0, m_hWnd);
    // The dialog ends during its own initialisation, so OnInitDialog still runs on after this
    // return.
    EndDialog(0);
    return;
  }
  const int count = ParamCount();
  const int slot = GetPeriodSlot();
  if (!DefaultsMode() && slot >= 0) {
    CScopedLock lock(GetFormulaSetRegistry()->Lock());
    // Needed before the rows are read below: periodParams must have a row for each parameter.
    EnsurePeriodRows();
  }
  for (int i = 0; i < count; ++i) {
    const std::size_t r = std::size_t(i);
    float value = 0;
    if (DefaultsMode()) {
      value = m_pFormula->paramDefault[r];
      m_values[r] = value;
    } else if (slot >= 0) {
      value = m_pFormula->periodParams[r][std::size_t(slot)];
    }
    SetDlgItemText(int(kLabelIds[r]), m_pFormula->paramName[r]);
    if (CWnd* label = GetDlgItem(int(kLabelIds[r]))) label->ShowWindow(SW_SHOW);
    m_edits[r].SetWindowText(FormatValue(value));
    m_edits[r].ShowWindow(SW_SHOW);
    // The bounds as the control's 16-bit range: a bound beyond it wraps.
    m_spins[r].SendMessage(UDM_SETRANGE, 0,
                           MAKELPARAM(WORD(int(m_pFormula->paramMax[r])), WORD(int(m_pFormula->paramMin[r]))));
    m_spins[r].ShowWindow(SW_SHOW);
  }

  // From three rows on, the last label sets the height; with one or two, the restore button
  // reaches lower than the labels and sets it.
  CWnd* anchor = GetDlgItem(int(count >= 3 ? kLabelIds[std::size_t(count - 1)] : kRestorePlaceholderId));
  if (!anchor) return;
  CRect below;
  anchor->GetWindowRect(&below);
  CRect window;
  GetWindowRect(&window);
  // In screen pixels: a label ending at 300 gives 326; with the all-periods box, the box starts at
  // 321 and the window ends at 351.
  int bottom = below.bottom + 26;
  if (!DefaultsMode() && m_chkAllPeriods.m_hWnd) {
    CPoint at(0, bottom);
    ScreenToClient(&at);
    CRect edge = window;
    ScreenToClient(&edge);
    m_chkAllPeriods.MoveWindow(10, at.y - 5, edge.right - 10, 15);
    m_chkAllPeriods.SetWindowText(LoadLangString(50228));
    m_chkAllPeriods.ShowWindow(SW_SHOW);
    bottom += 25;
  }
  MoveWindow(window.left, window.top, window.Width(), bottom - window.top);
}

// Values are stored as the loop goes, with the lock taken row by row: it is not held while the
// message box waits for the user.
bool CKlineDlgChangeIndexParam::StoreValues() {
  if (!m_pFormula) return false;
  UpdateData(TRUE);
  const int slot = GetPeriodSlot();
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  const int count = ParamCount();
  for (int c = 0; c < count; ++c) {
    const std::size_t r = std::size_t(c);
    CString text;
    m_edits[r].GetWindowText(text);
    // Text without a leading number reads as 0, which then goes through the range check like a
    // typed value.
    float v = float(std::strtod(text.ToUtf8().c_str(), nullptr));
    const bool above = v > m_pFormula->paramMax[r];
    if (above || v < m_pFormula->paramMin[r]) {
      CString question;
      question.Format(u"%s%d%s", LoadLangString(4758).GetString(), c + 1, LoadLangString(4759).GetString());
      // Answer 1 sends the user back to the edit; another answer stores the nearer bound, so 250
      // against a maximum of 100 becomes 100.
      if (ShowMessageBox(question, MB_YESNO, m_hWnd) == 1) {
        m_edits[r].SetFocus();
        m_edits[r].SetSel(0, -1);
        return false;
      }
      v = above ? m_pFormula->paramMax[r] : m_pFormula->paramMin[r];
    }
    m_values[r] = v;
    // The charts' library threads read the record under the store's lock.
    CScopedLock lock(registry->Lock());
    if (DefaultsMode()) {
      m_pFormula->paramDefault[r] = v;
    } else if (m_bAllPeriods) {
      EnsurePeriodRows();
      m_pFormula->periodParams[r].fill(v);
    } else if (slot >= 0) {
      EnsurePeriodRows();
      m_pFormula->periodParams[r][std::size_t(slot)] = v;
    }
  }
  return true;
}

// Saving and notifying wait until the whole loop went through; a refused value returns here with
// the dialog still open.
void CKlineDlgChangeIndexParam::OnOK() {
  if (!StoreValues()) return;
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
  EndDialog(IDOK);
}

// Without the ticked box, or in defaults mode, the edits alone change; the values reach the record
// when OK runs StoreValues.
void CKlineDlgChangeIndexParam::OnRestoreDefaults() {
  if (!m_pFormula) return;
  const int count = ParamCount();
  for (int i = 0; i < count; ++i) {
    const std::size_t r = std::size_t(i);
    if (!DefaultsMode() && m_bAllPeriods) {
      CScopedLock lock(GetFormulaSetRegistry()->Lock());
      EnsurePeriodRows();
      m_pFormula->periodParams[r].fill(m_pFormula->paramDefault[r]);
    }
    m_edits[r].SetWindowText(FormatValue(m_pFormula->paramDefault[r]));
  }
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
}

void CKlineDlgChangeIndexParam::OnToggleAllPeriods() { m_bAllPeriods = m_chkAllPeriods.m_bChecked != FALSE; }

void CKlineDlgChangeIndexParam::PlaceButtons() {
  struct Place {
    CPngButtonEx& button;
    UINT placeholder;
  } places[] = {{m_btnOk, IDOK}, {m_btnCancel, IDCANCEL}, {m_btnRestore, kRestorePlaceholderId}};
  for (Place& p : places) {
    if (!p.button.m_hWnd) continue;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      // Plain and skinned OK share an id, so the button's own handle is skipped to find the plain
      // one whose place it takes.
      if (h == p.button.m_hWnd || ::GetDlgCtrlID(h) != int(p.placeholder)) continue;
      CRect rc;
      ::GetWindowRect(h, &rc);
      ScreenToClient(&rc);
      p.button.MoveWindow(&rc);
      break;
    }
  }
}

void CKlineDlgChangeIndexParam::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CMemDCLy mem(&dc, &rc);
  mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kParamDlgBackgroundEntry));
}

BOOL CKlineDlgChangeIndexParam::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kOkMessage: OnOK(); *result = 0; return TRUE;
    case kCancelMessage: OnCancel(); *result = 0; return TRUE;
    case kRestoreMessage: OnRestoreDefaults(); *result = 0; return TRUE;
    case kToggleMessage: OnToggleAllPeriods(); *result = 0; return TRUE;
    case WM_PAINT: OnPaint(); *result = 0; return TRUE;
    // OnPaint fills the whole client area, so erasing it first would only add flicker.
    case WM_ERASEBKGND: *result = 1; return TRUE;
    case WM_HELP: *result = TRUE; return TRUE;
    case WM_SIZE: PlaceButtons(); break;
    default: break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CKlineDlgChangeIndexParam::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kRestorePlaceholderId && code == BN_CLICKED) {
    OnRestoreDefaults();
    return TRUE;
  }
  // Focus on a value edit selects its text, so typing replaces the old value.
  if (code == EN_SETFOCUS)
    for (std::size_t r = 0; r < kEditIds.size(); ++r)
      if (kEditIds[r] == id) {
        m_edits[r].SetSel(0, -1);
        m_edits[r].SendMessage(EM_SCROLLCARET);
        return TRUE;
      }
  return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CKlineDlgChangeIndexParam::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  CColorManager* colours = CColorManager::GetInstance();
  // The brush is a member because the returned handle is used after this call; rebuilding it here
  // keeps it in step with the colour manager.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(colours->GetColor(kParamDlgBackgroundEntry));
  if (dc) {
    dc->SetTextColor(colours->GetColor(kParamDlgTextEntry));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
