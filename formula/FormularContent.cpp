/*
 * Holds one indicator formula, moves it through an archive in two layouts, and picks the parameter
 * value a run uses. A global switch chooses the layout when Serialize is called, so it must be set
 * beforehand; the code does not detect the layout from the data. The current layout stores a fixed
 * numeric block, the optional style bytes, the period rows and the texts, and a read ends by
 * bringing rows and override values in line with the parameter count and bounds just read. The
 * legacy layout carries four parameters and no period rows.
 */
#include "formula/FormularContent.h"

#include <algorithm>
#include <cstring>

#include "formula/FormulaKeywords.h"
#include "formula/FormulaServices.h"
#include "formula/FormularComputeParent.h"
#include "platform/win/ByteWriter.h"

namespace {

bool g_layoutCurrent = false;

constexpr std::int32_t kLayoutStamp = 0x03B71E1A;  // written before the style flag; readers skip it
// Sum of the fields in WriteNumericBlock: 5 arrays of 8 floats give 160 bytes, 8 reserved and 16
// period bytes 184, three 32-bit integers 196, four single bytes 200, then 8 + 2 + 2 reach 212,
// two integers 220 and the last reserved bytes 240. A new field must take over reserved bytes, or
// stored records no longer line up.
constexpr std::size_t kNumericBlockSize = 240;

// Compares bit patterns, not numbers: a NaN equals the same NaN, while 0.0 and -0.0 differ.
template <std::size_t N>
bool SameBits(const std::array<float, N>& a, const std::array<float, N>& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * N) == 0;
}

// Fields are read straight into the record, so after this exception it is partly overwritten and
// should be dropped.
[[noreturn]] void Malformed(const char* what) { throw CArchiveException(CArchiveException::generic, what); }

}  // namespace

void SetFormulaLayoutCurrent(bool current) { g_layoutCurrent = current; }
bool IsFormulaLayoutCurrent() { return g_layoutCurrent; }

FormulaStyleBlock::FormulaStyleBlock() {
  ByteWriter w;
  for (int i = 0; i < 4; ++i) w.I32(5);
  for (COLORREF c : {0x00FF0000u, 0x0000FF00u, 0x00FF0000u, 0x0000FF00u}) w.U32(c);
  w.I32(0);
  w.I16(0);
  w.Zeros(2);
  for (float f : {-0.2f, 0.5f, 20.0f, 10000.0f}) w.F32(f);
  // The writer holds 56 bytes here (16 + 16 + 4 + 2 + 2 + 16) of the block's 72. The copy does not
  // check the size, so at most 16 more bytes may be added above.
  std::copy(w.Data().begin(), w.Data().end(), bytes.begin());  // the rest stays zero
}

const CRuntimeClass CFormularContent::classCFormularContent = {"CFormularContent", 1, &CFormularContent::CreateObject};

CObject* CFormularContent::CreateObject() { return new CFormularContent; }

// The legacy layout does not carry the period flags, so a new record read from it stays enabled in
// all 16 slots.
CFormularContent::CFormularContent() { periodEnabled.fill(1); }

CFormularContent::~CFormularContent() = default;

void CFormularContent::Serialize(CArchive& ar) {
  if (IsFormulaLayoutCurrent())
    SerializeCurrent(ar);
  else
    SerializeLegacy(ar);
}

// The order here is the stored format and must match ReadNumericBlock field by field.
void CFormularContent::WriteNumericBlock(CArchive& ar) const {
  for (const auto* values : {&paramMax, &paramMin, &paramDefault, &spareValues, &hLines})
    for (float v : *values) ar << v;
  ar.Write(reserved160.data(), reserved160.size());
  ar.Write(periodEnabled.data(), periodEnabled.size());
  ar << isSystem << isCommon << hasPassword;
  ar << onMainChart << paramCount << reserved198 << hasStyleBlock;
  ar.Write(reserved200.data(), reserved200.size());
  ar << useOverride << usesDeploy;
  ar.Write(reserved210.data(), reserved210.size());
  ar << saveMarker << userTabFlag;
  ar.Write(reserved220.data(), reserved220.size());
}

void CFormularContent::ReadNumericBlock(CArchive& ar) {
  ar.Require(kNumericBlockSize);
  for (auto* values : {&paramMax, &paramMin, &paramDefault, &spareValues, &hLines})
    for (float& v : *values) ar >> v;
  ar.Read(reserved160.data(), reserved160.size());
  ar.Read(periodEnabled.data(), periodEnabled.size());
  ar >> isSystem >> isCommon >> hasPassword;
  ar >> onMainChart >> paramCount >> reserved198 >> hasStyleBlock;
  ar.Read(reserved200.data(), reserved200.size());
  ar >> useOverride >> usesDeploy;
  ar.Read(reserved210.data(), reserved210.size());
  ar >> saveMarker >> userTabFlag;
  ar.Read(reserved220.data(), reserved220.size());
  // Eight slots of names, bounds and defaults: a larger count would index past them.
  if (paramCount > kMaxParams) Malformed("formula: parameter count above 8");
}

