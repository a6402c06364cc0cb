/*
 * Creates and edits a formula: name, flags, up to eight parameters, reference lines and body.
 * LoadControls fills the dialog from the registered record or with a new formula's defaults.
 * m_rows holds the parameter cells of two tab pages; StoreGrid and ShowGrid move them between it
 * and the four visible rows. OnTest checks cells and lines and compiles the body, and
 * ShowTestResult leads the user to the reported place. OnOK runs the test first, then writes the
 * record under the registry's lock, saves the set and notifies the charts. ColourizeBody compiles
 * separately to colour the tokens as the text changes.
 */
#include "formula/dialogs/KlineDlgEditScreenStock.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaServices.h"
#include "formula/FormulaSet.h"
#include "formula/FormularComputeParent.h"
#include "formula/FunctionHelpTable.h"
#include "formula/dialogs/DialogEDITZBGSHS.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "formula/dialogs/KlineDlgCanUsedPeriod.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

using EditorDlg = CKlineDlgEditScreenStock;

constexpr int kEditorBackgroundEntry = 48;
constexpr int kEditorTextEntry = 89;
constexpr int kEditorFrameEntry = 166;
constexpr int kEditorTabBackEntry = 90, kEditorTabSelBackEntry = 91, kEditorTabSelLineEntry = 148,
              kEditorTabTextEntry = 151, kEditorTabSelTextEntry = 152;
constexpr DWORD kEditorTabBarStyle = 0x56002800;
constexpr UINT kEditorLabelName = 1054, kEditorLabelDescription = 1055, kEditorLabelCategory = 1056;
constexpr UINT kEditorGridHeaders[5] = {1057, 1058, 1059, 1060, 1061};
constexpr UINT kEditorExplanationLabel = 1062;
// The reference-line list ends at the first value below -1e20; the editor writes this one.
constexpr std::uint32_t kEditorLineEndBits = 0xE258D727;
// The editor reads and writes this many reference lines; OnTest reports an eighth.
constexpr int kEditorMaxLines = 7;
// The index is a token span's kind, 0 to 9. COLORREF runs blue, green, red from the top, so
// 0x00FF0000 is blue and 0x000000FF is red.
constexpr COLORREF kEditorSpanColours[10] = {0x00FF0000, 0x00009600, 0x00000078, 0x000000FF, 0x00FFFF00,
                                              0x00780000, 0, 0, 0, 0};

// Outlives the dialogs: while it is 2, LoadControls presets a new formula as common and locks that
// box.
int g_formulaManagerTab = 0;

