/*
 * Loads the title pictures for both skins at once, so that a change of skin only changes the slot
 * the accessors pick at their next call. LoadChartTitleArt must have run before they have pictures
 * to give. The rest builds an indicator's header text and fills in unset line colours.
 */
#include "chartbase/ChartTitleArt.h"

#include "controls/ColorManager.h"
#include "core/Config.h"
#include "formula/FormularContent.h"
#include "platform/win/qt/CursorService.h"
#include "shell/AppPath.h"

TitleArt& ChartTitleArt() {
  static TitleArt art;
  return art;
}

int ChartTitleArtSlot() { return CConfig::GetInstance()->IsWhiteStyle() ? 0 : 1; }

void LoadChartTitleArt() {
  TitleArt& art = ChartTitleArt();
  CString cursor = GetAppPath();
  cursor += u"cursor/hLeftright.cur";
  art.resizeCursor = LoadCursorFromFileW(cursor.GetString());
  for (int slot = 0; slot < 2; ++slot) {
    const CString folder = GetImageFolder(slot == 0 ? 1 : 2);
    art.checkBox[slot].SetImage((folder + u"ZhiBiaoCheckBok.png").GetString(), 2, 0, u"png");
    art.close[slot].SetImage((folder + u"ZhiBiaoClose.png").GetString(), 2, 0, u"png");
    art.frame[slot].SetImage((folder + u"ZhiBiaoFrame.png").GetString(), 1, 0, u"png");
  }
}

CImageObj& ChartTitleCheckBox() { return ChartTitleArt().checkBox[ChartTitleArtSlot()]; }

CImageObj& ChartTitleFrame() { return ChartTitleArt().frame[ChartTitleArtSlot()]; }

// Parameters 12, 26 and 9 on "MACD" give "MACD(12,26,9)"; a fraction is rounded by the format.
CString ChartIndicatorHeaderText(const CString& name, const CFormularContent* formula, int periodKind) {
  CString text = name;
  if (!formula || formula->paramCount == 0) return text;
  text += u"(";
  for (int i = 0; i < formula->paramCount && i < CFormularContent::kMaxParams; ++i) {
    if (i) text += u",";
    CString v;
    v.Format(u"%.0f", double(GetFormulaParamValue(i, periodKind, formula)));
    text += v;
  }
  text += u")";
  return text;
}

void AssignDefaultLineColours(IndicatorResultSet* set) {
  if (!set) return;
  const CColorManager* colours = CColorManager::GetInstance();
  for (int i = 0; i < set->lineCount && i < IndicatorResultSet::kMaxLines; ++i) {
    IndicatorLine& line = set->lines[std::size_t(i)];
    if (line.colour == -1) line.colour = int(colours->GetColor(i < 6 ? 72 + i : 80));
  }
}