void CFormularContent::SerializeCurrent(CArchive& ar) {
  // Reading and writing share this list, so the order of the strings cannot differ between them.
  // All eight parameter names are stored, whatever paramCount says.
  auto texts = [&](auto&& each) {
    each(name), each(password), each(description), each(paramGuide);
    for (CString& p : paramName) each(p);
    each(body), each(explanation), each(foreignText), each(lockedText), each(spareText1), each(spareText2);
    each(category), each(horizon), each(spareText3);
  };
  auto languageTexts = [&](auto&& each) {
    for (int l = 0; l < kLanguages; ++l) {
      each(descriptionByLang[std::size_t(l)]), each(paramGuideByLang[std::size_t(l)]);
      each(explanationByLang[std::size_t(l)]), each(categoryByLang[std::size_t(l)]);
    }
  };

  if (ar.IsStoring()) {
    WriteNumericBlock(ar);
    ar << kLayoutStamp;
    // A block in memory forces the flag on, and a flag without a block creates the default one, so
    // a set flag is followed by its 72 bytes. Storing can therefore change the record.
    if (styleBlock) hasStyleBlock = 1;
    ar << hasStyleBlock;
    if (hasStyleBlock) {
      if (!styleBlock) styleBlock = std::make_unique<FormulaStyleBlock>();
      ar.Write(styleBlock->bytes.data(), FormulaStyleBlock::kSize);
    }
    // Rows are stored only when there is one per parameter. With 3 parameters and 2 rows, 0 is
    // written, and the reader then builds 3 rows from the defaults.
    const BYTE rows = periodParams.size() == paramCount ? BYTE(periodParams.size()) : BYTE(0);
    ar << rows;
    for (std::size_t r = 0; r < rows; ++r)
      for (float v : periodParams[r]) ar << v;
    texts([&](CString& s) { ar << s; });
    ar << isSystem;
    ar.Write(periodEnabled.data(), periodEnabled.size());
    languageTexts([&](CString& s) { ar << s; });
    return;
  }

  ReadNumericBlock(ar);
  std::int32_t stamp = 0;
  ar >> stamp;
  ar >> hasStyleBlock;
  if (hasStyleBlock) {
    if (!styleBlock) styleBlock = std::make_unique<FormulaStyleBlock>();
    ar.Read(styleBlock->bytes.data(), FormulaStyleBlock::kSize);
  }
  BYTE rows = 0;
  ar >> rows;
  // The count comes from the data, so the space for its rows, 64 bytes each, is asked for before
  // any row is added.
  ar.Require(std::size_t(rows) * sizeof(FormulaPeriodRow));
  periodParams.clear();
  for (int r = 0; r < rows; ++r) {
    FormulaPeriodRow row{};
    for (float& v : row) ar >> v;
    periodParams.push_back(row);
  }
  texts([&](CString& s) { ar >> s; });
  // Second copy of values already in the numeric block; being read later, this one wins, as does
  // the style flag after the stamp.
  ar >> isSystem;
  ar.Read(periodEnabled.data(), periodEnabled.size());
  languageTexts([&](CString& s) { ar >> s; });

  if (rows != paramCount) ResetPeriodParams();
  // Override values are not stored, so those held from before are checked against the new bounds.
  // With bounds 1 to 250 and default 12, the initial 0 becomes 12; with a minimum of 0 it would
  // stay.
  for (int i = 0; i < paramCount; ++i) {
    float& v = overrideValue[std::size_t(i)];
    if (v > paramMax[std::size_t(i)] || v < paramMin[std::size_t(i)]) v = paramDefault[std::size_t(i)];
  }
}

// Each helper handles both directions, so this one sequence of calls defines the format. The
// period rows are left alone; on a new record GetFormulaParamValue then falls through to
// paramDefault.
void CFormularContent::SerializeLegacy(CArchive& ar) {
  auto floats = [&](auto& values, int count) {
    for (int i = 0; i < count; ++i) {
      if (ar.IsStoring())
        ar << values[std::size_t(i)];
      else
        ar >> values[std::size_t(i)];
    }
  };
  auto text = [&](CString& s) {
    if (ar.IsStoring())
      ar << s;
    else
      ar >> s;
  };
  auto number = [&](auto& v) {
    if (ar.IsStoring())
      ar << v;
    else
      ar >> v;
  };
  text(foreignText);
  floats(paramDefault, 4);
  text(description);
  text(body);
  text(explanation);
  number(onMainChart);
  number(isCommon), number(hasPassword), number(isSystem);
  floats(paramMax, 4);
  floats(paramMin, 4);
  text(name);
  for (int i = 0; i < 4; ++i) text(paramName[std::size_t(i)]);
  number(paramCount);
  if (paramCount > kMaxParams) Malformed("formula: parameter count above 8");
  text(password);
  number(reserved198);
  floats(hLines, 7);
  text(lockedText);
  floats(spareValues, 4);
}