// One builder serves both templates. Both hold the explanation edit and the reference-line edit,
// which overlap; OnInitDialog hides the one its mode does not use. The fifth grid header, for the
// lines, exists when editing, and the explanation label exists for a new formula.
DialogTemplate EditorTemplate(bool editing) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 420, 292};
  t.caption = editing ? u"指标公式编辑器" : u"新建指标公式";
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  t.Add(u"Static", u"公式名称：", kEditorLabelName, 8, 10, 40, 9, SS_LEFT);
  t.Add(u"Edit", u"", EditorDlg::kNameId, 50, 8, 80, 12, edit);
  t.Add(u"Button", u"密码保护", EditorDlg::kPasswordCheckId, 140, 9, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  t.Add(u"Edit", u"", EditorDlg::kPasswordId, 192, 8, 54, 12, edit | ES_PASSWORD | WS_DISABLED);
  t.Add(u"Static", u"公式描述：", kEditorLabelDescription, 252, 10, 50, 9, SS_LEFT);
  t.Add(u"Edit", u"", EditorDlg::kDescriptionId, 304, 8, 50, 12, edit);
  t.Add(u"Static", u"公式分类：", kEditorLabelCategory, 8, 30, 40, 9, SS_LEFT);
  t.Add(u"Edit", u"", EditorDlg::kCategoryId, 50, 28, 70, 12, edit);
  t.Add(u"Button", u"常用指标", EditorDlg::kCommonId, 124, 29, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  t.Add(u"Button", u"主图叠加", EditorDlg::kMainChartId, 178, 29, 56, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
  t.Add(u"Button", u"副图", EditorDlg::kSubChartId, 238, 29, 54, 10, BS_AUTORADIOBUTTON);
  t.Add(u"ComboBox", u"", EditorDlg::kHorizonId, 294, 28, 60, 60, CBS_DROPDOWNLIST);
  t.Add(u"Button", u"恢复", EditorDlg::kRestoreId, 294, 46, 50, 13, BS_PUSHBUTTON);
  t.Add(u"Edit", u"", EditorDlg::kExplanationId, 150, 90, 70, 54,
        WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
  if (!editing) t.Add(u"Static", u"公式说明：", kEditorExplanationLabel, 150, 80, 80, 9, SS_LEFT);
  // The parameter grid under its tab.
  t.Add(u"SysTabControl32", u"", EditorDlg::kTabPlaceholderId, 8, 64, 134, 15, 0);
  const WCHAR* headers[5] = {u"参数名", u"最大", u"最小", u"缺省", u"画水平线"};
  const int headerX[5] = {12, 50, 80, 110, 150};
  const int headerW[5] = {36, 28, 28, 38, 70};
  for (int i = 0; i < (editing ? 5 : 4); ++i)
    t.Add(u"Static", headers[i], kEditorGridHeaders[i], headerX[i], 82, headerW[i], 9, SS_LEFT);
  const int columnX[4] = {12, 50, 80, 110}, columnW[4] = {36, 28, 28, 30};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      t.Add(u"Edit", u"", EditorDlg::kGridIds[std::size_t(row)][std::size_t(column)], columnX[column], 93 + row * 12,
            columnW[column], 11, edit);
  t.Add(u"Edit", u"", EditorDlg::kLinesId, 150, 93, 70, 47,
        WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
  t.Add(u"Button", u"可用周期", EditorDlg::kUsablePeriodsId, 230, 66, 64, 13, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Static", u"", EditorDlg::kResultId, 230, 86, 124, 38, SS_LEFT);
  t.Add(u"RichEdit20W", u"", EditorDlg::kBodyId, 8, 150, 404, 130,
        WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
  // The resource buttons the skinned ones stand on (hidden when the skinned ones are made): a
  // column at the right; the new-formula template has OK at its foot, with the insert-colour and
  // explanation buttons left of it.
  const int okY = editing ? 6 : 128, cancelY = editing ? 24 : 110, firstY = editing ? 48 : 56;
  t.Add(u"Button", u"OK", IDOK, 358, okY, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 358, cancelY, 56, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"", 919, 358, firstY, 56, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", 924, 358, firstY + 18, 56, 14, BS_PUSHBUTTON);
  t.Add(u"Button", u"", 1227, 358, firstY + 36, 56, 14, BS_PUSHBUTTON);
  if (editing) {
    t.Add(u"Button", u"", 1229, 358, firstY + 54, 56, 14, BS_PUSHBUTTON);
    t.Add(u"Button", u"", 1131, 358, firstY + 72, 56, 14, BS_PUSHBUTTON);
  }
  t.Add(u"Button", u"", 1228, 300, 46, 52, 14, BS_PUSHBUTTON);
  return t;
}

DialogTemplate EditorEditTemplate() { return EditorTemplate(true); }
DialogTemplate EditorNewTemplate() { return EditorTemplate(false); }

CString WithoutSpaces(CString s) {
  s.Remove(u' ');
  return s;
}

// Looks at the characters and not at their order, and an empty string passes, so OnTest checks for
// emptiness first.
bool EditorIsNumber(const CString& s) {
  for (int i = 0; i < s.GetLength(); ++i) {
    const char16_t c = s[i];
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return true;
}

// An empty cell gives 0, as strtod does when it finds no number.
float EditorParse(const CString& s) { return float(std::strtod(s.ToUtf8().c_str(), nullptr)); }

// Judged by the low byte of each UTF-16 unit: letters, the five signs "[\]^`" and bytes of 0x80
// and up may start a name; digits and "_" may follow.
bool NameStartByte(unsigned b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '[' && b <= '`' && b != '_') || b >= 0x80;
}
bool NameByte(unsigned b) { return NameStartByte(b) || (b >= '0' && b <= '9') || b == '_'; }

// About -1e21, which is below the -1e20 limit where LoadControls stops reading the lines.
float LineEndMarker() { return std::bit_cast<float>(kEditorLineEndBits); }

}  // namespace

int GetFormulaManagerTab() { return g_formulaManagerTab; }
void SetFormulaManagerTab(int tab) { g_formulaManagerTab = tab; }

int CountCommonSubChartFormulas() {
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return 0;
  // One lock spans the whole walk, so the list cannot change between taking the count and reading
  // by index.
  CScopedLock lock(registry->Lock());
  int count = 0;
  for (int i = 0; i < registry->GetFormulaCount(); ++i)
    if (const CFormularContent* f = registry->GetFormulaAt(i); f && f->isCommon && !f->onMainChart) ++count;
  return count;
}

void RegisterFormulaEditorTemplates() {
  RegisterDialogTemplate(EditorDlg::kNewTemplateId, EditorNewTemplate);
  RegisterDialogTemplate(EditorDlg::kEditTemplateId, EditorEditTemplate);
}

// Registers both templates before DoModal needs one, and starts with every period marked usable.
CKlineDlgEditScreenStock::CKlineDlgEditScreenStock(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  RegisterFormulaEditorTemplates();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
  m_periodFlags.fill(1);
}

CKlineDlgEditScreenStock::~CKlineDlgEditScreenStock() = default;

CString CKlineDlgEditScreenStock::Text(UINT id) const { return LoadLangString(id); }

// Prints four decimals, then drops trailing zeros and the point: 12.5 goes from "12.5000" to
// "12.5", and 10 from "10.0000" to "10". Exactly -1000 shows as an empty cell.
CString CKlineDlgEditScreenStock::FormatParamValue(float value) {
  if (value == -1000.f) return CString();
  CString text;
  text.Format(u"%.4f", double(value));
  text.TrimRight(u'0');
  text.TrimRight(u'.');
  return text;
}

// The base class's OnInitDialog runs this, which attaches m_body and m_horizon to their controls;
// the later steps of OnInitDialog depend on it.
void CKlineDlgEditScreenStock::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kBodyId, m_body);
  DDX_Control(dx, kHorizonId, m_horizon);
}

// The order matters: the base call attaches the controls, the tab bar and buttons follow, and
// LoadControls fills them after that. m_bInitialised then lets OnCommand recolour the body as the
// user types.
BOOL CKlineDlgEditScreenStock::OnInitDialog() {
  CDialog::OnInitDialog();
  SetFont(&m_font, FALSE);
  RefreshFunctionHelpTexts();
  // The name column stays a plain edit; m_gridValues covers maximum, minimum and default, hence
  // the column + 1.
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t column = 0; column < 3; ++column)
      m_gridValues[row][column].SubclassDlgItem(kGridIds[row][column + 1], this);

  CRect tabRect;
  if (CWnd* placeholder = GetDlgItem(int(kTabPlaceholderId))) {
    placeholder->GetWindowRect(&tabRect);
    ScreenToClient(&tabRect);
    placeholder->ShowWindow(SW_HIDE);
  }
  // The bar is 24 pixels high whatever the placeholder's height, to match m_nItemHeight.
  tabRect.bottom = tabRect.top + 24;
  if (m_tabBar.Create(nullptr, nullptr, kEditorTabBarStyle, tabRect, this, kTabBarId)) {
    CColorManager* c = CColorManager::GetInstance();
    m_tabBar.m_nNotifyMsg = kTabMessage;
    m_tabBar.m_nItemHeight = 24;
    m_tabBar.m_clrBk = c->GetColor(kEditorTabBackEntry);
    m_tabBar.m_clrSelBk = c->GetColor(kEditorTabSelBackEntry);
    m_tabBar.m_clrSelLine = c->GetColor(kEditorTabSelLineEntry);
    m_tabBar.m_clrText = c->GetColor(kEditorTabTextEntry);
    m_tabBar.m_clrTextSel = c->GetColor(kEditorTabSelTextEntry);
    m_tabBar.m_clrLine = c->GetColor(kEditorFrameEntry);
    m_tabBar.AddItem(Text(4066), FALSE);
    m_tabBar.AddItem(Text(4067), TRUE);
    m_tabBar.m_nCurSel = 0;
    m_tabBar.ShowWindow(SW_SHOW);
  }

  const bool editing = TemplateId() == kEditTemplateId;
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const SkinnedButton& b = kButtons[i];
    const CString label = Text(b.baseText);
    // Created without a size; PlaceButtons moves the buttons onto their placeholders when the
    // posted WM_SIZE arrives.
    if (!m_buttons[i].Create(label, CRect(), this, b.id, b.message)) continue;
    SkinPngButton(this, &m_buttons[i]);
    m_buttons[i].SetWindowText(label);
  }
  for (const SkinnedButton& b : kButtons)
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (::GetDlgCtrlID(h) != int(b.placeholder)) continue;
      bool skinned = false;
      // A skinned button may carry the same id as a placeholder, so the two are told apart by
      // window handle.
      for (const CPngButtonEx& button : m_buttons) skinned |= button.m_hWnd == h;
      if (!skinned) ::ShowWindow(h, SW_HIDE);
    }
  m_buttons[kHiddenButton].ShowWindow(SW_HIDE);
  ShowLabels(editing);
  if (CWnd* restore = GetDlgItem(int(kRestoreId))) restore->ShowWindow(SW_HIDE);
  m_horizon.ShowWindow(SW_HIDE);
  if (editing) {
    if (CWnd* explanation = GetDlgItem(int(kExplanationId))) explanation->ShowWindow(SW_HIDE);
  } else {
    // A new formula gets no chart choice and no lines here: LoadControls ticks the sub-chart
    // radio, so that is how OnOK stores it.
    for (UINT id : {kMainChartId, kSubChartId, kLinesId})
      if (CWnd* item = GetDlgItem(int(id))) item->ShowWindow(SW_HIDE);
  }

  LoadControls();
  m_bInitialised = true;
  if (m_bOpenAtPointer) {
    POINT at{};
    ::GetCursorPos(&at);
    CRect window;
    GetWindowRect(&window);
    MoveWindow(at.x, at.y, window.Width(), window.Height());
  }
  // Posted, so that buttons and body are laid out after this function is done with the window.
  PostMessage(WM_SIZE);
  return TRUE;
}

void CKlineDlgEditScreenStock::ShowLabels(bool editing) {
  // The template's words are simplified Chinese: caption and labels in the interface language.
  const CString colon = GetCurrentLanguage() == 2 ? u":" : u"：";
  SetWindowText(LoadLangString(editing ? 4058 : 4090));
  SetDlgItemText(int(kEditorLabelName), LoadLangString(4059) + colon);
  SetDlgItemText(int(kEditorLabelDescription), LoadLangString(4060) + colon);
  SetDlgItemText(int(kEditorLabelCategory), LoadLangString(4062) + colon);
  if (!editing) SetDlgItemText(int(kEditorExplanationLabel), LoadLangString(4078) + colon);
  SetDlgItemText(int(kPasswordCheckId), LoadLangString(4061));
  SetDlgItemText(int(kCommonId), LoadLangString(4050));
  SetDlgItemText(int(kMainChartId), LoadLangString(4064));
  SetDlgItemText(int(kSubChartId), LoadLangString(4065));
  // The header texts are consecutive, 4068 for the first column up to 4072 for the fifth, which
  // the new-formula template lacks.
  for (int i = 0; i < (editing ? 5 : 4); ++i) SetDlgItemText(int(kEditorGridHeaders[i]), LoadLangString(UINT(4068 + i)));
  SetDlgItemText(int(kUsablePeriodsId), LoadLangString(4075));
}

void CKlineDlgEditScreenStock::LoadControls() {
  m_bColouring = true;  // no colouring while the controls are filled
  // Filling the body would otherwise send change notices; the mask is put back at the end, after
  // the body has been coloured.
  m_body.SetEventMask(m_body.GetEventMask() & ~ENM_CHANGE);
  m_pFormula = nullptr;
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!m_strEditName.IsEmpty() && registry) {
    CScopedLock lock(registry->Lock());
    // The pointer is kept beyond the lock and used until the dialog closes, so the record must
    // stay registered that long.
    m_pFormula = registry->FindFormula(m_strEditName);
  }
  // Clears what an earlier load left, or rows the record lacks would keep their old cells.
  for (auto& row : m_rows)
    for (CString& cell : row) cell.Empty();
  m_nPage = 0;
  if (m_tabBar.m_hWnd) {
    m_tabBar.m_nCurSel = 0;
    m_tabBar.Invalidate();
  }
  if (CFormularContent* f = m_pFormula) {
    CheckRadioButton(int(kMainChartId), int(kSubChartId), f->onMainChart == 1 ? int(kMainChartId) : int(kSubChartId));
    // Reference lines go with sub-chart formulas, so the edit is off for a main-chart one;
    // OnCommand keeps this in step with the radio buttons.
    if (CWnd* lines = GetDlgItem(int(kLinesId))) lines->EnableWindow(f->onMainChart != 1);
    // A system formula keeps its chart and its name: radios off, name read-only. Its other
    // settings can be changed, after a question in OnOK.
    const bool system = f->isSystem != 0;
    for (UINT id : {kMainChartId, kSubChartId})
      if (CWnd* radio = GetDlgItem(int(id))) radio->EnableWindow(!system);
    if (CWnd* name = GetDlgItem(int(kNameId))) name->SendMessage(EM_SETREADONLY, WPARAM(system));
    CString lines;
    // Stops at the end marker or after seven values; 20 and 80 give "20.00;80.00;", a form that
    // OnTest and OnOK read back.
    for (int i = 0; i < kEditorMaxLines && f->hLines[std::size_t(i)] >= -1e20f; ++i) {
      CString value;
      value.Format(u"%.2f;", double(f->hLines[std::size_t(i)]));
      lines += value;
    }
    SetDlgItemText(int(kLinesId), lines);
    SetDlgItemText(int(kNameId), f->name);
    SetDlgItemText(int(kDescriptionId), f->description);
    CheckDlgButton(int(kPasswordCheckId), f->hasPassword ? 1 : 0);
    SetDlgItemText(int(kPasswordId), f->password);
    if (CWnd* password = GetDlgItem(int(kPasswordId))) password->EnableWindow(f->hasPassword != 0);
    m_strExplanation = f->explanation;
    SetDlgItemText(int(kExplanationId), m_strExplanation);
    {
      CScopedLock lock(registry->Lock());
      // The trim changes the registered record itself, not a copy, hence the lock.
      f->body.Trim();
    }
    m_body.SetWindowText(f->body);
    CheckDlgButton(int(kCommonId), f->isCommon ? 1 : 0);
    // The box is locked for a common sub-chart formula while four or fewer of them are counted, so
    // the user cannot untick it.
    if (CWnd* common = GetDlgItem(int(kCommonId)))
      common->EnableWindow(!(f->isCommon && m_nCommonSubChartCount <= 4 && f->onMainChart == 0));
    FillGridFromRecord();
    std::memcpy(m_periodFlags.data(), f->periodEnabled.data(), m_periodFlags.size());
    m_horizon.ResetContent();
    for (const char16_t* h : {u"长期", u"中期", u"短期"}) m_horizon.AddString(h);
    // A negative answer means the record's horizon is none of the three; the middle one is chosen
    // then.
    if (m_horizon.SelectString(-1, f->horizon) < 0) m_horizon.SetCurSel(1);
    SetDlgItemText(int(kCategoryId), f->category);
    m_strParamGuide = f->paramGuide;
    if (CWnd* restore = GetDlgItem(int(kRestoreId))) restore->EnableWindow(TRUE);
    // A record with locked text shows no body, and OnOK returns without saving it.
    if (!f->lockedText.IsEmpty()) m_body.SetWindowText(u"");
  } else {
    // Reached for a new formula, and also for an edit name the registry does not know: sub chart,
    // no password, middle horizon, every period usable.
    m_strExplanation.Empty();
    SetDlgItemText(int(kExplanationId), u"");
    CheckRadioButton(int(kMainChartId), int(kSubChartId), int(kSubChartId));
    CheckDlgButton(int(kPasswordCheckId), 0);
    if (CWnd* password = GetDlgItem(int(kPasswordId))) password->EnableWindow(FALSE);
    if (CWnd* restore = GetDlgItem(int(kRestoreId))) restore->EnableWindow(FALSE);
    SetDlgItemText(int(kCategoryId), m_strCategoryPreset);
    m_horizon.ResetContent();
    for (const char16_t* h : {u"长期", u"中期", u"短期"}) m_horizon.AddString(h);
    m_horizon.SetCurSel(1);
    m_periodFlags.fill(1);
    if (GetFormulaManagerTab() == 2) {
      CheckDlgButton(int(kCommonId), 1);
      if (CWnd* common = GetDlgItem(int(kCommonId))) common->EnableWindow(FALSE);
    }
    ShowGrid(0);
  }
  // Has to be cleared before the next call, or ColourizeBody would return at once.
  m_bColouring = false;
  ColourizeBody();
  m_body.SetEventMask(m_body.GetEventMask() | ENM_CHANGE);
}

