// The keys table (support/WindowKeysTable.h) of the formula windows: the manager, the editor of a
// formula and of a new one, its insert-function, explanation, password and usable-period dialogs,
// the export, the parameter box, the clash question of an import and the indicator bar's setting;
// each over a registry with MACD (its reference lines 0.00) and a user formula, owned by a window
// whose box has the keyboard before.
#include <bit>

#include "FormulaUiKit.h"
#include "core/Config.h"
#include "formula/FormulaTexts.h"
#include "formula/dialogs/DialogEDITZBGSHS.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "formula/dialogs/DlgFormularFugai.h"
#include "formula/dialogs/DlgZhibiaoSetting.h"
#include "formula/dialogs/ExportFormular.h"
#include "formula/dialogs/KlineDlgCanUsedPeriod.h"
#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "formula/dialogs/KlineIndicatorsManage.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

using keystable::Does;
using keystable::Row;
using Editor = CKlineDlgEditScreenStock;

constexpr std::uint32_t kLineEndBits = 0xE258D727;

class FormulaKeysTableTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    FormulaUiTest::SetUp();
    SetFormulaSetRegistry(&registry);
    SetFormulaTextLoader(&LoadTextRes);
    GetFormulaGroupList(0).clear();
    CFormularContent* macd = NewParamFormula(u"MACD", {{u"short", 2, 200, 12}, {u"long", 2, 200, 26}, {u"mid", 2, 200, 9}});
    macd->body = u"DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;";
    macd->isSystem = 1, macd->isCommon = 1;
    macd->description = u"平滑异同平均";
    macd->horizon = u"长期";
    macd->hLines.fill(std::bit_cast<float>(kLineEndBits));
    macd->hLines[0] = 0;
    macd->periodEnabled.fill(1);
    registry.AddFormula(macd);
    CFormularContent* own = NewParamFormula(u"MYF", {{u"n", 1, 100, 5}});
    own->body = u"X:MA(CLOSE,N);";
    own->hLines.fill(std::bit_cast<float>(kLineEndBits));
    own->periodEnabled.fill(1);
    registry.AddFormula(own);
    CConfig::GetInstance()->AddWnd(parent.m_hWnd);
    ASSERT_TRUE(keystable::KeysInABoxOf(parent, box));
  }
  void TearDown() override {
    SetFormulaManagerTab(0);
    SetFormulaTextLoader(nullptr);
    ResetFormulaDialogHooks();
    FormulaUiTest::TearDown();
  }
  template <class D>
  std::function<CWnd*()> Modal(std::function<void(D&)> set = nullptr) {
    return [this, set] {
      D d(&parent);
      if (set) set(d);
      return keystable::Ran(d.DoModal());
    };
  }

  CFormulaRegistry registry;
  CWnd box;
};