void CFormularContent::CopyFrom(const CFormularContent* source) {
  if (!source || source == this) return;
  const CFormularContent& s = *source;
  paramMax = s.paramMax, paramMin = s.paramMin, paramDefault = s.paramDefault;
  spareValues = s.spareValues, hLines = s.hLines, reserved160 = s.reserved160;
  periodEnabled = s.periodEnabled;
  isSystem = s.isSystem, isCommon = s.isCommon, hasPassword = s.hasPassword;
  onMainChart = s.onMainChart, paramCount = s.paramCount, reserved198 = s.reserved198;
  hasStyleBlock = s.hasStyleBlock;
  reserved200 = s.reserved200;
  useOverride = s.useOverride, usesDeploy = s.usesDeploy, reserved210 = s.reserved210;
  saveMarker = s.saveMarker, userTabFlag = s.userTabFlag, reserved220 = s.reserved220;
  if (s.hasStyleBlock) {
    if (!styleBlock) styleBlock = std::make_unique<FormulaStyleBlock>();
    if (s.styleBlock) *styleBlock = *s.styleBlock;
  }
  periodParams = s.periodParams;
  name = s.name, password = s.password, description = s.description, paramGuide = s.paramGuide;
  paramName = s.paramName;
  body = s.body, explanation = s.explanation, foreignText = s.foreignText, lockedText = s.lockedText;
  spareText1 = s.spareText1, spareText2 = s.spareText2, category = s.category, horizon = s.horizon;
  spareText3 = s.spareText3;
}

void CFormularContent::ResetPeriodParams() {
  periodParams.clear();
  // paramCount is a public byte, so the limit keeps the index inside the eight defaults.
  for (int i = 0; i < std::min<int>(paramCount, kMaxParams); ++i) {
    FormulaPeriodRow row;
    row.fill(paramDefault[std::size_t(i)]);
    periodParams.push_back(row);
  }
}

BYTE CFormularContent::UpdateDeployFlag() {
  static const KLineBar zero = [] {
    KLineBar b;
    b.intVolume = -1;
    return b;
  }();
  CString text = body;
  text.MakeLower();
  // Bars 0 to 0 make a run of one bar, which is needed because Compile does nothing for a run of
  // none. The bar is static and so outlives the check object pointing to it.
  CFormularComputeParent check(0, 0, &zero, text);
  check.Compile();
  usesDeploy = check.usesDeploy;
  return usesDeploy;
}

bool CFormularContent::operator==(const CFormularContent& o) const {
  const bool sameStyle = (!styleBlock && !o.styleBlock) || (styleBlock && o.styleBlock && *styleBlock == *o.styleBlock);
  bool sameRows = periodParams.size() == o.periodParams.size();
  // The loop runs only when both tables have the same number of rows, so r is valid in both.
  for (std::size_t r = 0; sameRows && r < periodParams.size(); ++r)
    sameRows = SameBits(periodParams[r], o.periodParams[r]);
  return SameBits(paramMax, o.paramMax) && SameBits(paramMin, o.paramMin) &&
         SameBits(paramDefault, o.paramDefault) && SameBits(spareValues, o.spareValues) &&
         SameBits(hLines, o.hLines) && reserved160 == o.reserved160 && periodEnabled == o.periodEnabled &&
         isSystem == o.isSystem && isCommon == o.isCommon && hasPassword == o.hasPassword &&
         onMainChart == o.onMainChart && paramCount == o.paramCount && reserved198 == o.reserved198 &&
         hasStyleBlock == o.hasStyleBlock && reserved200 == o.reserved200 && useOverride == o.useOverride &&
         usesDeploy == o.usesDeploy && reserved210 == o.reserved210 && saveMarker == o.saveMarker &&
         userTabFlag == o.userTabFlag && reserved220 == o.reserved220 && sameStyle && sameRows && name == o.name && password == o.password &&
         description == o.description && descriptionByLang == o.descriptionByLang &&
         paramGuide == o.paramGuide && paramGuideByLang == o.paramGuideByLang && paramName == o.paramName &&
         body == o.body && explanation == o.explanation && explanationByLang == o.explanationByLang &&
         foreignText == o.foreignText && lockedText == o.lockedText && spareText1 == o.spareText1 &&
         spareText2 == o.spareText2 && category == o.category && categoryByLang == o.categoryByLang &&
         horizon == o.horizon && spareText3 == o.spareText3;
}

bool CFormularContent::IsEnabled() const {
  // Slots 14 and 15 do not count: a record enabled only there is reported as not enabled.
  return std::any_of(periodEnabled.begin(), periodEnabled.begin() + 14, [](std::uint8_t b) { return b != 0; });
}

int CFormularContent::GetType() const { return periodEnabled[0] || periodEnabled[1] ? 0 : 1; }

// The first source that applies wins: override, period row, default. With two rows and no
// override, index 1 reads its row and index 2 reads paramDefault[2].
float GetFormulaParamValue(int index, int periodKind, const CFormularContent* record) {
  if (!record || index < 0 || index >= CFormularContent::kMaxParams) return 0;
  const std::size_t i = std::size_t(index);
  if (record->useOverride) return record->overrideValue[i];
  if (i < record->periodParams.size()) return record->periodParams[i][std::size_t(FormulaPeriodSlot(periodKind))];
  return record->paramDefault[i];
}