void CKlineDlgEditScreenStock::FillGridFromRecord() {
  CFormularContent* f = m_pFormula;
  if (!f) return;
  // A count above the eight rows is set to 0, in the record as well, before it is used to index
  // m_rows.
  if (f->paramCount > CFormularContent::kMaxParams) f->paramCount = 0;
  for (std::size_t i = 0; i < std::size_t(f->paramCount); ++i) {
    // With a period slot set, the cell shows that period's value in place of the default, provided
    // the record has a row for the parameter.
    float value = f->paramDefault[i];
    if (m_nPeriodSlot >= 0 && m_nPeriodSlot < 16 && i < f->periodParams.size())
      value = f->periodParams[i][std::size_t(m_nPeriodSlot)];
    m_rows[i] = {f->paramName[i], FormatParamValue(f->paramMax[i]), FormatParamValue(f->paramMin[i]),
                 FormatParamValue(value)};
  }
  ShowGrid(0);
}

// Copies the visible cells into m_rows: page 1, row 2 goes to m_rows[6]. Typing lives in the
// controls until then, so this must run before the page changes or m_rows is relied on.
void CKlineDlgEditScreenStock::StoreGrid(int page) {
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t column = 0; column < 4; ++column)
      GetDlgItemText(int(kGridIds[row][column]), m_rows[std::size_t(page * 4) + row][column]);
}