TEST_F(FormulaKeysTableTest, EachWindowByTheKeys) {
  std::vector<Row> rows;
  const auto& grid = Editor::kGridIds;
  {
    // The editor of MACD: its reference-line box (畫水平線, 990) takes Return for its lines and
    // passes Tab on; the other buttons are the insert-function, test, guide, colour and
    // explanation ones.
    std::vector<UINT> parameters;
    for (const auto& row : grid) parameters.insert(parameters.end(), row.begin(), row.end());
    const std::vector<UINT> buttons = {Editor::kTabBarId, IDOK, IDCANCEL, 4, 1126, 1127, 3, 879};
    std::vector<UINT> walk = {Editor::kNameId, Editor::kPasswordCheckId, Editor::kDescriptionId, Editor::kCategoryId};
    walk.insert(walk.end(), parameters.begin(), parameters.end());
    walk.insert(walk.end(), {Editor::kLinesId, Editor::kUsablePeriodsId, Editor::kBodyId});
    walk.insert(walk.end(), buttons.begin(), buttons.end());
    rows.push_back(Row{"CKlineDlgEditIndecator", "MACD", [this] {
                         CKlineDlgEditIndecator d(&parent);
                         d.m_strEditName = u"MACD";
                         return keystable::Ran(d.DoModal());
                       }, walk});
    // A new formula: its explanation box stands where the lines box is.
    walk = {Editor::kNameId, Editor::kPasswordCheckId, Editor::kDescriptionId, Editor::kCategoryId, Editor::kCommonId,
            Editor::kExplanationId};
    walk.insert(walk.end(), parameters.begin(), parameters.end());
    walk.insert(walk.end(), {Editor::kUsablePeriodsId, Editor::kBodyId});
    walk.insert(walk.end(), buttons.begin(), buttons.end());
    rows.push_back(Row{"CKlineDlgEditScreenStock", "new formula", [this] {
                         Editor d(Editor::kNewTemplateId, &parent);
                         return keystable::Ran(d.DoModal());
                       }, walk});
  }
  rows.push_back(Row{"CDialogEDITZBGSHS", "", Modal<CDialogEDITZBGSHS>(),
                     {CDialogEDITZBGSHS::kTreeId, IDCANCEL}});
  // OK is off until a function is picked in the tree.
  rows.push_back(Row{"CDialogGSGLMM", "", Modal<CDialogGSGLMM>(), {CDialogGSGLMM::kPasswordEditId, IDOK, IDCANCEL}});
  {
    Row text{"CDialogLOGGSSM", "", Modal<CDialogLOGGSSM>(), {CDialogLOGGSSM::kTextEditId, IDOK, IDCANCEL}};
    rows.push_back(text);
  }
  rows.push_back(Row{"CExportFormular", "", Modal<CExportFormular>(),
                     {CExportFormular::kTreeId, CExportFormular::kSetPasswordId, CExportFormular::kPasswordId,
                      CExportFormular::kFullEncryptionId, IDOK, IDCANCEL}});
  {
    using ParamDlg = CKlineDlgChangeIndexParam;
    Row param{"CKlineDlgChangeIndexParam", "MACD", Modal<ParamDlg>([](ParamDlg& d) { d.m_strFormulaName = u"MACD"; }),
              {ParamDlg::kEditIds[0], ParamDlg::kEditIds[1], ParamDlg::kEditIds[2], IDOK, IDCANCEL,
               ParamDlg::kRestoreButtonId, ParamDlg::kAllPeriodsBoxId}};
    rows.push_back(param);
  }
  {
    std::vector<UINT> walk(CKlineDlgCanUsedPeriod::kCheckIds.begin(), CKlineDlgCanUsedPeriod::kCheckIds.end());
    walk.insert(walk.end(), {IDOK, IDCANCEL});
    rows.push_back(Row{"CKlineDlgCanUsedPeriod", "", Modal<CKlineDlgCanUsedPeriod>(), walk});
  }
  {
    using Clash = CDlgFormularFugai;
    Row clash{"CDlgFormularFugai", "", [this] {
                Clash d(u"MACD", &parent);
                return keystable::Ran(d.DoModal());
              }, {Clash::kOverwriteId, Clash::kOverwriteAllId, Clash::kSkipId, Clash::kStopId}};
    clash.confirm = Clash::kOverwriteId, clash.cancel = Clash::kSkipId;
    rows.push_back(clash);
  }
  {
    Row strip{"CDlgZhibiaoSetting", "", [this] {
                CDlgZhibiaoSetting d;
                d.m_pParentWnd = &parent;
                return keystable::Ran(d.DoModal());
              },
              // As the window reads, from the all list that has the keys: the buttons between the
              // lists, the shown list, the bottom row, then round to the search row at the top.
              {CDlgZhibiaoSetting::kAllListId, CDlgZhibiaoSetting::kShowAllId, CDlgZhibiaoSetting::kShowSelectedId,
               CDlgZhibiaoSetting::kHideSelectedId, CDlgZhibiaoSetting::kHideAllId, CDlgZhibiaoSetting::kShownListId,
               CDlgZhibiaoSetting::kRestoreId, IDOK, IDCANCEL, CDlgZhibiaoSetting::kSearchEditId,
               CDlgZhibiaoSetting::kSearchId}};
    // Return in the search box searches.
    strip.boxClicks = {{CDlgZhibiaoSetting::kSearchEditId, CDlgZhibiaoSetting::kSearchId}};
    rows.push_back(strip);
  }
  {
    using Manage = CKlineIndicatorsManage;
    Row manage{"CKlineIndicatorsManage", "", Modal<Manage>(),
               {Manage::kTreeId, Manage::kTabBarId, Manage::kNewId, Manage::kExportId, Manage::kImportId,
                Manage::kOkId, Manage::kExitId}};
    rows.push_back(manage);
  }
  for (const Row& row : rows) keystable::CheckRow(row);
  wordstable::CheckRows(rows);
}

}  // namespace