// Overwrites the visible cells, so anything typed there is lost unless StoreGrid ran first.
void CKlineDlgEditScreenStock::ShowGrid(int page) {
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t column = 0; column < 4; ++column)
      SetDlgItemText(int(kGridIds[row][column]), m_rows[std::size_t(page * 4) + row][column]);
}

// Reads the controls, as m_rows may lag behind them; the first page must therefore be the one on
// show.
bool CKlineDlgEditScreenStock::PageOneNamesFilled() const {
  for (std::size_t row = 0; row < 4; ++row) {
    CString name;
    GetDlgItemText(int(kGridIds[row][0]), name);
    if (name.IsEmpty()) return false;
  }
  return true;
}

void CKlineDlgEditScreenStock::OnTabChanged(int page) {
  if (page == m_nPage || page < 0 || page > 1) return;
  // OnOK counts parameters up to the first gap, so rows on the second page would be dropped behind
  // an unnamed row of the first. The bar is set back to the page still shown.
  if (page == 1 && !PageOneNamesFilled()) {
    m_tabBar.m_nCurSel = 0;
    m_tabBar.Invalidate();
    return;
  }
  // The old page must be stored while m_nPage still names it.
  StoreGrid(m_nPage);
  m_nPage = page;
  ShowGrid(page);
  m_tabBar.m_nCurSel = page;
  m_tabBar.Invalidate();
}

// ---------------------------------------------------------------- the test

void CKlineDlgEditScreenStock::SetProblem(int code, UINT text, int position) {
  SetProblemText(code, Text(text), position);
}

// Holds one verdict: a later problem replaces an earlier one. The length is cleared here, so
// OnTest sets it after this call when an unknown name is to be selected.
void CKlineDlgEditScreenStock::SetProblemText(int code, const CString& text, int position) {
  m_nTestCode = code;
  m_strTestMessage = text;
  m_nTestPosition = position;
  m_nTestLength = 0;
}

// Gives the compute object the rows that have both a name and a default. Names are lowered to
// match the lowered body, which changes the caller's rows. An answer of 0 from AddParameter means
// accepted; the first refusal ends the loop. Colouring shows it in a message box, while the test
// records it against the first cell.
bool CKlineDlgEditScreenStock::AddGridParameters(CFormularComputeParent& compute, ParamRows& rows, bool showRefusal) {
  for (auto& row : rows) {
    if (row[0].IsEmpty() || row[3].IsEmpty()) continue;
    row[0].MakeLower();
    const int added = compute.AddParameter(row[0], EditorParse(row[3]));
    if (added == 0) continue;
    if (showRefusal) {
      ShowMessageBox(Text(4718), 0, m_hWnd);
    } else {
      SetProblem(2011, added == 1 ? 4916 : 4917);
    }
    return false;
  }
  return true;
}

// A problem in the rows or lines does not stop the test: the body is still compiled, and a compile
// error replaces the earlier verdict. An empty body ends it early. A compile without errors leaves
// an earlier problem standing, so true means that no stage set one.
bool CKlineDlgEditScreenStock::OnTest() {
  // Every test starts clean, so a test that stops early still leaves its own verdict.
  m_nTestCode = kNoProblem;
  m_strTestMessage.Empty();
  m_nTestPosition = -1;
  // The visible page must be in m_rows before the rows are checked; OnOK relies on this call too
  // when it reads m_rows.
  StoreGrid(m_nPage);

  // 1. The parameter rows.
  for (int r = 0; r < CFormularContent::kMaxParams; ++r) {
    const auto& row = m_rows[std::size_t(r)];
    // A cell's code is 2011 + 10 * row + column: the maximum in the third row is 2011 + 20 + 1 =
    // 2032. ShowTestResult takes it apart again.
    const int base = 2011 + 10 * r;
    // The first row with maximum, minimum and default empty ends the list, even if it has a name.
    if (row[1].IsEmpty() && row[2].IsEmpty() && row[3].IsEmpty()) break;
    const CString name = WithoutSpaces(row[0]);
    bool badName = false;
    if (name.IsEmpty()) {
      SetProblem(base, 4692);
    } else {
      for (int i = 0; i < name.GetLength() && !badName; ++i) {
        const unsigned b = unsigned(name[i]) & 0xFF;
        if (i == 0 ? !NameStartByte(b) : !NameByte(b)) {
          SetProblem(base, i == 0 ? 4929 : 4930);
          badName = true;
        }
      }
    }
    if (badName) break;
    bool valuesOk = true;
    for (int c = 1; c <= 3 && valuesOk; ++c) {
      const CString& v = row[std::size_t(c)];
      if (v.IsEmpty()) {
        SetProblem(base + c, 4911);
        valuesOk = false;
      } else if (!EditorIsNumber(v)) {
        SetProblem(base + c, 4912);
        valuesOk = false;
      }
    }
    // Without three readable values there is nothing to compare; the following rows are still
    // checked.
    if (!valuesOk) continue;
    const float max = EditorParse(row[1]), min = EditorParse(row[2]), value = EditorParse(row[3]);
    if (value > max || value < min) SetProblem(2014, 4913);
  }

  // 2. The reference lines: spaces go, then only numbers and separators, at most seven values.
  CString lines;
  GetDlgItemText(int(kLinesId), lines);
  if (lines.Find(u' ') >= 0) {
    lines.Remove(u' ');
    SetDlgItemText(int(kLinesId), lines);
  }
  // Counts where numbers start, with inValue marking the inside of one: "20;80" counts 2, and the
  // start of an eighth is reported at its own position.
  int values = 0;
  bool inValue = false;
  for (int i = 0; i < lines.GetLength(); ++i) {
    const char16_t c = lines[i];
    const bool separator = c == u';' || c == u'\r' || c == u'\n';
    if (!separator && !((c >= u'0' && c <= u'9') || c == u'-' || c == u'.')) {
      // 3000 plus the character's index: the x in "20;x" gives 3003, which ShowTestResult turns
      // back into a selection of that character.
      SetProblem(3000 + i, 4914);
      break;
    }
    if (separator) {
      inValue = false;
    } else if (!inValue) {
      inValue = true;
      if (++values > kEditorMaxLines) {
        SetProblem(3000 + i, 4915);
        break;
      }
    }
  }

  // 3. The body must hold something.
  CString body;
  m_body.GetWindowText(body);
  // Blanks alone do not count as a body. This path leaves before ShowTestResult, so it shows the
  // message and sets the focus itself.
  if (WithoutSpaces(body).Trim().IsEmpty()) {
    SetProblem(kBodyProblem, 4931, 0);
    SetDlgItemText(int(kResultId), m_strTestMessage);
    m_body.SetFocus();
    return false;
  }

  // 4. Compiled with the grid's parameters.
  CString text = body;
  if (text.Right(1) == u";") text = text.Left(text.GetLength() - 1);
  // Lowered for the compiler, while body keeps the user's spelling for the message. Error
  // positions found in text are applied to body, so the two must keep the same offsets.
  text.MakeLower();
  KLineBar zero;
  zero.intVolume = -1;
  CFormularComputeParent compute(0, 0, &zero, text);
  if (AddGridParameters(compute, m_rows, false)) {
    compute.Compile();
    // 5. Errors at their place; a formula must draw between 1 and 64 lines.
    if (compute.errorPosition >= 0) {
      SetProblemText(kBodyProblem, compute.errorText, compute.errorPosition);
      // An unknown name is named as the user typed it ("未定义的名称：closee") and selected.
      if (compute.errorLength > 0) {
        m_strTestMessage += LanguageText(u"：", u"：", u": ") + body.Mid(compute.errorPosition, compute.errorLength);
        m_nTestLength = compute.errorLength;
      }
    }
    else if (compute.lineCount == 0) SetProblem(kBodyProblem, 4921, body.GetLength());
    else if (compute.lineCount > CFormularComputeParent::kMaxLines) SetProblem(kBodyProblem, 4922, body.GetLength());
  }
  ShowTestResult();
  return m_nTestCode == kNoProblem;
}

// Shows the verdict and moves the focus to where the code points: a grid cell, a character of the
// reference lines or a place in the body.
void CKlineDlgEditScreenStock::ShowTestResult() {
  SetDlgItemText(int(kResultId), m_nTestCode == kNoProblem ? Text(4918) : m_strTestMessage);
  const int code = m_nTestCode;
  if (code >= 2011 && code <= 2084) {
    // 2032 - 2011 = 21 gives row 2, column 1; the last cell is 2011 + 70 + 3 = 2084.
    const int row = (code - 2011) / 10, column = (code - 2011) % 10;
    if (column > 3) return;
    // A row of the other page: that page first (the second only opens over four names).
    const int page = row / 4;
    if (page != m_nPage) OnTabChanged(page);
    // OnTabChanged can refuse the page; the cell on show would then belong to a different row, so
    // the focus stays put.
    if (page != m_nPage) return;
    if (CWnd* cell = GetDlgItem(int(kGridIds[std::size_t(row % 4)][std::size_t(column)]))) cell->SetFocus();
  } else if (code >= 3000) {
    if (CWnd* lines = GetDlgItem(int(kLinesId))) {
      lines->SetFocus();
      lines->SendMessage(EM_SETSEL, WPARAM(code - 3000), LPARAM(code - 3000 + 1));
    }
  } else if (code == kBodyProblem && m_nTestPosition >= 0) {
    m_body.SetFocus();
    m_body.SetSel(m_nTestPosition, m_nTestPosition + m_nTestLength);
    CString body;
    m_body.GetWindowText(body);
    int line = 0;
    for (int i = 0; i < m_nTestPosition && i < body.GetLength(); ++i) line += body[i] == u'\n';
    const int first = m_body.GetFirstVisibleLine();
    if (line < first) m_body.LineScroll(line - first);
    else if (line > first + 1) m_body.LineScroll(line - first - 1);
  }
}

// ---------------------------------------------------------------- OK

void CKlineDlgEditScreenStock::OnOK() {
  // LoadControls left the body edit empty for a locked formula, so saving would replace its body
  // with nothing.
  if (m_pFormula && !m_pFormula->lockedText.IsEmpty()) return;
  CString name;
  GetDlgItemText(int(kNameId), name);
  // Spaces are ignored for the emptiness and reserved-name checks, while the length limit and the
  // stored name use the text as typed.
  const CString bare = WithoutSpaces(name);
  CWnd* nameEdit = GetDlgItem(int(kNameId));
  if (bare.IsEmpty() || bare == u"STOCKMODEKLINE" || bare == u"STOCKFILTER") {
    ShowMessageBox(Text(4713), 0, m_hWnd);
    if (nameEdit) nameEdit->SetFocus();
    return;
  }
  if (name.GetLength() > 10) {
    ShowMessageBox(Text(4750), 0, m_hWnd);
    if (nameEdit) nameEdit->SetFocus();
    return;
  }
  // A formula that fails the test can still be saved when the user answers 1. The test has also
  // stored the visible grid page, so m_rows is current from here on.
  if (!OnTest() && ShowMessageBox(Text(4714), MB_OKCANCEL, m_hWnd) != 1) return;

  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return;
  std::unique_ptr<CFormularContent> created;
  CFormularContent* f = m_pFormula;
  if (f) {
    bool taken = false;
    {
      // The lock covers the look-up alone, so it is not held while a message box waits for the
      // user.
      CScopedLock lock(registry->Lock());
      taken = registry->FormulaNameExists(name, f);
    }
    if (taken) {
      ShowMessageBox(name + Text(4715), 0, m_hWnd);
      return;
    }
    if (f->isSystem && ShowMessageBox(Text(4716), MB_YESNO, m_hWnd) != 1) return;
  } else {
    bool taken = false;
    {
      CScopedLock lock(registry->Lock());
      taken = registry->FindFormula(name) != nullptr;
    }
    if (taken) {
      ShowMessageBox(name + Text(4717), 0, m_hWnd);
      return;
    }
    created = std::make_unique<CFormularContent>();
    created->isSystem = 0;
    // A formula the user makes is offered on the indicator strip's tab of the user's own formulas
    // (the strip's settings can take it off again).
    created->SetOnUserTab(true);
    f = created.get();
  }

  // Taken before the record is overwritten, because the count of common sub-chart formulas is
  // corrected from the old and new state at the end.
  const bool wasCommonSub = !created && f->isCommon && !f->onMainChart;
  CString lines, body, password, description, category, explanation;
  // The controls are read before the lock is taken, so the locked block below makes no window
  // calls.
  GetDlgItemText(int(kLinesId), lines);
  m_body.GetWindowText(body);
  GetDlgItemText(int(kPasswordId), password);
  GetDlgItemText(int(kDescriptionId), description);
  GetDlgItemText(int(kCategoryId), category);
  // The new-formula template shows the explanation in an edit of its own; when editing,
  // OnExplanation keeps m_strExplanation current.
  if (TemplateId() == kNewTemplateId) GetDlgItemText(int(kExplanationId), m_strExplanation);
  explanation = m_strExplanation;
  CString horizon;
  if (m_horizon.GetCurSel() >= 0) m_horizon.GetLBText(m_horizon.GetCurSel(), horizon);
  if (horizon != u"长期" && horizon != u"中期" && horizon != u"短期") horizon = u"中期";
  const bool hasPassword = IsDlgButtonChecked(int(kPasswordCheckId)) != 0;
  const bool common = IsDlgButtonChecked(int(kCommonId)) != 0;
  const bool main = IsDlgButtonChecked(int(kMainChartId)) != 0;
  int count = 0;
  // Counts up to the first row that lacks a name or a default: with rows 0, 1 and 3 filled the
  // count is 2.
  while (count < CFormularContent::kMaxParams && !m_rows[std::size_t(count)][0].IsEmpty() &&
         !m_rows[std::size_t(count)][3].IsEmpty())
    ++count;
  const int language = GetFormulaLanguage();
  {
    CScopedLock lock(registry->Lock());
    // The slots get the end marker first, so a list shorter than the stored one ends where its own
    // values do.
    for (int i = 0; i < kEditorMaxLines; ++i) f->hLines[std::size_t(i)] = LineEndMarker();
    // Pieces between ";" and line breaks, each from its first digit or "-"; seven slots exist, so
    // an eighth value is dropped.
    int slot = 0;
    // In "20;80;" the first piece runs from 0 to 2 and gives 20; the search goes on at 3 and gives
    // 80. The slot test keeps writes within the seven.
    for (int at = 0; at < lines.GetLength() && slot < kEditorMaxLines;) {
      while (at < lines.GetLength() && !((lines[at] >= u'0' && lines[at] <= u'9') || lines[at] == u'-')) ++at;
      int end = at;
      while (end < lines.GetLength() && lines[end] != u';' && lines[end] != u'\r' && lines[end] != u'\n') ++end;
      if (end > at) f->hLines[std::size_t(slot++)] = EditorParse(lines.Mid(at, end - at));
      at = end + 1;
    }
    f->onMainChart = main ? 1 : 0;
    bool namesChanged = false;
    for (int i = 0; i < count; ++i) {
      const std::size_t r = std::size_t(i);
      CString paramName = m_rows[r][0];
      paramName.MakeLower();
      // Compared before the assignment overwrites the old name, since the result decides below
      // whether the period values are rebuilt.
      namesChanged |= f->paramName[r] != paramName;
      f->paramName[r] = paramName;
      f->paramMax[r] = EditorParse(m_rows[r][1]);
      f->paramMin[r] = EditorParse(m_rows[r][2]);
      // With a period slot set, the cell holds that period's value, which must not be written over
      // the default.
      if (m_nPeriodSlot == -1) f->paramDefault[r] = EditorParse(m_rows[r][3]);
    }
    const bool countChanged = int(f->periodParams.size()) != count;
    f->paramCount = BYTE(count);
    f->body = body;
    f->hasPassword = hasPassword ? 1 : 0;
    f->password = hasPassword ? password : CString();
    f->description = description;
    f->name = name;
    f->explanation = explanation;
    f->horizon = horizon;
    // All fourteen shown periods; the two slots the dialog does not show keep their values.
    std::memcpy(f->periodEnabled.data(), m_periodFlags.data(), kFormulaPeriodSlotCount);
    f->paramGuide = m_strParamGuide;
    // The category is kept in every language, so it stays when the language changes.
    SetFormulaCategory(*registry, *f, category);
    f->isCommon = common ? 1 : 0;
    // The texts belong to the current formula language, so its own copies are updated as well,
    // provided the language has a slot.
    if (language >= 0 && language < CFormularContent::kLanguages) {
      const std::size_t l = std::size_t(language);
      f->descriptionByLang[l] = description;
      f->paramGuideByLang[l] = m_strParamGuide;
      f->explanationByLang[l] = explanation;
    }
    // Period values survive a change of body, texts or numbers. A new count or name no longer fits
    // them, and the reset comes after the defaults are written because it rebuilds from them.
    if (countChanged || namesChanged) f->ResetPeriodParams();
    f->UpdateDeployFlag();
    if (created) {
      // Ownership passes to the registry, so created is null afterwards; the record is looked up
      // again by name for m_pFormula.
      registry->AddFormula(created.release());
      m_pFormula = registry->FindFormula(name);
    }
  }
  AddFormulaGroupName(category, 0);
  const bool commonSub = common && !main;
  // The flags count as 0 or 1: a common sub-chart formula that stops being one turns 5 into 5 + 0
  // - 1 = 4.
  m_nCommonSubChartCount += int(commonSub) - int(wasCommonSub);
  // Saving and notifying come after the lock is released, once the record is complete.
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
  EndDialog(IDOK);
}

void CKlineDlgEditScreenStock::OnCancel() { EndDialog(IDCANCEL); }

// ---------------------------------------------------------------- the buttons

void CKlineDlgEditScreenStock::OnInsertFunction() {
  CDialogEDITZBGSHS chooser(this);
  if (chooser.DoModal() != IDOK) return;
  m_body.SetFocus();
  // What stands left of the dashes in the chosen entry is the name to insert; an entry without
  // dashes inserts nothing.
  const int dashes = chooser.m_strSelected.Find(u"--");
  if (dashes < 0) return;
  CString title = chooser.m_strSelected.Left(dashes);
  title.Trim();
  // Three functions go in as patterns ready to edit in place of the bare name.
  if (title == u"LINETHICK") title = u",LINETHICK2";
  else if (title == u"PARTLINE") title = u"PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)";
  else if (title == u"RGB") title = u"RGB(r , g, b)";
  m_strInsertedFunction = title;
  // TRUE lets the user undo the insertion.
  m_body.ReplaceSel(title, TRUE);
}

void CKlineDlgEditScreenStock::OnInsertColour() {
  CColorDialog dialog(0, 0, this);
  if (dialog.DoModal() != IDOK) return;
  CString text;
  // The hex digits follow COLORREF, blue first and red last: pure red gives ",COLOR0000FF" and
  // pure blue ",COLORFF0000".
  text.Format(u",COLOR%06X", unsigned(dialog.GetColor()) & 0xFFFFFFu);
  m_body.SetFocus();
  m_body.ReplaceSel(text, TRUE);
}

// The text waits in m_strParamGuide and reaches the record when OnOK saves; cancelling the editor
// drops it.
void CKlineDlgEditScreenStock::OnParamGuide() {
  CDialogLOGGSSM dialog(this);
  dialog.m_strText = m_strParamGuide;
  dialog.m_nReadOnly = 0;
  dialog.m_bExplanation = false;
  if (dialog.DoModal() == IDOK) m_strParamGuide = dialog.m_strText;
}

void CKlineDlgEditScreenStock::OnExplanation() {
  CDialogLOGGSSM dialog(this);
  // In the new-formula template the user may have typed into the edit since the last read, so its
  // text is fetched before the dialog opens.
  if (TemplateId() == kNewTemplateId) GetDlgItemText(int(kExplanationId), m_strExplanation);
  dialog.m_strText = m_strExplanation;
  dialog.m_nReadOnly = 0;
  dialog.m_bExplanation = true;
  if (dialog.DoModal() != IDOK) return;
  m_strExplanation = dialog.m_strText;
  SetDlgItemText(int(kExplanationId), m_strExplanation);
}

void CKlineDlgEditScreenStock::OnUsablePeriods() {
  CKlineDlgCanUsedPeriod dialog(this);
  // The dialog works on a copy, so cancelling it leaves m_periodFlags as it was.
  std::uint8_t flags[kFormulaPeriodSlotCount];
  std::memcpy(flags, m_periodFlags.data(), kFormulaPeriodSlotCount);
  dialog.SetPeriods(flags);
  if (dialog.DoModal() != IDOK) return;
  dialog.GetPeriods(flags);
  std::memcpy(m_periodFlags.data(), flags, kFormulaPeriodSlotCount);
}

// Reloads from the record, so unsaved changes to what it holds are dropped.
void CKlineDlgEditScreenStock::OnRestore() {
  m_horizon.ResetContent();
  LoadControls();
}

// ---------------------------------------------------------------- colouring

void CKlineDlgEditScreenStock::ColourizeBody() {
  // The flag is also set while LoadControls fills the controls. Once it is set below, the function
  // must not return early, or later calls would be turned away here.
  if (m_bColouring || !m_body.m_hWnd) return;
  CString body;
  m_body.GetWindowText(body);
  if (body.IsEmpty()) return;
  m_bColouring = true;  // the format changes below notify too; they must not colour again
  CString text = body;
  text.MakeLower();
  KLineBar zero;
  zero.intVolume = -1;
  CFormularComputeParent compute(0, 0, &zero, text);
  // Asks for the token spans read further down, so it must be set before Compile.
  compute.collectTokenKinds = 1;
  // A copy of the rows with the visible page as shown: colouring changes nothing the user typed.
  ParamRows rows = m_rows;
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t column = 0; column < 4; ++column)
      GetDlgItemText(int(kGridIds[row][column]), rows[std::size_t(m_nPage * 4) + row][column]);
  // If a parameter is refused or the body does not compile, as is common in the middle of typing,
  // the existing colours stay.
  if (AddGridParameters(compute, rows, true)) {
    compute.Compile();
    if (compute.errorPosition < 0 && compute.tokenSpans && compute.tokenSpanCount > 0) {
      const int length = body.GetLength();
      // Redrawing is off while the selection moves from token to token; the user's own selection
      // is saved and put back afterwards.
      m_body.SetRedraw(FALSE);
      long selStart = 0, selEnd = 0;
      m_body.GetSel(selStart, selEnd);
      for (int i = 0; i < compute.tokenSpanCount; ++i) {
        // A span runs up to the start of the next: starts 0, 3 and 5 give 0-3 and 3-5, and the
        // last one ends at length - 1.
        const TokenSpan& span = compute.tokenSpans[std::size_t(i)];
        int start = span.position;
        int end = i + 1 < compute.tokenSpanCount ? compute.tokenSpans[std::size_t(i + 1)].position : length - 1;
        // std::clamp needs its lower bound not above the upper; the check for an empty body keeps
        // length - 1 at 0 or more.
        start = std::clamp(start, 0, length - 1);
        end = std::clamp(end, 0, length - 1);
        // The kind indexes the ten entries of kEditorSpanColours, so others are skipped.
        if (span.kind < 0 || span.kind > 9) continue;
        m_body.SetSel(start, end);
        m_body.SetSelectionColor(kEditorSpanColours[span.kind]);
      }
      m_body.SetSel(selStart, selEnd);
      m_body.SetRedraw(TRUE);
      m_body.Invalidate(TRUE);
      m_body.UpdateWindow();
    }
  }
  m_bColouring = false;
}

// ---------------------------------------------------------------- window

void CKlineDlgEditScreenStock::PlaceButtons() {
  CRect okRect;
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    CPngButtonEx& button = m_buttons[i];
    if (!button.m_hWnd) continue;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (h == button.m_hWnd || ::GetDlgCtrlID(h) != int(kButtons[i].placeholder)) continue;
      bool skinned = false;
      for (const CPngButtonEx& other : m_buttons) skinned |= other.m_hWnd == h;
      // A skinned button that carries the wanted id is not the placeholder, so its rectangle must
      // not be copied.
      if (skinned) continue;
      CRect rc;
      ::GetWindowRect(h, &rc);
      ScreenToClient(&rc);
      button.MoveWindow(&rc);
      if (i == kOkButton) okRect = rc;
      break;
    }
  }
  // The new-formula template has no places for the insert-colour and explanation buttons: they
  // stand left of OK on its row.
  if (TemplateId() == kNewTemplateId && !okRect.IsRectEmpty()) {
    CRect rc = okRect;
    for (ButtonIndex i : {kInsertColourButton, kExplanationButton}) {
      // rc moves on from one button to the next: with OK 84 pixels wide, the first stands 90
      // pixels to its left and the second 180.
      rc.OffsetRect(-(okRect.Width() + 6), 0);
      if (m_buttons[i].m_hWnd) m_buttons[i].MoveWindow(&rc);
    }
  }
}

void CKlineDlgEditScreenStock::LayoutBody() {
  if (!m_body.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  CRect lastRow;
  if (CWnd* cell = GetDlgItem(int(kGridIds[3][0]))) {
    cell->GetWindowRect(&lastRow);
    ScreenToClient(&lastRow);
  }
  // Starts 12 pixels under the fourth grid row and ends 17 above the bottom: a row ending at 230
  // in a client area 600 high gives y 242 and height 341. The height stops at 0 when the window is
  // too small.
  m_body.MoveWindow(5, lastRow.bottom + 12, client.Width() - 10, std::max(0, client.bottom - 17 - lastRow.bottom - 12));
}

void CKlineDlgEditScreenStock::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CMemDCLy mem(&dc, &rc);
  CColorManager* colours = CColorManager::GetInstance();
  mem.FillSolidRect(&rc, colours->GetColor(kEditorBackgroundEntry));
  CBrush frame(colours->GetColor(kEditorFrameEntry));
  // Fixed client pixels: the frame follows neither the template's dialog units nor the window
  // size.
  CRect box(11, 125, 215, 235);
  mem.FrameRect(&box, &frame);
}

BOOL CKlineDlgEditScreenStock::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case 0x46F: OnOK(); *result = 0; return TRUE;
    case 0x470: OnCancel(); *result = 0; return TRUE;
    case 0x471: OnInsertFunction(); *result = 0; return TRUE;
    case 0x472: OnTest(); *result = 0; return TRUE;
    case 0x473: *result = 0; return TRUE;
    case 0x474: OnParamGuide(); *result = 0; return TRUE;
    case 0x475: OnInsertColour(); *result = 0; return TRUE;
    case 0x476: OnExplanation(); *result = 0; return TRUE;
    // wParam is taken as the index of the page to show.
    case kTabMessage: OnTabChanged(int(wParam)); *result = 0; return TRUE;
    case WM_PAINT: OnPaint(); *result = 0; return TRUE;
    // OnPaint covers the whole client area, so the default erase is suppressed to avoid flicker.
    case WM_ERASEBKGND: *result = 1; return TRUE;
    case WM_HELP: *result = TRUE; return TRUE;
    // The WM_SIZE posted at the end of OnInitDialog arrives here too and gives buttons and body
    // their first position.
    case WM_SIZE:
      PlaceButtons();
      LayoutBody();
      break;
    default: break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CKlineDlgEditScreenStock::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kBodyId && code == EN_CHANGE) {
    // Notices before the dialog is initialised are ignored, as LoadControls colours the loaded
    // body itself.
    if (m_bInitialised) ColourizeBody();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kPasswordCheckId:
        if (CWnd* password = GetDlgItem(int(kPasswordId))) password->EnableWindow(IsDlgButtonChecked(int(kPasswordCheckId)));
        return TRUE;
      case kMainChartId:
      case kSubChartId:
        // An auto radio button changes its state before it sends BN_CLICKED, so this reads the new
        // choice.
        if (CWnd* lines = GetDlgItem(int(kLinesId))) lines->EnableWindow(IsDlgButtonChecked(int(kMainChartId)) == 0);
        return CDialog::OnCommand(wParam, lParam);
      case kUsablePeriodsId: OnUsablePeriods(); return TRUE;
      case kRestoreId: OnRestore(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CKlineDlgEditScreenStock::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  const UINT id = wnd ? UINT(wnd->GetDlgCtrlID()) : 0;
  // The check boxes and radio buttons are matched by id, so they count whatever kind they come
  // with; the edit kind goes to the base class in either case.
  const bool transparent = ctlColor == CTLCOLOR_STATIC || id == kPasswordCheckId || id == kCommonId ||
                           id == kMainChartId || id == kSubChartId;
  if (!transparent || ctlColor == CTLCOLOR_EDIT) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  CColorManager* colours = CColorManager::GetInstance();
  // Kept in a member because the returned handle must stay valid after the call; the old brush is
  // freed before the new one is made.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(colours->GetColor(kEditorBackgroundEntry));
  if (dc) {
    dc->SetTextColor(colours->GetColor(kEditorTextEntry));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}

// ---------------------------------------------------------------- the edit template

CKlineDlgEditIndecator::CKlineDlgEditIndecator(CWnd* parent) : CKlineDlgEditScreenStock(kEditTemplateId, parent) {}

void CKlineDlgEditIndecator::DoDataExchange(CDataExchange* dx) { CKlineDlgEditScreenStock::DoDataExchange(dx); }

void CKlineDlgEditIndecator::OnOK() { CKlineDlgEditScreenStock::OnOK(); }

BOOL CKlineDlgEditIndecator::OnInitDialog() {
  const BOOL result = CKlineDlgEditScreenStock::OnInitDialog();
  // The base class has already created the buttons with their baseText; those that have an
  // editText are relabelled here, so this must follow the base call.
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (kButtons[i].editText && m_buttons[i].m_hWnd) {
      m_buttons[i].SetWindowText(LoadLangString(kButtons[i].editText));
      m_buttons[i].Invalidate();
    }
  return result;
}
